// The Image page: choosing a logo and a mask, the size bars, the sub-tabs and
// the logo restored from a design.
#include "app/configform.h"
#include "app/filepage.h"
#include "editor/imagepage.h"
#include "editor/timage.h"
#include "editor/tpanel.h"
#include "tests/scripteddialogs.h"
#include "tests/testsupport.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

using namespace tlm;

namespace {
// Tests drive a real configuration form's Image page, with scripted dialogs standing in for the
// user's answers. Answers are queued before the click that opens a dialog, and afterwards the
// design model, the preview widgets and the recorded messages are compared. The tests build their
// own environment, dialogs and form, in that order, so no state passes between them and the form
// is destroyed first. Expected positions come from centring in the 361 x 217 panel: left is 361/2
// - width/2 and top is 217/2 - height/2, with both halves truncated. Restore tests write a design
// to disk and open it again, to show what survives the round trip.
QColor stripes(int x, int)
{
    return x % 2 ? QColor(Qt::red) : QColor(Qt::blue);
}

void chooseLogo(TConfigForm& form, ScopedScriptedDialogs& dialogs, const QString& path)
{
    test::child<QTabWidget>(form.imagePage(), "ImageControl")
        ->setCurrentWidget(test::child<QWidget>(form.imagePage(), "Logo"));
    dialogs->queueFile(path);
    test::child<QPushButton>(form.imagePage(), "ImageLoadBtn")->click();
}

void chooseMask(TConfigForm& form, ScopedScriptedDialogs& dialogs, const QString& path)
{
    test::child<QTabWidget>(form.imagePage(), "ImageControl")
        ->setCurrentWidget(test::child<QWidget>(form.imagePage(), "Mask"));
    dialogs->queueFile(path);
    test::child<QPushButton>(form.imagePage(), "ImageLoadBtn")->click();
}
} // namespace

class TestImagePage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startState();
    void choosingALogo_data();
    void choosingALogo();
    void choosingAPhotoLogo_data();
    void choosingAPhotoLogo();
    void barsResizeAndRecentre_data();
    void barsResizeAndRecentre();
    void resetRestoresNaturalSizeAndMaskFollows();
    void maskTakesTheLogosDrawnSize();
    void maskCheckBoxStoresFlagKeepsFile();
    void subTabsRelabelTheChooseCommand();
    void maskBeforeLogoIsRefused();
    void unusableFiles_data();
    void unusableFiles();
    void failedLogoKeepsPreviousPicture();
    void failedMaskClearsFlag();
    void cancelChangesNothing();
    void openingSavedDesignRestoresPage();
    void restoringMissingLogoReports();
    void openingOverAnotherDesignStartsClean_data();
    void openingOverAnotherDesignStartsClean();
    void designWithoutLogoAtStartRefusesMask_data();
    void designWithoutLogoAtStartRefusesMask();
};

