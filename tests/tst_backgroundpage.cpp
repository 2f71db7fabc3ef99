// The BackGround page: adding, selecting and deleting pictures, their nine
// settings, the tiling controls, the preview and the pictures restored from a
// design.
#include "app/configform.h"
#include "app/filepage.h"
#include "editor/backgroundpage.h"
#include "editor/pathelision.h"
#include "editor/timage.h"
#include "editor/tpanel.h"
#include "tests/scripteddialogs.h"
#include "tests/testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

using namespace tlm;

namespace {
// The text expected whenever a picture cannot be loaded, whether the file holds something else or
// is gone from disk. Tests compare the whole list of messages with one copy of it per failure, so
// a repeated report fails as well.
const QString kMissing = QStringLiteral("ImageFile missing or wrong type");

// All nine settings of one picture as the controls show them.
struct Shown {
    // shown() fills these members by position, so their order must match its braces. Two swapped
    // ints would still compile and then hold each other's value.
    QString file;
    int speed, time, transition, x, y;
    bool tiled, moved, h;
};

Shown shown(const TConfigForm& form)
{
    return {
        test::child<QListWidget>(form.backgroundPage(), "BgListBox")->currentItem()
            ? test::child<QListWidget>(form.backgroundPage(), "BgListBox")->currentItem()->text()
            : QString(),
        test::child<QScrollBar>(form.backgroundPage(), "BgSpeedBar")->value(),
        test::child<QScrollBar>(form.backgroundPage(), "BgTransTimeBar")->value(),
        test::child<QComboBox>(form.backgroundPage(), "TransitionBox")->currentIndex(),
        test::child<QScrollBar>(form.backgroundPage(), "PosXBgBar")->value(),
        test::child<QScrollBar>(form.backgroundPage(), "PosYBgBar")->value(),
        test::child<QCheckBox>(form.backgroundPage(), "ChkTiled")->isChecked(),
        test::child<QRadioButton>(form.backgroundPage(), "RadMoved")->isChecked(),
        test::child<QRadioButton>(form.backgroundPage(), "RadH")->isChecked()};
}

// The window shown on the BackGround page, so that its list lays entries out.
bool showBackgroundPage(TConfigForm& form)
{
    form.show();
    test::child<QTabWidget>(&form, "PageControl")->setCurrentWidget(form.backgroundPage());
    return QTest::qWaitForWindowExposed(&form);
}

QString addPicture(TConfigForm& form, ScopedScriptedDialogs& dialogs,
                   const test::TestEnvironment& env, const QString& name,
                   QSize size = QSize(40, 30))
{
    const QString path = test::writeBmp(env.file(name), size.width(), size.height());
    dialogs->queueFile(path);
    test::child<QPushButton>(form.backgroundPage(), "BtnSelectBgImg")->click();
    return path;
}

// A picture's settings given through the page's controls.
void setThroughControls(TConfigForm& form, int speed, int time, int transition, int x, int y,
                        bool tiled, bool moved, bool h)
{
    test::child<QScrollBar>(form.backgroundPage(), "BgSpeedBar")->setValue(speed);
    test::child<QScrollBar>(form.backgroundPage(), "BgTransTimeBar")->setValue(time);
    test::child<QComboBox>(form.backgroundPage(), "TransitionBox")->setCurrentIndex(transition);
    Q_EMIT test::child<QComboBox>(form.backgroundPage(), "TransitionBox")->activated(transition);
    test::child<QScrollBar>(form.backgroundPage(), "PosXBgBar")->setValue(x);
    test::child<QScrollBar>(form.backgroundPage(), "PosYBgBar")->setValue(y);
    test::child<QCheckBox>(form.backgroundPage(), "ChkTiled")->setChecked(tiled);
    if (tiled) {
        (moved ? test::child<QRadioButton>(form.backgroundPage(), "RadMoved")
               : test::child<QRadioButton>(form.backgroundPage(), "RadStraight"))
            ->click();
        if (moved)
            (h ? test::child<QRadioButton>(form.backgroundPage(), "RadH")
               : test::child<QRadioButton>(form.backgroundPage(), "RadV"))
                ->click();
    }
}

// The user's choice in the Size box.
void chooseScale(TConfigForm& form, TPictureScale scale)
{
    QComboBox* box = test::child<QComboBox>(form.backgroundPage(), "ScaleBox");
    box->setCurrentIndex(int(scale));
    Q_EMIT box->activated(int(scale));
}

QStringList listTexts(const TConfigForm& form)
{
    QStringList texts;
    for (int i = 0; i < test::child<QListWidget>(form.backgroundPage(), "BgListBox")->count(); ++i)
        texts << test::child<QListWidget>(form.backgroundPage(), "BgListBox")->item(i)->text();
    return texts;
}

QList<QWidget*> switchedControls(const TConfigForm& form)
{
    return {test::child<QListWidget>(form.backgroundPage(), "BgListBox"),
            test::child<QComboBox>(form.backgroundPage(), "TransitionBox"),
            test::child<QScrollBar>(form.backgroundPage(), "BgSpeedBar"),
            test::child<QScrollBar>(form.backgroundPage(), "BgTransTimeBar"),
            test::child<QScrollBar>(form.backgroundPage(), "PosXBgBar"),
            test::child<QScrollBar>(form.backgroundPage(), "PosYBgBar"),
            test::child<QPushButton>(form.backgroundPage(), "BtnDeleteImg"),
            test::child<QCheckBox>(form.backgroundPage(), "ChkTiled")};
}
} // namespace

class TestBackgroundPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startState();
    void addingFirstPicture();
    void previewAtHalfSize_data();
    void previewAtHalfSize();
    void displayTimeOfNewPictures();
    void barsStoreAndLabel_data();
    void barsStoreAndLabel();
    void transitionOnlyFromTheUser();
    void limitOfTwentyFive();
    void deleting_data();
    void deleting();
    void movedDownPictureKeepsItsSettings();
    void newPictureStartsUntiled_data();
    void newPictureStartsUntiled();
    void tilingControls();
    void failedAddChangesNothing();
    void selectingLoadsItsPicture();
    void missingFilesRemovedOnSelection_data();
    void missingFilesRemovedOnSelection();
    void openingSavedDesignRestoresPage();
    void openingDesignWithMissingPictures();
    void pageWithoutPicturesShowsNoneOfTheOld_data();
    void pageWithoutPicturesShowsNoneOfTheOld();
    void listShowsWholeRows();
    void longPathKeepsItsFileName();
    void pathElision_data();
    void pathElision();
    void scaleBoxFollowsThePictures();
    void scaledPreview_data();
    void scaledPreview();
    void scaleSurvivesSaveAndOpen();
};

