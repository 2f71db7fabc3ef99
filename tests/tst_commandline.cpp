// The command line's parser and its progress line, without a window.
#include "cli/commandline.h"
#include "cli/consoleprogress.h"

#include <QTest>

using namespace tlm;

// Feeds argument lists to parseCommandLine() and number ranges to progressText(), and compares the
// results with tables. Apart from texts(), each test is a pair: the _data slot fills a table, and
// the slot of the same name runs once per row. A parsed request either has an empty error and
// usable fields or a non-empty error, so the valid and the faulty command lines are kept in
// separate tables. No application object or file is needed.
Q_DECLARE_METATYPE(tlm::CliCommand)
Q_DECLARE_METATYPE(tlm::BuildKind)

class TestCommandLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commandWords_data();
    void commandWords();
    void requests_data();
    void requests();
    void texts();
    void usageErrors_data();
    void usageErrors();
    void progress_data();
    void progress();
};

void TestCommandLine::commandWords_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<bool>("command");
    // The row texts are plain literals; QTest turns them into the QString column's type.
    QTest::addRow("list") << "list" << true;
    QTest::addRow("build") << "build" << true;
    QTest::addRow("--help") << "--help" << true;
    QTest::addRow("-h") << "-h" << true;
    QTest::addRow("--version") << "--version" << true;
    QTest::addRow("a design") << "night.tlm" << false;
    // Command words are case-sensitive: "list" is a command, "List" is the name of a design.
    QTest::addRow("a design called List") << "List" << false;
    // A leading dash alone does not make a command; "-h" is one, "-platform" is not.
    QTest::addRow("toolkit option") << "-platform" << false;
}

void TestCommandLine::commandWords()
{
    QFETCH(QString, first);
    QFETCH(bool, command);
    QCOMPARE(isCliCommand(first), command);
}

void TestCommandLine::requests_data()
{
    QTest::addColumn<QStringList>("args");
    // An enum can be a column only because it is declared as a metatype at the top.
    QTest::addColumn<CliCommand>("command");
    QTest::addColumn<QString>("design");
    QTest::addColumn<BuildKind>("kind");
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("plain");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("bitmap");

    // From the kind on, the values are only fillers here: requests() compares them for Build
    // alone.
    QTest::addRow("list") << QStringList{"list", "a.tlm"} << CliCommand::List << "a.tlm"
                          << BuildKind::Scr << "" << false << ""
                          << "";
    QTest::addRow("scr") << QStringList{"build", "a.tlm",           "--scr",
                                        "o.scr", "--config-bitmap", "c.bmp"}
                         << CliCommand::Build << "a.tlm" << BuildKind::Scr << "o.scr" << false << ""
                         << "c.bmp";
    QTest::addRow("scr plain, design last")
        << QStringList{"build", "--plain", "--scr", "o.scr", "a.tlm"} << CliCommand::Build
        << "a.tlm" << BuildKind::Scr << "o.scr" << true << ""
        << "";
    // A value may be joined with "=" or follow as the next argument; both forms must give the same
    // output.
    QTest::addRow("zip with =") << QStringList{"build", "a.tlm", "--zip=o.zip"} << CliCommand::Build
                                << "a.tlm" << BuildKind::Zip << "o.zip" << false << ""
                                << "";
    QTest::addRow("setup") << QStringList{"build", "a.tlm",  "--setup",
                                          "S.exe", "--name", "Night Sky"}
                           << CliCommand::Build << "a.tlm" << BuildKind::Setup << "S.exe" << false
                           << "Night Sky"
                           << "";
    // After "--" nothing is an option any more, so a design name may start with a dash.
    QTest::addRow("design after --") << QStringList{"list", "--", "-odd.tlm"} << CliCommand::List
                                     << "-odd.tlm" << BuildKind::Scr << "" << false << ""
                                     << "";
    // Without --help this would be an error twice over, with no design and no output after --zip.
    // Help is still answered, with an empty error and an empty design.
    QTest::addRow("help wins") << QStringList{"build", "--zip", "--help"} << CliCommand::Help << ""
                               << BuildKind::Scr << "" << false << ""
                               << "";
    QTest::addRow("version") << QStringList{"--version"} << CliCommand::Version << ""
                             << BuildKind::Scr << "" << false << ""
                             << "";
}

void TestCommandLine::requests()
{
    QFETCH(QStringList, args);
    const CliRequest r = parseCommandLine(args);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    // QTEST compares with the named column of the current row, so these columns need no QFETCH.
    QTEST(r.command, "command");
    QTEST(r.design, "design");
    if (r.command == CliCommand::Build) {
        QTEST(r.kind, "kind");
        QTEST(r.output, "output");
        QTEST(r.plain, "plain");
        QTEST(r.name, "name");
        QTEST(r.configBitmap, "bitmap");
    }
}