void TestImagePage::startState()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    QCOMPARE(test::child<QTabWidget>(form.imagePage(), "ImageControl")->currentWidget(),
             test::child<QWidget>(form.imagePage(), "Logo"));
    QCOMPARE(test::child<QTabWidget>(form.imagePage(), "ImageControl")->tabText(0),
             QStringLiteral("Logo"));
    QCOMPARE(test::child<QTabWidget>(form.imagePage(), "ImageControl")->tabText(1),
             QStringLiteral("Mask"));
    QCOMPARE(test::child<QTabWidget>(form.imagePage(), "ImageControl")->toolTip(),
             QStringLiteral("Logo/Mask Preview"));
    QVERIFY(test::child<QTabWidget>(form.imagePage(), "ImageControl")->font().bold());
    QCOMPARE(test::child<TPanel>(form.imagePage(), "ImagePanel")->size(), QSize(361, 217));
    QCOMPARE(test::child<TPanel>(form.imagePage(), "ImagePanel")->text(),
             QStringLiteral("No Logo Selected....."));
    QCOMPARE(test::child<TPanel>(form.imagePage(), "MaskPanel")->text(),
             QStringLiteral("No Mask Selected....."));
    QCOMPARE(test::child<TImage>(form.imagePage(), "Image")->size(), QSize(81, 65));
    QCOMPARE(test::child<TImage>(form.imagePage(), "LogoMask")->size(), QSize(81, 65));
    for (QScrollBar* bar : {test::child<QScrollBar>(form.imagePage(), "ImgWidthBar"),
                            test::child<QScrollBar>(form.imagePage(), "ImgHeightBar")}) {
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 100);
        QCOMPARE(bar->value(), 0);
        QVERIFY(!bar->isEnabled());
    }
    QCOMPARE(test::child<QScrollBar>(form.imagePage(), "ImgWidthBar")->toolTip(),
             QStringLiteral("Image Width"));
    QCOMPARE(test::child<QScrollBar>(form.imagePage(), "ImgHeightBar")->toolTip(),
             QStringLiteral("Image Height"));
    QCOMPARE(test::child<QPushButton>(form.imagePage(), "BtnSizeReset")->text(),
             QStringLiteral("&Reset"));
    QVERIFY(!test::child<QPushButton>(form.imagePage(), "BtnSizeReset")->isEnabled());
    QCOMPARE(test::child<QPushButton>(form.imagePage(), "ImageLoadBtn")->text(),
             QStringLiteral("C&hoose an Image"));
    QCOMPARE(test::child<QPushButton>(form.imagePage(), "ImageLoadBtn")->toolTip(),
             QStringLiteral("Load an Image or Mask"));
    QVERIFY(test::child<QPushButton>(form.imagePage(), "ImageLoadBtn")->isEnabled());
    QCOMPARE(test::child<QCheckBox>(form.imagePage(), "RadMaskEnabled")->text(),
             QStringLiteral("Mask"));
    QVERIFY(!test::child<QCheckBox>(form.imagePage(), "RadMaskEnabled")->isChecked());
    QVERIFY(!test::child<QCheckBox>(form.imagePage(), "RadMaskEnabled")->isEnabled());
    QCOMPARE(test::child<QAction>(&form, "ChooseImageMenuItem")->text(),
             QStringLiteral("C&hoose Image"));
    QVERIFY(test::child<QMenu>(&form, "ImageMenu")
                ->actions()
                .contains(test::child<QAction>(&form, "ChooseImageMenuItem")));
    QCOMPARE(test::child<QGroupBox>(form.imagePage(), "ScreensaverTypeGroup")->parentWidget(),
             form.imagePage());
    QVERIFY(form.imagePage()->logoPageActive());
    QVERIFY(!form.model().LogoLoaded);
}

// Corners are 180 - width/2 and 108 - height/2 in whole numbers, so 100 x 40 lands at 180 - 50 =
// 130 and 108 - 20 = 88.
void TestImagePage::choosingALogo_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("corner");
    QTest::addColumn<bool>("viaMenu");
    QTest::addRow("100 x 40") << QSize(100, 40) << QPoint(130, 88) << false;
    QTest::addRow("odd sizes truncate") << QSize(81, 65) << QPoint(140, 76) << false;
    QTest::addRow("fills the panel") << QSize(361, 217) << QPoint(0, 0) << false;
    // This row tells two ways of centring apart. Halving first gives 180 - 250 = -70, while
    // halving the difference, (361 - 500) / 2, would truncate to -69. The oversized picture is not
    // shrunk; it hangs over the panel's edges.
    QTest::addRow("larger than the panel") << QSize(500, 301) << QPoint(-70, -42) << false;
    QTest::addRow("one pixel, by the menu") << QSize(1, 1) << QPoint(180, 108) << true;
}

