// A picture is read by the reader of its kind alone: checking or decoding a
// PNG loads no image plugin, a JPEG the JPEG plugin and no other.
#include "design/picturefile.h"
#include "tests/testsupport.h"

#include <QStandardPaths>
#include <QTest>

using namespace tlm;

namespace {
// A 16 x 8 picture of one colour in `path`, written by ImageMagick so that
// writing loads no reader into this process.
bool writeWithImageMagick(const QString& path, const char* colour)
{
    const QString convert =
        QStandardPaths::findExecutable(QStringLiteral("convert"), {QStringLiteral("/usr/bin")});
    if (convert.isEmpty())
        return false;
    const test::ProcessRun r =
        test::runProcess(convert, {QStringLiteral("-size"), QStringLiteral("16x8"),
                                   QStringLiteral("xc:") + QLatin1String(colour), path});
    return r.exitCode == 0;
}
} // namespace

class TestPictureReaders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eachKindLoadsItsOwnReaderOnly();
};

void TestPictureReaders::eachKindLoadsItsOwnReaderOnly()
{
    test::TestEnvironment env;
    const QString png = env.file(QStringLiteral("a.png"));
    const QString jpeg = env.file(QStringLiteral("a.jpg"));
    const QString gif = env.file(QStringLiteral("a.gif"));
    if (!writeWithImageMagick(png, "red") || !writeWithImageMagick(jpeg, "red") ||
        !writeWithImageMagick(gif, "red"))
        QSKIP("ImageMagick's convert is needed to write the pictures");
    QCOMPARE(test::loadedImagePlugins(), QByteArray());

    QCOMPARE(readPictureSize(png), QSize(16, 8));
    QCOMPARE(readPictureFile(png).size(), QSize(16, 8));
    QCOMPARE(test::loadedImagePlugins(), QByteArray());

    QCOMPARE(readPictureSize(jpeg), QSize(16, 8));
    const QImage decoded = readPictureFile(jpeg);
    QCOMPARE(decoded.size(), QSize(16, 8));
    QVERIFY(test::colourNear(decoded.pixel(8, 4), Qt::red, 8));
    QCOMPARE(test::loadedImagePlugins(), QByteArray("libqjpeg.so"));

    QCOMPARE(readPictureSize(gif), QSize(16, 8));
    QCOMPARE(test::loadedImagePlugins(), QByteArray("libqgif.so libqjpeg.so"));

    // A file of no kind known by its first bytes is still guessed by every reader.
    const QString odd = env.file(QStringLiteral("odd.jpg"));
    QVERIFY(test::writeFile(odd, "neither picture nor anything else"));
    QVERIFY_THROWS_EXCEPTION(std::exception, readPictureSize(odd));
}

QTEST_GUILESS_MAIN(TestPictureReaders)
#include "tst_picturereaders.moc"
