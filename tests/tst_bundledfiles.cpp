// The designer's start-up step that puts the bundled engine template and
// unzip library into the system directory when they are missing.
#include "platform/bundledfiles.h"
#include "platform/installdir.h"
#include "platform/systemdir.h"
#include "tests/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

using namespace tlm;
using namespace tlm::test;

class TestBundledFiles : public QObject {
    Q_OBJECT
private:
    QByteArray m_realDataDir;
    std::unique_ptr<TestEnvironment> m_env;
    QString m_bundle;

    QString inSystem(const QString& name) const { return m_env->systemDir() + "/" + name; }

private Q_SLOTS:
    void initTestCase() { m_realDataDir = qgetenv("TESSALOOM_DATA_DIR"); }
    void init()
    {
        m_env = std::make_unique<TestEnvironment>();
        m_bundle = m_env->file(QStringLiteral("bundle"));
        QDir().mkpath(m_bundle);
        qputenv("TESSALOOM_DATA_DIR", m_bundle.toLocal8Bit());
        QVERIFY(writeFile(m_bundle + "/entlm.dll", "engine template"));
        QFile::setPermissions(m_bundle + "/entlm.dll",
                              QFile::permissions(m_bundle + "/entlm.dll") | QFile::ExeOwner);
        QVERIFY(writeFile(m_bundle + "/Unzdll.dll", "unzip library"));
    }
    void cleanup()
    {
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
                 QStringList{QStringLiteral("Unzdll.dll")});
    }

    void theRealBundleHoldsOurUnzipLibrary()
    {
        qputenv("TESSALOOM_DATA_DIR", m_realDataDir);
        const QString bundled = bundledDataDirectory() + QStringLiteral("/Unzdll.dll");
        if (!QFileInfo::exists(bundled))
            QSKIP("the unzip library is not built in this tree");
        QVERIFY(installBundledFiles(QStringList{QStringLiteral("Unzdll.dll")})
                    .contains(QStringLiteral("Unzdll.dll")));
        QCOMPARE(readFile(inSystem("Unzdll.dll")), readFile(bundled));
    }
};

QTEST_APPLESS_MAIN(TestBundledFiles)
#include "tst_bundledfiles.moc"
