// Clips made playable for the target at build time: which clips each system
// plays as they are, what the probe reads from a clip, a clip converted for
// Linux (VP9 in WebM) and for Windows (H.264 in MP4), turned, scaled and
// without its sound, kept in the cache so that a second build converts
// nothing, and the command line opening such a design loads no media
// library; AVI designs build byte for byte as before; a cancelled or failed
// conversion leaves no target and no cache entry.
#include "app/configform.h"
#include "design/designlistwriter.h"
#include "distribute/buildservice.h"
#include "distribute/clipconversion.h"
#include "distribute/conversionstep.h"
#include "distribute/distributepage.h"
#include "distribute/scratchfolder.h"
#include "formats/clipbaseline.h"
#include "formats/containerlayout.h"
#include "media/clipprobe.h"
#include "media/videoclip.h"
#include "platform/errors.h"
#include "platform/scratchmark.h"
#include "platform/systemdir.h"
#include "tests/buildfixture.h"
#include "tests/progresswatch.h"
#include "tests/scripteddialogs.h"
#include "tests/testsupport.h"

#include <QDir>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QtEndian>
#include <QtTest>

#include <functional>

using namespace tlm;
using namespace tlm::test;

Q_DECLARE_METATYPE(tlm::clip::Container)
Q_DECLARE_METATYPE(tlm::clip::Codec)
Q_DECLARE_METATYPE(tlm::clip::System)
Q_DECLARE_METATYPE(tlm::TargetSystem)