void TestImagePage::choosingALogo()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, corner);
    QFETCH(bool, viaMenu);
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    const QString path =
        test::writeBmp(env.file("logo.bmp"), size.width(), size.height(), 24, stripes);
    dialogs->queueFile(path);
    if (viaMenu)
        test::child<QAction>(&form, "ChooseImageMenuItem")->trigger();
    else
        test::child<QPushButton>(form.imagePage(), "ImageLoadBtn")->click();

    QVERIFY(dialogs->messages().isEmpty());
    QCOMPARE(dialogs->fileDialogs().size(), 1);
    // Every picture kind first, then the BMP filter as it always was.
    QVERIFY(dialogs->fileDialogs().first().filter.startsWith(
        QStringLiteral("Pictures (*.jpg *.jpeg *.png ")));
    QVERIFY(dialogs->fileDialogs().first().filter.endsWith(
        QStringLiteral("*.bmp|Bmp Image *.bmp|*.bmp")));
    const TDesignModel& m = form.model();
    QCOMPARE(m.ImageFile, path);
    QCOMPARE(m.ImageWidth, size.width());
    QCOMPARE(m.ImageHeight, size.height());
    QVERIFY(m.LogoLoaded);
    QCOMPARE(test::child<TImage>(form.imagePage(), "Image")->geometry(), QRect(corner, size));
    QCOMPARE(test::child<TImage>(form.imagePage(), "LogoMask")->geometry(), QRect(corner, size));
    QCOMPARE(test::child<QScrollBar>(form.imagePage(), "ImgWidthBar")->maximum(), 3 * size.width());
    QCOMPARE(test::child<QScrollBar>(form.imagePage(), "ImgWidthBar")->value(), size.width());
    QCOMPARE(test::child<QScrollBar>(form.imagePage(), "ImgHeightBar")->maximum(),
             3 * size.height());
    QCOMPARE(test::child<QScrollBar>(form.imagePage(), "ImgHeightBar")->value(), size.height());
    QVERIFY(test::child<QScrollBar>(form.imagePage(), "ImgWidthBar")->isEnabled());
    QVERIFY(test::child<QScrollBar>(form.imagePage(), "ImgHeightBar")->isEnabled());
    QVERIFY(test::child<QPushButton>(form.imagePage(), "BtnSizeReset")->isEnabled());
    // The preview draws the picture's own pixels.
    const QImage shown = test::child<TImage>(form.imagePage(), "Image")->rendered();
    QCOMPARE(shown.size(), size);
    QCOMPARE(QColor(shown.pixel(0, 0)), QColor(Qt::blue));
    if (size.width() > 1)
        QCOMPARE(QColor(shown.pixel(1, 0)), QColor(Qt::red));
}

// The rows start from a 100 x 40 logo, whose bars run to 300 and 120. Width and height are
// independent, so the proportions may be lost.
void TestImagePage::barsResizeAndRecentre_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QRect>("geometry");
    QTest::addRow("width 0") << 0 << 40 << QRect(180, 88, 0, 40);
    QTest::addRow("three times") << 300 << 120 << QRect(30, 48, 300, 120);
    QTest::addRow("out of proportion") << 150 << 7 << QRect(105, 105, 150, 7);
    // QScrollBar limits a value to its range: 999 becomes 300 and -5 becomes 0. The corner follows
    // from the limited size, 180 - 150 = 30 and 108 - 0 = 108.
    QTest::addRow("beyond the range clamps") << 999 << -5 << QRect(30, 108, 300, 0);
}

void TestImagePage::barsResizeAndRecentre()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QRect, geometry);
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    chooseLogo(form, dialogs, test::writeBmp(env.file("logo.bmp"), 100, 40));
    test::child<QScrollBar>(form.imagePage(), "ImgWidthBar")->setValue(width);
    test::child<QScrollBar>(form.imagePage(), "ImgHeightBar")->setValue(height);
    QCOMPARE(form.model().ImageWidth, geometry.width());
    QCOMPARE(form.model().ImageHeight, geometry.height());
    QCOMPARE(test::child<TImage>(form.imagePage(), "Image")->geometry(), geometry);
    QCOMPARE(test::child<TImage>(form.imagePage(), "LogoMask")->geometry(), geometry);
}

void TestImagePage::resetRestoresNaturalSizeAndMaskFollows()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    chooseLogo(form, dialogs, test::writeBmp(env.file("logo.bmp"), 100, 40));
    chooseMask(form, dialogs, test::writeBmp(env.file("mask.bmp"), 50, 50));
    test::child<QScrollBar>(form.imagePage(), "ImgWidthBar")->setValue(260);
    test::child<QScrollBar>(form.imagePage(), "ImgHeightBar")->setValue(3);
    QCOMPARE(test::child<TImage>(form.imagePage(), "LogoMask")->geometry(), QRect(50, 107, 260, 3));
    test::child<QPushButton>(form.imagePage(), "BtnSizeReset")->click();
    QCOMPARE(form.model().ImageWidth, 100);
    QCOMPARE(form.model().ImageHeight, 40);
    QCOMPARE(test::child<QScrollBar>(form.imagePage(), "ImgWidthBar")->value(), 100);
    QCOMPARE(test::child<QScrollBar>(form.imagePage(), "ImgHeightBar")->value(), 40);
    QCOMPARE(test::child<TImage>(form.imagePage(), "Image")->geometry(), QRect(130, 88, 100, 40));
    QCOMPARE(test::child<TImage>(form.imagePage(), "LogoMask")->geometry(),
             QRect(130, 88, 100, 40));
    QVERIFY(dialogs->messages().isEmpty());
}

