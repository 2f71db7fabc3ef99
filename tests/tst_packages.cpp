// The zip and setup packages: archives opened with libzip, the setup
// layout, the name dialog, the progress bar and the failures.
#include "app/configform.h"
#include "distribute/archivewriter.h"
#include "distribute/distributepage.h"
#include "distribute/nameform.h"
#include "distribute/paralleldeflate.h"
#include "distribute/scratchfolder.h"
#include "platform/systemdir.h"
#include "tests/enginefixture.h"
#include "tests/scripteddialogs.h"
#include "tests/testsupport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <zip.h>

#include <sys/stat.h>

using namespace tlm;
using namespace tlm::test;

namespace {

// The generator is seeded, so the same size and seed give the same bytes on each run and a failing
// comparison can be repeated. Different seeds keep the parts of a package apart, and random data
// hardly shrinks when deflated. A size of 0 gives an empty array.
QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char(gen.bounded(256));
    return b;
}

// Names only, without folders. QDir::Hidden brings in names that begin with a dot, such as
// temporary files left behind, and QDir::System brings in named pipes, which the pipe test relies
// on. An empty result therefore proves that no file of either sort is left, but not that no folder
// is.
QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

using Entry = ZipEntryRead;

// The main window's progress bar, below the pages.
QProgressBar* zipBar(const TConfigForm& form)
{
    return test::child<QProgressBar>(&form, "ZipProgressBar");
}

// Records what the shared dialogs are asked and whether the progress bar
// showed at that moment; answers from queues like the scripted dialogs.
class ProbeDialogs : public ScriptedDialogs {
public:
    TConfigForm* form = nullptr;
    QList<bool> barShownAtDialog;
    QList<int> barValueAtDialog;
    QString runFileDialog(const FileDialogRequest& request) override
    {
        barShownAtDialog << (form && zipBar(*form)->isVisibleTo(form));
        barValueAtDialog << (form ? zipBar(*form)->value() : -1);
        return ScriptedDialogs::runFileDialog(request);
    }
};

struct Bench {
    TestEnvironment env;
    ProbeDialogs* dialogs = nullptr;
    std::unique_ptr<Dialogs> previous;
    QByteArray engine = randomBytes(20000, 5);
    QByteArray setup = randomBytes(1234, 8);
    QByteArray library = randomBytes(5000, 9);
    TConfigForm form;
    QList<int> kinds; // archive progress seen, in order: 1 a step, 2 the end

    Bench()
    {
        auto probe = std::make_unique<ProbeDialogs>();
        dialogs = probe.get();
        dialogs->form = &form;
        previous = setDialogs(std::move(probe));
        writeFile(systemFilePath(QStringLiteral("entlm.dll")), engine);
        writeFile(systemFilePath(QStringLiteral("Unzdll.dll")), library);
        QDir().mkpath(env.file(QStringLiteral("install")));
        writeFile(env.file(QStringLiteral("install/setup.exe")), setup);
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Halvorn"),
                  QStringLiteral("TessaloomSetup"))
            .setValue(QStringLiteral("Install_Directory"), env.file(QStringLiteral("install")));
        QDir().mkpath(env.file(QStringLiteral("out")));
        form.prepareDesignList();
        QObject::connect(form.distributePage(), &TDistributePage::archiveStepped,
                         [this] { kinds << 1; });
        QObject::connect(form.distributePage(), &TDistributePage::archiveEnded,
                         [this] { kinds << 2; });
    }
    ~Bench() { setDialogs(std::move(previous)); }

    QString out(const QString& name) const { return env.file(QStringLiteral("out/") + name); }
    void loadConfigBitmap()
    {
        dialogs->queueFile(writeBmp(env.file(QStringLiteral("config.bmp")), 279, 63, 24));
        test::child<QPushButton>(form.distributePage(), "ConfigBitmapLoad")->click();
        dialogs->clear();
        dialogs->barShownAtDialog.clear();
        dialogs->barValueAtDialog.clear();
    }
    // The container "Save as .scr" writes for the current design.
    QByteArray container()
    {
        const QString path = env.file(QStringLiteral("reference.scr"));
        dialogs->queueFile(path);
        test::child<QPushButton>(form.distributePage(), "SaveScrBtn")->click();
        const QByteArray bytes = readFile(path);
        QFile::remove(path);
        dialogs->clear();
        return bytes;
    }
    void answerName(const QString& name)
    {
        test::child<TNameForm>(form.distributePage(), "NameForm")->setRunner([name](TNameForm& f) {
            test::child<QLineEdit>(&f, "ScreenSaverName")->setText(name);
            test::child<QPushButton>(&f, "OKBtn")->click();
        });
    }
};

} // namespace

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name
// ending in _data, if there is one. The class has no fields, so tests share nothing through it:
// those about the page build a Bench, and the last two use TZipMaster alone.
class TestPackages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void zipHoldsTheContainer();
    void zipReplacesExistingArchive();
    void packagesNeverReplaceANamedPipe_data();
    void packagesNeverReplaceANamedPipe();
    void zipUnpacksToARunnableScreensaver();
    void zipEntryNameFromArchiveName_data();
    void zipEntryNameFromArchiveName();
    void progressReachesMaximum_data();
    void progressReachesMaximum();
    void cancellingHidesBar_data();
    void cancellingHidesBar();
    void needsConfigBitmap_data();
    void needsConfigBitmap();
    void zipComponentReportsItsOwnFailure();
    void setupLayout();
    void setupProgramFillingItsRoom();
    void setupPartsOverTheirRoom_data();
    void setupPartsOverTheirRoom();
    void setupNameMustBePlainFileName_data();
    void setupNameMustBePlainFileName();
    void setupFailedBuildWritesNothing();
    void setupIgnoresStaleScratchArchive();
    void nameDialogControls();
    void nameDialogOkWithEmptyStaysOpen();
    void nameDialogKeepsNameForTheRun();
    void componentStepsBySize_data();
    void componentStepsBySize();
    void zippingKeepsTheWindowDrawing();
};

