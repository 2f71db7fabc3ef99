// What the designer builds here runs on the machine it is handed to: a
// Debian 13 root holding only what a recipient's desktop has (Qt 6 Widgets
// and GStreamer with its base and good plugins) runs the containers and the
// setup package built on this system, and every frame matches this system's.

#include "design/designlist.h"
#include "design/designlistwriter.h"
#include "tests/enginefixture.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QtTest>

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>

using namespace tlm;
using namespace tlm::test;

namespace {

const QSize kScreen(320, 240);
// Holds the path without a closing slash: a path as the root sees it is appended directly to give
// the same file as seen from here.
const QString kRoot = QStringLiteral(TESSALOOM_RECIPIENT_ROOT);

// The largest difference of one colour channel between two frames, and where.
struct Difference {
    // Stays 0 for equal frames, and the point then has no meaning.
    int largest = 0;
    QPoint at;
};

// Compares channel by channel and keeps the largest gap, not the sum: (250, 0, 10) against (248,
// 1, 10) gives 2. The loops follow the size of the first image, so the caller must check that the
// sizes agree. Of several equal gaps, the first in row order is kept.
Difference compareFrames(const QImage& a, const QImage& b)
{
    Difference d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            const int most = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                       std::abs(qBlue(p) - qBlue(q))});
            if (most > d.largest) {
                d.largest = most;
                d.at = QPoint(x, y);
            }
        }
    return d;
}

// The second field of a line in this file is the mount point. Using value() gives an empty field
// for the empty last line instead of reading past its end.
bool procMounted(const QString& path)
{
    for (const QByteArray& line : readFile(QStringLiteral("/proc/self/mounts")).split('\n'))
        if (line.split(' ').value(1) == QFile::encodeName(path))
            return true;
    return false;
}

} // namespace

class TestRecipient : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_env;
    QString m_inside;  // this run's folder, as the root sees it
    QString m_outside; // the same folder from here
    // Set when this run did the mounting, so that cleanup leaves alone a /proc that was already
    // there.
    bool m_mountedProc = false;

    ProcessRun designer(const QStringList& args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TESSALOOM_SYSTEM_DIR"), m_env->systemDir());
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_env->file(QStringLiteral("cache")));
        return runProcess(QStringLiteral(TESSALOOM_EXECUTABLE), args, env);
    }

    // A program of the root, run there with a bare environment.
    ProcessRun inRoot(const QStringList& command, const QString& home = QStringLiteral("/root"))
    {
        // The order matters: chroot takes the root first, then env clears the environment, sets
        // the variables that follow and runs the first word that is not an assignment. The
        // offscreen platform lets programs with widgets start without a display.
        QStringList args{kRoot,
                         QStringLiteral("/usr/bin/env"),
                         QStringLiteral("-i"),
                         QStringLiteral("PATH=/usr/bin:/bin"),
                         QStringLiteral("HOME=") + home,
                         QStringLiteral("LANG=C.UTF-8"),
                         QStringLiteral("QT_QPA_PLATFORM=offscreen")};
        return runProcess(QStringLiteral("/usr/sbin/chroot"), args + command);
    }

    // Writes `model` as a design beside its files and builds it with the
    // designer's command line.
    QString build(const TDesignModel& model, const QString& name, const QStringList& how)
    {
        TDesignList list;
        writeDesignList(model, list);
        const QString design = m_env->file(name + QStringLiteral(".tlm"));
        list.saveToFile(design);
        const ProcessRun r = designer(QStringList{QStringLiteral("build"), design} + how);
        // A failed build is reported as a warning with the designer's error output, and the empty
        // result makes the caller's own check fail.
        if (r.exitCode != 0)
            qWarning("tessaloom build: %s", r.err.constData());
        // The second item of `how` is the output path, so callers must start the list with an
        // option and its file: {"--scr", path, "--plain"} returns path.
        return r.exitCode == 0 ? how.value(1) : QString();
    }

    // The frame at `ms` of the container `inside` (a path of the root),
    // rendered there and here.
    void compareSnapshot(const QString& inside, qint64 ms, int tolerance, QImage* frame = nullptr)
    {
        // A path of the root, because the program writing the picture runs there. It is read back
        // below with kRoot in front.
        const QString png = QStringLiteral("%1/frame-%2.png").arg(m_inside).arg(ms);
        const ProcessRun there =
            inRoot({inside, QStringLiteral("--snapshot"), QString::number(ms), png,
                    QStringLiteral("--size"),
                    QStringLiteral("%1x%2").arg(kScreen.width()).arg(kScreen.height())});
        // A failed check leaves just this function, not the test that called it, so callers ask
        // QTest::currentTestFailed() before they go on.
        QVERIFY2(there.exitCode == 0,
                 qPrintable(QStringLiteral("%1 --snapshot %2 in Debian 13: exit %3: %4")
                                .arg(inside)
                                .arg(ms)
                                .arg(there.exitCode)
                                .arg(QString::fromLocal8Bit(there.err))));
        // Both sides are compared by colour alone. If the picture was not written, the image is
        // null and the size check below fails.
        const QImage theirs = QImage(kRoot + png).convertToFormat(QImage::Format_RGB32);
        const QImage ours = snapshot(*m_env, kRoot + inside, ms, kScreen);
        QVERIFY(!ours.isNull());
        // Must come before compareFrames, which reads the second image at the positions of the
        // first.
        QCOMPARE(theirs.size(), ours.size());
        const Difference d = compareFrames(theirs, ours);
        QVERIFY2(d.largest <= tolerance,
                 qPrintable(QStringLiteral("at %1 ms, pixel (%2, %3) differs by %4 (%5 allowed)")
                                .arg(ms)
                                .arg(d.at.x())
                                .arg(d.at.y())
                                .arg(d.largest)
                                .arg(tolerance)));
        // Reached after all checks have passed; on a failure the caller's image is left as it was.
        if (frame)
            *frame = ours;
    }

