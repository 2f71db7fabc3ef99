// Compressed sounds in the playlist (MP3, Ogg Vorbis, Opus, FLAC, AAC):
// told apart by content, measured, taken and refused by the Audio page,
// kept through the design list, and converted by a build for a system that
// cannot decode them; a WAV and MIDI design builds as it always did.
#include "app/configform.h"
#include "app/filepage.h"
#include "design/designfilechecks.h"
#include "design/designlistreader.h"
#include "design/designlistwriter.h"
#include "distribute/buildservice.h"
#include "distribute/distributepage.h"
#include "distribute/scratchfolder.h"
#include "distribute/soundconversion.h"
#include "editor/audiopage.h"
#include "editor/tmediaplayer.h"
#include "editor/tsimplecombobox.h"
#include "formats/containerlayout.h"
#include "formats/soundbaseline.h"
#include "media/soundplayer.h"
#include "platform/audio/audioplayer.h"
#include "platform/errors.h"
#include "platform/systemdir.h"
#include "tests/buildfixture.h"
#include "tests/progresswatch.h"
#include "tests/scripteddialogs.h"
#include "tests/testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

using namespace tlm;
using namespace tlm::test;

Q_DECLARE_METATYPE(tlm::test::SoundCodec)
Q_DECLARE_METATYPE(tlm::sound::Encoding)
Q_DECLARE_METATYPE(tlm::TargetSystem)

namespace {

const QString kOpenFailed = QStringLiteral("Audio file is missing or off wrong type");

QString fixtureName(SoundCodec codec)
{
    switch (codec) {
    case SoundCodec::Mp3:
        return QStringLiteral("song.mp3");
    case SoundCodec::Opus:
        return QStringLiteral("song.opus");
    case SoundCodec::Vorbis:
        return QStringLiteral("song.ogg");
    case SoundCodec::Flac:
        return QStringLiteral("song.flac");
    case SoundCodec::M4a:
        return QStringLiteral("song.m4a");
    case SoundCodec::Adts:
        return QStringLiteral("song.aac");
    }
    return {};
}

// The entry of track `track` in a built container, as its index records it.
QByteArray trackBytes(const QByteArray& container, int track)
{
    return indexedEntry(container, "AudioPointer" + QByteArray::number(track),
                        "AudioCount" + QByteArray::number(track));
}

sound::Encoding encodingOfBytes(const QByteArray& bytes)
{
    return sound::encodingOf(reinterpret_cast<const unsigned char*>(bytes.constData()),
                             qMin<qint64>(bytes.size(), sound::kSniffBytes));
}

// Plays `bytes` to the end through the engine's own sound player (the fake
// sink makes it silent): empty when it played, else the cause.
QString playToEnd(const QString& containerPath, qint64 offset, qint64 length)
{
    TSoundPlayer player;
    try {
        player.open(TMediaSource{containerPath, offset, length, {}});
    } catch (const TError& e) {
        return e.message();
    }
    QSignalSpy completed(&player, &TSoundPlayer::completed);
    player.play();
    if (!completed.wait(30000))
        return QStringLiteral("did not end");
    return player.errorString();
}

TDesignModel playlist(const QStringList& files)
{
    TDesignModel m;
    m.AudioEnabled = true;
    m.AudioNo = int(files.size());
    for (int i = 0; i < files.size(); ++i)
        m.Audio[size_t(i)].AudioFile = files[i];
    return m;
}

} // namespace

class TestCompressedSounds : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void toldByContent_data();
    void toldByContent();
    void headsTold_data();
    void headsTold();
    void baseline_data();
    void baseline();
    void measured_data();
    void measured();
    void refused_data();
    void refused();
    void pageTakesAndRefuses();
    void designListRoundTrip();
    void designerSavesAndRestores();
    void convertedForTarget_data();
    void convertedForTarget();
    void decodableTracksKept();
    void cancelledConversionWritesNothing();
    void failedConversionWritesNothing();
    void wavAndMidiBuildAsBefore();
    void distributePageShowsAndCancels();
    void commandLineSaysWhatItConverts();

private:
    QString fixture(SoundCodec codec, int ms = 1000);
    TestEnvironment m_env;
};

