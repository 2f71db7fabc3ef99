// The Video page: choosing a clip, its preview, the size and position
// commands with the "Video" menu, and the "Screensaver Type" radio buttons.
#include "app/configform.h"
#include "app/filepage.h"
#include "app/informationpage.h"
#include "editor/imagepage.h"
#include "editor/tpanel.h"
#include "editor/tupdown.h"
#include "editor/videopage.h"
#include "preview/videofloat.h"
#include "tests/fileopencounter.h"
#include "tests/scripteddialogs.h"
#include "tests/testsupport.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

using namespace tlm;
using namespace tlm::test;

namespace {

// The one text expected for each failure below: a file that isn't there, a file that isn't a
// usable clip, and a saved design whose clip has gone.
const QString kFailed = QStringLiteral("Video file is missing or off wrong type");

// Left half orange, right half violet blue: any pixel says where it lies.
QString writeClip(const QString& path, int frames = 5)
{
    // The colour depends on x alone, so the pixel checks hold whichever frame is showing when the
    // playing preview is grabbed. The boundary lies at half the width: column 80 of 160 in the
    // clip becomes column 40 of an 80 pixel wide preview.
    return writeAvi(path, 160, 120, frames, 25, AviCodec::Rgb24, [](int, int x, int) {
        return x < 80 ? QColor(255, 102, 0) : QColor(51, 0, 255);
    });
}

QList<QAction*> sizeMenus(const TConfigForm& f)
{
    return {test::child<QAction>(&f, "Menu160"), test::child<QAction>(&f, "Menu240"),
            test::child<QAction>(&f, "Menu320"), test::child<QAction>(&f, "Menu400"),
            test::child<QAction>(&f, "Menu640")};
}

QList<QAction*> positionMenus(const TConfigForm& f)
{
    return {test::child<QAction>(&f, "TopLeftMenu"), test::child<QAction>(&f, "BottomLeftMenu"),
            test::child<QAction>(&f, "CenterMenu"), test::child<QAction>(&f, "TopRightMenu"),
            test::child<QAction>(&f, "BottomRightMenu")};
}

QList<QPushButton*> sizeButtons(const TConfigForm& f)
{
    return {test::child<QPushButton>(f.videoPage(), "Btn160"),
            test::child<QPushButton>(f.videoPage(), "Btn240"),
            test::child<QPushButton>(f.videoPage(), "Btn320"),
            test::child<QPushButton>(f.videoPage(), "Btn400"),
            test::child<QPushButton>(f.videoPage(), "Btn640")};
}

QList<QPushButton*> positionButtons(const TConfigForm& f)
{
    return {test::child<QPushButton>(f.videoPage(), "BtnTopLeft"),
            test::child<QPushButton>(f.videoPage(), "BtnBotLeft"),
            test::child<QPushButton>(f.videoPage(), "BtnCenter"),
            test::child<QPushButton>(f.videoPage(), "BtnTopRight"),
            test::child<QPushButton>(f.videoPage(), "BtnBotRight")};
}

// Every control that follows the video's presence.
QList<QWidget*> videoControls(const TConfigForm& f)
{
    QList<QWidget*> all;
    for (QPushButton* b : sizeButtons(f))
        all << b;
    for (QPushButton* b : positionButtons(f))
        all << b;
    all << test::child<TUpDown>(f.videoPage(), "VideoVSizeUpDown")
        << test::child<TUpDown>(f.videoPage(), "VideoHSizeUpDown")
        << test::child<QLineEdit>(f.videoPage(), "VideoVSizeEdit")
        << test::child<QLineEdit>(f.videoPage(), "VideoHSizeEdit");
    return all;
}

// True only if every control is in the given state. allEnabled(f, false) therefore means that all
// are disabled, which is stricter than !allEnabled(f, true), where a single disabled control would
// do.
bool allEnabled(const TConfigForm& f, bool enabled)
{
    for (QWidget* w : videoControls(f))
        if (w->isEnabled() != enabled)
            return false;
    return true;
}

// Gives the index of the single checked action, -1 when none is checked and -2 when several are. A
// comparison with a plain index thus also proves that the other commands are unchecked.
int checkedIndex(const QList<QAction*>& actions)
{
    int found = -1;
    for (int i = 0; i < actions.size(); ++i)
        if (actions[i]->isChecked()) {
            if (found >= 0)
                return -2; // more than one
            found = i;
        }
    return found;
}

void loadThroughButton(TConfigForm& form, ScopedScriptedDialogs& dialogs, const QString& path)
{
    dialogs->queueFile(path);
    test::child<QPushButton>(form.videoPage(), "VideoLoadBtn")->click();
}

} // namespace

class TestVideoPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initialControls();
    void videoMenuHoldsTheCommands();
    void choosingAClipShowsItAtTheChosenPlace();
    void badClipShowsTheMessageAndRemovesThePreview_data();
    void badClipShowsTheMessageAndRemovesThePreview();
    void positionTable_data();
    void positionTable();
    void otherPositionCodesLeaveThePositionAlone();
    void upDownsSetAFreeSize();
    void menuSizeWithoutAVideo();
    void cancellingTheDialogKeepsTheClip();
    void choosingAnotherClipReplacesThePreview();
    void typeRadioButtons_data();
    void typeRadioButtons();
    void readerRestoresTheVideo();
    void readerWithAMissingClip();
    void openingADesignOpensItsClipOnce();
    void hiddenPreviewHoldsItsClip_data();
    void hiddenPreviewHoldsItsClip();
};

void TestVideoPage::initialControls()
{
    TestEnvironment env;
    TConfigForm form;
    QCOMPARE(test::child<TPanel>(form.videoPage(), "VideoShowPanel")->text(),
             QStringLiteral("No Video Selected....."));
    QCOMPARE(test::child<TPanel>(form.videoPage(), "VideoShowPanel")->toolTip(),
             QStringLiteral("Video Preview"));
    QCOMPARE(test::child<TPanel>(form.videoPage(), "VideoShowPanel")->size(), QSize(241, 169));
    QCOMPARE(test::child<TPanel>(form.videoPage(), "VideoShowPanel")->parentWidget(),
             form.videoPage());
    QCOMPARE(test::child<QPushButton>(form.videoPage(), "VideoLoadBtn")->text(),
             QStringLiteral("&Choose a Video"));
    QCOMPARE(test::child<QPushButton>(form.videoPage(), "VideoLoadBtn")->toolTip(),
             QStringLiteral("Load a video file"));
    QVERIFY(test::child<QPushButton>(form.videoPage(), "VideoLoadBtn")->isEnabled());
    QCOMPARE(test::child<QGroupBox>(form.videoPage(), "VideoSizeGroup")->title(),
             QStringLiteral("Choose the size your video is shown at"));
    QCOMPARE(test::child<QGroupBox>(form.videoPage(), "VideoPosGroup")->title(),
             QStringLiteral("Choose the position of your video"));

    const QStringList captions = {"160x120", "240x180", "320x240", "400x300", "640x480"};
    const QStringList hints = {"160 x 120 pixels", "240 x 180 pixels", "320 x 240 pixels",
                               "400 x 300 pixels", "640 x 480 pixels"};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(sizeButtons(form)[i]->text(), captions[i]);
        QCOMPARE(sizeButtons(form)[i]->toolTip(), hints[i]);
        QCOMPARE(sizeButtons(form)[i]->parentWidget(),
                 test::child<QGroupBox>(form.videoPage(), "VideoSizeGroup"));
    }
    const QStringList posCaptions = {"TopLeft", "BotLeft", "Center", "TopRight", "BotRight"};
    const QStringList posHints = {"Top Left position", "Bottom Left position", "Center position",
                                  "Top Right position", "Bottom Right position"};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(positionButtons(form)[i]->text(), posCaptions[i]);
        QCOMPARE(positionButtons(form)[i]->toolTip(), posHints[i]);
        QCOMPARE(positionButtons(form)[i]->parentWidget(),
                 test::child<QGroupBox>(form.videoPage(), "VideoPosGroup"));
    }
    QVERIFY(allEnabled(form, false));

    QCOMPARE(test::child<QLabel>(form.videoPage(), "VideoVSizeLabel")->text(),
             QStringLiteral("V-Size"));
    QVERIFY(test::child<QLabel>(form.videoPage(), "VideoVSizeLabel")->font().bold());
    QCOMPARE(test::child<QLabel>(form.videoPage(), "VideoHSizeLabel")->text(),
             QStringLiteral("H-Size"));
    QVERIFY(test::child<QLabel>(form.videoPage(), "VideoHSizeLabel")->font().bold());
    QCOMPARE(test::child<TUpDown>(form.videoPage(), "VideoVSizeUpDown")->toolTip(),
             QStringLiteral("In/decrease Vertical size"));
    QCOMPARE(test::child<TUpDown>(form.videoPage(), "VideoHSizeUpDown")->toolTip(),
             QStringLiteral("In/decrease Horizontal size"));
    for (TUpDown* u : {test::child<TUpDown>(form.videoPage(), "VideoVSizeUpDown"),
                       test::child<TUpDown>(form.videoPage(), "VideoHSizeUpDown")}) {
        QCOMPARE(u->min(), 0);
        QCOMPARE(u->max(), 700);
        QCOMPARE(u->increment(), 1);
    }
    // The form's own values until SetSizeMenu first runs.
    QCOMPARE(test::child<TUpDown>(form.videoPage(), "VideoVSizeUpDown")->position(), 320);
    QCOMPARE(test::child<TUpDown>(form.videoPage(), "VideoHSizeUpDown")->position(), 240);
    QCOMPARE(test::child<QLineEdit>(form.videoPage(), "VideoVSizeEdit")->text(),
             QStringLiteral("320"));
    QCOMPARE(test::child<QLineEdit>(form.videoPage(), "VideoHSizeEdit")->text(),
             QStringLiteral("240"));
    QCOMPARE(form.videoPage()->videoPreview(), nullptr);
    QVERIFY(!form.model().VideoLoaded);
}

