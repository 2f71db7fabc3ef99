// The screensaver's sound: the tracks in order, each followed by its
// silence, round and round; a track that cannot be played is left out.

#include "engine/soundtrack.h"
#include "tests/enginefixture.h"
#include "tests/testsupport.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

using namespace tlm;
using namespace tlm::test;
using namespace tlm::engine;

class TestEngineSound : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tracksInOrderWithSilence();
    void unplayableTrackLeftOut();
    void noPlayableTrackStops();
    void compressedTracksInOrderWithSilence();
    void saverPlaysCompressedPlaylist();
};

void TestEngineSound::tracksInOrderWithSilence()
{
    TestEnvironment env;
    std::vector<TSoundtrack::TTrack> tracks{
        {writeWav(env.file(QStringLiteral("a.wav")), 300), 0},
        {writeMidi(env.file(QStringLiteral("b.mid")), 1), 1},
        {writeWav(env.file(QStringLiteral("c.wav")), 300), 0},
    };
    TSoundtrack sound(tracks);
    QList<int> started;
    QElapsedTimer sinceEnd;
    qint64 silenceAfterMidi = -1;
    connect(&sound, &TSoundtrack::trackEnded, this, [&](int) { sinceEnd.start(); });
    connect(&sound, &TSoundtrack::trackStarted, this, [&](int index) {
        // Track 2 follows the MIDI track, so the time since the last trackEnded is the MIDI
        // track's silence. The test for a negative value keeps the measurement of the first round.
        if (index == 2 && silenceAfterMidi < 0)
            silenceAfterMidi = sinceEnd.elapsed();
        started.append(index);
    });
    sound.start();
    QTRY_VERIFY_WITH_TIMEOUT(started.size() >= 5, 60000);
    QCOMPARE(started.mid(0, 5), (QList<int>{0, 1, 2, 0, 1}));
    // The MIDI track is followed by its second of silence.
    QVERIFY2(silenceAfterMidi >= 1000, qPrintable(QString::number(silenceAfterMidi)));
    sound.stop();
}

void TestEngineSound::unplayableTrackLeftOut()
{
    TestEnvironment env;
    writeFile(env.file(QStringLiteral("bad.wav")), "this is no sound file");
    std::vector<TSoundtrack::TTrack> tracks{
        {writeWav(env.file(QStringLiteral("a.wav")), 200), 0},
        {env.file(QStringLiteral("bad.wav")), 0},
        {writeWav(env.file(QStringLiteral("c.wav")), 200), 0},
    };
    TSoundtrack sound(tracks);
    QSignalSpy started(&sound, &TSoundtrack::trackStarted);
    sound.start();
    QTRY_VERIFY_WITH_TIMEOUT(started.size() >= 4, 60000);
    QList<int> order;
    for (const QList<QVariant>& args : started)
        order.append(args.at(0).toInt());
    // The bad file keeps its place in the numbering: the third track is still reported as 2, and 1
    // does not appear.
    QCOMPARE(order.mid(0, 4), (QList<int>{0, 2, 0, 2}));
    sound.stop();
}

void TestEngineSound::noPlayableTrackStops()
{
    TestEnvironment env;
    writeFile(env.file(QStringLiteral("bad.wav")), "this is no sound file");
    // One file exists but holds plain text, the other does not exist, so both ways of failing are
    // tried.
    TSoundtrack sound(
        {{env.file(QStringLiteral("bad.wav")), 0}, {env.file(QStringLiteral("missing.mid")), 0}});
    QSignalSpy started(&sound, &TSoundtrack::trackStarted);
    sound.start();
    QCOMPARE(started.size(), 0);
}

void TestEngineSound::compressedTracksInOrderWithSilence()
{
    TestEnvironment env;
    const QString mp3 = writeEncodedSound(env.file(QStringLiteral("a.mp3")), 300, SoundCodec::Mp3);
    const QString opus =
        writeEncodedSound(env.file(QStringLiteral("b.opus")), 300, SoundCodec::Opus);
    QVERIFY(!mp3.isEmpty() && !opus.isEmpty());
    TSoundtrack sound({{mp3, 1}, {opus, 0}});
    QList<int> started;
    QList<int> ended;
    QElapsedTimer sinceEnd;
    qint64 silenceAfterMp3 = -1;
    connect(&sound, &TSoundtrack::trackEnded, this, [&](int index) {
        sinceEnd.start();
        ended.append(index);
    });
    connect(&sound, &TSoundtrack::trackStarted, this, [&](int index) {
        if (index == 1 && silenceAfterMp3 < 0)
            silenceAfterMp3 = sinceEnd.elapsed();
        started.append(index);
    });
    sound.start();
    QTRY_VERIFY_WITH_TIMEOUT(started.size() >= 4, 60000);
    QCOMPARE(started.mid(0, 4), (QList<int>{0, 1, 0, 1}));
    QCOMPARE(ended.mid(0, 3), (QList<int>{0, 1, 0}));
    QVERIFY2(silenceAfterMp3 >= 1000, qPrintable(QString::number(silenceAfterMp3)));
    sound.stop();
}

void TestEngineSound::saverPlaysCompressedPlaylist()
{
    // MP3 and Opus, played from inside the container by the engine itself:
    // several rounds and not a word about a track that cannot be played.
    TestEnvironment env;
    TDesignModel m;
    m.NoneScr = false;
    m.AudioEnabled = true;
    m.AudioNo = 2;
    m.Audio[0].AudioFile =
        writeEncodedSound(env.file(QStringLiteral("a.mp3")), 200, SoundCodec::Mp3);
    m.Audio[1].AudioFile =
        writeEncodedSound(env.file(QStringLiteral("b.opus")), 200, SoundCodec::Opus);
    QVERIFY(!m.Audio[0].AudioFile.isEmpty() && !m.Audio[1].AudioFile.isEmpty());
    const QString scr = env.file(QStringLiteral("Saver.scr"));
    buildScr(env, m, scr);

    QProcess engine;
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    engine.setProcessEnvironment(pe);
    engine.setProcessChannelMode(QProcess::MergedChannels);
    engine.start(scr, {QStringLiteral("--window")});
    QVERIFY(engine.waitForStarted());
    // Both tracks play several times over without the saver stopping.
    QTest::qWait(2000);
    QCOMPARE(engine.state(), QProcess::Running);
    engine.terminate();
    QVERIFY(engine.waitForFinished(30000));
    const QByteArray out = engine.readAll();
    QVERIFY2(!out.contains("cannot be played"), out.constData());
}

QTEST_MAIN(TestEngineSound)
#include "tst_enginesound.moc"