namespace {

enum class ClipKind { H264Mp4, HevcMp4, Vp9WebM, H264Mkv, TheoraOgg };

// A short clip of GStreamer's test pattern (its colour bars: every side and
// corner differs, so a turn shows), encoded as `kind`, optionally with a
// sound track.
QString makeClip(const QString& path, ClipKind kind, int width, int height, int frames,
                 bool withSound = false)
{
    QStringList encode;
    QString muxer;
    switch (kind) {
    case ClipKind::H264Mp4:
        encode = {"x264enc", "!", "h264parse"};
        muxer = "mp4mux";
        break;
    case ClipKind::HevcMp4:
        encode = {"x265enc", "!", "h265parse"};
        muxer = "mp4mux";
        break;
    case ClipKind::Vp9WebM:
        encode = {"vp9enc", "deadline=1"};
        muxer = "webmmux";
        break;
    case ClipKind::H264Mkv:
        encode = {"x264enc", "!", "h264parse"};
        muxer = "matroskamux";
        break;
    case ClipKind::TheoraOgg:
        encode = {"theoraenc"};
        muxer = "oggmux";
        break;
    }
    QStringList args{
        "-q",
        muxer,
        "name=mux",
        "!",
        "filesink",
        "location=" + path,
        "videotestsrc",
        QStringLiteral("num-buffers=%1").arg(frames),
        "!",
        QStringLiteral("video/x-raw,width=%1,height=%2,framerate=25/1").arg(width).arg(height),
        "!",
        "videoconvert",
        "!"};
    args << encode << "!"
         << "mux.";
    if (withSound)
        args << "audiotestsrc" << QStringLiteral("num-buffers=%1").arg(frames * 441 / 250 + 1)
             << "!"
             << "audioconvert"
             << "!" << (kind == ClipKind::H264Mp4 ? "voaacenc" : "vorbisenc") << "!"
             << "mux.";
    const ProcessRun run = runProcess(QStringLiteral("gst-launch-1.0"), args);
    if (run.exitCode != 0 || QFileInfo(path).size() == 0) {
        qWarning("gst-launch-1.0 made no %s: %s", qPrintable(path), run.err.constData());
        return {};
    }
    return path;
}

// The first track's matrix in an MP4 file set to a quarter turn clockwise,
// as phones record a portrait clip.
bool turnQuarter(const QString& path)
{
    QByteArray bytes = readFile(path);
    const qsizetype tkhd = bytes.indexOf("tkhd");
    if (tkhd < 0 || bytes.at(tkhd + 4) != 0)
        return false;
    const quint32 matrix[9] = {0, 0x10000, 0, 0xffff0000, 0, 0, 0, 0, 0x40000000};
    for (int i = 0; i < 9; ++i)
        qToBigEndian(matrix[i], bytes.data() + tkhd + 44 + i * 4);
    return writeFile(path, bytes);
}

// The clip entry of a built container, as its index records it.
QByteArray clipBytes(const QByteArray& container, qint64* offset = nullptr)
{
    return indexedEntry(container, "VideoPointer", "VideoCount", offset);
}

// The first frame of a clip, decoded by the engine's own player.
QImage firstFrame(const TMediaSource& source)
{
    TVideoClip clip;
    try {
        clip.open(source);
    } catch (const TError& e) {
        qWarning("%s", qPrintable(e.message()));
        return {};
    }
    qint64 pts = 0;
    if (!clip.peek(-1, &pts))
        return {};
    return clip.take().convertToFormat(QImage::Format_RGB32);
}

// The mean difference of two pictures' channels, 0 to 255; 255 when their
// sizes differ.
double meanDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 255;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum +=
                qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

TDesignModel clipDesign(const QString& clip, int shownWidth = 320, int shownHeight = 240)
{
    TDesignModel m;
    m.setScreensaverType(ScreensaverType::Video);
    m.VideoFile = clip;
    m.HSize = shownWidth;
    m.VSize = shownHeight;
    return m;
}

// A design file showing `clip`, and a stand-in engine for the program to
// build it with.
QString designFile(const QString& clip, const QString& name)
{
    TDesignList list;
    writeDesignList(clipDesign(clip), list);
    const QString design = QDir(QFileInfo(clip).path()).filePath(name);
    list.saveToFile(design);
    writeFile(systemFilePath(QStringLiteral("entlm.dll")), QByteArray(1000, 'e'));
    return design;
}

QStringList cacheEntries()
{
    return QDir(clipCacheFolder()).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

class TestClipConversion : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void baseline_data();
    void baseline();
    void convertedSize_data();
    void convertedSize();
    void containerSniffed_data();
    void containerSniffed();
    void probed_data();
    void probed();
    void convertedForTarget_data();
    void convertedForTarget();
    void playableClipsKept_data();
    void playableClipsKept();
    void aviBuildsAsBefore();
    void turnedAndScaled();
    void cancelledConversionLeavesNothing();
    void damagedClipRefused_data();
    void damagedClipRefused();
    void commandLineSaysWhatItConverts();
    void cachedClipOpensNoMediaLibrary();
    void distributePageShowsAndCancels();

private:
    QString clip(ClipKind kind, const QString& name, int width = 320, int height = 240,
                 int frames = 10, bool withSound = false);
    TestEnvironment m_env;
    int m_others = 0; // clips of content no other build made
};

QString TestClipConversion::clip(ClipKind kind, const QString& name, int width, int height,
                                 int frames, bool withSound)
{
    const QString path = m_env.file(name);
    if (QFileInfo::exists(path))
        return path;
    return makeClip(path, kind, width, height, frames, withSound);
}

void TestClipConversion::initTestCase()
{
    // The cache folder of this test only, for it and the programs it runs.
    qputenv("HOME", m_env.path().toLocal8Bit());
    qputenv("XDG_CACHE_HOME", m_env.file(QStringLiteral("cache")).toLocal8Bit());
    QVERIFY(clipCacheFolder().startsWith(m_env.path()));
    QVERIFY(!clip(ClipKind::H264Mp4, QStringLiteral("clip.mp4")).isEmpty());
}

void TestClipConversion::baseline_data()
{
    using clip::Codec;
    using clip::Container;
    using clip::System;
    QTest::addColumn<System>("system");
    QTest::addColumn<Container>("container");
    QTest::addColumn<Codec>("codec");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<bool>("decodes");
    QTest::addRow("linux avi h264") << System::Linux << Container::Avi << Codec::H264 << 0 << true;
    QTest::addRow("windows avi mjpeg")
        << System::Windows << Container::Avi << Codec::Mjpeg << 0 << true;
    QTest::addRow("linux webm vp9") << System::Linux << Container::WebM << Codec::Vp9 << 0 << true;
    QTest::addRow("linux mkv vp8")
        << System::Linux << Container::Matroska << Codec::Vp8 << 0 << true;
    QTest::addRow("linux ogg theora")
        << System::Linux << Container::Ogg << Codec::Theora << 0 << true;
    QTest::addRow("linux mp4 h264")
        << System::Linux << Container::QuickTime << Codec::H264 << 0 << false;
    QTest::addRow("linux mkv hevc")
        << System::Linux << Container::Matroska << Codec::Hevc << 0 << false;
    QTest::addRow("linux mkv av1")
        << System::Linux << Container::Matroska << Codec::Av1 << 0 << false;
    QTest::addRow("linux ts h264")
        << System::Linux << Container::MpegTs << Codec::H264 << 0 << false;
    QTest::addRow("linux turned webm")
        << System::Linux << Container::WebM << Codec::Vp9 << 90 << false;
    QTest::addRow("windows mp4 h264")
        << System::Windows << Container::QuickTime << Codec::H264 << 0 << true;
    QTest::addRow("windows turned mp4")
        << System::Windows << Container::QuickTime << Codec::H264 << 270 << false;
    QTest::addRow("windows mp4 hevc")
        << System::Windows << Container::QuickTime << Codec::Hevc << 0 << false;
    QTest::addRow("windows webm vp9")
        << System::Windows << Container::WebM << Codec::Vp9 << 0 << false;
    QTest::addRow("windows mkv h264")
        << System::Windows << Container::Matroska << Codec::H264 << 0 << false;
}

void TestClipConversion::baseline()
{
    QFETCH(clip::System, system);
    QFETCH(clip::Container, container);
    QFETCH(clip::Codec, codec);
    QFETCH(int, rotation);
    QFETCH(bool, decodes);
    clip::ClipFacts facts;
    facts.container = container;
    facts.codec = codec;
    facts.width = 640;
    facts.height = 480;
    facts.rotation = rotation;
    QCOMPARE(clip::decodes(system, facts), decodes);
}

void TestClipConversion::convertedSize_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<QSize>("converted");
    QTest::addRow("small kept") << QSize(320, 240) << 0 << QSize(320, 240) << QSize(320, 240);
    QTest::addRow("odd sides even") << QSize(321, 239) << 0 << QSize(320, 240) << QSize(320, 238);
    QTest::addRow("4k to full hd")
        << QSize(3840, 2160) << 0 << QSize(640, 360) << QSize(1920, 1080);
    QTest::addRow("portrait 4k") << QSize(2160, 3840) << 0 << QSize(640, 360) << QSize(608, 1080);
    QTest::addRow("turned") << QSize(1920, 1080) << 90 << QSize(320, 240) << QSize(608, 1080);
    QTest::addRow("half turn") << QSize(640, 480) << 180 << QSize(320, 240) << QSize(640, 480);
    QTest::addRow("shown larger") << QSize(3840, 2160) << 0 << QSize(2560, 1440)
                                  << QSize(2560, 1440);
    QTest::addRow("never enlarged") << QSize(640, 480) << 0 << QSize(2560, 1440) << QSize(640, 480);
    QTest::addRow("wide") << QSize(4000, 1000) << 0 << QSize(320, 240) << QSize(1920, 480);
}

