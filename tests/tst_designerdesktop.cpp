// The designer as a desktop program: files dropped on the pages and the
// window, "Add folder…", recent designs, saving designs under a name with
// their extension, the folders the file dialogs start in and the menus'
// access keys, all through the real window.
#include "app/configform.h"
#include "app/filepage.h"
#include "editor/audiopage.h"
#include "editor/backgroundpage.h"
#include "editor/imagepage.h"
#include "editor/tsimplecombobox.h"
#include "editor/videopage.h"
#include "tests/scripteddialogs.h"
#include "tests/testsupport.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QUrl>
#include <QtTest>

using namespace tlm;
using namespace tlm::test;

namespace {

// Drops `files` on `target` as a file manager does: an enter, then the drop.
// True when the target took the drop.
bool dropFiles(QWidget* target, const QStringList& files)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString& f : files)
        urls << QUrl::fromLocalFile(f);
    mime.setUrls(urls);
    const QPoint at = target->rect().center();
    // As the application delivers them: not accepted until a widget takes
    // them, passed on to the widgets behind until one does.
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

QStringList listed(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QStringList playlist(const TConfigForm& form)
{
    QStringList out;
    for (int i = 0; i < test::child<TSimpleComboBox>(form.audioPage(), "AudioBox")->count(); ++i)
        out << test::child<TSimpleComboBox>(form.audioPage(), "AudioBox")->itemText(i);
    return out;
}

QStringList recentEntries(TConfigForm& form)
{
    Q_EMIT test::child<QMenu>(&form, "RecentMenu")->aboutToShow();
    QStringList out;
    for (QAction* a : test::child<QMenu>(&form, "RecentMenu")->actions())
        out << a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (greyed)"));
    return out;
}

// The file name the dialog that `button` opens starts with (it is cancelled):
// what the last command left in that shared dialog.
QString dialogStart(ScriptedDialogs& dialogs, QWidget* page, const char* button)
{
    dialogs.queueCancel();
    test::child<QPushButton>(page, button)->click();
    return dialogs.fileDialogs().isEmpty() ? QString() : dialogs.fileDialogs().last().fileName;
}

// A design list as Save writes it, of the start design.
QString writeStartDesign(TConfigForm& form, const QString& path)
{
    form.CreateFileList();
    form.designList().saveToFile(path);
    return path;
}

} // namespace

class TestDesignerDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void picturesDroppedOnBackgroundAreAddedInOrder();
    void droppingMoreThanTheDesignHoldsSaysSo();
    void pictureDroppedOnImagePageBecomesTheLogo();
    void clipDroppedOnVideoPageBecomesTheClip();
    void soundsDroppedOnAudioPageAreAdded();
    void designDroppedOnThePageOrWindowOpens();
    void addFolderTakesFilesInNameOrder_data();
    void addFolderTakesFilesInNameOrder();
    void addFolderKeepsTheLimit();
    void saveAddsTheExtension_data();
    void saveAddsTheExtension();
    void saveOverExistingDesignAsks_data();
    void saveOverExistingDesignAsks();
    void recentDesignsListOpenedAndSaved();
    void recentDesignsKeepEightAndGreyMissingOnes();
    void recentDesignOpens();
    void fileDialogsStartInTheFolderOfTheirKind();
    void menusHaveAccessKeys_data();
    void menusHaveAccessKeys();

private:
    std::unique_ptr<TestEnvironment> m_env;
};

void TestDesignerDesktop::init()
{
    // A home of its own each: settings (recent designs, folders) start empty.
    m_env = std::make_unique<TestEnvironment>();
}