void TestPackages::zipHoldsTheContainer()
{
    Bench b;
    b.loadConfigBitmap();
    TDesignModel& m = b.form.model();
    writeFile(b.env.file("a.wav"), makeWav(300));
    m.AudioEnabled = true;
    m.AudioNo = 1;
    m.Audio[0].AudioFile = b.env.file("a.wav");
    test::child<QLineEdit>(b.form.distributePage(), "TextRow1")->setText(QStringLiteral("zipped"));
    const QByteArray container = b.container();
    QVERIFY(container.size() > 550000);

    const QString kept = b.out("Saver.scr");
    writeFile(kept, "the user's own file");
    b.dialogs->queueFile(b.out("Saver.zip"));
    test::child<QPushButton>(b.form.distributePage(), "SaveZipBtn")->click();
    QCOMPARE(b.dialogs->messageTexts(), QStringList());
    const FileDialogRequest r = b.dialogs->fileDialogs().first();
    QCOMPARE(r.filter, QStringLiteral("Zipped ScreenSaver *.zip|*.zip"));
    QCOMPARE(r.fileName, b.env.systemDir() + QStringLiteral("/*.zip"));

    const QList<Entry> entries = zipEntries(readFile(b.out("Saver.zip")));
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].name, QStringLiteral("Saver.scr"));
    QCOMPARE(entries[0].method, int(ZIP_CM_DEFLATE));
    QCOMPARE(entries[0].bytes, container);
    // Stored as our compressor made it, not deflated once more.
    QCOMPARE(entries[0].compressedSize, deflateBytes(container, 9).compressedSize);
    QCOMPARE(readFile(kept), QByteArray("the user's own file"));
    QCOMPARE(filesIn(scratchDirectory()), QStringList());
    QCOMPARE(filesIn(b.env.file("out")), (QStringList{"Saver.scr", "Saver.zip"}));
    QVERIFY(!zipBar(b.form)->isVisibleTo(&b.form));
}

namespace {
// Reads a little-endian number: bytes 34 12 (hex) give 0x1234. The uchar casts matter where char
// is signed, since a byte such as 0xED would otherwise be extended with one bits and spoil the
// upper half. Both at and at + 1 must lie inside the array.
quint16 le16(const QByteArray& b, qsizetype at)
{
    return quint16(uchar(b.at(at)) | uchar(b.at(at + 1)) << 8);
}
// Low half first: bytes 00 00 ED 81 (hex) give 0x81ED0000. The upper half is widened to quint32
// before the shift, so a set top bit does not overflow an int.
quint32 le32(const QByteArray& b, qsizetype at)
{
    return quint32(le16(b, at)) | quint32(le16(b, at + 2)) << 16;
}
} // namespace