void TestClipConversion::convertedSize()
{
    QFETCH(QSize, source);
    QFETCH(int, rotation);
    QFETCH(QSize, shown);
    QFETCH(QSize, converted);
    const clip::FrameSize f = clip::convertedSize(source.width(), source.height(), rotation,
                                                  shown.width(), shown.height());
    QCOMPARE(QSize(f.width, f.height), converted);
}

void TestClipConversion::containerSniffed_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<clip::Container>("container");
    QTest::addRow("avi") << QByteArray("RIFF\x10\0\0\0AVI LIST", 16) << clip::Container::Avi;
    QTest::addRow("wav is no clip")
        << QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16) << clip::Container::Unknown;
    QTest::addRow("mp4") << QByteArray("\0\0\0\x20"
                                       "ftypisom",
                                       12)
                         << clip::Container::QuickTime;
    QTest::addRow("mov") << QByteArray("\0\0\0\x08wide", 8) << clip::Container::QuickTime;
    QTest::addRow("webm") << QByteArray("\x1a\x45\xdf\xa3\x9f\x42\x86\x81\x01\x42\x82\x84webm", 16)
                          << clip::Container::WebM;
    QTest::addRow("mkv") << QByteArray("\x1a\x45\xdf\xa3\x9f\x42\x86\x81\x01\x42\x82\x88matroska",
                                       20)
                         << clip::Container::Matroska;
    QTest::addRow("ogg") << QByteArray("OggS\0\x02", 6) << clip::Container::Ogg;
    QByteArray ts(400, '\0');
    ts[0] = 0x47;
    ts[188] = 0x47;
    QTest::addRow("ts") << ts << clip::Container::MpegTs;
    QTest::addRow("short") << QByteArray("RIFF", 4) << clip::Container::Unknown;
}

void TestClipConversion::containerSniffed()
{
    QFETCH(QByteArray, head);
    QFETCH(clip::Container, container);
    QCOMPARE(
        clip::containerOf(reinterpret_cast<const unsigned char*>(head.constData()), head.size()),
        container);
}