void TestVideoPage::videoMenuHoldsTheCommands()
{
    TestEnvironment env;
    TConfigForm form;
    const QMenu* menu = test::child<QMenu>(&form, "VideoMenu");
    QCOMPARE(menu->title(), QStringLiteral("&Video"));
    QCOMPARE(menu->toolTip(), QStringLiteral("Load and resize Video"));
    QStringList texts;
    for (QAction* a : menu->actions()) {
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QVERIFY(a->isEnabled());
    }
    QCOMPARE(texts, QStringList({"Choose Video", "-", "160 x 120", "240 x 180", "320 x 240",
                                 "400 x 300", "640 x 480", "-", "Top Left", "Bottom Left", "Center",
                                 "Top Right", "Bottom Right"}));
    QCOMPARE(checkedIndex(sizeMenus(form)), 0);
    QCOMPARE(checkedIndex(positionMenus(form)), 2);
}

void TestVideoPage::choosingAClipShowsItAtTheChosenPlace()
{
    TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    form.FormShow();
    const QString clip = writeClip(env.file(QStringLiteral("clip.avi")));
    loadThroughButton(form, dialogs, clip);

    QCOMPARE(dialogs->fileDialogs().size(), 1);
    // First every kind of clip the designer opens, then the AVI filter as
    // it always was.
    const QStringList filter = dialogs->fileDialogs().at(0).filter.split(QLatin1Char('|'));
    QCOMPARE(filter.size(), 4);
    QVERIFY2(filter.at(0).startsWith(QLatin1String("Video clips (")), qPrintable(filter.at(0)));
    for (const char* suffix : {"mp4", "mov", "m4v", "mkv", "webm", "avi", "ts"}) {
        QVERIFY2(filter.at(1)
                     .split(QLatin1Char(';'))
                     .contains(QLatin1String("*.") + QLatin1String(suffix)),
                 suffix);
        QVERIFY2(filter.at(0).contains(QLatin1String(" *.") + QLatin1String(suffix)) ||
                     filter.at(0).contains(QLatin1String("(*.") + QLatin1String(suffix)),
                 suffix);
    }
    QCOMPARE(filter.mid(2), QStringList({"Avi Video *.avi", "*.avi"}));
    QVERIFY(dialogs->messages().isEmpty());
    const TDesignModel& m = form.model();
    QCOMPARE(m.VideoFile, clip);
    QVERIFY(m.VideoLoaded);
    QCOMPARE(m.VideoPanelWidth, 241);
    QCOMPARE(m.VideoPanelHeight, 169);
    QCOMPARE(m.VideoPreviewWidth, 80);
    QCOMPARE(m.VideoPreviewHeight, 60);
    QCOMPARE(m.VideoPosX, 80);
    QCOMPARE(m.VideoPosY, 54);
    TVideoFloat* preview = form.videoPage()->videoPreview();
    QVERIFY(preview);
    QCOMPARE(preview->parentWidget(), test::child<TPanel>(form.videoPage(), "VideoShowPanel"));
    QCOMPARE(preview->geometry(), QRect(0, 0, 241, 169));
    QCOMPARE(preview->BgColor(), QColor(Qt::black));
    QCOMPARE(preview->VideoFile(), clip);
    QVERIFY(preview->Playing());
    QVERIFY(!preview->VideoEnable());
    QCOMPARE(preview->VideoPanel()->geometry(), QRect(80, 54, 80, 60));
    QVERIFY(allEnabled(form, true));

    const QImage shot = test::child<TPanel>(form.videoPage(), "VideoShowPanel")
                            ->grab()
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    QVERIFY(test::colourNear(shot.pixel(80 + 20, 54 + 30), QColor(255, 102, 0), 10));
    QVERIFY(test::colourNear(shot.pixel(80 + 60, 54 + 30), QColor(51, 0, 255), 10));
    QVERIFY(test::colourNear(shot.pixel(80, 54), QColor(255, 102, 0), 30));
    QVERIFY(test::colourNear(shot.pixel(159, 113), QColor(51, 0, 255), 30));
    // Around the video the preview shows its black background.
    QCOMPARE(shot.pixelColor(79, 80), QColor(Qt::black));
    QCOMPARE(shot.pixelColor(160, 80), QColor(Qt::black));
    QCOMPARE(shot.pixelColor(120, 53), QColor(Qt::black));
    QCOMPARE(shot.pixelColor(120, 114), QColor(Qt::black));

    form.CreateFileList();
    QCOMPARE(form.designList().value(QStringLiteral("VideoFile")), clip);
}

