// The about box: where it shows and how it closes.
#include "app/aboutbox.h"

#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWidget>

using namespace tlm;

// Shows a real box and measures it: one test compares the centres of the box and of its screen
// while a main window sits off in a corner, the other clicks OK and reads the dialog's result.
// Both wait for exposure first, since geometry and clicks mean little before the window is up.
class TestAboutBox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void centredOnTheScreenNotOverTheMainWindow();
    void okClosesWithOk();
};

void TestAboutBox::centredOnTheScreenNotOverTheMainWindow()
{
    QWidget mainWindow;
    mainWindow.setGeometry(10, 10, 300, 300); // the box would sit over it at (160, 160)
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    TAboutBox box(&mainWindow);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QPoint screenCentre = box.screen()->availableGeometry().center();
    const QPoint boxCentre = box.frameGeometry().center();
    // The two distances are added, so a box 1 pixel off both ways (1 + 1 = 2) passes and one off
    // by 2 and 1 fails.
    QVERIFY2((boxCentre - screenCentre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("box centre (%1, %2), screen centre (%3, %4)")
                            .arg(boxCentre.x())
                            .arg(boxCentre.y())
                            .arg(screenCentre.x())
                            .arg(screenCentre.y())));
    QCOMPARE(box.size(), QSize(312, 213));
}

void TestAboutBox::okClosesWithOk()
{
    TAboutBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::mouseClick(box.OKButton, Qt::LeftButton);
    QVERIFY(!box.isVisible());
    QCOMPARE(box.result(), int(QDialog::Accepted));
}

QTEST_MAIN(TestAboutBox)
#include "tst_aboutbox.moc"
