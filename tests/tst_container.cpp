// The single-file screensaver: whole files compared byte for byte with the
// layout computed here, the Distribute page's controls, "Save as .scr",
// "Config" bitmap loading, failures and the scratch folder.
#include "app/configform.h"
#include "design/bmpfile.h"
#include "design/designlistwriter.h"
#include "design/picturebudget.h"
#include "distribute/distributepage.h"
#include "distribute/scratchfolder.h"
#include "engine/containerreader.h"
#include "platform/errors.h"
#include "platform/systemdir.h"
#include "tests/scripteddialogs.h"
#include "tests/testsupport.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>

#include <utility>

using namespace tlm;
using namespace tlm::test;

namespace {

// These are absolute byte offsets in the finished file, and the gaps between them are the room
// each part has: 540000 bytes for the engine template, 542000 - 540000 = 2000 for the pointer
// index and 550000 - 542000 = 8000 for the design text. They are written out here on purpose as
// plain numbers, so a changed offset in the writer makes these tests fail instead of moving along
// with it.
constexpr int kIndexAt = 540000;
constexpr int kDesignAt = 542000;
constexpr int kPayloadAt = 550000;

// A fixed seed gives the same bytes on each call, so a template or video can be compared byte for
// byte, and different seeds keep the parts of one container distinguishable. bounded(256) yields 0
// to 255, so zero bytes and line-break bytes occur too.
QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char(gen.bounded(256));
    return b;
}

// The design text comes from the program's own list writer. Comparisons that use it therefore
// check where the text lies and what is appended to it, not the wording of the design lines
// themselves.
QStringList designLines(const TDesignModel& model)
{
    TDesignList list;
    writeDesignList(model, list);
    return list.lines();
}

// A BMP whose file header carries a wrong size and non-zero reserved words.
QByteArray bogusHeader(const QByteArray& bmp)
{
    QByteArray b = bmp;
    // Offset 2 of a BMP file is its 32-bit file size, and offset 6 holds the two 16-bit reserved
    // words, which become 2 and 1 here. The pixel data and the info header stay intact, so the
    // picture itself is still readable.
    qToLittleEndian<quint32>(7, b.data() + 2);
    qToLittleEndian<quint32>(0x00010002, b.data() + 6);
    return b;
}

// Hidden and system files are listed as well, so a temporary file with a leading dot would show up
// in a before-and-after comparison. Subfolders are left out, and a folder that does not exist
// gives an empty list.
QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Containers the engine's reader refused, as "file: message"; every test
// checks afterwards that there are none.
QStringList& unreadableContainers()
{
    // The list outlives the Bench that fills it: ~Bench appends while a test function is being
    // left, and cleanup() reads and empties it afterwards.
    static QStringList list;
    return list;
}

// One isolated main window with its own engine template.
struct Bench {
    // The order of the members matters. They are constructed from top to bottom and destroyed in
    // reverse, so the isolated environment and the scripted dialogs exist before the form is
    // created and until after it is gone.
    TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    QByteArray engine;
    TConfigForm form;

    explicit Bench(int engineSize = 4096)
        : engine(randomBytes(engineSize, 7))
    {
        writeFile(systemFilePath(QStringLiteral("entlm.dll")), engine);
        form.prepareDesignList();
    }
    // Whatever the writer wrote, the engine's own reader must accept: every
    // file in the output folder that starts with this template is read back.
    ~Bench()
    {
        const QDir folder(env.file(QStringLiteral("out")));
        for (const QString& name : folder.entryList(QDir::Files)) {
            const QByteArray bytes = readFile(folder.filePath(name));
            if (!bytes.startsWith(engine))
                continue;
            engine::TContainer container;
            if (!container.openData(bytes))
                unreadableContainers() << name + QStringLiteral(": ") + container.errorMessage();
        }
    }
    QString out(const QString& name = QStringLiteral("out.scr")) const
    {
        QDir().mkpath(env.file(QStringLiteral("out")));
        return env.file(QStringLiteral("out/") + name);
    }
    QString media(const QString& name) const { return env.file(name); }
    // Writes the design as a plain .scr; the message of a refusal, else empty.
    QString plainBuildRefusal()
    {
        try {
            form.CreateFileList();
            form.distributePage()->CreateFileA(out(), false);
        } catch (const TError& e) {
            return e.message();
        }
        return QString();
    }
    // Loads a "Config" bitmap through the page's button.
    QByteArray loadConfigBitmap(int w = 279, int h = 63)
    {
        const QString path = writeBmp(media(QStringLiteral("config.bmp")), w, h, 24);
        dialogs->queueFile(path);
        test::child<QPushButton>(form.distributePage(), "ConfigBitmapLoad")->click();
        return readFile(path);
    }
    // "Save as .scr" answered with `target`; the boxes shown.
    QStringList saveScr(const QString& target)
    {
        dialogs->clear();
        dialogs->queueFile(target);
        test::child<QPushButton>(form.distributePage(), "SaveScrBtn")->click();
        return dialogs->messageTexts();
    }
    QByteArray buildPlain(const QString& target)
    {
        form.CreateFileList();
        form.distributePage()->CreateFileA(target, false);
        return readFile(target);
    }
};

// The text is the same for every fault in failures_data. What went wrong is in the box's detail,
// which is why those rows carry a separate `cause`.
const QString kUnable = QStringLiteral("Unable to write file, choose other name !!");

} // namespace

class TestContainer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup()
    {
        const QStringList refused = std::exchange(unreadableContainers(), {});
        QVERIFY2(refused.isEmpty(), qPrintable(refused.join(QLatin1Char('\n'))));
    }
    void emptySoundFile();
    void textBeyondLatin1();
    void picturesWithinWhatTheEngineHolds_data();
    void picturesWithinWhatTheEngineHolds();
    void logoCountsAtTheSizeItIsDrawn_data();
    void logoCountsAtTheSizeItIsDrawn();
    void photosFollowThePictureChoice_data();
    void photosFollowThePictureChoice();
    void conversionsShownAndCancellable_data();
    void conversionsShownAndCancellable();
    void pageControls_data();
    void pageControls();
    void menuItems();
    void emptyPlainDesign();
    void emptyPersonalised();
    void logoWithMask();
    void maskNeedsImageScr();
    void backgrounds_data();
    void backgrounds();
    void videoAndSound();
    void textWithEqualsSign();
    void bogusHeaderRepaired();
    void twoBuildsIdentical();
    void templateExactlyAtItsRoom();
    void failures_data();
    void failures();
    void failedBuildKeepsExistingTarget();
    void wizardMarkClearedByFailedBuild();
    void scratchFolderIsPrivateAndLeftEmpty();
    void executableBitsFollowTemplate_data();
    void executableBitsFollowTemplate();
    void saveScrNeedsConfigBitmap();
    void saveScrDialogAndCancel();
    void configBitmapLoad();
    void configBitmapWrongTypeKeepsPrevious_data();
    void configBitmapWrongTypeKeepsPrevious();
    void textsNeverSaved();
};