void TestClipConversion::probed_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<clip::Container>("container");
    QTest::addColumn<clip::Codec>("codec");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<bool>("sound");
    QTest::addRow("h264 mp4") << clip(ClipKind::H264Mp4, "clip.mp4") << clip::Container::QuickTime
                              << clip::Codec::H264 << QSize(320, 240) << 0 << false;
    QTest::addRow("hevc mp4") << clip(ClipKind::HevcMp4, "hevc.mp4", 256, 144)
                              << clip::Container::QuickTime << clip::Codec::Hevc << QSize(256, 144)
                              << 0 << false;
    QTest::addRow("vp9 webm") << clip(ClipKind::Vp9WebM, "clip.webm", 176, 144)
                              << clip::Container::WebM << clip::Codec::Vp9 << QSize(176, 144) << 0
                              << false;
    QTest::addRow("theora ogg") << clip(ClipKind::TheoraOgg, "clip.ogv", 160, 120)
                                << clip::Container::Ogg << clip::Codec::Theora << QSize(160, 120)
                                << 0 << false;
    QTest::addRow("with sound") << clip(ClipKind::H264Mp4, "sound.mp4", 320, 240, 10, true)
                                << clip::Container::QuickTime << clip::Codec::H264
                                << QSize(320, 240) << 0 << true;
    const QString turned = m_env.file(QStringLiteral("portrait.mp4"));
    if (!QFileInfo::exists(turned))
        QVERIFY(QFile::copy(clip(ClipKind::H264Mp4, "clip.mp4"), turned) && turnQuarter(turned));
    QTest::addRow("turned") << turned << clip::Container::QuickTime << clip::Codec::H264
                            << QSize(320, 240) << 90 << false;
    const QString avi = m_env.file(QStringLiteral("clip.avi"));
    writeAvi(avi, 64, 48, 5, 25, AviCodec::Mjpeg);
    QTest::addRow("mjpeg avi") << avi << clip::Container::Avi << clip::Codec::Mjpeg << QSize(64, 48)
                               << 0 << false;
}

void TestClipConversion::probed()
{
    QFETCH(QString, path);
    QFETCH(clip::Container, container);
    QFETCH(clip::Codec, codec);
    QFETCH(QSize, size);
    QFETCH(int, rotation);
    QFETCH(bool, sound);
    QVERIFY(!path.isEmpty());
    const clip::ClipFacts facts = probeClip(path);
    QCOMPARE(facts.container, container);
    QCOMPARE(facts.codec, codec);
    QCOMPARE(QSize(facts.width, facts.height), size);
    QCOMPARE(facts.rotation, rotation);
    QCOMPARE(facts.soundTrack, sound);
}

void TestClipConversion::convertedForTarget_data()
{
    QTest::addColumn<TargetSystem>("system");
    QTest::addColumn<QString>("source");
    QTest::addColumn<clip::Container>("container");
    QTest::addColumn<clip::Codec>("codec");
    QTest::addRow("h264 mp4 for linux")
        << TargetSystem::Linux << clip(ClipKind::H264Mp4, "clip.mp4") << clip::Container::WebM
        << clip::Codec::Vp9;
    QTest::addRow("hevc mp4 for linux")
        << TargetSystem::Linux << clip(ClipKind::HevcMp4, "hevc.mp4", 256, 144)
        << clip::Container::WebM << clip::Codec::Vp9;
    QTest::addRow("mp4 with sound for linux")
        << TargetSystem::Linux << clip(ClipKind::H264Mp4, "sound.mp4", 320, 240, 10, true)
        << clip::Container::WebM << clip::Codec::Vp9;
    QTest::addRow("vp9 webm for windows")
        << TargetSystem::Windows << clip(ClipKind::Vp9WebM, "clip.webm", 176, 144)
        << clip::Container::QuickTime << clip::Codec::H264;
    QTest::addRow("h264 mkv for windows")
        << TargetSystem::Windows << clip(ClipKind::H264Mkv, "clip.mkv", 320, 240, 10, true)
        << clip::Container::QuickTime << clip::Codec::H264;
}

