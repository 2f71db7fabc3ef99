// The Audio page: the playlist of WAV and MIDI tracks, its time bar, the
// preview player with its progress bar, the "Audio" menu and the restore of a
// saved playlist, all driven through the real window.
#include "app/configform.h"
#include "app/filepage.h"
#include "editor/audiopage.h"
#include "editor/tmediaplayer.h"
#include "editor/tsimplecombobox.h"
#include "platform/ttimer.h"
#include "tests/scripteddialogs.h"
#include "tests/testsupport.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace tlm;
using namespace tlm::test;

namespace {
const QString kFilter = QStringLiteral("Sounds (*.wav *.mid *.mp3 *.ogg *.opus *.flac *.m4a *.aac)|"
                                       "*.wav;*.mid;*.mp3;*.ogg;*.opus;*.flac;*.m4a;*.aac|"
                                       "Wav Audio File *.wav|*.wav|Midi Audio File *.mid|*.mid");
const QString kOpenFailed = QStringLiteral("Audio file is missing or off wrong type");

// A window on the Audio page, shown so that clicks reach its controls.
struct Window {
    TConfigForm form;
    Window()
    {
        form.show();
        test::child<QTabWidget>(&form, "PageControl")->setCurrentWidget(form.audioPage());
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }
};

void choose(TConfigForm& form, ScopedScriptedDialogs& dialogs, const QString& path)
{
    dialogs->queueFile(path);
    test::child<QPushButton>(form.audioPage(), "BtnChooseAudio")->click();
}

// A mouse click on playlist entry `row`, as the user makes it.
void pick(TConfigForm& form, int row)
{
    QListWidget* list = test::child<TSimpleComboBox>(form.audioPage(), "AudioBox")->list();
    // Entries are laid out on the next pass of the event loop.
    list->scrollToItem(list->item(row));
    QTRY_VERIFY(list->visualItemRect(list->item(row)).isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
}

// The WAV file of track i in the fixtures below: 1000 + 100 i milliseconds.
QString trackFile(const TestEnvironment& env, int i)
{
    // Each call writes the file again and returns its path, so tests also use it to get the
    // expected path. The lengths differ so that the length label tells which track is open: track
    // 3 is track3.wav with 1300 ms.
    return writeWav(env.file(QStringLiteral("track%1.wav").arg(i)), 1000 + 100 * i);
}

// Loads `count` tracks and gives track i the time i + 1.
void loadTracks(TConfigForm& form, ScopedScriptedDialogs& dialogs, const TestEnvironment& env,
                int count)
{
    for (int i = 0; i < count; ++i) {
        choose(form, dialogs, trackFile(env, i));
        test::child<QScrollBar>(form.audioPage(), "AudioTime")->setValue(i + 1);
    }
}

QStringList entries(const TConfigForm& form)
{
    QStringList out;
    for (int i = 0; i < test::child<TSimpleComboBox>(form.audioPage(), "AudioBox")->count(); ++i)
        out << test::child<TSimpleComboBox>(form.audioPage(), "AudioBox")->itemText(i);
    return out;
}

void verifyLoadedState(TConfigForm& form)
{
    QVERIFY(form.model().AudioEnabled);
    QVERIFY(test::child<QPushButton>(form.audioPage(), "BtnChooseAudio")->isEnabled());
    QVERIFY(test::child<TSimpleComboBox>(form.audioPage(), "AudioBox")->isEnabled());
    QVERIFY(test::child<QScrollBar>(form.audioPage(), "AudioTime")->isEnabled());
    QVERIFY(test::child<QPushButton>(form.audioPage(), "AudioDelBtn")->isEnabled());
    QVERIFY(test::child<QAction>(&form, "DeleteAudioMenuItem")->isEnabled());
    QVERIFY(test::child<TMediaPlayer>(form.audioPage(), "AudioPlayer")->isEnabled());
}
} // namespace

class TestAudioPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initialState();
    void startWithWorkingCopyKeepsBoxText();
    void addsTrack_data();
    void addsTrack();
    void rejectsFile_data();
    void rejectsFile();
    void failedAddKeepsListedTracks();
    void tenTracksOpenNoDialog();
    void timeBelongsToItsTrack();
    void newTrackStartsAtZero();
    void newTrackAfterOpeningADesignStartsAtZero();
    void clickOpensTrack();
    void unopenableTrackStaysListed();
    void deletes_data();
    void deletes();
    void deleteWithoutSelectionDoesNothing();
    void playFollowsTrackToTheEnd();
    void stopResetsProgress();
    void trackOfNoLengthStopsTimer();
    void restoresSavedPlaylist();
    void designWithoutSoundEmptiesThePage_data();
    void designWithoutSoundEmptiesThePage();

private:
    // One folder serves all tests and keeps their files until the end. Names that stand for absent
    // files, such as "missing.wav" and "none.wav", must therefore not be written by any test.
    TestEnvironment m_env;
};

