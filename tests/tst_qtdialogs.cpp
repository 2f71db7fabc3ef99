// The desktop's file dialog as the shared open and save dialogs set it up:
// the real QFileDialog (its own widgets), not the scripted one.
#include "platform/qtdialogs.h"
#include "tests/testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace tlm;

namespace {
// A failed QVERIFY here records the failure but returns from this helper alone; init goes on with
// the next name.
void touch(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// The name filters each platform filter gives Qt's dialog, written out: the
// description as written, then its patterns in parentheses.
QStringList nameFiltersOf(const QString& filter)
{
    static const QHash<QString, QStringList> filters = {
        {"Avi Video *.avi|*.avi", {"Avi Video *.avi (*.avi)"}},
        {"Bmp Image *.bmp|*.bmp", {"Bmp Image *.bmp (*.bmp)"}},
        {"Wav Audio File *.wav|*.wav|Midi Audio File *.mid|*.mid",
         {"Wav Audio File *.wav (*.wav)", "Midi Audio File *.mid (*.mid)"}},
        {"Sounds (*.wav *.mid *.mp3 *.ogg *.opus *.flac *.m4a *.aac)|"
         "*.wav;*.mid;*.mp3;*.ogg;*.opus;*.flac;*.m4a;*.aac|"
         "Wav Audio File *.wav|*.wav|Midi Audio File *.mid|*.mid",
         {"Sounds (*.wav *.mid *.mp3 *.ogg *.opus *.flac *.m4a *.aac) "
          "(*.wav *.mid *.mp3 *.ogg *.opus *.flac *.m4a *.aac)",
          "Wav Audio File *.wav (*.wav)", "Midi Audio File *.mid (*.mid)"}},
        {"ScreenSaver *.tlm|*.tlm", {"ScreenSaver *.tlm (*.tlm)"}},
        {"ScreenSaver *.scr|*.scr", {"ScreenSaver *.scr (*.scr)"}},
        {"Zipped ScreenSaver *.zip|*.zip", {"Zipped ScreenSaver *.zip (*.zip)"}},
        {"ScreenSaver Setup Setup.exe|*.exe", {"ScreenSaver Setup Setup.exe (*.exe)"}},
    };
    return filters.value(filter);
}

// Looks the field up by the object name Qt gives it inside its own dialog. A native dialog has no
// such child and the result is null, so callers check it first.
QLineEdit* nameField(QFileDialog& dialog)
{
    return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// The names the dialog's list offers in its folder.
QStringList listedNames(QFileDialog& dialog)
{
    // This is the dialog's own model, so the rows are those left after its filter. It fills in the
    // background: right after the dialog is shown the list may be empty or partial.
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!model)
        return {};
    const QModelIndex root = model->index(dialog.directory().absolutePath());
    QStringList names;
    for (int row = 0; row < model->rowCount(root); ++row)
        names << model->index(row, 0, root).data().toString();
    // Sorted so that the result doesn't depend on the order in which files were read.
    names.sort();
    return names;
}
} // namespace

class TestQtDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row.
    void init();
    void startingNameAndListing_data();
    void startingNameAndListing();
    void typedNameIsTakenAsItIs_data();
    void typedNameIsTakenAsItIs();
    void filterCaptionsAsWritten_data();
    void filterCaptionsAsWritten();
    void wildcardNameIsNotAccepted();
    void boxesBelongToTheMainWindowWhenNothingIsActive();
    void messageBoxShowsTheRequestAsItIs_data();
    void messageBoxShowsTheRequestAsItIs();

private:
    // Replaced for each row, so a file left by one row cannot turn up in the listing of the next.
    std::unique_ptr<test::TestEnvironment> m_env;
    QString m_dir;
};

void TestQtDialogs::init()
{
    m_env = std::make_unique<test::TestEnvironment>();
    m_dir = m_env->path() + QStringLiteral("/media");
    QVERIFY(QDir().mkpath(m_dir));
    // At least one file for each kind of filter tried by the listing rows, and one name with no
    // extension. Files of other kinds are there so that a filter which lets too much through is
    // noticed.
    for (const char* name :
         {"a.bmp", "b.bmp", "tone.wav", "design.tlm", "Saver.scr", "plain", "song.mid"})
        touch(m_dir + QLatin1Char('/') + QLatin1String(name));
}

