// The setup program and its unzip library: packages are assembled from the
// bundled setup.exe and Unzdll.dll and run as processes into a temporary
// system directory.
#include "app/configform.h"
#include "distribute/distributepage.h"
#include "distribute/nameform.h"
#include "platform/bundledfiles.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/idlewatcherlock.h"
#include "platform/installdir.h"
#include "platform/setupname.h"
#include "setup/idlestart.h"
#include "setup/setupform.h"
#include "setup/setuppackage.h"
#include "setup/uninstall.h"
#include "setup/xscreensaverlist.h"
#include "setupcore/containercheck.h"
#include "tests/containerfixture.h"
#include "tests/scripteddialogs.h"
#include "tests/sessionfixture.h"
#include "tests/testsupport.h"
#include "tests/zipfixture.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTextDocument>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <zip.h>

#include <sys/file.h>

#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>
#include <utility>

using namespace tlm;
using namespace tlm::test;

namespace {

// The archive's one entry marked with another compression method, in its
// local header and its directory record.
QByteArray withMethod(QByteArray zip, quint16 method)
{
    // In a ZIP local header the method stands at byte 8, and in a directory record at byte 10
    // behind the signature. Both copies are changed so that they agree. The archive must start
    // with its entry and have a directory record, as one from makeZip with a single entry does.
    // The array comes by value, so the caller's archive stays as it is.
    qToLittleEndian<quint16>(method, zip.data() + 8);
    const qsizetype central = zip.indexOf(QByteArray("PK\x01\x02", 4));
    qToLittleEndian<quint16>(method, zip.data() + central + 10);
    return zip;
}

// The directory record's size replaced by the ZIP64 placeholder.
QByteArray withZip64Size(QByteArray zip)
{
    const qsizetype central = zip.indexOf(QByteArray("PK\x01\x02", 4));
    // The uncompressed size stands at byte 24 of the directory record. All ones in this 32-bit
    // field mean that the real size is kept in a ZIP64 extra field.
    qToLittleEndian<quint32>(0xffffffffu, zip.data() + central + 24);
    return zip;
}

QByteArray bundled(const QString& name)
{
    return readFile(bundledDataDirectory() + QLatin1Char('/') + name);
}

// Sanitizer builds make a setup program too large for its room; their
// packages then carry none, and the bundled program reads them by name.
bool setupProgramFits()
{
    return QFileInfo(bundledDataDirectory() + QStringLiteral("/setup.exe")).size() <=
           kSetupProgramRoom;
}

QByteArray makePackage(const QByteArray& archive)
{
    // Lays out setup program, unzip library and archive at their fixed offsets, with zeros between
    // them. resize() cuts as well as pads, so a setup program larger than its room would lose its
    // end; it is left out instead, and the package then begins with zeros.
    QByteArray package = setupProgramFits() ? bundled(QStringLiteral("setup.exe")) : QByteArray();
    package.resize(kSetupLibraryOffset, '\0');
    package += bundled(QStringLiteral("Unzdll.dll"));
    package.resize(kSetupArchiveOffset, '\0');
    return package + archive;
}

// A container of the smallest design, with incompressible bytes.
QByteArray makeScreensaver(int seed)
{
    return minimalContainer(seed);
}

// Every file under `folder` with its bytes (a link as "-> TARGET").
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        files.insert(path.mid(folder.size()), info.isSymLink()
                                                  ? "-> " + QFile::encodeName(info.symLinkTarget())
                                              : info.isDir() ? QByteArray("folder")
                                                             : readFile(path));
    }
    return files;
}

QStringList entriesOf(const QString& folder)
{
    // Hidden files are listed too, which is how a leftover ".Saver.scr.….part" shows up in tests
    // that expect a single file.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot);
    // Case-sensitive order puts dots before capitals and capitals before small letters. Lists
    // compared with this result must be written in that order, as "Setup.exe" before "config".
    names.sort(Qt::CaseSensitive);
    return names;
}

// Whether process `pid` runs (a process that ended and was not yet reaped
// does not).
bool running(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype state = line.lastIndexOf(')') + 2;
    return state < line.size() && line.at(state) != 'Z' && line.at(state) != 'X';
}

struct Run {
    // Stays -1 when the program could not be written, crashed or was killed after its time ran
    // out, so a test for 0 or 1 fails in all these cases.
    int exitCode = -1;
    QString out;
    QString err;
};

// The entries of the "programs:" resource of a settings file, as XScreenSaver
// reads them: continued lines joined, "\n" ending an entry.
QList<QByteArray> listedPrograms(const QByteArray& settings)
{
    QByteArray value;
    bool inside = false;
    for (QByteArray line : settings.split('\n')) {
        // Lines are skipped until the one that begins the resource; after that, inside lets
        // continuation lines through whatever they start with.
        if (!inside && !line.trimmed().startsWith("programs:"))
            continue;
        if (!inside)
            line = line.mid(line.indexOf(':') + 1);
        inside = true;
        // An odd number of backslashes at the end means that the last one continues the line; an
        // even number is made of escaped pairs and ends it. A line ending in "\n\" has one and
        // continues, while one ending in "\\" has two and doesn't.
        qsizetype slashes = 0;
        while (slashes < line.size() && line.at(line.size() - 1 - slashes) == '\\')
            ++slashes;
        const bool more = slashes % 2 == 1;
        // The continuing backslash is dropped, and the next line is joined directly to what is
        // left.
        value += more ? line.chopped(1) : line;
        if (!more)
            break;
    }
    // What separates entries is the two characters backslash and n, not a line end. They become
    // real newlines, blank pieces are dropped, and runs of blanks shrink to one space, so
    // "-\t\tqix --root \n" gives "- qix --root". Column padding therefore plays no part in
    // comparisons of these lists.
    QList<QByteArray> entries;
    for (const QByteArray& entry : value.replace("\\n", "\n").split('\n'))
        if (!entry.trimmed().isEmpty())
            entries << entry.simplified();
    return entries;
}

QByteArray settingValue(const QByteArray& settings, const QByteArray& key)
{
    // The first line that starts with the key and a colon counts, so "mode" doesn't match a longer
    // key with that beginning. "selected:\t3" gives "3", and an absent key gives an empty array.
    // Continued lines are not joined.
    for (const QByteArray& line : settings.split('\n'))
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed();
    return {};
}

// A user other than root with a home of its own under /tmp, an X server,
// and XScreenSaver run as that user: XScreenSaver refuses to run hacks as
// root, and the tests may run as root.
class XScreenSaverUser {
public:
    // Must be looked at before the session is used: the constructor returns at the first obstacle
    // and leaves the rest, such as the display, unset.
    QString problem; // why the session can't run; empty when it can
    // Holds the home folder, the log and the package of a test. It stays empty until the folder
    // has been made, which the destructor relies on.
    QString base;
    QString home;

    XScreenSaverUser()
    {
        // setpriv is required for root alone, since other users run the programs as themselves.
        for (const char* tool : {"xscreensaver", "xscreensaver-command", "Xvfb", "setpriv"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty() &&
                !(QByteArray(tool) == "setpriv" && geteuid() != 0)) {
                problem = QStringLiteral("%1 is not installed (Debian packages xscreensaver, "
                                         "xvfb, util-linux)")
                              .arg(QLatin1String(tool));
                return;
            }
        // Under root, programs are started as nobody in group nogroup. For another user the two
        // ids stay unused.
        if (geteuid() == 0) {
            const passwd* user = getpwnam("nobody");
            const group* grp = getgrnam("nogroup");
            if (!user || !grp) {
                problem = QStringLiteral("there is no user nobody to run XScreenSaver as");
                return;
            }
            m_uid = user->pw_uid;
            m_gid = grp->gr_gid;
        }
        // mkdtemp writes the chosen name over the X's, so it needs an array of its own that can be
        // changed, and templ holds the real path afterwards.
        QByteArray templ = "/tmp/tessaloom-xss-XXXXXX";
        if (!mkdtemp(templ.data())) {
            problem = QStringLiteral("no folder for the session");
            return;
        }
        base = QString::fromLatin1(templ);
        home = base + QStringLiteral("/home");
        // mkdtemp makes the folder accessible to its creator alone. Reading and entering are
        // opened to others so that nobody can reach the home and the package inside.
        QFile::setPermissions(base, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                        QFile::ExeOther);
        QDir().mkpath(home);
        // Root has just created the home, so it must be handed over before anything running as the
        // user can write settings there.
        giveToUser(home);
        // With -displayfd 1, Xvfb looks for a free display itself and writes its number to
        // standard output. A fixed number could collide with a server that is already running.
        m_x.start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                   QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                   QStringLiteral("640x480x24")});
        QByteArray line;
        // The number may arrive in pieces, so reading goes on until the line end. The loop also
        // stops when nothing comes for 10 seconds or the server has ended, and the missing line
        // end then becomes the problem.
        while (!line.contains('\n') && m_x.waitForReadyRead(10000))
            line += m_x.readAllStandardOutput();
        if (!line.contains('\n')) {
            problem = QStringLiteral("Xvfb did not start");
            return;
        }
        m_display = QStringLiteral(":") + QString::fromLatin1(line.trimmed());
    }
    ~XScreenSaverUser()
    {
        // The saver goes first because it is a client of the X server. Both are asked to end,
        // killed after 5 seconds if they haven't, and waited for, so that neither still writes
        // into the folder removed below.
        for (QProcess* p : {&m_saver, &m_x})
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000))
                    p->kill();
                p->waitForFinished();
            }
        // An empty path would mean the current directory to QDir, and removing that recursively
        // would delete the tests' own working folder.
        if (!base.isEmpty())
            QDir(base).removeRecursively();
    }

    // Does nothing unless the tests run as root. A failed QVERIFY marks the test as failed but
    // returns just from this function, so the caller goes on.
    void giveToUser(const QString& path) const
    {
        if (geteuid() == 0)
            QVERIFY(chown(QFile::encodeName(path).constData(), m_uid, m_gid) == 0);
    }

    // `program` and `args` as the session's user, in its home.
    void prepare(QProcess& process, const QString& program, const QStringList& args) const
    {
        // The environment is built from nothing. The caller's HOME and DISPLAY and the TESSALOOM_
        // variables set by init() don't reach the program, which therefore finds the system
        // directory by the per-user rule under this home.
        QProcessEnvironment env;
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // These few are passed on when set: the sanitizer options and the data directory.
        for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TESSALOOM_DATA_DIR"})
            if (qEnvironmentVariableIsSet(keep))
                env.insert(QLatin1String(keep), qEnvironmentVariable(keep));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(home);
        // setpriv takes on both ids and drops root's supplementary groups. The "--" ends its own
        // options, so those of the program are not read as its own. The process is merely started
        // here; waiting for it is up to the caller.
        if (geteuid() == 0)
            process.start(QStringLiteral("setpriv"),
                          QStringList{QStringLiteral("--reuid=%1").arg(m_uid),
                                      QStringLiteral("--regid=%1").arg(m_gid),
                                      QStringLiteral("--clear-groups"), QStringLiteral("--"),
                                      program} +
                              args);
        else
            process.start(program, args);
    }

    ProcessRun run(const QString& program, const QStringList& args) const
    {
        QProcess process;
        prepare(process, program, args);
        ProcessRun r;
        // A program that doesn't end within 60 seconds is killed, and the result comes back
        // without its output.
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return r;
        }
        // A crash has no meaningful exit code and is reported as -1.
        r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        r.out = process.readAllStandardOutput();
        r.err = process.readAllStandardError();
        return r;
    }

    // Starts XScreenSaver; empty when it did.
    QString startSaver()
    {
        // Appending keeps the output of earlier attempts when ask() starts the saver again, so the
        // log it adds to an error covers them all.
        m_saver.setStandardOutputFile(base + QStringLiteral("/xscreensaver.log"),
                                      QIODevice::Append);
        m_saver.setProcessChannelMode(QProcess::MergedChannels);
        prepare(m_saver, QStringLiteral("xscreensaver"),
                {QStringLiteral("-no-splash"), QStringLiteral("-verbose")});
        // This says just that the process came up. Whether it accepts commands is found out by
        // ask().
        return m_saver.waitForStarted(10000) ? QString()
                                             : QStringLiteral("xscreensaver did not start");
    }

    // Asks the running XScreenSaver, as soon as it answers (within 30 s
    // on a busy machine; a fraction of a second otherwise).
    ProcessRun ask(const QStringList& args)
    {
        // On a loaded machine XScreenSaver sometimes leaves at once, unable to
        // open the display that has just come up (status 1 right after
        // "running in process"): it is started again, a few times at most.
        ProcessRun r;
        int starts = 1;
        // The outcome is in `r`, which is told below when it failed.
        static_cast<void>(QTest::qWaitFor(
            [&] {
                r = command(args);
                if (r.exitCode == 0)
                    return true;
                if (m_saver.state() == QProcess::NotRunning && starts < 4) {
                    m_saver.waitForFinished();
                    ++starts;
                    if (!startSaver().isEmpty())
                        return true;
                }
                return false;
            },
            30000));
        if (r.exitCode != 0) {
            r.err += "\n" + readFile(base + QStringLiteral("/xscreensaver.log"));
            r.err +=
                m_saver.state() == QProcess::Running
                    ? QByteArray("\n(xscreensaver still running)")
                    : "\n(xscreensaver ended with " + QByteArray::number(m_saver.exitCode()) + ")";
        }
        return r;
    }

    ProcessRun command(const QStringList& args) const
    {
        return run(QStringLiteral("xscreensaver-command"), args);
    }