void TestClipConversion::convertedForTarget()
{
    QFETCH(TargetSystem, system);
    QFETCH(QString, source);
    QFETCH(clip::Container, container);
    QFETCH(clip::Codec, codec);
    QVERIFY(!source.isEmpty());
    const clip::ClipFacts sourceFacts = probeClip(source);
    const TDesignModel model = clipDesign(source);
    const QString target = m_env.file(QStringLiteral("converted.scr"));
    QFile::remove(target);
    QList<int> percents;
    const ServiceBuild b = buildFor(m_env, model, system, target, [&](int percent) {
        percents << percent;
        return true;
    });
    QVERIFY2(b.result.ok(), qPrintable(b.result.message));
    QCOMPARE(b.steps,
             QStringList{QStringLiteral("Converting %1").arg(QFileInfo(source).fileName())});
    QCOMPARE(percents.first(), 0);
    QCOMPARE(percents.last(), 100);
    QVERIFY(std::is_sorted(percents.begin(), percents.end()));
    // The design block still names the file the user chose.
    QVERIFY(b.container.mid(container::kDesignOffset, container::kDesignRoom)
                .contains(QFile::encodeName(source)));

    // The entry is the target's kind, at the source's size, without sound.
    qint64 offset = 0;
    const QByteArray entry = clipBytes(b.container, &offset);
    const QString entryFile =
        m_env.file(QStringLiteral("entry.") +
                   QLatin1String(container == clip::Container::WebM ? "webm" : "mp4"));
    QVERIFY(writeFile(entryFile, entry));
    const clip::ClipFacts facts = probeClip(entryFile);
    QCOMPARE(facts.container, container);
    QCOMPARE(facts.codec, codec);
    QCOMPARE(QSize(facts.width, facts.height), QSize(sourceFacts.width, sourceFacts.height));
    QCOMPARE(facts.rotation, 0);
    QVERIFY(!facts.soundTrack);
    QVERIFY(clip::decodes(
        system == TargetSystem::Linux ? clip::System::Linux : clip::System::Windows, facts));

    // Played from the container as the engine plays it, its first frame is
    // the source's, within what lossy coding changes.
    const QImage shown = firstFrame(TMediaSource{target, offset, entry.size(), {}});
    const QImage original = firstFrame(TMediaSource::file(source));
    const double difference = meanDifference(shown, original);
    QVERIFY2(difference < 4.0, qPrintable(QString::number(difference)));

    // One cache entry, and no part of a conversion.
    const QStringList entries = cacheEntries();
    QVERIFY2(entries.size() >= 1, qPrintable(entries.join(' ')));
    for (const QString& name : entries)
        QVERIFY2(!name.contains(QLatin1String(".part")), qPrintable(name));

    // Built again, the clip comes from the cache: no conversion is reported.
    QFile::remove(target);
    const ServiceBuild again = buildFor(m_env, model, system, target);
    QVERIFY2(again.result.ok(), qPrintable(again.result.message));
    QCOMPARE(again.steps, QStringList());
    QCOMPARE(again.container, b.container);
    QCOMPARE(cacheEntries(), entries);

    // The same content under another name comes from the cache; changed
    // under that name, it is converted again.
    const QString changed = m_env.file(QStringLiteral("changed-") + QFileInfo(source).fileName());
    QVERIFY(QFile::copy(source, changed));
    TDesignModel changedModel = clipDesign(changed);
    QVERIFY(buildFor(m_env, changedModel, system, target).steps.isEmpty());
    ++m_others;
    const QString other =
        clip(ClipKind::H264Mkv, QStringLiteral("other%1.mkv").arg(m_others), 64, 48, 2 + m_others);
    QVERIFY(writeFile(changed, readFile(other)));
    const ServiceBuild rebuilt = buildFor(m_env, changedModel, system, target);
    QVERIFY2(rebuilt.result.ok(), qPrintable(rebuilt.result.message));
    QCOMPARE(rebuilt.steps.size(), 1);
    QVERIFY(writeFile(m_env.file(QStringLiteral("other-entry")), clipBytes(rebuilt.container)));
    QCOMPARE(probeClip(m_env.file(QStringLiteral("other-entry"))).width, 64);
}

void TestClipConversion::playableClipsKept_data()
{
    QTest::addColumn<TargetSystem>("system");
    QTest::addColumn<QString>("source");
    QTest::addRow("webm for linux")
        << TargetSystem::Linux << clip(ClipKind::Vp9WebM, "clip.webm", 176, 144);
    QTest::addRow("ogg for linux")
        << TargetSystem::Linux << clip(ClipKind::TheoraOgg, "clip.ogv", 160, 120);
    QTest::addRow("mp4 for windows")
        << TargetSystem::Windows << clip(ClipKind::H264Mp4, "clip.mp4");
    QTest::addRow("mp4 with sound for windows")
        << TargetSystem::Windows << clip(ClipKind::H264Mp4, "sound.mp4", 320, 240, 10, true);
}

void TestClipConversion::playableClipsKept()
{
    QFETCH(TargetSystem, system);
    QFETCH(QString, source);
    QVERIFY(!source.isEmpty());
    const QStringList before = cacheEntries();
    const QString target = m_env.file(QStringLiteral("kept.scr"));
    const ServiceBuild b = buildFor(m_env, clipDesign(source), system, target);
    QVERIFY2(b.result.ok(), qPrintable(b.result.message));
    QCOMPARE(b.steps, QStringList());
    QCOMPARE(clipBytes(b.container), readFile(source));
    QCOMPARE(cacheEntries(), before);
}