void TestVideoPage::badClipShowsTheMessageAndRemovesThePreview_data()
{
    QTest::addColumn<QByteArray>("content");
    // Empty content stands for no file at all; the test then skips writing it.
    QTest::addRow("missing") << QByteArray();
    QTest::addRow("text") << QByteArray("Just some words.\r\n");
    // Cut from a valid clip, so it begins like a real AVI and breaks off after 300 bytes. A check
    // of the opening bytes alone would not catch it.
    QTest::addRow("truncated") << makeAvi(160, 120, 5, 25, AviCodec::Rgb24).left(300);
}

void TestVideoPage::badClipShowsTheMessageAndRemovesThePreview()
{
    QFETCH(QByteArray, content);
    TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    form.FormShow();
    const QString path = env.file(QStringLiteral("bad.avi"));
    if (!content.isEmpty())
        QVERIFY(writeFile(path, content));
    // A good clip first, so that the failure has something to take away.
    loadThroughButton(form, dialogs, writeClip(env.file(QStringLiteral("good.avi"))));
    QVERIFY(form.videoPage()->videoPreview());
    loadThroughButton(form, dialogs, path);

    QCOMPARE(dialogs->messages().size(), 1);
    const MessageRequest& box = dialogs->messages().at(0);
    QCOMPARE(box.text, kFailed);
    QCOMPARE(box.title, QStringLiteral("Tessaloom Error"));
    QCOMPARE(box.icon, MsgIcon::Stop);
    QCOMPARE(box.buttons, int(MsgButton::Ok));
    QCOMPARE(form.videoPage()->videoPreview(), nullptr);
    QVERIFY(test::child<TPanel>(form.videoPage(), "VideoShowPanel")
                ->findChildren<TVideoFloat*>()
                .isEmpty());
    QVERIFY(form.model().VideoFile.isEmpty());
    QVERIFY(!form.model().VideoLoaded);
    QVERIFY(allEnabled(form, false));
    form.CreateFileList();
    QCOMPARE(form.designList().value(QStringLiteral("VideoFile")), QString());
}

void TestVideoPage::positionTable_data()
{
    // size is an index into the size lists, 0 to 4, while pos is the position code, 1 to 5. The
    // five rows use each size and each position once.
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("pos");
    QTest::addColumn<QRect>("expected");
    QTest::addRow("320 x 240 centre") << 2 << 3 << QRect(80, 54, 80, 60);
    // 640 x 480 gives 160 x 120, and the far edges are flush: 241 - 160 = 81, 169 - 120 = 49. The
    // near edges start at 1 instead of 0, as the top and left rows show.
    QTest::addRow("640 x 480 bottom right") << 4 << 5 << QRect(81, 49, 160, 120);
    QTest::addRow("160 x 120 top left") << 0 << 1 << QRect(1, 1, 40, 30);
    // Mixes both rules: x is the near edge, 1, and y is 169 - 75 = 94.
    QTest::addRow("400 x 300 bottom left") << 3 << 2 << QRect(1, 94, 100, 75);
    QTest::addRow("240 x 180 top right") << 1 << 4 << QRect(181, 1, 60, 45);
}

