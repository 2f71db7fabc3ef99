// What a screensaver does, checked the same way on both engines: every row
// of every table runs against the Linux engine and against the Windows
// engine under Wine, with containers built from the same design. Arguments,
// the pointer moves that end full screen, the pauses between tracks, MIDI
// tracks in an RMID file and damaged pictures.

#include "tests/winefixture.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>

using namespace tlm;
using namespace tlm::test;

namespace {

enum class Engine { Linux, Windows };

const char* engineName(Engine e)
{
    return e == Engine::Linux ? "Linux" : "Windows";
}

// One row per engine: "Linux: what" and "Windows: what".
template <typename AddColumns> void eachEngine(const char* what, AddColumns add)
{
    for (const Engine e : {Engine::Linux, Engine::Windows})
        add(QTest::addRow("%s: %s", engineName(e), what) << e);
}

TDesignModel tiledDesign(const TestEnvironment& env)
{
    TDesignModel m;
    m.BgEnabled = true;
    m.BgImgCount = 1;
    m.Bg[0].BgFileName = solidBmp(env, QStringLiteral("red.bmp"), 8, 8, QColor(255, 0, 0));
    m.Bg[0].BgTiled = true;
    m.Bg[0].BgImgSpeed = 1;
    m.Bg[0].BgImgTrnTime = 1000;
    return m;
}

// An RMID file: a Standard MIDI File in the "data" chunk of a RIFF form.
QByteArray rmid(const QByteArray& smf)
{
    QByteArray b("RIFF");
    appendLe32(b, quint32(4 + 8 + smf.size() + (smf.size() & 1)));
    b += "RMIDdata";
    appendLe32(b, quint32(smf.size()));
    b += smf;
    if (smf.size() & 1)
        b += '\0';
    return b;
}

// The kinds of stored picture the damaged-picture rows start from.
enum class StoredKind { Rgb24, Rle8, Rle4 };

// Bytes written over a stored picture at an offset from its start.
struct Patch {
    int at = 0;
    QByteArray bytes;
};
using Patches = QList<Patch>;

// Where rleBmp's pixel stream starts: after the file and info headers and
// its two colours.
constexpr int kRleStream = 14 + 40 + 2 * 4;

// An 8 x 8 red BMP, run-length coded: each row one run of eight pixels of
// colour 1 and an end of line, then the end of the bitmap and six bytes of
// slack (counted in its stored size, 40 bytes), which the rows above
// overwrite. Colour 0, where nothing is drawn, is blue.
QByteArray rleBmp(bool rle4)
{
    QByteArray stream;
    for (int row = 0; row < 8; ++row)
        stream += QByteArray(rle4 ? "\x08\x11\0\0" : "\x08\x01\0\0", 4);
    stream += QByteArray("\0\x01\0\0\0\0\0\0", 8);
    QByteArray b("BM");
    appendLe32(b, quint32(kRleStream + stream.size()));
    appendLe32(b, 0);
    appendLe32(b, kRleStream);
    for (const quint32 v : {40u, 8u, 8u})
        appendLe32(b, v);
    appendLe16(b, 1);
    appendLe16(b, rle4 ? 4 : 8);
    for (const quint32 v : {rle4 ? 2u : 1u, quint32(stream.size()), 2835u, 2835u, 2u, 0u})
        appendLe32(b, v);
    appendLe32(b, 0x0000ff);
    appendLe32(b, 0xff0000);
    return b + stream;
}

} // namespace

Q_DECLARE_METATYPE(StoredKind)
Q_DECLARE_METATYPE(Patches)

class TestEngineBehaviour : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void arguments_data();
    void arguments();
    void pointerMoves_data();
    void pointerMoves();
    void trackPauses_data();
    void trackPauses();
    void midiTracks_data();
    void midiTracks();
    void damagedPictures_data();
    void damagedPictures();
    void videoFrames_data();
    void videoFrames();
    void logoMemory_data();
    void logoMemory();