void TestClipConversion::aviBuildsAsBefore()
{
    // Every AVI is stored as it is for both systems, whatever it holds, as
    // is a file of no known container, in a container laid out as before.
    const QList<QString> avis{
        writeAvi(m_env.file(QStringLiteral("raw.avi")), 32, 24, 5, 25, AviCodec::Rgb24),
        writeAvi(m_env.file(QStringLiteral("mjpeg.avi")), 64, 48, 5, 25, AviCodec::Mjpeg),
        writeAvi(m_env.file(QStringLiteral("rle.avi")), 40, 30, 5, 25, AviCodec::Rle8),
        // Bytes of no container known here, stored as every clip once was.
        m_env.file(QStringLiteral("unknown.avi"))};
    QByteArray unknown(5000, '\0');
    for (int i = 0; i < unknown.size(); ++i)
        unknown[i] = char(i * 37 % 251);
    QVERIFY(writeFile(avis.last(), unknown));
    const QStringList before = cacheEntries();
    for (const QString& avi : avis) {
        for (TargetSystem system : {TargetSystem::Linux, TargetSystem::Windows}) {
            const TDesignModel model = clipDesign(avi);
            const QString target = m_env.file(QStringLiteral("avi.scr"));
            const ServiceBuild b = buildFor(m_env, model, system, target);
            QVERIFY2(b.result.ok(), qPrintable(b.result.message));
            QCOMPARE(b.steps, QStringList());
            // Laid out by hand: the stand-in engine, the design list the
            // build was given, the clip as the only entry.
            const QByteArray clip = readFile(avi);
            TDesignList list;
            writeDesignList(model, list);
            const QStringList index{QStringLiteral("VideoCount=%1").arg(clip.size()),
                                    QStringLiteral("VideoPointer=550000")};
            QCOMPARE(b.container,
                     expectedContainer(QByteArray(1000, 'e'), index, list.lines(), clip));
        }
    }
    QCOMPARE(cacheEntries(), before);
}

void TestClipConversion::turnedAndScaled()
{
    // A portrait phone clip: shown upright on both systems, even where its
    // codec plays as it is.
    const QString turned = m_env.file(QStringLiteral("phone.mp4"));
    QVERIFY(QFile::copy(clip(ClipKind::H264Mp4, "clip.mp4"), turned) && turnQuarter(turned));
    QImage upright = firstFrame(TMediaSource::file(clip(ClipKind::H264Mp4, "clip.mp4")));
    QVERIFY(!upright.isNull());
    upright = upright.transformed(QTransform().rotate(90));
    for (TargetSystem system : {TargetSystem::Linux, TargetSystem::Windows}) {
        const QString target = m_env.file(QStringLiteral("phone.scr"));
        const ServiceBuild b = buildFor(m_env, clipDesign(turned, 240, 320), system, target);
        QVERIFY2(b.result.ok(), qPrintable(b.result.message));
        QCOMPARE(b.steps, QStringList{QStringLiteral("Converting phone.mp4")});
        qint64 offset = 0;
        const QByteArray entry = clipBytes(b.container, &offset);
        QVERIFY(writeFile(m_env.file(QStringLiteral("phone-entry")), entry));
        const clip::ClipFacts facts = probeClip(m_env.file(QStringLiteral("phone-entry")));
        QCOMPARE(QSize(facts.width, facts.height), QSize(240, 320));
        QCOMPARE(facts.rotation, 0);
        const double difference =
            meanDifference(firstFrame(TMediaSource{target, offset, entry.size(), {}}), upright);
        QVERIFY2(difference < 4.0, qPrintable(QString::number(difference)));
    }

    // A clip larger than full HD is scaled to fit it.
    const QString large = clip(ClipKind::H264Mp4, "large.mp4", 2400, 1200, 3);
    QVERIFY(!large.isEmpty());
    const QString target = m_env.file(QStringLiteral("large.scr"));
    const ServiceBuild b =
        buildFor(m_env, clipDesign(large, 640, 320), TargetSystem::Linux, target);
    QVERIFY2(b.result.ok(), qPrintable(b.result.message));
    QVERIFY(writeFile(m_env.file(QStringLiteral("large-entry")), clipBytes(b.container)));
    const clip::ClipFacts facts = probeClip(m_env.file(QStringLiteral("large-entry")));
    QCOMPARE(QSize(facts.width, facts.height), QSize(1920, 960));
}

