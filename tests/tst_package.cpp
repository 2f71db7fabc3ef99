// The designer's Debian package, installed with apt into minimal Debian
// roots (debootstrap --variant=minbase): apt pulls in what the package says
// it needs, the program builds a screensaver there and the screensaver
// draws, and removing the package leaves nothing of it behind.
#include "design/designlist.h"
#include "design/designlistwriter.h"
#include "tests/testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QtTest>

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

using namespace tlm;
using namespace tlm::test;

namespace {

const QString kBinaryDir = QStringLiteral(TESSALOOM_BINARY_DIR);

// The roots' state that apt and dpkg keep for themselves, and scratch.
const QStringList kBookkeeping{
    QStringLiteral("/proc"),
    QStringLiteral("/tmp"),
    QStringLiteral("/var/lib/apt"),
    QStringLiteral("/var/lib/dpkg"),
    QStringLiteral("/var/cache"),
    QStringLiteral("/var/log"),
    QStringLiteral("/etc/ld.so.cache"),
    QStringLiteral("/root"),
};

// The release this system is (VERSION_CODENAME of os-release).
QString thisRelease()
{
    for (const QByteArray& line : readFile(QStringLiteral("/etc/os-release")).split('\n')) {
        if (line.startsWith("VERSION_CODENAME="))
            return QString::fromUtf8(line.mid(17)).remove(QLatin1Char('"')).trimmed();
    }
    return {};
}

// Every path in `root` but its bookkeeping, as the root sees it.
QSet<QString> pathsIn(const QString& root)
{
    QSet<QString> paths;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString inside = it.next().mid(root.size());
        const bool kept =
            std::any_of(kBookkeeping.begin(), kBookkeeping.end(), [&inside](const QString& prefix) {
                return inside == prefix || inside.startsWith(prefix + QLatin1Char('/'));
            });
        if (!kept)
            paths.insert(inside);
    }
    return paths;
}

} // namespace

class TestPackage : public QObject {
    Q_OBJECT

private:
    QString m_root; // this row's copy of the release's root

