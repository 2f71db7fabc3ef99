// The Windows setup program and unzip library under Wine: packages laid out
// as the designer lays them out (setup program, library at 350000, archive
// at 440000) install their screensaver into the user's folder for programs,
// make it the user's screensaver when asked, and refuse damaged packages and
// unsafe entry names without writing anything.

#include "distribute/setuppackage.h"
#include "tests/containerfixture.h"
#include "tests/winefixture.h"
#include "tests/zipfixture.h"

#include <QDirIterator>
#include <QtTest>

using namespace tlm;
using namespace tlm::test;

namespace {

// Both engines render at this size, since the image comparison in installsQuietly can only succeed
// when the dimensions agree.
const QSize kScreen(160, 120);

QByteArray bundled(const QString& name)
{
    return readFile(bundledDataDirectory() + QLatin1Char('/') + name);
}

// Each component goes in with its file name. Tests that need a broken package alter the returned
// bytes afterwards, at the offsets from setuppackage.
QByteArray windowsPackage(const QByteArray& archive)
{
    return buildSetupPackage(bundled(QStringLiteral("setupw.exe")), QStringLiteral("setupw.exe"),
                             bundled(QStringLiteral("Unzdllw.dll")), QStringLiteral("Unzdllw.dll"),
                             archive);
}

// The model holds only the name of the bitmap written into `env`, so `env` has to outlive every
// build made from the model.
TDesignModel design(const TestEnvironment& env)
{
    TDesignModel m;
    m.BgEnabled = true;
    // The post-increment takes the current count as the slot and then raises it, so the count
    // covers the picture being filled in.
    BgPicture& b = m.Bg[size_t(m.BgImgCount++)];
    // The factors keep the colours in range: x reaches 49 and gives 245, y reaches 39 and gives
    // 234. Neighbouring pixels all differ, so a shifted or mirrored picture would show.
    b.BgFileName = writeBmp(env.file(QStringLiteral("bg.bmp")), 50, 40, 24,
                            [](int x, int y) { return QColor(x * 5, y * 6, 128); });
    b.BgTranstype = 1;
    b.BgImgSpeed = 10;
    b.BgImgTrnTime = 1000;
    b.BgTiled = true;
    return m;
}

} // namespace

class TestWindowsSetup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void installsQuietly();
    void makesItTheScreensaver();
    void namedPackageSuppliesNoCode();
    void listedInInstalledAppsUntilUninstalled();
    void refusesWhatIsNoScreensaver_data();
    void refusesWhatIsNoScreensaver();
    void refusesNamesWindowsCantHold_data();
    void refusesNamesWindowsCantHold();
    void refusesUnsafeArchives_data();
    void refusesUnsafeArchives();
    void refusesDamagedPackages_data();
    void refusesDamagedPackages();

private:
    // The install folder inside the prefix, found after a run.
    QString installFolder() const;
    // Hidden and system files are listed too, so a leftover of either kind makes the exact list
    // comparisons fail. A missing folder and an empty one both give an empty list.
    QStringList installed() const;

    // Shared by all cases, and its prefix stays on disk between runs. Files and registry values
    // therefore outlive a case unless something removes them.
    WineSession m_wine{QStringLiteral("setup")};
};

void TestWindowsSetup::initTestCase()
{
    QString why;
    // A failing wineboot is an error, while a missing wine or Windows engine only skips the tests.
    // The two are told apart by how the text from start() begins.
    if (!m_wine.start(&why)) {
        if (why.startsWith(QLatin1String("wineboot")))
            QFAIL(qPrintable(why));
        QSKIP(qPrintable(why));
    }
}

void TestWindowsSetup::init()
{
    // Every case starts without an installed screensaver.
    const QString folder = installFolder();
    // The check matters: QDir of an empty path means the current directory, which would then be
    // deleted with all its contents.
    if (!folder.isEmpty())
        QDir(folder).removeRecursively();
}

void TestWindowsSetup::cleanupTestCase()
{
    m_wine.stop();
}