void TestAudioPage::initialState()
{
    Window w;
    TConfigForm& form = w.form;
    QCOMPARE(test::child<QLabel>(form.audioPage(), "LabelAudioLength")->text(),
             QStringLiteral("LabelAudioLength"));
    QCOMPARE(test::child<QLabel>(form.audioPage(), "TimeBetweenLabel")->text(),
             QStringLiteral("---"));
    QCOMPARE(test::child<TSimpleComboBox>(form.audioPage(), "AudioBox")->text(),
             QStringLiteral("Audio File List"));
    QCOMPARE(test::child<TSimpleComboBox>(form.audioPage(), "AudioBox")->count(), 0);
    QVERIFY(!test::child<TSimpleComboBox>(form.audioPage(), "AudioBox")->isEnabled());
    QVERIFY(!test::child<QScrollBar>(form.audioPage(), "AudioTime")->isEnabled());
    QCOMPARE(test::child<QScrollBar>(form.audioPage(), "AudioTime")->minimum(), 0);
    QCOMPARE(test::child<QScrollBar>(form.audioPage(), "AudioTime")->maximum(), 500);
    QVERIFY(!test::child<QPushButton>(form.audioPage(), "AudioDelBtn")->isEnabled());
    QVERIFY(test::child<QPushButton>(form.audioPage(), "BtnChooseAudio")->isEnabled());
    QCOMPARE(test::child<QPushButton>(form.audioPage(), "BtnChooseAudio")->text(),
             QStringLiteral("Choose &Audio (Midi/Wav)"));
    QCOMPARE(test::child<QPushButton>(form.audioPage(), "AudioDelBtn")->text(),
             QStringLiteral("&Delete"));
    QCOMPARE(test::child<QProgressBar>(form.audioPage(), "AudioProgressBar")->value(), 0);
    QVERIFY(!test::child<TTimer>(form.audioPage(), "AudioTimer")->enabled());
    QCOMPARE(test::child<TTimer>(form.audioPage(), "AudioTimer")->interval(), 500);
    QVERIFY(!test::child<TMediaPlayer>(form.audioPage(), "AudioPlayer")->player().isOpen());
    QVERIFY(!test::child<TMediaPlayer>(form.audioPage(), "AudioPlayer")->isEnabled());
    const QList<QAction*> menu = test::child<QMenu>(&form, "AudioMenu")->actions();
    QCOMPARE(menu.size(), 4);
    QCOMPARE(menu[0], test::child<QAction>(&form, "ChooseAudioMenuItem"));
    QCOMPARE(test::child<QAction>(&form, "ChooseAudioMenuItem")->text(),
             QStringLiteral("Choose &Audio"));
    QCOMPARE(menu[1]->text(), QStringLiteral("Add &folder…"));
    QVERIFY(menu[2]->isSeparator());
    QCOMPARE(menu[3], test::child<QAction>(&form, "DeleteAudioMenuItem"));
    QCOMPARE(test::child<QAction>(&form, "DeleteAudioMenuItem")->text(),
             QStringLiteral("&Delete selection"));
    QVERIFY(!test::child<QAction>(&form, "DeleteAudioMenuItem")->isEnabled());
    QVERIFY(!form.model().AudioEnabled);
}

void TestAudioPage::startWithWorkingCopyKeepsBoxText()
{
    TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    {
        TConfigForm writer;
        writer.CreateFileList();
        writer.designList().saveToFile(env.systemDir() + QStringLiteral("/tlm2.ini"));
    }
    // The reader empties the playlist; the box's own text stays.
    TConfigForm form;
    form.FormShow();
    QCOMPARE(test::child<TSimpleComboBox>(form.audioPage(), "AudioBox")->count(), 0);
    QCOMPARE(test::child<TSimpleComboBox>(form.audioPage(), "AudioBox")->text(),
             QStringLiteral("Audio File List"));
    // No file has opened yet: the length label shows its caption.
    QCOMPARE(test::child<QLabel>(form.audioPage(), "LabelAudioLength")->text(),
             QStringLiteral("LabelAudioLength"));
    QCOMPARE(test::child<QLabel>(form.audioPage(), "TimeBetweenLabel")->text(),
             QStringLiteral("---"));
    QVERIFY(dialogs->messages().isEmpty());
}

void TestAudioPage::addsTrack_data()
{
    QTest::addColumn<bool>("midi");
    QTest::addColumn<int>("size"); // milliseconds, or notes of 500 ms
    QTest::addColumn<int>("length");
    QTest::addRow("wav 1200 ms") << false << 1200 << 1200;
    QTest::addRow("wav 1750 ms") << false << 1750 << 1750;
    // At 120 beats per minute a quarter note lasts 60000 / 120 = 500 ms, so 2 notes give 1000 ms.
    QTest::addRow("midi 2 notes") << true << 2 << 1000;
    QTest::addRow("midi 3 notes") << true << 3 << 1500;
}