QString TestCompressedSounds::fixture(SoundCodec codec, int ms)
{
    const QString path = m_env.file(QString::number(ms) + fixtureName(codec));
    if (QFileInfo::exists(path))
        return path;
    return writeEncodedSound(path, ms, codec);
}

void TestCompressedSounds::initTestCase()
{
    for (SoundCodec codec : {SoundCodec::Mp3, SoundCodec::Opus, SoundCodec::Vorbis,
                             SoundCodec::Flac, SoundCodec::M4a, SoundCodec::Adts})
        QVERIFY2(!fixture(codec).isEmpty(), qPrintable(fixtureName(codec)));
}

void TestCompressedSounds::toldByContent_data()
{
    QTest::addColumn<SoundCodec>("codec");
    QTest::addColumn<sound::Encoding>("encoding");
    QTest::addRow("mp3") << SoundCodec::Mp3 << sound::Encoding::Mp3;
    QTest::addRow("opus") << SoundCodec::Opus << sound::Encoding::Opus;
    QTest::addRow("vorbis") << SoundCodec::Vorbis << sound::Encoding::Vorbis;
    QTest::addRow("flac") << SoundCodec::Flac << sound::Encoding::Flac;
    QTest::addRow("m4a") << SoundCodec::M4a << sound::Encoding::Aac;
    QTest::addRow("adts") << SoundCodec::Adts << sound::Encoding::Aac;
}

void TestCompressedSounds::toldByContent()
{
    QFETCH(SoundCodec, codec);
    QFETCH(sound::Encoding, encoding);
    QCOMPARE(soundEncodingOf(fixture(codec)), encoding);
    // A misleading name changes nothing.
    const QString renamed = m_env.file(QStringLiteral("renamed-%1.wav").arg(int(codec)));
    QVERIFY(writeFile(renamed, readFile(fixture(codec))));
    QCOMPARE(soundEncodingOf(renamed), encoding);
}

void TestCompressedSounds::headsTold_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<sound::Encoding>("encoding");
    const QByteArray id3("ID3\x03\0\0\0\0\0\x0a", 10);
    QTest::addRow("wav") << QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16) << sound::Encoding::Wav;
    QTest::addRow("avi") << QByteArray("RIFF\x10\0\0\0AVI LIST", 16) << sound::Encoding::Unknown;
    QTest::addRow("midi") << QByteArray("MThd\0\0\0\x06") << sound::Encoding::Midi;
    QTest::addRow("rmi") << QByteArray("RIFF\x10\0\0\0RMIDdata", 16) << sound::Encoding::Midi;
    QTest::addRow("id3 tag") << id3 << sound::Encoding::Mp3;
    QTest::addRow("mp3 frame") << QByteArray("\xff\xfb\x90\x64") << sound::Encoding::Mp3;
    QTest::addRow("mp2 frame") << QByteArray("\xff\xfd\x90\x64") << sound::Encoding::Unknown;
    QTest::addRow("adts frame") << QByteArray("\xff\xf1\x50\x80") << sound::Encoding::Aac;
    QTest::addRow("m4a") << QByteArray("\0\0\0\x18"
                                       "ftypM4A ",
                                       12)
                         << sound::Encoding::Aac;
    QTest::addRow("flac") << QByteArray("fLaC\0\0\0\x22") << sound::Encoding::Flac;
    QTest::addRow("ogg speex")
        << QByteArray("OggS\0\x02").append(22, '\0').append("\x01\x50Speex   ")
        << sound::Encoding::Unknown;
    QTest::addRow("ogg flac") << QByteArray("OggS\0\x02")
                                     .append(22, '\0')
                                     .append("\x7f"
                                             "FLAC")
                              << sound::Encoding::Flac;
    QTest::addRow("one byte") << QByteArray("\xff") << sound::Encoding::Unknown;
    QTest::addRow("nothing") << QByteArray() << sound::Encoding::Unknown;
}

void TestCompressedSounds::headsTold()
{
    QFETCH(QByteArray, head);
    QFETCH(sound::Encoding, encoding);
    QCOMPARE(encodingOfBytes(head), encoding);
}

