// The recent designs list: changed at once, written to the settings file by
// a thread of its own, and read again from that file by the next run.
#include "app/recentdesigns.h"
#include "platform/designersettings.h"
#include "tests/testsupport.h"

#include <QFile>
#include <QSettings>
#include <QTest>

using namespace tlm;

class TestRecentDesigns : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addedDesignsAreListedAtOnceAndWritten();
    void anotherSettingsFileListsItsOwn();
};

void TestRecentDesigns::addedDesignsAreListedAtOnceAndWritten()
{
    test::TestEnvironment env;
    const QString a = env.file(QStringLiteral("a.tlm"));
    const QString b = env.file(QStringLiteral("b.tlm"));
    recentdesigns::add(a);
    recentdesigns::add(b);
    recentdesigns::add(a);
    QCOMPARE(recentdesigns::list(), (QStringList{a, b}));
    recentdesigns::flush();
    // What the next run reads: the file itself.
    const QString file = TDesignerSettings().fileName();
    QVERIFY(file.startsWith(env.path()));
    const QSettings written(file, QSettings::IniFormat);
    QCOMPARE(written.value(QStringLiteral("File/RecentDesigns")).toStringList(),
             (QStringList{a, b}));
    QVERIFY(!QFile::exists(file + QStringLiteral(".lock")));
}

void TestRecentDesigns::anotherSettingsFileListsItsOwn()
{
    QString first;
    {
        test::TestEnvironment env;
        first = env.file(QStringLiteral("first.tlm"));
        recentdesigns::add(first);
        QCOMPARE(recentdesigns::list(), QStringList{first});
        recentdesigns::flush();
    }
    test::TestEnvironment env;
    QCOMPARE(recentdesigns::list(), QStringList());
    const QString second = env.file(QStringLiteral("second.tlm"));
    recentdesigns::add(second);
    QCOMPARE(recentdesigns::list(), QStringList{second});
}

QTEST_MAIN(TestRecentDesigns)
#include "tst_recentdesigns.moc"