private:
    // Builds `model` for `engine` into `path`; its bytes.
    QByteArray build(Engine engine, const TestEnvironment& env, const TDesignModel& model,
                     const QString& path);
    // A path as `engine` names it.
    QString pathFor(Engine engine, const QString& path) const;
    // Runs the container `scr` (its own engine) with `args`.
    EngineResult run(Engine engine, const QString& scr, const QStringList& args);
    // Starts a run of `scr` on a display, for input and timed runs.
    void start(Engine engine, QProcess& process, const QString& scr, const QStringList& args);
    QProcessEnvironment displayEnvironment(Engine engine) const;
    // Whether `engine` can run here, and show windows; `why` when not.
    bool available(Engine engine, QString* why) const;
    bool canShow(Engine engine, QString* why) const;
    // A run of `scr` in a small window ended after `ms`: what it printed
    // (carriage returns removed); false when it did not end by itself.
    bool timedRun(Engine engine, const QString& scr, int ms, QString* out, QByteArray* err);

    WineSession m_wine{QStringLiteral("enginebehaviour")};
    QString m_wineUnavailable;
    VirtualDisplay m_linuxDisplay;
    QString m_linuxDisplayName;
};

void TestEngineBehaviour::initTestCase()
{
    if (!m_wine.start(&m_wineUnavailable) &&
        m_wineUnavailable.startsWith(QLatin1String("wineboot")))
        QFAIL(qPrintable(m_wineUnavailable));
    m_linuxDisplayName = m_linuxDisplay.start(QSize(800, 600));
}

void TestEngineBehaviour::cleanupTestCase()
{
    m_wine.stop();
    m_linuxDisplay.stop();
}

bool TestEngineBehaviour::available(Engine engine, QString* why) const
{
    *why = engine == Engine::Windows ? m_wineUnavailable : QString();
    return why->isEmpty();
}

bool TestEngineBehaviour::canShow(Engine engine, QString* why) const
{
    if (!available(engine, why))
        return false;
    if (engine == Engine::Windows ? !m_wine.hasDisplay() : m_linuxDisplayName.isEmpty())
        *why = QStringLiteral("Xvfb cannot be started");
    return why->isEmpty();
}

bool TestEngineBehaviour::timedRun(Engine engine, const QString& scr, int ms, QString* out,
                                   QByteArray* err)
{
    QProcess saver;
    start(engine, saver, scr,
          {QStringLiteral("--window"), QStringLiteral("--size"), QStringLiteral("160x120"),
           QStringLiteral("--exit-after"), QString::number(ms)});
    if (!saver.waitForStarted() || !saver.waitForFinished(120000))
        return false;
    *out = QString::fromUtf8(saver.readAllStandardOutput()).remove(QLatin1Char('\r'));
    *err = saver.readAllStandardError();
    return saver.exitStatus() == QProcess::NormalExit && saver.exitCode() == 0;
}

QByteArray TestEngineBehaviour::build(Engine engine, const TestEnvironment& env,
                                      const TDesignModel& model, const QString& path)
{
    return engine == Engine::Linux ? buildScr(env, model, path) : buildWindowsScr(env, model, path);
}

QString TestEngineBehaviour::pathFor(Engine engine, const QString& path) const
{
    return engine == Engine::Linux ? path : winePath(path);
}

EngineResult TestEngineBehaviour::run(Engine engine, const QString& scr, const QStringList& args)
{
    if (engine == Engine::Windows)
        return m_wine.run(scr, args);
    return runEngine(scr, args);
}

QProcessEnvironment TestEngineBehaviour::displayEnvironment(Engine engine) const
{
    if (engine == Engine::Windows)
        return m_wine.environment();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_linuxDisplayName);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

void TestEngineBehaviour::start(Engine engine, QProcess& process, const QString& scr,
                                const QStringList& args)
{
    if (engine == Engine::Windows)
        return m_wine.startProgram(process, scr, args);
    process.setProcessEnvironment(displayEnvironment(engine));
    process.start(scr, args);
}