void TestCompressedSounds::baseline_data()
{
    QTest::addColumn<sound::Encoding>("encoding");
    QTest::addColumn<bool>("linux");
    QTest::addColumn<bool>("windows");
    QTest::addRow("wav") << sound::Encoding::Wav << true << true;
    QTest::addRow("midi") << sound::Encoding::Midi << true << true;
    QTest::addRow("mp3") << sound::Encoding::Mp3 << true << true;
    QTest::addRow("vorbis") << sound::Encoding::Vorbis << true << false;
    QTest::addRow("opus") << sound::Encoding::Opus << true << false;
    QTest::addRow("flac") << sound::Encoding::Flac << true << false;
    QTest::addRow("aac") << sound::Encoding::Aac << false << true;
}

void TestCompressedSounds::baseline()
{
    QFETCH(sound::Encoding, encoding);
    QFETCH(bool, linux);
    QFETCH(bool, windows);
    QCOMPARE(sound::decodes(sound::System::Linux, encoding), linux);
    QCOMPARE(sound::decodes(sound::System::Windows, encoding), windows);
    // Each system's conversion is one it decodes.
    QVERIFY(sound::decodes(sound::System::Linux, sound::conversionFor(sound::System::Linux)));
    QVERIFY(sound::decodes(sound::System::Windows, sound::conversionFor(sound::System::Windows)));
    QVERIFY(!sound::needsConversion(sound::System::Linux, sound::Encoding::Unknown));
}

void TestCompressedSounds::measured_data()
{
    QTest::addColumn<SoundCodec>("codec");
    QTest::addColumn<int>("ms");
    QTest::addRow("mp3 1 s") << SoundCodec::Mp3 << 1000;
    QTest::addRow("mp3 2.5 s") << SoundCodec::Mp3 << 2500;
    QTest::addRow("opus") << SoundCodec::Opus << 1000;
    QTest::addRow("vorbis") << SoundCodec::Vorbis << 1000;
    QTest::addRow("flac") << SoundCodec::Flac << 1500;
    QTest::addRow("m4a") << SoundCodec::M4a << 1000;
    QTest::addRow("adts") << SoundCodec::Adts << 1000;
}

void TestCompressedSounds::measured()
{
    QFETCH(SoundCodec, codec);
    QFETCH(int, ms);
    const QString path = fixture(codec, ms);
    QVERIFY(!path.isEmpty());
    const qint64 length = measureSound(path);
    // Encoders pad to whole frames (MP3 1152 samples, AAC 1024) and trim
    // their priming: a few milliseconds under, at most 60 over.
    QVERIFY2(length >= ms - 10 && length <= ms + 60, qPrintable(QString::number(length)));
}

void TestCompressedSounds::refused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("keep"); // percent of the 2.5 s MP3 kept; -1 the text below
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("cause");
    QTest::addRow("zero-length mp3") << "empty.mp3" << 0 << QByteArray() << "";
    QTest::addRow("truncated mp3") << "cut.mp3" << 50 << QByteArray() << "cut short";
    QTest::addRow("text as ogg") << "text.ogg" << -1 << QByteArray("just some words\n") << "";
    QTest::addRow("ogg page without a stream")
        << "page.opus" << -1 << QByteArray("OggS").append(60, '\0') << "";
}

void TestCompressedSounds::refused()
{
    QFETCH(QString, name);
    QFETCH(int, keep);
    QFETCH(QByteArray, text);
    QFETCH(QString, cause);
    const QString path = m_env.file(name);
    const QByteArray mp3 = readFile(fixture(SoundCodec::Mp3, 2500));
    QVERIFY(writeFile(path, keep >= 0 ? mp3.left(mp3.size() * keep / 100) : text));
    try {
        measureSound(path);
        QFAIL("the file was measured");
    } catch (const TError& e) {
        QVERIFY2(e.message().contains(path), qPrintable(e.message()));
        QVERIFY2(e.message().contains(cause), qPrintable(e.message()));
    }
}