QString TestWindowsSetup::installFolder() const
{
    // The user's name inside the prefix is not assumed; each folder directly under users is tried
    // and the first that holds the install folder wins. Without NoDotAndDotDot the search could
    // step up through "..".
    QDirIterator users(m_wine.driveC() + QStringLiteral("/users"),
                       QDir::Dirs | QDir::NoDotAndDotDot);
    while (users.hasNext()) {
        const QString folder =
            users.next() + QStringLiteral("/AppData/Local/Programs/Tessaloom Screensavers");
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return {};
}

QStringList TestWindowsSetup::installed() const
{
    const QString folder = installFolder();
    return folder.isEmpty() ? QStringList()
                            : QDir(folder).entryList({QStringLiteral("*.scr")},
                                                     QDir::Files | QDir::Hidden | QDir::System);
}

void TestWindowsSetup::installsQuietly()
{
    TestEnvironment env;
    const TDesignModel m = design(env);
    const QString scr = env.file(QStringLiteral("Night Sky.scr"));
    const QByteArray saver = buildWindowsScr(env, m, scr);
    const QString package = env.file(QStringLiteral("Setup.exe"));
    // The entry name inside the zip, not the name of the package or of the built file, is what the
    // installed file is expected to carry.
    QVERIFY(writeFile(package, windowsPackage(makeZip({{"Night Sky.scr", saver}}))));

    const EngineResult r = m_wine.run(package, {QStringLiteral("/q")});
    QVERIFY2(r.exitCode == 0, runReport(r).constData());
    QVERIFY2(r.out.contains("\\Programs\\Tessaloom Screensavers\\Night Sky.scr"),
             r.out.constData());
    QCOMPARE(installed(), QStringList{QStringLiteral("Night Sky.scr")});
    const QString target = installFolder() + QStringLiteral("/Night Sky.scr");
    QCOMPARE(readFile(target), saver);

    // The installed screensaver shows what the Linux engine shows.
    const QString linuxScr = env.file(QStringLiteral("Linux.scr"));
    buildScr(env, m, linuxScr);
    const QImage expected = snapshot(env, linuxScr, 1500, kScreen);
    const QImage actual = windowsSnapshot(m_wine, env, target, 1500, kScreen);
    // Two null images compare equal, so without these checks a failure of both engines to render
    // would pass as a match.
    QVERIFY(!expected.isNull());
    QVERIFY(!actual.isNull());
    QCOMPARE(actual, expected);

    // A second quiet install replaces it.
    const EngineResult again = m_wine.run(package, {QStringLiteral("/q")});
    QVERIFY2(again.exitCode == 0, runReport(again).constData());
    QCOMPARE(installed(), QStringList{QStringLiteral("Night Sky.scr")});
}

// The registry lives in the kept prefix and init() clears only the install folder, so the value is
// deleted first. The result of that deletion is ignored because the value may not exist yet.
void TestWindowsSetup::makesItTheScreensaver()
{
    TestEnvironment env;
    const QByteArray saver = buildWindowsScr(env, design(env), env.file(QStringLiteral("A.scr")));
    const QString package = env.file(QStringLiteral("Setup.exe"));
    QVERIFY(writeFile(package, windowsPackage(makeZip({{"Aurora.scr", saver}}))));
    const QStringList query{QStringLiteral("query"), QStringLiteral("HKCU\\Control Panel\\Desktop"),
                            QStringLiteral("/v"), QStringLiteral("SCRNSAVE.EXE")};
    // Without being asked, a quiet install leaves the setting alone.
    m_wine.run(QStringLiteral("reg"),
               {QStringLiteral("delete"), QStringLiteral("HKCU\\Control Panel\\Desktop"),
                QStringLiteral("/v"), QStringLiteral("SCRNSAVE.EXE"), QStringLiteral("/f")});
    QVERIFY(m_wine.run(package, {QStringLiteral("/q")}).exitCode == 0);
    // Only the output is examined: a query for a value that does not exist may itself fail, and
    // that is acceptable here.
    QVERIFY(!m_wine.run(QStringLiteral("reg"), query).out.contains("Aurora.scr"));

    const EngineResult r =
        m_wine.run(package, {QStringLiteral("/q"), QStringLiteral("/screensaver")});
    QVERIFY2(r.exitCode == 0, runReport(r).constData());
    const EngineResult value = m_wine.run(QStringLiteral("reg"), query);
    QVERIFY2(value.out.contains("\\Programs\\Tessaloom Screensavers\\Aurora.scr"),
             value.out.constData());
}

void TestWindowsSetup::namedPackageSuppliesNoCode()
{
    TestEnvironment env;
    const QByteArray saver = buildWindowsScr(env, design(env), env.file(QStringLiteral("A.scr")));
    // A package whose library room holds no library at all: named with
    // --package, it is read with the library beside the setup program.
    QByteArray bytes = windowsPackage(makeZip({{"Borealis.scr", saver}}));
    // A hundred bytes replace a hundred, so the package keeps its length and the archive stays at
    // its offset.
    bytes.replace(int(setuppackage::kLibraryOffset), 100, QByteArray(100, 'x'));
    const QString package = env.file(QStringLiteral("Other.exe"));
    QVERIFY(writeFile(package, bytes));
    const QString setup = bundledDataDirectory() + QStringLiteral("/setupw.exe");
    const EngineResult r =
        m_wine.run(setup, {QStringLiteral("--package"), winePath(package), QStringLiteral("/q")});
    QVERIFY2(r.exitCode == 0, runReport(r).constData());
    // On a mismatch QCOMPARE leaves the function, so the removal further down is reached only when
    // the install folder exists.
    QCOMPARE(installed(), QStringList{QStringLiteral("Borealis.scr")});
    QCOMPARE(readFile(installFolder() + QStringLiteral("/Borealis.scr")), saver);
    // Run as a program itself, the same package trusts its own library,
    // which is none: it is refused as damaged.
    QDir(installFolder()).removeRecursively();
    const EngineResult own = m_wine.run(package, {QStringLiteral("/q")});
    QVERIFY2(own.exitCode == 1 && own.err.contains("damaged"), runReport(own).constData());
    QCOMPARE(installed(), QStringList());
}

void TestWindowsSetup::listedInInstalledAppsUntilUninstalled()
{
    TestEnvironment env;
    TDesignModel m = design(env);
    const QString scr = env.file(QStringLiteral("Night Sky.scr"));
    const QByteArray saver = buildWindowsScr(env, m, scr);
    const QString package = env.file(QStringLiteral("Setup.exe"));
    QVERIFY(writeFile(package, windowsPackage(makeZip({{"Night Sky.scr", saver}}))));
    const QString key =
        QStringLiteral("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
                       "Tessaloom Night Sky");
    const QStringList query{QStringLiteral("query"), key};
    const QStringList chosen{QStringLiteral("query"),
                             QStringLiteral("HKCU\\Control Panel\\Desktop"), QStringLiteral("/v"),
                             QStringLiteral("SCRNSAVE.EXE")};

    const EngineResult r =
        m_wine.run(package, {QStringLiteral("/q"), QStringLiteral("/screensaver")});
    QVERIFY2(r.exitCode == 0, runReport(r).constData());
    const QByteArray listed = m_wine.run(QStringLiteral("reg"), query).out;
    for (const QByteArray& value : {QByteArray("DisplayName    REG_SZ    Night Sky"),
                                    QByteArray("Publisher    REG_SZ    Tessaloom"),
                                    QByteArray("\\Programs\\Tessaloom Screensavers\\Night Sky.scr"),
                                    QByteArray("EstimatedSize    REG_DWORD    0x") +
                                        QByteArray::number((saver.size() + 1023) / 1024, 16),
                                    QByteArray("UninstallString    REG_SZ    \"C:\\users\\")})
        QVERIFY2(listed.contains(value), (value + " not in\n" + listed).constData());
    QVERIFY(m_wine.run(QStringLiteral("reg"), chosen).out.contains("Night Sky.scr"));
    QCOMPARE(installed(), QStringList{QStringLiteral("Night Sky.scr")});
    const QString uninstaller =
        installFolder() + QStringLiteral("/Uninstall Tessaloom Screensavers.exe");
    QVERIFY(readFile(uninstaller).startsWith("MZ"));

    // The uninstall command as "Installed apps" runs it.
    const EngineResult removed =
        m_wine.run(uninstaller, {QStringLiteral("/uninstall"), QStringLiteral("Night Sky"),
                                 QStringLiteral("/q")});
    QVERIFY2(removed.exitCode == 0 && removed.out.contains("is uninstalled"),
             runReport(removed).constData());
    QCOMPARE(installed(), QStringList());
    QVERIFY(m_wine.run(QStringLiteral("reg"), query).exitCode != 0);
    QVERIFY(!m_wine.run(QStringLiteral("reg"), chosen).out.contains("Night Sky.scr"));
    // Once more: nothing is installed by that name now.
    const EngineResult again =
        m_wine.run(uninstaller, {QStringLiteral("/uninstall"), QStringLiteral("Night Sky")});
    QVERIFY2(again.exitCode == 1 && again.err.contains("No screensaver named"),
             runReport(again).constData());
    // Installed again, it is listed as the first time.
    QVERIFY(m_wine.run(package, {QStringLiteral("/q")}).exitCode == 0);
    QCOMPARE(m_wine.run(QStringLiteral("reg"), query).out, listed);
}

void TestWindowsSetup::refusesWhatIsNoScreensaver_data()
{
    QTest::addColumn<QByteArray>("scr");
    QTest::addColumn<QByteArray>("message");
    QTest::addRow("0-byte Empty.scr") << QByteArray() << QByteArray("holds no screensaver");
    QTest::addRow("200 MB of zeros")
        << QByteArray(200 << 20, '\0') << QByteArray("does not begin with a Windows program");
    QTest::addRow("a Linux container")
        << minimalContainer(31) << QByteArray("does not begin with a Windows program");
    QByteArray noDesign = minimalContainer(32, FixtureProgram::Windows);
    noDesign.replace(542000, 8000, QByteArray(8000, '\0'));
    QTest::addRow("a program without a design") << noDesign << QByteArray("no design at 542000");
}

void TestWindowsSetup::refusesWhatIsNoScreensaver()
{
    QFETCH(QByteArray, scr);
    QFETCH(QByteArray, message);
    TestEnvironment env;
    const QString package = env.file(QStringLiteral("Setup.exe"));
    QVERIFY(writeFile(package, windowsPackage(makeZip({{"Empty.scr", scr}}))));
    const EngineResult r = m_wine.run(package, {QStringLiteral("/q")});
    QVERIFY2(r.exitCode == 1 && r.err.contains("This setup package is damaged") &&
                 r.err.contains(message),
             runReport(r).constData());
    QCOMPARE(installed(), QStringList());
}

void TestWindowsSetup::refusesNamesWindowsCantHold_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("message");
    QTest::addRow("quotes") << QByteArray("Sun's \"Best\"") << QByteArray("contains the character");
    QTest::addRow("wildcards") << QByteArray("A*B?<C>|D") << QByteArray("contains the character");
    QTest::addRow("device and space") << QByteArray("CON ") << QByteArray("Windows device");
    QTest::addRow("CONOUT$") << QByteArray("CONOUT$") << QByteArray("Windows device");
    QTest::addRow("COM superscript 1") << QByteArray("COM\xc2\xb9") << QByteArray("Windows device");
    QTest::addRow("NEL") << QByteArray("a\xc2\x85") << QByteArray("control character (code 133)");
    QTest::addRow("override") << QByteArray("a\xe2\x80\xae") << QByteArray("U+202E");
    QTest::addRow("251 bytes") << QByteArray(251, 'a') << QByteArray("at most 236 bytes");
}

