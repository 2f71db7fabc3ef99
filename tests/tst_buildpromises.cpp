// What a build from the command line promises however it ends: its exit
// status says what it did, a killed or interrupted build leaves nothing, and
// a rebuilt target keeps its permissions. Run as the real program.
#include "platform/systemdir.h"
#include "tests/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>

#include <csignal>

#include <sys/stat.h>

using namespace tlm;

namespace {

// A background of noise that deflate cannot shrink, at the largest size a
// build stores without scaling it.
QString writeNoiseBmp(const QString& path)
{
    QImage image(3840, 2160, QImage::Format_RGB888);
    QRandomGenerator random(uint(path.size()));
    random.fillRange(reinterpret_cast<quint32*>(image.bits()), image.sizeInBytes() / 4);
    return image.save(path, "BMP") ? path : QString();
}

// A design with two such backgrounds: its archive takes a while to deflate
// on one core, long enough to be caught mid-way.
QByteArray noisyDesign(const QString& first, const QString& second)
{
    QByteArray d = test::kStartDesign;
    d.replace("BgEnabled=false\r\nBgImgCount=0",
              "BgEnabled=true\r\n"
              "BgImgSpeed0=10\r\nBgImgTrnTime0=5\r\nBgTranstype0=2\r\nBgPosX0=0\r\nBgPosY0=0\r\n"
              "BgFileName0=" +
                  first.toLocal8Bit() +
                  "\r\nBgTiled0=false\r\nBgMoved0=false\r\nBgHV0=false\r\n"
                  "BgImgSpeed1=10\r\nBgImgTrnTime1=5\r\nBgTranstype1=2\r\nBgPosX1=0\r\n"
                  "BgPosY1=0\r\nBgFileName1=" +
                  second.toLocal8Bit() +
                  "\r\nBgTiled1=false\r\nBgMoved1=false\r\nBgHV1=false\r\nBgImgCount=2");
    return d;
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

} // namespace

class TestBuildPromises : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void failedBuildExitsOneWhateverTouchedTheTarget();
    void endedBuildLeavesNothing_data();
    void endedBuildLeavesNothing();
    void rebuildKeepsPermissions_data();
    void rebuildKeepsPermissions();
    void plainBuildRemovesWhatAKilledRunLeft_data();
    void plainBuildRemovesWhatAKilledRunLeft();

private:
    // The program building `args`, on one core, its scratch folders in m_tmp.
    void start(QProcess& process, const QStringList& args);
    // Lets `process` run until `ready` holds; false when it ended first.
    static bool runUntil(QProcess& process, const std::function<bool()>& ready);
    QString scratchFolder() const;

    test::TestEnvironment m_env;
    QString m_design;
    QString m_bitmap;
    QString m_out;
    QString m_tmp;
};

void TestBuildPromises::initTestCase()
{
    QByteArray engine(3000, '\0');
    for (int i = 0; i < engine.size(); ++i)
        engine[i] = char(i * 7 + 1);
    const QString engineFile = systemFilePath(QStringLiteral("entlm.dll"));
    QVERIFY(test::writeFile(engineFile, engine));
    QVERIFY(::chmod(QFile::encodeName(engineFile).constData(), 0755) == 0);
    const QString first = writeNoiseBmp(m_env.file(QStringLiteral("noise1.bmp")));
    const QString second = writeNoiseBmp(m_env.file(QStringLiteral("noise22.bmp")));
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    m_design = m_env.file(QStringLiteral("noisy.tlm"));
    QVERIFY(test::writeFile(m_design, noisyDesign(first, second)));
    m_bitmap = test::writeBmp(m_env.file(QStringLiteral("config.bmp")), 279, 63);
    QVERIFY(QDir().mkpath(m_env.file(QStringLiteral("out"))));
    m_out = m_env.file(QStringLiteral("out"));
    m_tmp = m_env.file(QStringLiteral("tmp"));
}