void TestQtDialogs::startingNameAndListing_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("lastName"); // in the media folder
    // The text expected in the name field once the dialog is set up.
    QTest::addColumn<QString>("field");
    // Sorted names, to match what listedNames returns.
    QTest::addColumn<QStringList>("listed");

    const QStringList bmps{QStringLiteral("a.bmp"), QStringLiteral("b.bmp")};
    QTest::newRow("open, last name of the filter's kind") << false << "Bmp Image *.bmp|*.bmp"
                                                          << "b.bmp"
                                                          << "b.bmp" << bmps;
    // The last sound file stays in the name field but is not listed with the pictures.
    QTest::newRow("open, last name of another kind") << false << "Bmp Image *.bmp|*.bmp"
                                                     << "tone.wav"
                                                     << "tone.wav" << bmps;
    // The first filter is in force, so one sound file is listed. The picture matches neither
    // filter and still keeps its place in the field.
    QTest::newRow("open, two filters")
        << false << "Wav Audio File *.wav|*.wav|Midi Audio File *.mid|*.mid"
        << "a.bmp"
        << "a.bmp" << QStringList{QStringLiteral("tone.wav")};
    // Only the filter in force counts: a MIDI file is not listed with the WAV files.
    QTest::newRow("open, last name of the second filter")
        << false << "Wav Audio File *.wav|*.wav|Midi Audio File *.mid|*.mid"
        << "song.mid"
        << "song.mid" << QStringList{QStringLiteral("tone.wav")};
    // The pattern itself stays in the field as the starting name; wildcardNameIsNotAccepted covers
    // what happens when it is submitted.
    QTest::newRow("save, wildcard name narrows the listing") << true << "ScreenSaver *.scr|*.scr"
                                                             << "*.scr"
                                                             << "*.scr" << QStringList{"Saver.scr"};
    // A name without an extension is left alone: it doesn't gain .tlm, unlike the name with a
    // foreign extension in the last row.
    QTest::newRow("save, last name without extension") << true << "ScreenSaver *.tlm|*.tlm"
                                                       << "plain"
                                                       << "plain" << QStringList{"design.tlm"};
    // The screensaver just built is not offered as the name to save the design
    // under: the field takes the filter's extension, as when the user picks a filter.
    QTest::newRow("save design after a screensaver") << true << "ScreenSaver *.tlm|*.tlm"
                                                     << "Saver.scr"
                                                     << "Saver.tlm" << QStringList{"design.tlm"};
}