void TestBackgroundPage::startState()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    QCOMPARE(test::child<TPanel>(form.backgroundPage(), "BgPanel")->size(), QSize(305, 217));
    QCOMPARE(test::child<TPanel>(form.backgroundPage(), "BgPanel")->text(),
             QStringLiteral("No BackGround Selected....."));
    QCOMPARE(test::child<TPanel>(form.backgroundPage(), "BgPanel")->toolTip(),
             QStringLiteral("Preview area"));
    QCOMPARE(test::child<TPanel>(form.backgroundPage(), "BgPanel")->color(), TPanel::buttonFace());
    QVERIFY(test::child<TImage>(form.backgroundPage(), "BgImage")->isHidden());
    QCOMPARE(test::child<QLineEdit>(form.backgroundPage(), "BgListEdit")->text(),
             QStringLiteral("BackGround Image List"));
    QCOMPARE(test::child<QListWidget>(form.backgroundPage(), "BgListBox")->toolTip(),
             QStringLiteral("Loaded background images"));
    QCOMPARE(test::child<QComboBox>(form.backgroundPage(), "TransitionBox")->placeholderText(),
             QStringLiteral("Select Transition"));
    QCOMPARE(test::child<QComboBox>(form.backgroundPage(), "TransitionBox")->currentIndex(), -1);
    QCOMPARE(test::child<QComboBox>(form.backgroundPage(), "TransitionBox")->toolTip(),
             QStringLiteral("The transition types"));
    QStringList transitions;
    for (int i = 0; i < test::child<QComboBox>(form.backgroundPage(), "TransitionBox")->count();
         ++i)
        transitions << test::child<QComboBox>(form.backgroundPage(), "TransitionBox")->itemText(i);
    QCOMPARE(transitions,
             (QStringList{"Cut", "Left to Right", "Right to Left", "Top to Bottom", "Bottom to Top",
                          "LeftTop to RightBottom", "RightBottom to LeftTop",
                          "LeftBottom to RightTop", "RightTop to LeftBottom", "Fade"}));
    struct Bar {
        QScrollBar* bar;
        QLabel* value;
        int min, max, position;
        const char* hint;
    };
    for (const Bar& b : {Bar{test::child<QScrollBar>(form.backgroundPage(), "BgSpeedBar"),
                             test::child<QLabel>(form.backgroundPage(), "BgSpeedValue"), 25, 500,
                             100, "Transition speed"},
                         Bar{test::child<QScrollBar>(form.backgroundPage(), "BgTransTimeBar"),
                             test::child<QLabel>(form.backgroundPage(), "BgTransTimeValue"), 500,
                             10000, 500, "Time between transitions"},
                         Bar{test::child<QScrollBar>(form.backgroundPage(), "PosXBgBar"),
                             test::child<QLabel>(form.backgroundPage(), "PosXBgValue"), -306, 306,
                             0, "Image Horizontal position"},
                         Bar{test::child<QScrollBar>(form.backgroundPage(), "PosYBgBar"),
                             test::child<QLabel>(form.backgroundPage(), "PosYBgValue"), -218, 218,
                             0, "Image vertical position"}}) {
        QCOMPARE(b.bar->minimum(), b.min);
        QCOMPARE(b.bar->maximum(), b.max);
        QCOMPARE(b.bar->value(), b.position);
        QCOMPARE(b.bar->toolTip(), QLatin1String(b.hint));
        QCOMPARE(b.value->text(), QStringLiteral("---"));
    }
    for (QWidget* w : switchedControls(form))
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    QCOMPARE(test::child<QPushButton>(form.backgroundPage(), "BtnSelectBgImg")->text(),
             QStringLiteral("&New Image"));
    QCOMPARE(test::child<QPushButton>(form.backgroundPage(), "BtnSelectBgImg")->toolTip(),
             QStringLiteral("Load in new image"));
    QVERIFY(test::child<QPushButton>(form.backgroundPage(), "BtnSelectBgImg")->isEnabled());
    QCOMPARE(test::child<QPushButton>(form.backgroundPage(), "BtnDeleteImg")->text(),
             QStringLiteral("&Delete Image"));
    QCOMPARE(test::child<QPushButton>(form.backgroundPage(), "BtnDeleteImg")->toolTip(),
             QStringLiteral("Delete selected image"));
    QCOMPARE(test::child<QCheckBox>(form.backgroundPage(), "ChkTiled")->text(),
             QStringLiteral("Tiled"));
    QVERIFY(!test::child<QCheckBox>(form.backgroundPage(), "ChkTiled")->isChecked());
    QVERIFY(test::child<QRadioButton>(form.backgroundPage(), "RadStraight")->isChecked());
    QVERIFY(!test::child<QRadioButton>(form.backgroundPage(), "RadMoved")->isChecked());
    QVERIFY(test::child<QRadioButton>(form.backgroundPage(), "RadH")->isChecked());
    QVERIFY(!test::child<QRadioButton>(form.backgroundPage(), "RadV")->isChecked());
    for (QRadioButton* r : {test::child<QRadioButton>(form.backgroundPage(), "RadStraight"),
                            test::child<QRadioButton>(form.backgroundPage(), "RadMoved"),
                            test::child<QRadioButton>(form.backgroundPage(), "RadH"),
                            test::child<QRadioButton>(form.backgroundPage(), "RadV")})
        QVERIFY(!r->isEnabled());
    QCOMPARE(test::child<QRadioButton>(form.backgroundPage(), "RadMoved")->toolTip(),
             QStringLiteral("Moved like a brike wall"));
    const QList<QAction*> menu = test::child<QMenu>(&form, "BackgroundMenu")->actions();
    QCOMPARE(menu.size(), 4);
    QCOMPARE(menu[0], test::child<QAction>(&form, "NewImageMenuItem"));
    QCOMPARE(menu[0]->text(), QStringLiteral("New Image"));
    QCOMPARE(menu[1]->text(), QStringLiteral("Add &folder…"));
    QVERIFY(menu[2]->isSeparator());
    QCOMPARE(menu[3], test::child<QAction>(&form, "DeleteSelectionMenuItem"));
    QCOMPARE(menu[3]->text(), QStringLiteral("Delete selection"));
    QVERIFY(!test::child<QAction>(&form, "DeleteSelectionMenuItem")->isEnabled());
}

void TestBackgroundPage::addingFirstPicture()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    const QString path = addPicture(form, dialogs, env, "first.bmp");
    QVERIFY(dialogs->messages().isEmpty());
    // Every picture kind first, then the BMP filter as it always was.
    QVERIFY(dialogs->fileDialogs().first().filter.startsWith(
        QStringLiteral("Pictures (*.jpg *.jpeg *.png ")));
    QVERIFY(dialogs->fileDialogs().first().filter.endsWith(
        QStringLiteral("*.bmp|Bmp Image *.bmp|*.bmp")));
    const TDesignModel& m = form.model();
    QCOMPARE(m.BgImgCount, 1);
    QVERIFY(m.BgEnabled);
    QCOMPARE(m.BgCurrent, 0);
    QCOMPARE(m.Bg[0].BgFileName, path);
    QCOMPARE(listTexts(form), QStringList{path});
    QCOMPARE(test::child<QListWidget>(form.backgroundPage(), "BgListBox")->currentRow(), 0);
    QCOMPARE(test::child<QLineEdit>(form.backgroundPage(), "BgListEdit")->text(), path);
    for (QWidget* w : switchedControls(form))
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    QVERIFY(test::child<QAction>(&form, "DeleteSelectionMenuItem")->isEnabled());
    QVERIFY(!test::child<TImage>(form.backgroundPage(), "BgImage")->isHidden());
    QCOMPARE(test::child<TPanel>(form.backgroundPage(), "BgPanel")->text(), QString());
    QCOMPARE(test::child<TPanel>(form.backgroundPage(), "BgPanel")->color(), QColor(Qt::black));
    QCOMPARE(test::child<QComboBox>(form.backgroundPage(), "TransitionBox")->currentIndex(), 0);
}

void TestBackgroundPage::previewAtHalfSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("preview");
    QTest::addRow("200 x 150") << QSize(200, 150) << QSize(100, 75);
    // Halving is integer division in each direction: 201 / 2 = 100 and 3 / 2 = 1.
    QTest::addRow("odd sizes truncate") << QSize(201, 3) << QSize(100, 1);
    // A single pixel halves to nothing. The empty preview is accepted without a message and the
    // picture stays in the list.
    QTest::addRow("one pixel") << QSize(1, 1) << QSize(0, 0);
    // The preview is not fitted to the panel: 400 x 300 is larger than its 305 x 217, and the rest
    // is simply not seen.
    QTest::addRow("larger than the panel") << QSize(800, 600) << QSize(400, 300);
}

