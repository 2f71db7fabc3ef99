// The screensaver's name in a setup package: one rule in the setup core,
// taken by the designer and the command line for the system they build for
// and by both setup programs, so that what builds for a system installs there.
#include "distribute/buildservice.h"
#include "platform/setupname.h"
#include "setupcore/entryname.h"
#include "setupcore/plainname.h"

#include <QtTest>

using namespace tlm;
using setupcore::SetupSystem;

class TestSetupNames : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachSystemRefusesWhatItCantInstall_data();
    void eachSystemRefusesWhatItCantInstall();
    void archiveEntriesFollowTheNameRule_data();
    void archiveEntriesFollowTheNameRule();
    void malformedUtf8IsRefused();
    void unzipRuleRefusesDevicesAndTrailingDots_data();
    void unzipRuleRefusesDevicesAndTrailingDots();
};

void TestSetupNames::eachSystemRefusesWhatItCantInstall_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("onLinux");
    QTest::addColumn<bool>("onWindows");
    QTest::addColumn<QString>("why"); // part of the message where refused
    const auto row = [](const char* tag, const QString& name, bool linux, bool windows,
                        const char* why) {
        QTest::addRow("%s", tag) << name << linux << windows << QString::fromUtf8(why);
    };
    row("plain", QStringLiteral("Night Sky"), true, true, "");
    row("beyond Latin-1", QStringLiteral("über ☃ 東京"), true, true, "");
    row("quotes", QStringLiteral("Sun's \"Best\""), true, false, "contains the character \"");
    row("wildcards", QStringLiteral("A*B?<C>|D"), true, false, "contains the character *");
    row("pipe", QStringLiteral("a|b"), true, false, "a Windows file name can't hold");
    row("CON", QStringLiteral("CON"), true, false, "the name of a Windows device");
    row("nul in small letters", QStringLiteral("nul"), true, false, "Windows device");
    row("device with an extension", QStringLiteral("aux.night"), true, false, "Windows device");
    row("CONIN$", QStringLiteral("CONIN$"), true, false, "Windows device");
    row("conout$", QStringLiteral("conout$"), true, false, "Windows device");
    row("device and a space", QStringLiteral("CON "), true, false, "Windows device");
    row("device, spaces, a dot", QStringLiteral("CON  .x"), true, false, "Windows device");
    row("COM1", QStringLiteral("COM1"), true, false, "Windows device");
    row("LPT9", QStringLiteral("lpt9"), true, false, "Windows device");
    row("COM superscript 1", QStringLiteral("COM¹"), true, false, "Windows device");
    row("COM superscript 2", QStringLiteral("COM²"), true, false, "Windows device");
    row("LPT superscript 3", QStringLiteral("LPT³"), true, false, "Windows device");
    row("COM10 is a name", QStringLiteral("COM10"), true, true, "");
    row("COM superscript 4 is a name", QStringLiteral("COM⁴"), true, true, "");
    row("CONSOLE is a name", QStringLiteral("CONSOLE"), true, true, "");
    row("device inside a name", QStringLiteral("My CON"), true, true, "");
    row("trailing dot", QStringLiteral("Night."), true, true, "");
    row("colon", QStringLiteral("x:y"), false, false, "contains a colon");
    row("slash", QStringLiteral("a/b"), false, false, "path separator");
    row("backslash", QStringLiteral("a\\b"), false, false, "path separator");
    row("empty", QString(), false, false, "is empty");
    row("dot", QStringLiteral("."), false, false, "cannot be a file name");
    row("tab", QStringLiteral("a\tb"), false, false, "control character (code 9)");
    row("DEL", QStringLiteral("a\x7f"), false, false, "control character (code 127)");
    row("NEL U+0085", QString(QChar(0x85)), false, false, "control character (code 133)");
    row("right-to-left override", QStringLiteral("evil\u202Ercs.exe"), false, false,
        "text direction control U+202E");
    row("left-to-right embedding", QStringLiteral("a\u202Ab"), false, false, "U+202A");
    row("first isolate", QStringLiteral("a\u2068b"), false, false, "U+2068");
    row("pop isolate", QStringLiteral("a\u2069b"), false, false, "U+2069");
    row("right-to-left mark", QStringLiteral("a\u200Fb"), false, false, "U+200F");
    row("Arabic letter mark", QStringLiteral("a\u061Cb"), false, false, "U+061C");
    row("236 bytes", QString(236, QLatin1Char('a')), true, true, "");
    row("237 bytes", QString(237, QLatin1Char('a')), false, false, "at most 236 bytes");
    row("251 bytes", QString(251, QLatin1Char('a')), false, false, "251 bytes long");
}