void TestVideoPage::positionTable()
{
    QFETCH(int, size);
    QFETCH(int, pos);
    QFETCH(QRect, expected);
    TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    form.FormShow();
    loadThroughButton(form, dialogs, writeClip(env.file(QStringLiteral("clip.avi"))));
    // Position first, then size, through the page's buttons.
    positionButtons(form)[pos - 1]->click();
    sizeButtons(form)[size]->click();
    const TDesignModel& m = form.model();
    QCOMPARE(int(m.Pos), pos);
    QCOMPARE(QRect(m.VideoPosX, m.VideoPosY, m.VideoPreviewWidth, m.VideoPreviewHeight), expected);
    TVideoFloat* preview = form.videoPage()->videoPreview();
    QVERIFY(preview);
    QCOMPARE(QRect(preview->VideoLeft(), preview->VideoTop(), preview->VideoWidth(),
                   preview->VideoHeight()),
             expected);
    QCOMPARE(preview->VideoPanel()->geometry(), expected);
    QCOMPARE(checkedIndex(sizeMenus(form)), size);
    QCOMPARE(checkedIndex(positionMenus(form)), pos - 1);
    QCOMPARE(test::child<QLineEdit>(form.videoPage(), "VideoHSizeEdit")->text(),
             QString::number(m.HSize));
    QCOMPARE(test::child<QLineEdit>(form.videoPage(), "VideoVSizeEdit")->text(),
             QString::number(m.VSize));
    QCOMPARE(test::child<TUpDown>(form.videoPage(), "VideoHSizeUpDown")->position(), m.HSize);
    QCOMPARE(test::child<TUpDown>(form.videoPage(), "VideoVSizeUpDown")->position(), m.VSize);
    // The same through the menu, from another place.
    positionMenus(form)[pos % 5]->trigger();
    positionMenus(form)[pos - 1]->trigger();
    QCOMPARE(preview->VideoPanel()->geometry(), expected);
    QCOMPARE(checkedIndex(positionMenus(form)), pos - 1);
}

void TestVideoPage::otherPositionCodesLeaveThePositionAlone()
{
    TestEnvironment env;
    TConfigForm form;
    TDesignModel& m = form.model();
    m.Pos = VideoPosition(7);
    m.VideoPosX = 33;
    m.VideoPosY = 44;
    test::child<QPushButton>(form.videoPage(), "Btn320")->click(); // disabled: nothing happens
    QCOMPARE(m.VideoPosX, 33);
    form.videoPage()->SizePresetClick(2);
    QCOMPARE(m.VideoPreviewWidth, 80);
    QCOMPARE(m.VideoPosX, 33);
    QCOMPARE(m.VideoPosY, 44);
    QCOMPARE(checkedIndex(positionMenus(form)), -1);
    QCOMPARE(checkedIndex(sizeMenus(form)), 2);
}

void TestVideoPage::upDownsSetAFreeSize()
{
    TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    form.FormShow();
    loadThroughButton(form, dialogs, writeClip(env.file(QStringLiteral("clip.avi"))));
    test::child<QPushButton>(form.videoPage(), "Btn240")->click();
    QCOMPARE(checkedIndex(sizeMenus(form)), 1);
    // Setting a position from code runs nothing; a click on an arrow does.
    TUpDown* hSize = test::child<TUpDown>(form.videoPage(), "VideoHSizeUpDown");
    QSignalSpy hClicks(hSize, &TUpDown::clicked);
    hSize->setPosition(249);
    QCOMPARE(form.model().HSize, 240);
    QCOMPARE(hClicks.count(), 0);
    hSize->upButton()->click();
    QCOMPARE(form.model().HSize, 250);
    QCOMPARE(hClicks.count(), 1);
    QCOMPARE(hClicks.at(0).at(0).value<TUpDown::Button>(), TUpDown::Button::Up);
    QCOMPARE(test::child<QLineEdit>(form.videoPage(), "VideoHSizeEdit")->text(),
             QStringLiteral("250"));
    test::child<TUpDown>(form.videoPage(), "VideoVSizeUpDown")->setPosition(181);
    test::child<TUpDown>(form.videoPage(), "VideoVSizeUpDown")->downButton()->click();
    const TDesignModel& m = form.model();
    QCOMPARE(m.HSize, 250);
    QCOMPARE(m.VSize, 180);
    QCOMPARE(test::child<QLineEdit>(form.videoPage(), "VideoVSizeEdit")->text(),
             QStringLiteral("180"));
    QCOMPARE(checkedIndex(sizeMenus(form)), -1);
    QCOMPARE(checkedIndex(positionMenus(form)), 2);
    QCOMPARE(QRect(m.VideoPosX, m.VideoPosY, m.VideoPreviewWidth, m.VideoPreviewHeight),
             QRect(89, 62, 62, 45));
    QCOMPARE(form.videoPage()->videoPreview()->VideoPanel()->geometry(), QRect(89, 62, 62, 45));
    // The edits only show: typing into them changes nothing.
    test::child<QLineEdit>(form.videoPage(), "VideoHSizeEdit")->setText(QStringLiteral("999"));
    test::child<QPushButton>(form.videoPage(), "BtnCenter")->click();
    QCOMPARE(m.HSize, 250);
    QCOMPARE(test::child<QLineEdit>(form.videoPage(), "VideoHSizeEdit")->text(),
             QStringLiteral("250"));
    // Held at the range's top.
    test::child<TUpDown>(form.videoPage(), "VideoHSizeUpDown")->setPosition(700);
    test::child<TUpDown>(form.videoPage(), "VideoHSizeUpDown")->upButton()->click();
    QCOMPARE(m.HSize, 700);
}