void TestDesignerDesktop::picturesDroppedOnBackgroundAreAddedInOrder()
{
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    const QStringList pictures = {writeBmp(m_env->file("c.bmp"), 8, 8),
                                  writeBmp(m_env->file("a.bmp"), 8, 8),
                                  writeBmp(m_env->file("b.bmp"), 8, 8)};
    QVERIFY(dropFiles(form.backgroundPage(), pictures));
    QCOMPARE(form.model().BgImgCount, 3);
    QVERIFY(form.model().BgEnabled);
    QCOMPARE(listed(test::child<QListWidget>(form.backgroundPage(), "BgListBox")), pictures);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(form.model().Bg[i].BgFileName, pictures[i]);
    QCOMPARE(test::child<QListWidget>(form.backgroundPage(), "BgListBox")->currentRow(), 2);
    QVERIFY(dialogs->messages().isEmpty());
    QVERIFY(dialogs->fileDialogs().isEmpty());

    // A file that is no picture is said and skipped; the others still come.
    const QString text = m_env->file("notes.bmp");
    QVERIFY(writeFile(text, "not a picture"));
    const QString last = writeBmp(m_env->file("d.bmp"), 8, 8);
    QVERIFY(dropFiles(form.backgroundPage(), {text, last}));
    QCOMPARE(dialogs->messages().size(), 1);
    QCOMPARE(listed(test::child<QListWidget>(form.backgroundPage(), "BgListBox")),
             pictures + QStringList{last});
}

void TestDesignerDesktop::droppingMoreThanTheDesignHoldsSaysSo()
{
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    const QString picture = writeBmp(m_env->file("p.bmp"), 4, 4);
    QVERIFY(dropFiles(form.backgroundPage(), QStringList(23, picture)));
    QCOMPARE(form.model().BgImgCount, 23);
    QVERIFY(dialogs->messages().isEmpty());
    QVERIFY(dropFiles(form.backgroundPage(), QStringList(5, picture)));
    QCOMPARE(form.model().BgImgCount, 25);
    QCOMPARE(test::child<QListWidget>(form.backgroundPage(), "BgListBox")->count(), 25);
    QCOMPARE(dialogs->messageTexts(),
             QStringList{"A design holds at most 25 background pictures: 3 files were not added"});
    QCOMPARE(dialogs->messages().first().title, QStringLiteral("Tessaloom Warning !!"));
}

void TestDesignerDesktop::pictureDroppedOnImagePageBecomesTheLogo()
{
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    test::child<QTabWidget>(&form, "PageControl")->setCurrentWidget(form.imagePage());
    // Even with the mask tab in front, a drop is the logo.
    test::child<QTabWidget>(form.imagePage(), "ImageControl")
        ->setCurrentWidget(test::child<QWidget>(form.imagePage(), "Mask"));
    const QString logo = writeBmp(m_env->file("logo.bmp"), 40, 20);
    QVERIFY(dropFiles(form.imagePage(), {logo, writeBmp(m_env->file("other.bmp"), 8, 8)}));
    QVERIFY(form.model().LogoLoaded);
    QCOMPARE(form.model().ImageFile, logo);
    QCOMPARE(form.model().ImageWidth, 40);
    QCOMPARE(form.model().ImageHeight, 20);
    QCOMPARE(form.model().MaskFile, QString());
    QCOMPARE(test::child<QTabWidget>(form.imagePage(), "ImageControl")->currentWidget(),
             test::child<QWidget>(form.imagePage(), "Logo"));
    QVERIFY(dialogs->messages().isEmpty());
}

void TestDesignerDesktop::clipDroppedOnVideoPageBecomesTheClip()
{
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    form.show();
    test::child<QTabWidget>(&form, "PageControl")->setCurrentWidget(form.videoPage());
    const QString first = writeAvi(m_env->file("first.avi"), 32, 24);
    QVERIFY(dropFiles(form.videoPage(), {first}));
    QVERIFY(form.model().VideoLoaded);
    QCOMPARE(form.model().VideoFile, first);
    const QString second = writeAvi(m_env->file("second.avi"), 48, 32);
    QVERIFY(dropFiles(form.videoPage(), {second}));
    QCOMPARE(form.model().VideoFile, second);
    QVERIFY(form.model().VideoLoaded);
    QVERIFY(dialogs->messages().isEmpty());
}