// Each row names a child widget by its object name, with the text it shows and its tool tip.
// Trailing dots and blanks, and the spelling, are part of the expected values, since they are
// compared exactly.
void TestContainer::pageControls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hint");
    QTest::addRow("ConfigBitmapLoad") << "ConfigBitmapLoad"
                                      << "&Load BitMap Width 279, Height 63"
                                      << "Load the config menu bitmap";
    QTest::addRow("SaveScrBtn") << "SaveScrBtn"
                                << "Save as .scr"
                                << "Save as .scr screensaver file";
    QTest::addRow("SaveZipBtn") << "SaveZipBtn"
                                << "Save as .zip"
                                << "Save as compressed .zip file";
    QTest::addRow("SaveSetupBtn") << "SaveSetupBtn"
                                  << "Save as Setup"
                                  << "Save as setup program";
    QTest::addRow("TextUnderBitmap") << "TextUnderBitmap"
                                     << ""
                                     << "The text thats visible under the bitmap";
    for (int i = 1; i <= 4; ++i)
        QTest::addRow("TextRow%d", i)
            << QStringLiteral("TextRow%1").arg(i) << "" << QStringLiteral("TextRow %1").arg(i);
    QTest::addRow("ConfigImage") << "ConfigImage"
                                 << ""
                                 << "Config menu Bitmap";
    QTest::addRow("panel") << "ConfigImagePanel"
                           << "No Bitmap Selected....."
                           << "";
    QTest::addRow("label Text1") << "TextUnderBitmapLabel"
                                 << "Text under Bitmap ....... "
                                 << "";
    for (int i = 1; i <= 4; ++i)
        QTest::addRow("label TextRow%d", i)
            << QStringLiteral("TextRow%1Label").arg(i)
            << QStringLiteral("Text Row %1 .................").arg(i) << "";
    QTest::addRow("group config") << "ConfigGroup"
                                  << "Personalyze the \"Config\" menu"
                                  << "";
    QTest::addRow("group files") << "CreateFilesGroup"
                                 << "Create distributable files"
                                 << "";
}

void TestContainer::pageControls()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, hint);
    Bench b;
    QWidget* w = b.form.distributePage()->findChild<QWidget*>(name);
    QVERIFY2(w, qPrintable(name));
    QString shown;
    if (auto* button = qobject_cast<QPushButton*>(w))
        shown = button->text();
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        shown = edit->text();
    else if (auto* label = qobject_cast<QLabel*>(w))
        shown = label->text();
    else if (auto* group = qobject_cast<QGroupBox*>(w))
        shown = group->title();
    QCOMPARE(shown, text);
    QCOMPARE(w->toolTip(), hint);
    const QTabWidget* pages = test::child<QTabWidget>(&b.form, "PageControl");
    QCOMPARE(pages->tabText(pages->indexOf(b.form.distributePage())), QStringLiteral("Distribute"));
    QCOMPARE(test::child<QLabel>(b.form.distributePage(), "ConfigImage")->size(), QSize(279, 63));
}

void TestContainer::menuItems()
{
    Bench b;
    QMenu* menu = test::child<QMenu>(&b.form, "DistributeMenu");
    QStringList items;
    for (QAction* a : menu->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(items, (QStringList{"Load ConfigBitmap", "-", "Save as .scr", "Save as .zip",
                                 "Save as Setup"}));
    QCOMPARE(menu->toolTip(), QStringLiteral("Make Screensaver files"));

    // The menu item runs the same operation as the button.
    b.loadConfigBitmap();
    b.dialogs->clear();
    b.dialogs->queueFile(b.out());
    test::child<QAction>(menu, "SaveScrItem")->trigger();
    QVERIFY(QFile::exists(b.out()));
    b.dialogs->queueCancel();
    test::child<QAction>(menu, "LoadConfigBitmapItem")->trigger();
    // Every picture kind first, then the BMP filter as it always was.
    QVERIFY(b.dialogs->fileDialogs().last().filter.startsWith(
        QStringLiteral("Pictures (*.jpg *.jpeg *.png ")));
    QVERIFY(b.dialogs->fileDialogs().last().filter.endsWith(
        QStringLiteral("*.bmp|Bmp Image *.bmp|*.bmp")));
}

void TestContainer::emptyPlainDesign()
{
    Bench b;
    const QByteArray file = b.buildPlain(b.out());
    const QStringList design = designLines(b.form.model());
    QCOMPARE(file, expectedContainer(b.engine, {}, design, {}));
    QCOMPARE(file.size(), kDesignAt + crlf(design).size());
    // PayloadEnd stays at the start of the payload room when nothing was added, although the file
    // itself ends earlier, behind the design text. It is the next free payload offset and not the
    // file size.
    QCOMPARE(b.form.distributePage()->PayloadEnd, kPayloadAt);
}

void TestContainer::emptyPersonalised()
{
    Bench b;
    const QByteArray config = b.loadConfigBitmap();
    test::child<QLineEdit>(b.form.distributePage(), "TextUnderBitmap")
        ->setText(QStringLiteral("Under"));
    test::child<QLineEdit>(b.form.distributePage(), "TextRow1")->setText(QStringLiteral("Row one"));
    test::child<QLineEdit>(b.form.distributePage(), "TextRow3")
        ->setText(QStringLiteral("Row three"));
    QCOMPARE(b.saveScr(b.out()), QStringList());
    QStringList design = designLines(b.form.model());
    design << "Wizard=true"
           << "Text1=Under"
           << "Text2=Row one"
           << "Text3="
           << "Text4=Row three"
           << "Text5=";
    QCOMPARE(readFile(b.out()),
             expectedContainer(b.engine, {"ConfigBitmap=550000"}, design, config));
    QCOMPARE(b.form.distributePage()->PayloadEnd, kPayloadAt + int(config.size()));
    QVERIFY(!b.form.distributePage()->WizardBuild);
}

void TestContainer::logoWithMask()
{
    Bench b;
    TDesignModel& m = b.form.model();
    const QByteArray logo = makeBmp(40, 30, 8);
    const QByteArray mask = makeBmp(40, 30, 1);
    writeFile(b.media("logo.bmp"), logo);
    writeFile(b.media("mask.bmp"), mask);
    m.NoneScr = false;
    m.ImageScr = true;
    m.ImageFile = b.media("logo.bmp");
    m.MaskFile = b.media("mask.bmp");
    m.MaskLoaded = true;
    const QByteArray file = b.buildPlain(b.out());
    // The payload has no padding between parts: the mask starts at 550000 plus the logo's byte
    // count, directly behind the logo's last byte.
    const QStringList index{"ImagePointer=550000",
                            QStringLiteral("MaskPointer=%1").arg(kPayloadAt + logo.size())};
    QCOMPARE(file, expectedContainer(b.engine, index, designLines(m), logo + mask));
    QVERIFY(!file.contains("Wizard=true"));
}

void TestContainer::maskNeedsImageScr()
{
    // A mask counts as part of the logo. Even with MaskLoaded set and the file present, a design
    // without ImageScr gets neither a pointer nor payload bytes.
    Bench b;
    TDesignModel& m = b.form.model();
    writeBmp(b.media("mask.bmp"), 8, 8, 1);
    m.MaskFile = b.media("mask.bmp");
    m.MaskLoaded = true;
    m.ImageFile = b.media("missing-logo.bmp"); // not read: ImageScr is false
    QCOMPARE(b.buildPlain(b.out()), expectedContainer(b.engine, {}, designLines(m), {}));
}

void TestContainer::backgrounds_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("count");
    QTest::addRow("enabled, none") << true << 0;
    // Disabled backgrounds leave no trace in index or payload although the count and the file
    // names are set. The row with twelve takes the zero-based names into two digits, up to
    // BgPointer11.
    QTest::addRow("disabled, three listed") << false << 3;
    QTest::addRow("enabled, three") << true << 3;
    QTest::addRow("enabled, twelve") << true << 12;
}