void TestAudioPage::addsTrack()
{
    QFETCH(bool, midi);
    QFETCH(int, size);
    QFETCH(int, length);
    ScopedScriptedDialogs dialogs;
    Window w;
    TConfigForm& form = w.form;
    const QString path = midi ? writeMidi(m_env.file(QStringLiteral("a.mid")), size)
                              : writeWav(m_env.file(QStringLiteral("a.wav")), size);
    choose(form, dialogs, path);

    QCOMPARE(dialogs->fileDialogs().size(), 1);
    QCOMPARE(dialogs->fileDialogs()[0].filter, kFilter);
    QVERIFY(dialogs->messages().isEmpty());
    const TDesignModel& m = form.model();
    QCOMPARE(m.AudioNo, 1);
    QCOMPARE(m.AudioCurrent, 0);
    QCOMPARE(m.Audio[0].AudioFile, path);
    QCOMPARE(m.Audio[0].TimeBetweenTracks, 0);
    QCOMPARE(entries(form), QStringList{path});
    QCOMPARE(test::child<TSimpleComboBox>(form.audioPage(), "AudioBox")->currentRow(), 0);
    QCOMPARE(test::child<TSimpleComboBox>(form.audioPage(), "AudioBox")->text(), path);
    QCOMPARE(test::child<QLabel>(form.audioPage(), "LabelAudioLength")->text(),
             QString::number(length));
    QCOMPARE(test::child<TMediaPlayer>(form.audioPage(), "AudioPlayer")->player().fileName(), path);
    QCOMPARE(test::child<QScrollBar>(form.audioPage(), "AudioTime")->value(), 0);
    verifyLoadedState(form);

    // The menu command adds the same way.
    const QString second = writeWav(m_env.file(QStringLiteral("b.wav")), 1300);
    dialogs->queueFile(second);
    test::child<QAction>(&form, "ChooseAudioMenuItem")->trigger();
    QCOMPARE(m.AudioNo, 2);
    QCOMPARE(entries(form), (QStringList{path, second}));
    QCOMPARE(test::child<TSimpleComboBox>(form.audioPage(), "AudioBox")->currentRow(), 1);
    QCOMPARE(test::child<QLabel>(form.audioPage(), "LabelAudioLength")->text(),
             QStringLiteral("1300"));
}

void TestAudioPage::rejectsFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addRow("missing wav") << "missing.wav" << QByteArray();
    QTest::addRow("missing midi") << "missing.mid" << QByteArray();
    // The length is given because the text contains zero bytes; without it the array would end
    // after "RIFF" and \x10, at 5 bytes. The 20 are 4 + 4 + 4 for the header and 8 of junk where a
    // format chunk belongs.
    QTest::addRow("corrupt wav") << "corrupt.wav" << QByteArray("RIFF\x10\0\0\0WAVEjunkjunk", 20);
    // A MIDI header chunk takes 14 bytes, so 16 keeps it whole and cuts off 2 bytes into the track
    // chunk.
    QTest::addRow("corrupt midi") << "corrupt.mid" << makeMidi(4).left(16);
    QTest::addRow("text as wav") << "text.wav" << QByteArray("not a sound at all\n");
}

void TestAudioPage::rejectsFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = m_env.file(name);
    if (!name.startsWith(QLatin1String("missing")))
        QVERIFY(writeFile(path, bytes));
    ScopedScriptedDialogs dialogs;
    Window w;
    TConfigForm& form = w.form;
    choose(form, dialogs, path);

    QCOMPARE(dialogs->messages().size(), 1);
    const MessageRequest box = dialogs->messages()[0];
    QCOMPARE(box.text, kOpenFailed);
    QCOMPARE(box.title, QStringLiteral("Tessaloom Error"));
    QCOMPARE(box.icon, MsgIcon::Stop);
    QCOMPARE(box.buttons, int(MsgButton::Ok));
    QVERIFY2(box.detail.contains(path), qPrintable(box.detail));

    const TDesignModel& m = form.model();
    QCOMPARE(m.AudioNo, 0);
    QCOMPARE(test::child<TSimpleComboBox>(form.audioPage(), "AudioBox")->count(), 0);
    QCOMPARE(m.Audio[0].AudioFile, QString());
    // The page stays as it was: an empty playlist, its button ready.
    QVERIFY(!m.AudioEnabled);
    QVERIFY(test::child<QPushButton>(form.audioPage(), "BtnChooseAudio")->isEnabled());
    QVERIFY(!test::child<TSimpleComboBox>(form.audioPage(), "AudioBox")->isEnabled());
    QVERIFY(!test::child<QScrollBar>(form.audioPage(), "AudioTime")->isEnabled());
    QVERIFY(!test::child<QPushButton>(form.audioPage(), "AudioDelBtn")->isEnabled());
    QVERIFY(!test::child<QAction>(&form, "DeleteAudioMenuItem")->isEnabled());
    QVERIFY(!test::child<TMediaPlayer>(form.audioPage(), "AudioPlayer")->isEnabled());
    QVERIFY(test::child<QAction>(&form, "ChooseAudioMenuItem")->isEnabled());

    const QString good = writeWav(m_env.file(QStringLiteral("good.wav")), 1100);
    dialogs->queueFile(good);
    test::child<QPushButton>(form.audioPage(), "BtnChooseAudio")->click();
    QCOMPARE(dialogs->messages().size(), 1);
    QCOMPARE(m.AudioNo, 1);
    QCOMPARE(entries(form), QStringList{good});
    QCOMPARE(test::child<QLabel>(form.audioPage(), "LabelAudioLength")->text(),
             QStringLiteral("1100"));
    verifyLoadedState(form);
}