void TestDesignerDesktop::soundsDroppedOnAudioPageAreAdded()
{
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    const QStringList sounds = {writeWav(m_env->file("one.wav"), 1000),
                                writeMidi(m_env->file("two.mid")),
                                writeWav(m_env->file("three.wav"), 1200)};
    QSignalSpy changes(form.audioPage(), &TAudioPage::playlistChanged);
    QVERIFY(dropFiles(form.audioPage(), sounds));
    QCOMPARE(changes.count(), 3);
    QCOMPARE(form.model().AudioNo, 3);
    QVERIFY(form.model().AudioEnabled);
    QCOMPARE(playlist(form), sounds);
    QVERIFY(dialogs->messages().isEmpty());

    // Past the ten tracks a playlist holds, the rest are not taken.
    QVERIFY(dropFiles(form.audioPage(), QStringList(9, sounds[0])));
    QCOMPARE(changes.count(), 10);
    QCOMPARE(form.model().AudioNo, 10);
    QCOMPARE(playlist(form).size(), 10);
}

void TestDesignerDesktop::designDroppedOnThePageOrWindowOpens()
{
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    TConfigForm writer;
    writer.model().Effect = LogoEffect::Floating;
    const QString design = writeStartDesign(writer, m_env->file("floating.tlm"));
    // The page leaves it to the window, which opens it.
    QVERIFY(dropFiles(form.backgroundPage(), {design, writeBmp(m_env->file("y.bmp"), 4, 4)}));
    QCOMPARE(form.model().BgImgCount, 0);
    QCOMPARE(form.model().Effect, LogoEffect::Floating);
    form.model().Effect = LogoEffect::None;
    QVERIFY(dropFiles(&form, {design}));
    QCOMPARE(form.model().Effect, LogoEffect::Floating);
    QCOMPARE(dialogStart(*dialogs, form.filePage(), "LoadFileBtn"), design);
    QVERIFY(dialogs->messages().isEmpty());
    // Nothing else dropped on the window is taken by it.
    QVERIFY(!dropFiles(&form, {writeBmp(m_env->file("x.bmp"), 4, 4)}));
}

void TestDesignerDesktop::addFolderTakesFilesInNameOrder_data()
{
    QTest::addColumn<bool>("sounds");
    QTest::addRow("background") << false;
    QTest::addRow("audio") << true;
}

void TestDesignerDesktop::addFolderTakesFilesInNameOrder()
{
    QFETCH(bool, sounds);
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    const QString folder = m_env->file("folder");
    QVERIFY(QDir().mkpath(folder));
    auto make = [&](const QString& name) {
        const QString path = folder + QLatin1Char('/') + name;
        return sounds ? writeWav(path, 1000) : writeBmp(path, 4, 4);
    };
    const QString ext = sounds ? QStringLiteral("wav") : QStringLiteral("bmp");
    const QString p10 = make("item10." + ext);
    const QString p2 = make("Item2." + ext);
    const QString p1 = make("item1." + ext);
    QVERIFY(writeFile(folder + "/readme.txt", "not taken"));
    QVERIFY(QDir().mkpath(folder + "/sub." + ext));

    dialogs->queueFile(folder);
    if (sounds)
        test::child<QPushButton>(form.audioPage(), "AddAudioFolderBtn")->click();
    else
        test::child<QMenu>(&form, "BackgroundMenu")->actions().at(1)->trigger();
    QCOMPARE(dialogs->fileDialogs().size(), 1);
    QCOMPARE(dialogs->fileDialogs().first().kind, FileDialogKind::Folder);
    const QStringList expected = {p1, p2, p10};
    QCOMPARE(sounds ? playlist(form)
                    : listed(test::child<QListWidget>(form.backgroundPage(), "BgListBox")),
             expected);
    QVERIFY(dialogs->messages().isEmpty());
}

void TestDesignerDesktop::addFolderKeepsTheLimit()
{
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    const QString folder = m_env->file("many");
    QVERIFY(QDir().mkpath(folder));
    for (int i = 0; i < 12; ++i)
        writeWav(folder + QStringLiteral("/t%1.wav").arg(i, 2, 10, QLatin1Char('0')), 1000);
    dialogs->queueFile(folder);
    form.audioPage()->addFolderClick();
    QCOMPARE(form.model().AudioNo, 10);
    QCOMPARE(playlist(form).last(), folder + QStringLiteral("/t09.wav"));
    // A full playlist opens no dialog.
    form.audioPage()->addFolderClick();
    QCOMPARE(dialogs->fileDialogs().size(), 1);
}

