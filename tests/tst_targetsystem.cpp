// Building for Linux or Windows: the Distribute page's "Build for" choice
// (this system by default, remembered between runs) and the command line's
// --for. Only the engine template, setup program and unzip library differ;
// the index, design block and payload are the same bytes.
#include "app/configform.h"
#include "distribute/distributepage.h"
#include "distribute/targetsystem.h"
#include "platform/installdir.h"
#include "platform/systemdir.h"
#include "tests/testsupport.h"

#include <QComboBox>
#include <QFileInfo>
#include <QSettings>
#include <QtTest>

using namespace tlm;
using namespace tlm::test;

namespace {

// Counts from the start of a screensaver file, while the two offsets below count from the start of
// a setup package. The engine lies ahead of it and may differ between systems; from here on the
// bytes must match.
constexpr qint64 kIndexAt = 540000;
constexpr qint64 kLibraryAt = 350000;
// The zip archive runs from here to the end of the package, so the library at 350000 has 90000
// bytes of room.
constexpr qint64 kArchiveAt = 440000;

ProcessRun runProgram(const QStringList& args)
{
    return runProcess(QStringLiteral(TESSALOOM_EXECUTABLE), args);
}

QByteArray bundled(const QString& name)
{
    return readFile(bundledDataDirectory() + QLatin1Char('/') + name);
}

} // namespace

// The slots share one environment and one set of stored settings, and Qt Test runs them in the
// order declared. initTestCase fills the system directory and the installation folder that the
// builds draw on. The page test expects nothing remembered yet, so it has to stay ahead of the
// build test, which stores choices of its own.
class TestTargetSystem : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pageRemembersTheUsersChoice();
    void commandLineBuildsForEitherSystem_data();
    void commandLineBuildsForEitherSystem();
    void commandLineRefusesOtherSystems();

private:
    TestEnvironment m_env;
};

void TestTargetSystem::initTestCase()
{
    // A skip raised in initTestCase skips every test of the class. This one file is taken as the
    // sign that all three Windows programs were built.
    if (!QFileInfo::exists(bundledDataDirectory() + QStringLiteral("/entlmw.dll")))
        QSKIP("the Windows programs were not built (mingw-w64 is not installed)");
    QDir().mkpath(m_env.systemDir());
    // Stand-ins for the Linux files (a sanitizer build makes the real ones
    // too large for their rooms) in the system directory and a recorded
    // installation folder, with the real Windows files beside them.
    QVERIFY(writeFile(systemFilePath(QStringLiteral("entlm.dll")), QByteArray(3000, 'e')));
    QVERIFY(writeFile(systemFilePath(QStringLiteral("Unzdll.dll")), QByteArray(2000, 'u')));
    const QString install = m_env.file(QStringLiteral("install"));
    QVERIFY(QDir().mkpath(install));
    QVERIFY(writeFile(install + QStringLiteral("/setup.exe"), QByteArray(5000, 's')));
    for (const char* name : {"entlmw.dll", "setupw.exe", "Unzdllw.dll"})
        QVERIFY(writeFile(install + QLatin1Char('/') + QLatin1String(name),
                          bundled(QLatin1String(name))));
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Halvorn"),
                       QStringLiteral("TessaloomSetup"));
    settings.setValue(QStringLiteral("Install_Directory"), install);
    // Writes the value out at once: the builds run in a separate process, which cannot see what
    // this object still holds in memory.
    settings.sync();
}

void TestTargetSystem::pageRemembersTheUsersChoice()
{
    {
        TConfigForm form;
        QComboBox* box = test::child<QComboBox>(form.distributePage(), "TargetSystemBox");
        QVERIFY(box);
        // The system the designer runs on (these tests run on Linux).
        QCOMPARE(box->currentData().toString(), QStringLiteral("linux"));
        // Set from code (as the command line does): not remembered.
        box->setCurrentIndex(box->findData(QStringLiteral("windows")));
    }
    {
        TConfigForm form;
        QCOMPARE(test::child<QComboBox>(form.distributePage(), "TargetSystemBox")
                     ->currentData()
                     .toString(),
                 QStringLiteral("linux"));
        // Chosen by the user: remembered.
        QComboBox* box = test::child<QComboBox>(form.distributePage(), "TargetSystemBox");
        const int windows = box->findData(QStringLiteral("windows"));
        box->setCurrentIndex(windows);
        Q_EMIT box->activated(windows);
    }
    {
        TConfigForm form;
        QCOMPARE(test::child<QComboBox>(form.distributePage(), "TargetSystemBox")
                     ->currentData()
                     .toString(),
                 QStringLiteral("windows"));
        QCOMPARE(test::child<QComboBox>(form.distributePage(), "TargetSystemBox")->currentText(),
                 QStringLiteral("Windows"));
        QCOMPARE(rememberedTargetSystem(), TargetSystem::Windows);
        const int linux = test::child<QComboBox>(form.distributePage(), "TargetSystemBox")
                              ->findData(QStringLiteral("linux"));
        test::child<QComboBox>(form.distributePage(), "TargetSystemBox")->setCurrentIndex(linux);
        Q_EMIT test::child<QComboBox>(form.distributePage(), "TargetSystemBox")->activated(linux);
    }
    QCOMPARE(rememberedTargetSystem(), TargetSystem::Linux);
}