private Q_SLOTS:
    void initTestCase()
    {
#if TESSALOOM_SANITIZED_BUILD
        QSKIP("sanitized programs need the sanitizer runtime, which a recipient's Debian 13 "
              "lacks; the plain build runs this test");
#endif
#if !TESSALOOM_DEBIAN_ROOT_TESTS
        QSKIP("this build makes no Debian roots (TESSALOOM_DEBIAN_ROOT_TESTS=OFF)");
#endif
        if (geteuid() != 0)
            QSKIP("running programs in the Debian 13 root needs root (chroot, mount)");
        if (!QFileInfo::exists(kRoot + QStringLiteral("/.complete"))) {
            if (QStandardPaths::findExecutable(
                    QStringLiteral("debootstrap"),
                    {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")})
                    .isEmpty())
                QSKIP("debootstrap is not installed (Debian package debootstrap)");
            QFAIL(qPrintable(QStringLiteral("the Debian 13 root %1 was not made; see the "
                                            "recipient_root test")
                                 .arg(kRoot)));
        }
        m_env = std::make_unique<TestEnvironment>();
        QVERIFY(QDir().mkpath(m_env->systemDir()));
        QVERIFY(
            QFile::copy(engineTemplatePath(), m_env->systemDir() + QStringLiteral("/entlm.dll")));
        QVERIFY(QFile::copy(bundledDataDirectory() + QStringLiteral("/Unzdll.dll"),
                            m_env->systemDir() + QStringLiteral("/Unzdll.dll")));
        QByteArray name = QFile::encodeName(kRoot + QStringLiteral("/tmp/tessaloom-XXXXXX"));
        QVERIFY(mkdtemp(name.data()));
        m_outside = QFile::decodeName(name);
        m_inside = m_outside.mid(kRoot.size());
        if (!procMounted(kRoot + QStringLiteral("/proc"))) {
            QVERIFY2(mount("proc", QFile::encodeName(kRoot + QStringLiteral("/proc")).constData(),
                           "proc", 0, nullptr) == 0,
                     strerror(errno));
            m_mountedProc = true;
        }
    }

    // Works as well when initTestCase stopped early: whatever was not set up is still false or
    // empty and is passed over.
    void cleanupTestCase()
    {
        // Detaches the mount at once even if something still uses it, so a lingering program does
        // not block cleanup.
        if (m_mountedProc)
            umount2(QFile::encodeName(kRoot + QStringLiteral("/proc")).constData(), MNT_DETACH);
        // An empty path means the current directory to QDir, so without this check the working
        // directory would be deleted.
        if (!m_outside.isEmpty())
            QDir(m_outside).removeRecursively();
    }

    void containersShowTheSameFrames_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<qint64>>("times");
        QTest::addColumn<int>("tolerance");
        // Red, wiped from the left by blue, under a masked floating logo.
        QTest::addRow("backgrounds with a wipe, masked logo")
            << QStringLiteral("pictures") << QList<qint64>{0, 700, 1150, 1600, 2600, 4000} << 2;
        // Photos: JPEG backgrounds wiped, a PNG logo with soft alpha edges
        // floating over them, decoded by the recipient's Qt.
        QTest::addRow("photos, alpha logo")
            << QStringLiteral("photos") << QList<qint64>{0, 700, 1150, 1600, 2600} << 6;
        // A clip's colours go through the recipient's decoder.
        QTest::addRow("video") << QStringLiteral("video") << QList<qint64>{40, 120, 200, 360} << 8;
        // An H.264 MP4 clip, which the recipient's plugins cannot decode,
        // reaches it converted to VP9 in WebM.
        QTest::addRow("h264 clip")
            << QStringLiteral("h264") << QList<qint64>{40, 120, 200, 360} << 8;
    }

    void containersShowTheSameFrames()
    {
        QFETCH(QString, kind);
        QFETCH(QList<qint64>, times);
        QFETCH(int, tolerance);
        TDesignModel m;
        if (kind == QLatin1String("pictures")) {
            m.BgEnabled = true;
            m.BgImgCount = 2;
            m.Bg[0].BgFileName = solidBmp(*m_env, QStringLiteral("red.bmp"), 64, 48, Qt::red);
            m.Bg[0].BgImgSpeed = 100;
            m.Bg[0].BgImgTrnTime = 1000;
            m.Bg[1].BgFileName = solidBmp(*m_env, QStringLiteral("blue.bmp"), 64, 48, Qt::blue);
            m.Bg[1].BgTranstype = 1;
            m.Bg[1].BgImgSpeed = 10;
            m.Bg[1].BgImgTrnTime = 1000;
            m.NoneScr = false;
            m.ImageScr = true;
            m.ImageFile = writeBmp(m_env->file(QStringLiteral("logo.bmp")), 20, 20, 24,
                                   [](int x, int) { return x < 10 ? Qt::yellow : Qt::black; });
            m.ImageWidth = 40;
            m.ImageHeight = 40;
            m.MaskLoaded = true;
            m.MaskFile = writeBmp(m_env->file(QStringLiteral("mask.bmp")), 20, 20, 24,
                                  [](int x, int) { return x < 10 ? Qt::black : Qt::white; });
            m.Effect = LogoEffect::Floating;
            m.SpeedFg = 100;
            m.HStepFg = 7;
            m.VStepFg = 5;
        } else if (kind == QLatin1String("photos")) {
            m.BgEnabled = true;
            m.BgImgCount = 2;
            const QColor colours[] = {QColor(200, 60, 40), QColor(30, 90, 200)};
            for (int i = 0; i < 2; ++i) {
                QImage photo(64, 48, QImage::Format_RGB32);
                photo.fill(colours[i]);
                m.Bg[size_t(i)].BgFileName = m_env->file(QStringLiteral("photo%1.jpg").arg(i));
                QVERIFY(photo.save(m.Bg[size_t(i)].BgFileName, "JPG", 92));
                m.Bg[size_t(i)].BgImgSpeed = 10;
                m.Bg[size_t(i)].BgImgTrnTime = 1000;
            }
            m.Bg[1].BgTranstype = 1;
            QImage logo(20, 20, QImage::Format_ARGB32);
            for (int y = 0; y < 20; ++y) {
                for (int x = 0; x < 20; ++x)
                    logo.setPixel(x, y, qRgba(255, 220, 0, qMin(255, 40 * qMin(x, 19 - x))));
            }
            m.NoneScr = false;
            m.ImageScr = true;
            m.ImageFile = m_env->file(QStringLiteral("logo.png"));
            QVERIFY(logo.save(m.ImageFile, "PNG"));
            m.ImageWidth = 20;
            m.ImageHeight = 20;
            m.Effect = LogoEffect::Floating;
            m.SpeedFg = 100;
            m.HStepFg = 7;
            m.VStepFg = 5;
        } else if (kind == QLatin1String("h264")) {
            m.NoneScr = false;
            m.VideoScr = true;
            m.VideoFile = m_env->file(QStringLiteral("clip.mp4"));
            const ProcessRun made =
                runProcess(QStringLiteral("gst-launch-1.0"),
                           {QStringLiteral("-q"), QStringLiteral("videotestsrc"),
                            QStringLiteral("num-buffers=10"), QStringLiteral("horizontal-speed=5"),
                            QStringLiteral("!"),
                            QStringLiteral("video/x-raw,width=80,height=60,framerate=25/1"),
                            QStringLiteral("!"), QStringLiteral("x264enc"), QStringLiteral("!"),
                            QStringLiteral("mp4mux"), QStringLiteral("!"),
                            QStringLiteral("filesink"), QStringLiteral("location=") + m.VideoFile});
            QVERIFY2(made.exitCode == 0, made.err.constData());
            m.HSize = 160;
            m.VSize = 120;
        } else {
            m.NoneScr = false;
            m.VideoScr = true;
            m.VideoFile = writeAvi(m_env->file(QStringLiteral("clip.avi")), 80, 60, 10, 25);
            m.HSize = 160;
            m.VSize = 120;
        }
        const QString scr = build(m, kind,
                                  {QStringLiteral("--scr"),
                                   m_outside + QLatin1Char('/') + kind + QStringLiteral(".scr"),
                                   QStringLiteral("--plain")});
        QVERIFY(!scr.isEmpty());
        QList<QImage> frames;
        for (const qint64 ms : times) {
            QImage frame;
            compareSnapshot(m_inside + QLatin1Char('/') + kind + QStringLiteral(".scr"), ms,
                            tolerance, &frame);
            if (QTest::currentTestFailed())
                return;
            if (!frames.contains(frame))
                frames << frame;
        }
        // The times show the design moving, not one still picture.
        QVERIFY2(frames.size() >= 3, qPrintable(QString::number(frames.size())));
    }

    // MP3 and Opus tracks play there with only the base and good plugins:
    // the saver runs through its playlist without a word about a track.
    void compressedTracksPlay()
    {
        TDesignModel m;
        m.BgEnabled = true;
        m.BgImgCount = 1;
        m.Bg[0].BgFileName = solidBmp(*m_env, QStringLiteral("grey.bmp"), 32, 24, Qt::gray);
        m.AudioEnabled = true;
        m.AudioNo = 2;
        m.Audio[0].AudioFile =
            writeEncodedSound(m_env->file(QStringLiteral("a.mp3")), 300, SoundCodec::Mp3);
        m.Audio[1].AudioFile =
            writeEncodedSound(m_env->file(QStringLiteral("b.opus")), 300, SoundCodec::Opus);
        QVERIFY(!m.Audio[0].AudioFile.isEmpty() && !m.Audio[1].AudioFile.isEmpty());
        const QString scr = m_outside + QStringLiteral("/sounds.scr");
        QVERIFY(!build(m, QStringLiteral("sounds"),
                       {QStringLiteral("--scr"), scr, QStringLiteral("--plain")})
                     .isEmpty());
        // Two rounds of the playlist in a window of the offscreen platform;
        // the recipient has no sound device, so its fallback sink plays.
        const ProcessRun r =
            inRoot({QStringLiteral("/usr/bin/timeout"), QStringLiteral("3"),
                    m_inside + QStringLiteral("/sounds.scr"), QStringLiteral("--window")});
        QVERIFY2(
            r.exitCode == 124,
            qPrintable(
                QStringLiteral("exit %1: %2").arg(r.exitCode).arg(QString::fromLocal8Bit(r.err))));
        QVERIFY2(!r.err.contains("cannot be played") && !r.out.contains("cannot be played"),
                 r.err.constData());
    }

    // A setup package made here installs in the recipient's home there, and
    // the installed screensaver runs.
    void setupPackageInstallsAndRuns()
    {
        // The designer runs as a separate process, so the install folder reaches it through the
        // stored settings.
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Halvorn"),
                           QStringLiteral("TessaloomSetup"));
        settings.setValue(QStringLiteral("Install_Directory"), bundledDataDirectory());
        // Writes the value out now; the designer may otherwise start before it is on disk.
        settings.sync();
        // Removes the setting however the test ends, including the early return of a failed check.
        // Declared after `settings`, it runs before that object is destroyed.
        auto forget = qScopeGuard([&settings] {
            settings.remove(QStringLiteral("Install_Directory"));
            settings.sync();
        });
        TDesignModel m;
        m.BgEnabled = true;
        m.BgImgCount = 1;
        m.Bg[0].BgFileName = solidBmp(*m_env, QStringLiteral("green.bmp"), 32, 24, Qt::green);
        m.Bg[0].BgTiled = true;
        m.Bg[0].BgImgSpeed = 1;
        m.Bg[0].BgImgTrnTime = 1000;
        const QString bitmap = writeBmp(m_env->file(QStringLiteral("config.bmp")), 279, 63);
        const QString package = m_outside + QStringLiteral("/Setup.exe");
        // The list starts with the option and the package path, as build requires for its result.
        QVERIFY(!build(m, QStringLiteral("setup"),
                       {QStringLiteral("--setup"), package, QStringLiteral("--name"),
                        QStringLiteral("Night Sky"), QStringLiteral("--config-bitmap"), bitmap})
                     .isEmpty());
        // Created from here with kRoot in front, but handed to the installer without it.
        const QString home = m_inside + QStringLiteral("/home");
        QVERIFY(QDir().mkpath(kRoot + home));
        const ProcessRun install =
            inRoot({m_inside + QStringLiteral("/Setup.exe"), QStringLiteral("/q")}, home);
        QVERIFY2(install.exitCode == 0,
                 qPrintable(QStringLiteral("Setup.exe /q in Debian 13: exit %1: %2")
                                .arg(install.exitCode)
                                .arg(QString::fromLocal8Bit(install.err))));
        // The installer must derive this place from HOME and the file name from the --name value,
        // with its space kept.
        const QString installed = home + QStringLiteral("/.local/share/tessaloom/Night Sky.scr");
        QVERIFY2(QFileInfo(kRoot + installed).isExecutable(), qPrintable(installed));
        QImage frame;
        compareSnapshot(installed, 500, 2, &frame);
        if (QTest::currentTestFailed())
            return;
        // Matching frames alone would also pass if both were black. The centre must be the pure
        // green of the tiled bitmap, with no tolerance.
        QCOMPARE(frame.pixel(kScreen.width() / 2, kScreen.height() / 2), qRgb(0, 255, 0));
    }
};

// Frames are handled as QImage, which needs no GUI application object, so this process starts
// without a display.
QTEST_GUILESS_MAIN(TestRecipient)
#include "tst_recipient.moc"