void TestDesignerDesktop::saveAddsTheExtension_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addRow("no extension") << "mysaver"
                                  << "mysaver.tlm";
    QTest::addRow("tlm") << "mysaver.tlm"
                         << "mysaver.tlm";
    QTest::addRow("another extension") << "mysaver.txt"
                                       << "mysaver.txt";
    QTest::addRow("dotted folder") << "my.folder/mysaver"
                                   << "my.folder/mysaver.tlm";
}

void TestDesignerDesktop::saveAddsTheExtension()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    QVERIFY(QDir().mkpath(m_env->file("my.folder")));
    dialogs->queueFile(m_env->file(typed));
    test::child<QPushButton>(form.filePage(), "SaveFileBtn")->click();
    QVERIFY(dialogs->messages().isEmpty());
    QCOMPARE(readFile(m_env->file(written)), kStartDesign);
    if (typed != written)
        QVERIFY(!QFileInfo::exists(m_env->file(typed)));
    QCOMPARE(dialogStart(*dialogs, form.filePage(), "SaveFileBtn"), m_env->file(written));
}

void TestDesignerDesktop::saveOverExistingDesignAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addRow("yes replaces") << int(MsgButton::Yes);
    QTest::addRow("no keeps") << int(MsgButton::No);
}

void TestDesignerDesktop::saveOverExistingDesignAsks()
{
    QFETCH(int, answer);
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    const QString target = m_env->file("old.tlm");
    QVERIFY(writeFile(target, "earlier design\r\n"));
    dialogs->queueFile(m_env->file("old"));
    dialogs->queueAnswer(answer);
    test::child<QPushButton>(form.filePage(), "SaveFileBtn")->click();
    QCOMPARE(dialogs->messageTexts(), QStringList{target + " already exists. Replace it?"});
    QCOMPARE(dialogs->messages().first().buttons, int(MsgButton::Yes | MsgButton::No));
    QCOMPARE(readFile(target),
             answer == MsgButton::Yes ? kStartDesign : QByteArray("earlier design\r\n"));
}

void TestDesignerDesktop::recentDesignsListOpenedAndSaved()
{
    ScopedScriptedDialogs dialogs;
    const QString opened = m_env->file("opened.tlm");
    const QString saved = m_env->file("saved.tlm");
    {
        TConfigForm form;
        QCOMPARE(recentEntries(form), QStringList{"(none) (greyed)"});
        writeStartDesign(form, opened);
        form.openDesignFile(opened);
        dialogs->queueFile(saved);
        test::child<QPushButton>(form.filePage(), "SaveFileBtn")->click();
        QCOMPARE(recentEntries(form), (QStringList{"&1 " + saved, "&2 " + opened}));
        // Opening one again moves it to the top, once.
        form.openDesignFile(opened);
        QCOMPARE(recentEntries(form), (QStringList{"&1 " + opened, "&2 " + saved}));
    }
    // The next run knows them.
    TConfigForm next;
    QCOMPARE(recentEntries(next), (QStringList{"&1 " + opened, "&2 " + saved}));
    QVERIFY(!test::child<QMenu>(&next, "RecentMenu")->menuAction()->text().isEmpty());
}

void TestDesignerDesktop::recentDesignsKeepEightAndGreyMissingOnes()
{
    TConfigForm form;
    QStringList paths;
    for (int i = 0; i < 10; ++i)
        paths << writeStartDesign(form, m_env->file(QStringLiteral("d%1.tlm").arg(i)));
    for (const QString& p : paths)
        form.openDesignFile(p);
    QVERIFY(QFile::remove(paths[7]));
    const QStringList entries = recentEntries(form);
    QCOMPARE(entries.size(), 8);
    QCOMPARE(entries.first(), "&1 " + paths[9]);
    QCOMPARE(entries[2], "&3 " + paths[7] + " (greyed)");
    QCOMPARE(entries.last(), "&8 " + paths[2]);
}