void TestTargetSystem::commandLineBuildsForEitherSystem_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addRow("screensaver") << QStringLiteral("--scr");
    QTest::addRow("plain screensaver") << QStringLiteral("--plain");
    QTest::addRow("zip") << QStringLiteral("--zip");
    QTest::addRow("setup package") << QStringLiteral("--setup");
}

void TestTargetSystem::commandLineBuildsForEitherSystem()
{
    QFETCH(QString, kind);
    const QString design = m_env.file(QStringLiteral("start.tlm"));
    QVERIFY(writeFile(design, kStartDesign));
    const QString bitmap = writeBmp(m_env.file(QStringLiteral("config.bmp")), 279, 63);
    // The page's remembered choice does not count for the command line.
    rememberTargetSystem(TargetSystem::Windows);

    QMap<QString, QByteArray> built;
    // The empty name stands for a build without --for. Windows is the remembered choice while it
    // runs, yet its result must equal the Linux one, so a build that read the stored choice would
    // fail.
    for (const QString& target : {QStringLiteral("linux"), QStringLiteral("windows"), QString()}) {
        // mid(2) drops the dashes: --zip gives out-zip-linux, out-zip-windows and, without a
        // target, out-zip-, so no build overwrites another.
        const QString out = m_env.file(QStringLiteral("out-%1-%2").arg(kind.mid(2), target));
        QStringList args{QStringLiteral("build"), design};
        if (kind == QLatin1String("--plain"))
            args << QStringLiteral("--scr") << out << QStringLiteral("--plain");
        else
            args << kind << out << QStringLiteral("--config-bitmap") << bitmap;
        if (kind == QLatin1String("--setup"))
            args << QStringLiteral("--name") << QStringLiteral("Night Sky");
        if (!target.isEmpty())
            args << QStringLiteral("--for") << target;
        const ProcessRun r = runProgram(args);
        QVERIFY2(r.exitCode == 0, r.err.constData());
        built[target] = readFile(out);
        QVERIFY(!built[target].isEmpty());
    }
    rememberTargetSystem(TargetSystem::Linux);

    // The screensaver of each build, taken out of its archive where it has one.
    auto screensaver = [&kind](const QByteArray& file) {
        // The zip output is an archive from its first byte, the setup package carries one from
        // 440000 on, and the other two kinds are the screensaver itself.
        if (kind == QLatin1String("--zip") || kind == QLatin1String("--setup")) {
            const QList<ZipEntryRead> entries =
                zipEntries(kind == QLatin1String("--zip") ? file : file.mid(kArchiveAt));
            // QVERIFY cannot be used in a lambda that returns a value, so a wrong number of
            // entries gives an empty array, which the size checks below reject.
            return entries.size() == 1 ? entries[0].bytes : QByteArray();
        }
        return file;
    };
    const QByteArray forLinux = screensaver(built[QStringLiteral("linux")]);
    const QByteArray forWindows = screensaver(built[QStringLiteral("windows")]);
    // Without this check two short files would pass the comparison from the index on, since mid()
    // past the end gives an empty array for both.
    QVERIFY(forLinux.size() > kIndexAt);
    QVERIFY(forWindows.size() > kIndexAt);
    const QByteArray linuxEngine = readFile(systemFilePath(QStringLiteral("entlm.dll")));
    const QByteArray windowsEngine = bundled(QStringLiteral("entlmw.dll"));
    QCOMPARE(forLinux.left(linuxEngine.size()), linuxEngine);
    QCOMPARE(forWindows.left(windowsEngine.size()), windowsEngine);
    QCOMPARE(forWindows.mid(kIndexAt), forLinux.mid(kIndexAt));
    // Without --for: this system.
    QCOMPARE(screensaver(built[QString()]), forLinux);

    if (kind == QLatin1String("--setup")) {
        const QByteArray package = built[QStringLiteral("windows")];
        const QByteArray setup = bundled(QStringLiteral("setupw.exe"));
        const QByteArray library = bundled(QStringLiteral("Unzdllw.dll"));
        QCOMPARE(package.left(setup.size()), setup);
        QCOMPARE(package.mid(kLibraryAt, library.size()), library);
        const QByteArray linuxPackage = built[QStringLiteral("linux")];
        QCOMPARE(linuxPackage.left(5000), QByteArray(5000, 's'));
        QCOMPARE(linuxPackage.mid(kLibraryAt, 2000), QByteArray(2000, 'u'));
    }
}

void TestTargetSystem::commandLineRefusesOtherSystems()
{
    // The test never writes a.tlm, so the message is checked as well as the exit code: it shows
    // that the target was refused, not the design file.
    const ProcessRun r =
        runProgram({QStringLiteral("build"), QStringLiteral("a.tlm"), QStringLiteral("--scr"),
                    QStringLiteral("a.scr"), QStringLiteral("--plain"), QStringLiteral("--for"),
                    QStringLiteral("macos")});
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains("--for takes linux or windows, not macos"), r.err.constData());
}

QTEST_MAIN(TestTargetSystem)
#include "tst_targetsystem.moc"