void TestBackgroundPage::previewAtHalfSize()
{
    QFETCH(QSize, size);
    QFETCH(QSize, preview);
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    addPicture(form, dialogs, env, "first.bmp", QSize(10, 10));
    test::child<QScrollBar>(form.backgroundPage(), "PosXBgBar")->setValue(30);
    test::child<QScrollBar>(form.backgroundPage(), "PosYBgBar")->setValue(-12);
    addPicture(form, dialogs, env, "second.bmp", size);
    // A new picture is placed at the corner.
    QCOMPARE(test::child<TImage>(form.backgroundPage(), "BgImage")->geometry(),
             QRect(QPoint(0, 0), preview));
    QVERIFY(test::child<TImage>(form.backgroundPage(), "BgImage")->stretch());
    // Selecting the first again shows it at its offset.
    test::child<QListWidget>(form.backgroundPage(), "BgListBox")->setCurrentRow(0);
    form.backgroundPage()->BgListBoxClick();
    QCOMPARE(test::child<TImage>(form.backgroundPage(), "BgImage")->geometry(),
             QRect(30, -12, 5, 5));
    test::child<QListWidget>(form.backgroundPage(), "BgListBox")->setCurrentRow(1);
    form.backgroundPage()->BgListBoxClick();
    test::child<QScrollBar>(form.backgroundPage(), "PosXBgBar")->setValue(-7);
    test::child<QScrollBar>(form.backgroundPage(), "PosYBgBar")->setValue(9);
    QCOMPARE(test::child<TImage>(form.backgroundPage(), "BgImage")->geometry(),
             QRect(QPoint(-7, 9), preview));
    QVERIFY(dialogs->messages().isEmpty());
}

void TestBackgroundPage::displayTimeOfNewPictures()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    TDesignModel& m = form.model();
    // The bar already stands at 500: the stored 5 stays and the label is untouched.
    addPicture(form, dialogs, env, "a.bmp");
    QCOMPARE(m.Bg[0].BgImgTrnTime, 5);
    QCOMPARE(test::child<QScrollBar>(form.backgroundPage(), "BgTransTimeBar")->value(), 500);
    QCOMPARE(test::child<QLabel>(form.backgroundPage(), "BgTransTimeValue")->text(),
             QStringLiteral("---"));
    QCOMPARE(m.Bg[0].BgImgSpeed, 100);
    QCOMPARE(test::child<QLabel>(form.backgroundPage(), "BgSpeedValue")->text(),
             QStringLiteral("---"));
    test::child<QScrollBar>(form.backgroundPage(), "BgTransTimeBar")->setValue(2500);
    QCOMPARE(m.Bg[0].BgImgTrnTime, 2500);
    QCOMPARE(test::child<QLabel>(form.backgroundPage(), "BgTransTimeValue")->text(),
             QStringLiteral("2500"));
    // From elsewhere the bar moves to 500 and its handler stores 500.
    addPicture(form, dialogs, env, "b.bmp");
    QCOMPARE(m.Bg[1].BgImgTrnTime, 500);
    QCOMPARE(test::child<QLabel>(form.backgroundPage(), "BgTransTimeValue")->text(),
             QStringLiteral("500"));
    QCOMPARE(m.Bg[0].BgImgTrnTime, 2500);
    // The design list carries the values as stored.
    form.CreateFileList();
    QCOMPARE(form.designList().value(QStringLiteral("BgImgTrnTime0")), QStringLiteral("2500"));
    QCOMPARE(form.designList().value(QStringLiteral("BgImgTrnTime1")), QStringLiteral("500"));
}

// The keys end in 1 because the test adds two pictures and the second is current. Each label is
// also the text expected in the design list.
void TestBackgroundPage::barsStoreAndLabel_data()
{
    QTest::addColumn<QString>("bar");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("label");
    QTest::addRow("speed") << "BgSpeedBar" << 333 << "BgImgSpeed1"
                           << "333";
    // 9 is below the bar's minimum, so 25 is both stored and shown.
    QTest::addRow("speed clamps") << "BgSpeedBar" << 9 << "BgImgSpeed1"
                                  << "25";
    QTest::addRow("display time") << "BgTransTimeBar" << 10000 << "BgImgTrnTime1"
                                  << "10000";
    QTest::addRow("x negative") << "PosXBgBar" << -12 << "BgPosX1"
                                << "-12";
    // 400 is beyond the right end of the bar, so the stored position is 306.
    QTest::addRow("x clamps") << "PosXBgBar" << 400 << "BgPosX1"
                              << "306";
    QTest::addRow("y") << "PosYBgBar" << -218 << "BgPosY1"
                       << "-218";
}

void TestBackgroundPage::barsStoreAndLabel()
{
    QFETCH(QString, bar);
    QFETCH(int, position);
    QFETCH(QString, key);
    QFETCH(QString, label);
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    addPicture(form, dialogs, env, "a.bmp");
    addPicture(form, dialogs, env, "b.bmp");
    // The bar is looked up by its object name, so the page has to give its widgets the names used
    // in the rows.
    auto* scroll = form.findChild<QScrollBar*>(bar);
    QVERIFY(scroll);
    scroll->setValue(position);
    form.CreateFileList();
    QCOMPARE(form.designList().value(key), label);
    // Only the current picture changes.
    QVERIFY(form.designList().value(key.chopped(1) + QLatin1Char('0')) != label);
    // The label's name comes from the bar's, for example BgSpeedBar gives BgSpeedValue. The
    // replacement works on a copy because replace() changes the string it is called on and bar is
    // const data of the row.
    auto* value = form.findChild<QLabel*>(
        QString(bar).replace(QStringLiteral("Bar"), QStringLiteral("Value")));
    QVERIFY(value);
    QCOMPARE(value->text(), label);
}

void TestBackgroundPage::transitionOnlyFromTheUser()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    addPicture(form, dialogs, env, "a.bmp");
    test::child<QComboBox>(form.backgroundPage(), "TransitionBox")->setCurrentIndex(9);
    QCOMPARE(form.model().Bg[0].BgTranstype, 0);
    test::child<QComboBox>(form.backgroundPage(), "TransitionBox")->setCurrentIndex(2);
    QTest::keyClick(test::child<QComboBox>(form.backgroundPage(), "TransitionBox"), Qt::Key_Down);
    QCOMPARE(test::child<QComboBox>(form.backgroundPage(), "TransitionBox")->currentIndex(), 3);
    QCOMPARE(form.model().Bg[0].BgTranstype, 3);
}

void TestBackgroundPage::limitOfTwentyFive()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    const QString path = test::writeBmp(env.file("tile.bmp"), 8, 8);
    for (int i = 0; i < 25; ++i) {
        dialogs->queueFile(path);
        test::child<QPushButton>(form.backgroundPage(), "BtnSelectBgImg")->click();
    }
    QCOMPARE(form.model().BgImgCount, 25);
    QCOMPARE(dialogs->fileDialogs().size(), 25);
    dialogs->queueFile(path);
    test::child<QPushButton>(form.backgroundPage(), "BtnSelectBgImg")->click();
    test::child<QAction>(&form, "NewImageMenuItem")->trigger();
    QCOMPARE(dialogs->fileDialogs().size(), 25);
    QCOMPARE(form.model().BgImgCount, 25);
    QCOMPARE(test::child<QListWidget>(form.backgroundPage(), "BgListBox")->count(), 25);
    QCOMPARE(form.model().BgCurrent, 24);
    QVERIFY(dialogs->messages().isEmpty());
}

