// The sound player of the media layer: opening, measuring and playing WAV and
// MIDI files, and the causes it gives for files it cannot play.
#include "platform/audio/audioplayer.h"
#include "platform/audio/midirender.h"
#include "platform/audio/wavinfo.h"
#include "platform/errors.h"
#include "tests/testsupport.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

#include <sys/stat.h>

using namespace tlm;
using namespace tlm::test;

// Qt Test finds these private slots through the meta-object and runs them in the order declared
// here, not in the order of the definitions below. A slot ending in _data fills a table, and the
// slot of the same name without the ending runs once per row. Tests share names such as tone.wav,
// so each one writes the content it needs instead of relying on an earlier test.
class TestAudioPlayer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void measuresWav_data();
    void measuresWav();
    void measuresAdpcm_data();
    void measuresAdpcm();
    void measuresCutOffWav();
    void nameIsOnlyEverALocalFile();
    void measuresMidi_data();
    void measuresMidi();
    void rejects_data();
    void rejects();
    void midiStreamIsAWavOfTheRightSize();
    void midiStreamSeeks();
    void playsToTheEnd_data();
    void playsToTheEnd();
    void pauseKeepsAndStopRewinds();
    void playAfterPauseGoesOn();
    void switchesWhileStarting();
    void failedOpenLeavesItClosed();

private:
    // One environment serves the whole run. The names gone.wav, gone.mid and none.wav stand for
    // absent files, so no test may create them in it.
    TestEnvironment m_env;
};

void TestAudioPlayer::measuresWav_data()
{
    // The rows vary rate and channel count because a length comes from bytes divided by bytes per
    // second. A mix-up of frames and samples would double or halve the stereo rows.
    QTest::addColumn<int>("ms");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addRow("1500 ms mono 22050") << 1500 << 22050 << 1;
    QTest::addRow("1000 ms stereo 44100") << 1000 << 44100 << 2;
    QTest::addRow("2000 ms mono 8000") << 2000 << 8000 << 1;
    QTest::addRow("250 ms stereo 11025") << 250 << 11025 << 2;
}

void TestAudioPlayer::measuresWav()
{
    QFETCH(int, ms);
    QFETCH(int, rate);
    QFETCH(int, channels);
    const QString path = m_env.file(QStringLiteral("tone.wav"));
    QVERIFY(writeFile(path, makeWav(ms, rate, channels)));
    // The length is checked twice, by the free function that only measures and by the player after
    // open(), so the two ways of measuring cannot drift apart.
    QCOMPARE(measureWav(path), qint64(ms));
    TAudioPlayer player;
    player.open(path);
    QCOMPARE(player.length(), qint64(ms));
    // Opening alone must not start or advance playback.
    QCOMPARE(player.position(), qint64(0));
    QCOMPARE(player.fileName(), path);
}

void TestAudioPlayer::measuresAdpcm_data()
{
    QTest::addColumn<int>("ms");
    // Says whether the file carries a fact chunk, which gives the true sample count. Without it
    // only whole blocks can be counted, so the padding of the last block is measured too.
    QTest::addColumn<bool>("fact");
    QTest::addColumn<int>("length");
    // 22050 samples fill 44 blocks of 505: 22220 samples, 1007.7 ms of data.
    QTest::addRow("1000 ms with fact") << 1000 << true << 1000;
    // 22220 samples at 22050 per second are 1007.7 ms, and the expected 1008 shows that the length
    // is rounded to the nearest millisecond, not cut.
    QTest::addRow("1000 ms without fact") << 1000 << false << 1008;
    QTest::addRow("1500 ms with fact") << 1500 << true << 1500;
    // Four blocks hold 4 * 505 = 2020 samples, or 91.6 ms. The integer division makes that 91,
    // used both as the length asked for and as the one expected.
    QTest::addRow("exactly 4 blocks") << 2020000 / 22050 << true << 2020000 / 22050;
}

void TestAudioPlayer::measuresAdpcm()
{
    QFETCH(int, ms);
    QFETCH(bool, fact);
    QFETCH(int, length);
    const QString path = m_env.file(QStringLiteral("adpcm.wav"));
    QVERIFY(writeFile(path, makeAdpcmWav(ms, 22050, fact)));
    QCOMPARE(measureWav(path), qint64(length));
}