void TestVideoPage::menuSizeWithoutAVideo()
{
    TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    form.FormShow();
    test::child<QAction>(&form, "Menu400")->trigger();
    const TDesignModel& m = form.model();
    QCOMPARE(m.HSize, 400);
    QCOMPARE(m.VSize, 300);
    QCOMPARE(checkedIndex(sizeMenus(form)), 3);
    QCOMPARE(checkedIndex(positionMenus(form)), 2);
    QCOMPARE(test::child<QLineEdit>(form.videoPage(), "VideoHSizeEdit")->text(),
             QStringLiteral("400"));
    QCOMPARE(test::child<QLineEdit>(form.videoPage(), "VideoVSizeEdit")->text(),
             QStringLiteral("300"));
    QCOMPARE(form.videoPage()->videoPreview(), nullptr);
    QVERIFY(allEnabled(form, false));
    QVERIFY(dialogs->messages().isEmpty());
    // Triggering the checked command again keeps it checked.
    test::child<QAction>(&form, "Menu400")->trigger();
    QCOMPARE(checkedIndex(sizeMenus(form)), 3);
}

void TestVideoPage::cancellingTheDialogKeepsTheClip()
{
    TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    form.FormShow();
    const QString clip = writeClip(env.file(QStringLiteral("clip.avi")));
    loadThroughButton(form, dialogs, clip);
    TVideoFloat* preview = form.videoPage()->videoPreview();
    QVERIFY(preview);
    const TDesignModel before = form.model();
    dialogs->queueCancel();
    test::child<QAction>(&form, "ChooseVideoMenu")->trigger();
    dialogs->queueCancel();
    test::child<QPushButton>(form.videoPage(), "VideoLoadBtn")->click();
    QCOMPARE(dialogs->fileDialogs().size(), 3);
    // The same preview goes on playing the same clip, in the same place.
    QCOMPARE(form.videoPage()->videoPreview(), preview);
    QCOMPARE(test::child<TPanel>(form.videoPage(), "VideoShowPanel")
                 ->findChildren<TVideoFloat*>()
                 .size(),
             1);
    QCOMPARE(preview->VideoFile(), clip);
    QVERIFY(preview->Playing());
    QCOMPARE(form.model().VideoFile, clip);
    QVERIFY(form.model().VideoLoaded);
    QCOMPARE(form.model().VideoPosX, before.VideoPosX);
    QCOMPARE(form.model().VideoPreviewWidth, before.VideoPreviewWidth);
    QVERIFY(allEnabled(form, true));
    QVERIFY(dialogs->messages().isEmpty());
}

void TestVideoPage::choosingAnotherClipReplacesThePreview()
{
    TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    form.FormShow();
    loadThroughButton(form, dialogs, writeClip(env.file(QStringLiteral("a.avi"))));
    const QString second = writeClip(env.file(QStringLiteral("b.avi")));
    loadThroughButton(form, dialogs, second);
    QCOMPARE(test::child<TPanel>(form.videoPage(), "VideoShowPanel")
                 ->findChildren<TVideoFloat*>()
                 .size(),
             1);
    QCOMPARE(form.videoPage()->videoPreview()->VideoFile(), second);
    QCOMPARE(form.model().VideoFile, second);
    QVERIFY(form.videoPage()->videoPreview()->Playing());
}

void TestVideoPage::typeRadioButtons_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addRow("none then video") << 0 << 1;
    QTest::addRow("video then image") << 1 << 2;
    QTest::addRow("image then none") << 2 << 0;
    // Clicking the chosen type again must leave it chosen, not switch it off.
    QTest::addRow("video twice") << 1 << 1;
}