// Unpacked by Info-ZIP's unzip, the screensaver is a program others cannot
// change, and it runs.
void TestPackages::zipUnpacksToARunnableScreensaver()
{
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (unzip.isEmpty())
        QSKIP("Info-ZIP's unzip is not installed (Debian package unzip)");
    Bench b;
    const QString engine = templateForContainers(b.env);
    QFile::remove(systemFilePath(QStringLiteral("entlm.dll")));
    QVERIFY(QFile::copy(engine, systemFilePath(QStringLiteral("entlm.dll"))));
    b.loadConfigBitmap();
    TDesignModel& m = b.form.model();
    m.BgEnabled = true;
    m.BgImgCount = 1;
    m.Bg[0].BgFileName = solidBmp(b.env, QStringLiteral("green.bmp"), 16, 16, QColor(0, 255, 0));
    m.Bg[0].BgTiled = true;
    m.Bg[0].BgImgSpeed = 1;
    m.Bg[0].BgImgTrnTime = 1000;
    b.dialogs->queueFile(b.out("Saver.zip"));
    test::child<QPushButton>(b.form.distributePage(), "SaveZipBtn")->click();
    QCOMPARE(b.dialogs->messageTexts(), QStringList());

    // The headers: made by Unix, a regular file rwxr-xr-x, deflated at the
    // maximum level (flag bits 1 and 2 are 1 and 0) in both headers.
    const QByteArray zip = readFile(b.out("Saver.zip"));
    QVERIFY(zip.startsWith("PK\x03\x04"));
    QCOMPARE(le16(zip, 6) & 0x6, 0x2);
    const qsizetype central = zip.indexOf("PK\x01\x02");
    QVERIFY(central > 0);
    QCOMPARE(le16(zip, central + 4) >> 8, 3);
    QCOMPARE(le16(zip, central + 8) & 0x6, 0x2);
    QCOMPARE(le32(zip, central + 38), quint32(0100755) << 16);

    const QString folder = b.env.file(QStringLiteral("unpacked"));
    const ProcessRun run =
        runProcess(unzip, {QStringLiteral("-q"), b.out("Saver.zip"), QStringLiteral("-d"), folder});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QString scr = folder + QStringLiteral("/Saver.scr");
    QCOMPARE(QFileInfo(scr).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                               QFileDevice::WriteUser | QFileDevice::ExeUser |
                                               QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                               QFileDevice::ReadOther | QFileDevice::ExeOther);
    const QImage frame = snapshot(b.env, scr, 500, QSize(64, 48));
    QVERIFY(!frame.isNull());
    QCOMPARE(frame.pixel(32, 24), qRgb(0, 255, 0));
}

void TestPackages::zipReplacesExistingArchive()
{
    Bench b;
    b.loadConfigBitmap();
    {
        zip_t* za =
            zip_open(QFile::encodeName(b.out("Saver.zip")).constData(), ZIP_CREATE, nullptr);
        QVERIFY(za);
        static const char text[] = "old entry";
        zip_file_add(za, "old.txt", zip_source_buffer(za, text, sizeof text, 0), 0);
        QCOMPARE(zip_close(za), 0);
    }
    QCOMPARE(zipEntries(readFile(b.out("Saver.zip"))).size(), 1);
    b.dialogs->queueFile(b.out("Saver.zip"));
    test::child<QPushButton>(b.form.distributePage(), "SaveZipBtn")->click();
    const QList<Entry> entries = zipEntries(readFile(b.out("Saver.zip")));
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].name, QStringLiteral("Saver.scr"));
}

void TestPackages::packagesNeverReplaceANamedPipe_data()
{
    QTest::addColumn<QString>("button");
    QTest::addRow("zip") << "SaveZipBtn";
    QTest::addRow("setup") << "SaveSetupBtn";
}

void TestPackages::packagesNeverReplaceANamedPipe()
{
    QFETCH(QString, button);
    Bench b;
    b.loadConfigBitmap();
    b.answerName(QStringLiteral("Night Sky"));
    const QString pipe = b.out("Saver.pipe");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    b.dialogs->queueFile(pipe);
    (button == QLatin1String("SaveZipBtn")
         ? test::child<QPushButton>(b.form.distributePage(), "SaveZipBtn")
         : test::child<QPushButton>(b.form.distributePage(), "SaveSetupBtn"))
        ->click();
    QCOMPARE(b.dialogs->messages().size(), 1);
    QVERIFY2(b.dialogs->messages().first().text.startsWith(
                 QStringLiteral("Cannot create file %1: it is not a regular file (a named pipe)")
                     .arg(pipe)),
             qPrintable(b.dialogs->messages().first().text));
    QVERIFY(QFileInfo(pipe).exists() && !QFileInfo(pipe).isFile());
    QCOMPARE(filesIn(b.env.file("out")), QStringList{QStringLiteral("Saver.pipe")});
}