void TestContainer::backgrounds()
{
    QFETCH(bool, enabled);
    QFETCH(int, count);
    Bench b;
    TDesignModel& m = b.form.model();
    m.BgEnabled = enabled;
    m.BgImgCount = count;
    QList<QByteArray> pictures;
    for (int i = 0; i < count; ++i) {
        // Size and colour depth vary with the position: picture 0 is 10 x 5 at 24 bits, picture 1
        // is 11 x 6 at 4 bits. Two pictures in the wrong order would therefore change the bytes
        // and the offsets.
        pictures << makeBmp(10 + i, 5 + i, i % 2 ? 4 : 24);
        const QString path = b.media(QStringLiteral("bg%1.bmp").arg(i));
        writeFile(path, pictures.last());
        m.Bg[size_t(i)].BgFileName = path;
    }
    QStringList index;
    QByteArray payload;
    if (enabled) {
        for (int i = 0; i < count; ++i) {
            // The pointer is noted before the picture is appended, so it is 550000 plus the bytes
            // of the pictures in front of it. BgPointer0 is thus 550000 and BgPointer1 is 550000
            // plus the size of picture 0.
            index << QStringLiteral("BgPointer%1=%2").arg(i).arg(kPayloadAt + payload.size());
            payload += pictures[i];
        }
    }
    QCOMPARE(b.buildPlain(b.out()), expectedContainer(b.engine, index, designLines(m), payload));
    QCOMPARE(b.form.distributePage()->PayloadEnd, kPayloadAt + int(payload.size()));
}

void TestContainer::videoAndSound()
{
    Bench b;
    TDesignModel& m = b.form.model();
    // The odd length matters as well: the first sound lies exactly 300001 bytes behind the start
    // of the video, so an offset rounded to an even or aligned value would not match.
    const QByteArray video = randomBytes(300001, 11); // not inspected
    const QByteArray wav = makeWav(150);
    const QByteArray midi = makeMidi(6);
    writeFile(b.media("clip.avi"), video);
    writeFile(b.media("a.wav"), wav);
    writeFile(b.media("b.mid"), midi);
    const QByteArray logo = makeBmp(9, 9, 24);
    writeFile(b.media("logo.bmp"), logo);
    m.NoneScr = false;
    m.VideoScr = true;
    m.VideoFile = b.media("clip.avi");
    m.AudioEnabled = true;
    m.AudioNo = 2;
    m.Audio[0].AudioFile = b.media("a.wav");
    m.Audio[1].AudioFile = b.media("b.mid");
    m.BgEnabled = true;
    m.BgImgCount = 1;
    m.Bg[0].BgFileName = b.media("logo.bmp");

    const QByteArray file = b.buildPlain(b.out());
    const int videoAt = kPayloadAt + int(logo.size());
    const int wavAt = videoAt + int(video.size());
    const int midiAt = wavAt + int(wav.size());
    // The payload order is backgrounds, video, sounds, and the index follows it. Video and sounds
    // get a byte count in front of their pointer, while a bitmap gets a pointer alone.
    const QStringList index{"BgPointer0=550000",
                            QStringLiteral("VideoCount=%1").arg(video.size()),
                            QStringLiteral("VideoPointer=%1").arg(videoAt),
                            QStringLiteral("AudioCount0=%1").arg(wav.size()),
                            QStringLiteral("AudioPointer0=%1").arg(wavAt),
                            QStringLiteral("AudioCount1=%1").arg(midi.size()),
                            QStringLiteral("AudioPointer1=%1").arg(midiAt)};
    QCOMPARE(file, expectedContainer(b.engine, index, designLines(m), logo + video + wav + midi));
    QCOMPARE(b.form.distributePage()->PayloadEnd, int(file.size()));
}