void TestEngineBehaviour::arguments_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // FILE stands for a snapshot file in the test's folder.
    const auto rows = [](const char* what, const QStringList& args, int exitCode,
                         const QString& message) {
        eachEngine(what, [&](QTestData& row) { row << args << exitCode << message; });
    };
    rows("window 0", {"/p:0"}, 2, "/p:0: not a window ID: 0");
    rows("window 0 as the next argument", {"/p", "0"}, 2, "/p: not a window ID: 0");
    rows("a window ID that is no number", {"/p", "0xzz"}, 2, "/p: not a window ID: 0xzz");
    rows("no step", {"--snapshot", "10", "FILE", "--step", "0"}, 2,
         "--step needs a number of milliseconds");
    rows("a step beyond 24 days", {"--snapshot", "10", "FILE", "--step", "2147483648"}, 2,
         "--step needs a number of milliseconds");
    rows("a snapshot beyond 24 days", {"--snapshot", "2147483648", "FILE"}, 2,
         "--snapshot: not a time in milliseconds: 2147483648");
    rows("an empty size", {"--snapshot", "10", "FILE", "--size", "0x10"}, 2,
         "--size needs WIDTHxHEIGHT (1 to 16384 each)");
    rows("an unknown switch", {"/x"}, 2, "unknown option /x");
    rows("two containers", {"a.scr", "b.scr"}, 2, "more than one container named: ");
    // What XScreenSaver gives every hack changes nothing.
    rows("XScreenSaver's options",
         {"-fps", "-delay", "20000", "--snapshot", "10", "FILE", "-visual", "default", "--size",
          "8x8"},
         0, QString());
    rows("the longest step", {"--snapshot", "10", "FILE", "--step", "2147483647", "--size", "8x8"},
         0, QString());
    rows("a configuration parent", {"/c:4711", "--print-config"}, 0,
         "Tessaloom screensaver " TESSALOOM_VERSION);
    rows("the version", {"--version"}, 0, "Tessaloom screensaver " TESSALOOM_VERSION);
}

void TestEngineBehaviour::arguments()
{
    QFETCH(Engine, engine);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QString why;
    if (!available(engine, &why))
        QSKIP(qPrintable(why));
    TestEnvironment env;
    const QString scr = env.file(QStringLiteral("Saver.scr"));
    build(engine, env, tiledDesign(env), scr);
    const QString file = env.file(QStringLiteral("frame.img"));
    std::replace(args.begin(), args.end(), QStringLiteral("FILE"), pathFor(engine, file));
    const EngineResult r = run(engine, scr, args);
    QVERIFY2(r.exitCode == exitCode && !r.crashed, runReport(r).constData());
    if (exitCode == 0) {
        QVERIFY2(!r.err.contains("tessaloom-engine"), runReport(r).constData());
        if (args.contains(QStringLiteral("--snapshot")))
            QCOMPARE(QImage(file).size(), QSize(8, 8));
        if (!message.isEmpty())
            QCOMPARE(QString::fromUtf8(r.out).remove(QLatin1Char('\r')), message + '\n');
    } else {
        // One message naming the fault, then the usage; nothing written. A
        // message ending in a space is followed by a name that depends on
        // how the engine was started (a sanitizer build's launcher names
        // the container first).
        const QByteArray first = r.err.left(r.err.indexOf('\n'));
        const QByteArray expected = "tessaloom-engine: " + message.toUtf8();
        QVERIFY2(message.endsWith(QLatin1Char(' ')) ? first.startsWith(expected)
                                                    : first == expected,
                 runReport(r).constData());
        QVERIFY2(r.err.contains("Usage: "), runReport(r).constData());
        QVERIFY(!QFileInfo::exists(file));
    }
}

void TestEngineBehaviour::pointerMoves_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<QString>("end");
    // A straight line of more than 10 pixels ends full screen; each move
    // follows one of a pixel that starts the pointer's count on both.
    const auto rows = [](const char* what, QPoint move, const QString& end) {
        eachEngine(what, [&](QTestData& row) { row << move << end; });
    };
    rows("a move of (8, 8)", QPoint(8, 8), QStringLiteral("mouse move"));
    rows("a move of (11, 0)", QPoint(11, 0), QStringLiteral("mouse move"));
    rows("a move of (0, -12)", QPoint(0, -12), QStringLiteral("mouse move"));
    rows("a move of (7, 6)", QPoint(7, 6), QStringLiteral("time"));
    rows("a move of (-5, 5)", QPoint(-5, 5), QStringLiteral("time"));
}