void TestImagePage::maskTakesTheLogosDrawnSize()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    chooseLogo(form, dialogs, test::writeBmp(env.file("logo.bmp"), 100, 40));
    test::child<QScrollBar>(form.imagePage(), "ImgWidthBar")->setValue(120);
    test::child<QScrollBar>(form.imagePage(), "ImgHeightBar")->setValue(80);
    const QString mask = test::writeBmp(env.file("mask.bmp"), 50, 50, 1, [](int x, int y) {
        return (x + y) % 2 ? Qt::white : Qt::black;
    });
    chooseMask(form, dialogs, mask);
    QVERIFY(dialogs->messages().isEmpty());
    const TDesignModel& m = form.model();
    QCOMPARE(m.MaskFile, mask);
    QVERIFY(m.MaskLoaded);
    QCOMPARE(test::child<TImage>(form.imagePage(), "LogoMask")->geometry(),
             QRect(120, 68, 120, 80));
    QCOMPARE(test::child<TImage>(form.imagePage(), "LogoMask")->geometry(),
             test::child<TImage>(form.imagePage(), "Image")->geometry());
    QVERIFY(test::child<TImage>(form.imagePage(), "LogoMask")->stretch());
    QCOMPARE(test::child<TImage>(form.imagePage(), "LogoMask")->picture().size(), QSize(50, 50));
    QVERIFY(test::child<QCheckBox>(form.imagePage(), "RadMaskEnabled")->isEnabled());
    QVERIFY(test::child<QCheckBox>(form.imagePage(), "RadMaskEnabled")->isChecked());
    // Choosing on the Mask sub-tab leaves the logo alone.
    QCOMPARE(m.ImageWidth, 120);
    QCOMPARE(test::child<TImage>(form.imagePage(), "Image")->picture().size(), QSize(100, 40));
}

void TestImagePage::maskCheckBoxStoresFlagKeepsFile()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    chooseLogo(form, dialogs, test::writeBmp(env.file("logo.bmp"), 10, 10));
    const QString mask = test::writeBmp(env.file("mask.bmp"), 10, 10);
    chooseMask(form, dialogs, mask);
    test::child<QCheckBox>(form.imagePage(), "RadMaskEnabled")->click();
    QVERIFY(!form.model().MaskLoaded);
    QCOMPARE(form.model().MaskFile, mask);
    QVERIFY(!test::child<TImage>(form.imagePage(), "LogoMask")->picture().isNull());
    form.CreateFileList();
    QCOMPARE(form.designList().value(QStringLiteral("MaskLoaded")), QStringLiteral("false"));
    QCOMPARE(form.designList().value(QStringLiteral("MaskFile")), mask);
    test::child<QCheckBox>(form.imagePage(), "RadMaskEnabled")->click();
    QVERIFY(form.model().MaskLoaded);
}

void TestImagePage::subTabsRelabelTheChooseCommand()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    test::child<QTabWidget>(form.imagePage(), "ImageControl")
        ->setCurrentWidget(test::child<QWidget>(form.imagePage(), "Mask"));
    QCOMPARE(test::child<QPushButton>(form.imagePage(), "ImageLoadBtn")->text(),
             QStringLiteral("C&hoose a Mask"));
    QCOMPARE(test::child<QAction>(&form, "ChooseImageMenuItem")->text(),
             QStringLiteral("C&hoose a Mask"));
    QVERIFY(!form.imagePage()->logoPageActive());
    test::child<QTabWidget>(form.imagePage(), "ImageControl")
        ->setCurrentWidget(test::child<QWidget>(form.imagePage(), "Logo"));
    QCOMPARE(test::child<QPushButton>(form.imagePage(), "ImageLoadBtn")->text(),
             QStringLiteral("C&hoose an Image"));
    QCOMPARE(test::child<QAction>(&form, "ChooseImageMenuItem")->text(),
             QStringLiteral("C&hoose an Image"));
    QVERIFY(form.imagePage()->logoPageActive());
}

