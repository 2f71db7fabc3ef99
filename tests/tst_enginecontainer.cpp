// The screensaver engine refuses what it cannot play: a truncated or damaged
// container, or a file that is no container at all, ends with one message
// on standard error and exit status 1. And the bundled template fits. What
// it plays, it shows whole: every background, however many and large, held
// decoded only while a screen needs it.

#include "engine/containerreader.h"
#include "engine/enginedesign.h"
#include "engine/enginerun.h"
#include "engine/enginescene.h"
#include "engine/picturecache.h"
#include "engine/schedule.h"
#include "media/mediasource.h"
#include "platform/errors.h"
#include "platform/scratchmark.h"
#include "tests/enginefixture.h"

#include <QtEndian>
#include <QtTest>

#include <sys/stat.h>

using namespace tlm;
using namespace tlm::test;

namespace {

// A container with every kind of entry, built by the real writer.
QByteArray fullContainer(const TestEnvironment& env)
{
    TDesignModel m;
    m.NoneScr = false;
    m.ImageScr = true;
    m.ImageFile = writeBmp(env.file(QStringLiteral("logo.bmp")), 20, 20);
    m.ImageWidth = 20;
    m.ImageHeight = 20;
    m.MaskLoaded = true;
    m.MaskFile = writeBmp(env.file(QStringLiteral("mask.bmp")), 20, 20);
    m.BgEnabled = true;
    m.BgImgCount = 2;
    for (int i = 0; i < 2; ++i) {
        m.Bg[size_t(i)].BgFileName = writeBmp(env.file(QStringLiteral("bg%1.bmp").arg(i)), 30, 20);
        m.Bg[size_t(i)].BgImgSpeed = 100;
        m.Bg[size_t(i)].BgImgTrnTime = 500;
    }
    m.AudioEnabled = true;
    m.AudioNo = 1;
    m.Audio[0].AudioFile = writeWav(env.file(QStringLiteral("a.wav")), 200);
    return buildScr(env, m, env.file(QStringLiteral("Full.scr")));
}

qint64 indexValue(const QByteArray& scr, const QString& key)
{
    const QByteArray index = scr.mid(540000, 2000);
    const TDesignList list = TDesignList::fromBytes(index);
    return list.value(key).toLongLong();
}

QByteArray replaceIndexValue(QByteArray scr, const QString& key, const QString& value,
                             bool drop = false)
{
    TDesignList list = TDesignList::fromBytes(scr.mid(540000, 2000));
    TDesignList changed;
    for (const QString& line : list.lines()) {
        if (!line.startsWith(key + QLatin1Char('=')))
            changed.add(line);
        else if (!drop)
            changed.add(key + QLatin1Char('=') + value);
    }
    QByteArray block = changed.toBytes();
    block.append(QByteArray(2000 - block.size(), '\0'));
    scr.replace(540000, 2000, block);
    return scr;
}

QByteArray replaceDesignLine(QByteArray scr, const QString& key, const QString& line)
{
    TDesignList list = TDesignList::fromBytes(scr.mid(542000, 8000));
    TDesignList changed;
    for (const QString& l : list.lines())
        changed.add(l.startsWith(key + QLatin1Char('=')) ? line : l);
    QByteArray block = changed.toBytes();
    block.append(QByteArray(8000 - block.size(), '\0'));
    scr.replace(542000, 8000, block);
    return scr;
}

// A design of `count` backgrounds, each a "Cut" that stays for a second.
TDesignModel cutDesign(const QStringList& pictures)
{
    TDesignModel m;
    m.BgEnabled = true;
    m.BgImgCount = int(pictures.size());
    for (int i = 0; i < int(pictures.size()); ++i) {
        BgPicture& b = m.Bg[size_t(i)];
        b.BgFileName = pictures[i];
        b.BgTranstype = engine::kCut;
        b.BgImgSpeed = 25;
        b.BgImgTrnTime = 1000;
    }
    return m;
}

// The middle of picture `index`'s stay in a cutDesign() holding each for
// `holdMs`: a "Cut" is one tick of 25 ms, so picture i comes in at
// i * (25 + holdMs) and is wholly in from 25 ms later.
qint64 momentShowing(int index, qint64 holdMs = 1000)
{
    return index * (25 + holdMs) + 25 + holdMs / 2;
}

} // namespace

