// A screensaver on a machine that lacks a codec or the MIDI synthesiser:
// everything else still shows and plays, and what cannot play is said once
// on standard error with GStreamer's description of the missing plugin.

#include "tests/enginefixture.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <utility>
#include <vector>

using namespace tlm;
using namespace tlm::test;

namespace {
const QSize kScreen(200, 150);
const QColor kBlue(0, 0, 255);

// The plugins hidden from GStreamer for this test's processes: every JPEG
// decoder and every MIDI synthesiser on this machine.
const char kHidden[] =
    "fakeaudiosink:MAX,jpegdec:NONE,avdec_mjpeg:NONE,wildmidi:NONE,fluiddec:NONE";

// A saver of a blue background with a 40 x 30 clip in the given codec.
QString buildClipSaver(TestEnvironment& env, AviCodec codec)
{
    TDesignModel m;
    m.NoneScr = false;
    m.BgEnabled = true;
    m.BgImgCount = 1;
    m.Bg[0].BgFileName = solidBmp(env, QStringLiteral("blue.bmp"), 60, 40, kBlue);
    m.Bg[0].BgImgSpeed = 100;
    m.Bg[0].BgImgTrnTime = 5000;
    m.VideoScr = true;
    m.VideoFile = writeAvi(env.file(QStringLiteral("clip.avi")), 40, 30, 5, 25, codec);
    m.HSize = 40;
    m.VSize = 30;
    m.Pos = VideoPosition::BottomRight;
    const QString scr = env.file(QStringLiteral("Saver.scr"));
    buildScr(env, m, scr);
    return scr;
}

int occurrences(const QByteArray& text, const QByteArray& what)
{
    return int(text.count(what));
}
} // namespace

class TestEngineMedia : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void videoWithoutDecoder();
    void videoWithoutAnyPlugin();
    void midiWithoutSynthesiser();
    void mediaPlayedInPlace();
    void quietWithoutSoundDevice();
};

void TestEngineMedia::initTestCase()
{
    // Read by GStreamer as it starts, in this process and in the engines it runs.
    qputenv("GST_PLUGIN_FEATURE_RANK", kHidden);
}

void TestEngineMedia::videoWithoutDecoder()
{
    TestEnvironment env;
    const QString scr = buildClipSaver(env, AviCodec::Mjpeg);
    const QString png = env.file(QStringLiteral("frame.png"));
    const EngineResult r =
        runEngine(scr, {QStringLiteral("--snapshot"), QStringLiteral("3000"), png,
                        QStringLiteral("--size"), QStringLiteral("200x150")});
    QVERIFY(!r.crashed);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(occurrences(r.err, "the video cannot be played"), 1);
    QVERIFY2(r.err.contains("missing plugin"), r.err.constData());
    QVERIFY2(r.err.toLower().contains("jpeg"), r.err.constData());
    // The background is drawn all the same.
    const QImage frame = QImage(png).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(frame.size(), kScreen);
    QVERIFY(colourNear(frame.pixel(30, 20), kBlue, 8));
}

void TestEngineMedia::videoWithoutAnyPlugin()
{
    // GStreamer itself but none of its plugins: not even the pipeline's own
    // parts can be made.
    TestEnvironment env;
    const QString scr = buildClipSaver(env, AviCodec::Rgb24);
    const QString png = env.file(QStringLiteral("frame.png"));
    const QString empty = env.file(QStringLiteral("no-plugins"));
    QVERIFY(QDir().mkpath(empty));
    // Every place GStreamer looks for plugins is the empty folder, with a
    // registry of its own.
    const std::pair<const char*, QString> hidden[] = {
        {"GST_PLUGIN_SYSTEM_PATH_1_0", empty},
        {"GST_PLUGIN_PATH_1_0", empty},
        {"GST_PLUGIN_PATH", empty},
        {"GST_REGISTRY_1_0", env.file(QStringLiteral("registry.bin"))}};
    std::vector<QByteArray> kept;
    for (const auto& [name, value] : hidden) {
        kept.push_back(qgetenv(name));
        qputenv(name, QFile::encodeName(value));
    }
    const EngineResult r = runEngine(scr, {QStringLiteral("--snapshot"), QStringLiteral("100"), png,
                                           QStringLiteral("--size"), QStringLiteral("200x150")});
    for (size_t i = 0; i < kept.size(); ++i) {
        if (kept[i].isNull())
            qunsetenv(hidden[i].first);
        else
            qputenv(hidden[i].first, kept[i]);
    }
    QVERIFY(!r.crashed);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(occurrences(r.err, "the video cannot be played"), 1);
    QVERIFY2(r.err.contains("not installed"), r.err.constData());
    const QImage frame = QImage(png).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(frame.size(), kScreen);
    QVERIFY(colourNear(frame.pixel(30, 20), kBlue, 8));
}