void TestWindowsSetup::refusesNamesWindowsCantHold()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, message);
    TestEnvironment env;
    const QByteArray saver = buildWindowsScr(env, design(env), env.file(QStringLiteral("A.scr")));
    const QString package = env.file(QStringLiteral("Setup.exe"));
    QVERIFY(writeFile(package, windowsPackage(makeZip({{name + ".scr", saver}}))));
    const EngineResult r = m_wine.run(package, {QStringLiteral("/q")});
    QVERIFY2(r.exitCode == 1 && r.err.contains(message), runReport(r).constData());
    QCOMPARE(installed(), QStringList());
}

void TestWindowsSetup::refusesUnsafeArchives_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QByteArray>("message");
    const QByteArray saver = QByteArray("MZ") + QByteArray(100, 'x');
    QTest::addRow("leads out of its folder")
        << makeZip({{"../Evil.scr", saver}}) << QByteArray("leads out of its folder");
    QTest::addRow("backslash way out")
        << renameEntry(makeZip({{"xxEvil.scr", saver}}), "xxEvil.scr", "..\\vil.scr")
        << QByteArray("leads out of its folder");
    QTest::addRow("drive") << renameEntry(makeZip({{"xxEvil.scr", saver}}), "xxEvil.scr",
                                          "C:Evil.scr")
                           << QByteArray("absolute path");
    QTest::addRow("folder part") << makeZip({{"sub/Evil.scr", saver}}) << QByteArray("folder part");
    QTest::addRow("a stream of a file")
        << renameEntry(makeZip({{"abEvil.scr", saver}}), "abEvil.scr", "ab:vil.scr")
        << QByteArray("contains a colon");
    QTest::addRow("a device") << makeZip({{"nul.scr", saver}})
                              << QByteArray("the name of a Windows device");
    QTest::addRow("two entries") << makeZip({{"A.scr", saver}, {"readme.txt", "hello"}})
                                 << QByteArray("2 entries and 1 screensaver");
    QTest::addRow("no screensaver")
        << makeZip({{"A.exe", saver}}) << QByteArray("1 entry and 0 screensaver");
}

