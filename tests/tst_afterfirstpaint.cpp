// Work put off until a window has first been drawn.
#include "platform/afterfirstpaint.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <memory>

using namespace tlm;

namespace {
class CountingWindow : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};
} // namespace

class TestAfterFirstPaint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runsOnceAfterTheFirstPaint();
    void unshownWindowRunsItAllTheSame();
    void closedWindowRunsNothing();
};

void TestAfterFirstPaint::runsOnceAfterTheFirstPaint()
{
    CountingWindow window;
    window.resize(200, 100);
    int runs = 0;
    int paintsBeforeRun = -1;
    afterFirstPaint(window, [&] {
        ++runs;
        paintsBeforeRun = window.paints;
    });
    QCOMPARE(runs, 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(runs, 1);
    QVERIFY(paintsBeforeRun >= 1);
    // Once run, nothing is left to run it again: neither a later paint nor
    // the timer for a window that never shows.
    QTRY_VERIFY(window.children().isEmpty());
    window.repaint();
    QCOMPARE(runs, 1);
}

void TestAfterFirstPaint::unshownWindowRunsItAllTheSame()
{
    CountingWindow window;
    int runs = 0;
    afterFirstPaint(window, [&] { ++runs; });
    QTRY_COMPARE_WITH_TIMEOUT(runs, 1, 5000);
    QCOMPARE(window.paints, 0);
    QTRY_VERIFY(window.children().isEmpty());
    QCOMPARE(runs, 1);
}

void TestAfterFirstPaint::closedWindowRunsNothing()
{
    int runs = 0;
    auto window = std::make_unique<CountingWindow>();
    afterFirstPaint(*window, [&] { ++runs; });
    // The watch belongs to the window, and goes with it, timer and all.
    QCOMPARE(window->children().size(), 1);
    const QPointer<QObject> watch = window->children().front();
    window->show();
    window.reset();
    QVERIFY(watch.isNull());
    QCoreApplication::processEvents();
    QCOMPARE(runs, 0);
}

QTEST_MAIN(TestAfterFirstPaint)
#include "tst_afterfirstpaint.moc"
