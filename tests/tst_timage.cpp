// The picture control: a picture read at once, or only its size at once and
// its pixels when first drawn or asked for.
#include "editor/timage.h"
#include "platform/errors.h"
#include "tests/testsupport.h"

#include <QFile>
#include <QTest>

using namespace tlm;

namespace {
QString writeFilled(const QString& path, int width, int height, const QColor& colour)
{
    return test::writeBmp(path, width, height, 24, [colour](int, int) { return colour; });
}
} // namespace

class TestTImage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pixelsAreReadWhenFirstNeeded();
    void drawnWhenShown();
    void inSightReadsAtOnce();
    void badFileKeepsThePictureHeld_data();
    void badFileKeepsThePictureHeld();
    void pixelsUnreadableLaterShowNoPicture();
};

void TestTImage::pixelsAreReadWhenFirstNeeded()
{
    test::TestEnvironment env;
    const QString file = writeFilled(env.file(QStringLiteral("a.bmp")), 40, 30, Qt::red);
    TImage image;
    image.setAutoSize(true);
    image.loadFromFileWhenDrawn(file);
    // The size is the file's at once.
    QCOMPARE(image.size(), QSize(40, 30));
    // The pixels come from the file as it is when they are first needed.
    writeFilled(file, 40, 30, Qt::blue);
    QCOMPARE(image.picture().size(), QSize(40, 30));
    QCOMPARE(QColor(image.picture().pixel(5, 5)), QColor(Qt::blue));
    // Read once: later changes to the file are not seen.
    writeFilled(file, 40, 30, Qt::green);
    QCOMPARE(QColor(image.picture().pixel(5, 5)), QColor(Qt::blue));
    // A picture set afterwards replaces the unread one.
    image.loadFromFileWhenDrawn(file);
    QImage white(8, 4, QImage::Format_RGB32);
    white.fill(Qt::white);
    image.setPicture(white);
    QCOMPARE(image.picture(), white);
    QCOMPARE(image.size(), QSize(8, 4));
}

void TestTImage::drawnWhenShown()
{
    test::TestEnvironment env;
    const QString file = writeFilled(env.file(QStringLiteral("a.bmp")), 20, 10, Qt::red);
    TImage image;
    image.setAutoSize(true);
    image.loadFromFileWhenDrawn(file);
    const QImage drawn = image.grab().toImage();
    QCOMPARE(drawn.size(), QSize(20, 10));
    QCOMPARE(QColor(drawn.pixel(10, 5)), QColor(Qt::red));
    QCOMPARE(QColor(image.rendered().pixel(10, 5)), QColor(Qt::red));
}

void TestTImage::inSightReadsAtOnce()
{
    test::TestEnvironment env;
    const QString file = writeFilled(env.file(QStringLiteral("a.bmp")), 20, 10, Qt::red);
    TImage image;
    image.resize(20, 10);
    image.show();
    QVERIFY(QTest::qWaitForWindowExposed(&image));
    image.loadFromFileWhenDrawn(file);
    writeFilled(file, 20, 10, Qt::blue);
    QCOMPARE(QColor(image.picture().pixel(5, 5)), QColor(Qt::red));
}

void TestTImage::badFileKeepsThePictureHeld_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addRow("missing") << QByteArray();
    QTest::addRow("not a picture") << QByteArray("hello, not a picture at all");
    QTest::addRow("cut short") << test::makeBmp(40, 30).left(200);
}

void TestTImage::badFileKeepsThePictureHeld()
{
    QFETCH(QByteArray, bytes);
    test::TestEnvironment env;
    const QString held = writeFilled(env.file(QStringLiteral("held.bmp")), 12, 6, Qt::red);
    const QString bad = env.file(QStringLiteral("bad.bmp"));
    if (!bytes.isEmpty())
        QVERIFY(test::writeFile(bad, bytes));
    TImage image;
    image.setAutoSize(true);
    image.loadFromFile(held);
    // The same refusal as loading it whole, and the picture held stays.
    QString whole;
    try {
        TImage other;
        other.loadFromFile(bad);
    } catch (const TError& e) {
        whole = e.message();
    }
    QVERIFY(!whole.isEmpty());
    QString deferred;
    try {
        image.loadFromFileWhenDrawn(bad);
    } catch (const TError& e) {
        deferred = e.message();
    }
    QCOMPARE(deferred, whole);
    QCOMPARE(image.size(), QSize(12, 6));
    QCOMPARE(QColor(image.picture().pixel(3, 3)), QColor(Qt::red));
}

void TestTImage::pixelsUnreadableLaterShowNoPicture()
{
    test::TestEnvironment env;
    const QString file = writeFilled(env.file(QStringLiteral("a.bmp")), 20, 10, Qt::red);
    TImage image;
    image.setAutoSize(true);
    image.loadFromFileWhenDrawn(file);
    QVERIFY(QFile::remove(file));
    QVERIFY(image.picture().isNull());
    QCOMPARE(image.size(), QSize(20, 10));
    QVERIFY(!image.grab().isNull());
}

QTEST_MAIN(TestTImage)
#include "tst_timage.moc"