void TestPackages::zipEntryNameFromArchiveName_data()
{
    QTest::addColumn<QString>("archive");
    QTest::addColumn<QString>("entry");
    QTest::addRow("zip") << "Saver.zip"
                         << "Saver.scr";
    QTest::addRow("spaces") << "My Saver.zip"
                            << "My Saver.scr";
    // Only a ".zip" ending is replaced; a name typed without one is kept whole.
    QTest::addRow("no extension") << "Fireworks"
                                  << "Fireworks.scr";
    QTest::addRow("capital extension") << "saver.ZIP"
                                       << "saver.scr";
    // Shorter than ".zip" itself, so code that cut four characters off without looking at the
    // ending would run past the start of the name.
    QTest::addRow("short name") << "Pk"
                                << "Pk.scr";
    QTest::addRow("other extension") << "saver.arc"
                                     << "saver.arc.scr";
}

void TestPackages::zipEntryNameFromArchiveName()
{
    QFETCH(QString, archive);
    QFETCH(QString, entry);
    Bench b;
    b.loadConfigBitmap();
    b.dialogs->queueFile(b.out(archive));
    test::child<QPushButton>(b.form.distributePage(), "SaveZipBtn")->click();
    QCOMPARE(b.dialogs->messageTexts(), QStringList());
    const QList<Entry> entries = zipEntries(readFile(b.out(archive)));
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].name, entry);
    QCOMPARE(filesIn(scratchDirectory()), QStringList());
}

void TestPackages::progressReachesMaximum_data()
{
    QTest::addColumn<int>("payload"); // bytes of payload wanted, 0: the config bitmap only
    QTest::addColumn<int>("maximum");
    // (550000 + 1048576) / 32768 is 48.78, and the division drops the part step, leaving 48.
    QTest::addRow("1 MiB of payload") << (1 << 20) << 48;
    // A 279 x 63 24-bit bitmap is 52974 bytes; the payload starts at 550000,
    // so the maximum is never below 16.
    QTest::addRow("config bitmap only") << 0 << (550000 + 52974) / 32768;
    // 3695733 / 32768 is 112.78, so 112 steps; the odd 5 bytes make sure that the size need not be
    // a round number.
    QTest::addRow("3 MiB + 5") << (3 << 20) + 5 << (550000 + (3 << 20) + 5) / 32768;
}

void TestPackages::progressReachesMaximum()
{
    QFETCH(int, payload);
    QFETCH(int, maximum);
    Bench b;
    b.loadConfigBitmap();
    TDesignModel& m = b.form.model();
    if (payload > 0) {
        const int config = int(readFile(m.ConfigBitmapFile).size());
        writeFile(b.env.file("clip.avi"), randomBytes(payload - config, 4));
        m.VideoScr = true;
        m.NoneScr = false;
        m.VideoFile = b.env.file("clip.avi");
    }
    b.dialogs->queueFile(b.out("Saver.zip"));
    test::child<QPushButton>(b.form.distributePage(), "SaveZipBtn")->click();
    if (payload > 0)
        QCOMPARE(b.form.distributePage()->PayloadEnd, 550000 + payload);
    QCOMPARE(zipBar(b.form)->minimum(), 0);
    QVERIFY(zipBar(b.form)->maximum() >= 16);
    QCOMPARE(zipBar(b.form)->maximum(), maximum);
    QCOMPARE(zipBar(b.form)->value(), maximum);
    QCOMPARE(b.dialogs->barShownAtDialog, QList<bool>{true});
    QCOMPARE(b.dialogs->barValueAtDialog, QList<int>{0});
    QList<int> expected;
    for (int i = 0; i < maximum; ++i)
        expected << 1;
    expected << 2;
    QCOMPARE(b.kinds, expected);
    QVERIFY(!zipBar(b.form)->isVisibleTo(&b.form));
}

void TestPackages::cancellingHidesBar_data()
{
    QTest::addColumn<bool>("setup");
    QTest::addRow("Save as .zip") << false;
    QTest::addRow("Save as Setup") << true;
}