// After a deletion the row stays where it is and shows the picture that moved up into it. Only
// when the last row goes does the selection step back by one: deleting row 2 of three selects row
// 1, while deleting row 1 keeps row 1, which is now p2.
void TestBackgroundPage::deleting_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("viaMenu");
    QTest::addColumn<int>("nowSelected"); // -1: none left
    QTest::addColumn<QStringList>("remaining");
    QTest::addRow("last of three") << 3 << 2 << false << 1 << QStringList{"p0.bmp", "p1.bmp"};
    QTest::addRow("middle of three") << 3 << 1 << false << 1 << QStringList{"p0.bmp", "p2.bmp"};
    QTest::addRow("first of three, by the menu")
        << 3 << 0 << true << 0 << QStringList{"p1.bmp", "p2.bmp"};
    QTest::addRow("the only one") << 1 << 0 << false << -1 << QStringList{};
    QTest::addRow("the only one, by the menu") << 1 << 0 << true << -1 << QStringList{};
}

void TestBackgroundPage::deleting()
{
    QFETCH(int, count);
    QFETCH(int, selected);
    QFETCH(bool, viaMenu);
    QFETCH(int, nowSelected);
    QFETCH(QStringList, remaining);
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    for (int i = 0; i < count; ++i)
        addPicture(form, dialogs, env, QStringLiteral("p%1.bmp").arg(i));
    test::child<QListWidget>(form.backgroundPage(), "BgListBox")->setCurrentRow(selected);
    form.backgroundPage()->BgListBoxClick();
    if (viaMenu)
        test::child<QAction>(&form, "DeleteSelectionMenuItem")->trigger();
    else
        test::child<QPushButton>(form.backgroundPage(), "BtnDeleteImg")->click();

    QVERIFY(dialogs->messages().isEmpty());
    QStringList paths;
    for (const QString& name : remaining)
        paths << env.file(name);
    const TDesignModel& m = form.model();
    QCOMPARE(listTexts(form), paths);
    QCOMPARE(m.BgImgCount, paths.size());
    for (int i = 0; i < paths.size(); ++i)
        QCOMPARE(m.Bg[i].BgFileName, paths[i]);
    QCOMPARE(test::child<QListWidget>(form.backgroundPage(), "BgListBox")->currentRow(),
             nowSelected);
    // The File page lists the design as it now is.
    QVERIFY(test::child<QPlainTextEdit>(form.filePage(), "Memo")
                ->toPlainText()
                .contains(QStringLiteral("BgImgCount=%1").arg(paths.size())));
    if (nowSelected >= 0) {
        QCOMPARE(m.BgCurrent, nowSelected);
        QVERIFY(m.BgEnabled);
        QCOMPARE(test::child<QLineEdit>(form.backgroundPage(), "BgListEdit")->text(),
                 paths[nowSelected]);
        QCOMPARE(test::child<TPanel>(form.backgroundPage(), "BgPanel")->color(), QColor(Qt::black));
        QVERIFY(!test::child<TImage>(form.backgroundPage(), "BgImage")->isHidden());
        for (QWidget* w : switchedControls(form))
            QVERIFY(w->isEnabled());
    } else {
        QVERIFY(!m.BgEnabled);
        QCOMPARE(m.BgCurrent, 0);
        QVERIFY(m.Bg[0].BgFileName.isEmpty());
        QCOMPARE(test::child<QLineEdit>(form.backgroundPage(), "BgListEdit")->text(),
                 QStringLiteral("BackGround Image List"));
        QCOMPARE(test::child<TPanel>(form.backgroundPage(), "BgPanel")->text(),
                 QStringLiteral("No BackGround Selected....."));
        QCOMPARE(test::child<TPanel>(form.backgroundPage(), "BgPanel")->color(),
                 TPanel::buttonFace());
        QVERIFY(test::child<TImage>(form.backgroundPage(), "BgImage")->isHidden());
        for (QWidget* w : switchedControls(form))
            QVERIFY(!w->isEnabled());
        QVERIFY(!test::child<QAction>(&form, "DeleteSelectionMenuItem")->isEnabled());
        QVERIFY(test::child<QPushButton>(form.backgroundPage(), "BtnSelectBgImg")->isEnabled());
        form.CreateFileList();
        QCOMPARE(form.designList().value(QStringLiteral("BgEnabled")), QStringLiteral("false"));
    }
}

void TestBackgroundPage::movedDownPictureKeepsItsSettings()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    const QString p0 = addPicture(form, dialogs, env, "p0.bmp");
    setThroughControls(form, 40, 900, 5, -3, 4, true, true, true);
    const QString p1 = addPicture(form, dialogs, env, "p1.bmp", QSize(60, 20));
    setThroughControls(form, 250, 7000, 9, -12, 200, true, true, false);
    const QString p2 = addPicture(form, dialogs, env, "p2.bmp");
    setThroughControls(form, 480, 600, 1, 306, -218, false, false, false);

    test::child<QListWidget>(form.backgroundPage(), "BgListBox")->setCurrentRow(0);
    form.backgroundPage()->BgListBoxClick();
    test::child<QPushButton>(form.backgroundPage(), "BtnDeleteImg")->click();

    const BgPicture& moved = form.model().Bg[0];
    QCOMPARE(moved.BgFileName, p1);
    QCOMPARE(moved.BgImgSpeed, 250);
    QCOMPARE(moved.BgImgTrnTime, 7000);
    QCOMPARE(moved.BgTranstype, 9);
    QCOMPARE(moved.BgPosX, -12);
    QCOMPARE(moved.BgPosY, 200);
    QVERIFY(moved.BgTiled);
    QVERIFY(moved.BgMoved);
    QVERIFY(!moved.BgHV);
    const Shown s = shown(form);
    QCOMPARE(s.file, p1);
    QCOMPARE(s.speed, 250);
    QCOMPARE(s.time, 7000);
    QCOMPARE(s.transition, 9);
    QCOMPARE(s.x, -12);
    QCOMPARE(s.y, 200);
    QVERIFY(s.tiled);
    QVERIFY(s.moved);
    QVERIFY(!s.h);
    QVERIFY(test::child<QRadioButton>(form.backgroundPage(), "RadV")->isChecked());
    QVERIFY(test::child<QRadioButton>(form.backgroundPage(), "RadH")->isEnabled());
    QCOMPARE(test::child<TImage>(form.backgroundPage(), "BgImage")->geometry(),
             QRect(-12, 200, 30, 10));
    QCOMPARE(test::child<QLabel>(form.backgroundPage(), "PosXBgValue")->text(),
             QStringLiteral("-12"));
    // The picture after it moved down as well, the vacated place is cleared.
    QCOMPARE(form.model().Bg[1].BgFileName, p2);
    QCOMPARE(form.model().Bg[1].BgPosX, 306);
    QCOMPARE(form.model().Bg[1].BgImgSpeed, 480);
    QVERIFY(form.model().Bg[2].BgFileName.isEmpty());
    QVERIFY(!listTexts(form).contains(p0));
}

// The new picture gets index 1 in the first row and index 0 in the second, where deletion has
// emptied the page. Neither the previous picture nor a reused place may pass on its tiling.
void TestBackgroundPage::newPictureStartsUntiled_data()
{
    QTest::addColumn<bool>("deleteFirst");
    QTest::addRow("after a tiled picture") << false;
    QTest::addRow("after deleting a tiled picture") << true;
}