void TestImagePage::maskBeforeLogoIsRefused()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    form.model().MaskLoaded = true;
    form.model().MaskFile = QStringLiteral("/kept/mask.bmp");
    chooseMask(form, dialogs, test::writeBmp(env.file("mask.bmp"), 10, 10));
    QCOMPARE(dialogs->messageTexts(), QStringList{QStringLiteral("First load the Logo !!")});
    QCOMPARE(dialogs->messages().first().title, QStringLiteral("Tessaloom Error"));
    QCOMPARE(dialogs->messages().first().icon, MsgIcon::Stop);
    QCOMPARE(dialogs->messages().first().buttons, int(MsgButton::Ok));
    QVERIFY(!form.model().MaskLoaded);
    QCOMPARE(form.model().MaskFile, QStringLiteral("/kept/mask.bmp"));
    QVERIFY(test::child<TImage>(form.imagePage(), "LogoMask")->picture().isNull());
    QVERIFY(!test::child<QCheckBox>(form.imagePage(), "RadMaskEnabled")->isEnabled());
}

// Four ways for a file to fail: absent, not a bitmap, a bitmap broken off, and nothing in it.
void TestImagePage::unusableFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addRow("missing") << QByteArray();
    QTest::addRow("text file") << QByteArray("NoneScr=true\r\n");
    // Sixty bytes keep the start of a real bitmap but cannot hold 40 x 40 pixels, which need 200
    // bytes even at one bit each. Recognising the start of the file is therefore not enough.
    QTest::addRow("cut short") << test::makeBmp(40, 40).left(60);
    QTest::addRow("empty file") << QByteArray("");
}

void TestImagePage::unusableFiles()
{
    QFETCH(QByteArray, bytes);
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    const QString path = env.file("picture.bmp");
    if (QTest::currentDataTag() != QLatin1String("missing"))
        QVERIFY(test::writeFile(path, bytes));
    dialogs->queueFile(path);
    test::child<QPushButton>(form.imagePage(), "ImageLoadBtn")->click();
    QCOMPARE(dialogs->messageTexts(),
             QStringList{QStringLiteral("ImageFile is missing or of the wrong type")});
    QCOMPARE(dialogs->messages().first().title, QStringLiteral("Tessaloom Error"));
    QCOMPARE(dialogs->messages().first().icon, MsgIcon::Stop);
    // The path is taken and the logo counts as chosen; the empty preview gives
    // a size of 0 and the bars stay disabled.
    const TDesignModel& m = form.model();
    QCOMPARE(m.ImageFile, path);
    QVERIFY(m.LogoLoaded);
    QCOMPARE(m.ImageWidth, 0);
    QCOMPARE(m.ImageHeight, 0);
    QVERIFY(!test::child<QScrollBar>(form.imagePage(), "ImgWidthBar")->isEnabled());
    QVERIFY(!test::child<QPushButton>(form.imagePage(), "BtnSizeReset")->isEnabled());
    QVERIFY(test::child<TImage>(form.imagePage(), "Image")->picture().isNull());
}

void TestImagePage::failedLogoKeepsPreviousPicture()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    chooseLogo(form, dialogs, test::writeBmp(env.file("logo.bmp"), 60, 30));
    test::child<QScrollBar>(form.imagePage(), "ImgWidthBar")->setValue(170);
    const QString bad = env.file("bad.bmp");
    QVERIFY(test::writeFile(bad, "not a bitmap"));
    chooseLogo(form, dialogs, bad);
    QCOMPARE(dialogs->messageTexts(),
             QStringList{QStringLiteral("ImageFile is missing or of the wrong type")});
    const TDesignModel& m = form.model();
    QCOMPARE(m.ImageFile, bad);
    QCOMPARE(test::child<TImage>(form.imagePage(), "Image")->picture().size(), QSize(60, 30));
    // The choice's steps ran on the old preview: 170 wide gave a range of 510,
    // the reset then took the old picture's natural size.
    QCOMPARE(test::child<QScrollBar>(form.imagePage(), "ImgWidthBar")->maximum(), 510);
    QCOMPARE(m.ImageWidth, 60);
    QCOMPARE(m.ImageHeight, 30);
    QCOMPARE(test::child<TImage>(form.imagePage(), "Image")->geometry(), QRect(150, 93, 60, 30));
    QVERIFY(test::child<QScrollBar>(form.imagePage(), "ImgWidthBar")->isEnabled());
}