void TestSetupNames::eachSystemRefusesWhatItCantInstall()
{
    QFETCH(QString, name);
    QFETCH(bool, onLinux);
    QFETCH(bool, onWindows);
    QFETCH(QString, why);
    for (const auto& [system, target, accepted] :
         {std::tuple{SetupSystem::Linux, TargetSystem::Linux, onLinux},
          std::tuple{SetupSystem::Windows, TargetSystem::Windows, onWindows}}) {
        // The designer's and the command line's check, through the build service.
        const BuildResult checked = TBuildService::checkSetupName(name, target);
        QCOMPARE(checked.ok(), accepted);
        QCOMPARE(setupNameProblem(name, system), checked.message);
        if (!accepted) {
            QCOMPARE(checked.error, BuildError::BadName);
            QVERIFY2(checked.message.contains(why), qPrintable(checked.message));
        }
        // The setup program of that system, given the archive's entry.
        std::string error;
        const long index = setupcore::chooseScreensaverEntry(
            {(name + QStringLiteral(".scr")).toStdString()}, system, &error);
        QCOMPARE(index, accepted ? 0L : -1L);
        if (!accepted)
            QVERIFY2(QString::fromStdString(error).startsWith(
                         QStringLiteral("This setup package can't be installed: ")),
                     error.c_str());
    }
}

void TestSetupNames::archiveEntriesFollowTheNameRule_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QString>("why");
    QTest::addRow("parent") << QByteArray("../x.scr") << "leads out of its folder";
    QTest::addRow("absolute") << QByteArray("/x.scr") << "absolute path";
    QTest::addRow("drive") << QByteArray("C:x.scr") << "absolute path";
    QTest::addRow("folder") << QByteArray("a/x.scr") << "folder part";
    QTest::addRow("zero byte") << QByteArray("a\0b.scr", 7) << "zero byte";
    QTest::addRow("not a screensaver") << QByteArray("x.exe") << "0 screensaver";
    QTest::addRow("just the extension") << QByteArray(".scr") << "0 screensaver";
}

void TestSetupNames::archiveEntriesFollowTheNameRule()
{
    QFETCH(QByteArray, entry);
    QFETCH(QString, why);
    for (const SetupSystem system : {SetupSystem::Linux, SetupSystem::Windows}) {
        std::string error;
        QCOMPARE(setupcore::chooseScreensaverEntry({entry.toStdString()}, system, &error), -1L);
        QVERIFY2(QString::fromStdString(error).contains(why), error.c_str());
    }
}

void TestSetupNames::malformedUtf8IsRefused()
{
    // A name the designer never writes: Latin-1 bytes, an overlong slash, a
    // surrogate.
    for (const QByteArray& bytes :
         {QByteArray("caf\xe9"), QByteArray("a\xc0\xaf"), QByteArray("a\xed\xa0\x80")}) {
        for (const SetupSystem system : {SetupSystem::Linux, SetupSystem::Windows}) {
            const std::string problem =
                setupcore::screensaverNameProblem(bytes.toStdString(), system);
            QVERIFY2(QString::fromStdString(problem).contains(QStringLiteral("not valid UTF-8")),
                     problem.c_str());
        }
    }
}

void TestSetupNames::unzipRuleRefusesDevicesAndTrailingDots_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("onLinux");
    QTest::addColumn<bool>("onWindows");
    QTest::addRow("plain") << QByteArray("Saver.scr") << true << true;
    QTest::addRow("device") << QByteArray("CON .scr") << true << false;
    QTest::addRow("trailing dot") << QByteArray("Saver.scr.") << true << false;
    QTest::addRow("trailing space") << QByteArray("Saver.scr ") << true << false;
    QTest::addRow("255 bytes") << QByteArray(255, 'a') << true << true;
    QTest::addRow("256 bytes") << QByteArray(256, 'a') << false << false;
}

void TestSetupNames::unzipRuleRefusesDevicesAndTrailingDots()
{
    // The unzip library's own check of the file it writes.
    QFETCH(QByteArray, file);
    QFETCH(bool, onLinux);
    QFETCH(bool, onWindows);
    using setupcore::checkFileName;
    using setupcore::NameFault;
    QCOMPARE(checkFileName(file.data(), size_t(file.size()), SetupSystem::Linux, 255).fault ==
                 NameFault::None,
             onLinux);
    QCOMPARE(checkFileName(file.data(), size_t(file.size()), SetupSystem::Windows, 255).fault ==
                 NameFault::None,
             onWindows);
}

QTEST_GUILESS_MAIN(TestSetupNames)
#include "tst_setupnames.moc"