void TestContainer::textWithEqualsSign()
{
    Bench b;
    const QByteArray config = b.loadConfigBitmap(20, 10);
    test::child<QLineEdit>(b.form.distributePage(), "TextUnderBitmap")
        ->setText(QStringLiteral("  as typed "));
    test::child<QLineEdit>(b.form.distributePage(), "TextRow2")->setText(QStringLiteral("a=b = c"));
    test::child<QLineEdit>(b.form.distributePage(), "TextRow4")
        ->setText(QStringLiteral("Text1=spoof"));
    test::child<QLineEdit>(b.form.distributePage(), "TextRow1")->setText(QStringLiteral("a\ttab"));
    QCOMPARE(b.saveScr(b.out()), QStringList());
    QStringList design = designLines(b.form.model());
    design << "Wizard=true"
           << "Text1=  as typed "
           << "Text2=a\ttab"
           << "Text3=a=b = c"
           << "Text4="
           << "Text5=Text1=spoof";
    QCOMPARE(readFile(b.out()),
             expectedContainer(b.engine, {"ConfigBitmap=550000"}, design, config));
}

void TestContainer::bogusHeaderRepaired()
{
    Bench b;
    TDesignModel& m = b.form.model();
    const QByteArray good = makeBmp(17, 13, 8);
    writeFile(b.media("logo.bmp"), bogusHeader(good));
    m.ImageScr = true;
    m.NoneScr = false;
    m.ImageFile = b.media("logo.bmp");
    // The expected payload is `good`, not the bytes on disk, so the build has to write the true
    // file size and zero reserved words into the copy it stores.
    QCOMPARE(b.buildPlain(b.out()),
             expectedContainer(b.engine, {"ImagePointer=550000"}, designLines(m), good));
}

void TestContainer::twoBuildsIdentical()
{
    Bench b;
    TDesignModel& m = b.form.model();
    b.loadConfigBitmap();
    writeBmp(b.media("bg.bmp"), 30, 20, 8);
    writeFile(b.media("a.wav"), makeWav(100));
    m.BgEnabled = true;
    m.BgImgCount = 1;
    m.Bg[0].BgFileName = b.media("bg.bmp");
    m.AudioEnabled = true;
    m.AudioNo = 1;
    m.Audio[0].AudioFile = b.media("a.wav");
    test::child<QLineEdit>(b.form.distributePage(), "TextRow1")->setText(QStringLiteral("hello"));
    QCOMPARE(b.saveScr(b.out("one.scr")), QStringList());
    QCOMPARE(b.saveScr(b.out("two.scr")), QStringList());
    const QByteArray one = readFile(b.out("one.scr"));
    QVERIFY(one.size() > kPayloadAt);
    QCOMPARE(readFile(b.out("two.scr")), one);
}

void TestContainer::templateExactlyAtItsRoom()
{
    // The largest template that fits: 540000 bytes end exactly where the index begins, with no
    // zero in between. One byte more is refused, as the row "template over its room" in
    // failures_data shows.
    Bench b(kIndexAt);
    b.loadConfigBitmap(4, 4);
    QCOMPARE(b.saveScr(b.out()), QStringList());
    const QByteArray file = readFile(b.out());
    QCOMPARE(file.left(kIndexAt), b.engine);
    // "ConfigBitmap=550000" has 19 characters and CR LF adds two, which gives the 21 bytes
    // compared.
    QCOMPARE(file.mid(kIndexAt, 21), QByteArray("ConfigBitmap=550000\r\n"));
}

void TestContainer::failures_data()
{
    // `fault` selects the branch in failures() that spoils an otherwise complete personalised
    // design, and `cause` must occur in the detail of the warning. A new fault needs both a row
    // here and a branch there.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("cause"); // part of the box's detail
    QTest::addRow("template missing") << "no template"
                                      << "entlm.dll";
    QTest::addRow("template over its room") << "big template"
                                            << "540001 bytes";
    QTest::addRow("logo missing") << "logo missing"
                                  << "missing.bmp";
    QTest::addRow("logo empty name") << "logo empty"
                                     << "Logo picture";
    QTest::addRow("logo not a BMP") << "logo png"
                                    << "not a BMP bitmap";
    QTest::addRow("logo empty file") << "logo zero bytes"
                                     << "empty";
    QTest::addRow("background truncated") << "bg truncated"
                                          << "truncated";
    QTest::addRow("config bitmap removed") << "config removed"
                                           << "config.bmp";
    QTest::addRow("video missing") << "video missing"
                                   << "clip.avi";
    QTest::addRow("sound missing") << "sound missing"
                                   << "gone.wav";
    // Offsets are 32-bit: a video that would carry the container past them
    // is refused before it is copied (a sparse file, so nothing is written).
    QTest::addRow("container over 2147483647 bytes") << "too large"
                                                     << "larger than 2147483647 bytes";
    QTest::addRow("target folder missing") << "no folder"
                                           << "Cannot create file";
    QTest::addRow("target is a folder") << "target folder"
                                        << "Cannot create file";
    QTest::addRow("index over 2000 bytes") << "index"
                                           << "pointer index is";
    QTest::addRow("design over 8000 bytes") << "design"
                                            << "design text is";
    // A text keeps its line whole: no line of its own, no early end of the block.
    QTest::addRow("line break in a text") << "text CR LF"
                                          << "\"Text3\" holds a line break";
    QTest::addRow("zero character in a text") << "text zero"
                                              << "\"Text1\" holds a line break";
    QTest::addRow("control character in a text") << "text escape"
                                                 << "\"Text5\" holds a line break";
}