private:
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    QProcess m_x;
    QProcess m_saver;
    QString m_display;
};

} // namespace

class TestSetup : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestEnvironment> m_env;
    QString m_home;
    // Unlike m_env it lives as long as the test object. refusesBadPackages_data() needs it, and Qt
    // Test calls a _data function before init() has made an environment.
    QTemporaryDir m_outside; // where an absolute entry name points

    // Runs a package file as the program it is, with the system directory
    // and home folder of this test.
    Run runPackage(const QByteArray& package, const QStringList& args,
                   const QString& systemDir = {},
                   const QProcessEnvironment& base = QProcessEnvironment::systemEnvironment())
    {
        QProcess process;
        if (!startPackage(process, package, args, systemDir, base))
            return {};
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
        }
        Run run;
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        run.err = QString::fromLocal8Bit(process.readAllStandardError());
        return run;
    }

    // Starts the package as runPackage() runs it; false when it can't be
    // written.
    bool startPackage(QProcess& process, const QByteArray& package, const QStringList& args,
                      const QString& systemDir = {},
                      const QProcessEnvironment& base = QProcessEnvironment::systemEnvironment())
    {
        const QString path = m_env->file(QStringLiteral("Setup.exe"));
        QFile::remove(path);
        if (!writeFile(path, package))
            return false;
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        QProcessEnvironment environment = base;
        environment.insert(QStringLiteral("TESSALOOM_SYSTEM_DIR"),
                           systemDir.isEmpty() ? m_env->systemDir() : systemDir);
        if (systemDir == QLatin1String("-")) // the per-user rule, under this test's home
            environment.remove(QStringLiteral("TESSALOOM_SYSTEM_DIR"));
        environment.remove(QStringLiteral("XDG_DATA_HOME"));
        environment.insert(QStringLiteral("HOME"), m_home);
        if (!base.contains(QStringLiteral("QT_QPA_PLATFORM")))
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        if (setupProgramFits())
            process.start(path, args);
        else
            process.start(bundledDataDirectory() + QStringLiteral("/setup.exe"),
                          args + QStringList{QStringLiteral("--package"), path});
        return process.waitForStarted(30000);
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_home = m_env->file(QStringLiteral("home"));
        QDir().mkpath(m_home);
        // Set in this process as well, because the window tests run the setup code here and look
        // for ~/.xscreensaver under HOME.
        qputenv("HOME", m_home.toLocal8Bit());
        // XScreenSaver's own list is left out unless a test asks for it.
        qputenv("TESSALOOM_XSCREENSAVER_DEFAULTS",
                QFile::encodeName(m_env->file(QStringLiteral("no-app-defaults"))));
    }
    void cleanup() { m_env.reset(); }

    void bundledFilesFitTheirRooms()
    {
#if !TESSALOOM_SIZE_CHECKS
        QSKIP("sanitizer builds are larger than the files that ship");
#endif
        const QFileInfo setup(bundledDataDirectory() + QStringLiteral("/setup.exe"));
        const QFileInfo library(bundledDataDirectory() + QStringLiteral("/Unzdll.dll"));
        // A missing file has size 0 and would pass the size checks, so its presence is tested
        // first.
        QVERIFY2(setup.isFile(), qPrintable(setup.filePath()));
        QVERIFY2(library.isFile(), qPrintable(library.filePath()));
        QVERIFY2(setup.size() <= kSetupProgramRoom, qPrintable(QString::number(setup.size())));
        QVERIFY2(library.size() <= kSetupLibraryRoom, qPrintable(QString::number(library.size())));
    }

    void quietInstallWritesTheScreensaver()
    {
        const QByteArray screensaver = makeScreensaver(1);
        const QByteArray package =
            makePackage(makeZip({{QByteArrayLiteral("Night Sky.scr"), screensaver}}));
        const Run run = runPackage(package, {QStringLiteral("/q")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QString installed = m_env->systemDir() + QStringLiteral("/Night Sky.scr");
        // The complete listing is compared, so a temporary file left beside the screensaver fails
        // the test too.
        QCOMPARE(entriesOf(m_env->systemDir()), QStringList{QStringLiteral("Night Sky.scr")});
        QVERIFY(readFile(installed) == screensaver);
        QVERIFY(QFileInfo(installed).isExecutable());
        QVERIFY(run.out.contains(installed));
        // Quiet installs leave the XScreenSaver settings alone unless asked.
        QVERIFY(!QFileInfo::exists(m_home + QStringLiteral("/.xscreensaver")));
    }

    void designerPackageInstallsAndRuns()
    {
        const QString engine = bundledDataDirectory() + QStringLiteral("/entlm.dll");
        if (!QFileInfo::exists(engine))
            QSKIP("the engine template is not built in this tree");
        if (QFileInfo(engine).size() > 540000 || !setupProgramFits())
            QSKIP("sanitizer builds make the engine and the setup program too large for their "
                  "rooms");
        // A fresh designer's system directory: the bundled engine and unzip
        // library; the setup program comes from the installation folder.
        QCOMPARE(installBundledFiles(),
                 QStringList({QStringLiteral("entlm.dll"), QStringLiteral("Unzdll.dll")}));
        QCOMPARE(installationFolder(), bundledDataDirectory());

        // A design with one red picture.
        ScopedScriptedDialogs dialogs;
        TConfigForm form;
        form.prepareDesignList();
        TDesignModel& model = form.model();
        model.BgEnabled = true;
        BgPicture& picture = model.Bg[size_t(model.BgImgCount++)];
        picture.BgFileName = writeBmp(m_env->file(QStringLiteral("red.bmp")), 40, 30, 24,
                                      [](int, int) { return QColor(Qt::red); });
        picture.BgImgSpeed = 100;
        picture.BgImgTrnTime = 5000;
        picture.BgPosX = 10;
        picture.BgPosY = 5;
        dialogs->queueFile(writeBmp(m_env->file(QStringLiteral("config.bmp")), 279, 63));
        test::child<QPushButton>(form.distributePage(), "ConfigBitmapLoad")->click();

        // The container the writer builds, and the setup package around it.
        const QString built = m_env->file(QStringLiteral("Night Sky.scr"));
        dialogs->queueFile(built);
        test::child<QPushButton>(form.distributePage(), "SaveScrBtn")->click();
        const QByteArray container = readFile(built);
        QVERIFY(container.size() > 550000);
        test::child<TNameForm>(form.distributePage(), "NameForm")->setRunner([](TNameForm& name) {
            test::child<QLineEdit>(&name, "ScreenSaverName")->setText(QStringLiteral("Night Sky"));
            name.OKBtnClick();
        });
        const QString package = m_env->file(QStringLiteral("Setup.exe"));
        dialogs->queueFile(package);
        test::child<QPushButton>(form.distributePage(), "SaveSetupBtn")->click();
        QCOMPARE(dialogs->messageTexts(), QStringList());
        QVERIFY(QFileInfo(package).isExecutable());

        QProcess setup;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString system = m_env->file(QStringLiteral("elsewhere/system"));
        environment.insert(QStringLiteral("TESSALOOM_SYSTEM_DIR"), system);
        setup.setProcessEnvironment(environment);
        setup.start(package, {QStringLiteral("/q")});
        QVERIFY(setup.waitForFinished(120000));
        QVERIFY2(setup.exitCode() == 0, setup.readAllStandardError().constData());
        const QString installed = system + QStringLiteral("/Night Sky.scr");
        QVERIFY(readFile(installed) == container);
        QVERIFY(QFileInfo(installed).isExecutable());

        // The installed screensaver runs: its first picture after the cut.
        QProcess engineRun;
        const QString png = m_env->file(QStringLiteral("frame.png"));
        engineRun.start(installed, {QStringLiteral("--snapshot"), QStringLiteral("150"), png,
                                    QStringLiteral("--size"), QStringLiteral("320x240")});
        QVERIFY(engineRun.waitForFinished(120000));
        QVERIFY2(engineRun.exitCode() == 0, engineRun.readAllStandardError().constData());
        const QImage frame = QImage(png).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(frame.size(), QSize(320, 240));
        QCOMPARE(QColor(frame.pixel(20, 10)), QColor(Qt::red));
        QCOMPARE(QColor(frame.pixel(59, 39)), QColor(Qt::red));
        QCOMPARE(QColor(frame.pixel(60, 40)), QColor(Qt::black));
    }

    void installRemovesItsStaleParts()
    {
        // What killed installs left: old, unlocked parts of this name go;
        // a part another install holds, a fresh one and other names stay.
        QDir().mkpath(m_env->systemDir());
        // Writes a part file and, when old, sets its time ten minutes back. The file has to be
        // open for setFileTime to work.
        const auto part = [&](const QString& name, bool old) {
            const QString path = m_env->systemDir() + QLatin1Char('/') + name;
            writeFile(path, "partial");
            if (old) {
                const QDateTime past = QDateTime::currentDateTime().addSecs(-600);
                QFile file(path);
                file.open(QIODevice::ReadWrite);
                file.setFileTime(past, QFileDevice::FileModificationTime);
            }
            return path;
        };
        part(QStringLiteral(".Saver.scr.0000abcd.part"), true);
        part(QStringLiteral(".Saver.scr.1234abcd.part"), true);
        const QString held = part(QStringLiteral(".Saver.scr.0000abce.part"), true);
        part(QStringLiteral(".Saver.scr.0000abcf.part"), false);
        part(QStringLiteral(".Other.scr.0000abcd.part"), true);
        part(QStringLiteral(".Saver.scr.notapart.part"), true);
        // The lock belongs to the open file, so holder must stay open until the setup program has
        // run. The lock is taken without waiting and must succeed, or the case of a part in use
        // would not be tested.
        QFile holder(held);
        QVERIFY(holder.open(QIODevice::ReadOnly));
        QCOMPARE(::flock(holder.handle(), LOCK_EX | LOCK_NB), 0);

        const QByteArray screensaver = makeScreensaver(13);
        const Run run =
            runPackage(makePackage(makeZip({{"Saver.scr", screensaver}})), {QStringLiteral("/q")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // Of the parts for Saver.scr, 0000abcd and 1234abcd are gone: old, not locked and named
        // with eight hexadecimal digits. "notapart" has eight characters but isn't such a number,
        // so it stays in spite of its age.
        QCOMPARE(
            entriesOf(m_env->systemDir()),
            QStringList({QStringLiteral(".Other.scr.0000abcd.part"),
                         QStringLiteral(".Saver.scr.0000abce.part"),
                         QStringLiteral(".Saver.scr.0000abcf.part"),
                         QStringLiteral(".Saver.scr.notapart.part"), QStringLiteral("Saver.scr")}));
        QVERIFY(readFile(m_env->systemDir() + QStringLiteral("/Saver.scr")) == screensaver);
    }

    void installsWhereTheDesignerLooks()
    {
        // Without TESSALOOM_SYSTEM_DIR the system directory is the designer's
        // per-user data folder.
        const QByteArray screensaver = makeScreensaver(11);
        // The "-" makes runPackage remove the variable, so the folder follows from HOME.
        const Run run = runPackage(makePackage(makeZip({{"Saver.scr", screensaver}})),
                                   {QStringLiteral("/q")}, QStringLiteral("-"));
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(readFile(m_home + QStringLiteral("/.local/share/tessaloom/Saver.scr")) ==
                screensaver);
    }

    void quietInstallCreatesTheSystemDirectory()
    {
        // The parent folder is missing as well, so the setup program has to create more than one
        // level.
        const QString fresh = m_env->file(QStringLiteral("fresh/system"));
        const QByteArray screensaver = makeScreensaver(2);
        const Run run = runPackage(makePackage(makeZip({{"Saver.scr", screensaver}})),
                                   {QStringLiteral("--quiet")}, fresh);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(readFile(fresh + QStringLiteral("/Saver.scr")) == screensaver);
    }

    void installsFromANamedPackage()
    {
        // The package as a file that is not run: the bundled program reads it.
        const QByteArray screensaver = makeScreensaver(10);
        const QString package = m_env->file(QStringLiteral("package.bin"));
        // The file doesn't get the executable bit, unlike the one runPackage writes; it is opened
        // for reading alone.
        QVERIFY(writeFile(package, makePackage(makeZip({{"Saver.scr", screensaver}}))));
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TESSALOOM_SYSTEM_DIR"), m_env->systemDir());
        process.setProcessEnvironment(environment);
        process.start(bundledDataDirectory() + QStringLiteral("/setup.exe"),
                      {QStringLiteral("--package"), package, QStringLiteral("/q")});
        QVERIFY(process.waitForFinished(120000));
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(readFile(m_env->systemDir() + QStringLiteral("/Saver.scr")) == screensaver);
    }

    void namedPackageNeverSuppliesCode()
    {
        // A package only read brings a library of its own at 350000: the
        // setup program reads it with its own library and never loads that one.
        const QByteArray foreign = readFile(QStringLiteral(TESSALOOM_FOREIGN_UNZIP));
        // Without a foreign library that is there and fits, the test could pass without having
        // tried anything. The limit also matters for leftJustified, which doesn't shorten a longer
        // array.
        QVERIFY(!foreign.isEmpty() && foreign.size() <= kSetupLibraryRoom);
        const QByteArray screensaver = makeScreensaver(12);
        QByteArray bytes = makePackage(makeZip({{"Saver.scr", screensaver}}));
        // Exactly one room is replaced by as many bytes, so the archive behind it stays at its
        // offset and remains readable.
        bytes.replace(kSetupLibraryOffset, kSetupLibraryRoom,
                      foreign.leftJustified(kSetupLibraryRoom, '\0'));
        const QString package = m_env->file(QStringLiteral("foreign.bin"));
        QVERIFY(writeFile(package, bytes));
        // The variable names a file whose appearance is taken as the sign that the foreign
        // library's code ran.
        const QString mark = m_env->file(QStringLiteral("loaded"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TESSALOOM_SYSTEM_DIR"), m_env->systemDir());
        environment.insert(QStringLiteral("TESSALOOM_FOREIGN_MARK"), mark);
        const ProcessRun run =
            runProcess(bundledDataDirectory() + QStringLiteral("/setup.exe"),
                       {QStringLiteral("--package"), package, QStringLiteral("/q")}, environment);
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY(!QFileInfo::exists(mark));
        // The install must still succeed, which shows that the package was read with another
        // library and not simply refused.
        QVERIFY(readFile(m_env->systemDir() + QStringLiteral("/Saver.scr")) == screensaver);
    }

    void packageOptionNeedsAFile()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TESSALOOM_SYSTEM_DIR"), m_env->systemDir());
        const ProcessRun run =
            runProcess(bundledDataDirectory() + QStringLiteral("/setup.exe"),
                       {QStringLiteral("/q"), QStringLiteral("--package")}, environment);
        // --package is the last argument, so no file follows it. The message has to say so, and
        // the option must not be reported as unknown.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("--package needs the file of a setup package"),
                 run.err.constData());
        QVERIFY(!run.err.contains("unknown option"));
        QVERIFY(entriesOf(m_env->systemDir()).isEmpty());
    }

    void installsWhatTheDesignerAccepts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addRow("plain") << "Night Sky";
        QTest::addRow("beyond Latin-1") << QStringLiteral("über ☃ 東京");
        // With ".scr" the name takes 240 bytes. A part name, as in installRemovesItsStaleParts,
        // adds 15 more: a dot in front, another dot, eight digits and ".part". That makes 255, the
        // longest file name common Linux file systems take, and the next row is one byte over.
        QTest::addRow("236 bytes") << QString(236, QLatin1Char('a'));
        QTest::addRow("237 bytes") << QString(237, QLatin1Char('a'));
        // Each ü takes two bytes in UTF-8, so 118 of them again make 236. A limit counted in
        // characters would treat this row differently.
        QTest::addRow("236 bytes in 118 characters") << QString(118, QChar(0xfc));
        // With ".scr" these are 254 bytes, which would fit as a file name by themselves; the 15 of
        // the part name no longer do.
        QTest::addRow("250 characters") << QString(250, QLatin1Char('a'));
        QTest::addRow("newline") << "a\nb";
        QTest::addRow("tab") << "a\tb";
        QTest::addRow("drive") << "C:x";
        QTest::addRow("colon") << "x:y";
        QTest::addRow("later colon") << "Night: Sky";
    }

    void installsWhatTheDesignerAccepts()
    {
        // One rule: a name the designer's dialog accepts installs, and a name
        // it refuses is refused by the setup program before anything is written.
        QFETCH(QString, name);
        const bool accepted = setupNameProblem(name).isEmpty();
        const TUnzipLibrary library(bundled(QStringLiteral("Unzdll.dll")));
        const QByteArray saver = makeScreensaver(2);
        const QByteArray archive = makeZip({{(name + QStringLiteral(".scr")).toUtf8(), saver}});
        QVERIFY(!archive.isEmpty());
        try {
            TInstallPlan plan = planInstall(library, archive);
            QVERIFY2(accepted, "the setup program took a name the designer refuses");
            plan.setFolder(m_env->systemDir());
            runInstall(library, archive, plan, false);
            QVERIFY(readFile(plan.target) == saver);
            QCOMPARE(entriesOf(m_env->systemDir()), QStringList{name + QStringLiteral(".scr")});
        } catch (const TError& e) {
            QVERIFY2(!accepted, qPrintable(e.message()));
            QVERIFY(entriesOf(m_env->systemDir()).isEmpty());
        }
    }

    void refusesBadPackages_data()
    {
        QTest::addColumn<QByteArray>("package");
        QTest::addColumn<QString>("message");
        const QByteArray scr = makeScreensaver(3);
        // An intact archive, the starting point for the rows that damage one thing: a field, the
        // end, the data or the library.
        const QByteArray good = makeZip({{"Saver.scr", scr}});
        // A path that would land outside the system directory if followed.
        const QByteArray absolute =
            QFile::encodeName(m_outside.filePath(QStringLiteral("abs.scr")));

        QTest::addRow("parent folder")
            << makePackage(makeZip({{"../x.scr", scr}})) << "leads out of its folder";
        QTest::addRow("/tmp/x.scr")
            << makePackage(makeZip({{"/tmp/x.scr", scr}})) << "absolute path";
        QTest::addRow("absolute") << makePackage(makeZip({{absolute, scr}})) << "absolute path";
        QTest::addRow("folder part") << makePackage(makeZip({{"sub/x.scr", scr}})) << "folder part";
        QTest::addRow("backslash") << makePackage(makeZip({{"sub\\x.scr", scr}})) << "folder part";
        // The new name is as long as the old one, so the archive's structure stays intact. Read as
        // a C string it would be just "a", so the refusal shows that the full length is examined.
        QTest::addRow("zero byte") << makePackage(renameEntry(makeZip({{"abc.scr", scr}}),
                                                              "abc.scr", QByteArray("a\0c.scr", 7)))
                                   << "zero byte";
        QTest::addRow("two screensavers")
            << makePackage(makeZip({{"a.scr", scr}, {"b.scr", scr}})) << "2 entries";
        QTest::addRow("screensaver and more")
            << makePackage(makeZip({{"a.scr", scr}, {"readme.txt", "hello"}})) << "2 entries";
        QTest::addRow("no screensaver")
            << makePackage(makeZip({{"readme.txt", "hello"}})) << "0 screensaver";
        QTest::addRow("empty archive") << makePackage(makeZip({})) << "0 entries";
        const QString unsupported =
            QStringLiteral("uses a method this setup program does not support: ");
        // Just the method number is changed while the data stay as packed, so the refusal has to
        // come from that field, not from an attempt to unpack.
        for (const auto& [method, name] :
             {std::pair{9, "Deflate64"}, std::pair{12, "BZip2"}, std::pair{14, "LZMA"}})
            QTest::addRow("method %s", name)
                << makePackage(withMethod(good, quint16(method)))
                << unsupported + QStringLiteral("The entry \"Saver.scr\" uses compression method "
                                                "%1 (%2).")
                                     .arg(method)
                                     .arg(QLatin1String(name));
        QTest::addRow("ZIP64") << makePackage(withZip64Size(good))
                               << unsupported +
                                      QStringLiteral("The archive uses ZIP64 extensions.");
        QTest::addRow("truncated package") << makePackage(good).left(400000) << "too short";
        // The record that closes a ZIP archive has 22 bytes, so taking 40 off the end removes all
        // of it and part of the directory before it.
        QTest::addRow("truncated archive") << makePackage(good).chopped(40) << "damaged";
        QByteArray flipped = makePackage(good);
        // The local header with the name takes 39 bytes, so 2000 bytes in lies entry data. Header
        // and directory stay readable, and the damage shows when the data are unpacked and
        // checked.
        for (qsizetype i = kSetupArchiveOffset + 2000; i < kSetupArchiveOffset + 2040; ++i)
            flipped[i] = char(~flipped[i]);
        QTest::addRow("damaged data") << flipped << "damaged";
        // The library's room is filled with zeros of the same length, which leaves the archive
        // where it belongs.
        QByteArray noLibrary = makePackage(good);
        noLibrary.replace(kSetupLibraryOffset, kSetupLibraryRoom,
                          QByteArray(kSetupLibraryRoom, '\0'));
        QTest::addRow("no library") << noLibrary << "no unzip library";
        QTest::addRow("setup program alone")
            << (setupProgramFits() ? bundled(QStringLiteral("setup.exe")) : QByteArray(100000, 'x'))
            << "too short";
    }

    void refusesBadPackages()
    {
        QFETCH(QByteArray, package);
        QFETCH(QString, message);
        // Neither "never" nor "system" inside it exists. A refusal must not even create the
        // folders, which is tested below through the parent.
        const QString system = m_env->file(QStringLiteral("never/system"));
        // A file of this name may already lie in /tmp for other reasons, so its state before and
        // after is compared instead of requiring that there is none.
        const QByteArray tmpBefore = readFile(QStringLiteral("/tmp/x.scr"));
        const bool tmpExisted = QFileInfo::exists(QStringLiteral("/tmp/x.scr"));

        const Run run = runPackage(package, {QStringLiteral("/q")}, system);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // One message, from the program's error box.
        QCOMPARE(run.err.count(QStringLiteral("Tessaloom Error: ")), 1);
        QVERIFY(!QFileInfo::exists(m_env->file(QStringLiteral("never"))));
        // Setup.exe was written by runPackage, and the other three belong to the environment;
        // anything more would be a trace of the refused install.
        QCOMPARE(entriesOf(m_env->path()),
                 QStringList({QStringLiteral("Setup.exe"), QStringLiteral("config"),
                              QStringLiteral("home"), QStringLiteral("system")}));
        QVERIFY(entriesOf(m_env->systemDir()).isEmpty());
        QVERIFY(entriesOf(m_outside.path()).isEmpty());
        QCOMPARE(QFileInfo::exists(QStringLiteral("/tmp/x.scr")), tmpExisted);
        QVERIFY(readFile(QStringLiteral("/tmp/x.scr")) == tmpBefore);
    }

    void refusesWhatIsNoScreensaver_data()
    {
        QTest::addColumn<QByteArray>("scr");
        QTest::addColumn<QString>("message");
        const QString noScreensaver = QStringLiteral("damaged: it holds no screensaver");
        QTest::addRow("0-byte Empty.scr") << QByteArray() << noScreensaver;
        QTest::addRow("200 MB of zeros") << QByteArray(200 << 20, '\0') << noScreensaver;
        QByteArray text(700000, 'x');
        QTest::addRow("text") << text << "does not begin with a Linux program";
        QTest::addRow("a Windows container") << minimalContainer(12, FixtureProgram::Windows)
                                             << "does not begin with a Linux program";
        QByteArray arm = makeScreensaver(13);
        arm[18] = char(183);
        QTest::addRow("a program for another processor") << arm << "for another processor";
        QByteArray noDesign = makeScreensaver(14);
        noDesign.replace(542000, 8000, QByteArray(8000, '\0'));
        QTest::addRow("a program without a design") << noDesign << "no design at 542000";
        QByteArray noKey = makeScreensaver(15);
        noKey.replace(noKey.indexOf("AudioEnabled=false"), 5, "Xudio");
        QTest::addRow("a design without a line") << noKey << "has no AudioEnabled line";
        QTest::addRow("a program alone")
            << makeScreensaver(16).left(400000) << "too short to hold a design";
    }

    void refusesWhatIsNoScreensaver()
    {
        // The archive and its entry are sound; what they hold is no
        // screensaver, and nothing is installed.
        QFETCH(QByteArray, scr);
        QFETCH(QString, message);
        const Run run =
            runPackage(makePackage(makeZip({{"Empty.scr", scr}})), {QStringLiteral("/q")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("This setup package is damaged: ")),
                 qPrintable(run.err));
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(!run.out.contains(QStringLiteral("Try it full screen")));
        QVERIFY(entriesOf(m_env->systemDir()).isEmpty());
    }

    void refusesAFolderThatCantRunPrograms()
    {
        // A file system mounted noexec, as some homes are.
        const QString mountPoint = m_env->file(QStringLiteral("noexec"));
        QDir().mkpath(mountPoint);
        QProcess mount;
        mount.start(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("noexec,size=4m"), QStringLiteral("tmpfs"), mountPoint});
        if (!mount.waitForFinished(30000) || mount.exitStatus() != QProcess::NormalExit ||
            mount.exitCode() != 0)
            QSKIP("a noexec file system can't be mounted here (needs root)");
        const auto unmount = qScopeGuard(
            [&mountPoint] { QProcess::execute(QStringLiteral("umount"), {mountPoint}); });
        const QString system = mountPoint + QStringLiteral("/share/tessaloom");
        const Run run = runPackage(makePackage(makeZip({{"Saver.scr", makeScreensaver(17)}})),
                                   {QStringLiteral("/q")}, system);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("mounted without the right to run programs "
                                                 "(noexec)")),
                 qPrintable(run.err));
        QVERIFY(run.err.contains(system));
        // Refused before anything is made: not even the folders on the way.
        QCOMPARE(entriesOf(mountPoint), QStringList());
        // The same package installs where programs may run.
        const Run elsewhere = runPackage(makePackage(makeZip({{"Saver.scr", makeScreensaver(17)}})),
                                         {QStringLiteral("/q")});
        QVERIFY2(elsewhere.exitCode == 0, qPrintable(elsewhere.err));
    }

    void idleStartEntryQuotesThePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("exec");
        QTest::addRow("plain") << "/home/a/Saver.scr" << QByteArray("\"/home/a/Saver.scr\"");
        QTest::addRow("spaces") << "/home/a/Night Sky.scr"
                                << QByteArray("\"/home/a/Night Sky.scr\"");
        QTest::addRow("quote and dollar")
            << "/h/Sun's \"Best\" $HOME.scr"
            << QByteArray("\"/h/Sun's \\\\\"Best\\\\\" \\\\$HOME.scr\"");
        QTest::addRow("backquote and backslash")
            << "/h/a`b\\c.scr" << QByteArray("\"/h/a\\\\`b\\\\\\\\c.scr\"");
        QTest::addRow("percent") << "/h/100%.scr" << QByteArray("\"/h/100%%.scr\"");
    }

    void idleStartEntryQuotesThePath()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, exec);
        QCOMPARE(desktopExecArgument(path), exec);
        const QByteArray entry = idleAutostartEntry(path, QStringLiteral("Saver"), 7);
        QVERIFY2(entry.contains("\nExec=" + exec + " --on-idle 7\n"), entry.constData());
        QVERIFY(entry.startsWith("[Desktop Entry]\nType=Application\n"));
    }

    void quietIdleInstallWritesOneAutostartEntry()
    {
        const QString config = m_env->file(QStringLiteral("xdg-config"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        const auto restore = qScopeGuard([] { qunsetenv("XDG_CONFIG_HOME"); });
        const QString entry = config + QStringLiteral("/autostart/tessaloom-on-idle.desktop");
        QCOMPARE(idleAutostartPath(), entry);

        QByteArray saver = readFile(QStringLiteral(TESSALOOM_FAKE_SAVER));
        QVERIFY(!saver.isEmpty());
        saver = minimalContainer(21).replace(0, saver.size(), saver);
        const Run first =
            runPackage(makePackage(makeZip({{"Night Sky.scr", saver}})),
                       {QStringLiteral("/q"), QStringLiteral("--idle"), QStringLiteral("7")});
        QVERIFY2(first.exitCode == 0, qPrintable(first.err));
        const QString nightSky = m_env->systemDir() + QStringLiteral("/Night Sky.scr");
        QVERIFY2(readFile(entry).contains("\nExec=\"" + QFile::encodeName(nightSky) +
                                          "\" --on-idle 7\n"),
                 readFile(entry).constData());
        QVERIFY(first.out.contains(QStringLiteral("idle for 7 minutes")));
        // Started at once for this session, as the entry says.
        QTRY_COMPARE(readFile(m_home + QStringLiteral("/started")), QByteArray("--on-idle 7\n"));

        // One watcher per user: a second install replaces the choice.
        const Run second =
            runPackage(makePackage(makeZip({{"Aurora.scr", saver}})),
                       {QStringLiteral("/q"), QStringLiteral("--idle"), QStringLiteral("3")});
        QVERIFY2(second.exitCode == 0, qPrintable(second.err));
        QCOMPARE(entriesOf(config + QStringLiteral("/autostart")),
                 QStringList{QStringLiteral("tessaloom-on-idle.desktop")});
        QVERIFY(readFile(entry).contains("\nExec=\"" + QFile::encodeName(m_env->systemDir()) +
                                         "/Aurora.scr\" --on-idle 3\n"));
        QVERIFY(!readFile(entry).contains("Night Sky"));
    }

    void idleOptionNeedsMinutes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addRow("none") << QStringList{QStringLiteral("/q"), QStringLiteral("--idle")};
        QTest::addRow("zero") << QStringList{QStringLiteral("/q"), QStringLiteral("--idle"),
                                             QStringLiteral("0")};
        QTest::addRow("words") << QStringList{QStringLiteral("/q"), QStringLiteral("--idle"),
                                              QStringLiteral("5x")};
        QTest::addRow("a day") << QStringList{QStringLiteral("/q"), QStringLiteral("--idle"),
                                              QStringLiteral("1440")};
    }

    void idleOptionNeedsMinutes()
    {
        QFETCH(QStringList, args);
        const Run run =
            runPackage(makePackage(makeZip({{"Saver.scr", makeScreensaver(22)}})), args);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("--idle needs the minutes")), qPrintable(run.err));
        QVERIFY(entriesOf(m_env->systemDir()).isEmpty());
    }

    void uninstallLeavesEverythingAsItWas()
    {
        // A user's settings with a choice, another autostart entry, another
        // file in the install folder.
        const QString config = m_env->file(QStringLiteral("xdg-config"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        const auto restore = qScopeGuard([] { qunsetenv("XDG_CONFIG_HOME"); });
        const QString settings = m_home + QStringLiteral("/.xscreensaver");
        QVERIFY(writeFile(settings,
                          "mode:\t\tone\nselected:\t1\nprograms:\t\t\t\t\t\t\t\t\t      \\\n"
                          "  \"Qix\"  qix -root  \\n\\\n"
                          "  \"Maze\" maze -root \\n\\\n"
                          "\n"
                          "fade:\t\tTrue\n"));
        QVERIFY(QDir().mkpath(config + QStringLiteral("/autostart")));
        QVERIFY(
            writeFile(config + QStringLiteral("/autostart/other.desktop"), "[Desktop Entry]\n"));
        QVERIFY(writeFile(m_env->systemDir() + QStringLiteral("/notes.txt"), "mine"));
        const auto state = [&] {
            return std::tuple{snapshot(m_home), snapshot(config), snapshot(m_env->systemDir())};
        };
        const auto before = state();

        const QByteArray package = makePackage(makeZip({{"Night Sky.scr", makeScreensaver(23)}}));
        const QStringList install{QStringLiteral("/q"), QStringLiteral("--xscreensaver"),
                                  QStringLiteral("--idle"), QStringLiteral("5")};
        const Run first = runPackage(package, install);
        QVERIFY2(first.exitCode == 0, qPrintable(first.err));
        const auto installed = state();
        QVERIFY(installed != before);
        const QString link =
            m_env->systemDir() + QLatin1Char('/') + QStringLiteral("Night_Sky-75c2692b.scr");
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(readFile(settings).contains(QFile::encodeName(link) + " --root"));
        QVERIFY(QFileInfo::exists(config + QStringLiteral("/autostart/tessaloom-on-idle.desktop")));

        const Run removed =
            runPackage(package, {QStringLiteral("--uninstall"), QStringLiteral("Night Sky")});
        QVERIFY2(removed.exitCode == 0, qPrintable(removed.err));
        QVERIFY(removed.out.contains(QStringLiteral("Night Sky is uninstalled")));
        const auto after = state();
        QCOMPARE(std::get<0>(after).keys(), std::get<0>(before).keys());
        QCOMPARE(std::get<0>(after).value(QStringLiteral("/.xscreensaver")),
                 std::get<0>(before).value(QStringLiteral("/.xscreensaver")));
        QVERIFY(after == before);

        const Run again = runPackage(package, install);
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        QVERIFY(state() == installed);
    }

    void uninstallEndsTheIdleWatcherOfTheSaver()
    {
        TXvfbSession x;
        TLM_SKIP_UNLESS_STARTED(x.start(QSize(640, 480)));
        // A real watcher, started by the install as it is for a user; its
        // minutes so long that nothing shows meanwhile.
        QProcessEnvironment session = x.environment(*m_env);
        session.insert(QStringLiteral("TESSALOOM_IDLE_SECONDS"), QStringLiteral("3600"));
        session.insert(QStringLiteral("XDG_CONFIG_HOME"), m_env->file(QStringLiteral("xdg")));
        session.remove(QStringLiteral("TESSALOOM_SETUP_NO_IDLE_START"));
        const QString lock = session.value(QStringLiteral("XDG_RUNTIME_DIR")) +
                             QStringLiteral("/tessaloom-on-idle.lock");
        qint64 watcher = 0;
        const auto endWatcher = qScopeGuard([&watcher] {
            if (watcher && running(watcher))
                ::kill(pid_t(watcher), SIGKILL);
        });
        const QString saver = buildRedSaver(*m_env);
        if (!setupcore::containerProblem(readFile(saver).toStdString(),
                                         setupcore::SetupSystem::Linux)
                 .empty())
            QSKIP("sanitizer builds make the engine too large for a container the setup installs");
        const QString nightSky = m_env->systemDir() + QStringLiteral("/Night Sky.scr");
        const Run installed = runPackage(
            makePackage(makeZip({{"Night Sky.scr", readFile(saver)}})),
            {QStringLiteral("/q"), QStringLiteral("--idle"), QStringLiteral("1")}, {}, session);
        QVERIFY2(installed.exitCode == 0, qPrintable(installed.err));
        QTRY_VERIFY_WITH_TIMEOUT((watcher = idleWatcherLockHolder(lock)) != 0, 30000);
        QVERIFY(processNamesProgram(watcher, nightSky));

        // Removing another saver leaves the watcher alone.
        const QByteArray aurora = makePackage(makeZip({{"Aurora.scr", makeScreensaver(28)}}));
        QCOMPARE(runPackage(aurora, {QStringLiteral("/q")}, {}, session).exitCode, 0);
        const Run other = runPackage(
            aurora, {QStringLiteral("--uninstall"), QStringLiteral("Aurora")}, {}, session);
        QVERIFY2(other.exitCode == 0, qPrintable(other.err));
        QVERIFY(running(watcher));
        QCOMPARE(idleWatcherLockHolder(lock), watcher);

        const Run removed = runPackage(
            aurora, {QStringLiteral("--uninstall"), QStringLiteral("Night Sky")}, {}, session);
        QVERIFY2(removed.exitCode == 0, qPrintable(removed.err));
        QVERIFY2(removed.out.contains(QStringLiteral("idle watcher (process %1)").arg(watcher)),
                 qPrintable(removed.out));
        QTRY_VERIFY_WITH_TIMEOUT(!running(watcher), 20000);
        QCOMPARE(idleWatcherLockHolder(lock), qint64(0));
        QCOMPARE(entriesOf(m_env->systemDir()), QStringList());
    }

    void uninstallRefusesWhatIsNotInstalled_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addRow("not installed") << "Aurora"
                                       << "No screensaver named \"Aurora\" is installed";
        QTest::addRow("a way out") << "../../home/x"
                                   << "path separator";
        QTest::addRow("the other file") << "notes.txt"
                                        << "No screensaver named \"notes.txt\"";
    }

    void uninstallRefusesWhatIsNotInstalled()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        QVERIFY(writeFile(m_env->systemDir() + QStringLiteral("/notes.txt"), "mine"));
        QVERIFY(writeFile(m_env->systemDir() + QStringLiteral("/notes.txt.scr.part"), "x"));
        const QByteArray package = makePackage(makeZip({{"Saver.scr", makeScreensaver(24)}}));
        const Run run = runPackage(package, {QStringLiteral("--uninstall"), name});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QCOMPARE(entriesOf(m_env->systemDir()),
                 QStringList({QStringLiteral("notes.txt"), QStringLiteral("notes.txt.scr.part")}));
    }

    void xscreensaverListKeepsTheSelection_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray ours = "  \"Ours\"  /s/Ours.scr --root \\n\\\n";
        QTest::addRow("ours before the choice")
            << "selected:\t2\nprograms:\t\\\n  qix -root \\n\\\n" + ours + "  maze -root \\n\\\n\n"
            << QByteArray("selected:\t1\nprograms:\t\\\n  qix -root \\n\\\n  maze -root \\n\\\n\n");
        QTest::addRow("ours after the choice")
            << "selected:\t0\nprograms:\t\\\n  qix -root \\n\\\n" + ours + "\n"
            << QByteArray("selected:\t0\nprograms:\t\\\n  qix -root \\n\\\n\n");
        QTest::addRow("ours ending the list")
            << QByteArray("programs: qix -root \\n\\\n  \"Ours\" /s/Ours.scr --root \\n\n")
            << QByteArray("programs: qix -root \\n\n");
    }

    void xscreensaverListKeepsTheSelection()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QByteArray, expected);
        const XScreenSaverResult r =
            removeFromXScreenSaverList(settings, QStringLiteral("/s/Ours.scr"));
        QCOMPARE(r.outcome, XScreenSaverEdit::Added);
        QCOMPARE(r.text, expected);
        // Nothing of ours: nothing changes.
        QCOMPARE(removeFromXScreenSaverList(expected, QStringLiteral("/s/Ours.scr")).outcome,
                 XScreenSaverEdit::AlreadyListed);
    }

    void windowStartsItWhenIdle()
    {
        const QString config = m_env->file(QStringLiteral("xdg-config"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        qputenv("TESSALOOM_SETUP_NO_IDLE_START", "1"); // this session has no watcher to start
        const auto restore = qScopeGuard([] {
            qunsetenv("XDG_CONFIG_HOME");
            qunsetenv("TESSALOOM_SETUP_NO_IDLE_START");
        });
        const QByteArray archive = makeZip({{"Night Sky.scr", makeScreensaver(26)}});
        const TUnzipLibrary library(bundled(QStringLiteral("Unzdll.dll")));
        TInstallPlan plan = planInstall(library, archive);
        plan.setFolder(m_env->systemDir());
        TSetupForm form(library, archive, plan);
        QCOMPARE(child<QCheckBox>(&form, "ChkIdleStart")->text(),
                 QStringLiteral("Start this screensaver when the computer is idle for"));
        QVERIFY(!child<QCheckBox>(&form, "ChkIdleStart")->isChecked());
        QVERIFY(!child<QSpinBox>(&form, "IdleMinutes")->isEnabled());
        child<QCheckBox>(&form, "ChkIdleStart")->setChecked(true);
        QVERIFY(child<QSpinBox>(&form, "IdleMinutes")->isEnabled());
        child<QSpinBox>(&form, "IdleMinutes")->setValue(4);
        QCOMPARE(child<QSpinBox>(&form, "IdleMinutes")->text(), QStringLiteral("4 minutes"));
        QTest::mouseClick(child<QPushButton>(&form, "InstallBtn"), Qt::LeftButton);
        QCOMPARE(form.exitCode(), 0);
        const QByteArray entry =
            readFile(config + QStringLiteral("/autostart/tessaloom-on-idle.desktop"));
        QVERIFY2(entry.contains("\nExec=\"" + QFile::encodeName(plan.target) + "\" --on-idle 4\n"),
                 entry.constData());
        QVERIFY(child<QPlainTextEdit>(&form, "ResultText")
                    ->toPlainText()
                    .contains(QStringLiteral("idle for 4 minutes")));
        QVERIFY(!QFileInfo::exists(m_home + QStringLiteral("/started")));
    }

    void windowUninstallsWhatIsInstalled()
    {
        const QByteArray archive = makeZip({{"Night Sky.scr", makeScreensaver(25)}});
        const TUnzipLibrary library(bundled(QStringLiteral("Unzdll.dll")));
        TInstallPlan plan = planInstall(library, archive);
        plan.setFolder(m_env->systemDir());
        {
            TSetupForm fresh(library, archive, plan);
            QVERIFY(
                child<QPushButton>(&fresh, "UninstallBtn")->isHidden()); // nothing to remove yet
        }
        QVERIFY(runInstall(library, archive, plan, true));
        QVERIFY(writeFile(m_env->systemDir() + QStringLiteral("/notes.txt"), "mine"));

        ScopedScriptedDialogs dialogs;
        dialogs->queueAnswer(MsgButton::No);
        dialogs->queueAnswer(MsgButton::Yes);
        TSetupForm form(library, archive, plan);
        QVERIFY(!child<QPushButton>(&form, "UninstallBtn")->isHidden());
        QTest::mouseClick(child<QPushButton>(&form, "UninstallBtn"), Qt::LeftButton); // "No"
        QVERIFY(QFileInfo::exists(plan.target));
        QTest::mouseClick(child<QPushButton>(&form, "UninstallBtn"), Qt::LeftButton); // "Yes"
        QCOMPARE(dialogs->messages().size(), 2);
        QVERIFY(dialogs->messages().at(1).text.contains(QStringLiteral("Remove the installed")));
        QCOMPARE(entriesOf(m_env->systemDir()), QStringList{QStringLiteral("notes.txt")});
        QVERIFY(child<QPlainTextEdit>(&form, "ResultText")
                    ->toPlainText()
                    .contains(QStringLiteral("is uninstalled")));
        QVERIFY(child<QPushButton>(&form, "UninstallBtn")->isHidden());
    }

    void damagedEntryLeavesNoPartialFile()
    {
        // The directory is sound, the data are not: the library finds out
        // only while it writes, and must clean up after itself.
        const TUnzipLibrary library(bundled(QStringLiteral("Unzdll.dll")));
        QByteArray zip = makeZip({{"Saver.scr", makeScreensaver(4)}});
        // The local header has 30 fixed bytes and the name Saver.scr 9, so this changes a byte
        // 150000 into the data. The XOR with a nonzero value is sure to alter it.
        zip[30 + 9 + 150000] = char(zip[30 + 9 + 150000] ^ 0x55);
        try {
            // Called directly, the library gets the damaged data without the check that the setup
            // program makes first, so this path tests its own cleaning up.
            library.extract(zip, 0, m_env->systemDir(), QStringLiteral("Saver.scr"), 0755, false);
            QFAIL("a damaged entry was extracted");
        } catch (const std::exception& e) {
            QVERIFY2(errorMessage(e).contains(QStringLiteral("damaged")),
                     qPrintable(errorMessage(e)));
        }
        QVERIFY(entriesOf(m_env->systemDir()).isEmpty());
        // The setup program checks the data before it writes at all.
        const Run run = runPackage(makePackage(zip), {QStringLiteral("/q")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("damaged")), qPrintable(run.err));
        QVERIFY(entriesOf(m_env->systemDir()).isEmpty());
    }

    void stoppedInstallLeavesNoPart_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addRow("SIGTERM") << int(SIGTERM);
        QTest::addRow("SIGINT") << int(SIGINT);
    }

    void stoppedInstallLeavesNoPart()
    {
        QFETCH(int, signal);
        // A screensaver large enough to be stopped while it is written.
        QByteArray screensaver = makeScreensaver(27);
        screensaver.append(QByteArray(300 * 1024 * 1024, '\0'));
        const QByteArray package = makePackage(makeZip({{"Saver.scr", screensaver}}));
        screensaver.clear();
        QProcess process;
        // As a terminal starts it, whatever this test's parent ignores.
        process.setChildProcessModifier([] {
            ::signal(SIGINT, SIG_DFL);
            ::signal(SIGTERM, SIG_DFL);
        });
        QVERIFY(startPackage(process, package, {QStringLiteral("/q")}));
        const QString folder = m_env->systemDir();
        const auto writing = [&folder] {
            const QStringList names = entriesOf(folder);
            return names.size() == 1 && names.first().endsWith(QStringLiteral(".part"));
        };
        QDeadlineTimer patience(120000);
        while (!writing() && !process.waitForFinished(0) && !patience.hasExpired())
            QThread::usleep(200);
        QVERIFY2(writing(), "the install ended before it could be stopped");
        QCOMPARE(::kill(pid_t(process.processId()), signal), 0);
        QVERIFY(process.waitForFinished(60000));
        // Ended by the signal, as its parent expects, with nothing left.
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        QCOMPARE(process.exitCode(), signal);
        QCOMPARE(entriesOf(folder), QStringList());
    }

    void quietInstallReplaces()
    {
        const QString installed = m_env->systemDir() + QStringLiteral("/Saver.scr");
        QVERIFY(writeFile(installed, "an older screensaver"));
        const QByteArray screensaver = makeScreensaver(5);
        // "/Q" works like "/q", and a quiet install replaces the existing file without a question.
        // The test also gives the replacement its executable bit to prove.
        const Run run =
            runPackage(makePackage(makeZip({{"Saver.scr", screensaver}})), {QStringLiteral("/Q")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(readFile(installed) == screensaver);
        QVERIFY(QFileInfo(installed).isExecutable());
        QCOMPARE(entriesOf(m_env->systemDir()), QStringList{QStringLiteral("Saver.scr")});
    }

    void quietInstallAddsToXScreenSaverOnRequest()
    {
        const QString settings = m_home + QStringLiteral("/.xscreensaver");
        const QByteArray before = "mode:\t\trandom\n"
                                  "programs:\t\t\t\t\t\t\t      \\\n"
                                  "\t\t\t\t  maze -root\t\t\t\t    \\n\\\n"
                                  "-\t\t\t\t  qix -root\t\t\t\t    \\n\n"
                                  "\n"
                                  "pointerHysteresis: 10\n";
        QVERIFY(writeFile(settings, before));
        const Run run = runPackage(makePackage(makeZip({{"Night Sky.scr", makeScreensaver(6)}})),
                                   {QStringLiteral("/q"), QStringLiteral("--xscreensaver")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // Named by a plain name beside it, at the end of the list.
        const QString named =
            m_env->systemDir() + QLatin1Char('/') + QStringLiteral("Night_Sky-75c2692b.scr");
        QCOMPARE(QFileInfo(named).symLinkTarget(),
                 m_env->systemDir() + QStringLiteral("/Night Sky.scr"));
        QByteArray expected = before;
        expected.replace("qix -root\t\t\t\t    \\n\n",
                         "qix -root\t\t\t\t    \\n\\\n\t\t     \"Night Sky\"  " +
                             QFile::encodeName(named) + " --root \\n\n");
        QCOMPARE(readFile(settings), expected);
    }

    void unknownOptionIsRefused()
    {
        const Run run = runPackage(makePackage(makeZip({{"Saver.scr", makeScreensaver(7)}})),
                                   {QStringLiteral("/x")});
        // An option that isn't known stops the program before it installs, although the package
        // itself is good.
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.err.contains(QStringLiteral("unknown option /x")));
        QVERIFY(entriesOf(m_env->systemDir()).isEmpty());
    }

    // ---- The window ----

    void windowAsksBeforeReplacing_data()
    {
        QTest::addColumn<bool>("existing");
        // 0 means that no question is expected, so no answer is queued for it.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<int>("exitCode");
        QTest::addRow("new") << false << 0 << true << 0;
        QTest::addRow("existing, yes") << true << int(MsgButton::Yes) << true << 0;
        // Declining gives exit code 2, different from the 0 of an install and from the 1 that
        // refused packages end with.
        QTest::addRow("existing, no") << true << int(MsgButton::No) << false << 2;
    }

    void windowAsksBeforeReplacing()
    {
        QFETCH(bool, existing);
        QFETCH(int, answer);
        QFETCH(bool, replaced);
        QFETCH(int, exitCode);
        const QByteArray screensaver = makeScreensaver(8);
        const QByteArray archive = makeZip({{"Night Sky.scr", screensaver}});
        const TUnzipLibrary library(bundled(QStringLiteral("Unzdll.dll")));
        TInstallPlan plan = planInstall(library, archive);
        plan.setFolder(m_env->systemDir());
        const QString target = m_env->systemDir() + QStringLiteral("/Night Sky.scr");
        if (existing)
            QVERIFY(writeFile(target, "the user's own"));

        ScopedScriptedDialogs dialogs;
        if (answer)
            dialogs->queueAnswer(answer);
        TSetupForm form(library, archive, plan);
        QVERIFY(child<QLabel>(&form, "NameLabel")->text().contains(QStringLiteral("Night Sky")));
        QVERIFY(child<QLabel>(&form, "TargetLabel")->text().contains(target));
        QVERIFY(
            !child<QCheckBox>(&form, "ChkXScreenSaver")->isEnabled()); // no ~/.xscreensaver here
        QTest::mouseClick(child<QPushButton>(&form, "InstallBtn"), Qt::LeftButton);

        QCOMPARE(dialogs->messages().size(), existing ? 1 : 0);
        if (existing) {
            QCOMPARE(dialogs->messages().at(0).buttons, MsgButton::Yes | MsgButton::No);
            QVERIFY(dialogs->messages().at(0).text.contains(QStringLiteral("Replace")));
        }
        QVERIFY(readFile(target) == (replaced ? screensaver : QByteArray("the user's own")));
        QCOMPARE(form.exitCode(), exitCode);
        QCOMPARE(child<QPushButton>(&form, "InstallBtn")->isEnabled(), !replaced);
        if (replaced) {
            QVERIFY(child<QPlainTextEdit>(&form, "ResultText")->toPlainText().contains(target));
            QCOMPARE(child<QPushButton>(&form, "CancelBtn")->text(), QStringLiteral("&Close"));
        }
        QCOMPARE(entriesOf(m_env->systemDir()), QStringList{QStringLiteral("Night Sky.scr")});
    }

    void windowShowsNamesAsText()
    {
        const QByteArray archive = makeZip({{"<b>Night<br>Sky.scr", makeScreensaver(8)}});
        const TUnzipLibrary library(bundled(QStringLiteral("Unzdll.dll")));
        TInstallPlan plan = planInstall(library, archive);
        plan.setFolder(m_env->systemDir());
        TSetupForm form(library, archive, plan);
        QCOMPARE(child<QLabel>(&form, "NameLabel")->textFormat(), Qt::PlainText);
        QCOMPARE(child<QLabel>(&form, "TargetLabel")->textFormat(), Qt::PlainText);
        QCOMPARE(child<QLabel>(&form, "NameLabel")->text(),
                 QStringLiteral("Screensaver: <b>Night<br>Sky"));
    }

    void windowShowsALongResultWhole()
    {
        const QByteArray archive = makeZip({{"My Holiday Pictures Saver.scr", makeScreensaver(8)}});
        const TUnzipLibrary library(bundled(QStringLiteral("Unzdll.dll")));
        TInstallPlan plan = planInstall(library, archive);
        const QString folder =
            m_env->file(QStringLiteral("home/user/.local/share/tessaloom/screensavers/and/a/"
                                       "rather/deep/folder/of/its/own"));
        QVERIFY(QDir().mkpath(folder));
        plan.setFolder(folder);
        ScopedScriptedDialogs dialogs;
        TSetupForm form(library, archive, plan);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(child<QPushButton>(&form, "InstallBtn"), Qt::LeftButton);
        QCOMPARE(form.exitCode(), 0);
        const QString result = child<QPlainTextEdit>(&form, "ResultText")->toPlainText();
        QVERIFY2(result.contains(plan.target), qPrintable(result));
        QVERIFY(result.contains(QStringLiteral("Try it full screen with: ")));
        // Wrapped into the box: no line runs out of it, none is below it.
        QTRY_COMPARE(child<QPlainTextEdit>(&form, "ResultText")->verticalScrollBar()->maximum(), 0);
        QCOMPARE(child<QPlainTextEdit>(&form, "ResultText")->horizontalScrollBar()->maximum(), 0);
        QVERIFY(child<QPlainTextEdit>(&form, "ResultText")->document()->lineCount() >
                result.count(QLatin1Char('\n')) + 1);
        QVERIFY(child<QPlainTextEdit>(&form, "ResultText")->geometry().right() <=
                form.rect().right());
    }

    void windowAddsToXScreenSaver()
    {
        const QString settings = m_home + QStringLiteral("/.xscreensaver");
        QVERIFY(writeFile(settings, "programs: maze -root\nmode: one\n"));
        const QByteArray archive = makeZip({{"Saver.scr", makeScreensaver(9)}});
        const TUnzipLibrary library(bundled(QStringLiteral("Unzdll.dll")));
        TInstallPlan plan = planInstall(library, archive);
        plan.setFolder(m_env->systemDir());
        ScopedScriptedDialogs dialogs;
        TSetupForm form(library, archive, plan);
        QVERIFY(child<QCheckBox>(&form, "ChkXScreenSaver")->isEnabled());
        QVERIFY(child<QCheckBox>(&form, "ChkXScreenSaver")->isChecked());
        form.InstallBtnClick();
        QCOMPARE(form.exitCode(), 0);
        QVERIFY(dialogs->messages().isEmpty());
        QCOMPARE(readFile(settings), "programs: maze -root \\n\\\n\t\t\t \"Saver\"  " +
                                         QFile::encodeName(m_env->systemDir()) +
                                         "/Saver.scr --root \\n\nmode: one\n");
        // A second install finds it listed and leaves the file as it is.
        const QByteArray once = readFile(settings);
        TSetupForm again(library, archive, plan);
        dialogs->queueAnswer(MsgButton::Yes);
        again.InstallBtnClick();
        QCOMPARE(again.exitCode(), 0);
        QCOMPARE(readFile(settings), once);
    }

    // Without settings of their own, XScreenSaver's users are offered the
    // list, and get the system's with ours.
    void windowStartsSettingsFromTheSystemList()
    {
        const QString defaults = m_env->file(QStringLiteral("XScreenSaver"));
        QVERIFY(writeFile(defaults, "*programs:\t\\\n\t\tmaze --root \\n\\\n"
                                    "-\t\tqix --root \\n\n"));
        qputenv("TESSALOOM_XSCREENSAVER_DEFAULTS", QFile::encodeName(defaults));
        const QString settings = m_home + QStringLiteral("/.xscreensaver");
        const QByteArray archive = makeZip({{"Saver.scr", makeScreensaver(10)}});
        const TUnzipLibrary library(bundled(QStringLiteral("Unzdll.dll")));
        TInstallPlan plan = planInstall(library, archive);
        plan.setFolder(m_env->systemDir());
        ScopedScriptedDialogs dialogs;
        TSetupForm form(library, archive, plan);
        QVERIFY(child<QCheckBox>(&form, "ChkXScreenSaver")->isEnabled());
        QVERIFY(child<QCheckBox>(&form, "ChkXScreenSaver")->isChecked());
        form.InstallBtnClick();
        QCOMPARE(form.exitCode(), 0);
        QVERIFY(dialogs->messages().isEmpty());
        const QByteArray written = readFile(settings);
        QCOMPARE(written,
                 newXScreenSaverSettings(readFile(defaults), QStringLiteral("Saver"), plan.target));
        QCOMPARE(listedPrograms(written),
                 (QList<QByteArray>{"maze --root", "- qix --root",
                                    "\"Saver\" " + QFile::encodeName(plan.target) + " --root"}));
    }

    // ---- The library on its own ----

    void libraryReportsNamesExactly()
    {
        const TUnzipLibrary library(bundled(QStringLiteral("Unzdll.dll")));
        // The first entry's name holds a zero byte in its middle, and the second shows that the
        // entries after it are still read correctly.
        const QByteArray zip = renameEntry(makeZip({{"abc.scr", "x"}, {"two", "yy"}}), "abc.scr",
                                           QByteArray("a\0c.scr", 7));
        const QList<TZipEntryInfo> entries = library.list(zip);
        QCOMPARE(entries.size(), 2);
        // All 7 bytes have to come back. A library that handed over a C string would report "a"
        // and hide the rest of the name.
        QCOMPARE(entries.at(0).name, QByteArray("a\0c.scr", 7));
        QCOMPARE(entries.at(0).size, qint64(1));
        QCOMPARE(entries.at(1).name, QByteArray("two"));
        QCOMPARE(entries.at(1).size, qint64(2));
        // Asked directly, the library refuses the name too.
        QVERIFY_THROWS_EXCEPTION(
            std::exception,
            library.extract(zip, 0, m_env->systemDir(), QStringLiteral("a.scr"), 0755, false));
        // The refusal must come before a file is created, also under the harmless name "a.scr"
        // that the caller passed.
        QVERIFY(entriesOf(m_env->systemDir()).isEmpty());
    }

    void libraryNeverReplacesUnasked()
    {
        const TUnzipLibrary library(bundled(QStringLiteral("Unzdll.dll")));
        const QByteArray zip = makeZip({{"Saver.scr", "new"}});
        const QString target = m_env->systemDir() + QStringLiteral("/Saver.scr");
        QVERIFY(writeFile(target, "old"));
        QVERIFY_THROWS_EXCEPTION(
            std::exception,
            library.extract(zip, 0, m_env->systemDir(), QStringLiteral("Saver.scr"), 0755, false));
        QCOMPARE(readFile(target), QByteArray("old"));
        // The last argument permits replacing. The same call with false threw above and left the
        // old content.
        library.extract(zip, 0, m_env->systemDir(), QStringLiteral("Saver.scr"), 0755, true);
        QCOMPARE(readFile(target), QByteArray("new"));
        QCOMPARE(entriesOf(m_env->systemDir()), QStringList{QStringLiteral("Saver.scr")});
    }

    // ---- The list as XScreenSaver itself reads it ----

    void xscreensaverRunsTheEntry_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("hasSettings");
        // The plain name it is listed by: each run of other characters one
        // "_", then the first 8 hex digits of the SHA-1 of the file name's
        // UTF-8 bytes (sha1sum of "Night Sky.scr": 75c2692b...).
        QTest::addColumn<QString>("listedAs");
        QTest::addRow("spaces, settings kept")
            << QStringLiteral("Night Sky") << true << QStringLiteral("Night_Sky-75c2692b.scr");
        QTest::addRow("quotes and apostrophe") << QStringLiteral("Tom's \"Best\" Saver") << true
                                               << QStringLiteral("Tom_s_Best_Saver-69d8fd97.scr");
        QTest::addRow("outside ASCII") << QStringLiteral("Nuit étoilée ☾") << true
                                       << QStringLiteral("Nuit_toil_e_-3ffdd8c0.scr");
        QTest::addRow("no settings yet")
            << QStringLiteral("Night Sky") << false << QStringLiteral("Night_Sky-75c2692b.scr");
    }

    // Installed by the setup program as the user would, the screensaver is
    // one XScreenSaver runs: picked in random mode when every other entry is
    // disabled, or chosen by its place in the list. XScreenSaver only runs
    // (and its settings only offer) programs whose first word names an
    // installed file.
    void xscreensaverRunsTheEntry()
    {
        QFETCH(QString, title);
        QFETCH(bool, hasSettings);
        QFETCH(QString, listedAs);
        qunsetenv("TESSALOOM_XSCREENSAVER_DEFAULTS");
        XScreenSaverUser user;
        if (!user.problem.isEmpty())
            QSKIP(qPrintable(user.problem));
        const QString defaultsPath = xscreensaverDefaultsPath();
        QVERIFY2(!defaultsPath.isEmpty(), "xscreensaver is installed without its app-defaults");
        const QList<QByteArray> system =
            listedPrograms(readFile(defaultsPath).replace("*programs:", "programs:"));
        QVERIFY(system.size() > 5);

        // The user's settings: random mode, a choice, every stock entry off.
        const QString settings = user.home + QStringLiteral("/.xscreensaver");
        QByteArray before = "mode:\t\trandom\nfade:\t\tFalse\nselected:\t3\nprograms:\t\\\n";
        for (const QByteArray& entry : system)
            before += "-\t" + (entry.startsWith('-') ? entry.mid(1).trimmed() : entry) + " \\n\\\n";
        before += "\n";
        if (hasSettings) {
            QVERIFY(writeFile(settings, before));
            user.giveToUser(settings);
        }

        // The "screensaver" notes how it was started in $HOME/started, then
        // runs until stopped.
        const QString marker = user.home + QStringLiteral("/started");
        QByteArray script = readFile(QStringLiteral(TESSALOOM_FAKE_SAVER));
        QVERIFY(!script.isEmpty() && script.size() < 540000);
        script = minimalContainer(11).replace(0, script.size(), script);
        const QString package = user.base + QStringLiteral("/Setup.exe");
        QVERIFY(writeFile(package, makePackage(makeZip({{title.toUtf8() + ".scr", script}}))));
        QFile::setPermissions(package, QFile::permissions(package) | QFileDevice::ExeOther);
        const QStringList args{QStringLiteral("/q"), QStringLiteral("--xscreensaver")};
        auto install = [&] {
            return setupProgramFits()
                       ? user.run(package, args)
                       : user.run(bundledDataDirectory() + QStringLiteral("/setup.exe"),
                                  args + QStringList{QStringLiteral("--package"), package});
        };
        const ProcessRun first = install();
        QVERIFY2(first.exitCode == 0, first.err.constData());
        const QByteArray once = readFile(settings);
        const ProcessRun second = install();
        QVERIFY2(second.exitCode == 0, second.err.constData());
        QCOMPARE(readFile(settings), once); // a second install adds no second entry

        const QList<QByteArray> listed = listedPrograms(once);
        QVERIFY(!listed.isEmpty());
        const QString folder = user.home + QStringLiteral("/.local/share/tessaloom");
        const QString installed = folder + QLatin1Char('/') + title + QStringLiteral(".scr");
        QCOMPARE(readFile(installed), script);
        const QString named = folder + QLatin1Char('/') + listedAs;
        QCOMPARE(QFileInfo(named).canonicalFilePath(), QFileInfo(installed).canonicalFilePath());
        QVERIFY2(listed.last().endsWith(" " + QFile::encodeName(named) + " --root"),
                 listed.last().constData());
        if (hasSettings) {
            // Everything the user had, in its place: "selected: 3" still
            // names the same entry. Ours is the one more at the end.
            QCOMPARE(settingValue(once, "selected"), QByteArray("3"));
            QCOMPARE(settingValue(once, "mode"), QByteArray("random"));
            QCOMPARE(listed.mid(0, listed.size() - 1), listedPrograms(before));
            QCOMPARE(once.left(before.size() - 1), before.left(before.size() - 1));
        } else {
            // The system's list, then ours.
            QCOMPARE(listed.size(), system.size() + 1);
            for (qsizetype i = 0; i < system.size(); ++i)
                QCOMPARE(listed.at(i), system.at(i));
        }

        const QString problem = user.startSaver();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        const ProcessRun asked = hasSettings
                                     ? user.ask({QStringLiteral("-activate")})
                                     : user.ask({QStringLiteral("-select"),
                                                 QString::number(listed.size())}); // counts from 1
        QVERIFY2(asked.exitCode == 0, asked.err.constData());
        // A loaded machine has been seen to take 56 s to start the saver.
        QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(marker),
                                  readFile(user.base + QStringLiteral("/xscreensaver.log")), 90000);
        QCOMPARE(readFile(marker), QByteArray("--root\n"));
        user.command({QStringLiteral("-exit")});
    }

    // ---- The XScreenSaver list ----

    void xscreensaverList_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QByteArray>("after");
        const QString plain =
            QStringLiteral("/home/u/.local/share/tessaloom/Night_Sky-75c2692b.scr");
        // The quoted name ends at column 32, and the command starts at 34. Two tabs make 16
        // columns, five spaces 21, and "Night Sky" with its quotes takes 11. Shorter names get
        // more padding: "N" stands behind three tabs and five spaces.
        const QByteArray entry =
            "\t\t     \"Night Sky\"  /home/u/.local/share/tessaloom/Night_Sky-75c2692b.scr --root";
        const QString night = QStringLiteral("Night Sky");
        const int added = int(XScreenSaverEdit::Added);

        // Ours goes last, so that "selected:" keeps naming the user's choice;
        // a disabled last entry stays as it is.
        QTest::addRow("continued list, disabled entry last")
            << QByteArray("mode: random\nselected: 1\nprograms:\t\\\n  maze -root \\n\\\n"
                          "- qix -root \\n\nlock: False\n")
            << night << plain << added
            << "mode: random\nselected: 1\nprograms:\t\\\n  maze -root \\n\\\n- qix -root \\n\\\n" +
                   entry + " \\n\nlock: False\n";
        // Here the list ends with "\n\" and an empty line. The new entry goes before that empty
        // line and takes over the same ending, so the list keeps its form. The padding behind
        // --root brings "\n" to column 76.
        QTest::addRow("ending of XScreenSaver's settings program")
            << QByteArray("programs:\t\\\n  maze -root \\n\\\n-  qix -root \\n\\\n\nlock: False\n")
            << QStringLiteral("N") << QStringLiteral("/opt/s/N.scr") << added
            << QByteArray("programs:\t\\\n  maze -root \\n\\\n-  qix -root \\n\\\n"
                          "\t\t\t     \"N\"  /opt/s/N.scr --root\t\t\t    \\n\\\n\nlock: False\n");
        // An entry on the resource's own line stays there and just gains the ending that continues
        // the list.
        QTest::addRow("one entry on the line")
            << QByteArray("programs: maze -root\nlock: False\n") << night << plain << added
            << "programs: maze -root \\n\\\n" + entry + " \\n\nlock: False\n";
        // With nothing to continue, the resource line itself gets the backslash, and the entry
        // becomes the first one.
        QTest::addRow("empty list") << QByteArray("programs:\nlock: False\n") << night << plain
                                    << added << "programs:\t\\\n" + entry + " \\n\nlock: False\n";
        // A file without a final line end gets none added either.
        QTest::addRow("end of file without line end")
            << QByteArray("programs:\t\\\n  maze -root \\n") << night << plain << added
            << "programs:\t\\\n  maze -root \\n\\\n" + entry + " \\n";
        // The file's own line ends are used for the added line too, so it doesn't end up with a
        // mixture.
        QTest::addRow("line ends CR LF")
            << QByteArray("programs: \\\r\n  maze -root \\n\r\n") << night << plain << added
            << "programs: \\\r\n  maze -root \\n\\\r\n" + entry + " \\n\r\n";
        // The name stands in double quotes, so double quotes inside it become single ones and a
        // backslash is doubled. The padding shrinks accordingly to keep column 32.
        QTest::addRow("name with quotes and a backslash")
            << QByteArray("programs: maze -root\n") << QStringLiteral("Tom's \"Best\" a\\b")
            << QStringLiteral("/opt/s/T.scr") << added
            << QByteArray("programs: maze -root \\n\\\n"
                          "\t     \"Tom's 'Best' a\\\\b\"  /opt/s/T.scr --root \\n\n");
        QTest::addRow("no list") << QByteArray("mode: random\n") << night << plain
                                 << int(XScreenSaverEdit::NoProgramsList) << QByteArray();
        // The second line continues textLiteral, so it is text and not a resource, although it
        // begins with "programs:".
        QTest::addRow("programs inside another resource")
            << QByteArray("textLiteral: one \\\nprograms: two\n") << night << plain
            << int(XScreenSaverEdit::NoProgramsList) << QByteArray();
        // Recognised by the path in the list, which is what keeps a repeated install from adding
        // the entry again.
        QTest::addRow("already listed")
            << "programs:\t\\\n  maze -root \\n\\\n" + entry + " \\n\n"
            << night << plain << int(XScreenSaverEdit::AlreadyListed) << QByteArray();
        // The listed path merely begins with ours. It has to be compared as a whole word, or this
        // screensaver would be taken as listed already.
        QTest::addRow("longer name of the same beginning is another")
            << QByteArray("programs:\t\\\n  /opt/s/N.scr2 --root \\n\n") << QStringLiteral("N")
            << QStringLiteral("/opt/s/N.scr") << added
            << QByteArray("programs:\t\\\n  /opt/s/N.scr2 --root \\n\\\n"
                          "\t\t\t     \"N\"  /opt/s/N.scr --root \\n\n");
        // XScreenSaver takes the first word for the program: no spaces,
        // quotes or escapes in the path it is given.
        QTest::addRow("space in path") << QByteArray("programs: maze -root\n") << night
                                       << QStringLiteral("/home/u/Night Sky.scr")
                                       << int(XScreenSaverEdit::CantQuote) << QByteArray();
        QTest::addRow("quote in path")
            << QByteArray("programs: maze -root\n") << night << QStringLiteral("/home/o'neil/S.scr")
            << int(XScreenSaverEdit::CantQuote) << QByteArray();
        QTest::addRow("backslash in path")
            << QByteArray("programs: maze -root\n") << night << QStringLiteral("/home/a\\b/S.scr")
            << int(XScreenSaverEdit::CantQuote) << QByteArray();
        QTest::addRow("relative path")
            << QByteArray("programs: maze -root\n") << night << QStringLiteral("S.scr")
            << int(XScreenSaverEdit::CantQuote) << QByteArray();
    }

    void xscreensaverList()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, title);
        QFETCH(QString, path);
        QFETCH(int, outcome);
        QFETCH(QByteArray, after);
        // The function works on bytes alone and touches no file. In the rows with an outcome other
        // than Added, the text is empty, so a caller has to look at the outcome before writing it
        // back.
        const XScreenSaverResult result = addToXScreenSaverList(before, title, path);
        QCOMPARE(int(result.outcome), outcome);
        QCOMPARE(result.text, after);
    }

    // A user without settings starts from the system's list, laid out as
    // XScreenSaver's settings program writes it, disabled entries, visuals
    // and names kept, and ours at the end.
    void newSettingsFromTheSystemList()
    {
        // The input is irregular on purpose in its padding: entries start in different columns and
        // mix tabs with spaces, and the result has to be laid out anew.
        const QByteArray defaults = "*mode:\t\t\trandom\n"
                                    "*programs:\t\t\t\t\t\t\t\t      \\\n"
                                    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
                                    "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
                                    "  \"Qix (solid)\" \tqix --root -solid\t\t    \\n\\\n"
                                    "-\t\t\t\tnoseguy --root\t\t\t\t    \\n\n"
                                    "\n*other:\tvalue\n";
        const QByteArray settings = newXScreenSaverSettings(
            defaults, QStringLiteral("Night Sky"), QStringLiteral("/h/Night_Sky-75c2692b.scr"));
        // Names end at column 32, commands start at 34 and "\n" stands at 76, reached with tabs
        // and then four spaces. For "maze --root", 34 + 11 = 45, so four tabs lead to 72. For our
        // own entry, 34 + 32 = 66, and one tab is enough. The mark "GL:" keeps its place at the
        // start of the line.
        const QByteArray programs =
            "programs:\t\t\t\t\t\t\t\t      \\\n"
            "\t\t\t\t  maze --root\t\t\t\t    \\n\\\n"
            "- GL: \t\t\t\t  superquadrics --root\t\t\t    \\n\\\n"
            "\t\t   \"Qix (solid)\"  qix --root -solid\t\t\t    \\n\\\n"
            "-\t\t\t\t  noseguy --root\t\t\t    \\n\\\n"
            "\t\t     \"Night Sky\"  /h/Night_Sky-75c2692b.scr --root\t    \\n\\\n"
            "\n";
        QVERIFY2(settings.startsWith("# XScreenSaver Preferences File\n"), settings.constData());
        QVERIFY2(settings.endsWith("\n\n" + programs), settings.constData());
        // Only the list: the other settings keep following the system's.
        QVERIFY(!settings.contains("mode:"));
        QVERIFY(!settings.contains("other:"));
        // A path with a space can't be listed, and the answer is then empty instead of settings
        // without our entry.
        QCOMPARE(newXScreenSaverSettings(defaults, QStringLiteral("N"), QStringLiteral("/a b")),
                 QByteArray());
    }

    void xscreensaverFileNames_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("pattern");
        QTest::addRow("plain") << QStringLiteral("Night-Sky_2.scr")
                               << QStringLiteral("^Night-Sky_2\\.scr$");
        // Tagged by the first 8 hex digits of the name's SHA-1 (sha1sum).
        QTest::addRow("spaces") << QStringLiteral("Night Sky.scr")
                                << QStringLiteral("^Night_Sky-75c2692b\\.scr$");
        QTest::addRow("quotes") << QStringLiteral("Tom's \"Best\".scr")
                                << QStringLiteral("^Tom_s_Best_-6b9ba4ef\\.scr$");
        QTest::addRow("outside ASCII")
            << QStringLiteral("Nuit étoilée.SCR") << QStringLiteral("^Nuit_toil_e-501f13fc\\.scr$");
    }

    void xscreensaverFileNames()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, pattern);
        // The same name must give the same result on every call. A repeated install finds its link
        // and its list entry by it.
        const QString name = xscreensaverFileName(fileName);
        QVERIFY2(QRegularExpression(pattern).match(name).hasMatch(), qPrintable(name));
        // Names that differ only in what is replaced get names of their own.
        QCOMPARE(xscreensaverFileName(fileName), name);
        if (name != fileName)
            QVERIFY(xscreensaverFileName(QLatin1Char('_') + fileName.mid(1)) != name);
    }
};

// The forms and labels are widgets and need a full application object, not just the core one.
QTEST_MAIN(TestSetup)
#include "tst_setup.moc"