void TestAudioPlayer::measuresCutOffWav()
{
    // The header promises 2 s; the file holds 500 ms of it.
    const QByteArray whole = makeWav(2000, 22050);
    const QString path = m_env.file(QStringLiteral("cut.wav"));
    // 44 bytes are the WAV header and 22050 bytes are 11025 samples of 16 bits, which at 22050 per
    // second last 500 ms. The measured length must follow the data present, not the size in the
    // header.
    QVERIFY(writeFile(path, whole.left(44 + 22050)));
    QCOMPARE(measureWav(path), qint64(500));
}

void TestAudioPlayer::measuresMidi_data()
{
    QTest::addColumn<int>("notes");
    // Quarter notes at 120 beats per minute: 500 ms each.
    QTest::addRow("two notes") << 2;
    QTest::addRow("four notes") << 4;
    QTest::addRow("eight notes") << 8;
}

void TestAudioPlayer::measuresMidi()
{
    QFETCH(int, notes);
    const QString path = writeMidi(m_env.file(QStringLiteral("tune.mid")), notes);
    TAudioPlayer player;
    player.open(path);
    // The piece lasts until its last event.
    QCOMPARE(player.length(), qint64(notes * 500));
}

void TestAudioPlayer::rejects_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("cause");
    const QByteArray wav = makeWav(1000);
    QTest::addRow("missing wav") << "gone.wav" << QByteArray() << "does not exist";
    QTest::addRow("missing midi") << "gone.mid" << QByteArray() << "does not exist";
    QTest::addRow("text as wav") << "text.wav" << QByteArray("just some words\n") << "";
    QTest::addRow("text as midi") << "text.mid" << QByteArray("just some words\n") << "";
    QTest::addRow("empty wav") << "empty.wav" << QByteArray("") << "";
    QTest::addRow("midi header only") << "cut.mid" << makeMidi(4).left(14) << "";
    QTest::addRow("bitmap as wav")
        << "pic.wav" << makeBmp(8, 8) << "not a sound file of a known kind";
    QTest::addRow("wav header only") << "head.wav" << wav.left(20) << "";
    QTest::addRow("folder") << "folder.wav" << QByteArray() << "not a file";
    // The MIDI check looks at every file first: a pipe must not make it wait.
    QTest::addRow("named pipe as wav") << "fifo.wav" << QByteArray() << "not a file";
    QTest::addRow("named pipe as midi") << "fifo.mid" << QByteArray() << "not a file";
}

void TestAudioPlayer::rejects()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, cause);
    const QString path = m_env.file(name);
    // The start of the name decides what is put at the path: a folder, a pipe, nothing at all, or
    // a file with the row's bytes. A new row has to pick its name with that in mind.
    if (name.startsWith(QLatin1String("folder")))
        QVERIFY(QDir().mkpath(path));
    else if (name.startsWith(QLatin1String("fifo")))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (!name.startsWith(QLatin1String("gone")))
        QVERIFY(writeFile(path, bytes));
    TAudioPlayer player;
    // The exception is caught by hand because both its message and the state of the player
    // afterwards are checked. Reaching the line after open() means that nothing was thrown, which
    // is a failure.
    try {
        player.open(path);
        QFAIL("the file opened");
    } catch (const TError& e) {
        QVERIFY2(e.message().contains(path), qPrintable(e.message()));
        QVERIFY2(e.message().contains(cause), qPrintable(e.message()));
    }
    // After the failure the player must report itself closed and without a length, so that no
    // half-opened file can be played.
    QVERIFY(!player.isOpen());
    QCOMPARE(player.length(), qint64(0));
}

void TestAudioPlayer::midiStreamIsAWavOfTheRightSize()
{
    const QString path = writeMidi(m_env.file(QStringLiteral("tune.mid")), 4);
    TMidiRender render(path);
    const QByteArray all = render.readAll();
    // Four quarter notes at 120 beats per minute last 2 s: 88200 frames
    // (the synthesiser may round the last tick down by one) of 4 bytes,
    // 16-bit stereo at 44100 Hz, after the 44-byte header.
    QVERIFY2(render.frames() == 88200 || render.frames() == 88199,
             qPrintable(QString::number(render.frames())));
    QCOMPARE(qint64(all.size()), 44 + render.frames() * 4);
    QCOMPARE(render.size(), qint64(all.size()));
    // What the stream holds is itself a WAV file of the piece's length.
    const QString wav = m_env.file(QStringLiteral("rendered.wav"));
    QVERIFY(writeFile(wav, all));
    QCOMPARE(measureWav(wav), qint64(2000));
    // The notes sound: not all of the samples are silent.
    const auto* samples = reinterpret_cast<const qint16*>(all.constData() + 44);
    int loud = 0;
    for (qint64 i = 0; i < render.frames() * 2; ++i)
        loud = qMax(loud, qAbs(int(samples[i])));
    QVERIFY2(loud > 1000, qPrintable(QString::number(loud)));
}