void TestPackages::cancellingHidesBar()
{
    QFETCH(bool, setup);
    Bench b;
    b.loadConfigBitmap();
    b.answerName(QStringLiteral("Night Sky"));
    zipBar(b.form)->setValue(zipBar(b.form)->maximum());
    b.dialogs->queueCancel();
    (setup ? test::child<QPushButton>(b.form.distributePage(), "SaveSetupBtn")
           : test::child<QPushButton>(b.form.distributePage(), "SaveZipBtn"))
        ->click();
    QCOMPARE(b.dialogs->barShownAtDialog, QList<bool>{true});
    QCOMPARE(b.dialogs->barValueAtDialog, QList<int>{0});
    QVERIFY(!zipBar(b.form)->isVisibleTo(&b.form));
    QCOMPARE(b.dialogs->messageTexts(), QStringList());
    if (setup) {
        // Built for Linux (this system), it is proposed as a program a
        // Linux desktop runs; the Windows name stays in the list.
        QCOMPARE(b.dialogs->fileDialogs().first().filter,
                 QStringLiteral("Setup program *.run|*.run|ScreenSaver Setup Setup.exe|*.exe"));
        QCOMPARE(b.dialogs->fileDialogs().first().fileName,
                 b.env.systemDir() + QStringLiteral("/Night Sky-setup.run"));
    }
    QCOMPARE(filesIn(b.env.file("out")), QStringList());
    QCOMPARE(filesIn(scratchDirectory()), QStringList());
    QVERIFY(b.kinds.isEmpty());
}

void TestPackages::needsConfigBitmap_data()
{
    QTest::addColumn<bool>("setup");
    QTest::addRow("Save as .zip") << false;
    QTest::addRow("Save as Setup") << true;
}

void TestPackages::needsConfigBitmap()
{
    QFETCH(bool, setup);
    Bench b;
    bool asked = false;
    test::child<TNameForm>(b.form.distributePage(), "NameForm")->setRunner([&asked](TNameForm&) {
        asked = true;
    });
    b.dialogs->queueFile(b.out("x"));
    (setup ? test::child<QPushButton>(b.form.distributePage(), "SaveSetupBtn")
           : test::child<QPushButton>(b.form.distributePage(), "SaveZipBtn"))
        ->click();
    QCOMPARE(b.dialogs->messageTexts(), QStringList{"Please choose a 'Config' bitmap !!"});
    QCOMPARE(b.dialogs->messages().first().title, QStringLiteral("Tessaloom Warning !!"));
    QVERIFY(b.dialogs->fileDialogs().isEmpty());
    QVERIFY(!asked);
    QVERIFY(!zipBar(b.form)->isVisibleTo(&b.form));
}

void TestPackages::zipComponentReportsItsOwnFailure()
{
    Bench b;
    b.loadConfigBitmap();
    const QString archive = b.env.file("missing folder/Saver.zip");
    b.dialogs->queueFile(archive);
    test::child<QPushButton>(b.form.distributePage(), "SaveZipBtn")->click();
    QCOMPARE(b.dialogs->messages().size(), 1);
    const MessageRequest box = b.dialogs->messages().first();
    QCOMPARE(box.title, QStringLiteral("Tessaloom Error"));
    QCOMPARE(box.icon, MsgIcon::Stop);
    QVERIFY2(box.text.contains(archive), qPrintable(box.text));
    // The operation went on: the intermediate container is gone, the bar hidden.
    QCOMPARE(filesIn(scratchDirectory()), QStringList());
    QVERIFY(!zipBar(b.form)->isVisibleTo(&b.form));
    QVERIFY(!QFile::exists(archive));
}

void TestPackages::setupLayout()
{
    Bench b;
    b.loadConfigBitmap();
    test::child<QLineEdit>(b.form.distributePage(), "TextUnderBitmap")
        ->setText(QStringLiteral("stars"));
    const QByteArray container = b.container();
    b.answerName(QStringLiteral("Night Sky"));
    b.dialogs->queueFile(b.out("Setup.exe"));
    test::child<QPushButton>(b.form.distributePage(), "SaveSetupBtn")->click();
    QCOMPARE(b.dialogs->messageTexts(), QStringList());
    const QByteArray package = readFile(b.out("Setup.exe"));
    QVERIFY(package.size() > 440000);
    QCOMPARE(package.left(b.setup.size()), b.setup);
    QCOMPARE(package.mid(b.setup.size(), 350000 - b.setup.size()),
             QByteArray(350000 - b.setup.size(), '\0'));
    QCOMPARE(package.mid(350000, b.library.size()), b.library);
    QCOMPARE(package.mid(350000 + b.library.size(), 90000 - b.library.size()),
             QByteArray(90000 - b.library.size(), '\0'));
    const QList<Entry> entries = zipEntries(package.mid(440000));
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].name, QStringLiteral("Night Sky.scr"));
    QCOMPARE(entries[0].method, int(ZIP_CM_DEFLATE));
    QCOMPARE(entries[0].bytes, container);
    QCOMPARE(filesIn(scratchDirectory()), QStringList());
    QCOMPARE(filesIn(b.env.file("out")), QStringList{"Setup.exe"});
    QVERIFY(!zipBar(b.form)->isVisibleTo(&b.form));
}