class TestEngineContainer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void templateFits();
    void fullContainerOpens();
    void startRemovesScratchOfGoneRuns();
    void refused_data();
    void refused();
    void picturesBeyondMemoryRefused();
    void latePictureOfLargeDesignShown_data();
    void latePictureOfLargeDesignShown();
    void backgroundsHeldWhileShown();
    void backgroundUnreadableLaterDrawnBlack();
    void everyTruncationRefused();
    void readerSurvivesGarbage();
    void notAFileRefused_data();
    void notAFileRefused();
    void fileCutAfterOpening();
    void keysIgnoreCaseFirstMatchCounts();
};

void TestEngineContainer::templateFits()
{
#if defined(TESSALOOM_SANITIZED_BUILD)
    QSKIP("Sanitizer builds are larger than the shipped template");
#endif
    const QFileInfo info(engineTemplatePath());
    QVERIFY2(info.exists(), qPrintable(engineTemplatePath()));
    QVERIFY2(info.size() <= 540000, qPrintable(QString::number(info.size())));
    QVERIFY(info.isExecutable());
}

void TestEngineContainer::fullContainerOpens()
{
    TestEnvironment env;
    const QByteArray scr = fullContainer(env);
    engine::TContainer c;
    QVERIFY2(c.openData(scr), qPrintable(c.errorMessage()));
    QCOMPARE(int(c.backgrounds().size()), 2);
    QCOMPARE(c.logo().offset, qint64(550000));
    QCOMPARE(c.mask().offset, c.logo().offset + c.logo().length);
    QCOMPARE(int(c.tracks().size()), 1);
    QCOMPARE(c.tracks()[0].offset + c.tracks()[0].length, qint64(scr.size()));
    // And the engine plays it.
    const EngineResult r = runEngine(env.file(QStringLiteral("Full.scr")),
                                     {QStringLiteral("--snapshot"), QStringLiteral("300"),
                                      env.file(QStringLiteral("f.png")), QStringLiteral("--size"),
                                      QStringLiteral("64x48")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(QImage(env.file(QStringLiteral("f.png"))).size() == QSize(64, 48));
}

void TestEngineContainer::startRemovesScratchOfGoneRuns()
{
    // A killed engine run left its folder; the next run removes it, and
    // leaves the folder of a run that is still going.
    TestEnvironment env;
    fullContainer(env);
    const QString temp = env.file(QStringLiteral("tmp"));
    const qint64 self = QCoreApplication::applicationPid();
    // Process ids stay below 2^22: 999999999 was never one.
    const QString gone = temp + QStringLiteral("/tessaloom-engine-999999999-5-aBcDeF");
    const QString live =
        temp +
        QStringLiteral("/tessaloom-engine-%1-%2-aBcDeF").arg(self).arg(processStartTime(self));
    for (const QString& folder : {gone, live}) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeFile(folder + QStringLiteral("/video.avi"), "left behind"));
    }
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp));
    const EngineResult r = runEngine(
        env.file(QStringLiteral("Full.scr")),
        {QStringLiteral("--snapshot"), QStringLiteral("0"), env.file(QStringLiteral("f.png"))});
    if (oldTemp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTemp);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY(!QFileInfo::exists(gone));
    QVERIFY(QFileInfo(live).isDir());
}

void TestEngineContainer::refused_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");
    QTest::addRow("plain text file") << "text"
                                     << "not a screensaver container";
    QTest::addRow("empty file") << "empty"
                                << "not a screensaver container";
    QTest::addRow("template alone") << "template"
                                    << "not a screensaver container";
    QTest::addRow("large binary file") << "binary"
                                       << "not a screensaver container";
    QTest::addRow("cut inside the payload") << "truncate-payload"
                                            << "damaged";
    QTest::addRow("cut inside the design block") << "truncate-design"
                                                 << "damaged";
    QTest::addRow("pointer past the end") << "pointer-end"
                                          << "outside the payload";
    QTest::addRow("cut before the payload") << "truncate-before-payload"
                                            << "the file ends at 549000, before the payload at "
                                               "550000";
    QTest::addRow("pointer into the header") << "pointer-low"
                                             << "outside the payload";
    QTest::addRow("pointer not a number") << "pointer-text"
                                          << "not a byte position";
    QTest::addRow("pointer missing") << "pointer-missing"
                                     << "has no BgPointer1 line";
    QTest::addRow("picture claims too many bytes") << "bmp-size"
                                                   << "claims";
    QTest::addRow("picture not a BMP") << "bmp-magic"
                                       << "not a BMP picture";
    QTest::addRow("picture header broken") << "bmp-header"
                                           << "not a readable BMP";
    QTest::addRow("sound length past the end") << "count"
                                               << "does not fit";
    QTest::addRow("bad integer in the design") << "design-int"
                                               << "bad value";
}