void TestWindowsSetup::refusesUnsafeArchives()
{
    QFETCH(QByteArray, archive);
    QFETCH(QByteArray, message);
    QVERIFY(!archive.isEmpty());
    TestEnvironment env;
    const QString package = env.file(QStringLiteral("Setup.exe"));
    QVERIFY(writeFile(package, windowsPackage(archive)));
    const EngineResult r = m_wine.run(package, {QStringLiteral("/q")});
    // Exit code 1 is shared by the different refusals; the message shows that the package was
    // turned down for the intended reason.
    QVERIFY2(r.exitCode == 1 && r.err.contains(message), runReport(r).constData());
    QCOMPARE(installed(), QStringList());
    // Nothing outside the folder either.
    QVERIFY(!QFileInfo::exists(m_wine.driveC() + QStringLiteral("/users/Evil.scr")));
}

void TestWindowsSetup::refusesDamagedPackages_data()
{
    // A positive number is how many bytes to drop from the end; a negative one is a marker for
    // removing the whole archive.
    QTest::addColumn<int>("cut");
    QTest::addColumn<QByteArray>("message");
    // A zip without a comment ends in a 22-byte record that locates its directory, so losing 200
    // bytes takes that record away.
    QTest::addRow("archive cut short") << 200 << QByteArray("damaged");
    QTest::addRow("no archive") << -1 << QByteArray("damaged or truncated");
}

void TestWindowsSetup::refusesDamagedPackages()
{
    QFETCH(int, cut);
    QFETCH(QByteArray, message);
    TestEnvironment env;
    const QByteArray saver = buildWindowsScr(env, design(env), env.file(QStringLiteral("A.scr")));
    QByteArray bytes = windowsPackage(makeZip({{"A.scr", saver}}));
    // Cutting at the archive's offset leaves the setup program and library whole, with nothing
    // after them.
    if (cut < 0)
        bytes.truncate(int(setuppackage::kArchiveOffset));
    else
        bytes.chop(cut);
    const QString package = env.file(QStringLiteral("Setup.exe"));
    QVERIFY(writeFile(package, bytes));
    const EngineResult r = m_wine.run(package, {QStringLiteral("/q")});
    QVERIFY2(r.exitCode == 1 && r.err.contains(message), runReport(r).constData());
    QCOMPARE(installed(), QStringList());
}

// No GUI application is needed: QImage works without one, and the Windows programs run as separate
// processes.
QTEST_GUILESS_MAIN(TestWindowsSetup)
#include "tst_windowssetup.moc"