void TestAudioPage::failedAddKeepsListedTracks()
{
    ScopedScriptedDialogs dialogs;
    Window w;
    TConfigForm& form = w.form;
    loadTracks(form, dialogs, m_env, 2);
    choose(form, dialogs, m_env.file(QStringLiteral("none.wav")));
    QCOMPARE(dialogs->messageTexts(), QStringList{kOpenFailed});
    const TDesignModel& m = form.model();
    QCOMPARE(m.AudioNo, 2);
    QCOMPARE(entries(form), (QStringList{trackFile(m_env, 0), trackFile(m_env, 1)}));
    QCOMPARE(m.Audio[2].AudioFile, QString());
    // The playlist, the page and the preview are as before the add: the
    // last track added stays selected and open.
    verifyLoadedState(form);
    QCOMPARE(test::child<TSimpleComboBox>(form.audioPage(), "AudioBox")->currentRow(), 1);
    QCOMPARE(m.AudioCurrent, 1);
    QCOMPARE(test::child<TMediaPlayer>(form.audioPage(), "AudioPlayer")->player().fileName(),
             trackFile(m_env, 1));
    QCOMPARE(test::child<QLabel>(form.audioPage(), "LabelAudioLength")->text(),
             QStringLiteral("1100"));
    QCOMPARE(test::child<QScrollBar>(form.audioPage(), "AudioTime")->value(), 2);
    // The two tracks still belong to the design: a saved design keeps them.
    QVERIFY(m.AudioEnabled);
    form.CreateFileList();
    QCOMPARE(form.designList().value(QStringLiteral("AudioEnabled")), QStringLiteral("true"));
    QCOMPARE(form.designList().value(QStringLiteral("AudioFile1")), trackFile(m_env, 1));
    QCOMPARE(form.designList().value(QStringLiteral("TimeBetweenTracks1")), QStringLiteral("2"));
}

void TestAudioPage::tenTracksOpenNoDialog()
{
    ScopedScriptedDialogs dialogs;
    Window w;
    TConfigForm& form = w.form;
    loadTracks(form, dialogs, m_env, 10);
    QCOMPARE(form.model().AudioNo, 10);
    QCOMPARE(dialogs->fileDialogs().size(), 10);
    test::child<TMediaPlayer>(form.audioPage(), "AudioPlayer")->button(TMPBtnType::btPlay)->click();
    QCOMPARE(test::child<TMediaPlayer>(form.audioPage(), "AudioPlayer")->player().state(),
             TAudioPlayer::State::Playing);

    dialogs->queueFile(writeWav(m_env.file(QStringLiteral("eleventh.wav")), 1000));
    test::child<QPushButton>(form.audioPage(), "BtnChooseAudio")->click();
    test::child<QAction>(&form, "ChooseAudioMenuItem")->trigger();
    QCOMPARE(dialogs->fileDialogs().size(), 10);
    QVERIFY(dialogs->messages().isEmpty());
    QCOMPARE(form.model().AudioNo, 10);
    QCOMPARE(test::child<TSimpleComboBox>(form.audioPage(), "AudioBox")->count(), 10);
    // The playing preview was stopped first.
    QCOMPARE(test::child<TMediaPlayer>(form.audioPage(), "AudioPlayer")->player().state(),
             TAudioPlayer::State::Stopped);
    QVERIFY(test::child<QPushButton>(form.audioPage(), "BtnChooseAudio")->isEnabled());
}

void TestAudioPage::timeBelongsToItsTrack()
{
    ScopedScriptedDialogs dialogs;
    Window w;
    TConfigForm& form = w.form;
    choose(form, dialogs, trackFile(m_env, 0));
    choose(form, dialogs, trackFile(m_env, 1));
    test::child<QScrollBar>(form.audioPage(), "AudioTime")->setValue(45);
    QCOMPARE(test::child<QLabel>(form.audioPage(), "TimeBetweenLabel")->text(),
             QStringLiteral("45 Sec"));
    const TDesignModel& m = form.model();
    QCOMPARE(m.Audio[1].TimeBetweenTracks, 45);
    QCOMPARE(m.Audio[0].TimeBetweenTracks, 0);

    pick(form, 0);
    QCOMPARE(m.AudioCurrent, 0);
    QCOMPARE(test::child<QScrollBar>(form.audioPage(), "AudioTime")->value(), 0);
    QCOMPARE(test::child<QLabel>(form.audioPage(), "TimeBetweenLabel")->text(),
             QStringLiteral("0 Sec"));
    QCOMPARE(m.Audio[1].TimeBetweenTracks, 45);
    pick(form, 1);
    QCOMPARE(test::child<QScrollBar>(form.audioPage(), "AudioTime")->value(), 45);
    QCOMPARE(test::child<QLabel>(form.audioPage(), "TimeBetweenLabel")->text(),
             QStringLiteral("45 Sec"));
    // The bar keeps to its range.
    test::child<QScrollBar>(form.audioPage(), "AudioTime")->setValue(900);
    QCOMPARE(m.Audio[1].TimeBetweenTracks, 500);
    QCOMPARE(test::child<QLabel>(form.audioPage(), "TimeBetweenLabel")->text(),
             QStringLiteral("500 Sec"));
}