void TestEngineContainer::refused()
{
    QFETCH(QString, damage);
    QFETCH(QString, message);
    TestEnvironment env;
    QByteArray scr = fullContainer(env);
    const qint64 bg1 = indexValue(scr, QStringLiteral("BgPointer1"));
    QByteArray bytes;
    if (damage == QLatin1String("text"))
        bytes = "NoneScr=true\r\nThis is just a text file.\r\n";
    else if (damage == QLatin1String("empty"))
        bytes.clear();
    else if (damage == QLatin1String("template"))
        bytes = readFile(engineTemplatePath());
    else if (damage == QLatin1String("binary"))
        bytes = QByteArray(600000, '\x07');
    else if (damage == QLatin1String("truncate-payload"))
        bytes = scr.left(scr.size() - 100);
    else if (damage == QLatin1String("truncate-before-payload"))
        bytes = scr.left(549000);
    else if (damage == QLatin1String("truncate-design"))
        bytes = scr.left(542300);
    else if (damage == QLatin1String("pointer-end"))
        bytes = replaceIndexValue(scr, QStringLiteral("BgPointer1"), QString::number(scr.size()));
    else if (damage == QLatin1String("pointer-low"))
        bytes = replaceIndexValue(scr, QStringLiteral("BgPointer1"), QStringLiteral("100"));
    else if (damage == QLatin1String("pointer-text"))
        bytes = replaceIndexValue(scr, QStringLiteral("BgPointer1"), QStringLiteral("-5"));
    else if (damage == QLatin1String("pointer-missing"))
        bytes = replaceIndexValue(scr, QStringLiteral("BgPointer1"), QString(), true);
    else if (damage == QLatin1String("bmp-size")) {
        bytes = scr;
        qToLittleEndian<quint32>(quint32(scr.size()), bytes.data() + bg1 + 2);
    } else if (damage == QLatin1String("bmp-magic")) {
        bytes = scr;
        bytes[bg1] = 'X';
    } else if (damage == QLatin1String("bmp-header")) {
        bytes = scr;
        // An info header that claims a width of zero.
        qToLittleEndian<qint32>(0, bytes.data() + bg1 + 18);
    } else if (damage == QLatin1String("count"))
        bytes = replaceIndexValue(scr, QStringLiteral("AudioCount0"), QString::number(scr.size()));
    else if (damage == QLatin1String("design-int"))
        bytes = replaceDesignLine(scr, QStringLiteral("SpeedFg"), QStringLiteral("SpeedFg=fast"));
    QVERIFY(damage == QLatin1String("empty") || !bytes.isEmpty());
    const QString path = env.file(QStringLiteral("Damaged.scr"));
    QVERIFY(writeFile(path, bytes));
    const EngineResult r =
        runEngine(engineTemplatePath(), {path, QStringLiteral("--snapshot"), QStringLiteral("0"),
                                         env.file(QStringLiteral("x.png"))});
    QVERIFY(!r.crashed);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(message.toUtf8()), r.err.constData());
    // One message of ours (the platform may add its own notes).
    QCOMPARE(r.err.count("tessaloom-engine:"), 1);
    QVERIFY(!QFileInfo::exists(env.file(QStringLiteral("x.png"))));
}