void TestImagePage::failedMaskClearsFlag()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    chooseLogo(form, dialogs, test::writeBmp(env.file("logo.bmp"), 20, 20));
    chooseMask(form, dialogs, test::writeBmp(env.file("mask.bmp"), 20, 20));
    QVERIFY(test::child<QCheckBox>(form.imagePage(), "RadMaskEnabled")->isChecked());
    const QString bad = env.file("gone.bmp");
    chooseMask(form, dialogs, bad);
    QCOMPARE(dialogs->messageTexts(),
             QStringList{QStringLiteral("MaskFile is missing or of the wrong type")});
    const TDesignModel& m = form.model();
    QVERIFY(!m.MaskLoaded);
    QCOMPARE(m.MaskFile, bad);
    // The box no longer offers a mask whose file cannot be read.
    QVERIFY(!test::child<QCheckBox>(form.imagePage(), "RadMaskEnabled")->isChecked());
    QVERIFY(!test::child<QCheckBox>(form.imagePage(), "RadMaskEnabled")->isEnabled());
}

void TestImagePage::cancelChangesNothing()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    dialogs->queueCancel();
    test::child<QPushButton>(form.imagePage(), "ImageLoadBtn")->click();
    test::child<QTabWidget>(form.imagePage(), "ImageControl")
        ->setCurrentWidget(test::child<QWidget>(form.imagePage(), "Mask"));
    dialogs->queueCancel();
    test::child<QPushButton>(form.imagePage(), "ImageLoadBtn")->click();
    QCOMPARE(dialogs->fileDialogs().size(), 2);
    QVERIFY(dialogs->messages().isEmpty());
    QVERIFY(!form.model().LogoLoaded);
    QVERIFY(form.model().ImageFile.isEmpty());
    QVERIFY(!test::child<QScrollBar>(form.imagePage(), "ImgWidthBar")->isEnabled());
}

void TestImagePage::openingSavedDesignRestoresPage()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    const QString logo = test::writeBmp(env.file("logo.bmp"), 100, 40, 24, stripes);
    const QString mask = test::writeBmp(env.file("mask.bmp"), 50, 50);
    const QString design = env.file("logo.tlm");
    {
        TConfigForm form;
        form.FormShow();
        chooseLogo(form, dialogs, logo);
        test::child<QScrollBar>(form.imagePage(), "ImgWidthBar")->setValue(250);
        test::child<QScrollBar>(form.imagePage(), "ImgHeightBar")->setValue(15);
        chooseMask(form, dialogs, mask);
        dialogs->queueFile(design);
        form.filePage()->SaveFileBtnClick();
    }
    QVERIFY(dialogs->messages().isEmpty());
    TConfigForm form;
    form.FormShow();
    form.openDesignFile(design);
    QVERIFY(dialogs->messages().isEmpty());
    const TDesignModel& m = form.model();
    QCOMPARE(m.ImageFile, logo);
    QCOMPARE(m.ImageWidth, 250);
    QCOMPARE(m.ImageHeight, 15);
    QVERIFY(m.LogoLoaded);
    QVERIFY(m.MaskLoaded);
    QCOMPARE(m.MaskFile, mask);
    QCOMPARE(test::child<TImage>(form.imagePage(), "Image")->geometry(), QRect(55, 101, 250, 15));
    QCOMPARE(test::child<TImage>(form.imagePage(), "Image")->picture().size(), QSize(100, 40));
    QCOMPARE(test::child<QScrollBar>(form.imagePage(), "ImgWidthBar")->maximum(), 300);
    QCOMPARE(test::child<QScrollBar>(form.imagePage(), "ImgWidthBar")->value(), 250);
    QCOMPARE(test::child<QScrollBar>(form.imagePage(), "ImgHeightBar")->maximum(), 120);
    QCOMPARE(test::child<QScrollBar>(form.imagePage(), "ImgHeightBar")->value(), 15);
    QVERIFY(test::child<QScrollBar>(form.imagePage(), "ImgWidthBar")->isEnabled());
    QVERIFY(test::child<QScrollBar>(form.imagePage(), "ImgHeightBar")->isEnabled());
    QVERIFY(test::child<QPushButton>(form.imagePage(), "BtnSizeReset")->isEnabled());
    QCOMPARE(test::child<TImage>(form.imagePage(), "LogoMask")->geometry(),
             QRect(55, 101, 250, 15));
    QVERIFY(test::child<QCheckBox>(form.imagePage(), "RadMaskEnabled")->isEnabled());
    QVERIFY(test::child<QCheckBox>(form.imagePage(), "RadMaskEnabled")->isChecked());
    // "&Reset" knows the natural size of the restored picture.
    test::child<QPushButton>(form.imagePage(), "BtnSizeReset")->click();
    QCOMPARE(test::child<TImage>(form.imagePage(), "Image")->geometry(), QRect(130, 88, 100, 40));
}

