// The program's identity towards the desktop: names, version, window titles.
#include "app/application.h"

#include <QGuiApplication>
#include <QTest>

using namespace tlm;

class TestAppIdentity : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void namesAndTitles();
};

void TestAppIdentity::namesAndTitles()
{
    setApplicationIdentity();
    QCOMPARE(QGuiApplication::applicationName(), QStringLiteral("tessaloom"));
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("tessaloom"));
    QVERIFY(!QGuiApplication::applicationVersion().isEmpty());
    QVERIFY(!QGuiApplication::windowIcon().isNull());
    // A display name of its own would be appended by the desktop to every
    // window title, so a box titled "Tessaloom Error" would not read so.
    // Without one, Qt reports the application name.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QGuiApplication::applicationName());
}

QTEST_MAIN(TestAppIdentity)
#include "tst_appidentity.moc"