void TestEngineContainer::picturesBeyondMemoryRefused()
{
    // Three 1-bit pictures of 4800 x 4800 are small files, but the engine
    // may hold them decoded at once (one going out, one coming in, one
    // decoded ahead): 69 million pixels, more than it takes on. The writer
    // refuses to build such a design, naming the third, so the container is
    // one that names its first picture three times.
    TestEnvironment env;
    TDesignModel m;
    m.BgEnabled = true;
    m.BgImgCount = 3;
    for (int i = 0; i < 3; ++i) {
        m.Bg[size_t(i)].BgFileName =
            writeUniformBmp(env.file(QStringLiteral("big%1.bmp").arg(i)), 4800, 4800, 1, Qt::white);
        m.Bg[size_t(i)].BgImgSpeed = 100;
    }
    const QString scr = env.file(QStringLiteral("Big.scr"));
    QString message;
    try {
        buildScr(env, m, scr);
    } catch (const TError& e) {
        message = e.message();
    }
    QVERIFY2(message.startsWith(QStringLiteral("Background picture 2 %1 (4800 x 4800 pixels) is "
                                               "more than the screensaver can hold")
                                    .arg(m.Bg[2].BgFileName)),
             qPrintable(message));
    QVERIFY(!QFileInfo::exists(scr));
    m.Bg[2].BgFileName = writeBmp(env.file(QStringLiteral("small.bmp")), 2, 2, 1);
    const QByteArray built = buildScr(env, m, scr);
    QVERIFY(writeFile(
        scr, replaceIndexValue(built, QStringLiteral("BgPointer2"),
                               QString::number(indexValue(built, QStringLiteral("BgPointer0"))))));
    const EngineResult r = runEngine(scr, {QStringLiteral("--snapshot"), QStringLiteral("0"),
                                           env.file(QStringLiteral("x.png"))});
    QVERIFY(!r.crashed);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("background picture 2"), r.err.constData());
    QVERIFY2(r.err.contains("more than the screensaver can hold"), r.err.constData());
}

void TestEngineContainer::latePictureOfLargeDesignShown_data()
{
    QTest::addColumn<int>("shown");
    QTest::addRow("first") << 0;
    QTest::addRow("middle") << 4;
    QTest::addRow("last") << 8;
}

void TestEngineContainer::latePictureOfLargeDesignShown()
{
    // Nine 4K pictures build, and a snapshot that jumps straight to one of
    // them shows it (4-bit pictures keep the files small).
    QFETCH(int, shown);
    TestEnvironment env;
    QStringList pictures;
    QList<QRgb> colours;
    for (int i = 0; i < 9; ++i) {
        // Entries 1 to 9 of the 16-colour palette the BMP writer uses: the
        // picture shows its palette entry as it is.
        const QColor c = QColor::fromHsv((i + 1) * 360 / 16, 255, 64 + (i + 1) * 191 / 16);
        pictures << writeUniformBmp(env.file(QStringLiteral("bg%1.bmp").arg(i)), 3840, 2160, 4, c);
        QVERIFY2(!colours.contains(c.rgb()), "two pictures of one colour prove nothing");
        colours << c.rgb();
    }
    const TDesignModel m = cutDesign(pictures);
    const QString scr = env.file(QStringLiteral("Large.scr"));
    buildScr(env, m, scr);
    const qint64 ms = momentShowing(shown);
    const QImage frame = snapshot(env, scr, ms, QSize(640, 360));
    QCOMPARE(frame.size(), QSize(640, 360));
    for (const QPoint p : {QPoint(0, 0), QPoint(320, 180), QPoint(639, 359)})
        QCOMPARE(frame.pixel(p), colours[shown]);
}