void TestEngineBehaviour::pointerMoves()
{
    QFETCH(Engine, engine);
    QFETCH(QPoint, move);
    QFETCH(QString, end);
    QString why;
    if (!canShow(engine, &why))
        QSKIP(qPrintable(why));
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        QSKIP("xdotool is not installed");
    const QProcessEnvironment display = displayEnvironment(engine);
    // Away from the edges, so that no move is cut short.
    const ProcessRun place = runProcess(
        xdotool, {QStringLiteral("mousemove"), QStringLiteral("400"), QStringLiteral("300")},
        display);
    QVERIFY2(place.exitCode == 0, place.err.constData());
    TestEnvironment env;
    const QString scr = env.file(QStringLiteral("Saver.scr"));
    build(engine, env, tiledDesign(env), scr);
    QProcess saver;
    start(engine, saver, scr,
          {QStringLiteral("/s"), QStringLiteral("--exit-after"), QStringLiteral("4000"),
           QStringLiteral("--mute")});
    QVERIFY(saver.waitForStarted());
    QByteArray out = readUntil(saver, "running");
    QVERIFY2(out.contains("running"), (out + saver.readAllStandardError()).constData());
    for (const QPoint& step : {QPoint(1, 0), move}) {
        const ProcessRun x = runProcess(xdotool,
                                        {QStringLiteral("mousemove_relative"), QStringLiteral("--"),
                                         QString::number(step.x()), QString::number(step.y())},
                                        display);
        QVERIFY2(x.exitCode == 0, x.err.constData());
    }
    QVERIFY(saver.waitForFinished(60000));
    out += saver.readAllStandardOutput();
    QCOMPARE(saver.exitCode(), 0);
    QVERIFY2(out.contains("ended by " + end.toUtf8()), out.constData());
}

void TestEngineBehaviour::trackPauses_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<int>("pauseSeconds");
    QTest::addColumn<int>("secondStarts");
    const auto rows = [](const char* what, int pause, int starts) {
        eachEngine(what, [&](QTestData& row) { row << pause << starts; });
    };
    rows("no pause", 0, 1);
    rows("a pause longer than the run", 30, 0);
    // A thousand times it is beyond 32 bits; it is still a long pause.
    rows("a pause of 4294968 seconds", 4294968, 0);
    rows("a pause of the longest number", 2147483647, 0);
    rows("a negative pause", -5, 1);
}

void TestEngineBehaviour::trackPauses()
{
    QFETCH(Engine, engine);
    QFETCH(int, pauseSeconds);
    QFETCH(int, secondStarts);
    QString why;
    if (!canShow(engine, &why))
        QSKIP(qPrintable(why));
    TestEnvironment env;
    TDesignModel m = tiledDesign(env);
    m.AudioEnabled = true;
    m.AudioNo = 2;
    m.Audio[0].AudioFile = writeWav(env.file(QStringLiteral("a.wav")), 300);
    m.Audio[0].TimeBetweenTracks = pauseSeconds;
    m.Audio[1].AudioFile = writeWav(env.file(QStringLiteral("b.wav")), 300);
    m.Audio[1].TimeBetweenTracks = 100;
    const QString scr = env.file(QStringLiteral("Saver.scr"));
    build(engine, env, m, scr);
    QString out;
    QByteArray err;
    QVERIFY2(timedRun(engine, scr, 3000, &out, &err), err.constData());
    QVERIFY2(!err.contains("cannot be played"), err.constData());
    QVERIFY2(out.contains(QStringLiteral("track 0 started 1\n")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("track 1 started %1\n").arg(secondStarts)),
             qPrintable(out));
}

void TestEngineBehaviour::midiTracks_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<bool>("wrapped");
    eachEngine("a MIDI file", [](QTestData& row) { row << false; });
    eachEngine("a MIDI file in an RMID file", [](QTestData& row) { row << true; });
}