void TestBackgroundPage::newPictureStartsUntiled()
{
    QFETCH(bool, deleteFirst);
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    addPicture(form, dialogs, env, "tiled.bmp");
    setThroughControls(form, 100, 500, 0, 0, 0, true, true, true);
    QVERIFY(test::child<QRadioButton>(form.backgroundPage(), "RadH")->isChecked() &&
            test::child<QRadioButton>(form.backgroundPage(), "RadH")->isEnabled());
    if (deleteFirst)
        test::child<QPushButton>(form.backgroundPage(), "BtnDeleteImg")->click();
    addPicture(form, dialogs, env, "new.bmp");
    const BgPicture& p = form.model().Bg[form.model().BgCurrent];
    QVERIFY(!p.BgTiled && !p.BgMoved && !p.BgHV);
    QVERIFY(!test::child<QCheckBox>(form.backgroundPage(), "ChkTiled")->isChecked());
    QVERIFY(test::child<QRadioButton>(form.backgroundPage(), "RadStraight")->isChecked());
    QVERIFY(!test::child<QRadioButton>(form.backgroundPage(), "RadMoved")->isChecked());
    QVERIFY(test::child<QRadioButton>(form.backgroundPage(), "RadV")->isChecked());
    QVERIFY(!test::child<QRadioButton>(form.backgroundPage(), "RadH")->isChecked());
    for (QRadioButton* r : {test::child<QRadioButton>(form.backgroundPage(), "RadStraight"),
                            test::child<QRadioButton>(form.backgroundPage(), "RadMoved"),
                            test::child<QRadioButton>(form.backgroundPage(), "RadH"),
                            test::child<QRadioButton>(form.backgroundPage(), "RadV")})
        QVERIFY(!r->isEnabled());
    QVERIFY(test::child<QCheckBox>(form.backgroundPage(), "ChkTiled")->isEnabled());
}

void TestBackgroundPage::tilingControls()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    addPicture(form, dialogs, env, "a.bmp");
    const BgPicture& p = form.model().Bg[0];
    test::child<QCheckBox>(form.backgroundPage(), "ChkTiled")->click();
    QVERIFY(p.BgTiled && !p.BgMoved && !p.BgHV);
    QVERIFY(test::child<QRadioButton>(form.backgroundPage(), "RadStraight")->isEnabled() &&
            test::child<QRadioButton>(form.backgroundPage(), "RadMoved")->isEnabled());
    QVERIFY(!test::child<QRadioButton>(form.backgroundPage(), "RadH")->isEnabled() &&
            !test::child<QRadioButton>(form.backgroundPage(), "RadV")->isEnabled());
    test::child<QRadioButton>(form.backgroundPage(), "RadMoved")->click();
    QVERIFY(p.BgMoved);
    QVERIFY(test::child<QRadioButton>(form.backgroundPage(), "RadH")->isEnabled() &&
            test::child<QRadioButton>(form.backgroundPage(), "RadV")->isEnabled());
    test::child<QRadioButton>(form.backgroundPage(), "RadH")->click();
    QVERIFY(p.BgHV);
    // Untiling keeps the layout flags but disables all four.
    test::child<QCheckBox>(form.backgroundPage(), "ChkTiled")->click();
    QVERIFY(!p.BgTiled && p.BgMoved && p.BgHV);
    for (QRadioButton* r : {test::child<QRadioButton>(form.backgroundPage(), "RadStraight"),
                            test::child<QRadioButton>(form.backgroundPage(), "RadMoved"),
                            test::child<QRadioButton>(form.backgroundPage(), "RadH"),
                            test::child<QRadioButton>(form.backgroundPage(), "RadV")})
        QVERIFY(!r->isEnabled());
    test::child<QCheckBox>(form.backgroundPage(), "ChkTiled")->click();
    test::child<QRadioButton>(form.backgroundPage(), "RadStraight")->click();
    QVERIFY(p.BgTiled && !p.BgMoved && p.BgHV);
    QVERIFY(!test::child<QRadioButton>(form.backgroundPage(), "RadH")->isEnabled());
    QVERIFY(!form.backgroundPage()->tiledUpdating());
}

void TestBackgroundPage::failedAddChangesNothing()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    const QString good = addPicture(form, dialogs, env, "good.bmp", QSize(80, 60));
    addPicture(form, dialogs, env, "other.bmp");
    test::child<QListWidget>(form.backgroundPage(), "BgListBox")->setCurrentRow(0);
    form.backgroundPage()->BgListBoxClick();
    test::child<QScrollBar>(form.backgroundPage(), "PosXBgBar")->setValue(11);
    const QString bad = env.file("bad.bmp");
    QVERIFY(test::writeFile(bad, "GIF89a"));
    dialogs->queueFile(bad);
    test::child<QPushButton>(form.backgroundPage(), "BtnSelectBgImg")->click();
    QCOMPARE(dialogs->messageTexts(), QStringList{kMissing});
    QCOMPARE(dialogs->messages().first().title, QStringLiteral("Tessaloom Error"));
    QCOMPARE(dialogs->messages().first().icon, MsgIcon::Stop);
    const TDesignModel& m = form.model();
    QCOMPARE(m.BgImgCount, 2);
    QCOMPARE(test::child<QListWidget>(form.backgroundPage(), "BgListBox")->count(), 2);
    QCOMPARE(m.BgCurrent, 0);
    QVERIFY(m.Bg[2].BgFileName.isEmpty());
    // The panel stays black and shows the picture it showed.
    QCOMPARE(test::child<TPanel>(form.backgroundPage(), "BgPanel")->color(), QColor(Qt::black));
    QCOMPARE(test::child<TPanel>(form.backgroundPage(), "BgPanel")->text(), QString());
    QCOMPARE(test::child<TImage>(form.backgroundPage(), "BgImage")->geometry(),
             QRect(11, 0, 40, 30));
    // Edits still go to the selected picture.
    test::child<QScrollBar>(form.backgroundPage(), "PosYBgBar")->setValue(5);
    QCOMPARE(m.Bg[0].BgPosY, 5);
    QCOMPARE(m.Bg[0].BgFileName, good);
}

void TestBackgroundPage::selectingLoadsItsPicture()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    test::child<QTabWidget>(&form, "PageControl")->setCurrentWidget(form.backgroundPage());
    addPicture(form, dialogs, env, "red.bmp");
    test::child<QScrollBar>(form.backgroundPage(), "BgSpeedBar")->setValue(30);
    const QString blue =
        test::writeBmp(env.file("blue.bmp"), 20, 10, 24, [](int, int) { return QColor(Qt::blue); });
    dialogs->queueFile(blue);
    test::child<QPushButton>(form.backgroundPage(), "BtnSelectBgImg")->click();
    test::child<QScrollBar>(form.backgroundPage(), "BgSpeedBar")->setValue(470);
    // A click on the first entry, then the keyboard back down.
    const QRect first =
        test::child<QListWidget>(form.backgroundPage(), "BgListBox")
            ->visualItemRect(test::child<QListWidget>(form.backgroundPage(), "BgListBox")->item(0));
    QTest::mouseClick(test::child<QListWidget>(form.backgroundPage(), "BgListBox")->viewport(),
                      Qt::LeftButton, {}, first.center());
    QCOMPARE(form.model().BgCurrent, 0);
    QCOMPARE(test::child<QScrollBar>(form.backgroundPage(), "BgSpeedBar")->value(), 30);
    QCOMPARE(test::child<TImage>(form.backgroundPage(), "BgImage")->picture().size(),
             QSize(40, 30));
    QTest::keyClick(test::child<QListWidget>(form.backgroundPage(), "BgListBox"), Qt::Key_Down);
    QCOMPARE(form.model().BgCurrent, 1);
    QCOMPARE(test::child<QScrollBar>(form.backgroundPage(), "BgSpeedBar")->value(), 470);
    QCOMPARE(QColor(test::child<TImage>(form.backgroundPage(), "BgImage")->picture().pixel(3, 3)),
             QColor(Qt::blue));
    QCOMPARE(test::child<TImage>(form.backgroundPage(), "BgImage")->size(), QSize(10, 5));
    // Selecting passes through the disabled page, yet the list keeps the
    // keyboard: arrow keys typed into the window walk on through the list.
    addPicture(form, dialogs, env, "third.bmp");
    test::child<QListWidget>(form.backgroundPage(), "BgListBox")->setCurrentRow(0);
    form.backgroundPage()->BgListBoxClick();
    form.activateWindow();
    test::child<QListWidget>(form.backgroundPage(), "BgListBox")->setFocus();
    QVERIFY(QTest::qWaitFor(
        [&] { return test::child<QListWidget>(form.backgroundPage(), "BgListBox")->hasFocus(); }));
    QTest::keyClick(form.windowHandle(), Qt::Key_Down);
    QTest::keyClick(form.windowHandle(), Qt::Key_Down);
    QCOMPARE(form.model().BgCurrent, 2);
    QVERIFY(test::child<QListWidget>(form.backgroundPage(), "BgListBox")->hasFocus());
    QVERIFY(dialogs->messages().isEmpty());
}

