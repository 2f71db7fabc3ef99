// The main window: start-up, pages and menus, the File page and the reader.
#include "app/configform.h"
#include "app/filepage.h"
#include "app/helpwindow.h"
#include "app/informationpage.h"
#include "app/pagecontrol.h"
#include "editor/audiopage.h"
#include "editor/backgroundpage.h"
#include "editor/imagepage.h"
#include "editor/tsimplecombobox.h"
#include "tests/scripteddialogs.h"
#include "tests/testsupport.h"

#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>

using namespace tlm;

namespace {
using test::kStartDesign;

// The start design with some lines replaced ("Key=value") or removed ("-Key").
QByteArray designWith(const QStringList& changes)
{
    // Skipping empty parts drops the piece after the last line break; the return statement puts
    // that break back.
    QStringList lines =
        QString::fromLatin1(kStartDesign).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QString& change : changes) {
        const bool remove = change.startsWith(QLatin1Char('-'));
        // "-HSize" gives the key HSize, and "HSize=640" gives the same key from the part before
        // the first "=".
        const QString key = remove ? change.mid(1) : change.section(QLatin1Char('='), 0, 0);
        bool replaced = false;
        // Only the first line with exactly this key is touched. The comparison is case-sensitive,
        // so "POS=4" does not replace a "Pos" line.
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].section(QLatin1Char('='), 0, 0) == key) {
                if (remove)
                    lines.removeAt(i);
                else
                    lines[i] = change;
                replaced = true;
                // Must leave the loop here: after removeAt() the following lines have moved up by
                // one.
                break;
            }
        // A key that is not found is added at the end, which lets tests make unknown or
        // differently spelled lines. Removing an absent key does nothing.
        if (!replaced && !remove)
            lines << change;
    }
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}
} // namespace

class TestConfigForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void windowHasPagesMenusAndStatus();
    void windowKeepsItsDesignedSize();
    void saveRightAfterStartWritesStartDesign();
    void saveCancelledWritesNothing();
    void workingCopyAtStartUp_data();
    void workingCopyAtStartUp();
    void readerEdgeCases();
    void readerStopsAtBadInteger_data();
    void readerStopsAtBadInteger();
    void openingMissingFileReportsAndKeepsDesign();
    void fileTabListsNormalisedDesign();
    void typeFlagsFollowRadioOrder();
    void exitWritesWorkingCopyThatNextStartRestores();
    void helpOpensAtPageSection();
};

void TestConfigForm::windowHasPagesMenusAndStatus()
{
    test::TestEnvironment env;
    TConfigForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Tessaloom 1.3"));
    const QStringList captions{"Video",   "Audio",      "Image", "BackGround",
                               "Effects", "Distribute", "File",  "Information"};
    auto* pages = test::child<TPageControl>(&form, "PageControl");
    QCOMPARE(pages->count(), 8);
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(pages->tabText(i), captions[i]);
        QCOMPARE(pages->tabToolTip(i), QStringLiteral("The %1 Tab").arg(captions[i]));
    }
    QCOMPARE(pages->currentWidget(), form.infoPage());

    // The eight tabs do not fit one row of the 365-pixel control: they wrap,
    // every page keeping exactly one tab.
    const QList<QList<int>> rows = pages->rows();
    QVERIFY(rows.size() >= 2);
    QList<int> all;
    for (const QList<int>& row : rows)
        all += row;
    QCOMPARE(all, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7}));

    QStringList menus;
    for (QAction* a : form.menuBar()->actions())
        menus << a->text();
    QCOMPARE(menus, (QStringList{"&File", "A&udio", "&Video", "&Image", "Bac&kground",
                                 "Dis&tribute", "He&lp"}));
    QStringList fileCommands;
    for (QAction* a : test::child<QMenu>(&form, "FileMenu")->actions())
        fileCommands << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(fileCommands,
             (QStringList{"&Open", "&Save", "&Recent Designs", "-", "Save && &Exit", "E&xit"}));
    const QAction* distribute = test::child<QMenu>(&form, "DistributeMenu")->menuAction();
    QVERIFY(distribute->isVisible());
    QVERIFY(distribute->isEnabled());

    QCOMPARE(test::child<QPushButton>(&form, "BtnSaveExit")->text(),
             QStringLiteral("&Save && Exit"));
    QCOMPARE(test::child<QPushButton>(&form, "BtnExit")->toolTip(),
             QStringLiteral("Quit without Save"));
    QVERIFY(test::child<QProgressBar>(&form, "ZipProgressBar")->isHidden());
    auto* panel = form.statusBar()->findChild<QLabel*>(QStringLiteral("StatusPanel"));
    QVERIFY(panel);
    QCOMPARE(panel->text(), QStringLiteral("Tessaloom 1.3"));
}