void TestEngineBehaviour::midiTracks()
{
    QFETCH(Engine, engine);
    QFETCH(bool, wrapped);
    QString why;
    if (!canShow(engine, &why))
        QSKIP(qPrintable(why));
    TestEnvironment env;
    // A run of a design playing `track`: what it printed on each channel.
    const auto play = [&](const QByteArray& track, QString* out, QByteArray* err) {
        TDesignModel m = tiledDesign(env);
        m.AudioEnabled = true;
        m.AudioNo = 1;
        m.Audio[0].AudioFile = env.file(QStringLiteral("tune.mid"));
        m.Audio[0].TimeBetweenTracks = 100;
        const QString scr = env.file(QStringLiteral("Saver.scr"));
        if (!writeFile(m.Audio[0].AudioFile, track))
            return false;
        build(engine, env, m, scr);
        return timedRun(engine, scr, 2000, out, err);
    };
    const QByteArray midi = makeMidi(2);
    QString out;
    QByteArray err;
    QVERIFY(play(midi, &out, &err));
    if (err.contains("cannot be played"))
        QSKIP(qPrintable(QStringLiteral("no MIDI synthesiser here: ") + QString::fromUtf8(err)));
    QVERIFY2(out.contains(QStringLiteral("track 0 started 1\n")), qPrintable(out));
    if (!wrapped)
        return;
    QVERIFY(play(rmid(midi), &out, &err));
    QVERIFY2(!err.contains("cannot be played"), err.constData());
    QVERIFY2(out.contains(QStringLiteral("track 0 started 1\n")), qPrintable(out));
}

void TestEngineBehaviour::damagedPictures_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<StoredKind>("kind");
    QTest::addColumn<Patches>("patches");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QRgb>("colour"); // at (5, 5) when shown
    const auto rows = [](const QByteArray& what, StoredKind kind, const Patches& patches,
                         bool shown, QRgb colour = qRgb(255, 0, 0)) {
        eachEngine(what.constData(),
                   [&](QTestData& row) { row << kind << patches << shown << colour; });
    };
    const auto field = [](int at, quint32 value) {
        QByteArray le;
        appendLe32(le, value);
        return Patches{{at, le}};
    };
    // A field of the stored 8 x 8 24-bit BMP (its offset in the file) set
    // to a value it cannot hold; the entry keeps its length.
    const StoredKind rgb = StoredKind::Rgb24;
    rows("as built", rgb, {}, true);
    rows("more rows than the file holds", rgb, field(22, 16), false);
    rows("wider than the file holds", rgb, field(18, 9), false);
    rows("a colour table beyond the file", rgb, field(46, 1u << 20), false);
    rows("a colour table beyond what 24-bit pixels use", rgb, field(46, (1u << 24) + 1), false);
    rows("RLE8 compression of 24-bit pixels", rgb, field(30, 1), false);
    rows("an unknown info header size", rgb, field(14, 44), false);
    // The rows fit after the headers: a file header that lies is mended.
    rows("a pixel offset beyond the file", rgb, field(10, 100000), true);

    // The run-coded pictures' streams (see rleBmp), damaged in place: what
    // the drawing clips is shown, a stream cut short is refused.
    for (const StoredKind kind : {StoredKind::Rle8, StoredKind::Rle4}) {
        const char* k = kind == StoredKind::Rle8 ? "RLE8" : "RLE4";
        const auto what = [k](const char* damage) {
            return QByteArray(k).append(": ").append(damage);
        };
        const auto at = [](int offset, const char* bytes, int length) {
            return Patch{kRleStream + offset, QByteArray(bytes, length)};
        };
        rows(what("as built"), kind, {}, true);
        // The rows a delta skips show colour 0.
        rows(what("rows skipped by a delta"), kind, {at(0, "\0\x02\0\x07", 4)}, true,
             qRgb(0, 0, 255));
        rows(what("a run past the row's end"), kind, {at(0, "\x20", 1)}, true);
        rows(what("a delta past the bottom"), kind, {at(32, "\0\x02\0\x40\0\x01", 6)}, true);
        rows(what("no end of bitmap"), kind, {at(32, "\0\0", 2)}, true);
        rows(what("a stored size beyond the file, ended"), kind, field(34, 1000), true);
        rows(what("a run cut short"), kind, field(34, 33), false);
        rows(what("an absolute run past the data"), kind, {at(32, "\0\x10", 2)}, false);
        rows(what("a delta cut short"), kind, {at(32, "\0\0\0\0\0\0\0\x02", 8)}, false);
        rows(what("a stored size beyond the file, not ended"), kind,
             field(34, 1000) + Patches{at(32, "\0\0", 2)}, false);
    }
}