void TestBuildPromises::start(QProcess& process, const QStringList& args)
{
    QVERIFY(QDir().mkpath(m_tmp));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), m_tmp);
    process.setProcessEnvironment(env);
    const QString taskset = QStandardPaths::findExecutable(QStringLiteral("taskset"));
    QVERIFY2(!taskset.isEmpty(), "taskset (util-linux) is needed");
    process.start(taskset, QStringList{"-c", "0", QStringLiteral(TESSALOOM_EXECUTABLE)} + args);
    QVERIFY(process.waitForStarted());
}

bool TestBuildPromises::runUntil(QProcess& process, const std::function<bool()>& ready)
{
    while (!ready()) {
        if (process.waitForFinished(1))
            return ready();
    }
    return true;
}

QString TestBuildPromises::scratchFolder() const
{
    const QStringList folders =
        QDir(m_tmp).entryList({QStringLiteral("tessaloom-scratch-*")}, QDir::Dirs);
    return folders.isEmpty() ? QString() : m_tmp + QLatin1Char('/') + folders.first();
}

void TestBuildPromises::failedBuildExitsOneWhateverTouchedTheTarget()
{
    // The target is made a folder while the archive is deflated: the build
    // cannot put the archive in place, and says so however the target changed.
    const QString target = m_out + QStringLiteral("/touched.zip");
    QProcess build;
    start(build, {"build", m_design, "--zip", target, "--config-bitmap", m_bitmap});
    QVERIFY(runUntil(build, [this] {
        const QString scratch = scratchFolder();
        return !scratch.isEmpty() && QFileInfo::exists(scratch + QStringLiteral("/touched.scr"));
    }));
    QVERIFY(QDir().mkdir(target));
    QVERIFY(build.waitForFinished(120000));
    const QByteArray err = build.readAllStandardError();
    QCOMPARE(build.exitStatus(), QProcess::NormalExit);
    QCOMPARE(build.exitCode(), 1);
    QVERIFY2(err.contains("Error while writing the archive"), err.constData());
    QVERIFY(QFileInfo(target).isDir());
    QCOMPARE(entriesOf(m_out), QStringList{"touched.zip"});
    QVERIFY(QDir(target).removeRecursively());
    QCOMPARE(entriesOf(m_tmp), QStringList{});
}

void TestBuildPromises::endedBuildLeavesNothing_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGKILL") << int(SIGKILL);
}

void TestBuildPromises::endedBuildLeavesNothing()
{
    QFETCH(int, signal);
    const QString target = m_out + QStringLiteral("/Ended.zip");
    QVERIFY(test::writeFile(target, "an older archive"));
    QProcess build;
    start(build, {"build", m_design, "--zip", target, "--config-bitmap", m_bitmap});
    // Ended once the container is complete, while the archive is deflated.
    QVERIFY(runUntil(build, [this] {
        const QString scratch = scratchFolder();
        return !scratch.isEmpty() && QFileInfo::exists(scratch + QStringLiteral("/Ended.scr"));
    }));
    QVERIFY(::kill(pid_t(build.processId()), signal) == 0);
    QVERIFY(build.waitForFinished(120000));
    // It ends by the signal, as its parent expects.
    QCOMPARE(build.exitStatus(), QProcess::CrashExit);
    QCOMPARE(build.exitCode(), signal);
    QCOMPARE(entriesOf(m_out), QStringList{"Ended.zip"});
    QCOMPARE(test::readFile(target), QByteArray("an older archive"));
    if (signal != SIGKILL) {
        QCOMPARE(entriesOf(m_tmp), QStringList{});
        return;
    }
    // Nothing runs on SIGKILL: the next build removes what it left.
    QCOMPARE(entriesOf(m_tmp).size(), 1);
    QProcess next;
    start(next, {"build", m_design, "--zip", target, "--config-bitmap", m_bitmap});
    QVERIFY(next.waitForFinished(120000));
    QCOMPARE(next.exitCode(), 0);
    QCOMPARE(entriesOf(m_tmp), QStringList{});
    QCOMPARE(entriesOf(m_out), QStringList{"Ended.zip"});
    QVERIFY(test::readFile(target).startsWith("PK\x03\x04"));
}

