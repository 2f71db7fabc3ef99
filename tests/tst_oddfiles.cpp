// Files that are not regular files: named pipes, devices, folders and links
// to them are refused by every reader before a byte is read (a pipe never
// makes a reader wait), and never replaced by a writer; a link to a regular
// file is read and written through as before. Reads are bounded.
#include "design/bmpfile.h"
#include "design/designlist.h"
#include "design/designlistwriter.h"
#include "distribute/containerwriter.h"
#include "distribute/scratchfolder.h"
#include "engine/containerreader.h"
#include "platform/errors.h"
#include "platform/regularfile.h"
#include "platform/scratchmark.h"
#include "platform/sparsecopy.h"
#include "setup/setuppackage.h"
#include "tests/testsupport.h"

#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <functional>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace tlm;
using namespace tlm::test;

namespace {

// What each reader makes of a path: empty when it read the file, else its
// message.
using Reader = std::function<QString(const QString& path)>;

// A plain engine template for the builds that read a sound file.
QString& plainTemplate()
{
    // Readers take only a path, so the template that readSound needs reaches it through this
    // shared string. It is empty until init() fills it, and init() sets it anew for each test row,
    // because the folder it lies in changes.
    static QString path;
    return path;
}

QString readDesignList(const QString& path)
{
    // The design list reports failure by throwing, so the message is turned into the return value
    // that Reader asks for. An exception that isn't a TError would go on up and fail the test.
    try {
        TDesignList list;
        list.loadFromFile(path);
        return {};
    } catch (const TError& e) {
        return e.message();
    }
}

QString readContainer(const QString& path)
{
    engine::TContainer container;
    // The container, like the picture below, reports failure by returning false and keeping a
    // message, so no exception is caught here.
    return container.open(path) ? QString() : container.errorMessage();
}

QString readPicture(const QString& path)
{
    TBmpFile bmp;
    return bmp.load(path) ? QString() : bmp.errorMessage();
}

QString readPackage(const QString& path)
{
    try {
        // The constructor does the reading; the object itself isn't used further.
        const TSetupPackage package(path);
        return {};
    } catch (const TError& e) {
        return e.message();
    }
}

QString readTemplate(const QString& path)
{
    try {
        TDesignModel model;
        ContainerSources sources;
        // Only the template is odd here: the model is a default one and its design list is written
        // before the build, so a message that names the path comes from reading the template.
        sources.templatePath = path;
        writeDesignList(model, sources.designList);
        buildContainer(model, sources);
        return {};
    } catch (const TError& e) {
        return e.message();
    }
}

QString readSound(const QString& path)
{
    try {
        TDesignModel model;
        model.AudioEnabled = true;
        model.AudioNo = 1;
        // The odd path goes in as the sound, while the template is the plain file from init(). A
        // refusal that names the path is therefore about the sound and not the template.
        model.Audio[0].AudioFile = path;
        ContainerSources sources;
        sources.templatePath = plainTemplate();
        sources.scratchDirectory = QFileInfo(plainTemplate()).absolutePath();
        writeDesignList(model, sources.designList);
        buildContainer(model, sources);
        return {};
    } catch (const TError& e) {
        return e.message();
    }
}

const QList<std::pair<const char*, Reader>>& readers()
{
    // Both the rows of readersRefuseOddFiles and the lookup in readerNamed come from this table,
    // so a reader added here is tested against every odd kind without further change. Names must
    // be unique, as the lookup takes the first match.
    static const QList<std::pair<const char*, Reader>> list = {
        {"design list", readDesignList},   {"container", readContainer},
        {"picture", readPicture},          {"setup package", readPackage},
        {"engine template", readTemplate}, {"sound file", readSound},
    };
    return list;
}

Reader readerNamed(const QString& name)
{
    for (const auto& [n, reader] : readers())
        if (name == QLatin1String(n))
            return reader;
    // An unknown name gives an empty function, and calling that throws std::bad_function_call. The
    // rows take their names from the same table, so they always find a reader.
    return {};
}

} // namespace