void TestVideoPage::typeRadioButtons()
{
    QFETCH(int, first);
    QFETCH(int, second);
    TestEnvironment env;
    TConfigForm form;
    QRadioButton* buttons[] = {test::child<QRadioButton>(form.imagePage(), "NoneScrBtn"),
                               test::child<QRadioButton>(form.imagePage(), "VideoScrBtn"),
                               test::child<QRadioButton>(form.imagePage(), "ImageScrBtn")};
    QCOMPARE(test::child<QRadioButton>(form.imagePage(), "NoneScrBtn")->text(),
             QStringLiteral("None"));
    QCOMPARE(test::child<QRadioButton>(form.imagePage(), "VideoScrBtn")->toolTip(),
             QStringLiteral("Video and background visible"));
    buttons[first]->click();
    buttons[second]->click();
    const TDesignModel& m = form.model();
    const bool flags[] = {m.NoneScr, m.VideoScr, m.ImageScr};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(flags[i], i == second);
        QCOMPARE(buttons[i]->isChecked(), i == second);
    }
    form.CreateFileList();
    const char* keys[] = {"NoneScr", "VideoScr", "ImageScr"};
    for (int i = 0; i < 3; ++i)
        QCOMPARE(form.designList().value(QLatin1String(keys[i])),
                 i == second ? QStringLiteral("true") : QStringLiteral("false"));
}

void TestVideoPage::readerRestoresTheVideo()
{
    TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    const QString clip = writeClip(env.file(QStringLiteral("clip.avi")));
    const QString design = env.file(QStringLiteral("design.tlm"));
    {
        TConfigForm form;
        form.FormShow();
        loadThroughButton(form, dialogs, clip);
        test::child<QPushButton>(form.videoPage(), "Btn640")->click();
        test::child<QPushButton>(form.videoPage(), "BtnBotRight")->click();
        test::child<QRadioButton>(form.imagePage(), "VideoScrBtn")->click();
        dialogs->queueFile(design);
        form.filePage()->SaveFileBtnClick();
    }
    TConfigForm form;
    form.FormShow();
    form.openDesignFile(design);
    QVERIFY(dialogs->messages().isEmpty());
    const TDesignModel& m = form.model();
    QCOMPARE(m.VideoFile, clip);
    QVERIFY(m.VideoLoaded);
    QCOMPARE(m.HSize, 640);
    QCOMPARE(m.VSize, 480);
    QCOMPARE(m.Pos, VideoPosition::BottomRight);
    QVERIFY(m.VideoScr);
    QVERIFY(!m.NoneScr);
    QVERIFY(test::child<QRadioButton>(form.imagePage(), "VideoScrBtn")->isChecked());
    QVERIFY(form.videoPage()->videoPreview());
    QCOMPARE(form.videoPage()->videoPreview()->VideoPanel()->geometry(), QRect(81, 49, 160, 120));
    QCOMPARE(checkedIndex(sizeMenus(form)), 4);
    QCOMPARE(checkedIndex(positionMenus(form)), 4);
    QCOMPARE(test::child<QLineEdit>(form.videoPage(), "VideoHSizeEdit")->text(),
             QStringLiteral("640"));
    QCOMPARE(test::child<QLineEdit>(form.videoPage(), "VideoVSizeEdit")->text(),
             QStringLiteral("480"));
    QVERIFY(allEnabled(form, true));
    // Opening the design again replaces the preview by a new one.
    form.openDesignFile(design);
    QCOMPARE(test::child<TPanel>(form.videoPage(), "VideoShowPanel")
                 ->findChildren<TVideoFloat*>()
                 .size(),
             1);
}

void TestVideoPage::readerWithAMissingClip()
{
    TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    const QString design = env.file(QStringLiteral("design.tlm"));
    const QString clip = writeClip(env.file(QStringLiteral("clip.avi")));
    {
        // This form ends before the clip is removed, so its preview no longer has the file in use;
        // some platforms refuse to delete an open file.
        TConfigForm form;
        form.FormShow();
        loadThroughButton(form, dialogs, clip);
        dialogs->queueFile(design);
        form.filePage()->SaveFileBtnClick();
    }
    // Must come after saving, so that the design still names the clip, and must succeed, or the
    // reader would simply find the file.
    QVERIFY(QFile::remove(clip));
    TConfigForm form;
    form.FormShow();
    form.openDesignFile(design);
    // One message only, the same as for a bad clip chosen by hand, and the page ends in the same
    // state with the path cleared.
    QCOMPARE(dialogs->messageTexts(), QStringList{kFailed});
    QCOMPARE(form.videoPage()->videoPreview(), nullptr);
    QVERIFY(form.model().VideoFile.isEmpty());
    QVERIFY(allEnabled(form, false));
}