void TestQtDialogs::startingNameAndListing()
{
    QFETCH(bool, save);
    QFETCH(QString, filter);
    QFETCH(QString, lastName);
    QFETCH(QString, field);
    QFETCH(QStringList, listed);

    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    configureFileDialog(dialog, {save ? FileDialogKind::Save : FileDialogKind::Open, filter,
                                 m_dir + QLatin1Char('/') + lastName, QString(), QString()});

    QCOMPARE(dialog.directory().absolutePath(), QDir(m_dir).absolutePath());
    QCOMPARE(dialog.acceptMode(), save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    QCOMPARE(dialog.fileMode(), save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QVERIFY(dialog.testOption(QFileDialog::DontConfirmOverwrite));
    QCOMPARE(dialog.defaultSuffix(), QString());
    QCOMPARE(dialog.nameFilters(), nameFiltersOf(filter));
    QLineEdit* edit = nameField(dialog);
    QVERIFY(edit);
    QCOMPARE(edit->text(), field);

    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The folder is read in the background; wait until the filter's files are in.
    QTRY_VERIFY_WITH_TIMEOUT(listedNames(dialog).size() >= listed.size(), 20000);
    QTest::qWait(200); // let any later batch arrive before looking at what is not listed
    QCOMPARE(listedNames(dialog), listed);
    QCOMPARE(edit->text(), field);
    auto* accept = dialog.findChild<QDialogButtonBox*>()->button(save ? QDialogButtonBox::Save
                                                                      : QDialogButtonBox::Open);
    QVERIFY(accept);
    QCOMPARE(accept->isEnabled(), !field.isEmpty());
}

// The first name is new and the other three exist in the media folder, so those would bring up an
// overwrite question if the dialog asked one. None of them may come back with .tlm added or
// swapped in.
void TestQtDialogs::typedNameIsTakenAsItIs_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("new name without extension") << "mine";
    QTest::newRow("existing name without extension") << "plain";
    QTest::newRow("existing file of another kind") << "Saver.scr";
    QTest::newRow("existing design") << "design.tlm";
}

void TestQtDialogs::typedNameIsTakenAsItIs()
{
    QFETCH(QString, typed);
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    configureFileDialog(dialog, {FileDialogKind::Save, QStringLiteral("ScreenSaver *.tlm|*.tlm"),
                                 m_dir + QStringLiteral("/design.tlm"), QString(), QString()});
    // An overwrite question would be a modal box over the dialog: count and close it.
    int questions = 0;
    // A timer keeps firing inside the event loop of a modal box, so an unexpected question is
    // closed instead of hanging the test.
    QTimer guard;
    connect(&guard, &QTimer::timeout, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // The dialog under test is modal too once opened, so it has to be told apart from a box on
        // top of it.
        if (modal && modal != &dialog) {
            ++questions;
            modal->close();
        }
    });
    guard.start(50);
    // Returns at once, unlike exec, so the test can go on to type into the dialog.
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QLineEdit* edit = nameField(dialog);
    QVERIFY(edit);
    edit->setFocus();
    // The field starts with design.tlm; selecting it makes the typed name replace that text
    // instead of being added to it.
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The full path in the media folder, with the typed name unchanged.
    QCOMPARE(dialog.selectedFiles(), QStringList{QDir(m_dir).absoluteFilePath(typed)});
    QCOMPARE(questions, 0);
}

void TestQtDialogs::filterCaptionsAsWritten_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("captions");
    const auto row = [](const char* filter, QStringList captions) {
        QTest::newRow(filter) << QString::fromLatin1(filter) << captions;
    };
    row("Avi Video *.avi|*.avi", {"Avi Video *.avi"});
    row("Bmp Image *.bmp|*.bmp", {"Bmp Image *.bmp"});
    row("Wav Audio File *.wav|*.wav|Midi Audio File *.mid|*.mid",
        {"Wav Audio File *.wav", "Midi Audio File *.mid"});
    row("Sounds (*.wav *.mid *.mp3 *.ogg *.opus *.flac *.m4a *.aac)|"
        "*.wav;*.mid;*.mp3;*.ogg;*.opus;*.flac;*.m4a;*.aac|"
        "Wav Audio File *.wav|*.wav|Midi Audio File *.mid|*.mid",
        {"Sounds (*.wav *.mid *.mp3 *.ogg *.opus *.flac *.m4a *.aac)", "Wav Audio File *.wav",
         "Midi Audio File *.mid"});
    row("ScreenSaver *.tlm|*.tlm", {"ScreenSaver *.tlm"});
    row("ScreenSaver *.scr|*.scr", {"ScreenSaver *.scr"});
    row("Zipped ScreenSaver *.zip|*.zip", {"Zipped ScreenSaver *.zip"});
    row("ScreenSaver Setup Setup.exe|*.exe", {"ScreenSaver Setup Setup.exe"});
}

void TestQtDialogs::filterCaptionsAsWritten()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, captions);
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    configureFileDialog(dialog, {FileDialogKind::Open, filter, QString(), m_dir, QString()});
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QVERIFY(types);
    QStringList shown;
    for (int i = 0; i < types->count(); ++i)
        shown << types->itemText(i);
    QCOMPARE(shown, captions);
    // The patterns still work: startingNameAndListing lists by them.
    QCOMPARE(dialog.nameFilters(), nameFiltersOf(filter));
}