void TestContainer::failures()
{
    QFETCH(QString, fault);
    QFETCH(QString, cause);
    Bench b;
    TDesignModel& m = b.form.model();
    b.loadConfigBitmap();
    QString target = b.out();
    const QString sys = systemDirectory();
    if (fault == "no template") {
        QFile::remove(systemFilePath(QStringLiteral("entlm.dll")));
    } else if (fault == "big template") {
        writeFile(systemFilePath(QStringLiteral("entlm.dll")), QByteArray(kIndexAt + 1, 'x'));
    } else if (fault.startsWith("logo")) {
        m.ImageScr = true;
        m.ImageFile = b.media("missing.bmp");
        if (fault == "logo empty")
            m.ImageFile.clear();
        if (fault == "logo png") {
            // No picture of any kind, whatever its name says.
            m.ImageFile = b.media("logo.png");
            writeFile(m.ImageFile, "this is no picture at all");
        }
        if (fault == "logo zero bytes") {
            m.ImageFile = b.media("empty.bmp");
            writeFile(m.ImageFile, {});
        }
    } else if (fault == "bg truncated") {
        m.BgEnabled = true;
        m.BgImgCount = 1;
        m.Bg[0].BgFileName = b.media("cut.bmp");
        writeFile(m.Bg[0].BgFileName, makeBmp(20, 20, 24).chopped(5));
    } else if (fault == "config removed") {
        QFile::remove(m.ConfigBitmapFile);
    } else if (fault == "video missing") {
        m.VideoScr = true;
        m.VideoFile = b.media("clip.avi");
    } else if (fault == "sound missing") {
        m.AudioEnabled = true;
        m.AudioNo = 2;
        writeFile(b.media("ok.wav"), makeWav(50));
        m.Audio[0].AudioFile = b.media("ok.wav");
        m.Audio[1].AudioFile = b.media("gone.wav");
    } else if (fault == "too large") {
        m.VideoScr = true;
        m.VideoFile = b.media("huge.avi");
        QFile huge(m.VideoFile);
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(2147483647) - kPayloadAt));
    } else if (fault == "no folder") {
        target = b.env.file(QStringLiteral("nowhere/out.scr"));
    } else if (fault == "target folder") {
        QDir().mkpath(target);
    } else if (fault == "index") {
        // More pictures than the editor allows: the index outgrows its room.
        m.BgEnabled = true;
        m.BgImgCount = TDesignModel::kBgPlaces;
        writeBmp(b.media("tiny.bmp"), 1, 1, 24);
        for (auto& bg : m.Bg)
            bg.BgFileName = b.media(QStringLiteral("tiny.bmp"));
    } else if (fault == "design") {
        test::child<QLineEdit>(b.form.distributePage(), "TextRow1")
            ->setText(QString(8000, QLatin1Char('w')));
    } else if (fault == "text CR LF") {
        test::child<QLineEdit>(b.form.distributePage(), "TextRow2")
            ->setText(QStringLiteral("first\r\nImagePointer=1"));
    } else if (fault == "text zero") {
        test::child<QLineEdit>(b.form.distributePage(), "TextUnderBitmap")
            ->setText(QString::fromUtf16(u"cut\u0000short", 9));
    } else if (fault == "text escape") {
        test::child<QLineEdit>(b.form.distributePage(), "TextRow4")
            ->setText(QStringLiteral("bell\x07"));
    }
    const QStringList before = filesIn(QFileInfo(target).absolutePath());
    const QStringList sysBefore = filesIn(sys);

    QCOMPARE(b.saveScr(target), QStringList{kUnable});
    const MessageRequest box = b.dialogs->messages().first();
    QCOMPARE(box.title, QStringLiteral("Tessaloom Warning !!"));
    QCOMPARE(box.icon, MsgIcon::Exclamation);
    QVERIFY2(box.detail.contains(cause), qPrintable(box.detail));
    QVERIFY(!QFileInfo(target).isFile());
    // Nothing half-written beside the target, nothing else touched.
    QCOMPARE(filesIn(QFileInfo(target).absolutePath()), before);
    QCOMPARE(filesIn(sys), sysBefore);
    QCOMPARE(filesIn(scratchDirectory()), QStringList());
    QVERIFY(!b.form.distributePage()->WizardBuild);
}

void TestContainer::failedBuildKeepsExistingTarget()
{
    Bench b;
    b.loadConfigBitmap();
    const QString target = b.out();
    // The old content must survive a build that fails. The target may therefore be replaced only
    // when the new container is complete.
    writeFile(target, "previous screensaver");
    b.form.model().ImageScr = true;
    b.form.model().ImageFile = b.media("missing.bmp");
    QCOMPARE(b.saveScr(target), QStringList{kUnable});
    QCOMPARE(readFile(target), QByteArray("previous screensaver"));
}

void TestContainer::wizardMarkClearedByFailedBuild()
{
    Bench b;
    TDesignModel& m = b.form.model();
    b.loadConfigBitmap();
    m.ImageScr = true;
    m.ImageFile = b.media("missing.bmp");
    QCOMPARE(b.saveScr(b.out("first.scr")), QStringList{kUnable});
    QVERIFY(!b.form.distributePage()->WizardBuild);

    // "&Save && Exit" after it builds plainly.
    writeBmp(m.ImageFile, 6, 6, 24);
    b.dialogs->clear();
    b.dialogs->queueFile(b.out("exit.scr"));
    test::child<QPushButton>(&b.form, "BtnSaveExit")->click();
    QCOMPARE(b.dialogs->messageTexts(), QStringList());
    QCOMPARE(readFile(b.out("exit.scr")), expectedContainer(b.engine, {"ImagePointer=550000"},
                                                            designLines(m), readFile(m.ImageFile)));
}

void TestContainer::scratchFolderIsPrivateAndLeftEmpty()
{
    Bench b;
    TDesignModel& m = b.form.model();
    const QString scratch = scratchDirectory();
    // Qt's User bits describe the rights of the current user and repeat what the owner bits say
    // here, so they are masked out. What remains must be exactly the owner's read, write and
    // execute bits; any group or other bit fails the comparison.
    QCOMPARE(QFileInfo(scratch).permissions() &
                 ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!scratch.startsWith(b.env.systemDir()));
    // A stale copy from elsewhere is replaced, not read.
    writeFile(scratch + "/temp.avi", "stale");
    writeFile(scratch + "/temp.wav", "stale");
    writeFile(b.media("clip.avi"), randomBytes(5000, 3));
    writeFile(b.media("a.wav"), makeWav(20));
    m.VideoScr = true;
    m.VideoFile = b.media("clip.avi");
    m.AudioEnabled = true;
    m.AudioNo = 1;
    m.Audio[0].AudioFile = b.media("a.wav");
    // The target lies in the "out" subfolder, which this listing does not enter, so the source
    // folder must look the same before and after the build.
    const QStringList mediaBefore = filesIn(b.env.path());
    const QByteArray file = b.buildPlain(b.out());
    // The video is the first payload part here, since no bitmap is stored, so its 5000 bytes start
    // at 550000. This is what shows that the stale temp.avi was not used.
    QCOMPARE(file.mid(kPayloadAt, 5000), readFile(b.media("clip.avi")));
    QCOMPARE(filesIn(scratch), QStringList());
    QCOMPARE(filesIn(b.env.path()), mediaBefore);
}