void TestCompressedSounds::pageTakesAndRefuses()
{
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    form.show();
    test::child<QTabWidget>(&form, "PageControl")->setCurrentWidget(form.audioPage());
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TAudioPage* page = form.audioPage();

    const QStringList taken{fixture(SoundCodec::Mp3, 2500), fixture(SoundCodec::Opus),
                            fixture(SoundCodec::M4a)};
    for (const QString& path : taken) {
        dialogs->queueFile(path);
        test::child<QPushButton>(page, "BtnChooseAudio")->click();
    }
    QCOMPARE(dialogs->messageTexts(), QStringList());
    QCOMPARE(test::child<TSimpleComboBox>(page, "AudioBox")->count(), 3);
    QCOMPARE(test::child<TSimpleComboBox>(page, "AudioBox")->itemText(0), taken[0]);
    QCOMPARE(form.model().AudioNo, 3);
    // The last one added is shown.
    const qint64 m4a = test::child<QLabel>(page, "LabelAudioLength")->text().toLongLong();
    QVERIFY2(m4a >= 990 && m4a <= 1060,
             qPrintable(test::child<QLabel>(page, "LabelAudioLength")->text()));

    // A cut-off file is refused with the cause as the details.
    const QString cut = m_env.file(QStringLiteral("page-cut.mp3"));
    const QByteArray whole = readFile(taken[0]);
    QVERIFY(writeFile(cut, whole.left(whole.size() / 2)));
    dialogs->queueFile(cut);
    test::child<QPushButton>(page, "BtnChooseAudio")->click();
    QCOMPARE(dialogs->messageTexts(), QStringList{kOpenFailed});
    QVERIFY2(dialogs->messages().last().detail.contains(QLatin1String("cut short")),
             qPrintable(dialogs->messages().last().detail));
    QCOMPARE(test::child<TSimpleComboBox>(page, "AudioBox")->count(), 3);
    QCOMPARE(form.model().AudioNo, 3);

    // The preview plays the compressed track to its end.
    test::child<TSimpleComboBox>(page, "AudioBox")->setCurrentRow(1);
    page->AudioBoxChange();
    TAudioPlayer& player = test::child<TMediaPlayer>(page, "AudioPlayer")->player();
    QCOMPARE(player.fileName(), taken[1]);
    QSignalSpy completed(&player, &TAudioPlayer::completed);
    player.play();
    QVERIFY(completed.wait(30000));
    QCOMPARE(player.errorString(), QString());
    QCOMPARE(player.position(), player.length());
}

void TestCompressedSounds::designListRoundTrip()
{
    const TDesignModel saved = playlist({fixture(SoundCodec::Mp3), fixture(SoundCodec::Vorbis),
                                         fixture(SoundCodec::Flac), fixture(SoundCodec::Adts)});
    TDesignModel withTimes = saved;
    withTimes.Audio[1].TimeBetweenTracks = 7;
    TDesignList list;
    writeDesignList(withTimes, list);
    TDesignModel read;
    readDesignList(list, read);
    QCOMPARE(read.AudioNo, 4);
    QVERIFY(read.AudioEnabled);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(read.Audio[size_t(i)].AudioFile, saved.Audio[size_t(i)].AudioFile);
    QCOMPARE(read.Audio[1].TimeBetweenTracks, 7);
    // Opening the design checks each track as the page would, without a
    // sound device.
    const DesignFileChecks checks = designFileChecks();
    for (int i = 0; i < 4; ++i)
        checks.sound(read.Audio[size_t(i)].AudioFile);
    TDesignList again;
    writeDesignList(read, again);
    QCOMPARE(again.toBytes(), list.toBytes());
}

