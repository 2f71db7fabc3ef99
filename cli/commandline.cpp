#include "cli/commandline.h"

#include "distribute/pictureconversion.h"

#include <QCommandLineParser>

namespace tlm {

namespace {

bool isHelp(const QString& a)
{
    return a == QLatin1String("--help") || a == QLatin1String("-h");
}

bool isVersion(const QString& a)
{
    return a == QLatin1String("--version");
}

const QStringList& textOptions()
{
    static const QStringList names{"text1", "text2", "text3", "text4", "text5"};
    return names;
}

// The options of "build" that take a value, each long only (a single dash
// starts no option of ours: "-scr" is refused, not taken for "--scr").
const QStringList& valuedOptions()
{
    static const QStringList names =
        QStringList{"scr", "zip", "setup", "name", "config-bitmap", "for", "max-picture"} +
        textOptions();
    return names;
}

// Starts from a fresh request, so nothing parsed so far is kept and `command` stays at Designer.
// Callers must therefore look at `error` before `command`.
CliRequest usageError(const QString& message)
{
    CliRequest r;
    r.error = message;
    return r;
}

QString dashed(const QString& name)
{
    return QStringLiteral("--") + name;
}

// Our wording for what the parser refused (its own is Qt's): the first
// argument in order that is no option of ours, takes no value or lacks one.
QString parserProblem(const QStringList& arguments)
{
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == QLatin1String("--"))
            break;
        if (!arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-"))
            continue;
        const int eq = arg.indexOf(QLatin1Char('='));
        const QString option = eq > 2 ? arg.left(eq) : arg;
        const QString name = option.mid(2);
        if (!option.startsWith(QLatin1String("--")) ||
            (!valuedOptions().contains(name) && name != QLatin1String("plain")))
            return QStringLiteral("unknown option %1").arg(option);
        if (name == QLatin1String("plain") && eq > 2)
            return QStringLiteral("%1 takes no value").arg(option);
        if (valuedOptions().contains(name) && eq <= 2 && ++i >= arguments.size())
            return QStringLiteral("%1 needs a value").arg(option);
    }
    return {};
}

} // namespace

bool isCliCommand(const QString& first)
{
    return first == QLatin1String("list") || first == QLatin1String("build") || isHelp(first) ||
           isVersion(first);
}