void TestAudioPage::newTrackStartsAtZero()
{
    ScopedScriptedDialogs dialogs;
    Window w;
    TConfigForm& form = w.form;
    choose(form, dialogs, trackFile(m_env, 0));
    test::child<QScrollBar>(form.audioPage(), "AudioTime")->setValue(30);
    choose(form, dialogs, trackFile(m_env, 1));
    const TDesignModel& m = form.model();
    QCOMPARE(test::child<QScrollBar>(form.audioPage(), "AudioTime")->value(), 0);
    QCOMPARE(test::child<QLabel>(form.audioPage(), "TimeBetweenLabel")->text(),
             QStringLiteral("0 Sec"));
    QCOMPARE(m.Audio[1].TimeBetweenTracks, 0);
    QCOMPARE(m.Audio[0].TimeBetweenTracks, 30);
}

void TestAudioPage::newTrackAfterOpeningADesignStartsAtZero()
{
    ScopedScriptedDialogs dialogs;
    Window w;
    TConfigForm& form = w.form;
    loadTracks(form, dialogs, m_env, 3);
    // A design without sound opened over the playlist: its places are not
    // read, so they still hold the old tracks.
    const QString design = m_env.file(QStringLiteral("silent.tlm"));
    {
        TConfigForm writer;
        writer.CreateFileList();
        writer.designList().saveToFile(design);
    }
    dialogs->queueFile(design);
    form.filePage()->LoadFileBtnClick();
    const TDesignModel& m = form.model();
    QCOMPARE(m.AudioNo, 0);
    choose(form, dialogs, trackFile(m_env, 5));
    QVERIFY(dialogs->messages().isEmpty());
    QCOMPARE(m.AudioNo, 1);
    QCOMPARE(m.Audio[0].AudioFile, trackFile(m_env, 5));
    QCOMPARE(m.Audio[0].TimeBetweenTracks, 0);
    QCOMPARE(test::child<QScrollBar>(form.audioPage(), "AudioTime")->value(), 0);
    form.CreateFileList();
    QCOMPARE(form.designList().value(QStringLiteral("TimeBetweenTracks0")), QStringLiteral("0"));
}

void TestAudioPage::clickOpensTrack()
{
    ScopedScriptedDialogs dialogs;
    Window w;
    TConfigForm& form = w.form;
    const QString wav = writeWav(m_env.file(QStringLiteral("a.wav")), 1400);
    const QString mid = writeMidi(m_env.file(QStringLiteral("b.mid")), 5);
    choose(form, dialogs, wav);
    choose(form, dialogs, mid);
    QCOMPARE(test::child<QLabel>(form.audioPage(), "LabelAudioLength")->text(),
             QStringLiteral("2500"));
    pick(form, 0);
    QCOMPARE(form.model().AudioCurrent, 0);
    QCOMPARE(test::child<TMediaPlayer>(form.audioPage(), "AudioPlayer")->player().fileName(), wav);
    QCOMPARE(test::child<QLabel>(form.audioPage(), "LabelAudioLength")->text(),
             QStringLiteral("1400"));
    QCOMPARE(test::child<TSimpleComboBox>(form.audioPage(), "AudioBox")->text(), wav);
    // Typing a listed path into the edit field selects that track.
    test::child<TSimpleComboBox>(form.audioPage(), "AudioBox")->edit()->clear();
    QTest::keyClicks(test::child<TSimpleComboBox>(form.audioPage(), "AudioBox")->edit(), mid);
    QCOMPARE(test::child<TSimpleComboBox>(form.audioPage(), "AudioBox")->currentRow(), 1);
    QCOMPARE(test::child<TMediaPlayer>(form.audioPage(), "AudioPlayer")->player().fileName(), mid);
    QVERIFY(dialogs->messages().isEmpty());
}

void TestAudioPage::unopenableTrackStaysListed()
{
    ScopedScriptedDialogs dialogs;
    Window w;
    TConfigForm& form = w.form;
    const QString doomed = writeWav(m_env.file(QStringLiteral("doomed.wav")), 1000);
    choose(form, dialogs, doomed);
    test::child<QScrollBar>(form.audioPage(), "AudioTime")->setValue(12);
    choose(form, dialogs, trackFile(m_env, 1));
    QVERIFY(QFile::remove(doomed));
    pick(form, 0);
    QCOMPARE(dialogs->messageTexts(), QStringList{kOpenFailed});
    const TDesignModel& m = form.model();
    QCOMPARE(m.AudioNo, 2);
    QCOMPARE(test::child<TSimpleComboBox>(form.audioPage(), "AudioBox")->count(), 2);
    QCOMPARE(m.AudioCurrent, 0);
    QCOMPARE(test::child<QScrollBar>(form.audioPage(), "AudioTime")->value(), 12);
    QVERIFY(m.AudioEnabled);
    QVERIFY(!test::child<TMediaPlayer>(form.audioPage(), "AudioPlayer")->player().isOpen());
    // Play with nothing open neither fails nor leaves the timer running.
    test::child<TMediaPlayer>(form.audioPage(), "AudioPlayer")->button(TMPBtnType::btPlay)->click();
    test::child<TTimer>(form.audioPage(), "AudioTimer")->Tick();
    QVERIFY(!test::child<TTimer>(form.audioPage(), "AudioTimer")->enabled());
    QCOMPARE(test::child<QProgressBar>(form.audioPage(), "AudioProgressBar")->value(), 0);
    QCOMPARE(dialogs->messages().size(), 1);
}

