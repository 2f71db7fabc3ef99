// Hints the user sees when the mouse rests on a control: sent as the platform
// sends them, to the control under the pointer, and passed up to its parents
// until one has a hint.
#include "app/configform.h"
#include "distribute/distributepage.h"
#include "editor/audiopage.h"
#include "editor/tmediaplayer.h"
#include "tests/scripteddialogs.h"
#include "tests/testsupport.h"

#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

using namespace tlm;

namespace {
// The hint shown with the pointer at the centre of `target`.
QString hintOver(QWidget* window, QWidget* target)
{
    QToolTip::hideText();
    const QPoint at = target->mapTo(window, target->rect().center());
    QWidget* under = window->childAt(at);
    if (!under)
        return QStringLiteral("<nothing under the pointer>");
    const QPoint local = under->mapFrom(window, at);
    QHelpEvent event(QEvent::ToolTip, local, under->mapToGlobal(local));
    QApplication::sendEvent(under, &event);
    const QString text = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return text;
}
} // namespace

class TestHints : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void configBitmapHint_data();
    void configBitmapHint();
    void audioPlayerHasOneHint_data();
    void audioPlayerHasOneHint();
};

void TestHints::configBitmapHint_data()
{
    QTest::addColumn<bool>("loaded");
    QTest::addRow("no bitmap yet") << false;
    QTest::addRow("bitmap loaded") << true;
}

void TestHints::configBitmapHint()
{
    QFETCH(bool, loaded);
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    form.show();
    test::child<QTabWidget>(&form, "PageControl")->setCurrentWidget(form.distributePage());
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TDistributePage* page = form.distributePage();
    if (loaded) {
        dialogs->queueFile(test::writeBmp(env.file("config.bmp"), 279, 63));
        test::child<QPushButton>(page, "ConfigBitmapLoad")->click();
        QVERIFY(dialogs->messages().isEmpty());
        QVERIFY(test::child<QLabel>(page, "ConfigImage")->isVisible());
    }
    QCOMPARE(hintOver(&form, test::child<QLabel>(page, "ConfigImagePanel")),
             QStringLiteral("Config menu Bitmap"));
    // The button below keeps its own.
    QCOMPARE(hintOver(&form, test::child<QPushButton>(page, "ConfigBitmapLoad")),
             QStringLiteral("Load the config menu bitmap"));
}

void TestHints::audioPlayerHasOneHint_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("open"); // a track is open, the player enabled
    for (bool open : {false, true}) {
        QTest::addRow("Play%s", open ? ", track open" : "") << int(TMPBtnType::btPlay) << open;
        QTest::addRow("Pause%s", open ? ", track open" : "") << int(TMPBtnType::btPause) << open;
        QTest::addRow("Stop%s", open ? ", track open" : "") << int(TMPBtnType::btStop) << open;
    }
}

void TestHints::audioPlayerHasOneHint()
{
    QFETCH(int, button);
    QFETCH(bool, open);
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    form.show();
    test::child<QTabWidget>(&form, "PageControl")->setCurrentWidget(form.audioPage());
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TAudioPage* page = form.audioPage();
    if (open) {
        dialogs->queueFile(test::writeWav(env.file("a.wav"), 1000));
        test::child<QPushButton>(page, "BtnChooseAudio")->click();
        QVERIFY(dialogs->messages().isEmpty());
    }
    QCOMPARE(test::child<TMediaPlayer>(page, "AudioPlayer")->isEnabled(), open);
    QToolButton* face = test::child<TMediaPlayer>(page, "AudioPlayer")->button(TMPBtnType(button));
    QCOMPARE(hintOver(&form, face), QStringLiteral("Preview Control"));
    // The buttons still say what they do to assistive technology.
    QVERIFY(!face->accessibleName().isEmpty());
}

QTEST_MAIN(TestHints)
#include "tst_hints.moc"