void TestAudioPlayer::midiStreamSeeks()
{
    const QString path = writeMidi(m_env.file(QStringLiteral("tune.mid")), 4);
    TMidiRender render(path);
    const QByteArray all = render.readAll();
    // Rewinding, as a player does on Stop and on playing again, renders the
    // start exactly as the first pass did, the note that opens the piece included.
    for (qint64 pos : {qint64(0), qint64(20), qint64(44), qint64(45), qint64(1001)}) {
        QVERIFY(render.seek(pos));
        QCOMPARE(render.read(8192), all.mid(int(pos), 8192));
    }
    // Elsewhere a seek lands on the asked place and reads on to the end.
    for (qint64 pos : {render.size() / 2, render.size() / 2 + 1, render.size() - 3}) {
        QVERIFY(render.seek(pos));
        QCOMPARE(render.pos(), pos);
        QCOMPARE(qint64(render.readAll().size()), render.size() - pos);
    }
    // Places outside the stream are refused, not moved to the nearest valid one.
    QVERIFY(!render.seek(render.size() + 1));
    QVERIFY(!render.seek(-1));
}

void TestAudioPlayer::playsToTheEnd_data()
{
    QTest::addColumn<bool>("midi");
    QTest::addRow("wav") << false;
    QTest::addRow("midi") << true;
    // This row shares the value false with the plain WAV row, so the test tells them apart by the
    // row's name. Renaming it would quietly play the plain WAV again.
    QTest::addRow("adpcm wav") << false;
}

void TestAudioPlayer::playsToTheEnd()
{
    QFETCH(bool, midi);
    QString path = midi ? writeMidi(m_env.file(QStringLiteral("tune.mid")), 2)
                        : writeWav(m_env.file(QStringLiteral("tone.wav")), 1200);
    if (QByteArray(QTest::currentDataTag()).startsWith("adpcm")) {
        path = m_env.file(QStringLiteral("adpcm.wav"));
        QVERIFY(writeFile(path, makeAdpcmWav(1200)));
    }
    TAudioPlayer player;
    player.open(path);
    // The spy is connected before play() so that it cannot miss a signal sent early.
    QSignalSpy completed(&player, &TAudioPlayer::completed);
    player.play();
    QCOMPARE(player.state(), TAudioPlayer::State::Playing);
    // The QTRY macros run the event loop while they wait, which playback needs to make progress.
    // The wide limits leave time for a slow start of the sound output.
    QTRY_VERIFY_WITH_TIMEOUT(player.position() > 0, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 1, 15000);
    QVERIFY2(player.errorString().isEmpty(), qPrintable(player.errorString()));
    // At the end the position stays at the full length, although the state is Stopped. This
    // differs from stop(), which goes back to 0.
    QCOMPARE(player.position(), player.length());
    QCOMPARE(player.state(), TAudioPlayer::State::Stopped);
    // Playing again starts over.
    player.play();
    QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 2, 15000);
}

void TestAudioPlayer::pauseKeepsAndStopRewinds()
{
    const QString path = writeWav(m_env.file(QStringLiteral("tone.wav")), 2000);
    TAudioPlayer player;
    player.open(path);
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(player.position() > 0, 10000);
    player.pause();
    QCOMPARE(player.state(), TAudioPlayer::State::Paused);
    // The position is read after pause() and must still be above 0, so a pause that rewound would
    // fail here.
    const qint64 held = player.position();
    QVERIFY(held > 0);
    player.stop();
    QCOMPARE(player.position(), qint64(0));
    QCOMPARE(player.state(), TAudioPlayer::State::Stopped);
    player.close();
    QVERIFY(!player.isOpen());
    player.stop(); // nothing open: does nothing
    // stop() tolerates a closed player but play() does not: with nothing to play it throws instead
    // of failing silently.
    QVERIFY_THROWS_EXCEPTION(TError, player.play());
}