void TestEngineBehaviour::damagedPictures()
{
    QFETCH(Engine, engine);
    QFETCH(StoredKind, kind);
    QFETCH(Patches, patches);
    QFETCH(bool, shown);
    QFETCH(QRgb, colour);
    QString why;
    if (!available(engine, &why))
        QSKIP(qPrintable(why));
    TestEnvironment env;
    const QString scr = env.file(QStringLiteral("Saver.scr"));
    TDesignModel model = tiledDesign(env);
    if (kind != StoredKind::Rgb24) {
        model.Bg[0].BgFileName = env.file(QStringLiteral("red.bmp"));
        QVERIFY(writeFile(model.Bg[0].BgFileName, rleBmp(kind == StoredKind::Rle4)));
    }
    QByteArray bytes = build(engine, env, model, scr);
    const qsizetype at = qsizetype(container::kPayloadOffset);
    QCOMPARE(bytes.mid(at, 2), QByteArray("BM"));
    if (kind != StoredKind::Rgb24) // stored as written
        QCOMPARE(bytes.mid(at, rleBmp(false).size()), rleBmp(kind == StoredKind::Rle4));
    for (const Patch& patch : patches)
        bytes.replace(at + patch.at, patch.bytes.size(), patch.bytes);
    QVERIFY(writeFile(scr, bytes));
    const QString frame = env.file(QStringLiteral("frame.img"));
    const EngineResult r =
        run(engine, scr,
            {QStringLiteral("--snapshot"), QStringLiteral("10"), pathFor(engine, frame),
             QStringLiteral("--size"), QStringLiteral("16x16")});
    if (shown) {
        QVERIFY2(r.exitCode == 0, runReport(r).constData());
        QCOMPARE(QImage(frame).convertToFormat(QImage::Format_RGB32).pixel(5, 5), colour);
        return;
    }
    // One line: the picture named, nothing written.
    QVERIFY2(r.exitCode == 1, runReport(r).constData());
    QVERIFY2(r.err.contains("damaged screensaver container: background picture 0 at 550000 is not "
                            "a readable BMP picture ("),
             runReport(r).constData());
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY(!QFileInfo::exists(frame));
}

Q_DECLARE_METATYPE(AviCodec)

void TestEngineBehaviour::videoFrames_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<AviCodec>("codec");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<int>("frame");
    // Ten frames at 25 per second: frame f from 40 f ms on, looping at 400.
    const auto rows = [](const char* what, AviCodec codec, qint64 ms, int frame) {
        eachEngine(what, [&](QTestData& row) { row << codec << ms << frame; });
    };
    rows("24-bit, at the start", AviCodec::Rgb24, 10, 0);
    rows("24-bit, fourth frame", AviCodec::Rgb24, 130, 3);
    rows("24-bit, second round", AviCodec::Rgb24, 400 + 250, 6);
    rows("8-bit, fourth frame", AviCodec::Pal8, 130, 3);
    rows("8-bit, ninth frame", AviCodec::Pal8, 330, 8);
    rows("24-bit top-down, fourth frame", AviCodec::Rgb24, 130, 3);
}