void TestContainer::executableBitsFollowTemplate_data()
{
    QTest::addColumn<bool>("executable");
    QTest::addRow("executable template") << true;
    QTest::addRow("plain template") << false;
}

void TestContainer::executableBitsFollowTemplate()
{
    QFETCH(bool, executable);
    Bench b;
    const QString engine = systemFilePath(QStringLiteral("entlm.dll"));
    // Starts from read and write rights without any execute bit, so that the rows differ in
    // nothing but the execute bits. The owner's and the others' bits are then checked on the
    // result, as the two ends of the set.
    QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                           QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther;
    if (executable)
        p |= QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(engine, p));
    b.buildPlain(b.out());
    QCOMPARE(bool(QFileInfo(b.out()).permissions() & QFile::ExeOwner), executable);
    QCOMPARE(bool(QFileInfo(b.out()).permissions() & QFile::ExeOther), executable);
}

void TestContainer::saveScrNeedsConfigBitmap()
{
    Bench b;
    b.dialogs->queueFile(b.out());
    test::child<QPushButton>(b.form.distributePage(), "SaveScrBtn")->click();
    QCOMPARE(b.dialogs->messageTexts(), QStringList{"Please choose a 'Config' bitmap !!"});
    QCOMPARE(b.dialogs->messages().first().title, QStringLiteral("Tessaloom Warning !!"));
    QCOMPARE(b.dialogs->messages().first().icon, MsgIcon::Exclamation);
    QVERIFY(b.dialogs->fileDialogs().isEmpty());
    QVERIFY(!QFile::exists(b.out()));
}

void TestContainer::saveScrDialogAndCancel()
{
    Bench b;
    b.loadConfigBitmap();
    b.dialogs->clear();
    b.dialogs->queueCancel();
    test::child<QPushButton>(b.form.distributePage(), "SaveScrBtn")->click();
    QCOMPARE(b.dialogs->fileDialogs().size(), 1);
    const FileDialogRequest request = b.dialogs->fileDialogs().first();
    QCOMPARE(request.kind, FileDialogKind::Save);
    QCOMPARE(request.filter, QStringLiteral("ScreenSaver *.scr|*.scr"));
    QCOMPARE(request.fileName, b.env.systemDir() + QStringLiteral("/*.scr"));
    QCOMPARE(b.dialogs->messageTexts(), QStringList());
    QCOMPARE(filesIn(b.env.file("out")), QStringList());
    QCOMPARE(filesIn(systemDirectory()), QStringList{"entlm.dll"});
}

void TestContainer::configBitmapLoad()
{
    Bench b;
    QVERIFY(b.form.model().ConfigBitmapFile.isEmpty());
    QVERIFY(!test::child<QLabel>(b.form.distributePage(), "ConfigImage")
                 ->isVisibleTo(b.form.distributePage()));
    const QString path = writeBmp(b.media("wide.bmp"), 600, 40, 8);
    b.dialogs->queueFile(path);
    test::child<QPushButton>(b.form.distributePage(), "ConfigBitmapLoad")->click();
    QCOMPARE(b.dialogs->messageTexts(), QStringList());
    // Every picture kind first, then the BMP filter as it always was.
    QVERIFY(b.dialogs->fileDialogs().first().filter.startsWith(
        QStringLiteral("Pictures (*.jpg *.jpeg *.png ")));
    QVERIFY(b.dialogs->fileDialogs().first().filter.endsWith(
        QStringLiteral("*.bmp|Bmp Image *.bmp|*.bmp")));
    QCOMPARE(b.form.model().ConfigBitmapFile, path);
    QVERIFY(test::child<QLabel>(b.form.distributePage(), "ConfigImage")
                ->isVisibleTo(b.form.distributePage()));
    QCOMPARE(test::child<QLabel>(b.form.distributePage(), "ConfigImage")->pixmap().size(),
             QSize(279, 63));
    // The container stores the picture at its own size.
    QCOMPARE(b.saveScr(b.out()), QStringList());
    QCOMPARE(readFile(b.out()).mid(kPayloadAt), readFile(path));

    // Cancel keeps everything.
    b.dialogs->queueCancel();
    test::child<QPushButton>(b.form.distributePage(), "ConfigBitmapLoad")->click();
    QCOMPARE(b.form.model().ConfigBitmapFile, path);
}

void TestContainer::configBitmapWrongTypeKeepsPrevious_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addRow("text") << QByteArray("not a picture");
    QTest::addRow("empty") << QByteArray();
    // A 30 x 30 picture at 24 bits has rows of 92 bytes, 2760 in total, so the first 200 bytes
    // hold a valid header with most of the pixels gone.
    QTest::addRow("truncated") << makeBmp(30, 30, 24).left(200);
    QTest::addRow("jpeg inside") << [] {
        QByteArray b = makeBmp(4, 4, 24);
        // Offset 30 is the compression field of the info header, and the value 4 announces JPEG
        // data inside the BMP. The rest of the file is well formed, so this field alone has to
        // cause the refusal.
        qToLittleEndian<quint32>(4, b.data() + 30);
        return b;
    }();
}

void TestContainer::configBitmapWrongTypeKeepsPrevious()
{
    QFETCH(QByteArray, bytes);
    Bench b;
    const QString good =
        writeBmp(b.media("good.bmp"), 279, 63, 24, [](int, int) { return QColor(Qt::red); });
    b.dialogs->queueFile(good);
    test::child<QPushButton>(b.form.distributePage(), "ConfigBitmapLoad")->click();
    const QImage before =
        test::child<QLabel>(b.form.distributePage(), "ConfigImage")->pixmap().toImage();

    const QString bad = b.media("bad.bmp");
    writeFile(bad, bytes);
    b.dialogs->clear();
    b.dialogs->queueFile(bad);
    test::child<QPushButton>(b.form.distributePage(), "ConfigBitmapLoad")->click();
    QCOMPARE(b.dialogs->messageTexts(), QStringList{"ImageFile of wrong type"});
    QCOMPARE(b.dialogs->messages().first().title, QStringLiteral("Tessaloom Error"));
    QCOMPARE(b.dialogs->messages().first().icon, MsgIcon::Stop);
    QCOMPARE(b.form.model().ConfigBitmapFile, good);
    QCOMPARE(test::child<QLabel>(b.form.distributePage(), "ConfigImage")->pixmap().toImage(),
             before);
}