void TestQtDialogs::wildcardNameIsNotAccepted()
{
    // This test needs the program's own dialog class; the others configure a plain QFileDialog.
    TDesktopFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    configureFileDialog(dialog, {FileDialogKind::Save, QStringLiteral("ScreenSaver *.scr|*.scr"),
                                 m_dir + QStringLiteral("/*.scr"), QString(), QString()});
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QLineEdit* edit = nameField(dialog);
    QVERIFY(edit);
    QCOMPARE(edit->text(), QStringLiteral("*.scr"));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    // Lets anything queued by the key press run first, so that a late close would be seen by the
    // next check.
    QCoreApplication::processEvents();
    QVERIFY(dialog.isVisible());
    // Rejected is also the value a dialog holds before it has finished, so this shows that nothing
    // was accepted, not that it was cancelled.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // The refusal must not leave the dialog stuck: the same one then takes a proper name.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Mine.scr"));
    QTest::keyClick(edit, Qt::Key_Return);
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.selectedFiles(), QStringList{QDir(m_dir).absoluteFilePath("Mine.scr")});
}

// Goes through the choices in order: no parent when there is no window, the main window when none
// is active, and the active window ahead of the main one.
void TestQtDialogs::boxesBelongToTheMainWindowWhenNothingIsActive()
{
    QVERIFY(!QApplication::activeWindow());
    QCOMPARE(dialogParent(), nullptr);
    QWidget other; // a visible window that is not the program's main window
    other.show();
    QMainWindow main;
    // Showing a window normally activates it, which would hide the case being tested.
    main.setAttribute(Qt::WA_ShowWithoutActivating);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // Clears any activation the platform gave while the windows were appearing.
    QApplication::setActiveWindow(nullptr);
    QVERIFY(!QApplication::activeWindow());
    QCOMPARE(dialogParent(), &main);
    // An active window wins even though it is not a QMainWindow.
    QApplication::setActiveWindow(&other);
    QCOMPARE(dialogParent(), &other);
}

void TestQtDialogs::messageBoxShowsTheRequestAsItIs_data()
{
    // The enums travel as plain integers, so the columns need no type registration, and the test
    // casts the icon back for the request.
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("qtIcon");
    QTest::addColumn<int>("qtButtons");
    QTest::newRow("error") << int(MsgIcon::Stop) << int(MsgButton::Ok) << int(QMessageBox::Critical)
                           << int(QMessageBox::Ok);
    // The program's exclamation icon corresponds to Qt's warning icon, and two buttons are
    // combined as flags on both sides.
    QTest::newRow("question") << int(MsgIcon::Exclamation) << (MsgButton::Yes | MsgButton::No)
                              << int(QMessageBox::Warning)
                              << int(QMessageBox::Yes | QMessageBox::No);
    QTest::newRow("no icon") << int(MsgIcon::None) << (MsgButton::Ok | MsgButton::Cancel)
                             << int(QMessageBox::NoIcon)
                             << int(QMessageBox::Ok | QMessageBox::Cancel);
}

void TestQtDialogs::messageBoxShowsTheRequestAsItIs()
{
    QFETCH(int, icon);
    QFETCH(int, buttons);
    QFETCH(int, qtIcon);
    QFETCH(int, qtButtons);
    // A file name that looks like markup is shown as typed.
    const QString text = QStringLiteral("Cannot open file /tmp/<b>bold</b><img src=x>.tlm");
    // Left to itself QMessageBox guesses the format from the text, and tags like these would be
    // rendered, changing the file name the user sees. The format must therefore be set to plain
    // text.
    QMessageBox box;
    configureMessageBox(box, {text, QStringLiteral("Tessaloom Error"), MsgIcon(icon), buttons,
                              QStringLiteral("the cause")});
    QCOMPARE(box.windowTitle(), QStringLiteral("Tessaloom Error"));
    QCOMPARE(box.text(), text);
    QCOMPARE(box.textFormat(), Qt::PlainText);
    QCOMPARE(int(box.icon()), qtIcon);
    QCOMPARE(int(box.standardButtons()), qtButtons);
    QCOMPARE(box.detailedText(), QStringLiteral("the cause"));
    // Looks at the label that draws the text, found by Qt's internal object name, as well as at
    // the property of the box.
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    QVERIFY(label);
    QCOMPARE(label->textFormat(), Qt::PlainText);
}

QTEST_MAIN(TestQtDialogs)
#include "tst_qtdialogs.moc"