void TestAudioPage::deletes_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("selected"); // -1: nothing left
    // Rows count from 0. The selection stays on the same row, now held by the next track, or moves
    // up when the last row went: the smaller of row and count - 2. For three tracks, deleting row
    // 2 selects min(2, 1) = 1; for a single track it gives -1.
    QTest::addRow("last of three") << 3 << 2 << 1;
    QTest::addRow("middle of three") << 3 << 1 << 1;
    QTest::addRow("first of three") << 3 << 0 << 0;
    QTest::addRow("the only track") << 1 << 0 << -1;
    QTest::addRow("tenth of ten") << 10 << 9 << 8;
    QTest::addRow("fourth of ten") << 10 << 3 << 3;
}

void TestAudioPage::deletes()
{
    QFETCH(int, count);
    QFETCH(int, row);
    QFETCH(int, selected);
    ScopedScriptedDialogs dialogs;
    Window w;
    TConfigForm& form = w.form;
    loadTracks(form, dialogs, m_env, count);
    pick(form, row);
    test::child<QPushButton>(form.audioPage(), "AudioDelBtn")->click();

    // Track i keeps its file (length 1000 + 100 i) and its time i + 1.
    QList<int> kept;
    for (int i = 0; i < count; ++i)
        if (i != row)
            kept << i;
    const TDesignModel& m = form.model();
    QCOMPARE(m.AudioNo, count - 1);
    QCOMPARE(test::child<TSimpleComboBox>(form.audioPage(), "AudioBox")->count(), count - 1);
    for (int j = 0; j < kept.size(); ++j) {
        QCOMPARE(test::child<TSimpleComboBox>(form.audioPage(), "AudioBox")->itemText(j),
                 trackFile(m_env, kept[j]));
        QCOMPARE(m.Audio[j].AudioFile, trackFile(m_env, kept[j]));
        QCOMPARE(m.Audio[j].TimeBetweenTracks, kept[j] + 1);
    }
    for (int j = kept.size(); j < TDesignModel::kAudioPlaces; ++j) {
        QCOMPARE(m.Audio[j].AudioFile, QString());
        QCOMPARE(m.Audio[j].TimeBetweenTracks, 0);
    }
    QVERIFY(dialogs->messages().isEmpty());

    if (selected < 0) {
        QCOMPARE(test::child<QLabel>(form.audioPage(), "LabelAudioLength")->text(), QString());
        QVERIFY(!m.AudioEnabled);
        QVERIFY(!test::child<TSimpleComboBox>(form.audioPage(), "AudioBox")->isEnabled());
        QVERIFY(!test::child<QScrollBar>(form.audioPage(), "AudioTime")->isEnabled());
        QVERIFY(!test::child<QPushButton>(form.audioPage(), "AudioDelBtn")->isEnabled());
        QVERIFY(!test::child<QAction>(&form, "DeleteAudioMenuItem")->isEnabled());
        QVERIFY(!test::child<TMediaPlayer>(form.audioPage(), "AudioPlayer")->isEnabled());
        QVERIFY(test::child<QPushButton>(form.audioPage(), "BtnChooseAudio")->isEnabled());
        QVERIFY(test::child<QAction>(&form, "ChooseAudioMenuItem")->isEnabled());
        return;
    }
    QCOMPARE(test::child<TSimpleComboBox>(form.audioPage(), "AudioBox")->currentRow(), selected);
    QCOMPARE(m.AudioCurrent, selected);
    QCOMPARE(test::child<QScrollBar>(form.audioPage(), "AudioTime")->value(), kept[selected] + 1);
    QCOMPARE(test::child<QLabel>(form.audioPage(), "LabelAudioLength")->text(),
             QString::number(1000 + 100 * kept[selected]));
    QCOMPARE(test::child<TMediaPlayer>(form.audioPage(), "AudioPlayer")->player().fileName(),
             trackFile(m_env, kept[selected]));
    verifyLoadedState(form);

    // The menu command deletes the same way.
    test::child<QAction>(&form, "DeleteAudioMenuItem")->trigger();
    QCOMPARE(m.AudioNo, count - 2);
}

void TestAudioPage::deleteWithoutSelectionDoesNothing()
{
    ScopedScriptedDialogs dialogs;
    Window w;
    TConfigForm& form = w.form;
    loadTracks(form, dialogs, m_env, 2);
    test::child<TSimpleComboBox>(form.audioPage(), "AudioBox")->setCurrentRow(-1);
    test::child<QPushButton>(form.audioPage(), "AudioDelBtn")->click();
    QCOMPARE(form.model().AudioNo, 2);
    QCOMPARE(test::child<TSimpleComboBox>(form.audioPage(), "AudioBox")->count(), 2);
}