void TestContainer::photosFollowThePictureChoice_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QSize>("stored");
    QTest::addRow("3840 x 2160: as it is") << "3840 x 2160" << QSize(2400, 1600);
    QTest::addRow("1920 x 1080: scaled") << "1920 x 1080" << QSize(1620, 1080);
    QTest::addRow("original: as it is") << "Original" << QSize(2400, 1600);
}

void TestContainer::photosFollowThePictureChoice()
{
    QFETCH(QString, choice);
    QFETCH(QSize, stored);
    Bench b;
    b.loadConfigBitmap();
    TDesignModel& m = b.form.model();
    m.BgEnabled = true;
    m.BgImgCount = 1;
    m.Bg[0].BgFileName = b.media(QStringLiteral("photo.jpg"));
    QImage photo(2400, 1600, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    QVERIFY(photo.save(m.Bg[0].BgFileName, "JPEG"));
    QComboBox* box = test::child<QComboBox>(b.form.distributePage(), "MaxPictureBox");
    QCOMPARE(box->currentText(), QStringLiteral("3840 x 2160")); // at first
    box->setCurrentIndex(box->findText(choice));
    QVERIFY(box->currentIndex() >= 0);
    const QString target = b.out();
    QCOMPARE(b.saveScr(target), QStringList());
    engine::TContainer container;
    QVERIFY2(container.open(target), qPrintable(container.errorMessage()));
    const QByteArray bytes = container.bytes(container.backgrounds().front());
    QCOMPARE(QImage::fromData(bytes, "JPEG").size(), stored);
    if (stored == photo.size())
        QCOMPARE(bytes, readFile(m.Bg[0].BgFileName));
}

void TestContainer::conversionsShownAndCancellable_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::addRow("converted") << false;
    QTest::addRow("cancelled") << true;
}

void TestContainer::conversionsShownAndCancellable()
{
    QFETCH(bool, cancel);
    Bench b;
    b.loadConfigBitmap();
    TDesignModel& m = b.form.model();
    m.BgEnabled = true;
    m.BgImgCount = 2;
    for (int i = 0; i < 2; ++i) {
        m.Bg[size_t(i)].BgFileName = b.media(QStringLiteral("beach%1.webp").arg(i));
        QImage photo(40, 30, QImage::Format_RGB32);
        photo.fill(Qt::darkCyan);
        QVERIFY(photo.save(m.Bg[size_t(i)].BgFileName, "WEBP"));
    }
    TDistributePage* page = b.form.distributePage();
    QStringList shown;
    connect(page, &TDistributePage::conversionStarted, this, [&](const QString& message) {
        shown << message;
        auto* progress = page->findChild<QProgressDialog*>(QStringLiteral("ConversionProgress"));
        QVERIFY(progress);
        QVERIFY(progress->isVisible());
        QCOMPARE(progress->labelText(), message);
        if (cancel)
            progress->cancel();
    });
    const QString target = b.out();
    QCOMPARE(b.saveScr(target), QStringList());
    disconnect(page, &TDistributePage::conversionStarted, this, nullptr);
    QCOMPARE(shown, cancel ? QStringList{"Converting beach0.webp"}
                           : QStringList({"Converting beach0.webp", "Converting beach1.webp"}));
    QCOMPARE(QFileInfo::exists(target), !cancel);
    QCOMPARE(QDir(QFileInfo(target).path()).entryList(QDir::Files | QDir::Hidden),
             cancel ? QStringList() : QStringList{QFileInfo(target).fileName()});
}

void TestContainer::textsNeverSaved()
{
    Bench b;
    b.loadConfigBitmap();
    test::child<QLineEdit>(b.form.distributePage(), "TextUnderBitmap")
        ->setText(QStringLiteral("kept for the run"));
    QCOMPARE(b.saveScr(b.out()), QStringList());
    // The next rebuild drops the personalisation; the working copy never has it.
    b.form.CreateFileList();
    QVERIFY(!b.form.designList().hasKey(QStringLiteral("Wizard")));
    QVERIFY(!b.form.designList().hasKey(QStringLiteral("Text1")));
    QVERIFY(!b.form.designList().hasKey(QStringLiteral("ConfigBitmapFile")));
    b.form.BtnExitClick();
    const QByteArray copy = readFile(systemFilePath(QStringLiteral("tlm2.ini")));
    QVERIFY(!copy.isEmpty());
    QVERIFY(!copy.contains("Text1"));
    QVERIFY(!copy.contains("Wizard"));
    QVERIFY(!copy.contains("config.bmp"));
    QCOMPARE(test::child<QLineEdit>(b.form.distributePage(), "TextUnderBitmap")->text(),
             QStringLiteral("kept for the run"));
}

// The class is declared in this .cpp file, so its .moc has to be included here for Q_OBJECT to
// link. The test functions defined further down still run, since Qt Test finds them through the
// slots declared in the class.
QTEST_MAIN(TestContainer)
#include "tst_container.moc"

void TestContainer::emptySoundFile()
{
    // A zero-length sound file gives an entry of no bytes whose pointer
    // still lies within the file.
    Bench b;
    TDesignModel& m = b.form.model();
    writeFile(b.media("empty.wav"), QByteArray());
    m.AudioEnabled = true;
    m.AudioNo = 1;
    m.Audio[0].AudioFile = b.media("empty.wav");
    const QByteArray file = b.buildPlain(b.out());
    engine::TContainer container;
    QVERIFY2(container.openData(file), qPrintable(container.errorMessage()));
    QCOMPARE(container.tracks().size(), size_t(1));
    QCOMPARE(container.tracks()[0].length, qint64(0));
    // The comparison allows equality, because an entry of no bytes at the very end of the file
    // points just behind the last byte. With no other payload the pointer is 550000, so a file
    // ending with its design text would fail here.
    QVERIFY(container.tracks()[0].offset <= file.size());
}