void TestDesignerDesktop::recentDesignOpens()
{
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    TConfigForm writer;
    writer.model().Effect = LogoEffect::Circle;
    const QString design = writeStartDesign(writer, m_env->file("circle.tlm"));
    writer.openDesignFile(design);
    Q_EMIT test::child<QMenu>(&form, "RecentMenu")->aboutToShow();
    QCOMPARE(test::child<QMenu>(&form, "RecentMenu")->actions().size(), 1);
    // "&Load" asks the window to open what its dialog chose.
    QSignalSpy loads(form.filePage(), &TFilePage::openRequested);
    dialogs->queueFile(design);
    test::child<QPushButton>(form.filePage(), "LoadFileBtn")->click();
    QCOMPARE(loads.count(), 1);
    QCOMPARE(loads.first().first().toString(), design);
    form.model().Effect = LogoEffect::None;
    test::child<QMenu>(&form, "RecentMenu")->actions().first()->trigger();
    QCOMPARE(form.model().Effect, LogoEffect::Circle);
    QCOMPARE(dialogStart(*dialogs, form.filePage(), "LoadFileBtn"), design);
    QVERIFY(dialogs->messages().isEmpty());
}

void TestDesignerDesktop::fileDialogsStartInTheFolderOfTheirKind()
{
    ScopedScriptedDialogs dialogs;
    const QString pictures = m_env->file("pictures");
    const QString designs = m_env->file("designs");
    QVERIFY(QDir().mkpath(pictures));
    QVERIFY(QDir().mkpath(designs));
    {
        TConfigForm form;
        dialogs->queueFile(writeBmp(pictures + "/bg.bmp", 4, 4));
        test::child<QPushButton>(form.backgroundPage(), "BtnSelectBgImg")->click();
        dialogs->queueFile(designs + "/mine.tlm");
        test::child<QPushButton>(form.filePage(), "SaveFileBtn")->click();
    }
    TConfigForm form;
    dialogs->clear();
    dialogs->queueCancel();
    test::child<QPushButton>(form.backgroundPage(), "BtnSelectBgImg")->click();
    dialogs->queueCancel();
    test::child<QPushButton>(form.filePage(), "LoadFileBtn")->click();
    dialogs->queueCancel();
    test::child<QPushButton>(form.audioPage(), "BtnChooseAudio")->click();
    QCOMPARE(dialogs->fileDialogs().size(), 3);
    QCOMPARE(dialogs->fileDialogs()[0].initialDir, pictures);
    QCOMPARE(dialogs->fileDialogs()[1].initialDir, designs);
    // No sound was chosen yet: that dialog starts where it always did.
    QCOMPARE(dialogs->fileDialogs()[2].initialDir, QString());
}

void TestDesignerDesktop::menusHaveAccessKeys_data()
{
    QTest::addColumn<char>("key");
    QTest::addColumn<int>("menu");
    QTest::addRow("Alt+F File") << 'f' << 0;
    QTest::addRow("Alt+U Audio") << 'u' << 1;
    QTest::addRow("Alt+K Background") << 'k' << 4;
    QTest::addRow("Alt+T Distribute") << 't' << 5;
}

void TestDesignerDesktop::menusHaveAccessKeys()
{
    QFETCH(char, key);
    QFETCH(int, menu);
    TConfigForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, key, Qt::AltModifier);
    QMenu* const menus[] = {
        test::child<QMenu>(&form, "FileMenu"),       test::child<QMenu>(&form, "AudioMenu"),
        test::child<QMenu>(&form, "VideoMenu"),      test::child<QMenu>(&form, "ImageMenu"),
        test::child<QMenu>(&form, "BackgroundMenu"), test::child<QMenu>(&form, "DistributeMenu"),
        test::child<QMenu>(&form, "HelpMenu")};
    QTRY_VERIFY(menus[menu]->isVisible());
    for (QMenu* other : menus) {
        if (other != menus[menu])
            QVERIFY(!other->isVisible());
    }
    menus[menu]->close();
}

QTEST_MAIN(TestDesignerDesktop)
#include "tst_designerdesktop.moc"