void TestVideoPage::openingADesignOpensItsClipOnce()
{
    TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    const QString clip = writeClip(env.file(QStringLiteral("clip.avi")));
    const QString design = env.file(QStringLiteral("design.tlm"));
    FileOpenCounter opens(clip);
    QVERIFY(opens.isValid());
    int previewOpens = 0;
    {
        TConfigForm form;
        form.FormShow();
        loadThroughButton(form, dialogs, clip);
        // What one preview takes: the clip is not checked apart from it.
        previewOpens = opens.take();
        QVERIFY(previewOpens > 0);
        dialogs->queueFile(design);
        form.filePage()->SaveFileBtnClick();
    }
    opens.take();
    TConfigForm form;
    form.FormShow();
    form.openDesignFile(design);
    QVERIFY(dialogs->messages().isEmpty());
    // The check's opening is the one the preview plays from.
    QCOMPARE(opens.take(), previewOpens);
    TVideoFloat* preview = form.videoPage()->videoPreview();
    QVERIFY(preview);
    QVERIFY(preview->Playing());
    QCOMPARE(preview->VideoPlayer().fileName(), clip);
    QCOMPARE(preview->VideoPlayer().videoSize(), QSize(160, 120));
    // Its first frame is the clip's own: orange on the left, blue on the right.
    const QImage frame = preview->VideoPlayer().currentFrame();
    QVERIFY(!frame.isNull());
    QVERIFY(test::colourNear(frame.pixel(2, frame.height() / 2), QColor(255, 102, 0), 10));
    QVERIFY(test::colourNear(frame.pixel(frame.width() - 3, frame.height() / 2), QColor(51, 0, 255),
                             10));

    // A clip chosen afterwards is opened afresh, not from what was checked.
    const QString other = writeClip(env.file(QStringLiteral("other.avi")));
    loadThroughButton(form, dialogs, other);
    QCOMPARE(form.videoPage()->videoPreview()->VideoPlayer().fileName(), other);
    QCOMPARE(opens.take(), 0);
}

void TestVideoPage::hiddenPreviewHoldsItsClip_data()
{
    // Where the clip is chosen: on the Video page itself, or read from a
    // design while the File page is current (the preview then starts on a
    // page nobody sees).
    QTest::addColumn<bool>("fromDesign");
    QTest::addRow("chosen on the Video page") << false;
    QTest::addRow("read from a design") << true;
}

void TestVideoPage::hiddenPreviewHoldsItsClip()
{
    QFETCH(bool, fromDesign);
    TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    // Four seconds at 25 frames a second: it does not end during the test.
    const QString clip = writeClip(env.file(QStringLiteral("clip.avi")), 100);
    const QString design = env.file(QStringLiteral("video.tlm"));
    if (fromDesign) {
        TConfigForm writer;
        writer.FormShow();
        loadThroughButton(writer, dialogs, clip);
        dialogs->queueFile(design);
        writer.filePage()->SaveFileBtnClick();
    }
    TConfigForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (fromDesign) {
        test::child<QTabWidget>(&form, "PageControl")->setCurrentWidget(form.filePage());
        form.openDesignFile(design);
    } else {
        test::child<QTabWidget>(&form, "PageControl")->setCurrentWidget(form.videoPage());
        loadThroughButton(form, dialogs, clip);
    }
    QVERIFY(dialogs->messages().isEmpty());
    TVideoFloat* preview = form.videoPage()->videoPreview();
    QVERIFY(preview);
    TVideoPlayer& player = preview->VideoPlayer();
    if (fromDesign) {
        // Its first frames tell it that nobody sees them.
        QTRY_VERIFY(preview->held());
        test::child<QTabWidget>(&form, "PageControl")->setCurrentWidget(form.videoPage());
    }
    QVERIFY(!preview->held());
    QTRY_VERIFY(player.framesShown() >= 3);

    test::child<QTabWidget>(&form, "PageControl")->setCurrentWidget(form.infoPage());
    QVERIFY(preview->held());
    QVERIFY(player.isHeld());
    // Still playing in name: the page and the loop see no change.
    QVERIFY(preview->Playing());
    QVERIFY(player.isPlaying());
    const int shown = player.framesShown();
    const qint64 position = player.position();
    const int restarts = preview->restartCount();
    // Nothing may advance over a span of many frames.
    QTest::qWait(300);
    QCOMPARE(player.framesShown(), shown);
    QCOMPARE(player.position(), position);

    test::child<QTabWidget>(&form, "PageControl")->setCurrentWidget(form.videoPage());
    QVERIFY(!preview->held());
    QVERIFY(!player.isHeld());
    QTRY_VERIFY(player.framesShown() > shown);
    // It went on from where it stood rather than starting over.
    QVERIFY(player.position() >= position);
    QCOMPARE(preview->restartCount(), restarts);
}

// Supplies main() and the application object that widgets need. The moc include after it is
// required because a Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestVideoPage)
#include "tst_videopage.moc"