void TestConfigForm::windowKeepsItsDesignedSize()
{
    TConfigForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QSize designed(382 - 8, 512 - 27);
    QCOMPARE(form.size(), designed);
    QCOMPARE(form.minimumSize(), designed);
    QCOMPARE(form.maximumSize(), designed);
    QWidget* pageControl = test::child<QTabWidget>(&form, "PageControl");
    QWidget* saveExit = test::child<QPushButton>(&form, "BtnSaveExit");
    QWidget* exit = test::child<QPushButton>(&form, "BtnExit");
    const QRect pages = pageControl->geometry();
    const QSize client = form.centralWidget()->size();
    form.resize(600, 700);
    QCoreApplication::processEvents();
    QCOMPARE(form.size(), designed);
    QCOMPARE(pageControl->geometry(), pages);
    QCOMPARE(pages, QRect(4, 4, 365, 405));
    // Everything the client area holds is inside the window.
    for (QWidget* w : {pageControl, saveExit, exit})
        QVERIFY(form.centralWidget()->rect().contains(w->geometry()));
    // No grip offers a resize that would not happen.
    QVERIFY(!form.statusBar()->isSizeGripEnabled());

    // A display that makes it larger all the same: the frame follows.
    form.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    form.resize(600, 700);
    QTRY_COMPARE(form.centralWidget()->width(), 600);
    const QSize grown = form.centralWidget()->size() - client;
    QVERIFY(grown.width() > 0 && grown.height() > 0);
    QCOMPARE(pageControl->geometry(), QRect(4, 4, 365 + grown.width(), 405 + grown.height()));
    QCOMPARE(exit->geometry(), QRect(292 + grown.width(), 413 + grown.height(), 75, 25));
    QCOMPARE(saveExit->geometry(), QRect(208 + grown.width(), 413 + grown.height(), 80, 25));
    QCOMPARE(test::child<QProgressBar>(&form, "ZipProgressBar")->pos(),
             QPoint(8, 420 + grown.height()));
    auto* bevel = form.centralWidget()->findChild<QFrame*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(bevel);
    QCOMPARE(bevel->width(), 382 + grown.width());
}

void TestConfigForm::saveRightAfterStartWritesStartDesign()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    form.show();
    QVERIFY(form.formShown());
    const QString target = env.file("start.tlm");
    dialogs->queueFile(env.file("start"));
    test::child<QPushButton>(form.filePage(), "SaveFileBtn")->click();
    QCOMPARE(dialogs->fileDialogs().size(), 1);
    QCOMPARE(dialogs->fileDialogs().first().filter, QStringLiteral("ScreenSaver *.tlm|*.tlm"));
    // A name without an extension gets the filter's, so Load's filter shows it.
    QCOMPARE(test::readFile(target), kStartDesign);
    QVERIFY(!QFileInfo::exists(env.file("start")));
    QVERIFY(dialogs->messages().isEmpty());

    // The next run of the shared dialog starts with the last name.
    dialogs->queueCancel();
    form.filePage()->SaveFileBtnClick();
    QCOMPARE(dialogs->fileDialogs().last().fileName, target);
}

void TestConfigForm::saveCancelledWritesNothing()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    // Runs the start-up step without putting a window on the screen.
    form.FormShow();
    dialogs->queueCancel();
    form.filePage()->SaveFileBtnClick();
    // Counts files directly in the environment's folder; those in subfolders are not included.
    QCOMPARE(QDir(env.path()).entryList(QDir::Files).size(), 0);
}