CliRequest parseCommandLine(const QStringList& arguments)
{
    // --help and --version win wherever they stand (before a "--").
    for (const QString& a : arguments) {
        if (a == QLatin1String("--"))
            break;
        if (isHelp(a)) {
            CliRequest r;
            r.command = CliCommand::Help;
            return r;
        }
    }
    for (const QString& a : arguments) {
        if (a == QLatin1String("--"))
            break;
        if (isVersion(a)) {
            if (arguments.size() != 1)
                return usageError(QStringLiteral("--version takes no other argument"));
            CliRequest r;
            r.command = CliCommand::Version;
            return r;
        }
    }
    if (arguments.isEmpty() || !isCliCommand(arguments.first()))
        return usageError(QStringLiteral("no command given"));

    CliRequest r;
    const QString command = arguments.first();
    r.command = command == QLatin1String("list") ? CliCommand::List : CliCommand::Build;

    // The command stands where the parser expects the program's name.
    if (r.command == CliCommand::List) {
        for (const QString& arg : arguments.mid(1)) {
            if (arg == QLatin1String("--"))
                break;
            if (arg.startsWith(QLatin1Char('-')) && arg != QLatin1String("-"))
                return usageError(QStringLiteral("list takes no option: %1")
                                      .arg(arg.left(arg.indexOf(QLatin1Char('=')))));
        }
    }
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    for (const QString& name : valuedOptions())
        parser.addOption(QCommandLineOption(name, QString(), QStringLiteral("value")));
    parser.addOption(QCommandLineOption(QStringLiteral("plain")));
    if (!parser.parse(arguments)) {
        const QString problem = parserProblem(arguments);
        return usageError(problem.isEmpty() ? parser.errorText() : problem);
    }

    // Each option once, in the order given.
    QStringList seen;
    for (const QString& name : parser.optionNames()) {
        if (seen.contains(name))
            return usageError(QStringLiteral("%1 given twice").arg(dashed(name)));
        seen << name;
    }
    QString buildOption; // --scr, --zip or --setup
    for (const QString& name : seen) {
        if (name != QLatin1String("scr") && name != QLatin1String("zip") &&
            name != QLatin1String("setup"))
            continue;
        if (!buildOption.isEmpty())
            return usageError(
                QStringLiteral("%1 and %2 cannot be combined").arg(buildOption, dashed(name)));
        buildOption = dashed(name);
        r.kind = name == QLatin1String("scr")   ? BuildKind::Scr
                 : name == QLatin1String("zip") ? BuildKind::Zip
                                                : BuildKind::Setup;
        r.output = parser.value(name);
    }
    r.plain = parser.isSet(QStringLiteral("plain"));
    r.name = parser.value(QStringLiteral("name"));
    if (parser.isSet(QStringLiteral("for"))) {
        const QString value = parser.value(QStringLiteral("for"));
        const QString system = value.toLower();
        if (system != QLatin1String("linux") && system != QLatin1String("windows"))
            return usageError(QStringLiteral("--for takes linux or windows, not %1").arg(value));
        r.targetSystem = system;
    }
    if (parser.isSet(QStringLiteral("max-picture"))) {
        const QString value = parser.value(QStringLiteral("max-picture"));
        pictures::PictureLimit limit;
        if (!parsePictureLimit(value, &limit))
            return usageError(
                QStringLiteral("--max-picture takes WIDTHxHEIGHT or original, not %1").arg(value));
        r.maxPicture = value;
    }
    r.hasConfigBitmap = parser.isSet(QStringLiteral("config-bitmap"));
    r.configBitmap = parser.value(QStringLiteral("config-bitmap"));
    for (int i = 0; i < textOptions().size(); ++i)
        r.texts[size_t(i)] = parser.value(textOptions()[i]);

    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return usageError(QStringLiteral("%1 needs a DESIGN file").arg(command));
    if (positional.size() > 1)
        return usageError(QStringLiteral("one DESIGN file only, not also %1").arg(positional[1]));
    r.design = positional.first();
    if (r.command == CliCommand::List)
        return r;

    if (buildOption.isEmpty())
        return usageError(QStringLiteral("build needs --scr, --zip or --setup"));
    if (r.output.isEmpty())
        return usageError(QStringLiteral("%1 needs a file name").arg(buildOption));
    if (r.plain) {
        if (r.kind != BuildKind::Scr)
            return usageError(QStringLiteral("--plain goes with --scr only"));
        // A plain build carries no "Config" menu: anything for it is a mistake.
        for (const QString& name : seen)
            if (name == QLatin1String("config-bitmap") || textOptions().contains(name))
                return usageError(
                    QStringLiteral("%1 is for personalised builds, not --plain").arg(dashed(name)));
    }
    const bool named = seen.contains(QStringLiteral("name"));
    if (r.kind == BuildKind::Setup && !named)
        return usageError(QStringLiteral("--setup needs --name NAME"));
    // The name dialog does not close on OK while its edit is empty.
    if (r.kind == BuildKind::Setup && r.name.isEmpty())
        return usageError(QStringLiteral("--name needs a name that is not empty"));
    if (r.kind != BuildKind::Setup && named)
        return usageError(QStringLiteral("--name goes with --setup only"));
    return r;
}

// Cuts the help at its first blank line; the + 1 keeps the line end of the last synopsis line.
QString shortUsageText()
{
    const QString all = usageText();
    return all.left(all.indexOf(QLatin1String("\n\n")) + 1) +
           QStringLiteral("Run \"tessaloom --help\" for the options.\n");
}

QString usageText()
{
    return QStringLiteral(
        "Usage:\n"
        "  tessaloom [DESIGN.tlm]        start the designer, opening DESIGN when given\n"
        "  tessaloom list DESIGN         print DESIGN's design list as \"Save\" writes it\n"
        "  tessaloom build DESIGN --scr OUT [--plain]\n"
        "  tessaloom build DESIGN --zip OUT\n"
        "  tessaloom build DESIGN --setup OUT --name NAME\n"
        "  tessaloom --help | --version\n"
        "\n"
        "build writes what the Distribute page's \"Save as .scr\", \"Save as .zip\" and\n"
        "\"Save as Setup\" write; --plain writes the plain screensaver of \"Save & Exit\".\n"
        "Except with --plain a \"Config\" bitmap is needed:\n"
        "  --config-bitmap BMP   the \"Config\" menu bitmap (279 x 63 advised)\n"
        "  --text1 TEXT          the text under the bitmap\n"
        "  --text2 .. --text5 TEXT   text rows 1 to 4\n"
        "  --name NAME           the screensaver's name in the setup package\n"
        "  --for linux|windows   the system to build for (default: this one); the\n"
        "                        design block is the same, the engine differs\n"
        "  --max-picture WxH|original   the largest picture stored (default\n"
        "                        3840x2160); larger ones, and kinds the system does\n"
        "                        not decode, are converted to JPEG or PNG\n"
        "\n"
        "No window is shown; messages go to standard error. The working copy is\n"
        "neither read nor written.\n"
        "Exit status: 0 done, 1 failed (see the messages), 2 usage error.\n");
}

} // namespace tlm