void TestBuildPromises::plainBuildRemovesWhatAKilledRunLeft_data()
{
    QTest::addColumn<bool>("clip");
    QTest::newRow("pictures") << false;
    // Stored as it is, straight from where it lies.
    QTest::newRow("pictures and a clip") << true;
}

void TestBuildPromises::plainBuildRemovesWhatAKilledRunLeft()
{
    // A build that needs no scratch folder of its own still removes the
    // one a killed run left, once it is done.
    QFETCH(bool, clip);
    QString design = m_design;
    QByteArray clipBytes;
    if (clip) {
        const QString avi = test::writeAvi(m_env.file(QStringLiteral("kept.avi")), 32, 24);
        clipBytes = test::readFile(avi);
        QByteArray d = test::readFile(m_design);
        test::setKey(d, "NoneScr", "false");
        test::setKey(d, "VideoFile", avi.toLocal8Bit());
        test::setKey(d, "VideoScr", "true");
        design = m_env.file(QStringLiteral("clip.tlm"));
        QVERIFY(test::writeFile(design, d));
    }
    QProcess gone;
    gone.start(QStringLiteral("true"));
    QVERIFY(gone.waitForFinished());
    const QString left =
        m_tmp + QStringLiteral("/tessaloom-scratch-%1-12345-aB3dE6").arg(gone.processId());
    QVERIFY(QDir().mkpath(left));
    QVERIFY(test::writeFile(left + QStringLiteral("/temp.zip"), "a killed run's archive"));
    const QString target = m_out + QStringLiteral("/Plain.scr");
    QProcess build;
    start(build, {"build", design, "--scr", target, "--plain"});
    QVERIFY(build.waitForFinished(120000));
    QVERIFY2(build.exitCode() == 0, build.readAllStandardError().constData());
    QCOMPARE(entriesOf(m_tmp), QStringList{});
    const QByteArray built = test::readFile(target);
    QVERIFY(built.startsWith(test::readFile(systemFilePath(QStringLiteral("entlm.dll")))));
    QCOMPARE(!clipBytes.isEmpty() && built.contains(clipBytes), clip);
    QCOMPARE(built.contains("VideoScr=true"), clip);
    QVERIFY(QFile::remove(target));
}

void TestBuildPromises::rebuildKeepsPermissions_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    // A screensaver is a program: its owner may run it, nobody else gains a right.
    QTest::newRow("private") << 0600 << 0700;
    QTest::newRow("group reads") << 0640 << 0740;
    QTest::newRow("already a program") << 0750 << 0750;
    QTest::newRow("everyone reads") << 0644 << 0744;
}

void TestBuildPromises::rebuildKeepsPermissions()
{
    QFETCH(int, before);
    QFETCH(int, after);
    const QString target = m_out + QStringLiteral("/Kept.scr");
    QVERIFY(test::writeFile(target, "an older screensaver"));
    QVERIFY(::chmod(QFile::encodeName(target).constData(), mode_t(before)) == 0);
    const test::ProcessRun r = test::runProcess(QStringLiteral(TESSALOOM_EXECUTABLE),
                                                {"build", m_design, "--scr", target, "--plain"});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    struct stat st {};
    QVERIFY(::stat(QFile::encodeName(target).constData(), &st) == 0);
    QCOMPARE(int(st.st_mode & 07777), after);
    QVERIFY(test::readFile(target) != QByteArray("an older screensaver"));
    QVERIFY(QFile::remove(target));
}

QTEST_GUILESS_MAIN(TestBuildPromises)
#include "tst_buildpromises.moc"