// A missing picture is removed and the one that takes its row is tried next. With 1 and 2 gone, p1
// fails, p2 moves to row 1 and fails, then p3 moves to row 1 and loads. With 2 and 3 gone no later
// picture is left, so the selection steps back to p1 in row 1.
void TestBackgroundPage::missingFilesRemovedOnSelection_data()
{
    QTest::addColumn<QList<int>>("gone");
    QTest::addColumn<int>("select");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<int>("nowSelected");
    QTest::addRow("one deleted from disk")
        << QList<int>{1} << 1 << QStringList{"p0.bmp", "p2.bmp", "p3.bmp"} << 1;
    QTest::addRow("a run of them") << QList<int>{1, 2} << 1 << QStringList{"p0.bmp", "p3.bmp"} << 1;
    QTest::addRow("the run reaches the end")
        << QList<int>{2, 3} << 2 << QStringList{"p0.bmp", "p1.bmp"} << 1;
    // When no file is left the removal runs until the list is empty, and the page returns to its
    // state without a picture.
    QTest::addRow("all of them") << QList<int>{0, 1, 2, 3} << 0 << QStringList{} << -1;
}

void TestBackgroundPage::missingFilesRemovedOnSelection()
{
    QFETCH(QList<int>, gone);
    QFETCH(int, select);
    QFETCH(QStringList, remaining);
    QFETCH(int, nowSelected);
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    for (int i = 0; i < 4; ++i) {
        addPicture(form, dialogs, env, QStringLiteral("p%1.bmp").arg(i));
        test::child<QScrollBar>(form.backgroundPage(), "BgSpeedBar")->setValue(50 + i);
    }
    for (int i : gone)
        QVERIFY(QFile::remove(env.file(QStringLiteral("p%1.bmp").arg(i))));
    test::child<QListWidget>(form.backgroundPage(), "BgListBox")->setCurrentRow(select);
    form.backgroundPage()->BgListBoxClick();
    // The ones after a missing picture are tried in turn, each reported once.
    QCOMPARE(dialogs->messageTexts(), QStringList(gone.size(), kMissing));
    QStringList paths;
    for (const QString& name : remaining)
        paths << env.file(name);
    QCOMPARE(listTexts(form), paths);
    QCOMPARE(form.model().BgImgCount, paths.size());
    QCOMPARE(test::child<QListWidget>(form.backgroundPage(), "BgListBox")->currentRow(),
             nowSelected);
    if (nowSelected >= 0) {
        const int original = QFileInfo(paths[nowSelected]).baseName().mid(1).toInt();
        QCOMPARE(test::child<QScrollBar>(form.backgroundPage(), "BgSpeedBar")->value(),
                 50 + original);
        QVERIFY(form.model().BgEnabled);
    } else {
        QVERIFY(!form.model().BgEnabled);
        QCOMPARE(test::child<TPanel>(form.backgroundPage(), "BgPanel")->text(),
                 QStringLiteral("No BackGround Selected....."));
    }
}

void TestBackgroundPage::openingSavedDesignRestoresPage()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    const QString design = env.file("backgrounds.tlm");
    QStringList paths;
    {
        TConfigForm form;
        form.FormShow();
        paths << addPicture(form, dialogs, env, "p0.bmp", QSize(200, 150));
        setThroughControls(form, 40, 900, 5, -3, 4, true, true, true);
        paths << addPicture(form, dialogs, env, "p1.bmp");
        setThroughControls(form, 250, 7000, 9, -12, 200, true, false, false);
        dialogs->queueFile(design);
        form.filePage()->SaveFileBtnClick();
    }
    TConfigForm form;
    form.FormShow();
    form.openDesignFile(design);
    QVERIFY(dialogs->messages().isEmpty());
    const TDesignModel& m = form.model();
    QCOMPARE(m.BgImgCount, 2);
    QVERIFY(m.BgEnabled);
    QCOMPARE(m.BgCurrent, 0);
    QCOMPARE(listTexts(form), paths);
    QCOMPARE(test::child<QListWidget>(form.backgroundPage(), "BgListBox")->currentRow(), 0);
    QCOMPARE(test::child<QLineEdit>(form.backgroundPage(), "BgListEdit")->text(), paths[0]);
    const Shown s = shown(form);
    QCOMPARE(s.speed, 40);
    QCOMPARE(s.time, 900);
    QCOMPARE(s.transition, 5);
    QCOMPARE(s.x, -3);
    QCOMPARE(s.y, 4);
    QVERIFY(s.tiled && s.moved && s.h);
    QVERIFY(test::child<QRadioButton>(form.backgroundPage(), "RadH")->isEnabled());
    QCOMPARE(test::child<TImage>(form.backgroundPage(), "BgImage")->geometry(),
             QRect(-3, 4, 100, 75));
    QCOMPARE(test::child<TPanel>(form.backgroundPage(), "BgPanel")->color(), QColor(Qt::black));
    for (QWidget* w : switchedControls(form))
        QVERIFY(w->isEnabled());
    QCOMPARE(m.Bg[1].BgImgTrnTime, 7000);
    QVERIFY(m.Bg[1].BgTiled && !m.Bg[1].BgMoved);
    test::child<QListWidget>(form.backgroundPage(), "BgListBox")->setCurrentRow(1);
    form.backgroundPage()->BgListBoxClick();
    QCOMPARE(shown(form).y, 200);
    QVERIFY(!test::child<QRadioButton>(form.backgroundPage(), "RadH")->isEnabled());
}

void TestBackgroundPage::openingDesignWithMissingPictures()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    const QString design = env.file("backgrounds.tlm");
    {
        TConfigForm form;
        form.FormShow();
        for (int i = 0; i < 3; ++i)
            addPicture(form, dialogs, env, QStringLiteral("p%1.bmp").arg(i));
        dialogs->queueFile(design);
        form.filePage()->SaveFileBtnClick();
    }
    QVERIFY(QFile::remove(env.file("p0.bmp")));
    QVERIFY(QFile::remove(env.file("p1.bmp")));
    TConfigForm form;
    form.FormShow();
    form.openDesignFile(design);
    QCOMPARE(dialogs->messageTexts(), (QStringList{kMissing, kMissing}));
    QCOMPARE(listTexts(form), QStringList{env.file("p2.bmp")});
    QCOMPARE(form.model().BgImgCount, 1);
    QCOMPARE(form.model().Bg[0].BgFileName, env.file("p2.bmp"));
    QVERIFY(form.model().BgEnabled);
    QVERIFY(test::child<QPushButton>(form.backgroundPage(), "BtnDeleteImg")->isEnabled());
}

void TestBackgroundPage::pageWithoutPicturesShowsNoneOfTheOld_data()
{
    QTest::addColumn<QString>("how"); // none, counted, gone, deleted
    QTest::addRow("design without pictures") << "none";
    QTest::addRow("pictures off, three counted") << "counted";
    QTest::addRow("design whose only picture is gone") << "gone";
    QTest::addRow("only picture deleted") << "deleted";
}

