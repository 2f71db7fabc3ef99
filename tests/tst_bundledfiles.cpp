// The designer's start-up step that puts the bundled engine template and
// unzip library into the system directory when they are missing, and upgrades
// its own untouched copies.
#include "platform/bundledfiles.h"
#include "platform/bundledrecord.h"
#include "platform/installdir.h"
#include "platform/systemdir.h"
#include "tests/testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QtTest>

using namespace tlm;
using namespace tlm::test;

class TestBundledFiles : public QObject {
    Q_OBJECT
private:
    // Saved once, before the first init overwrites the variable.
    QByteArray m_realDataDir;
    std::unique_ptr<TestEnvironment> m_env;
    QString m_bundle;

    // Usable between init and cleanup, while m_env exists.
    QString inSystem(const QString& name) const { return m_env->systemDir() + "/" + name; }

    // Moves a file's mtime away from the one it got when written, so a
    // rewrite within the same millisecond still reads as a change.
    static bool shiftModified(const QString& path, int seconds)
    {
        QFile file(path);
        return file.open(QIODevice::ReadWrite) &&
               file.setFileTime(QFileInfo(path).lastModified().addSecs(seconds),
                                QFileDevice::FileModificationTime);
    }

private Q_SLOTS:
    void initTestCase() { m_realDataDir = qgetenv("TESSALOOM_DATA_DIR"); }
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_bundle = m_env->file(QStringLiteral("bundle"));
        QDir().mkpath(m_bundle);
        qputenv("TESSALOOM_DATA_DIR", m_bundle.toLocal8Bit());
        QVERIFY(writeFile(m_bundle + "/entlm.dll", "engine template"));
        // The template alone gets the execute bit, which lets installsWhatIsMissing see that
        // permissions are carried over file by file.
        QFile::setPermissions(m_bundle + "/entlm.dll",
                              QFile::permissions(m_bundle + "/entlm.dll") | QFile::ExeOwner);
        QVERIFY(writeFile(m_bundle + "/Unzdll.dll", "unzip library"));
    }
    void cleanup()
    {
        // Restored before the environment goes, so that the variable does not outlive the folder
        // it named.
        qputenv("TESSALOOM_DATA_DIR", m_realDataDir);
        m_env.reset();
    }

    void installsWhatIsMissing()
    {
        QCOMPARE(bundledSystemFiles(),
                 QStringList({QStringLiteral("entlm.dll"), QStringLiteral("Unzdll.dll")}));
        QCOMPARE(installBundledFiles(),
                 QStringList({QStringLiteral("entlm.dll"), QStringLiteral("Unzdll.dll")}));
        QCOMPARE(readFile(inSystem("entlm.dll")), QByteArray("engine template"));
        QCOMPARE(readFile(inSystem("Unzdll.dll")), QByteArray("unzip library"));
        // The engine template stays a program.
        QVERIFY(QFileInfo(inSystem("entlm.dll")).isExecutable());
        QVERIFY(!QFileInfo(inSystem("Unzdll.dll")).isExecutable());
        // A second start finds both and does nothing.
        QVERIFY(installBundledFiles().isEmpty());
    }

    // Each row has one file present and expects the other to be installed.
    void neverReplacesTheUsersFiles_data()
    {
        QTest::addColumn<QString>("present");
        QTest::addColumn<QString>("installed");
        QTest::addRow("engine template") << "entlm.dll"
                                         << "Unzdll.dll";
        QTest::addRow("unzip library") << "Unzdll.dll"
                                       << "entlm.dll";
    }

    void neverReplacesTheUsersFiles()
    {
        QFETCH(QString, present);
        QFETCH(QString, installed);
        QVERIFY(writeFile(inSystem(present), "the user's own"));
        QCOMPARE(installBundledFiles(), QStringList{installed});
        QCOMPARE(readFile(inSystem(present)), QByteArray("the user's own"));
        QVERIFY(QFileInfo::exists(inSystem(installed)));
    }

    void skipsWhatTheBundleLacks()
    {
        QVERIFY(QFile::remove(m_bundle + "/entlm.dll"));
        QCOMPARE(installBundledFiles(), QStringList{QStringLiteral("Unzdll.dll")});
        QVERIFY(!QFileInfo::exists(inSystem("entlm.dll")));
        QCOMPARE(QDir(m_env->systemDir()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({bundledRecordName(), QStringLiteral("Unzdll.dll")}));
    }

    void upgradesOnlyItsOwnUntouchedCopy_data()
    {
        QTest::addColumn<QByteArray>("bundleAfter"); // empty: the bundle stays
        QTest::addColumn<QByteArray>(
            "usersFile"); // empty: the user leaves ours; "touch": only its mtime
        QTest::addColumn<QByteArray>("recordAfter"); // "keep", "remove" or its new text
        QTest::addColumn<bool>("replaced");
        QTest::addRow("bundle changed") << QByteArray("engine template, version 2") << QByteArray()
                                        << QByteArray("keep") << true;
        QTest::addRow("bundle changed, same size")
            << QByteArray("engine templatX") << QByteArray() << QByteArray("keep") << true;
        QTest::addRow("bundle same") << QByteArray() << QByteArray() << QByteArray("keep") << false;
        QTest::addRow("bundle rewritten with the same bytes")
            << QByteArray("engine template") << QByteArray() << QByteArray("keep") << false;
        QTest::addRow("our copy touched, bundle changed")
            << QByteArray("engine template, version 2") << QByteArray("touch") << QByteArray("keep")
            << true;
        QTest::addRow("our copy touched, bundle same")
            << QByteArray() << QByteArray("touch") << QByteArray("keep") << false;
        QTest::addRow("user replaced it")
            << QByteArray("engine template, version 2") << QByteArray("the user's own")
            << QByteArray("keep") << false;
        QTest::addRow("user replaced it, same size")
            << QByteArray("engine template, version 2") << QByteArray("the user's own!")
            << QByteArray("keep") << false;
        QTest::addRow("no record") << QByteArray("engine template, version 2") << QByteArray()
                                   << QByteArray("remove") << false;
        QTest::addRow("garbage record")
            << QByteArray("engine template, version 2") << QByteArray()
            << QByteArray("entlm.dll\t15\tnot a time\tzz\n\xff\t\t\t\t\n") << false;
        QTest::addRow("record with a wrong hash")
            << QByteArray("engine template, version 2") << QByteArray()
            << QByteArray("entlm.dll\t15\t0\t" + QByteArray(64, 'a') + "\t0\n") << false;
    }

    void upgradesOnlyItsOwnUntouchedCopy()
    {
        QFETCH(QByteArray, bundleAfter);
        QFETCH(QByteArray, usersFile);
        QFETCH(QByteArray, recordAfter);
        QFETCH(bool, replaced);
        const QString engine = inSystem("entlm.dll");
        const QString record = inSystem(bundledRecordName());
        QCOMPARE(installBundledFiles().size(), 2);
        QVERIFY(QFileInfo::exists(record));

        if (!bundleAfter.isEmpty()) {
            QVERIFY(writeFile(m_bundle + "/entlm.dll", bundleAfter));
            QVERIFY(shiftModified(m_bundle + "/entlm.dll", 60));
        }
        if (!usersFile.isEmpty()) {
            if (usersFile != "touch")
                QVERIFY(writeFile(engine, usersFile));
            QVERIFY(shiftModified(engine, 30));
        }
        if (recordAfter == "remove")
            QVERIFY(QFile::remove(record));
        else if (recordAfter != "keep")
            QVERIFY(writeFile(record, recordAfter));
        const QByteArray before = readFile(engine);
        const QDateTime modifiedBefore = QFileInfo(engine).lastModified();

        QCOMPARE(installBundledFiles(),
                 replaced ? QStringList{QStringLiteral("entlm.dll")} : QStringList());
        if (replaced) {
            QCOMPARE(readFile(engine), bundleAfter);
            QVERIFY(QFileInfo(engine).isExecutable());
            // The record now describes the new copy: a third start leaves it.
            QVERIFY(installBundledFiles().isEmpty());
            QCOMPARE(readBundledRecord(record).value(QStringLiteral("entlm.dll")).size,
                     qint64(bundleAfter.size()));
        } else {
            QCOMPARE(readFile(engine), before);
            QCOMPARE(QFileInfo(engine).lastModified(), modifiedBefore);
            // Our copy with a new mtime is hashed once, then known again.
            if (usersFile == "touch")
                QCOMPARE(readBundledRecord(record).value(QStringLiteral("entlm.dll")).modifiedMs,
                         modifiedBefore.toMSecsSinceEpoch());
        }
        // The unzip library, ours and unchanged, is never touched.
        QCOMPARE(readFile(inSystem("Unzdll.dll")), QByteArray("unzip library"));
    }

    void aFailedUpgradeKeepsTheOldCopy()
    {
        QCOMPARE(installBundledFiles().size(), 2);
        QVERIFY(writeFile(m_bundle + "/entlm.dll", "engine template, version 2"));
        const QFile::Permissions open = QFile::permissions(m_env->systemDir());
        QVERIFY(QFile::setPermissions(m_env->systemDir(), QFile::ReadOwner | QFile::ExeOwner));
        if (QFileInfo(m_env->systemDir()).isWritable() && writeFile(inSystem("probe"), "x")) {
            QFile::setPermissions(m_env->systemDir(), open);
            QSKIP("running with rights that ignore a read-only folder");
        }
        const QStringList installed = installBundledFiles();
        QVERIFY(QFile::setPermissions(m_env->systemDir(), open));
        QVERIFY(installed.isEmpty());
        QCOMPARE(readFile(inSystem("entlm.dll")), QByteArray("engine template"));
        // Still recorded as ours, so the next start upgrades it.
        QCOMPARE(installBundledFiles(), QStringList{QStringLiteral("entlm.dll")});
        QCOMPARE(readFile(inSystem("entlm.dll")), QByteArray("engine template, version 2"));
    }

    void theRealBundleHoldsOurUnzipLibrary()
    {
        // Undoes what init set, and must come before the bundle path is asked for.
        qputenv("TESSALOOM_DATA_DIR", m_realDataDir);
        const QString bundled = bundledDataDirectory() + QStringLiteral("/Unzdll.dll");
        if (!QFileInfo::exists(bundled))
            QSKIP("the unzip library is not built in this tree");
        // Names the library explicitly, so the result does not depend on the template being in the
        // real bundle.
        QVERIFY(installBundledFiles(QStringList{QStringLiteral("Unzdll.dll")})
                    .contains(QStringLiteral("Unzdll.dll")));
        QCOMPARE(readFile(inSystem("Unzdll.dll")), readFile(bundled));
    }
};

// No application object is created; the tests touch files and environment variables alone.
QTEST_APPLESS_MAIN(TestBundledFiles)
#include "tst_bundledfiles.moc"