void TestEngineBehaviour::videoFrames()
{
    QFETCH(Engine, engine);
    QFETCH(AviCodec, codec);
    QFETCH(qint64, ms);
    QFETCH(int, frame);
    QString why;
    if (!available(engine, &why))
        QSKIP(qPrintable(why));
    // Each frame one colour of the 8-bit clips' colour cube.
    const auto colour = [](int f) {
        return QColor((f % 6) * 51, (f / 6) * 51 + 51, ((f + 3) % 6) * 51);
    };
    TestEnvironment env;
    TDesignModel m = tiledDesign(env);
    m.NoneScr = false;
    m.VideoScr = true;
    QByteArray clip = makeAvi(32, 24, 10, 25, codec, [&](int f, int, int) { return colour(f); });
    if (QString::fromLatin1(QTest::currentDataTag()).contains(QLatin1String("top-down"))) {
        // Rows stored from the top, as FFmpeg writes raw RGB: a negative
        // height (the frames are of one colour, so their rows read alike).
        const qsizetype strf = clip.indexOf("strf");
        QVERIFY(strf > 0);
        setLe32(clip, strf + 8 + 8, quint32(-24));
    }
    m.VideoFile = env.file(QStringLiteral("clip.avi"));
    QVERIFY(writeFile(m.VideoFile, clip));
    m.HSize = 32;
    m.VSize = 24;
    m.Pos = VideoPosition::BottomRight;
    const QString scr = env.file(QStringLiteral("Saver.scr"));
    build(engine, env, m, scr);
    const QString file = env.file(QStringLiteral("frame.img"));
    const EngineResult r =
        run(engine, scr,
            {QStringLiteral("--snapshot"), QString::number(ms), pathFor(engine, file),
             QStringLiteral("--size"), QStringLiteral("160x120"), QStringLiteral("--mute")});
    QVERIFY2(r.exitCode == 0 && !r.err.contains("tessaloom-engine"), runReport(r).constData());
    const QImage image = QImage(file).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image.size(), QSize(160, 120));
    QCOMPARE(QColor(image.pixel(160 - 16, 120 - 12)), colour(frame));
}

void TestEngineBehaviour::logoMemory_data()
{
    QTest::addColumn<Engine>("engine");
    QTest::addColumn<int>("side");
    QTest::addColumn<bool>("shown");
    // An 8 x 8 logo and mask drawn at side x side pixels: held at that size,
    // inside the pictures' budget of 2^26 pixels.
    const auto rows = [](const char* what, int side, bool shown) {
        eachEngine(what, [&](QTestData& row) { row << side << shown; });
    };
    rows("drawn at 4096 x 4096", 4096, true);
    rows("drawn at 8192 x 8192", 8192, false);
}

void TestEngineBehaviour::logoMemory()
{
    QFETCH(Engine, engine);
    QFETCH(int, side);
    QFETCH(bool, shown);
    QString why;
    if (!available(engine, &why))
        QSKIP(qPrintable(why));
    TestEnvironment env;
    TDesignModel m = tiledDesign(env);
    m.NoneScr = false;
    m.ImageScr = true;
    m.ImageFile = solidBmp(env, QStringLiteral("logo.bmp"), 8, 8, QColor(0, 0, 255));
    m.MaskLoaded = true;
    m.MaskFile = solidBmp(env, QStringLiteral("mask.bmp"), 8, 8, QColor(0, 0, 0));
    // A build refuses more than the budget, so the larger size is written
    // into the container's design block by hand (as many digits: no offset
    // moves).
    m.ImageWidth = 4096;
    m.ImageHeight = 4096;
    const QString scr = env.file(QStringLiteral("Saver.scr"));
    QByteArray bytes = build(engine, env, m, scr);
    QVERIFY(bytes.size() < 1000000);
    if (side != 4096) {
        const QByteArray size = QByteArray::number(side);
        QCOMPARE(size.size(), 4);
        for (const char* name : {"ImageWidth=", "ImageHeight="}) {
            const QByteArray key(name);
            const qsizetype at = bytes.indexOf(key + "4096");
            QVERIFY2(at >= 0, name);
            bytes.replace(at + key.size(), 4, size);
        }
        QVERIFY(writeFile(scr, bytes));
    }
    const QString frame = env.file(QStringLiteral("frame.img"));
    const EngineResult r =
        run(engine, scr,
            {QStringLiteral("--snapshot"), QStringLiteral("10"), pathFor(engine, frame),
             QStringLiteral("--size"), QStringLiteral("64x48")});
    if (shown) {
        QVERIFY2(r.exitCode == 0, runReport(r).constData());
        QVERIFY(QFileInfo::exists(frame));
        return;
    }
    // One line naming the picture that does not fit; nothing written.
    QVERIFY2(r.exitCode == 1, runReport(r).constData());
    QVERIFY2(r.err.contains("the mask at "), runReport(r).constData());
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY(!QFileInfo::exists(frame));
}

QTEST_GUILESS_MAIN(TestEngineBehaviour)
#include "tst_enginebehaviour.moc"
