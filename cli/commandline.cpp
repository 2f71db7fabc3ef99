#include "cli/commandline.h"

#include "distribute/pictureconversion.h"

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

// Options of "build" that take a value; index into the texts for --text1..5.
int textIndex(const QString& option)
{
    static const char* const names[] = {"--text1", "--text2", "--text3", "--text4", "--text5"};
    for (int i = 0; i < 5; ++i)
        if (option == QLatin1String(names[i]))
            return i;
    return -1;
}

bool takesValue(const QString& option)
{
    return option == QLatin1String("--scr") || option == QLatin1String("--zip") ||
           option == QLatin1String("--setup") || option == QLatin1String("--name") ||
           option == QLatin1String("--config-bitmap") || option == QLatin1String("--for") ||
           option == QLatin1String("--max-picture") || textIndex(option) >= 0;
}

CliRequest usageError(const QString& message)
{
    CliRequest r;
    r.error = message;
    return r;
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

    QStringList positional;
    QStringList seen;
    QString buildOption; // --scr, --zip or --setup
    bool endOfOptions = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (endOfOptions || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            positional << arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            endOfOptions = true;
            continue;
        }
        QString option = arg;
        QString value;
        bool hasValue = false;
        const int eq = arg.indexOf(QLatin1Char('='));
        if (arg.startsWith(QLatin1String("--")) && eq > 2) {
            option = arg.left(eq);
            value = arg.mid(eq + 1);
            hasValue = true;
        }
        if (r.command == CliCommand::List)
            return usageError(QStringLiteral("list takes no option: %1").arg(option));
        const bool valued = takesValue(option);
        if (!valued && option != QLatin1String("--plain"))
            return usageError(QStringLiteral("unknown option %1").arg(option));
        if (seen.contains(option))
            return usageError(QStringLiteral("%1 given twice").arg(option));
        seen << option;
        if (!valued) {
            if (hasValue)
                return usageError(QStringLiteral("%1 takes no value").arg(option));
            r.plain = true;
            continue;
        }
        if (!hasValue) {
            // The next argument is the value, whatever it looks like: texts
            // may well start with a dash.
            if (i + 1 >= arguments.size())
                return usageError(QStringLiteral("%1 needs a value").arg(option));
            value = arguments[++i];
        }
        if (option == QLatin1String("--scr") || option == QLatin1String("--zip") ||
            option == QLatin1String("--setup")) {
            if (!buildOption.isEmpty())
                return usageError(
                    QStringLiteral("%1 and %2 cannot be combined").arg(buildOption, option));
            buildOption = option;
            r.kind = option == QLatin1String("--scr")   ? BuildKind::Scr
                     : option == QLatin1String("--zip") ? BuildKind::Zip
                                                        : BuildKind::Setup;
            r.output = value;
        } else if (option == QLatin1String("--name")) {
            r.name = value;
        } else if (option == QLatin1String("--for")) {
            const QString system = value.toLower();
            if (system != QLatin1String("linux") && system != QLatin1String("windows"))
                return usageError(
                    QStringLiteral("--for takes linux or windows, not %1").arg(value));
            r.targetSystem = system;
        } else if (option == QLatin1String("--max-picture")) {
            pictures::PictureLimit limit;
            if (!parsePictureLimit(value, &limit))
                return usageError(
                    QStringLiteral("--max-picture takes WIDTHxHEIGHT or original, not %1")
                        .arg(value));
            r.maxPicture = value;
        } else if (option == QLatin1String("--config-bitmap")) {
            r.hasConfigBitmap = true;
            r.configBitmap = value;
        } else {
            r.texts[size_t(textIndex(option))] = value;
        }
    }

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
        for (const QString& option : seen)
            if (option == QLatin1String("--config-bitmap") || textIndex(option) >= 0)
                return usageError(
                    QStringLiteral("%1 is for personalised builds, not --plain").arg(option));
    }
    const bool named = seen.contains(QStringLiteral("--name"));
    if (r.kind == BuildKind::Setup && !named)
        return usageError(QStringLiteral("--setup needs --name NAME"));
    // The name dialog does not close on OK while its edit is empty.
    if (r.kind == BuildKind::Setup && r.name.isEmpty())
        return usageError(QStringLiteral("--name needs a name that is not empty"));
    if (r.kind != BuildKind::Setup && named)
        return usageError(QStringLiteral("--name goes with --setup only"));
    return r;
}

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
