// The setup programs' check that what they install is a container: fed in
// pieces as the unzip library inflates, it keeps only what the reader reads
// and refuses early what is no container.
#include "setupcore/containercheck.h"
#include "tests/containerfixture.h"
#include "tests/testsupport.h"

#include <QtTest>

using namespace tlm;
using namespace tlm::test;
using setupcore::SetupSystem;

namespace {

// The smallest container with one background picture at 550000.
QByteArray withBackground(const QByteArray& picture, qint64 pointer = 550000)
{
    QByteArray bytes = minimalContainer(5);
    bytes.truncate(550000);
    const QByteArray index = "BgPointer0=" + QByteArray::number(pointer) + "\r\n";
    bytes.replace(540000, 2000, index + QByteArray(2000 - index.size(), '\0'));
    QByteArray design = minimalDesignText();
    setKey(design, "BgEnabled", "true");
    design.replace("BgImgCount=0", "BgImgCount=1\r\nBgImgSpeed0=10\r\nBgImgTrnTime0=1000\r\n"
                                   "BgTranstype0=1\r\nBgPosX0=0\r\nBgPosY0=0");
    bytes.replace(542000, 8000, design + QByteArray(8000 - design.size(), '\0'));
    return bytes + picture;
}

std::string fedInPieces(const QByteArray& bytes, int piece)
{
    setupcore::TContainerCheck check(SetupSystem::Linux);
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        if (!check.add(bytes.constData() + at,
                       size_t(std::min<qsizetype>(piece, bytes.size() - at))))
            break;
    return check.finish();
}

} // namespace

class TestContainerCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsTheEntriesTheIndexNames_data();
    void readsTheEntriesTheIndexNames();
    void stopsEarlyAtWhatIsNoProgram();
};

void TestContainerCheck::readsTheEntriesTheIndexNames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem"); // empty: a container
    TestEnvironment env;
    const QByteArray bmp = readFile(writeBmp(env.file(QStringLiteral("bg.bmp")), 40, 30, 24));
    QVERIFY(bmp.size() > 1000);
    QTest::addRow("a picture") << withBackground(bmp) << QString();
    QTest::addRow("a picture later on")
        << withBackground(QByteArray(777, 'z') + bmp, 550777) << QString();
    QTest::addRow("no picture there")
        << withBackground(QByteArray(3000, '\0')) << "background picture 0";
    QTest::addRow("a place past the end") << withBackground(bmp, 990000) << "background picture 0";
    QTest::addRow("a cut picture") << withBackground(bmp.left(10)) << "background picture 0";
}

void TestContainerCheck::readsTheEntriesTheIndexNames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    // Whole, and in pieces that split the head and the picture anywhere.
    for (const int piece : {int(bytes.size()), 32768, 1000, 7}) {
        const QString found = QString::fromStdString(fedInPieces(bytes, piece));
        if (problem.isEmpty())
            QVERIFY2(found.isEmpty(), qPrintable(found));
        else
            QVERIFY2(found.contains(problem), qPrintable(found));
        QCOMPARE(found, QString::fromStdString(
                            setupcore::containerProblem(bytes.toStdString(), SetupSystem::Linux)));
    }
}

void TestContainerCheck::stopsEarlyAtWhatIsNoProgram()
{
    setupcore::TContainerCheck check(SetupSystem::Linux);
    const QByteArray zeros(65536, '\0');
    QVERIFY(!check.add(zeros.constData(), size_t(zeros.size())));
    QVERIFY(!check.add(zeros.constData(), size_t(zeros.size())));
    QVERIFY(check.problem().find("does not begin with a Linux program") != std::string::npos);
    setupcore::TContainerCheck windows(SetupSystem::Windows);
    const QByteArray linux = minimalContainer(6);
    QVERIFY(!windows.add(linux.constData(), size_t(linux.size())));
    QVERIFY(windows.finish().find("does not begin with a Windows program") != std::string::npos);
}

QTEST_GUILESS_MAIN(TestContainerCheck)
#include "tst_containercheck.moc"