void TestCommandLine::texts()
{
    // Values are taken as they are, even when they look like options.
    const CliRequest r = parseCommandLine({"build", "a.tlm", "--zip", "o.zip", "--text1", "--zip",
                                           "--text3=a=b", "--text5", "", "--config-bitmap", ""});
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    // The "--zip" after --text1 is that option's value, so it neither replaces this output nor
    // counts as a second kind.
    QCOMPARE(r.output, QStringLiteral("o.zip"));
    QCOMPARE(r.texts[0], QStringLiteral("--zip"));
    // --text2 was not given. The comparison treats null and empty strings as equal, so it cannot
    // tell this from --text5, which was given empty.
    QCOMPARE(r.texts[1], QString());
    // The array counts from 0, so --text3 lands in texts[2]. Only the first "=" separates, which
    // leaves "a=b" whole.
    QCOMPARE(r.texts[2], QStringLiteral("a=b"));
    QCOMPARE(r.texts[4], QString());
    // An empty bitmap name looks like no name at all, so this flag records that the option was
    // given.
    QVERIFY(r.hasConfigBitmap);
    QCOMPARE(r.configBitmap, QString());
}

void TestCommandLine::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("mentions");
    QTest::addRow("nothing") << QStringList{} << "command";
    QTest::addRow("list without design") << QStringList{"list"} << "DESIGN";
    QTest::addRow("two designs") << QStringList{"list", "a.tlm", "b.tlm"} << "b.tlm";
    QTest::addRow("list with option") << QStringList{"list", "a.tlm", "--plain"} << "--plain";
    QTest::addRow("unknown option") << QStringList{"build", "a.tlm", "--exe", "x"} << "--exe";
    QTest::addRow("single dash") << QStringList{"build", "a.tlm", "-scr", "x"} << "-scr";
    QTest::addRow("no kind") << QStringList{"build", "a.tlm"} << "--scr";
    QTest::addRow("value missing") << QStringList{"build", "a.tlm", "--scr"} << "--scr";
    QTest::addRow("empty output") << QStringList{"build", "a.tlm", "--scr", ""} << "--scr";
    QTest::addRow("two kinds") << QStringList{"build", "a.tlm", "--scr", "a", "--zip", "b"}
                               << "--zip";
    QTest::addRow("twice") << QStringList{"build",   "a.tlm", "--scr",   "a",
                                          "--text1", "x",     "--text1", "y"}
                           << "--text1";
    QTest::addRow("plain with zip")
        << QStringList{"build", "a.tlm", "--zip", "a", "--plain"} << "--plain";
    QTest::addRow("plain with bitmap")
        << QStringList{"build", "a.tlm", "--scr", "a", "--plain", "--config-bitmap", "c.bmp"}
        << "--config-bitmap";
    QTest::addRow("plain with text")
        << QStringList{"build", "a.tlm", "--scr", "a", "--plain", "--text4", "x"} << "--text4";
    QTest::addRow("plain with value")
        << QStringList{"build", "a.tlm", "--scr", "a", "--plain=1"} << "--plain";
    QTest::addRow("setup without name")
        << QStringList{"build", "a.tlm", "--setup", "S.exe"} << "--name";
    QTest::addRow("empty name") << QStringList{"build", "a.tlm", "--setup", "S.exe", "--name", ""}
                                << "--name";
    QTest::addRow("name without setup")
        << QStringList{"build", "a.tlm", "--zip", "a.zip", "--name", "N"} << "--name";
    QTest::addRow("version with more") << QStringList{"--version", "list"} << "--version";
}

void TestCommandLine::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, mentions);
    const CliRequest r = parseCommandLine(args);
    QVERIFY(!r.error.isEmpty());
    QVERIFY2(r.error.contains(mentions), qPrintable(r.error));
}

void TestCommandLine::progress_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QByteArray>("text");
    QTest::addRow("start") << 0 << 0 << 48 << QByteArray("\rArchiving 0%");
    QTest::addRow("half") << 24 << 0 << 48 << QByteArray("\rArchiving 50%");
    // 47 * 100 / 48 is 97.9; cutting it to 97 keeps 100% for the real end.
    QTest::addRow("rounds down") << 47 << 0 << 48 << QByteArray("\rArchiving 97%");
    QTest::addRow("end") << 48 << 0 << 48 << QByteArray("\rArchiving 100%");
    QTest::addRow("beyond the end") << 60 << 0 << 48 << QByteArray("\rArchiving 100%");
    // Values outside the range are held at its ends, so -1 gives 0% and 60 of 48 gives 100%.
    QTest::addRow("below the start") << -1 << 0 << 48 << QByteArray("\rArchiving 0%");
    // Maximum equals minimum here, so a plain division would divide by zero.
    QTest::addRow("empty range") << 0 << 0 << 0 << QByteArray("\rArchiving 0%");
    // 2000000000 * 100 does not fit a 32-bit int, so the calculation needs a wider type; the exact
    // result is 95.2.
    QTest::addRow("large range") << 2000000000 << 0 << 2100000000 << QByteArray("\rArchiving 95%");
}

void TestCommandLine::progress()
{
    QFETCH(int, value);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    // The leading carriage return in the expected text sends the cursor back to the line's start,
    // so each progress text overwrites the one before.
    QTEST(progressText(value, minimum, maximum), "text");
}

// Creates no application object at all, so the parser and the progress text must work without one.
QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