void TestClipConversion::cancelledConversionLeavesNothing()
{
    const QString target = m_env.file(QStringLiteral("cancelled.scr"));
    QVERIFY(writeFile(target, "older"));
    // Cancelled as it starts, and while it runs (at the latest at its end).
    for (int allowed : {0, 1}) {
        const QString source = clip(ClipKind::H264Mp4, QStringLiteral("cancel%1.mp4").arg(allowed),
                                    320, 240, 40 + allowed);
        QVERIFY(!source.isEmpty());
        const QStringList cacheBefore = cacheEntries();
        const QStringList scratchBefore = QDir(scratchDirectory()).entryList(QDir::Files);
        // What a killed conversion left (its process is gone) goes too;
        // what one still running writes stays.
        QVERIFY(QDir().mkpath(clipCacheFolder()));
        const QString killed =
            clipCacheFolder() + QStringLiteral("/0123-4567.webm.part-999999999-1");
        QVERIFY(writeFile(killed, "half"));
        const QString running =
            clipCacheFolder() + QStringLiteral("/89ab-cdef.webm.part-%1-%2")
                                    .arg(QCoreApplication::applicationPid())
                                    .arg(processStartTime(QCoreApplication::applicationPid()));
        QVERIFY(writeFile(running, "half"));
        int calls = 0;
        const ServiceBuild b = buildFor(m_env, clipDesign(source), TargetSystem::Linux, target,
                                        [&](int) { return calls++ < allowed; });
        QCOMPARE(b.result.error, BuildError::Cancelled);
        QVERIFY(!b.result.written);
        QCOMPARE(calls, allowed + 1);
        QCOMPARE(readFile(target), QByteArray("older"));
        QVERIFY(!QFileInfo::exists(killed));
        QVERIFY(QFile::remove(running));
        QCOMPARE(cacheEntries(), cacheBefore);
        QCOMPARE(QDir(scratchDirectory()).entryList(QDir::Files), scratchBefore);
    }
}

void TestClipConversion::damagedClipRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    const QByteArray whole = readFile(clip(ClipKind::H264Mp4, "clip.mp4"));
    QVERIFY(whole.size() > 4000);
    QTest::addRow("cut short") << whole.left(whole.size() / 3) << "cut.mp4";
    QByteArray noise = whole.left(32);
    noise.append(4000, '\x55');
    QTest::addRow("file type box and noise") << noise << "noise.mp4";
}

void TestClipConversion::damagedClipRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    const QString damaged = m_env.file(name);
    QVERIFY(writeFile(damaged, bytes));
    for (TargetSystem system : {TargetSystem::Linux, TargetSystem::Windows}) {
        const QString target = m_env.file(QStringLiteral("damaged.scr"));
        QFile::remove(target);
        const QStringList before = cacheEntries();
        const ServiceBuild b = buildFor(m_env, clipDesign(damaged), system, target);
        QCOMPARE(b.result.error, BuildError::Failed);
        QVERIFY2(b.result.message.startsWith(damaged + QStringLiteral(": the clip cannot be read")),
                 qPrintable(b.result.message));
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(cacheEntries(), before);
    }
}

void TestClipConversion::commandLineSaysWhatItConverts()
{
    const QString source = clip(ClipKind::H264Mp4, "cli.mp4", 192, 108);
    QVERIFY(!source.isEmpty());
    const QString design = designFile(source, QStringLiteral("clip.tlm"));
    const QString out = m_env.file(QStringLiteral("cli.scr"));
    for (int run = 0; run < 2; ++run) {
        QFile::remove(out);
        const ProcessRun r = runProcess(QStringLiteral(TESSALOOM_EXECUTABLE),
                                        {QStringLiteral("build"), design, QStringLiteral("--scr"),
                                         out, QStringLiteral("--plain"), QStringLiteral("--for"),
                                         QStringLiteral("linux")});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        // The second run takes the first one's conversion from the cache.
        QCOMPARE(r.err.count("tessaloom: Converting cli.mp4\n"), run == 0 ? 1 : 0);
        QVERIFY(writeFile(m_env.file(QStringLiteral("cli-entry")), clipBytes(readFile(out))));
        QCOMPARE(probeClip(m_env.file(QStringLiteral("cli-entry"))).codec, clip::Codec::Vp9);
    }
}