void TestPackages::setupProgramFillingItsRoom()
{
    Bench b;
    b.setup = randomBytes(350000, 12);
    b.library = randomBytes(90000, 13);
    writeFile(b.env.file("install/setup.exe"), b.setup);
    writeFile(systemFilePath(QStringLiteral("Unzdll.dll")), b.library);
    b.loadConfigBitmap();
    b.answerName(QStringLiteral("Full"));
    b.dialogs->queueFile(b.out("Setup.exe"));
    test::child<QPushButton>(b.form.distributePage(), "SaveSetupBtn")->click();
    QCOMPARE(b.dialogs->messageTexts(), QStringList());
    const QByteArray package = readFile(b.out("Setup.exe"));
    QCOMPARE(package.left(350000), b.setup);
    QCOMPARE(package.mid(350000, 90000), b.library);
    QCOMPARE(zipEntries(package.mid(440000)).size(), 1);
}

void TestPackages::setupPartsOverTheirRoom_data()
{
    QTest::addColumn<int>("setupSize");
    QTest::addColumn<int>("librarySize");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sizes");
    // Each row puts one part a single byte over its limit and keeps the other small, so only one
    // of them can be the cause of the message.
    QTest::addRow("setup program") << 350001 << 100 << "setup.exe"
                                   << "350001 bytes";
    QTest::addRow("library") << 100 << 90001 << "Unzdll.dll"
                             << "90001 bytes";
}

void TestPackages::setupPartsOverTheirRoom()
{
    QFETCH(int, setupSize);
    QFETCH(int, librarySize);
    QFETCH(QString, file);
    QFETCH(QString, sizes);
    Bench b;
    writeFile(b.env.file("install/setup.exe"), randomBytes(setupSize, 1));
    writeFile(systemFilePath(QStringLiteral("Unzdll.dll")), randomBytes(librarySize, 2));
    b.loadConfigBitmap();
    b.answerName(QStringLiteral("Big"));
    b.dialogs->queueFile(b.out("Setup.exe"));
    test::child<QPushButton>(b.form.distributePage(), "SaveSetupBtn")->click();
    QCOMPARE(b.dialogs->messages().size(), 1);
    const QString text = b.dialogs->messages().first().text;
    QVERIFY2(text.contains(file) && text.contains(sizes), qPrintable(text));
    QVERIFY2(text.contains(setupSize > 350000 ? "350000" : "90000"), qPrintable(text));
    QVERIFY(b.kinds.isEmpty()); // refused before any archiving
    QCOMPARE(b.dialogs->messages().first().icon, MsgIcon::Stop);
    QCOMPARE(filesIn(b.env.file("out")), QStringList());
    QCOMPARE(filesIn(scratchDirectory()), QStringList());
    QVERIFY(!zipBar(b.form)->isVisibleTo(&b.form));
}

void TestPackages::setupNameMustBePlainFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addRow("slash") << "night/sky";
    QTest::addRow("backslash") << "night\\sky";
    QTest::addRow("dot") << ".";
    QTest::addRow("dot dot") << "..";
    // The length is given because fromUtf16() would otherwise stop at the zero and yield just
    // "night". Five letters, the zero and three letters make 9.
    QTest::addRow("zero") << QString::fromUtf16(u"night\u0000sky", 9);
    QTest::addRow("climbing out") << "../../escape";
    QTest::addRow("newline") << "night\nsky";
    QTest::addRow("tab") << "night\tsky";
    QTest::addRow("drive") << "C:x";
    QTest::addRow("colon") << "x:y";
    // ".NAME.scr.XXXXXXXX.part" must fit in 255 bytes.
    QTest::addRow("237 bytes") << QString(237, QLatin1Char('a'));
    QTest::addRow("241 characters") << QString(241, QLatin1Char('a'));
    // U+00FC takes two bytes in UTF-8, so 119 characters make 238 bytes. A limit that counted
    // characters would let this name through.
    QTest::addRow("238 bytes in 119 characters") << QString(119, QChar(0xfc));
}