void TestImagePage::restoringMissingLogoReports()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    form.FormShow();
    const QString design = env.file("missing.tlm");
    form.model().ImageFile = env.file("gone.bmp");
    form.model().ImageWidth = 70;
    form.model().ImageHeight = 20;
    form.CreateFileList();
    form.designList().saveToFile(design);
    TConfigForm fresh;
    fresh.FormShow();
    fresh.openDesignFile(design);
    QCOMPARE(dialogs->messageTexts(),
             QStringList{QStringLiteral("ImageFile Missing or wrong type")});
    QCOMPARE(dialogs->messages().first().title, QStringLiteral("Tessaloom Error"));
    const TDesignModel& m = fresh.model();
    QCOMPARE(m.ImageFile, env.file("gone.bmp"));
    QCOMPARE(m.ImageWidth, 70);
    QCOMPARE(m.ImageHeight, 20);
    QVERIFY(!m.LogoLoaded);
    QVERIFY(!test::child<QScrollBar>(fresh.imagePage(), "ImgWidthBar")->isEnabled());
}

void TestImagePage::openingOverAnotherDesignStartsClean_data()
{
    QTest::addColumn<QString>("second"); // none, missing, small
    // Qt Test turns a plain string literal into a QString for this column.
    QTest::addRow("design without logo") << "none";
    QTest::addRow("design whose logo is gone") << "missing";
    QTest::addRow("design with a small logo, no mask") << "small";
}

void TestImagePage::openingOverAnotherDesignStartsClean()
{
    QFETCH(QString, second);
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    form.FormShow();
    chooseLogo(form, dialogs, test::writeBmp(env.file("big.bmp"), 200, 100));
    test::child<QScrollBar>(form.imagePage(), "ImgWidthBar")->setValue(550);
    chooseMask(form, dialogs, test::writeBmp(env.file("mask.bmp"), 30, 30));
    QVERIFY(test::child<QCheckBox>(form.imagePage(), "RadMaskEnabled")->isChecked());

    // The second design, written as its own window would save it.
    TDesignModel other;
    if (second == QLatin1String("missing")) {
        other.ImageFile = env.file("gone.bmp");
        other.ImageWidth = 40;
        other.ImageHeight = 20;
    } else if (second == QLatin1String("small")) {
        other.ImageFile = test::writeBmp(env.file("small.bmp"), 10, 8);
        other.ImageWidth = 25;
        other.ImageHeight = 8;
        other.MaskFile = env.file("mask.bmp"); // kept but disabled
    }
    TConfigForm writer;
    writer.model() = other;
    writer.CreateFileList();
    const QString design = env.file("second.tlm");
    writer.designList().saveToFile(design);
    dialogs->clear();
    form.openDesignFile(design);

    const TDesignModel& m = form.model();
    QCOMPARE(m.ImageFile, other.ImageFile);
    QCOMPARE(m.ImageWidth, other.ImageWidth);
    QCOMPARE(m.ImageHeight, other.ImageHeight);
    QVERIFY(!m.MaskLoaded);
    QVERIFY(!test::child<QCheckBox>(form.imagePage(), "RadMaskEnabled")->isChecked());
    QVERIFY(!test::child<QCheckBox>(form.imagePage(), "RadMaskEnabled")->isEnabled());
    QVERIFY(test::child<TImage>(form.imagePage(), "LogoMask")->picture().isNull());
    if (second == QLatin1String("small")) {
        QVERIFY(dialogs->messages().isEmpty());
        QVERIFY(m.LogoLoaded);
        QCOMPARE(test::child<TImage>(form.imagePage(), "Image")->picture().size(), QSize(10, 8));
        QCOMPARE(test::child<QScrollBar>(form.imagePage(), "ImgWidthBar")->maximum(), 30);
        QCOMPARE(test::child<QScrollBar>(form.imagePage(), "ImgWidthBar")->value(), 25);
        QCOMPARE(test::child<TImage>(form.imagePage(), "Image")->geometry(),
                 QRect(168, 104, 25, 8));
    } else {
        QCOMPARE(dialogs->messages().size(), second == QLatin1String("missing") ? 1 : 0);
        QVERIFY(test::child<TImage>(form.imagePage(), "Image")->picture().isNull());
        QVERIFY(!test::child<QScrollBar>(form.imagePage(), "ImgWidthBar")->isEnabled());
        QVERIFY(!test::child<QScrollBar>(form.imagePage(), "ImgHeightBar")->isEnabled());
        QVERIFY(!test::child<QPushButton>(form.imagePage(), "BtnSizeReset")->isEnabled());
        QCOMPARE(test::child<QScrollBar>(form.imagePage(), "ImgWidthBar")->value(), 0);
        // A logo was chosen in this run: a mask may be chosen still.
        QVERIFY(m.LogoLoaded);
        dialogs->clear();
        chooseMask(form, dialogs, env.file("mask.bmp"));
        QVERIFY(dialogs->messages().isEmpty());
        QVERIFY(m.MaskLoaded);
        QCOMPARE(m.MaskFile, env.file("mask.bmp"));
        QCOMPARE(m.ImageFile, other.ImageFile);
        QVERIFY(test::child<QCheckBox>(form.imagePage(), "RadMaskEnabled")->isChecked());
    }
}