// Qt Test calls init() and cleanup() around each data row, so each row starts with a fresh
// environment and an empty "odd" folder, and pipes or links made by one row can't disturb the
// next.
class TestOddFiles : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestEnvironment> m_env;
    QString m_folder;

    // Makes an odd file of the given kind and returns its path, or an empty string when the pipe
    // or link can't be made, which callers check. "device" makes nothing but names the system's
    // own /dev/zero, so it may be used for reading tests only.
    QString make(const QString& kind)
    {
        const QString path = m_folder + QLatin1Char('/') + kind;
        const QByteArray name = QFile::encodeName(path);
        if (kind == QLatin1String("fifo")) {
            if (::mkfifo(name.constData(), 0600) != 0)
                return {};
        } else if (kind == QLatin1String("folder")) {
            QDir().mkpath(path);
        } else if (kind == QLatin1String("device")) {
            return QStringLiteral("/dev/zero");
        } else if (kind == QLatin1String("link to fifo")) {
            // The pipe gets the name with ".real" and the link gets the plain name, so the path
            // returned is the link's and a reader has to look through it to find the pipe.
            if (::mkfifo(QFile::encodeName(path + QStringLiteral(".real")).constData(), 0600) !=
                    0 ||
                !QFile::link(path + QStringLiteral(".real"), path))
                return {};
        }
        return path;
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_folder = m_env->file(QStringLiteral("odd"));
        QDir().mkpath(m_folder);
        // The sound reader's template, a plain file beside the folder.
        plainTemplate() = m_env->file(QStringLiteral("entlm.dll"));
        QVERIFY(writeFile(plainTemplate(), QByteArray(4096, 'x')));
    }
    void cleanup() { m_env.reset(); }

    void readersRefuseOddFiles_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("what");
        const QList<std::pair<const char*, const char*>> kinds = {
            {"fifo", "a named pipe"},
            {"link to fifo", "a named pipe"},
            {"device", "a character device"},
            {"folder", "a folder"},
        };
        // Six readers times four kinds give 24 rows, named like "picture, link to fifo".
        for (const auto& [reader, function] : readers())
            for (const auto& [kind, what] : kinds)
                QTest::addRow("%s, %s", reader, kind) << reader << kind << what;
    }

    void readersRefuseOddFiles()
    {
        QFETCH(QString, reader);
        QFETCH(QString, kind);
        QFETCH(QString, what);
        const QString path = make(kind);
        QVERIFY(!path.isEmpty());
        // No process has the pipe open for writing, so a reader that simply opened it would hang
        // here instead of failing. A reader that accepted the path returns an empty message, which
        // fails the next check.
        const QString message = readerNamed(reader)(path);
        QVERIFY2(message.contains(path), qPrintable(message));
        // Why, never a read of the pipe or the device.
        QVERIFY2(message.contains(what), qPrintable(message));
    }

    void linkToRegularFileIsRead()
    {
        const QString real = m_env->file(QStringLiteral("real.tlm"));
        // The second line holds a two-byte UTF-8 character, and the count of 2 below shows that
        // the final line end doesn't add an empty third line.
        QVERIFY(writeFile(real, "NoneScr=true\r\nA=\xc3\xbc\r\n"));
        const QString link = m_env->file(QStringLiteral("link.tlm"));
        QVERIFY(QFile::link(real, link));
        TDesignList list;
        list.loadFromFile(link);
        QCOMPARE(list.count(), 2);
        QCOMPARE(list.lines().front(), QStringLiteral("NoneScr=true"));
    }

    void designListIsBounded_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("read");
        // The limit is inclusive: a file of exactly kMaxFileSize bytes is read and the next size
        // up is refused.
        QTest::addRow("at the limit") << TDesignList::kMaxFileSize << true;
        QTest::addRow("one byte over") << TDesignList::kMaxFileSize + 1 << false;
        QTest::addRow("a gigabyte") << (qint64(1) << 30) << false;
    }

    void designListIsBounded()
    {
        QFETCH(qint64, size);
        QFETCH(bool, read);
        // Sparse: no disk is used for the zeros.
        const QString path = m_env->file(QStringLiteral("big.tlm"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("NoneScr=true\r\n");
        // Grows the file to the exact size under test; what follows the first line reads as zeros,
        // so only that line is compared below.
        QVERIFY(file.resize(size));
        file.close();
        TDesignList list;
        try {
            list.loadFromFile(path);
            // Reached only when loading didn't throw, so it fails the rows whose size is over the
            // limit.
            QVERIFY(read);
            QCOMPARE(list.lines().front(), QStringLiteral("NoneScr=true"));
        } catch (const TError& e) {
            QVERIFY2(!read, qPrintable(e.message()));
            // The message must give both numbers; for the gigabyte row it starts the phrase with
            // "1073741824 bytes".
            QVERIFY2(e.message().contains(QStringLiteral("%1 bytes, more than the %2 bytes")
                                              .arg(size)
                                              .arg(TDesignList::kMaxFileSize)),
                     qPrintable(e.message()));
        }
    }

    void writersNeverReplaceOddTargets_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("what");
        QTest::addRow("fifo") << "fifo"
                              << "a named pipe";
        QTest::addRow("link to fifo") << "link to fifo"
                                      << "a named pipe";
        // Not make()'s "device": that would hand the writers the system's /dev/zero, which a
        // writer that did replace its target could destroy when run as root.
        QTest::addRow("device") << "device node"
                                << "a character device";
    }

    void writersNeverReplaceOddTargets()
    {
        QFETCH(QString, kind);
        QFETCH(QString, what);
        QString path;
        if (kind == QLatin1String("device node")) {
            // A private copy of /dev/null's node: replacing it would harm nothing.
            path = m_folder + QStringLiteral("/null");
            if (::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
                QSKIP("device nodes can't be made here (not root)");
        } else {
            path = make(kind);
        }
        QVERIFY(!path.isEmpty());
        struct stat before;
        // lstat looks at the link itself, where stat would follow it to the pipe and miss a link
        // that had been replaced by a regular file.
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &before), 0);
        // The two ways of writing a file, raw bytes and a design list, must refuse the same target
        // with the same kind of message.
        for (int writer = 0; writer < 2; ++writer) {
            try {
                if (writer == 0) {
                    writeFileAtomically(path, "a screensaver");
                } else {
                    TDesignList list;
                    list.add(QStringLiteral("NoneScr=true"));
                    list.saveToFile(path);
                }
                QFAIL("an odd target was written");
            } catch (const TError& e) {
                QVERIFY2(e.message().startsWith(QStringLiteral("Cannot create file ") + path),
                         qPrintable(e.message()));
                QVERIFY2(e.message().contains(what), qPrintable(e.message()));
            }
            struct stat after;
            QCOMPARE(::lstat(QFile::encodeName(path).constData(), &after), 0);
            QCOMPARE(after.st_mode, before.st_mode);
            // The mode holds the file type, and the inode number tells whether the very same entry
            // is still there: a new file renamed over the target would bring another inode.
            QCOMPARE(after.st_ino, before.st_ino);
        }
    }

    void copiesKeepHoles()
    {
        // 64 MiB of which two blocks are data: the copy allocates about as
        // little as the source, and reads back the same.
        const QString source = m_env->file(QStringLiteral("sparse.wav"));
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'a'));
        // Seeking past the end and writing there leaves a hole from 4 KiB to 32 MiB; the resize
        // below adds a second one up to 64 MiB.
        QVERIFY(file.seek(32 << 20));
        file.write(QByteArray(4096, 'b'));
        QVERIFY(file.resize(64 << 20));
        file.close();
        struct stat from;
        QCOMPARE(::stat(QFile::encodeName(source).constData(), &from), 0);
        // st_blocks counts units of 512 bytes whatever the file system's block size. 8 MiB, or
        // 16384 units, leaves ample room for coarse allocation around 8 KiB of data, yet is far
        // below the 64 MiB that a full copy would take.
        if (qint64(from.st_blocks) * 512 > (8 << 20))
            QSKIP("this file system keeps no holes");
        const QString target = m_env->file(QStringLiteral("copy.wav"));
        QVERIFY(copyFileKeepingHoles(source, target));
        struct stat to;
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &to), 0);
        QCOMPARE(qint64(to.st_size), qint64(64 << 20));
        QVERIFY2(qint64(to.st_blocks) * 512 <= (8 << 20),
                 qPrintable(QString::number(to.st_blocks)));
        // Size and block count alone would not notice data that landed at the wrong offset.
        QVERIFY(readFile(target) == readFile(source));
        // An existing target is never overwritten.
        QVERIFY(!copyFileKeepingHoles(source, target));
    }

    void writeFailuresGiveTheCause_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("cause");
        QTest::addRow("missing folder") << "folder"
                                        << "No such file or directory";
        QTest::addRow("no room for the file") << "full"
                                              << "File too large";
    }

    void writeFailuresGiveTheCause()
    {
        QFETCH(QString, failure);
        QFETCH(QString, cause);
        const bool full = failure == QLatin1String("full");
        // The folder "none" is never made, so creating a file in it fails with the system's own
        // message for a missing path.
        const QString target = full ? m_env->file(QStringLiteral("big.scr"))
                                    : m_env->file(QStringLiteral("none/big.scr"));
        // A file size limit stands in for a full disk: writes past it fail
        // as they would on one (the signal it sends is ignored meanwhile).
        struct rlimit before;
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
        // By default SIGXFSZ ends the process. With it ignored, a write past the limit returns the
        // error EFBIG, whose text is the "File too large" that the row expects.
        auto* const oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (full) {
            struct rlimit small = before;
            // Only the soft limit is lowered. An ordinary user can raise it again up to the hard
            // limit, which is what lets the old value be restored below.
            small.rlim_cur = 64 * 1024;
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        // The messages are only gathered here and compared after the limit and the signal handler
        // are back: a failed check returns from the function at once and would leave the limit on
        // for the tests that follow.
        QString designMessage, containerMessage;
        TDesignList list;
        // Each line has at least 48 characters, so the list comes to more than 480,000 bytes, well
        // past the limit of 65,536.
        for (int i = 0; i < 10000; ++i)
            list.add(QStringLiteral("BgFileName%1=/a/long/enough/path/to/a/picture.bmp").arg(i));
        try {
            list.saveToFile(target);
        } catch (const TError& e) {
            designMessage = e.message();
        }
        try {
            writeFileAtomically(target, QByteArray(1 << 20, 'x'));
        } catch (const TError& e) {
            containerMessage = e.message();
        }
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldHandler);
        // A writer that didn't throw leaves its message empty and fails here too.
        for (const QString& message : {designMessage, containerMessage})
            QCOMPARE(message, QStringLiteral("Cannot create file %1: %2").arg(target, cause));
        // A failed write must not leave a partial file under the target's name.
        QVERIFY(!QFileInfo::exists(target));
    }

    void staleScratchFoldersAreRemoved()
    {
        // A temporary folder of this test's own.
        const QString temp = m_env->file(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(temp));
        const QByteArray oldTemp = qgetenv("TMPDIR");
        // Qt takes the temporary folder from TMPDIR on Unix, so the removal below searches this
        // folder and leaves the system's real one alone.
        qputenv("TMPDIR", QFile::encodeName(temp));
        QProcess gone;
        gone.start(QStringLiteral("true"));
        QVERIFY(gone.waitForFinished());
        // QProcess gives 0 once its program has ended, and the large number then stands for an
        // owner that is gone: Linux process numbers stay below 4194304, so no process can have it.
        const qint64 deadPid = gone.processId() > 0 ? gone.processId() : 999999999;
        const qint64 self = QCoreApplication::applicationPid();
        // The start time tells this run from an earlier process that had the same number; the
        // folder names carry both.
        const quint64 start = processStartTime(self);
        QVERIFY(start > 0);
        const auto folder = [&](const QString& name) {
            const QString path = temp + QLatin1Char('/') + name;
            QDir().mkpath(path);
            writeFile(path + QStringLiteral("/temp.wav"), "sound");
            return path;
        };
        const QString dead =
            folder(QStringLiteral("tessaloom-scratch-%1-%2-aB3dE6").arg(deadPid).arg(12345));
        // This process's own number with a start time of 1, which isn't its own: the number is in
        // use, but by a different process from the one that made the folder, so the folder is
        // stale.
        const QString reused = folder(QStringLiteral("tessaloom-scratch-%1-1-xY12zz").arg(self));
        // The temporary object lives only to the end of this statement and removes its folder
        // then, but its path is a genuine name with this run's number and start time. The folder
        // made again under that name belongs to a running process and must stay.
        const QString live =
            QTemporaryDir(markedScratchTemplate(QStringLiteral("tessaloom-scratch")))
                .path(); // removed again at once: made by hand below
        QVERIFY(live.startsWith(temp));
        folder(QFileInfo(live).fileName());
        // Carries the right prefix but no process number, so nothing shows that its owner is gone
        // and it must stay.
        const QString unmarked = folder(QStringLiteral("tessaloom-scratch-aB3dE6"));
        const QString otherPrefix =
            folder(QStringLiteral("other-scratch-%1-5-aB3dE6").arg(deadPid));
        const QString target = folder(QStringLiteral("kept-target"));
        // Named like a dead run's folder but a link to another one. Following it would delete
        // files outside the scratch folders, so both the link and its target have to survive.
        const QString link = temp + QStringLiteral("/tessaloom-scratch-%1-7-qwErty").arg(deadPid);
        QVERIFY(QFile::link(target, link));
        QString foreign;
        // Only root can give a folder to another user, so this case is left out otherwise. The
        // name marks it as a dead run's, which leaves the foreign owner as the one reason to keep
        // it.
        if (::geteuid() == 0) {
            foreign = folder(QStringLiteral("tessaloom-scratch-%1-9-fOreig").arg(deadPid));
            QCOMPARE(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
        }

        const int removed = removeStaleScratchFolders(QStringLiteral("tessaloom-scratch"));
        // Put back before the checks, since a failed one returns at once. isNull() tells a
        // variable that was unset from one that was set but empty.
        if (oldTemp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", oldTemp);
        // Just the folders "dead" and "reused"; the checks that follow name the ones that must
        // remain.
        QCOMPARE(removed, 2);
        QVERIFY(!QFileInfo::exists(dead));
        QVERIFY(!QFileInfo::exists(reused));
        QVERIFY(QFileInfo(live).isDir());
        QVERIFY(QFileInfo(unmarked).isDir());
        QVERIFY(QFileInfo(otherPrefix).isDir());
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readFile(target + QStringLiteral("/temp.wav")), QByteArray("sound"));
        if (!foreign.isEmpty())
            QVERIFY(QFileInfo(foreign).isDir());
        // The builder's own folder carries this run's mark.
        QVERIFY2(QFileInfo(scratchDirectory())
                     .fileName()
                     .startsWith(QStringLiteral("tessaloom-scratch-%1-%2-").arg(self).arg(start)),
                 qPrintable(scratchDirectory()));
    }

    void linkToRegularTargetIsWrittenThrough()
    {
        const QString real = m_env->file(QStringLiteral("real.scr"));
        QVERIFY(writeFile(real, "old"));
        const QString link = m_env->file(QStringLiteral("link.scr"));
        QVERIFY(QFile::link(real, link));
        // An atomic write that renamed its new file onto the path it was given would replace the
        // link and leave real.scr with "old". The checks below require the link to remain and its
        // target to hold the new bytes.
        writeFileAtomically(link, "new");
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readFile(real), QByteArray("new"));
    }
};

QTEST_MAIN(TestOddFiles)
#include "tst_oddfiles.moc"