void TestPackages::setupNameMustBePlainFileName()
{
    QFETCH(QString, name);
    Bench b;
    b.loadConfigBitmap();
    b.answerName(name);
    b.dialogs->queueFile(b.out("Setup.exe"));
    const QStringList outside = filesIn(b.env.path());
    test::child<QPushButton>(b.form.distributePage(), "SaveSetupBtn")->click();
    QCOMPARE(b.dialogs->messages().size(), 1);
    QVERIFY2(b.dialogs->messages().first().text.contains(QStringLiteral("name")),
             qPrintable(b.dialogs->messages().first().text));
    QCOMPARE(b.dialogs->messages().first().icon, MsgIcon::Stop);
    QVERIFY(b.dialogs->fileDialogs().isEmpty());
    QVERIFY(!zipBar(b.form)->isVisibleTo(&b.form));
    QCOMPARE(filesIn(b.env.file("out")), QStringList());
    QCOMPARE(filesIn(scratchDirectory()), QStringList());
    QCOMPARE(filesIn(b.env.path()), outside);
    QVERIFY(QDir(scratchDirectory()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

void TestPackages::setupFailedBuildWritesNothing()
{
    Bench b;
    b.loadConfigBitmap();
    b.form.model().ImageScr = true;
    b.form.model().ImageFile = b.env.file("missing.bmp");
    b.answerName(QStringLiteral("Broken"));
    b.dialogs->queueFile(b.out("Setup.exe"));
    test::child<QPushButton>(b.form.distributePage(), "SaveSetupBtn")->click();
    QCOMPARE(b.dialogs->messages().size(), 1);
    QVERIFY2(b.dialogs->messages().first().text.contains(QStringLiteral("missing.bmp")),
             qPrintable(b.dialogs->messages().first().text));
    QCOMPARE(filesIn(b.env.file("out")), QStringList());
    QCOMPARE(filesIn(scratchDirectory()), QStringList());
    QVERIFY(!zipBar(b.form)->isVisibleTo(&b.form));
}

void TestPackages::setupIgnoresStaleScratchArchive()
{
    Bench b;
    b.loadConfigBitmap();
    // What lies where the archive goes cannot be removed (a folder): no
    // fresh archive is made, and what is there must not be packaged.
    const QString stale = scratchFilePath(QStringLiteral("temp.zip"));
    QVERIFY(QDir().mkpath(stale));
    writeFile(stale + QStringLiteral("/temp.zip"), "stale archive");
    b.answerName(QStringLiteral("Stale"));
    b.dialogs->queueFile(b.out("Setup.exe"));
    test::child<QPushButton>(b.form.distributePage(), "SaveSetupBtn")->click();
    QCOMPARE(b.dialogs->messages().size(), 1);
    QVERIFY2(b.dialogs->messages().first().text.contains(
                 QStringLiteral("Error while writing the archive")),
             qPrintable(b.dialogs->messages().first().text));
    QCOMPARE(filesIn(b.env.file("out")), QStringList());
    QVERIFY(QDir(stale).removeRecursively());
    QCOMPARE(filesIn(scratchDirectory()), QStringList());
}

void TestPackages::nameDialogControls()
{
    Bench b;
    TNameForm* f = test::child<TNameForm>(b.form.distributePage(), "NameForm");
    QCOMPARE(f->windowTitle(), QStringLiteral("Dialog"));
    QCOMPARE(f->size(), QSize(313, 148));
    QCOMPARE(f->minimumSize(), f->maximumSize());
    QCOMPARE(test::child<QLabel>(f, "Label1")->text(),
             QStringLiteral("Choose a name for your screensaver"));
    QVERIFY(test::child<QLabel>(f, "Label1")->font().bold());
    QCOMPARE(test::child<QLineEdit>(f, "ScreenSaverName")->text(), QString());
    QCOMPARE(test::child<QPushButton>(f, "OKBtn")->text(), QStringLiteral("OK"));
    QVERIFY(test::child<QPushButton>(f, "OKBtn")->isDefault());
    QCOMPARE(test::child<QPushButton>(f, "BtnCancel")->text(), QStringLiteral("&Cancel"));
}

void TestPackages::nameDialogOkWithEmptyStaysOpen()
{
    Bench b;
    b.loadConfigBitmap();
    TNameForm* f = test::child<TNameForm>(b.form.distributePage(), "NameForm");
    bool stayedOpen = false;
    bool enterAccepts = false;
    // The real modal dialog: OK on an empty edit, then Cancel.
    QTimer::singleShot(0, f, [&] {
        test::child<QLineEdit>(f, "ScreenSaverName")->clear();
        test::child<QPushButton>(f, "OKBtn")->click();
        stayedOpen = f->isVisible();
        test::child<QPushButton>(f, "BtnCancel")->click();
    });
    b.dialogs->queueFile(b.out("Setup.exe"));
    test::child<QPushButton>(b.form.distributePage(), "SaveSetupBtn")->click();
    QVERIFY(stayedOpen);
    QVERIFY(!f->isVisible());
    QVERIFY(b.dialogs->fileDialogs().isEmpty());
    QVERIFY(!zipBar(b.form)->isVisibleTo(&b.form));
    QCOMPARE(filesIn(b.env.file("out")), QStringList());

    // Enter in the edit is OK; closing the window is Cancel.
    QTimer::singleShot(0, f, [&] {
        test::child<QLineEdit>(f, "ScreenSaverName")->setText(QStringLiteral("typed"));
        QTest::keyClick(test::child<QLineEdit>(f, "ScreenSaverName"), Qt::Key_Return);
        enterAccepts = !f->isVisible();
    });
    QVERIFY(f->ShowModal());
    QVERIFY(enterAccepts);
    QTimer::singleShot(0, f, [&] { f->close(); });
    QVERIFY(!f->ShowModal());
}

void TestPackages::nameDialogKeepsNameForTheRun()
{
    Bench b;
    b.loadConfigBitmap();
    b.answerName(QStringLiteral("Night Sky"));
    b.dialogs->queueFile(b.out("Setup.exe"));
    test::child<QPushButton>(b.form.distributePage(), "SaveSetupBtn")->click();
    QString offered;
    test::child<TNameForm>(b.form.distributePage(), "NameForm")
        ->setRunner([&offered](TNameForm& f) {
            offered = test::child<QLineEdit>(&f, "ScreenSaverName")->text();
            test::child<QPushButton>(&f, "BtnCancel")->click();
        });
    test::child<QPushButton>(b.form.distributePage(), "SaveSetupBtn")->click();
    QCOMPARE(offered, QStringLiteral("Night Sky"));
}

void TestPackages::componentStepsBySize_data()
{
    QTest::addColumn<int>("size");
    QTest::addRow("below one step") << 32767;
    QTest::addRow("one step") << 32768;
    // 327687 bytes give ten steps, and the last 7 bytes none. One byte below a full step, as in
    // the first row, gives no step at all.
    QTest::addRow("ten and a bit") << 32768 * 10 + 7;
    QTest::addRow("empty file") << 0;
}

void TestPackages::componentStepsBySize()
{
    QFETCH(int, size);
    TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    const QString file = env.file("data.bin");
    writeFile(file, randomBytes(size, 3));
    const QString archive = env.file("data.zip");
    int steps = 0;
    const ArchiveResult written = writeArchive({file}, archive, [&steps] { ++steps; });
    QVERIFY2(written.ok(), qPrintable(written.error));
    QCOMPARE(steps, size / 32768);
    const QList<Entry> entries = zipEntries(readFile(archive));
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].name, QStringLiteral("data.bin"));
    QCOMPARE(entries[0].bytes, readFile(file));

    // A file that is not there: the error comes back, nothing is shown, the
    // archive stays as it was.
    steps = 0;
    const ArchiveResult missing =
        writeArchive({env.file("nothing.bin")}, archive, [&steps] { ++steps; });
    QVERIFY(!missing.ok());
    QVERIFY2(missing.error.contains(archive) && missing.error.contains(env.file("nothing.bin")),
             qPrintable(missing.error));
    QCOMPARE(steps, 0);
    QCOMPARE(dialogs->messages().size(), 0);
    QCOMPARE(zipEntries(readFile(archive)), entries);
}

void TestPackages::zippingKeepsTheWindowDrawing()
{
    TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    const QString file = env.file("data.bin");
    const QByteArray data = randomBytes(3 << 20, 6) + QByteArray(2 << 20, 'z');
    writeFile(file, data);
    const QString archive = env.file("data.zip");
    // A timer due at once runs while the archive is written, as the window's
    // painting and animations do; every step comes on this thread.
    bool timerRan = false;
    QTimer::singleShot(0, this, [&timerRan] { timerRan = true; });
    int steps = 0;
    QList<bool> onThisThread;
    const ArchiveResult written = writeArchive({file}, archive, [&] {
        ++steps;
        onThisThread << (QThread::currentThread() == thread());
    });
    QVERIFY2(written.ok(), qPrintable(written.error));
    QVERIFY(timerRan);
    QCOMPARE(steps, 160); // 5 MiB in steps of 32 KiB
    QCOMPARE(onThisThread, QList<bool>(steps, true));
    QCOMPARE(dialogs->messages().size(), 0);
    const QList<Entry> entries = zipEntries(readFile(archive));
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].bytes, data);
}

// Supplies main() with an application object, which the widgets need. The moc output is included
// below because the class with Q_OBJECT is declared in a .cpp file and not in a header.
QTEST_MAIN(TestPackages)
#include "tst_packages.moc"