void TestCompressedSounds::designerSavesAndRestores()
{
    ScopedScriptedDialogs dialogs;
    const QStringList files{fixture(SoundCodec::Opus), fixture(SoundCodec::Mp3, 2500),
                            fixture(SoundCodec::Flac, 1500)};
    const QString design = m_env.file(QStringLiteral("compressed.tlm"));
    {
        TConfigForm form;
        for (const QString& file : files) {
            dialogs->queueFile(file);
            test::child<QPushButton>(form.audioPage(), "BtnChooseAudio")->click();
        }
        test::child<QScrollBar>(form.audioPage(), "AudioTime")->setValue(12);
        dialogs->queueFile(design);
        form.filePage()->SaveFileBtnClick();
    }
    TConfigForm form;
    dialogs->queueFile(design);
    form.filePage()->LoadFileBtnClick();
    QCOMPARE(dialogs->messageTexts(), QStringList());
    const TDesignModel& m = form.model();
    QVERIFY(m.AudioEnabled);
    QCOMPARE(m.AudioNo, 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(m.Audio[size_t(i)].AudioFile, files[i]);
    QCOMPARE(m.Audio[2].TimeBetweenTracks, 12);
    // The first track is selected and measured.
    QCOMPARE(test::child<TSimpleComboBox>(form.audioPage(), "AudioBox")->currentRow(), 0);
    const qint64 opus =
        test::child<QLabel>(form.audioPage(), "LabelAudioLength")->text().toLongLong();
    QVERIFY2(opus >= 990 && opus <= 1060,
             qPrintable(test::child<QLabel>(form.audioPage(), "LabelAudioLength")->text()));
}

void TestCompressedSounds::convertedForTarget_data()
{
    QTest::addColumn<TargetSystem>("system");
    QTest::addColumn<SoundCodec>("codec");
    QTest::addColumn<sound::Encoding>("result");
    QTest::addRow("aac for linux")
        << TargetSystem::Linux << SoundCodec::M4a << sound::Encoding::Opus;
    QTest::addRow("adts for linux")
        << TargetSystem::Linux << SoundCodec::Adts << sound::Encoding::Opus;
    QTest::addRow("opus for windows")
        << TargetSystem::Windows << SoundCodec::Opus << sound::Encoding::Mp3;
    QTest::addRow("vorbis for windows")
        << TargetSystem::Windows << SoundCodec::Vorbis << sound::Encoding::Mp3;
    QTest::addRow("flac for windows")
        << TargetSystem::Windows << SoundCodec::Flac << sound::Encoding::Mp3;
}

void TestCompressedSounds::convertedForTarget()
{
    QFETCH(TargetSystem, system);
    QFETCH(SoundCodec, codec);
    QFETCH(sound::Encoding, result);
    const QString wav = writeWav(m_env.file(QStringLiteral("tone.wav")), 300);
    const TDesignModel model = playlist({fixture(codec), wav});
    const QString target = m_env.file(QStringLiteral("converted.scr"));
    QFile::remove(target);
    const ServiceBuild b = buildFor(m_env, model, system, target);
    QVERIFY2(b.result.ok(), qPrintable(b.result.message));
    QCOMPARE(
        b.steps,
        QStringList{QStringLiteral("Converting %1").arg(QFileInfo(fixture(codec)).fileName())});

    const QByteArray track = trackBytes(b.container, 0);
    QCOMPARE(encodingOfBytes(track), result);
    if (result == sound::Encoding::Opus)
        QVERIFY(track.startsWith("OggS") && track.left(100).contains("OpusHead"));
    else
        QVERIFY(track.startsWith("ID3") ||
                (quint8(track[0]) == 0xff && (quint8(track[1]) & 0xe0) == 0xe0));
    // The WAV track is carried as it is.
    QCOMPARE(trackBytes(b.container, 1), readFile(wav));
    // The design block still names the file the user chose.
    QVERIFY(b.container.mid(container::kDesignOffset, container::kDesignRoom)
                .contains(QFile::encodeName(fixture(codec))));

    // It decodes, as the engine plays it from the container, at its length.
    const qint64 offset = b.container.indexOf(track, container::kPayloadOffset);
    QCOMPARE(playToEnd(target, offset, track.size()), QString());
    const QString copy = m_env.file(QStringLiteral("converted-track"));
    QVERIFY(writeFile(copy, track));
    const qint64 length = measureSound(copy);
    // At least the source's own length (an AAC source of 1 s measures a few
    // milliseconds under, its encoder's priming trimmed).
    QVERIFY2(length >= measureSound(fixture(codec)) && length <= 1100,
             qPrintable(QString::number(length)));
    // No part of a conversion is left in the scratch folder.
    QCOMPARE(QDir(scratchDirectory()).entryList({QStringLiteral("*.part")}, QDir::Files),
             QStringList());

    // Built again, the design takes the conversion made before.
    QFile::remove(target);
    const ServiceBuild again = buildFor(m_env, model, system, target);
    QVERIFY2(again.result.ok(), qPrintable(again.result.message));
    QCOMPARE(again.steps, QStringList());
    QCOMPARE(again.container, b.container);
}

void TestCompressedSounds::decodableTracksKept()
{
    // MP3 plays on both; Opus and FLAC on Linux, AAC on Windows.
    struct Case {
        TargetSystem system;
        QStringList files;
    };
    const QList<Case> cases{
        {TargetSystem::Linux,
         {fixture(SoundCodec::Mp3), fixture(SoundCodec::Opus), fixture(SoundCodec::Flac)}},
        {TargetSystem::Windows, {fixture(SoundCodec::Mp3), fixture(SoundCodec::M4a)}},
    };
    for (const Case& c : cases) {
        const QString target = m_env.file(QStringLiteral("kept.scr"));
        const ServiceBuild b = buildFor(m_env, playlist(c.files), c.system, target);
        QVERIFY2(b.result.ok(), qPrintable(b.result.message));
        QCOMPARE(b.steps, QStringList());
        for (int i = 0; i < c.files.size(); ++i)
            QCOMPARE(trackBytes(b.container, i), readFile(c.files[i]));
    }
}

void TestCompressedSounds::cancelledConversionWritesNothing()
{
    const QString target = m_env.file(QStringLiteral("cancelled.scr"));
    QVERIFY(writeFile(target, "older"));
    // Cancelled before it starts, and once it runs (at the latest when
    // it ends).
    for (int allowed : {0, 1}) {
        const TDesignModel model =
            playlist({fixture(SoundCodec::Mp3), fixture(SoundCodec::M4a, 1200 + allowed * 100)});
        const QStringList before = QDir(scratchDirectory()).entryList(QDir::Files);
        int calls = 0;
        const ServiceBuild b = buildFor(m_env, model, TargetSystem::Linux, target,
                                        [&](int) { return calls++ < allowed; });
        QCOMPARE(b.result.error, BuildError::Cancelled);
        QCOMPARE(b.result.message, QStringLiteral("The build was cancelled"));
        QVERIFY(!b.result.written);
        QCOMPARE(calls, allowed + 1);
        QCOMPARE(readFile(target), QByteArray("older"));
        QCOMPARE(QDir(scratchDirectory()).entryList(QDir::Files), before);
    }
}

void TestCompressedSounds::failedConversionWritesNothing()
{
    // An MPEG-4 file type box and then nothing a decoder can use.
    const QString broken = m_env.file(QStringLiteral("broken.m4a"));
    QVERIFY(writeFile(broken, QByteArray("\0\0\0\x18"
                                         "ftypM4A \0\0\0\0M4A mp42",
                                         24)
                                  .append(4000, '\x55')));
    QCOMPARE(soundEncodingOf(broken), sound::Encoding::Aac);
    const QString target = m_env.file(QStringLiteral("failed.scr"));
    QFile::remove(target);
    const QStringList before = QDir(scratchDirectory()).entryList(QDir::Files);
    const ServiceBuild b = buildFor(m_env, playlist({broken}), TargetSystem::Linux, target);
    QCOMPARE(b.result.error, BuildError::Failed);
    QVERIFY2(b.result.message.contains(broken), qPrintable(b.result.message));
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(QDir(scratchDirectory()).entryList(QDir::Files), before);
}

void TestCompressedSounds::wavAndMidiBuildAsBefore()
{
    // The index and payload of a WAV + MIDI design, as builds made them
    // before compressed sounds were taken (the design block names the test's
    // own folder, so the hash leaves it out).
    TDesignModel model = playlist({writeWav(m_env.file(QStringLiteral("a.wav")), 700),
                                   writeMidi(m_env.file(QStringLiteral("b.mid")), 3),
                                   writeWav(m_env.file(QStringLiteral("c.wav")), 250, 11025)});
    model.Audio[1].TimeBetweenTracks = 4;
    for (TargetSystem system : {TargetSystem::Linux, TargetSystem::Windows}) {
        const QString target = m_env.file(QStringLiteral("plain.scr"));
        const ServiceBuild b = buildFor(m_env, model, system, target);
        QVERIFY2(b.result.ok(), qPrintable(b.result.message));
        QCOMPARE(b.steps, QStringList());
        QByteArray fixed = b.container.mid(container::kIndexOffset, container::kIndexRoom);
        fixed += b.container.mid(container::kPayloadOffset);
        QCOMPARE(QCryptographicHash::hash(fixed, QCryptographicHash::Sha256).toHex(),
                 QByteArray("95a84ce0dc2fd4a0f60abc3d773bcc73dc5796d29b615b1c67be5a3f8608b961"));
        // The whole file, laid out by hand: the stand-in engine, the design
        // list the build was given, the sounds back to back from 550000.
        const QByteArray a = readFile(model.Audio[0].AudioFile);
        const QByteArray midi = readFile(model.Audio[1].AudioFile);
        const QByteArray c = readFile(model.Audio[2].AudioFile);
        const QStringList index{
            QStringLiteral("AudioCount0=%1").arg(a.size()),
            QStringLiteral("AudioPointer0=550000"),
            QStringLiteral("AudioCount1=%1").arg(midi.size()),
            QStringLiteral("AudioPointer1=%1").arg(550000 + a.size()),
            QStringLiteral("AudioCount2=%1").arg(c.size()),
            QStringLiteral("AudioPointer2=%1").arg(550000 + a.size() + midi.size())};
        TDesignList list;
        writeDesignList(model, list);
        QCOMPARE(b.container,
                 expectedContainer(QByteArray(1000, 'e'), index, list.lines(), a + midi + c));
    }
}

void TestCompressedSounds::distributePageShowsAndCancels()
{
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(writeFile(systemFilePath(QStringLiteral("entlm.dll")), QByteArray(1000, 'e')));
    // A file no build of this run converted yet.
    const QString m4a = fixture(SoundCodec::M4a, 1500);
    dialogs->queueFile(m4a);
    test::child<QPushButton>(form.audioPage(), "BtnChooseAudio")->click();
    dialogs->queueFile(writeBmp(m_env.file(QStringLiteral("config.bmp")), 279, 63, 24));
    test::child<QPushButton>(form.distributePage(), "ConfigBitmapLoad")->click();
    QCOMPARE(dialogs->messageTexts(), QStringList());

    // The progress window is watched while the build runs in its handler.
    const QString target = m_env.file(QStringLiteral("page.scr"));
    QFile::remove(target);
    for (bool cancelling : {true, false}) {
        dialogs->clear();
        dialogs->queueFile(target);
        const ProgressShown shown = clickWatchingProgress(
            &form, test::child<QPushButton>(form.distributePage(), "SaveScrBtn"), cancelling);
        QCOMPARE(shown.labels, QStringList{QStringLiteral("Converting 1500song.m4a")});
        QVERIFY(shown.closed);
        if (cancelling) {
            // A cancel is the user's choice: no message, nothing written.
            QCOMPARE(dialogs->messageTexts(), QStringList());
            QVERIFY(!QFileInfo::exists(target));
        } else {
            QCOMPARE(dialogs->messageTexts(), QStringList());
            QCOMPARE(encodingOfBytes(trackBytes(readFile(target), 0)), sound::Encoding::Opus);
        }
    }
}

void TestCompressedSounds::commandLineSaysWhatItConverts()
{
    const TDesignModel model = playlist({fixture(SoundCodec::M4a), fixture(SoundCodec::Mp3)});
    TDesignList list;
    writeDesignList(model, list);
    const QString design = m_env.file(QStringLiteral("sounds.tlm"));
    list.saveToFile(design);
    QVERIFY(writeFile(systemFilePath(QStringLiteral("entlm.dll")), QByteArray(1000, 'e')));
    const QString out = m_env.file(QStringLiteral("cli.scr"));
    const ProcessRun r =
        runProcess(QStringLiteral(TESSALOOM_EXECUTABLE),
                   {QStringLiteral("build"), design, QStringLiteral("--scr"), out,
                    QStringLiteral("--plain"), QStringLiteral("--for"), QStringLiteral("linux")});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY2(r.err.count("tessaloom: Converting 1000song.m4a\n") == 1, r.err.constData());
    QVERIFY2(!r.err.contains("Converting 1000song.mp3"), r.err.constData());
    const QByteArray container = readFile(out);
    QCOMPARE(encodingOfBytes(trackBytes(container, 0)), sound::Encoding::Opus);
    QCOMPARE(trackBytes(container, 1), readFile(fixture(SoundCodec::Mp3)));
}

QTEST_MAIN(TestCompressedSounds)
#include "tst_compressedsounds.moc"