void TestEngineMedia::midiWithoutSynthesiser()
{
    // WAV, MIDI, WAV: the MIDI track is said to be unplayable once, however
    // often the list comes round, and the engine runs on until told to end.
    TestEnvironment env;
    TDesignModel m;
    m.NoneScr = false;
    m.AudioEnabled = true;
    m.AudioNo = 3;
    m.Audio[0].AudioFile = writeWav(env.file(QStringLiteral("a.wav")), 100);
    m.Audio[1].AudioFile = writeMidi(env.file(QStringLiteral("b.mid")), 1);
    m.Audio[2].AudioFile = writeWav(env.file(QStringLiteral("c.wav")), 100);
    const QString scr = env.file(QStringLiteral("Saver.scr"));
    buildScr(env, m, scr);

    QProcess engine;
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    engine.setProcessEnvironment(pe);
    engine.start(scr, {QStringLiteral("--window")});
    QVERIFY(engine.waitForStarted());
    QByteArray err;
    QTRY_VERIFY_WITH_TIMEOUT((err += engine.readAllStandardError()).contains("missing plugin"),
                             30000);
    // Several more rounds of the two WAV tracks (100 ms each, no silence).
    QTest::qWait(1500);
    QCOMPARE(engine.state(), QProcess::Running);
    engine.terminate();
    QVERIFY(engine.waitForFinished(30000));
    err += engine.readAllStandardError();
    // Tracks are counted from 1, named, and said by the saver itself.
    QCOMPARE(occurrences(err, "Saver.scr: sound file 2 (b.mid) cannot be played"), 1);
    QCOMPARE(occurrences(err, "cannot be played"), 1);
    QVERIFY2(err.contains("audio/x-midi-event"), err.constData());
}

void TestEngineMedia::mediaPlayedInPlace()
{
    // The clip and the sounds are read inside the container: a running
    // saver writes no copy of them anywhere in its temporary folder.
    TestEnvironment env;
    TDesignModel m;
    m.NoneScr = false;
    m.VideoScr = true;
    m.VideoFile = writeAvi(env.file(QStringLiteral("clip.avi")), 40, 30, 5, 25, AviCodec::Rgb24);
    m.HSize = 40;
    m.VSize = 30;
    m.AudioEnabled = true;
    m.AudioNo = 1;
    m.Audio[0].AudioFile = writeWav(env.file(QStringLiteral("a.wav")), 100);
    const QString scr = env.file(QStringLiteral("Saver.scr"));
    buildScr(env, m, scr);
    const QString temp = env.file(QStringLiteral("temp"));
    QVERIFY(QDir().mkpath(temp));

    QProcess engine;
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    pe.insert(QStringLiteral("TMPDIR"), temp);
    // Qt's runtime folder would otherwise be made in the temporary one.
    const QString runtime = env.file(QStringLiteral("runtime"));
    QVERIFY(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    pe.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    engine.setProcessEnvironment(pe);
    engine.setProcessChannelMode(QProcess::MergedChannels);
    engine.start(scr, {QStringLiteral("--window")});
    QVERIFY(engine.waitForStarted());
    // The media start before the first frame; by now they have played.
    QTest::qWait(1500);
    QCOMPARE(engine.state(), QProcess::Running);
    const QStringList written =
        QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    engine.terminate();
    QVERIFY(engine.waitForFinished(30000));
    QVERIFY2(written.isEmpty(), qPrintable(written.join(QLatin1Char(' '))));
    const QByteArray out = engine.readAll();
    QVERIFY2(!out.contains("cannot be played"), out.constData());
}

void TestEngineMedia::quietWithoutSoundDevice()
{
    // No sound server, no ALSA device, no session: one line, once, from the
    // saver itself, and nothing from the libraries it uses.
    if (!QDir(QStringLiteral("/dev/snd"))
             .entryList({QStringLiteral("pcmC*D*p")}, QDir::System)
             .isEmpty())
        QSKIP("this machine has an ALSA playback device");
    TestEnvironment env;
    TDesignModel m;
    m.NoneScr = false;
    m.AudioEnabled = true;
    m.AudioNo = 2;
    m.Audio[0].AudioFile = writeWav(env.file(QStringLiteral("a.wav")), 100);
    m.Audio[1].AudioFile = writeWav(env.file(QStringLiteral("b.wav")), 100);
    const QString scr = env.file(QStringLiteral("Quiet.scr"));
    buildScr(env, m, scr);

    QProcess engine;
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const char* name : {"GST_PLUGIN_FEATURE_RANK", "XDG_RUNTIME_DIR", "PULSE_SERVER"})
        pe.remove(QString::fromLatin1(name));
    engine.setProcessEnvironment(pe);
    engine.setProcessChannelMode(QProcess::MergedChannels);
    engine.start(scr, {QStringLiteral("--window")});
    QVERIFY(engine.waitForStarted());
    QByteArray out;
    QTRY_VERIFY_WITH_TIMEOUT((out += engine.readAll()).contains("no sound device"), 30000);
    // Where a sound device would have played both tracks several times over.
    QTest::qWait(1000);
    QCOMPARE(engine.state(), QProcess::Running);
    engine.terminate();
    QVERIFY(engine.waitForFinished(30000));
    out += engine.readAll();
    QCOMPARE(out,
             QByteArray("Quiet.scr: there is no sound device (no PulseAudio or PipeWire server, no "
                        "ALSA playback device): the sounds are not played\n"));
}

QTEST_MAIN(TestEngineMedia)
#include "tst_enginemedia.moc"
