// The designer's style: it draws as the desktop's style does, and drawing
// the designer's window loads no image format plugin.
#include "app/application.h"
#include "app/configform.h"
#include "platform/pluginfreestyle.h"
#include "tests/testsupport.h"

#include <QApplication>
#include <QGroupBox>
#include <QImageReader>
#include <QMenuBar>
#include <QPixmapCache>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace tlm;

namespace {

bool imagePluginLoaded()
{
    return !test::loadedImagePlugins().isEmpty();
}

QImage drawn(QWidget& widget, QStyle* style)
{
    widget.setStyle(style);
    widget.resize(widget.sizeHint().expandedTo(QSize(160, 90)));
    return widget.grab().toImage();
}

} // namespace

using WidgetMaker = std::function<QWidget*()>;
Q_DECLARE_METATYPE(WidgetMaker)

class TestPluginFreeStyle : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // First: nothing else in this process may have read a picture yet.
    void designerWindowLoadsNoImagePlugin();
    void drawsAsItsBaseStyle_data();
    void drawsAsItsBaseStyle();
    void extensionIconIsTheBaseStyles();
};

void TestPluginFreeStyle::designerWindowLoadsNoImagePlugin()
{
    QVERIFY(!imagePluginLoaded());
    test::TestEnvironment env;
    setApplicationStyle();
    {
        TConfigForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The window and a titled group box of its own, drawn in full.
        QVERIFY(!form.grab().isNull());
        QGroupBox box(QStringLiteral("Frame"));
        box.resize(120, 80);
        QVERIFY(!box.grab().isNull());
        form.close();
    }
    QVERIFY(!imagePluginLoaded());
    // The probe sees a plugin once one is loaded.
    QImageReader::supportedImageFormats();
    QVERIFY(imagePluginLoaded());
}

void TestPluginFreeStyle::drawsAsItsBaseStyle_data()
{
    QTest::addColumn<WidgetMaker>("make");
    QTest::addRow("titled group box") << WidgetMaker(
        [] { return new QGroupBox(QStringLiteral("Choose the size your video is shown at")); });
    QTest::addRow("untitled group box") << WidgetMaker([] { return new QGroupBox; });
    QTest::addRow("checkable group box") << WidgetMaker([] {
        auto* box = new QGroupBox(QStringLiteral("Tiled"));
        box->setCheckable(true);
        return box;
    });
    QTest::addRow("flat group box") << WidgetMaker([] {
        auto* box = new QGroupBox(QStringLiteral("Flat"));
        box->setFlat(true);
        return box;
    });
}

void TestPluginFreeStyle::drawsAsItsBaseStyle()
{
    QFETCH(WidgetMaker, make);
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("fusion")));
    const std::unique_ptr<QStyle> ours(
        new TPluginFreeStyle(QStyleFactory::create(QStringLiteral("fusion"))));
    const std::unique_ptr<QWidget> a(make());
    const std::unique_ptr<QWidget> b(make());
    // Each from an empty pixmap cache: the plain style reads its pictures
    // its own way, ours hands it the ones it read.
    QPixmapCache::clear();
    const QImage withPlain = drawn(*a, plain.get());
    QPixmapCache::clear();
    const QImage withOurs = drawn(*b, ours.get());
    QCOMPARE(withOurs.size(), withPlain.size());
    QCOMPARE(withOurs, withPlain);
}

void TestPluginFreeStyle::extensionIconIsTheBaseStyles()
{
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("fusion")));
    TPluginFreeStyle ours(QStyleFactory::create(QStringLiteral("fusion")));
    for (const QStyle::StandardPixmap which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        const QIcon deferred = ours.standardIcon(which);
        const QIcon direct = plain->standardIcon(which);
        QVERIFY(!deferred.isNull());
        QCOMPARE(deferred.availableSizes(), direct.availableSizes());
        QCOMPARE(deferred.actualSize(QSize(16, 16)), direct.actualSize(QSize(16, 16)));
        QCOMPARE(deferred.pixmap(16).toImage(), direct.pixmap(16).toImage());
        QCOMPARE(deferred.pixmap(QSize(24, 24), 2.0).toImage(),
                 direct.pixmap(QSize(24, 24), 2.0).toImage());
    }
    // A menu bar too narrow for its menus shows the icon on its extension button.
    QMenuBar bar;
    bar.setStyle(&ours);
    for (const char* title : {"&File", "A&udio", "&Video", "&Image", "Bac&kground", "He&lp"})
        bar.addMenu(QLatin1String(title));
    bar.resize(90, 24);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    auto* extension = bar.findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    QVERIFY(extension);
    QTRY_VERIFY(extension->isVisible());
    QVERIFY(!extension->icon().pixmap(16).isNull());
}

QTEST_MAIN(TestPluginFreeStyle)
#include "tst_pluginfreestyle.moc"
