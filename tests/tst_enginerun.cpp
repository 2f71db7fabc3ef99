// A screensaver run on screen: full screen ends on a key, a mouse button or
// a mouse move of more than 10 pixels; a window to try it in does not.

#include "engine/containerreader.h"
#include "engine/enginedesign.h"
#include "engine/enginerun.h"
#include "engine/enginewindow.h"
#include "tests/enginefixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

using namespace tlm;
using namespace tlm::test;
using namespace tlm::engine;

namespace {

// Runs TEngineRun inside the test process and checks which input makes it emit finished().
// initTestCase() builds one saver and loads it into m_container and m_design, which the data rows
// share; input() makes a fresh run from them, checks the first frames, sends one action and counts
// the signal. sendMove() hands the event straight to the widget, which handles it before the call
// returns, so the real pointer's place does not matter.
void sendMove(QWidget* w, QPoint global)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(w->mapFromGlobal(global)), QPointF(global),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

} // namespace

class TestEngineRun : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void input_data();
    void input();

private:
    // Declared first and so destroyed last, after the container that was opened from a file in it.
    TestEnvironment m_env;
    TContainer m_container;
    TEngineDesign m_design;
};

void TestEngineRun::initTestCase()
{
    TDesignModel m;
    m.BgEnabled = true;
    m.BgImgCount = 1;
    m.Bg[0].BgFileName =
        writeBmp(m_env.file(QStringLiteral("red.bmp")), 8, 8, 24, [](int, int) { return Qt::red; });
    m.Bg[0].BgTiled = true;
    m.Bg[0].BgImgSpeed = 1;
    m.Bg[0].BgImgTrnTime = 1000;
    const QString scr = m_env.file(QStringLiteral("Saver.scr"));
    buildScr(m_env, m, scr);
    QVERIFY2(m_container.open(scr), qPrintable(m_container.errorMessage()));
    QString error;
    QVERIFY2(loadEngineDesign(m_container, &m_design, &error), qPrintable(error));
}

void TestEngineRun::input_data()
{
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("ends");
    QTest::addRow("full screen, nothing") << true << "none" << false;
    QTest::addRow("full screen, key") << true << "key" << true;
    QTest::addRow("full screen, mouse button") << true << "button" << true;
    QTest::addRow("full screen, move of 10 pixels") << true << "move10" << false;
    QTest::addRow("full screen, move of 11 pixels") << true << "move11" << true;
    QTest::addRow("full screen, small moves adding up") << true << "creep" << true;
    QTest::addRow("window, key") << false << "key" << false;
    QTest::addRow("window, move") << false << "move11" << false;
}

void TestEngineRun::input()
{
    QFETCH(bool, fullScreen);
    QFETCH(QString, action);
    QFETCH(bool, ends);
    EngineOptions options;
    options.mode = fullScreen ? RunMode::FullScreen : RunMode::Window;
    options.mute = true;
    // Where the pointer is when the run begins: moves count from there.
    const QPoint start(50, 50);
    QCursor::setPos(start);
    TEngineRun run(m_container, m_design, options);
    QSignalSpy finished(&run, &TEngineRun::finished);
    QString error;
    QVERIFY2(run.start(&error), qPrintable(error));
    QVERIFY(run.windowCount() >= 1);
    TEngineWindow* w = run.window(0);
    // The window's scene has the window's size; the "Cut" of 1 ms shows
    // black at the start and the red tiles from 1 ms on.
    QCOMPARE(w->scene().size(), w->size());
    QCOMPARE(w->scene().frame().pixel(w->width() / 2, w->height() / 2), qRgb(0, 0, 0));
    w->advanceTo(1);
    QCOMPARE(w->scene().frame().pixel(w->width() / 2, w->height() / 2), qRgb(255, 0, 0));

    if (action == QLatin1String("key")) {
        QTest::keyClick(w, Qt::Key_A);
    } else if (action == QLatin1String("button")) {
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    } else if (action == QLatin1String("move10")) {
        sendMove(w, start);
        sendMove(w, start + QPoint(6, 8));
    } else if (action == QLatin1String("move11")) {
        sendMove(w, start);
        sendMove(w, start + QPoint(11, 0));
    } else if (action == QLatin1String("creep")) {
        sendMove(w, start);
        for (int i = 1; i <= 6; ++i)
            sendMove(w, start + QPoint(2 * i, 0));
    }
    QCOMPARE(finished.count(), ends ? 1 : 0);
}

QTEST_MAIN(TestEngineRun)
#include "tst_enginerun.moc"