    // A program of the root, run there with a bare environment; apt may
    // fetch for some minutes.
    ProcessRun inRoot(const QStringList& command)
    {
        QProcess p;
        p.start(QStringLiteral("/usr/sbin/chroot"),
                QStringList{m_root, QStringLiteral("/usr/bin/env"), QStringLiteral("-i"),
                            QStringLiteral("PATH=/usr/sbin:/usr/bin:/sbin:/bin"),
                            QStringLiteral("HOME=/root"),
                            QStringLiteral("QT_QPA_PLATFORM=offscreen"),
                            QStringLiteral("DEBIAN_FRONTEND=noninteractive")} +
                    command);
        ProcessRun r;
        if (!p.waitForStarted() || !p.waitForFinished(900000)) {
            p.kill();
            p.waitForFinished();
            r.err = "did not finish: " + command.join(QLatin1Char(' ')).toLocal8Bit();
            return r;
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

    static QByteArray said(const QStringList& command, const ProcessRun& r)
    {
        return command.join(QLatin1Char(' ')).toLocal8Bit() + ": exit " +
               QByteArray::number(r.exitCode) + "\n" + r.out.right(4000) + r.err.right(4000);
    }

private Q_SLOTS:
    void initTestCase()
    {
#if !TESSALOOM_DEBIAN_ROOT_TESTS
        QSKIP("this build makes no Debian roots (TESSALOOM_DEBIAN_ROOT_TESTS=OFF)");
#endif
        if (geteuid() != 0)
            QSKIP("installing the package into Debian roots needs root (chroot, mount)");
    }

    void installsRunsAndLeavesNothing_data()
    {
        QTest::addColumn<QString>("release");
        QTest::addColumn<QString>("package");
        // The package built here, on this release, and the one the Debian 13
        // build root made.
        const QString here = thisRelease();
        if (here == QLatin1String("bookworm") || here == QLatin1String("trixie"))
            QTest::addRow("%s, built here", qPrintable(here))
                << here
                << QStringLiteral("%1/tessaloom_" TESSALOOM_VERSION "_amd64.deb").arg(kBinaryDir);
        if (here != QLatin1String("trixie"))
            QTest::addRow("trixie, built in the Debian 13 build root")
                << QStringLiteral("trixie")
                << QStringLiteral("%1/build-root/package/tessaloom_" TESSALOOM_VERSION "_amd64.deb")
                       .arg(kBinaryDir);
    }

    void installsRunsAndLeavesNothing()
    {
        QFETCH(QString, release);
        QFETCH(QString, package);
        if (!QFileInfo::exists(package))
            QSKIP(qPrintable(package + QStringLiteral(" was not made (see the packaging tests)")));
        const QString pristine = kBinaryDir + QStringLiteral("/package-roots/") + release;
        if (!QFileInfo::exists(pristine + QStringLiteral("/.complete")))
            QSKIP(qPrintable(pristine + QStringLiteral(" was not made (see package_root_") +
                             release + QStringLiteral(")")));

        // A copy of the minimal root, so that every run starts from it.
        m_root = pristine + QStringLiteral("-work");
        QDir(m_root).removeRecursively();
        QVERIFY(
            runProcess(QStringLiteral("cp"), {QStringLiteral("-a"), pristine, m_root}).exitCode ==
            0);
        const QByteArray proc = QFile::encodeName(m_root + QStringLiteral("/proc"));
        QVERIFY2(mount("proc", proc.constData(), "proc", 0, nullptr) == 0, strerror(errno));
        auto unmount = qScopeGuard([this, proc] {
            umount2(proc.constData(), MNT_DETACH);
            QDir(m_root).removeRecursively();
        });
        const QSet<QString> before = pathsIn(m_root);

        const QString deb = QStringLiteral("/tmp/") + QFileInfo(package).fileName();
        QVERIFY(QFile::copy(package, m_root + deb));
        const QStringList install{QStringLiteral("apt-get"), QStringLiteral("install"),
                                  QStringLiteral("-y"), QStringLiteral("./") + deb.mid(1)};
        ProcessRun r = inRoot(
            {QStringLiteral("sh"), QStringLiteral("-c"),
             QStringLiteral("cd / && apt-get update -q && ") + install.join(QLatin1Char(' '))});
        QVERIFY2(r.exitCode == 0, said(install, r).constData());

        // The program finds its data where the package put it.
        r = inRoot({QStringLiteral("tessaloom"), QStringLiteral("--version")});
        QVERIFY2(r.exitCode == 0, said({QStringLiteral("tessaloom --version")}, r).constData());
        QVERIFY2(r.out.contains("tessaloom " TESSALOOM_VERSION "\n"), r.out.constData());
        QVERIFY2(r.out.contains("bundled data: /usr/lib/tessaloom/data\n"), r.out.constData());
        for (const char* page : {"tessaloom.1.gz", "tessaloom-engine.1.gz"})
            QVERIFY2(QFileInfo::exists(m_root + QStringLiteral("/usr/share/man/man1/") +
                                       QLatin1String(page)),
                     page);

        // The desktop's databases learnt the design type and the launcher.
        QVERIFY(readFile(m_root + QStringLiteral("/usr/share/mime/globs2"))
                    .contains(":text/x-tessaloom-design:*.tlm\n"));
        QVERIFY(readFile(m_root + QStringLiteral("/usr/share/applications/mimeinfo.cache"))
                    .contains("text/x-tessaloom-design=tessaloom.desktop;"));

        // A design of one green picture, built there, draws green there.
        const QString folder = QStringLiteral("/tmp/design");
        QVERIFY(QDir().mkpath(m_root + folder));
        TDesignModel m;
        m.BgEnabled = true;
        m.BgImgCount = 1;
        m.Bg[0].BgFileName = folder + QStringLiteral("/green.bmp");
        QVERIFY(!writeUniformBmp(m_root + m.Bg[0].BgFileName, 160, 120, 24, Qt::green).isEmpty());
        TDesignList list;
        writeDesignList(m, list);
        list.saveToFile(m_root + folder + QStringLiteral("/Green.tlm"));
        const QStringList build{QStringLiteral("tessaloom"),           QStringLiteral("build"),
                                folder + QStringLiteral("/Green.tlm"), QStringLiteral("--scr"),
                                folder + QStringLiteral("/Green.scr"), QStringLiteral("--plain")};
        r = inRoot(build);
        QVERIFY2(r.exitCode == 0, said(build, r).constData());
        const QStringList snapshot{folder + QStringLiteral("/Green.scr"),
                                   QStringLiteral("--snapshot"),
                                   QStringLiteral("500"),
                                   folder + QStringLiteral("/frame.png"),
                                   QStringLiteral("--size"),
                                   QStringLiteral("160x120")};
        r = inRoot(snapshot);
        QVERIFY2(r.exitCode == 0, said(snapshot, r).constData());
        const QImage frame(m_root + folder + QStringLiteral("/frame.png"));
        QCOMPARE(frame.size(), QSize(160, 120));
        QVERIFY(colourNear(frame.pixel(80, 60), Qt::green, 2));

        // Removed with what it pulled in, nothing of it stays.
        r = inRoot({QStringLiteral("dpkg"), QStringLiteral("-L"), QStringLiteral("tessaloom")});
        QVERIFY(r.exitCode == 0);
        const QStringList owned =
            QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(owned.contains(QStringLiteral("/usr/bin/tessaloom")));
        const QStringList purge{QStringLiteral("apt-get"), QStringLiteral("purge"),
                                QStringLiteral("-y"), QStringLiteral("--autoremove"),
                                QStringLiteral("tessaloom")};
        r = inRoot(purge);
        QVERIFY2(r.exitCode == 0, said(purge, r).constData());
        QStringList left;
        for (const QString& path : owned) {
            if (!before.contains(path) && QFileInfo::exists(m_root + path))
                left << path;
        }
        // Nor anything new of its name, nor a desktop cache that still knows
        // it. (What the packages it pulled in leave of their own, say
        // systemd's configuration, is theirs.)
        for (const QString& path : pathsIn(m_root)) {
            if (left.contains(path))
                continue;
            if (!before.contains(path) && path.contains(QLatin1String("tessaloom")))
                left << path;
            else if ((path.startsWith(QLatin1String("/usr/share/")) ||
                      path.startsWith(QLatin1String("/etc/"))) &&
                     QFileInfo(m_root + path).isFile() &&
                     readFile(m_root + path).contains("tessaloom"))
                left << path + QStringLiteral(" (names it)");
        }
        left.sort();
        QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left behind:\n") +
                                            left.mid(0, 40).join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