void TestImagePage::designWithoutLogoAtStartRefusesMask_data()
{
    QTest::addColumn<bool>("missing"); // the design names a file that is gone
    QTest::addRow("no logo") << false;
    QTest::addRow("logo gone") << true;
}

void TestImagePage::designWithoutLogoAtStartRefusesMask()
{
    QFETCH(bool, missing);
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm writer;
    if (missing)
        writer.model().ImageFile = env.file("gone.bmp");
    writer.CreateFileList();
    const QString design = env.file("nologo.tlm");
    writer.designList().saveToFile(design);

    // No logo has been chosen or restored since the start.
    TConfigForm form;
    form.FormShow();
    form.openDesignFile(design);
    QCOMPARE(dialogs->messages().size(), missing ? 1 : 0);
    QVERIFY(!form.model().LogoLoaded);
    QVERIFY(!test::child<QPushButton>(form.imagePage(), "BtnSizeReset")->isEnabled());
    chooseMask(form, dialogs, test::writeBmp(env.file("mask.bmp"), 20, 20));
    QCOMPARE(dialogs->messageTexts().last(), QStringLiteral("First load the Logo !!"));
    QVERIFY(!form.model().MaskLoaded);
    QVERIFY(form.model().MaskFile.isEmpty());
}

QTEST_MAIN(TestImagePage)
void TestImagePage::choosingAPhotoLogo_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size"); // empty: refused
    QTest::addColumn<int>("alpha");  // of the shown pixel (2, 2)
    QTest::addColumn<QString>("detail");
    QTest::addRow("PNG with alpha") << "logo.png" << QSize(60, 30) << 128 << QString();
    QTest::addRow("WebP") << "logo.webp" << QSize(40, 20) << 255 << QString();
    QTest::addRow("cut JPEG") << "logo.jpg" << QSize() << 0
                              << QStringLiteral("the JPEG picture is truncated");
}

void TestImagePage::choosingAPhotoLogo()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(int, alpha);
    QFETCH(QString, detail);
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    const QString path = env.file(name);
    QImage picture(size.isValid() ? size : QSize(64, 64), QImage::Format_ARGB32);
    picture.fill(QColor(0, 0, 255, alpha));
    if (name.endsWith(QLatin1String(".jpg"))) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(picture.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPEG"));
        QVERIFY(test::writeFile(path, bytes.left(bytes.size() - 10)));
    } else {
        QVERIFY(picture.save(path));
    }
    dialogs->queueFile(path);
    test::child<QPushButton>(form.imagePage(), "ImageLoadBtn")->click();
    if (!size.isValid()) {
        QCOMPARE(dialogs->messageTexts(),
                 QStringList{QStringLiteral("ImageFile is missing or of the wrong type")});
        QVERIFY2(dialogs->messages().first().detail.contains(detail),
                 qPrintable(dialogs->messages().first().detail));
        return;
    }
    QVERIFY(dialogs->messages().isEmpty());
    const TDesignModel& m = form.model();
    QCOMPARE(QSize(m.ImageWidth, m.ImageHeight), size);
    // The Image page draws the logo with its alpha.
    const QImage shown = test::child<TImage>(form.imagePage(), "Image")->rendered();
    QCOMPARE(shown.size(), size);
    QCOMPARE(qAlpha(shown.pixel(2, 2)), alpha);
    QCOMPARE(qBlue(shown.pixel(2, 2)), 255);
}

#include "tst_imagepage.moc"