void TestConfigForm::workingCopyAtStartUp_data()
{
    QTest::addColumn<QByteArray>("workingCopy");
    QTest::addColumn<bool>("applied");
    // HSize=640 is the marker in each row: the start design has 320, so the model's HSize shows
    // whether the working copy was taken.
    QTest::addRow("exact true") << designWith({"HSize=640"}) << true;
    QTest::addRow("exact false") << designWith({"NoneScr=false", "HSize=640"}) << true;
    // The NoneScr line decides about the whole copy: unless it is exactly "true" or "false",
    // nothing is taken, not even the valid HSize.
    QTest::addRow("capital TRUE ignored") << designWith({"NoneScr=TRUE", "HSize=640"}) << false;
    QTest::addRow("no type line ignored") << designWith({"-NoneScr", "HSize=640"}) << false;
    QTest::addRow("other value ignored") << designWith({"NoneScr=yes", "HSize=640"}) << false;
}

void TestConfigForm::workingCopyAtStartUp()
{
    QFETCH(QByteArray, workingCopy);
    QFETCH(bool, applied);
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    QVERIFY(test::writeFile(env.systemDir() + QStringLiteral("/tlm2.ini"), workingCopy));
    TConfigForm form;
    form.show();
    QCOMPARE(form.model().HSize, applied ? 640 : 320);
    QCOMPARE(test::child<QTabWidget>(&form, "PageControl")->currentWidget(), form.infoPage());
    QVERIFY(dialogs->messages().isEmpty());
}

void TestConfigForm::readerEdgeCases()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    form.FormShow();
    const QString path = env.file("edge.tlm");
    QVERIFY(test::writeFile(
        path, designWith({"-NoneScr", "nonescr=false", "VideoScr=True", "Pos=1", "POS=4",
                          "ImageFile=/no/such/a=b/logo.bmp", "BgEnabled=false", "BgImgCount=3",
                          "AudioEnabled=false", "AudioNo=2", "Wizard=true", "Text1=hello",
                          "BgPosX0=-12"})));
    dialogs->queueFile(path);
    form.filePage()->LoadFileBtnClick();
    const TDesignModel& m = form.model();
    QVERIFY(!m.NoneScr);                     // case-insensitive key
    QVERIFY(!m.VideoScr);                    // "True" is not "true"
    QCOMPARE(m.Pos, VideoPosition::TopLeft); // first line counts
    QCOMPARE(m.ImageFile, QStringLiteral("/no/such/a=b/logo.bmp"));
    QCOMPARE(m.BgImgCount, 3);
    QCOMPARE(test::child<QListWidget>(form.backgroundPage(), "BgListBox")->count(), 0);
    QCOMPARE(m.AudioNo, 2);
    QCOMPARE(test::child<TSimpleComboBox>(form.audioPage(), "AudioBox")->count(), 0);
    // After the reader the list holds the normalised design: unknown lines are gone.
    QVERIFY(!form.designList().hasKey(QStringLiteral("Wizard")));
    QVERIFY(!form.designList().hasKey(QStringLiteral("Text1")));
    QCOMPARE(form.designList().count(), 27 + 9 * 3 + 2 * 2);
}

void TestConfigForm::readerStopsAtBadInteger_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QString>("message");
    // A missing key reads as an empty string, so it fails the same way as a malformed number and
    // the message quotes ''.
    QTest::addRow("missing HSize") << QStringList{"-HSize", "NoneScr=false", "VideoPosX=7"}
                                   << "'' is not a valid integer value.";
    // The number must fill the whole value; "12px" is refused, not read as 12.
    QTest::addRow("malformed HSize") << QStringList{"HSize=12px", "NoneScr=false", "VideoPosX=7"}
                                     << "'12px' is not a valid integer value.";
}

void TestConfigForm::readerStopsAtBadInteger()
{
    QFETCH(QStringList, changes);
    QFETCH(QString, message);
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    form.FormShow();
    const QString path = env.file("bad.tlm");
    QVERIFY(test::writeFile(path, designWith(changes + QStringList{"VSize=480", "Effect=1"})));
    dialogs->queueFile(path);
    test::child<QPushButton>(form.filePage(), "LoadFileBtn")->click();
    QCOMPARE(dialogs->messageTexts(), QStringList{message});
    QCOMPARE(dialogs->messages().first().title, QStringLiteral("Tessaloom 1.3"));
    const TDesignModel& m = form.model();
    // Fields before the bad key are taken, the rest keep their values.
    QVERIFY(!m.NoneScr);
    QCOMPARE(m.VideoPosX, 7);
    QCOMPARE(m.HSize, 320);
    QCOMPARE(m.VSize, 240);
    QCOMPARE(m.Effect, LogoEffect::None);
    QVERIFY(test::child<QRadioButton>(form.imagePage(), "NoneScrBtn")->isChecked());
}