void TestAudioPlayer::playAfterPauseGoesOn()
{
    const QString path = writeWav(m_env.file(QStringLiteral("tone.wav")), 1500);
    TAudioPlayer player;
    player.open(path);
    QSignalSpy completed(&player, &TAudioPlayer::completed);
    player.play();
    QTRY_VERIFY_WITH_TIMEOUT(player.position() > 0, 10000);
    player.pause();
    const qint64 held = player.position();
    QVERIFY(held > 0);
    QCOMPARE(completed.count(), 0);
    // Resuming neither rewinds nor ends the track.
    player.play();
    QCOMPARE(player.state(), TAudioPlayer::State::Playing);
    // The position is read straight after play(), before the test waits again, so even a short
    // jump back to the start would show.
    QVERIFY2(player.position() >= held,
             qPrintable(QStringLiteral("%1 < %2").arg(player.position()).arg(held)));
    QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 1, 15000);
    QVERIFY2(player.errorString().isEmpty(), qPrintable(player.errorString()));
    QCOMPARE(player.position(), player.length());
}

void TestAudioPlayer::switchesWhileStarting()
{
    // The Audio page's list changes sound as fast as the user clicks: each
    // open, play and stop lands while the previous track is still starting.
    const QString wav = writeWav(m_env.file(QStringLiteral("tone.wav")), 1000);
    const QString midi = writeMidi(m_env.file(QStringLiteral("tune.mid")), 2);
    TAudioPlayer player;
    // Even rounds open the WAV and odd ones the MIDI file. Every third round pauses before
    // stopping and every fourth closes, so open() meets both a closed player and one that still
    // holds the other track. The loop never waits for playback to begin.
    for (int i = 0; i < 20; ++i) {
        const QString& path = i % 2 ? midi : wav;
        player.open(path);
        QCOMPARE(player.fileName(), path);
        QCOMPARE(player.length(), qint64(1000)); // both last one second
        player.play();
        QCOMPARE(player.state(), TAudioPlayer::State::Playing);
        if (i % 3 == 0)
            player.pause();
        player.stop();
        QCOMPARE(player.state(), TAudioPlayer::State::Stopped);
        QCOMPARE(player.position(), qint64(0));
        if (i % 4 == 0)
            player.close();
    }
    player.close();
    QVERIFY(!player.isOpen());
}

void TestAudioPlayer::failedOpenLeavesItClosed()
{
    const QString good = writeWav(m_env.file(QStringLiteral("tone.wav")), 1000);
    TAudioPlayer player;
    player.open(good);
    QVERIFY(player.isOpen());
    // The failing open() has already given up the earlier track: the player does not fall back to
    // it. The next open() must work as if nothing had happened.
    QVERIFY_THROWS_EXCEPTION(TError, player.open(m_env.file(QStringLiteral("none.wav"))));
    QVERIFY(!player.isOpen());
    QCOMPARE(player.fileName(), QString());
    player.open(good);
    QCOMPARE(player.length(), qint64(1000));
}

void TestAudioPlayer::nameIsOnlyEverALocalFile()
{
    // A relative name that reads like another protocol of the library
    // ("concat:" joins files) is the file of that name and nothing else.
    const QString dir = m_env.file(QStringLiteral("protocols"));
    QVERIFY(QDir().mkpath(dir));
    writeWav(dir + QStringLiteral("/a.wav"), 1000);
    writeWav(dir + QStringLiteral("/b.wav"), 1000);
    // Read as a protocol, this name would join two files of 1000 ms each. The real file of that
    // name lasts 100 ms, so the length tells which one was read.
    const QString tricky = QStringLiteral("concat:a.wav|b.wav");
    writeWav(dir + QLatin1Char('/') + tricky, 100);
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir));
    const qint64 length = measureWav(tricky);
    // The folder is put back before the comparison, because a failing QCOMPARE leaves the function
    // at once and later tests would run in the wrong directory.
    QDir::setCurrent(previous);
    QCOMPARE(length, qint64(100));
}

// Supplies main() with an application object. The moc output is included after the class because a
// Q_OBJECT class defined in a .cpp file needs it in the same file.
QTEST_MAIN(TestAudioPlayer)
#include "tst_audioplayer.moc"