void TestContainer::textBeyondLatin1()
{
    // Texts and paths beyond Latin-1 reach the engine as they were typed.
    Bench b;
    b.loadConfigBitmap(20, 10);
    const QString folder = b.media(QStringLiteral("Łódź"));
    QDir().mkpath(folder);
    TDesignModel& m = b.form.model();
    m.ImageScr = true;
    m.ImageFile = writeBmp(folder + QStringLiteral("/logo.bmp"), 8, 8, 24);
    const QString text = QStringLiteral("über ☃ 東京");
    test::child<QLineEdit>(b.form.distributePage(), "TextUnderBitmap")->setText(text);
    QCOMPARE(b.saveScr(b.out()), QStringList());
    const QByteArray file = readFile(b.out());
    QVERIFY(file.mid(kDesignAt, kPayloadAt - kDesignAt).contains(text.toUtf8()));
    engine::TContainer container;
    QVERIFY2(container.openData(file), qPrintable(container.errorMessage()));
    QCOMPARE(container.texts().value(0), text);
    QCOMPARE(container.design().ImageFile, m.ImageFile);
}

void TestContainer::logoCountsAtTheSizeItIsDrawn_data()
{
    QTest::addColumn<int>("side"); // the chosen size, square; 0 for none
    QTest::addColumn<bool>("withMask");
    QTest::addColumn<QString>("refused"); // the picture that goes over, or empty
    QTest::addRow("as stored") << 0 << true << QString();
    QTest::addRow("stretched, with its mask, within") << 4096 << true << QString();
    QTest::addRow("stretched to the whole budget, alone") << 8192 << false << QString();
    QTest::addRow("stretched to the whole budget, with its mask")
        << 8192 << true << QStringLiteral("Mask picture");
}

void TestContainer::logoCountsAtTheSizeItIsDrawn()
{
    // The engine holds a logo and its mask stretched to the chosen size: the
    // build counts them so, and refuses what the engine would.
    QFETCH(int, side);
    QFETCH(bool, withMask);
    QFETCH(QString, refused);
    Bench b;
    TDesignModel& m = b.form.model();
    writeFile(b.media("logo.bmp"), makeBmp(40, 30, 8));
    writeFile(b.media("mask.bmp"), makeBmp(40, 30, 1));
    m.NoneScr = false;
    m.ImageScr = true;
    m.ImageFile = b.media("logo.bmp");
    m.ImageWidth = side;
    m.ImageHeight = side;
    m.MaskFile = b.media("mask.bmp");
    m.MaskLoaded = withMask;
    const QString message = b.plainBuildRefusal();
    if (refused.isEmpty()) {
        QVERIFY2(message.isEmpty(), qPrintable(message));
        QVERIFY(QFileInfo::exists(b.out()));
    } else {
        QVERIFY2(message.startsWith(QStringLiteral("%1 %2 (8192 x 8192 pixels) is more than the "
                                                   "screensaver can hold")
                                        .arg(refused, b.media("mask.bmp"))),
                 qPrintable(message));
        QVERIFY(!QFileInfo::exists(b.out()));
    }
}

void TestContainer::picturesWithinWhatTheEngineHolds_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("refused"); // the picture that goes over, or -1
    // Three backgrounds are held decoded at once, however many there are.
    QTest::addRow("nine 4K backgrounds") << 9 << 3840 << 2160 << -1;
    QTest::addRow("twenty-five 4K backgrounds") << 25 << 3840 << 2160 << -1;
    QTest::addRow("two within the three held") << 2 << 5000 << 5000 << -1;
    QTest::addRow("three beyond the three held") << 3 << 5000 << 5000 << 2;
    QTest::addRow("one at the limit") << 1 << 8192 << 8192 << -1;
    QTest::addRow("one over the limit") << 1 << 8193 << 8192 << 0;
    QTest::addRow("a second at the limit") << 2 << 8192 << 8192 << 1;
}

void TestContainer::picturesWithinWhatTheEngineHolds()
{
    // The build refuses what the engine could not hold, naming the picture;
    // what it builds, the engine's rule takes.
    QFETCH(int, count);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, refused);
    Bench b;
    TDesignModel& m = b.form.model();
    m.BgEnabled = true;
    m.BgImgCount = count;
    // A black 1-bit picture, assembled directly: large pictures in little time.
    const qint64 row = (qint64(width) + 31) / 32 * 4;
    QByteArray bmp(14 + 40 + 8, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    qToLittleEndian<quint32>(quint32(bmp.size() + row * height), bmp.data() + 2);
    qToLittleEndian<quint32>(14 + 40 + 8, bmp.data() + 10);
    qToLittleEndian<quint32>(40, bmp.data() + 14);
    qToLittleEndian<qint32>(width, bmp.data() + 18);
    qToLittleEndian<qint32>(height, bmp.data() + 22);
    qToLittleEndian<quint16>(1, bmp.data() + 26);
    qToLittleEndian<quint16>(1, bmp.data() + 28);
    qToLittleEndian<quint32>(0x00ffffff, bmp.data() + 14 + 40 + 4); // entry 1 white
    bmp += QByteArray(row * height, '\0');
    for (int i = 0; i < count; ++i) {
        const QString path = b.media(QStringLiteral("bg%1.bmp").arg(i));
        writeFile(path, bmp);
        m.Bg[size_t(i)].BgFileName = path;
    }
    const QString message = b.plainBuildRefusal();
    if (refused < 0) {
        QVERIFY2(message.isEmpty(), qPrintable(message));
        engine::TContainer container;
        QVERIFY2(container.openData(readFile(b.out())), qPrintable(container.errorMessage()));
        TPictureBudget budget;
        for (const engine::TEntry& e : container.backgrounds()) {
            TBmpFile picture;
            QVERIFY(picture.loadFromData(container.bytes(e)));
            QVERIFY(
                budget.take(picture.width(), picture.height(), TPictureBudget::Held::Background));
        }
        QCOMPARE(int(container.backgrounds().size()), count);
    } else {
        const QString path = b.media(QStringLiteral("bg%1.bmp").arg(refused));
        QVERIFY2(message.startsWith(QStringLiteral("Background picture %1 %2 (%3 x %4 pixels) is "
                                                   "more than the screensaver can hold")
                                        .arg(refused)
                                        .arg(path)
                                        .arg(width)
                                        .arg(height)),
                 qPrintable(message));
        QVERIFY(!QFileInfo::exists(b.out()));
    }
}