void TestEngineContainer::backgroundsHeldWhileShown()
{
    // Played in order, each picture is decoded once per round, the next one
    // ahead of its turn, and no more than the one shown and the next are
    // held; every frame shows the picture of its moment.
    TestEnvironment env;
    QStringList pictures;
    QList<QRgb> colours;
    for (int i = 0; i < 4; ++i) {
        const QColor c = QColor::fromHsv(i * 90, 255, 255);
        pictures << solidBmp(env, QStringLiteral("bg%1.bmp").arg(i), 40, 30, c);
        colours << c.rgb();
    }
    TDesignModel m = cutDesign(pictures);
    for (int i = 0; i < 4; ++i)
        m.Bg[size_t(i)].BgImgTrnTime = 100;
    const QString scr = env.file(QStringLiteral("Four.scr"));
    buildScr(env, m, scr);
    engine::TContainer container;
    QVERIFY2(container.open(scr), qPrintable(container.errorMessage()));
    engine::TEngineDesign design;
    QString error;
    QVERIFY2(engine::loadEngineDesign(container, &design, &error), qPrintable(error));
    engine::TPictureCache& cache = *design.backgrounds;
    QCOMPARE(cache.count(), 4);
    QCOMPARE(cache.heldCount(), 0);
    int shows = 0;
    int last = -1;
    {
        engine::TEngineScene scene(design, QSize(40, 30));
        // Two rounds and a bit, frame by frame.
        for (qint64 ms = 0; ms < 1200; ms += 5) {
            scene.advanceTo(ms);
            // Picture ms / 125 (of four, in turn) comes in, wholly from
            // 25 ms on.
            const int to = int(ms / 125 % 4);
            const bool wholly = ms % 125 >= 25;
            if (to != last) {
                ++shows;
                last = to;
            }
            QVERIFY2(cache.heldCount() <= 2, qPrintable(QString::number(ms)));
            // Once a picture is in, only the next one is held decoded: the
            // one shown is drawn from its layout.
            if (wholly)
                QVERIFY2(cache.heldCount() <= 1, qPrintable(QString::number(ms)));
            if (wholly)
                QCOMPARE(scene.frame().pixel(10, 10), colours[to]);
        }
        QCOMPARE(shows, 10);
        // The first picture now, then each next one ahead.
        QCOMPARE(cache.decodeCount(), shows + 1);
        QVERIFY(cache.errorMessage().isEmpty());
        // A resized screen lays its pictures out again.
        scene.resize(QSize(64, 48));
        scene.advanceTo(momentShowing(2, 100) + 2 * 4 * 125); // third round
        QCOMPARE(scene.frame().size(), QSize(64, 48));
        QCOMPARE(scene.frame().pixel(10, 10), colours[2]);
        QCOMPARE(scene.frame().pixel(50, 40), qRgb(0, 0, 0)); // beyond the 40 x 30 picture
        QVERIFY(cache.heldCount() <= 2);
    }
    // A screen that is gone holds nothing.
    QCOMPARE(cache.heldCount(), 0);
}

void TestEngineContainer::backgroundUnreadableLaterDrawnBlack()
{
    // The container is cut short while the screensaver runs: a picture it
    // can no longer read is drawn black, said once, and not read again.
    TestEnvironment env;
    QStringList pictures;
    for (int i = 0; i < 4; ++i)
        pictures << solidBmp(env, QStringLiteral("bg%1.bmp").arg(i), 40, 30, Qt::white);
    const TDesignModel m = cutDesign(pictures);
    const QString scr = env.file(QStringLiteral("Cut.scr"));
    buildScr(env, m, scr);
    engine::TContainer container;
    QVERIFY2(container.open(scr), qPrintable(container.errorMessage()));
    engine::TEngineDesign design;
    QString error;
    QVERIFY2(engine::loadEngineDesign(container, &design, &error), qPrintable(error));
    QVERIFY(QFile::resize(scr, 0));
    const qint64 ms = momentShowing(2);
    engine::TEngineScene scene(design, QSize(40, 30));
    scene.advanceTo(ms);
    QCOMPARE(scene.frame().pixel(10, 10), qRgb(0, 0, 0));
    QVERIFY2(design.backgrounds->errorMessage().contains(QLatin1String("background picture 2")),
             qPrintable(design.backgrounds->errorMessage()));
    // The next frame starts work on the picture after it, which fails too.
    scene.advanceTo(ms + 20);
    const int decodes = design.backgrounds->decodeCount();
    for (qint64 t = ms + 40; t < ms + 200; t += 20)
        scene.advanceTo(t);
    QCOMPARE(design.backgrounds->decodeCount(), decodes);
    QCOMPARE(scene.frame().pixel(10, 10), qRgb(0, 0, 0));
}

void TestEngineContainer::everyTruncationRefused()
{
    // Cut anywhere from the design block on: refused or played, never a crash.
    TestEnvironment env;
    const QByteArray scr = fullContainer(env);
    int refused = 0;
    for (qint64 cut = 541000; cut < scr.size(); cut += 97) {
        engine::TContainer c;
        if (!c.openData(scr.left(cut))) {
            ++refused;
            QVERIFY(!c.errorMessage().isEmpty());
        }
    }
    // Every cut before the last sound byte loses something the design needs.
    QCOMPARE(refused, int((scr.size() - 541000 + 96) / 97));
}