void TestAudioPage::playFollowsTrackToTheEnd()
{
    ScopedScriptedDialogs dialogs;
    Window w;
    TConfigForm& form = w.form;
    choose(form, dialogs, writeWav(m_env.file(QStringLiteral("two.wav")), 2000));
    QSignalSpy progress(test::child<QProgressBar>(form.audioPage(), "AudioProgressBar"),
                        &QProgressBar::valueChanged);
    test::child<TMediaPlayer>(form.audioPage(), "AudioPlayer")->button(TMPBtnType::btPlay)->click();
    QVERIFY(test::child<TTimer>(form.audioPage(), "AudioTimer")->enabled());
    QCOMPARE(test::child<TMediaPlayer>(form.audioPage(), "AudioPlayer")->player().state(),
             TAudioPlayer::State::Playing);
    QTRY_VERIFY_WITH_TIMEOUT(!test::child<TTimer>(form.audioPage(), "AudioTimer")->enabled(),
                             15000);
    QCOMPARE(test::child<QProgressBar>(form.audioPage(), "AudioProgressBar")->value(), 100);
    // The bar rose through the track, never falling back.
    QVERIFY2(progress.size() >= 2, qPrintable(QString::number(progress.size())));
    int previous = 0;
    bool between = false;
    for (const QList<QVariant>& change : progress) {
        const int v = change[0].toInt();
        QVERIFY(v >= previous);
        between = between || (v > 0 && v < 100);
        previous = v;
    }
    QVERIFY(between);
    QVERIFY(dialogs->messages().isEmpty());
}

void TestAudioPage::stopResetsProgress()
{
    ScopedScriptedDialogs dialogs;
    Window w;
    TConfigForm& form = w.form;
    choose(form, dialogs, writeMidi(m_env.file(QStringLiteral("tune.mid")), 8));
    QSignalSpy presses(test::child<TMediaPlayer>(form.audioPage(), "AudioPlayer"),
                       &TMediaPlayer::clicked);
    test::child<TMediaPlayer>(form.audioPage(), "AudioPlayer")->button(TMPBtnType::btPlay)->click();
    QCOMPARE(presses.count(), 1);
    QCOMPARE(presses.at(0).at(0).value<TMPBtnType>(), TMPBtnType::btPlay);
    QTRY_VERIFY_WITH_TIMEOUT(
        test::child<QProgressBar>(form.audioPage(), "AudioProgressBar")->value() > 0, 10000);
    // Pause leaves the timer as it is.
    test::child<TMediaPlayer>(form.audioPage(), "AudioPlayer")
        ->button(TMPBtnType::btPause)
        ->click();
    QCOMPARE(test::child<TMediaPlayer>(form.audioPage(), "AudioPlayer")->player().state(),
             TAudioPlayer::State::Paused);
    QVERIFY(test::child<TTimer>(form.audioPage(), "AudioTimer")->enabled());
    test::child<TMediaPlayer>(form.audioPage(), "AudioPlayer")->button(TMPBtnType::btStop)->click();
    QCOMPARE(test::child<QProgressBar>(form.audioPage(), "AudioProgressBar")->value(), 0);
    QVERIFY(!test::child<TTimer>(form.audioPage(), "AudioTimer")->enabled());
    QCOMPARE(test::child<TMediaPlayer>(form.audioPage(), "AudioPlayer")->player().state(),
             TAudioPlayer::State::Stopped);
    QCOMPARE(test::child<TMediaPlayer>(form.audioPage(), "AudioPlayer")->player().position(),
             qint64(0));
}

void TestAudioPage::trackOfNoLengthStopsTimer()
{
    ScopedScriptedDialogs dialogs;
    Window w;
    TConfigForm& form = w.form;
    choose(form, dialogs, writeWav(m_env.file(QStringLiteral("silent.wav")), 0));
    QVERIFY(dialogs->messages().isEmpty());
    QCOMPARE(test::child<QLabel>(form.audioPage(), "LabelAudioLength")->text(),
             QStringLiteral("0"));
    test::child<TMediaPlayer>(form.audioPage(), "AudioPlayer")->button(TMPBtnType::btPlay)->click();
    QVERIFY(test::child<TTimer>(form.audioPage(), "AudioTimer")->enabled());
    test::child<TTimer>(form.audioPage(), "AudioTimer")->Tick();
    QCOMPARE(test::child<QProgressBar>(form.audioPage(), "AudioProgressBar")->value(), 0);
    QVERIFY(!test::child<TTimer>(form.audioPage(), "AudioTimer")->enabled());
}