void TestBackgroundPage::pageWithoutPicturesShowsNoneOfTheOld()
{
    QFETCH(QString, how);
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    form.FormShow();
    TBackgroundPage* page = form.backgroundPage();
    addPicture(form, dialogs, env, "old.bmp");
    setThroughControls(form, 250, 7000, 2, -12, 30, true, true, false);
    QCOMPARE(test::child<QComboBox>(page, "TransitionBox")->currentText(),
             QStringLiteral("Right to Left"));
    QCOMPARE(test::child<QLabel>(page, "PosXBgValue")->text(), QStringLiteral("-12"));

    if (how == QLatin1String("deleted")) {
        test::child<QPushButton>(page, "BtnDeleteImg")->click();
    } else {
        TConfigForm writer;
        if (how == QLatin1String("counted")) {
            writer.model().BgImgCount = 3;
        } else if (how == QLatin1String("gone")) {
            writer.model().BgEnabled = true;
            writer.model().BgImgCount = 1;
            writer.model().Bg[0].BgFileName = env.file("gone.bmp");
        }
        writer.CreateFileList();
        const QString design = env.file("second.tlm");
        writer.designList().saveToFile(design);
        form.openDesignFile(design);
    }
    QCOMPARE(dialogs->messageTexts(),
             how == QLatin1String("gone") ? QStringList{kMissing} : QStringList());

    const TDesignModel& m = form.model();
    QVERIFY(!m.BgEnabled);
    QCOMPARE(m.BgImgCount, how == QLatin1String("counted") ? 3 : 0);
    QCOMPARE(test::child<QListWidget>(page, "BgListBox")->count(), 0);
    QCOMPARE(test::child<QLineEdit>(page, "BgListEdit")->text(),
             QStringLiteral("BackGround Image List"));
    QCOMPARE(test::child<QComboBox>(page, "TransitionBox")->currentIndex(), -1);
    QCOMPARE(test::child<QScrollBar>(page, "BgSpeedBar")->value(), 100);
    QCOMPARE(test::child<QScrollBar>(page, "BgTransTimeBar")->value(), 500);
    QCOMPARE(test::child<QScrollBar>(page, "PosXBgBar")->value(), 0);
    QCOMPARE(test::child<QScrollBar>(page, "PosYBgBar")->value(), 0);
    for (QLabel* label :
         {test::child<QLabel>(page, "BgSpeedValue"), test::child<QLabel>(page, "BgTransTimeValue"),
          test::child<QLabel>(page, "PosXBgValue"), test::child<QLabel>(page, "PosYBgValue")})
        QCOMPARE(label->text(), QStringLiteral("---"));
    QVERIFY(!test::child<QCheckBox>(page, "ChkTiled")->isChecked());
    QVERIFY(test::child<QRadioButton>(page, "RadStraight")->isChecked());
    QVERIFY(test::child<QRadioButton>(page, "RadH")->isChecked());
    for (QWidget* w : switchedControls(form))
        QVERIFY(!w->isEnabled());
    for (QWidget* w :
         {test::child<QRadioButton>(page, "RadStraight"),
          test::child<QRadioButton>(page, "RadMoved"), test::child<QRadioButton>(page, "RadH"),
          test::child<QRadioButton>(page, "RadV")})
        QVERIFY(!w->isEnabled());
    QCOMPARE(test::child<TPanel>(page, "BgPanel")->text(),
             QStringLiteral("No BackGround Selected....."));
    // The quiet return of the bars stored nothing for the old picture's place.
    if (how == QLatin1String("counted"))
        QCOMPARE(m.Bg[0].BgImgSpeed, 250);
}

void TestBackgroundPage::listShowsWholeRows()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    QVERIFY(showBackgroundPage(form));
    QVERIFY(QDir().mkpath(env.file("a_rather_long_folder_of_holiday_pictures")));
    QStringList paths;
    for (int i = 0; i < 5; ++i)
        paths << addPicture(
            form, dialogs, env,
            QStringLiteral("a_rather_long_folder_of_holiday_pictures/beach%1.bmp").arg(i));
    QListWidget* list = test::child<QListWidget>(form.backgroundPage(), "BgListBox");
    QCOMPARE(listTexts(form), paths);
    list->scrollToTop();
    // Entries are laid out on the next pass of the event loop.
    QTRY_VERIFY(list->visualItemRect(list->item(0)).isValid());
    const QRect room = list->viewport()->rect();
    int whole = 0;
    for (int row = 0; row < list->count(); ++row) {
        const QRect entry = list->visualItemRect(list->item(row));
        const bool inside = entry.top() >= room.top() && entry.bottom() <= room.bottom();
        // No entry shows cut at the bottom.
        QVERIFY(inside || !entry.intersects(room));
        whole += inside ? 1 : 0;
        // The text is cut to the list's width, not scrolled sideways.
        QVERIFY(entry.right() <= room.right());
    }
    QVERIFY2(whole >= 3, qPrintable(QString::number(whole)));
    QVERIFY(!list->horizontalScrollBar()->isVisible());
    QCOMPARE(list->textElideMode(), Qt::ElideMiddle);
    for (int row = 0; row < list->count(); ++row)
        QCOMPARE(list->item(row)->toolTip(), paths[row]);
    // The list still fits above the transition box.
    QVERIFY(list->geometry().bottom() <
            test::child<QComboBox>(form.backgroundPage(), "TransitionBox")->geometry().top());
}

// A long path shows its file name whole; the cut falls in the folders.
void TestBackgroundPage::longPathKeepsItsFileName()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    QVERIFY(showBackgroundPage(form));
    const QString folder = QStringLiteral("Pictures/holidays/two thousand twenty seven");
    QVERIFY(QDir().mkpath(env.file(folder)));
    const QStringList names = {"IMG_20270101_123456.bmp", "IMG_1.bmp"};
    for (const QString& name : names)
        addPicture(form, dialogs, env, folder + "/" + name);
    QListWidget* list = test::child<QListWidget>(form.backgroundPage(), "BgListBox");
    QTRY_VERIFY(list->visualItemRect(list->item(1)).isValid());
    auto* delegate = dynamic_cast<TPathItemDelegate*>(list->itemDelegate());
    QVERIFY(delegate);
    QStringList shown;
    for (int row = 0; row < 2; ++row) {
        QStyleOptionViewItem option;
        option.initFrom(list->viewport());
        option.widget = list;
        option.rect = list->visualItemRect(list->item(row));
        option.fontMetrics = list->fontMetrics();
        shown << delegate->shownText(option, list->model()->index(row, 0));
        QVERIFY(list->fontMetrics().horizontalAdvance(shown.last()) <= option.rect.width());
        // The name whole, at the end, the path it ends cut before it.
        QVERIFY2(shown.last().endsWith(names[row]), qPrintable(shown.last()));
        QVERIFY2(shown.last() != env.file(folder + "/" + names[row]), qPrintable(shown.last()));
    }
    // A short name leaves room for the start of the path and the cut in it.
    QVERIFY2(shown[1].startsWith(QStringLiteral("/")), qPrintable(shown[1]));
    QVERIFY2(shown[1].endsWith(QStringLiteral("…/IMG_1.bmp")) ||
                 (shown[1].contains(QStringLiteral("…")) &&
                  shown[1].endsWith(QStringLiteral("/IMG_1.bmp"))),
             qPrintable(shown[1]));
}

void TestBackgroundPage::pathElision_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("room"); // in widths of "x"
    QTest::addColumn<QString>("nameShown");
    QTest::addRow("fits") << "/a/b.bmp" << 40 << "/a/b.bmp";
    QTest::addRow("cut in the folders")
        << "/home/user/Pictures/IMG_20270101_123456.bmp" << 34 << "/IMG_20270101_123456.bmp";
    QTest::addRow("name longer than the room")
        << "/home/user/IMG_20270101_123456_and_more_of_it.bmp" << 12 << "";
    QTest::addRow("no folder") << "IMG_20270101_123456_and_more_of_it.bmp" << 12 << "";
}