void TestEngineContainer::readerSurvivesGarbage()
{
    // Random bytes over the index and design block and the payload.
    TestEnvironment env;
    const QByteArray scr = fullContainer(env);
    quint32 seed = 12345;
    auto random = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes = scr;
        const int flips = 1 + int(random() % 20);
        for (int i = 0; i < flips; ++i) {
            const qint64 at = round % 2 ? 540000 + random() % 3000
                                        : 550000 + random() % quint32(scr.size() - 550000);
            bytes[at] = char(random());
        }
        engine::TContainer c;
        if (c.openData(bytes)) {
            engine::TEngineDesign d;
            QString error;
            engine::loadEngineDesign(c, &d, &error);
        } else {
            QVERIFY(!c.errorMessage().isEmpty());
        }
    }
}

void TestEngineContainer::notAFileRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addRow("directory") << "directory";
    // Opening a named pipe would wait for a writer that never comes.
    QTest::addRow("named pipe") << "fifo";
}

void TestEngineContainer::notAFileRefused()
{
    QFETCH(QString, kind);
    TestEnvironment env;
    const QString path = env.file(QStringLiteral("Saver.scr"));
    if (kind == QLatin1String("directory"))
        QVERIFY(QDir().mkpath(path));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const EngineResult r = runEngine(engineTemplatePath(),
                                     {path, QStringLiteral("--snapshot"), QStringLiteral("0"),
                                      env.file(QStringLiteral("x.png"))},
                                     10000);
    QVERIFY(!r.crashed);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(path.toLocal8Bit()), r.err.constData());
    QCOMPARE(r.err.count("tessaloom-engine:"), 1);
}

void TestEngineContainer::fileCutAfterOpening()
{
    // The container is replaced in place (cut short) while the screensaver
    // runs: what it reads later is missing, and it says so instead of
    // faulting on memory the file no longer backs.
    TestEnvironment env;
    fullContainer(env);
    const QString path = env.file(QStringLiteral("Full.scr"));
    engine::TContainer c;
    QVERIFY2(c.open(path), qPrintable(c.errorMessage()));
    QVERIFY(QFile::resize(path, 0));
    QVERIFY(c.bytes(c.tracks()[0]).isEmpty());
    engine::TEngineDesign d;
    QString error;
    QVERIFY(!engine::loadEngineDesign(c, &d, &error));
    QVERIFY2(error.contains(QLatin1String("the logo")), qPrintable(error));
    // A track is read in place: what it would play is the file's part, now gone.
    const TMediaSource track = engine::mediaSource(c, c.tracks()[0]);
    QCOMPARE(track.path, path);
    QFile cut(path);
    QVERIFY(cut.open(QIODevice::ReadOnly));
    QVERIFY(cut.size() < track.offset + track.length);
}

void TestEngineContainer::keysIgnoreCaseFirstMatchCounts()
{
    // Keys are found as in the design list: any letter case, first line wins.
    TestEnvironment env;
    QByteArray scr = fullContainer(env);
    const qint64 bg0 = indexValue(scr, QStringLiteral("BgPointer0"));
    QByteArray index = scr.mid(540000, 2000);
    index.truncate(index.indexOf('\0'));
    index.replace("BgPointer0=", "bgpointer0=");
    index += "BgPointer0=1\r\nIMAGEPOINTER=1\r\n";
    index.append(QByteArray(2000 - index.size(), '\0'));
    scr.replace(540000, 2000, index);
    QByteArray design = scr.mid(542000, 8000);
    design.truncate(design.indexOf('\0'));
    design += "bgenabled=false\r\nBGIMGCOUNT=0\r\n";
    design.append(QByteArray(8000 - design.size(), '\0'));
    scr.replace(542000, 8000, design);
    engine::TContainer c;
    QVERIFY2(c.openData(scr), qPrintable(c.errorMessage()));
    QCOMPARE(int(c.backgrounds().size()), 2);
    QCOMPARE(c.backgrounds()[0].offset, bg0);
    QCOMPARE(c.logo().offset, qint64(550000));
}

QTEST_GUILESS_MAIN(TestEngineContainer)
#include "tst_enginecontainer.moc"