void TestClipConversion::cachedClipOpensNoMediaLibrary()
{
    const QString source = clip(ClipKind::H264Mp4, "opened.mp4", 160, 90, 12);
    QVERIFY(!source.isEmpty());
    const QString design = designFile(source, QStringLiteral("opened.tlm"));
    const QString out = m_env.file(QStringLiteral("opened.scr"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The dynamic loader names every library it loads on standard error.
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    // The cache the program keeps, seen from here.
    const QString testName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("tessaloom"));
    const auto restoreName =
        qScopeGuard([&testName] { QCoreApplication::setApplicationName(testName); });
    // The program's cache folder is this test's.
    env.insert(QStringLiteral("XDG_CACHE_HOME"),
               QFileInfo(QFileInfo(clipCacheFolder()).path()).path());
    QByteArray firstClip;
    // Each run: whether the clip's opening check loads GStreamer.
    const auto build = [&](bool checked) {
        QFile::remove(out);
        const ProcessRun r = runProcess(QStringLiteral(TESSALOOM_EXECUTABLE),
                                        {QStringLiteral("build"), design, QStringLiteral("--scr"),
                                         out, QStringLiteral("--plain")},
                                        env);
        QVERIFY2(r.exitCode == 0, r.err.right(2000).constData());
        QCOMPARE(r.err.contains("libgstreamer-1.0"), checked);
        const QByteArray entry = clipBytes(readFile(out));
        QVERIFY(!entry.isEmpty());
        if (firstClip.isEmpty())
            firstClip = entry;
        QCOMPARE(entry, firstClip);
    };
    QVERIFY(!clipConvertedBefore(source));
    build(true);
    QVERIFY(clipConvertedBefore(source));
    // The file as it stands was converted whole: nothing opens it again.
    build(false);
    // A file changed since is checked again, and its unchanged content
    // still comes from the cache.
    QFile file(source);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                             QFileDevice::FileModificationTime));
    file.close();
    QVERIFY(!clipConvertedBefore(source));
    build(true);
    QVERIFY(clipConvertedBefore(source));
    // A conversion cut short proves nothing.
    const QString entry = clipCacheFolder() + QLatin1Char('/') +
                          QDir(clipCacheFolder())
                              .entryList({QStringLiteral("*.webm")}, QDir::Files)
                              .filter(QString::fromLatin1(fileContentHash(source).left(40)))
                              .value(0);
    QVERIFY(QFileInfo(entry).isFile());
    const QString part = entry + QStringLiteral(".part-%1-%2")
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(processStartTime(QCoreApplication::applicationPid()));
    QVERIFY(QFile::rename(entry, part));
    QVERIFY(!clipConvertedBefore(source));
    QVERIFY(QFile::rename(part, entry));
    QVERIFY(clipConvertedBefore(source));
}

void TestClipConversion::distributePageShowsAndCancels()
{
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(writeFile(systemFilePath(QStringLiteral("entlm.dll")), QByteArray(1000, 'e')));
    // A clip no build of this run converted yet.
    const QString source = clip(ClipKind::H264Mp4, "page.mp4", 320, 240, 30);
    QVERIFY(!source.isEmpty());
    form.distributePage()->setBuildTarget(TargetSystem::Linux);
    form.model().setScreensaverType(ScreensaverType::Video);
    form.model().VideoFile = source;
    dialogs->queueFile(writeBmp(m_env.file(QStringLiteral("config.bmp")), 279, 63, 24));
    test::child<QPushButton>(form.distributePage(), "ConfigBitmapLoad")->click();
    QCOMPARE(dialogs->messageTexts(), QStringList());

    // The progress window is watched while the build runs in its handler.
    const QString target = m_env.file(QStringLiteral("page.scr"));
    QFile::remove(target);
    for (bool cancelling : {true, false}) {
        dialogs->clear();
        const QStringList before = cacheEntries();
        dialogs->queueFile(target);
        const ProgressShown shown = clickWatchingProgress(
            &form, test::child<QPushButton>(form.distributePage(), "SaveScrBtn"), cancelling);
        QCOMPARE(shown.labels, QStringList{QStringLiteral("Converting page.mp4")});
        QVERIFY(shown.closed);
        // A cancel is the user's choice: no message, nothing written.
        QCOMPARE(dialogs->messageTexts(), QStringList());
        if (cancelling) {
            QVERIFY(!QFileInfo::exists(target));
            QCOMPARE(cacheEntries(), before);
        } else {
            QVERIFY(
                writeFile(m_env.file(QStringLiteral("page-entry")), clipBytes(readFile(target))));
            QCOMPARE(probeClip(m_env.file(QStringLiteral("page-entry"))).codec, clip::Codec::Vp9);
        }
    }
}

QTEST_MAIN(TestClipConversion)

#include "tst_clipconversion.moc"