void TestBackgroundPage::pathElision()
{
    QFETCH(QString, path);
    QFETCH(int, room);
    QFETCH(QString, nameShown);
    const QFontMetrics metrics(QFont(QStringLiteral("Monospace"), 9));
    const int width = room * metrics.horizontalAdvance(QLatin1Char('x'));
    const QString shown = elidePathKeepingName(path, metrics, width);
    QVERIFY2(metrics.horizontalAdvance(shown) <= width, qPrintable(shown));
    if (metrics.horizontalAdvance(path) <= width) {
        QCOMPARE(shown, path);
    } else if (!nameShown.isEmpty()) {
        QVERIFY2(shown.endsWith(nameShown), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("…")), qPrintable(shown));
    } else {
        // Only the name is left, cut in its middle: its start and its end show.
        QVERIFY2(shown.contains(QStringLiteral("…")), qPrintable(shown));
        QVERIFY2(shown.endsWith(QStringLiteral(".bmp")), qPrintable(shown));
        QVERIFY2(shown.startsWith(QStringLiteral("IMG")), qPrintable(shown));
    }
}

// The Size box is the picture's like every other setting: off without
// pictures, each picture showing its own, a new one as placed.
void TestBackgroundPage::scaleBoxFollowsThePictures()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    QComboBox* box = test::child<QComboBox>(form.backgroundPage(), "ScaleBox");
    QVERIFY(box);
    QCOMPARE(box, form.findChild<QComboBox*>(QStringLiteral("ScaleBox")));
    QCOMPARE(box->count(), 3);
    QCOMPARE(box->itemText(0), QStringLiteral("As placed"));
    QCOMPARE(box->itemText(1), QStringLiteral("Fit"));
    QCOMPARE(box->itemText(2), QStringLiteral("Fill"));
    QVERIFY(!box->isEnabled());
    QCOMPARE(box->currentIndex(), 0);

    addPicture(form, dialogs, env, "a.bmp");
    QVERIFY(box->isEnabled());
    chooseScale(form, TPictureScale::Fill);
    QCOMPARE(form.model().Bg[0].BgScale, TPictureScale::Fill);
    addPicture(form, dialogs, env, "b.bmp");
    QCOMPARE(box->currentIndex(), 0);
    QCOMPARE(form.model().Bg[1].BgScale, TPictureScale::AsPlaced);
    chooseScale(form, TPictureScale::Fit);
    // Set from code, as selecting a picture sets it, the box stores nothing.
    box->setCurrentIndex(0);
    QCOMPARE(form.model().Bg[1].BgScale, TPictureScale::Fit);

    test::child<QListWidget>(form.backgroundPage(), "BgListBox")->setCurrentRow(0);
    form.backgroundPage()->BgListBoxClick();
    QCOMPARE(box->currentIndex(), 2);
    test::child<QListWidget>(form.backgroundPage(), "BgListBox")->setCurrentRow(1);
    form.backgroundPage()->BgListBoxClick();
    QCOMPARE(box->currentIndex(), 1);

    // The second moves down with its scale when the first goes.
    test::child<QListWidget>(form.backgroundPage(), "BgListBox")->setCurrentRow(0);
    form.backgroundPage()->BtnDeleteImgClick();
    QCOMPARE(form.model().Bg[0].BgScale, TPictureScale::Fit);
    QCOMPARE(box->currentIndex(), 1);
    form.backgroundPage()->BtnDeleteImgClick();
    QVERIFY(!box->isEnabled());
    QCOMPARE(box->currentIndex(), 0);
    QVERIFY(dialogs->messages().isEmpty());
}

void TestBackgroundPage::scaledPreview_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QRect>("preview");
    // Scaled into the 305 x 217 panel as a screen shows it.
    QTest::addRow("landscape, fit")
        << QSize(200, 150) << int(TPictureScale::Fit) << QRect(8, 0, 289, 217);
    QTest::addRow("landscape, fill")
        << QSize(200, 150) << int(TPictureScale::Fill) << QRect(0, -6, 305, 229);
    QTest::addRow("portrait, fit")
        << QSize(30, 60) << int(TPictureScale::Fit) << QRect(98, 0, 109, 217);
    QTest::addRow("portrait, fill")
        << QSize(30, 60) << int(TPictureScale::Fill) << QRect(0, -196, 305, 610);
    QTest::addRow("one pixel, fit")
        << QSize(1, 1) << int(TPictureScale::Fit) << QRect(44, 0, 217, 217);
}

void TestBackgroundPage::scaledPreview()
{
    QFETCH(QSize, size);
    QFETCH(int, scale);
    QFETCH(QRect, preview);
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    TBackgroundPage* page = form.backgroundPage();
    addPicture(form, dialogs, env, "scaled.bmp", size);
    test::child<QScrollBar>(page, "PosXBgBar")->setValue(20);
    test::child<QScrollBar>(page, "PosYBgBar")->setValue(-10);
    chooseScale(form, TPictureScale(scale));
    QCOMPARE(test::child<TImage>(page, "BgImage")->geometry(), preview);
    QVERIFY(test::child<TImage>(page, "BgImage")->stretch());
    QVERIFY(test::child<TImage>(page, "BgImage")->smooth());
    // A scaled picture is centred whatever its offset; the offset is kept.
    test::child<QScrollBar>(page, "PosXBgBar")->setValue(-40);
    QCOMPARE(test::child<TImage>(page, "BgImage")->geometry(), preview);
    QCOMPARE(form.model().Bg[0].BgPosX, -40);
    // Selected again, it shows scaled.
    test::child<QListWidget>(page, "BgListBox")->setCurrentRow(0);
    page->BgListBoxClick();
    QCOMPARE(test::child<TImage>(page, "BgImage")->geometry(), preview);
    // As placed again: at its offset, at half size.
    chooseScale(form, TPictureScale::AsPlaced);
    QCOMPARE(test::child<TImage>(page, "BgImage")->geometry(),
             QRect(-40, -10, size.width() / 2, size.height() / 2));
    QCOMPARE(form.model().Bg[0].BgScale, TPictureScale::AsPlaced);
    QVERIFY(!test::child<TImage>(page, "BgImage")->smooth());
    QVERIFY(dialogs->messages().isEmpty());
}

void TestBackgroundPage::scaleSurvivesSaveAndOpen()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    const QString design = env.file("scaled.tlm");
    {
        TConfigForm form;
        form.FormShow();
        addPicture(form, dialogs, env, "p0.bmp", QSize(200, 150));
        chooseScale(form, TPictureScale::Fill);
        addPicture(form, dialogs, env, "p1.bmp");
        addPicture(form, dialogs, env, "p2.bmp");
        chooseScale(form, TPictureScale::Fit);
        dialogs->queueFile(design);
        form.filePage()->SaveFileBtnClick();
    }
    const QByteArray saved = test::readFile(design);
    QVERIFY(saved.contains("BgHV0=false\r\nBgScale0=Fill\r\nBgImgSpeed1="));
    QVERIFY(saved.contains("BgHV1=false\r\nBgImgSpeed2="));
    QVERIFY(saved.contains("BgHV2=false\r\nBgScale2=Fit\r\nBgImgCount=3"));
    TConfigForm form;
    form.FormShow();
    form.openDesignFile(design);
    QVERIFY(dialogs->messages().isEmpty());
    QCOMPARE(form.model().Bg[0].BgScale, TPictureScale::Fill);
    QCOMPARE(form.model().Bg[1].BgScale, TPictureScale::AsPlaced);
    QCOMPARE(form.model().Bg[2].BgScale, TPictureScale::Fit);
    QCOMPARE(test::child<QComboBox>(form.backgroundPage(), "ScaleBox")->currentIndex(), 2);
    QCOMPARE(test::child<TImage>(form.backgroundPage(), "BgImage")->geometry(),
             QRect(0, -6, 305, 229));
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestBackgroundPage)
#include "tst_backgroundpage.moc"