void TestConfigForm::openingMissingFileReportsAndKeepsDesign()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    form.FormShow();
    form.model().HSize = 400;
    const QString path = env.file("typed-name.tlm");
    dialogs->queueFile(path);
    test::child<QPushButton>(form.filePage(), "LoadFileBtn")->click();
    QCOMPARE(dialogs->messageTexts(),
             QStringList{QStringLiteral("Cannot open file %1.").arg(path)});
    QCOMPARE(form.designList().count(), 0);
    QCOMPARE(form.model().HSize, 400);
}

void TestConfigForm::fileTabListsNormalisedDesign()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    form.show();
    form.model().SpeedFg = 250;
    test::child<QTabWidget>(&form, "PageControl")->setCurrentWidget(form.filePage());
    const QStringList shown = test::child<QPlainTextEdit>(form.filePage(), "Memo")
                                  ->toPlainText()
                                  .split(QLatin1Char('\n'));
    QCOMPARE(shown.size(), 27);
    QCOMPARE(shown[17], QStringLiteral("SpeedFg=250"));
    QVERIFY(test::child<QPlainTextEdit>(form.filePage(), "Memo")->isReadOnly());
}

void TestConfigForm::typeFlagsFollowRadioOrder()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    form.FormShow();
    const QString path = env.file("types.tlm");
    // None and Image both true while Image is selected: None's handler clears Image first.
    test::child<QRadioButton>(form.imagePage(), "ImageScrBtn")->setChecked(true);
    QVERIFY(test::writeFile(path, designWith({"NoneScr=true", "ImageScr=true"})));
    form.openDesignFile(path);
    QVERIFY(form.model().NoneScr);
    QVERIFY(!form.model().ImageScr);
    QVERIFY(test::child<QRadioButton>(form.imagePage(), "NoneScrBtn")->isChecked());

    // All three false: flags stay false, the buttons as they were.
    QVERIFY(test::writeFile(path, designWith({"NoneScr=false"})));
    form.openDesignFile(path);
    const TDesignModel& m = form.model();
    QVERIFY(!m.NoneScr && !m.ImageScr && !m.VideoScr);
    QVERIFY(test::child<QRadioButton>(form.imagePage(), "NoneScrBtn")->isChecked());
}

void TestConfigForm::exitWritesWorkingCopyThatNextStartRestores()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    {
        TConfigForm form;
        form.show();
        form.model().DiaMeterX = 120;
        form.model().DiaMeterY = 120;
        form.model().HSize = 640;
        test::child<QPushButton>(&form, "BtnExit")->click();
        QVERIFY(form.quitRequested());
    }
    const QByteArray saved = test::readFile(env.systemDir() + QStringLiteral("/tlm2.ini"));
    QVERIFY(saved.contains("DiaMeterX=120\r\n"));
    TConfigForm again;
    again.show();
    QCOMPARE(again.model().HSize, 640);
    QCOMPARE(again.model().DiaMeterY, 120);
}

void TestConfigForm::helpOpensAtPageSection()
{
    test::TestEnvironment env;
    TConfigForm form;
    form.FormShow();
    QVERIFY(form.helpFile().endsWith(QStringLiteral("/help.hlp")));
    test::child<QTabWidget>(&form, "PageControl")->setCurrentWidget(form.backgroundPage());
    QCOMPARE(form.helpContextOfCurrentPage(), 15);
    QTest::keyClick(&form, Qt::Key_F1);
    auto* help = form.findChild<THelpWindow*>();
    QVERIFY(help);
    QCOMPARE(help->shownAnchor(), QStringLiteral("context-15"));
    QVERIFY(help->browser()->toPlainText().contains(QStringLiteral("BackGround")));
    test::child<QPushButton>(form.infoPage(), "BtnHelpInfo")->click();
    QCOMPARE(help->shownAnchor(), QStringLiteral("contents"));
}

// Provides the full widget application that the form needs, unlike the mains of the command line
// tests.
QTEST_MAIN(TestConfigForm)
#include "tst_configform.moc"