void TestAudioPage::restoresSavedPlaylist()
{
    ScopedScriptedDialogs dialogs;
    const QString wav = writeWav(m_env.file(QStringLiteral("first.wav")), 1200);
    const QString mid = writeMidi(m_env.file(QStringLiteral("second.mid")), 4);
    const QString design = m_env.file(QStringLiteral("sound.tlm"));
    {
        Window w;
        choose(w.form, dialogs, wav);
        test::child<QScrollBar>(w.form.audioPage(), "AudioTime")->setValue(7);
        choose(w.form, dialogs, mid);
        test::child<QScrollBar>(w.form.audioPage(), "AudioTime")->setValue(45);
        dialogs->queueFile(design);
        w.form.filePage()->SaveFileBtnClick();
    }
    Window w;
    TConfigForm& form = w.form;
    dialogs->queueFile(design);
    form.filePage()->LoadFileBtnClick();
    QVERIFY2(dialogs->messages().isEmpty(), qPrintable(dialogs->messageTexts().join('\n')));
    const TDesignModel& m = form.model();
    QVERIFY(m.AudioEnabled);
    QCOMPARE(m.AudioNo, 2);
    QCOMPARE(entries(form), (QStringList{wav, mid}));
    QCOMPARE(m.Audio[0].TimeBetweenTracks, 7);
    QCOMPARE(m.Audio[1].TimeBetweenTracks, 45);
    QCOMPARE(test::child<TSimpleComboBox>(form.audioPage(), "AudioBox")->currentRow(), 0);
    QCOMPARE(m.AudioCurrent, 0);
    QCOMPARE(test::child<QScrollBar>(form.audioPage(), "AudioTime")->value(), 7);
    QCOMPARE(test::child<QLabel>(form.audioPage(), "TimeBetweenLabel")->text(),
             QStringLiteral("7 Sec"));
    QCOMPARE(test::child<QLabel>(form.audioPage(), "LabelAudioLength")->text(),
             QStringLiteral("1200"));
    verifyLoadedState(form);
    pick(form, 1);
    QCOMPARE(test::child<QLabel>(form.audioPage(), "LabelAudioLength")->text(),
             QStringLiteral("2000"));
    QCOMPARE(test::child<QScrollBar>(form.audioPage(), "AudioTime")->value(), 45);

    // A playlist whose first file went missing is restored all the same.
    QVERIFY(QFile::remove(wav));
    dialogs->queueFile(design);
    form.filePage()->LoadFileBtnClick();
    QCOMPARE(dialogs->messageTexts(), QStringList{kOpenFailed});
    QCOMPARE(entries(form), (QStringList{wav, mid}));
    QCOMPARE(test::child<QScrollBar>(form.audioPage(), "AudioTime")->value(), 7);
    QVERIFY(m.AudioEnabled);
}

void TestAudioPage::designWithoutSoundEmptiesThePage_data()
{
    QTest::addColumn<int>("audioNo"); // what the design's AudioNo line says
    QTest::addRow("no tracks") << 0;
    QTest::addRow("sound off, two tracks counted") << 2;
}

void TestAudioPage::designWithoutSoundEmptiesThePage()
{
    QFETCH(int, audioNo);
    ScopedScriptedDialogs dialogs;
    Window w;
    TConfigForm& form = w.form;
    loadTracks(form, dialogs, m_env, 2);
    test::child<QScrollBar>(form.audioPage(), "AudioTime")->setValue(45);
    QCOMPARE(test::child<QLabel>(form.audioPage(), "TimeBetweenLabel")->text(),
             QStringLiteral("45 Sec"));
    test::child<TMediaPlayer>(form.audioPage(), "AudioPlayer")->button(TMPBtnType::btPlay)->click();
    QVERIFY(test::child<TTimer>(form.audioPage(), "AudioTimer")->enabled());

    const QString design = m_env.file(QStringLiteral("nosound%1.tlm").arg(audioNo));
    {
        TConfigForm writer;
        writer.model().AudioNo = audioNo;
        writer.CreateFileList();
        writer.designList().saveToFile(design);
    }
    dialogs->queueFile(design);
    form.filePage()->LoadFileBtnClick();
    QVERIFY(dialogs->messages().isEmpty());

    const TDesignModel& m = form.model();
    TAudioPage* page = form.audioPage();
    QVERIFY(!m.AudioEnabled);
    QCOMPARE(m.AudioNo, audioNo);
    QCOMPARE(test::child<TSimpleComboBox>(page, "AudioBox")->count(), 0);
    QCOMPARE(test::child<TSimpleComboBox>(page, "AudioBox")->text(),
             QStringLiteral("Audio File List"));
    QVERIFY(!test::child<TSimpleComboBox>(page, "AudioBox")->isEnabled());
    QVERIFY(!test::child<QScrollBar>(page, "AudioTime")->isEnabled());
    QCOMPARE(test::child<QScrollBar>(page, "AudioTime")->value(), 0);
    QCOMPARE(test::child<QLabel>(page, "TimeBetweenLabel")->text(), QStringLiteral("---"));
    QVERIFY(!test::child<QPushButton>(page, "AudioDelBtn")->isEnabled());
    QVERIFY(!test::child<QAction>(&form, "DeleteAudioMenuItem")->isEnabled());
    QVERIFY(!test::child<TMediaPlayer>(page, "AudioPlayer")->isEnabled());
    QVERIFY(!test::child<TMediaPlayer>(page, "AudioPlayer")->player().isOpen());
    QVERIFY(!test::child<TTimer>(page, "AudioTimer")->enabled());
    QCOMPARE(test::child<QProgressBar>(page, "AudioProgressBar")->value(), 0);
    QCOMPARE(test::child<QLabel>(page, "LabelAudioLength")->text(), QString());
    // The tracks of the design before are not edited by the bar either.
    QCOMPARE(m.Audio[1].TimeBetweenTracks, 45);
    QVERIFY(test::child<QPushButton>(page, "BtnChooseAudio")->isEnabled());
    QVERIFY(test::child<QAction>(&form, "ChooseAudioMenuItem")->isEnabled());
}

// Creates the widget application and a single test object, so the shared folder lasts through all
// tests.
QTEST_MAIN(TestAudioPage)
#include "tst_audiopage.moc"
