// The design list text form: line ends, lookup, integers, the writer's order.
#include "design/designlist.h"
#include "design/designlistreader.h"
#include "design/designlistwriter.h"
#include "platform/errors.h"
#include "tests/testsupport.h"

#include <QFile>
#include <QTest>

using namespace tlm;

class TestDesignList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void testsSetKeysThatExist();
    void testsFailOnAMissingKey();
    void lineEnds_data();
    void lineEnds();
    void lookup_data();
    void lookup();
    void lookupFollowsEveryChange();
    void integers_data();
    void integers();
    void startDesignIsTheTwentySevenLines();
    void everyFieldSetWritesTheseLines();
    void theseLinesReadIntoEveryField();
    void picturesAndTracksGrowTheList();
    void bytesSurviveRoundTrip();
    void textEncodings_data();
    void textEncodings();
    void pathsBeyondLatin1SurviveAFile();
    void saveIsAtomicAndReportsFailure();
    void loadReportsMissingFile();
    void removingMovesLaterEntriesDown();
    void readerTakesBackWhatTheWriterWrote_data();
    void readerTakesBackWhatTheWriterWrote();
    void readerStopsAtTheFirstBadInteger();
    void scaleLineOnlyForScaledPictures_data();
    void scaleLineOnlyForScaledPictures();
    void scaleValues_data();
    void scaleValues();
};

void TestDesignList::lineEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::addRow("crlf") << QByteArray("a=1\r\nb=2\r\n") << QStringList{"a=1", "b=2"};
    QTest::addRow("lone lf") << QByteArray("a=1\nb=2\n") << QStringList{"a=1", "b=2"};
    QTest::addRow("lone cr") << QByteArray("a=1\rb=2\r") << QStringList{"a=1", "b=2"};
    // CR LF counts as one end, while two CRs, or LF before CR LF, make an empty line between them.
    // The last line needs no end to be counted, which gives five lines here.
    QTest::addRow("mixed, no final end")
        << QByteArray("a=1\r\rb=2\n\r\nc") << QStringList{"a=1", "", "b=2", "", "c"};
    // The length is passed because the constructor would otherwise stop at the zero byte itself
    // and the case would test nothing. The 14 bytes are 5 for the first line, 3 for "b=2", the
    // zero, and 5 behind it that must be dropped.
    QTest::addRow("zero byte ends text")
        << QByteArray("a=1\r\nb=2\0c=3\r\n", 14) << QStringList{"a=1", "b=2"};
    // No bytes give no lines, not one empty line.
    QTest::addRow("empty") << QByteArray() << QStringList{};
}

void TestDesignList::lineEnds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QCOMPARE(TDesignList::fromBytes(bytes).lines(), lines);
}

void TestDesignList::lookup_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addRow("case ignored") << QStringList{"nonescr=true"} << "NoneScr"
                                  << "true";
    QTest::addRow("first match wins") << QStringList{"Pos=1", "POS=2"} << "Pos"
                                      << "1";
    // The key ends at the first equals sign; later ones belong to the value, as they may occur in
    // a path.
    QTest::addRow("equals in value") << QStringList{"ImageFile=/tmp/a=b/logo.bmp"} << "ImageFile"
                                     << "/tmp/a=b/logo.bmp";
    // A line without an equals sign is passed over and the search goes on to the next one.
    QTest::addRow("no equals never matches") << QStringList{"Pos", "Pos=4"} << "Pos"
                                             << "4";
    QTest::addRow("prefix is not the key") << QStringList{"Pos1=7"} << "Pos"
                                           << "";
    QTest::addRow("missing") << QStringList{"A=1"} << "B"
                             << "";
    // Gives the same empty text as a missing key, so value() alone cannot tell the two apart.
    QTest::addRow("empty value") << QStringList{"VideoFile="} << "VideoFile"
                                 << "";
}

void TestDesignList::lookup()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, key);
    QFETCH(QString, value);
    TDesignList list;
    for (const QString& l : lines)
        list.add(l);
    QCOMPARE(list.value(key), value);
}

// Mixes lookups with changes on one list, so that anything remembered from an earlier lookup would
// show as a stale answer after add, addStrings or clear.
void TestDesignList::lookupFollowsEveryChange()
{
    TDesignList list = TDesignList::fromBytes("Pos=1\r\nHSize=320\r\n");
    QCOMPARE(list.value("pos"), QString("1"));
    // Taking its own lines again keeps the first of each key first.
    list.addStrings(list);
    // Two lines added to themselves make four. The list is both source and target here, so
    // addStrings must not run on over the lines it is just appending.
    QCOMPARE(list.count(), 4);
    // A later line with a known key goes to the end and does not replace the first, so the lookup
    // still gives 1.
    list.add("Pos=9");
    QCOMPARE(list.value("Pos"), QString("1"));
    TDesignList other;
    other.add("VSize=240");
    list.addStrings(other);
    QCOMPARE(list.value("VSize"), QString("240"));
    list.clear();
    QVERIFY(!list.hasKey("Pos"));
    // After clear the old first match is gone, so the new line answers with 2 and not the former
    // 1.
    list.add("Pos=2");
    QCOMPARE(list.value("Pos"), QString("2"));
}

void TestDesignList::integers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");
    QTest::addRow("plain") << "320" << true << 320;
    QTest::addRow("negative") << "-12" << true << -12;
    // A dollar sign marks hexadecimal: 1 * 16 + 15 = 31.
    QTest::addRow("hex") << "$1F" << true << 31;
    QTest::addRow("empty") << "" << false << 0;
    QTest::addRow("letters") << "12a" << false << 0;
    // Blanks are not trimmed; a leading one makes the text invalid.
    QTest::addRow("space") << " 12" << false << 0;
    // One more than the largest 32-bit int, 2147483647, so it is refused and not wrapped round.
    QTest::addRow("too large") << "2147483648" << false << 0;
    // The expected value is written as a difference because 2147483648 does not fit an int, even
    // with a minus sign in front of it.
    QTest::addRow("lowest") << "-2147483648" << true << int(-2147483647 - 1);
}

// One body serves both kinds of row: a valid text must return without an error, an invalid one
// must raise TError. QVERIFY(valid) catches an invalid text that was accepted, and QVERIFY(!valid)
// a valid one that was refused.
void TestDesignList::integers()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    try {
        const int v = toInteger(text);
        QVERIFY(valid);
        QCOMPARE(v, value);
    } catch (const TError& e) {
        QVERIFY(!valid);
        QCOMPARE(e.message(), QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
}

// Fixes the defaults of an untouched TDesignModel together with the order and spelling of the
// keys. Odd spellings such as "DiaMeterX" and "ElipseEnabled" are part of the file form, so
// correcting one would change every saved design.
void TestDesignList::startDesignIsTheTwentySevenLines()
{
    const QByteArray expected = "NoneScr=true\r\nVideoPosX=0\r\nVideoPosY=0\r\nHSize=320\r\n"
                                "VSize=240\r\nPos=3\r\nVideoFile=\r\nVideoScr=false\r\n"
                                "ImageWidth=0\r\nImageHeight=0\r\nImageFile=\r\nImageScr=false\r\n"
                                "MaskLoaded=false\r\nMaskFile=\r\nBgEnabled=false\r\n"
                                "BgImgCount=0\r\nEffect=0\r\nSpeedFg=100\r\nHStepFg=1\r\n"
                                "VStepFg=1\r\nDiaMeterX=80\r\nDiaMeterY=80\r\nCircleCenterNo=1\r\n"
                                "CircleCenterEnabled=false\r\nElipseEnabled=false\r\n"
                                "AudioEnabled=false\r\nAudioNo=0\r\n";
    TDesignList list;
    writeDesignList(TDesignModel{}, list);
    QCOMPARE(list.count(), 27);
    QCOMPARE(list.toBytes(), expected);
}

namespace {
// Every saved field away from its default: three pictures (scaled to fit,
// as placed, to fill) and two tracks.
const QByteArray kEveryFieldLines =
    "NoneScr=false\r\nVideoPosX=-4\r\nVideoPosY=9\r\nHSize=640\r\nVSize=480\r\nPos=5\r\n"
    "VideoFile=/v/clip.avi\r\nVideoScr=true\r\nImageWidth=120\r\nImageHeight=60\r\n"
    "ImageFile=/i/logo.bmp\r\nImageScr=true\r\nMaskLoaded=true\r\nMaskFile=/i/mask.bmp\r\n"
    "BgEnabled=true\r\n"
    "BgImgSpeed0=100\r\nBgImgTrnTime0=5\r\nBgTranstype0=2\r\nBgPosX0=-12\r\nBgPosY0=7\r\n"
    "BgFileName0=/p/one.bmp\r\nBgTiled0=true\r\nBgMoved0=false\r\nBgHV0=true\r\n"
    "BgScale0=Fit\r\n"
    "BgImgSpeed1=25\r\nBgImgTrnTime1=500\r\nBgTranstype1=9\r\nBgPosX1=3\r\nBgPosY1=-218\r\n"
    "BgFileName1=/p/tw\xC3\xB6.jpg\r\nBgTiled1=false\r\nBgMoved1=true\r\nBgHV1=false\r\n"
    "BgImgSpeed2=1\r\nBgImgTrnTime2=2\r\nBgTranstype2=3\r\nBgPosX2=4\r\nBgPosY2=6\r\n"
    "BgFileName2=/p/three.png\r\nBgTiled2=true\r\nBgMoved2=true\r\nBgHV2=true\r\n"
    "BgScale2=Fill\r\n"
    "BgImgCount=3\r\nEffect=3\r\nSpeedFg=50\r\nHStepFg=2\r\nVStepFg=3\r\nDiaMeterX=120\r\n"
    "DiaMeterY=90\r\nCircleCenterNo=2\r\nCircleCenterEnabled=true\r\nElipseEnabled=true\r\n"
    "AudioEnabled=true\r\nAudioNo=2\r\nAudioFile0=/s/a.wav\r\nTimeBetweenTracks0=45\r\n"
    "AudioFile1=/s/b.mid\r\nTimeBetweenTracks1=-1\r\n";

TDesignModel everyFieldSet()
{
    TDesignModel m;
    m.NoneScr = false;
    m.VideoScr = true;
    m.ImageScr = true;
    m.VideoPosX = -4;
    m.VideoPosY = 9;
    m.HSize = 640;
    m.VSize = 480;
    m.Pos = VideoPosition::BottomRight;
    m.VideoFile = QStringLiteral("/v/clip.avi");
    m.ImageWidth = 120;
    m.ImageHeight = 60;
    m.ImageFile = QStringLiteral("/i/logo.bmp");
    m.MaskLoaded = true;
    m.MaskFile = QStringLiteral("/i/mask.bmp");
    m.BgEnabled = true;
    m.BgImgCount = 3;
    m.Bg[0] = {
        QStringLiteral("/p/one.bmp"), 100, 5, 2, -12, 7, true, false, true, TPictureScale::Fit};
    m.Bg[1] = {QStringLiteral("/p/tw\u00F6.jpg"),
               25,
               500,
               9,
               3,
               -218,
               false,
               true,
               false,
               TPictureScale::AsPlaced};
    m.Bg[2] = {
        QStringLiteral("/p/three.png"), 1, 2, 3, 4, 6, true, true, true, TPictureScale::Fill};
    m.Effect = LogoEffect::Circle;
    m.SpeedFg = 50;
    m.HStepFg = 2;
    m.VStepFg = 3;
    m.DiaMeterX = 120;
    m.DiaMeterY = 90;
    m.CircleCenterNo = 2;
    m.CircleCenterEnabled = true;
    m.ElipseEnabled = true;
    m.AudioEnabled = true;
    m.AudioNo = 2;
    m.Audio[0] = {QStringLiteral("/s/a.wav"), 45};
    m.Audio[1] = {QStringLiteral("/s/b.mid"), -1};
    return m;
}
} // namespace

void TestDesignList::everyFieldSetWritesTheseLines()
{
    TDesignList list;
    writeDesignList(everyFieldSet(), list);
    QCOMPARE(list.count(), 60);
    QCOMPARE(list.toBytes(), kEveryFieldLines);
}

void TestDesignList::theseLinesReadIntoEveryField()
{
    // Every field of the lines is away from its default, so a field the
    // reader missed would be written back as its default.
    TDesignModel read;
    readDesignList(TDesignList::fromBytes(kEveryFieldLines), read);
    QCOMPARE(read.Pos, VideoPosition::BottomRight);
    QCOMPARE(read.Effect, LogoEffect::Circle);
    QCOMPARE(read.Bg[0].BgScale, TPictureScale::Fit);
    QCOMPARE(read.Bg[1].BgFileName, QStringLiteral("/p/tw\u00F6.jpg"));
    QCOMPARE(read.Bg[2].BgScale, TPictureScale::Fill);
    QCOMPARE(read.Audio[1].TimeBetweenTracks, -1);
    QCOMPARE(read.MaskFile, QStringLiteral("/i/mask.bmp"));
    TDesignList again;
    writeDesignList(read, again);
    QCOMPARE(again.toBytes(), kEveryFieldLines);
}

// Each picture adds nine lines and each track two, so two pictures and one track give 27 + 2 * 9 +
// 2 = 47. The indexes below follow from that and shift if a key is added before them.
void TestDesignList::picturesAndTracksGrowTheList()
{
    TDesignModel m;
    m.BgEnabled = true;
    m.BgImgCount = 2;
    // The initialisers follow the member order, with the file name first; in the text the name
    // comes sixth in its group.
    m.Bg[0] = {QStringLiteral("/p/one.bmp"), 100, 5, 2, -12, 7, true, false, true};
    m.Bg[1] = {QStringLiteral("/p/two.bmp"), 25, 500, 9, 0, -218, false, true, false};
    m.AudioEnabled = true;
    m.AudioNo = 1;
    m.Audio[0] = {QStringLiteral("/s/a.wav"), 45};
    TDesignList list;
    writeDesignList(m, list);
    const QStringList& l = list.lines();
    QCOMPARE(l.size(), 47);
    QCOMPARE(l[14], QStringLiteral("BgEnabled=true"));
    const QStringList picture0{"BgImgSpeed0=100", "BgImgTrnTime0=5", "BgTranstype0=2",
                               "BgPosX0=-12",     "BgPosY0=7",       "BgFileName0=/p/one.bmp",
                               "BgTiled0=true",   "BgMoved0=false",  "BgHV0=true"};
    QCOMPARE(l.mid(15, 9), picture0);
    // The second picture's group starts at 15 + 9 = 24, and its BgPosY is the fifth line, at 28.
    QCOMPARE(l[24], QStringLiteral("BgImgSpeed1=25"));
    QCOMPARE(l[28], QStringLiteral("BgPosY1=-218"));
    // The count follows the picture groups, at 15 + 2 * 9 = 33, whereas AudioNo stands before its
    // tracks.
    QCOMPARE(l[33], QStringLiteral("BgImgCount=2"));
    QCOMPARE(l[44], QStringLiteral("AudioNo=1"));
    QCOMPARE(l[45], QStringLiteral("AudioFile0=/s/a.wav"));
    QCOMPARE(l[46], QStringLiteral("TimeBetweenTracks0=45"));

    // Groups are written whatever the enabled flags say.
    m.BgEnabled = false;
    m.AudioEnabled = false;
    // Writes into the list that is already filled. The count stays at 47 and does not double, so
    // the writer replaces the old lines.
    writeDesignList(m, list);
    QCOMPARE(list.count(), 47);
}

void TestDesignList::bytesSurviveRoundTrip()
{
    test::TestEnvironment env;
    // These bytes are not valid UTF-8, so the line is read as Latin-1, one character to a byte.
    // The literal is split because the "d" after \xE9 would otherwise be taken as another hex
    // digit.
    QByteArray raw = "ImageFile=/m\xE9"
                     "dia/\xFF\x80=x.bmp\r\nPos=3\r\n";
    const TDesignList list = TDesignList::fromBytes(raw);
    QCOMPARE(list.value("ImageFile").toLatin1(), QByteArray("/m\xE9"
                                                            "dia/\xFF\x80=x.bmp"));
    list.saveToFile(env.file("copy.tlm"));
    // Saved again, the file is UTF-8, and reads back to the same characters.
    QCOMPARE(test::readFile(env.file("copy.tlm")), QString::fromLatin1(raw).toUtf8());
    TDesignList back;
    back.loadFromFile(env.file("copy.tlm"));
    QCOMPARE(back.lines(), list.lines());
    QCOMPARE(back.value("ImageFile").toLatin1(), QByteArray("/m\xE9"
                                                            "dia/\xFF\x80=x.bmp"));
}

void TestDesignList::saveIsAtomicAndReportsFailure()
{
    test::TestEnvironment env;
    const QString path = env.file("design.tlm");
    QVERIFY(test::writeFile(path, "old contents\r\n"));
    TDesignList list;
    list.add(QStringLiteral("NoneScr=true"));
    const QString blocked = env.file("missing-folder/design.tlm");
    try {
        list.saveToFile(blocked);
        QFAIL("saving into a missing folder must fail");
    } catch (const TError& e) {
        // The message ends in the system's own reason, here in the POSIX wording for a folder that
        // does not exist.
        QCOMPARE(e.message(),
                 QStringLiteral("Cannot create file %1: No such file or directory").arg(blocked));
    }
    QVERIFY(!QFile::exists(blocked));
    // The same list can be saved after the failure, and the file then holds the new line in place
    // of the old contents.
    list.saveToFile(path);
    QCOMPARE(test::readFile(path), QByteArray("NoneScr=true\r\n"));
}

void TestDesignList::loadReportsMissingFile()
{
    test::TestEnvironment env;
    TDesignList list;
    list.add(QStringLiteral("A=1"));
    const QString path = env.file("nope.tlm");
    try {
        list.loadFromFile(path);
        QFAIL("loading a missing file must fail");
    } catch (const TError& e) {
        QCOMPARE(e.message(), QStringLiteral("Cannot open file %1").arg(path));
    }
    // A failed load leaves the list empty: the line added before is gone, so a caller cannot count
    // on keeping the former design.
    QCOMPARE(list.count(), 0);
}

void TestDesignList::removingMovesLaterEntriesDown()
{
    TDesignModel m;
    m.BgImgCount = 3;
    for (int i = 0; i < 3; ++i)
        m.Bg[i] = {
            QStringLiteral("/p/%1.bmp").arg(i), 25 + i, 500 + i, i, i, -i, i == 2, i == 2, i == 2};
    m.Bg[2].BgScale = TPictureScale::Fill;
    m.removeBackground(1);
    QCOMPARE(m.BgImgCount, 2);
    QCOMPARE(m.Bg[1].BgScale, TPictureScale::Fill);
    QCOMPARE(m.Bg[2].BgScale, TPictureScale::AsPlaced);
    QCOMPARE(m.Bg[1].BgFileName, QStringLiteral("/p/2.bmp"));
    QCOMPARE(m.Bg[1].BgImgSpeed, 27);
    QCOMPARE(m.Bg[1].BgPosY, -2);
    QVERIFY(m.Bg[1].BgTiled && m.Bg[1].BgMoved && m.Bg[1].BgHV);

    m.AudioNo = 2;
    m.Audio[0] = {QStringLiteral("a.wav"), 1};
    m.Audio[1] = {QStringLiteral("b.mid"), 45};
    m.removeTrack(0);
    QCOMPARE(m.AudioNo, 1);
    QCOMPARE(m.Audio[0].AudioFile, QStringLiteral("b.mid"));
    QCOMPARE(m.Audio[0].TimeBetweenTracks, 45);
}

void TestDesignList::readerTakesBackWhatTheWriterWrote_data()
{
    QTest::addColumn<bool>("lists");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("effect");
    QTest::addRow("lists enabled, known codes") << true << 5 << 3;
    QTest::addRow("lists disabled") << false << 1 << 1;
    // Codes 9 and 2 must come back as the same numbers, so the reader may not replace a code it
    // has no name for with a default.
    QTest::addRow("codes without a name") << true << 9 << 2;
}

// Writes a model, reads it into a new one and writes that again. Single fields are compared first;
// the second writing then covers the remaining ones, such as BgTranstype, without naming them.
void TestDesignList::readerTakesBackWhatTheWriterWrote()
{
    QFETCH(bool, lists);
    QFETCH(int, position);
    QFETCH(int, effect);
    TDesignModel written;
    written.setScreensaverType(ScreensaverType::Image);
    written.Pos = VideoPosition(position);
    written.Effect = LogoEffect(effect);
    written.ImageFile = QStringLiteral("/a/logo.bmp");
    written.BgEnabled = lists;
    written.BgImgCount = 2;
    written.Bg[1].BgFileName = QStringLiteral("/b/two.bmp");
    written.Bg[1].BgTranstype = 4;
    written.AudioEnabled = lists;
    written.AudioNo = 1;
    written.Audio[0].AudioFile = QStringLiteral("/c/one.wav");
    written.Audio[0].TimeBetweenTracks = 7;
    TDesignList list;
    writeDesignList(written, list);

    TDesignModel read;
    readDesignList(list, read);
    QCOMPARE(read.ImageScr, true);
    QCOMPARE(read.NoneScr, false);
    QCOMPARE(int(read.Pos), position);
    QCOMPARE(int(read.Effect), effect);
    QCOMPARE(read.ImageFile, written.ImageFile);
    // The counts are read even when the lists are disabled; only the entries behind them stay at
    // their defaults.
    QCOMPARE(read.BgImgCount, 2);
    QCOMPARE(read.AudioNo, 1);
    // Pictures and tracks are read only when their list is enabled.
    QCOMPARE(read.Bg[1].BgFileName, lists ? written.Bg[1].BgFileName : QString());
    QCOMPARE(read.Audio[0].TimeBetweenTracks, lists ? 7 : 0);
    TDesignList again;
    writeDesignList(read, again);
    // With the lists enabled nothing is lost on the way.
    if (lists)
        QCOMPARE(again.lines(), list.lines());
}

void TestDesignList::readerStopsAtTheFirstBadInteger()
{
    // The three fields checked at the end are chosen by their place in the text: HSize is written
    // just before VSize, and Effect well after it. HSize gets a value other than the default so
    // that reading it can be seen.
    TDesignModel source;
    source.HSize = 640;
    TDesignList list;
    writeDesignList(source, list);
    QStringList lines = list.lines();
    lines.replaceInStrings(QStringLiteral("VSize=240"), QStringLiteral("VSize=tall"));
    TDesignList bad;
    for (const QString& line : lines)
        bad.add(line);
    TDesignModel m;
    // The list holds Effect=0, so a reader that went on past the bad line would overwrite this
    // value.
    m.Effect = LogoEffect::Circle;
    try {
        readDesignList(bad, m);
        QFAIL("no error raised");
    } catch (const TError& e) {
        QCOMPARE(e.message(), QStringLiteral("'tall' is not a valid integer value"));
    }
    QCOMPARE(m.HSize, 640);                 // read before the bad line
    QCOMPARE(m.VSize, 240);                 // the bad line leaves its field
    QCOMPARE(m.Effect, LogoEffect::Circle); // later lines are not read
}

void TestDesignList::scaleLineOnlyForScaledPictures_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<QByteArray>("scaleLine");
    QTest::addRow("as placed") << int(TPictureScale::AsPlaced) << QByteArray();
    QTest::addRow("fit") << int(TPictureScale::Fit) << QByteArray("BgScale0=Fit\r\n");
    QTest::addRow("fill") << int(TPictureScale::Fill) << QByteArray("BgScale0=Fill\r\n");
}

// A picture drawn as placed writes the list designs have always had; a
// scaled one adds its line to the picture's group, and reads back.
void TestDesignList::scaleLineOnlyForScaledPictures()
{
    QFETCH(int, scale);
    QFETCH(QByteArray, scaleLine);
    TDesignModel m;
    m.BgEnabled = true;
    m.BgImgCount = 1;
    m.Bg[0] = {QStringLiteral("/p/one.bmp"), 100, 500, 9, -3, 4, true, true, false};
    m.Bg[0].BgScale = TPictureScale(scale);
    TDesignList list;
    writeDesignList(m, list);
    const QByteArray expected =
        "NoneScr=true\r\nVideoPosX=0\r\nVideoPosY=0\r\nHSize=320\r\nVSize=240\r\nPos=3\r\n"
        "VideoFile=\r\nVideoScr=false\r\nImageWidth=0\r\nImageHeight=0\r\nImageFile=\r\n"
        "ImageScr=false\r\nMaskLoaded=false\r\nMaskFile=\r\nBgEnabled=true\r\n"
        "BgImgSpeed0=100\r\nBgImgTrnTime0=500\r\nBgTranstype0=9\r\nBgPosX0=-3\r\nBgPosY0=4\r\n"
        "BgFileName0=/p/one.bmp\r\nBgTiled0=true\r\nBgMoved0=true\r\nBgHV0=false\r\n" +
        scaleLine +
        "BgImgCount=1\r\nEffect=0\r\nSpeedFg=100\r\nHStepFg=1\r\nVStepFg=1\r\n"
        "DiaMeterX=80\r\nDiaMeterY=80\r\nCircleCenterNo=1\r\nCircleCenterEnabled=false\r\n"
        "ElipseEnabled=false\r\nAudioEnabled=false\r\nAudioNo=0\r\n";
    QCOMPARE(list.toBytes(), expected);

    TDesignModel read;
    readDesignList(list, read);
    QCOMPARE(int(read.Bg[0].BgScale), scale);
    QVERIFY(read.Bg[0].BgTiled && read.Bg[0].BgMoved);
    QCOMPARE(read.Bg[0].BgPosX, -3);
}

void TestDesignList::scaleValues_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("scale");
    QTest::addRow("no line") << QByteArray() << int(TPictureScale::AsPlaced);
    QTest::addRow("Fit") << QByteArray("BgScale0=Fit") << int(TPictureScale::Fit);
    QTest::addRow("Fill") << QByteArray("BgScale0=Fill") << int(TPictureScale::Fill);
    QTest::addRow("key in any case") << QByteArray("bgscale0=Fill") << int(TPictureScale::Fill);
    // Values are exact, as booleans are; anything else is as placed.
    QTest::addRow("lower case value") << QByteArray("BgScale0=fit") << int(TPictureScale::AsPlaced);
    QTest::addRow("unknown") << QByteArray("BgScale0=Stretch") << int(TPictureScale::AsPlaced);
    QTest::addRow("a number") << QByteArray("BgScale0=1") << int(TPictureScale::AsPlaced);
    QTest::addRow("empty") << QByteArray("BgScale0=") << int(TPictureScale::AsPlaced);
    QTest::addRow("other picture's") << QByteArray("BgScale1=Fit") << int(TPictureScale::AsPlaced);
}

void TestDesignList::scaleValues()
{
    QFETCH(QByteArray, line);
    QFETCH(int, scale);
    TDesignModel written;
    written.BgEnabled = true;
    written.BgImgCount = 1;
    written.Bg[0].BgFileName = QStringLiteral("/p/one.bmp");
    TDesignList list;
    writeDesignList(written, list);
    if (!line.isEmpty())
        list.add(QString::fromLatin1(line));
    TDesignModel read;
    readDesignList(list, read);
    QCOMPARE(int(read.Bg[0].BgScale), scale);
    // Written again, only a scale read as such is kept.
    TDesignList again;
    writeDesignList(read, again);
    const QStringList scaleLines = again.lines().filter(QStringLiteral("BgScale"));
    QCOMPARE(scaleLines, scale == 0
                             ? QStringList()
                             : QStringList{QString::fromLatin1(line).replace(0, 7, "BgScale")});
}

void TestDesignList::testsSetKeysThatExist()
{
    // The tests' setKey(): the first line of the key, first or later, its
    // line end kept; a key that only ends like another is not taken for it.
    QByteArray list = "Pos=3\r\nBgPosX0=-12\r\nHSize=320\r\nPos=4\r\n";
    test::setKey(list, "Pos", "three");
    test::setKey(list, "HSize", "");
    test::setKey(list, "BgPosX0", "9");
    QCOMPARE(list, QByteArray("Pos=three\r\nBgPosX0=9\r\nHSize=\r\nPos=4\r\n"));
    QByteArray last = "A=1\nPosX=2";
    test::setKey(last, "PosX", "20");
    QCOMPARE(last, QByteArray("A=1\nPosX=20"));
}

void TestDesignList::testsFailOnAMissingKey()
{
    QByteArray list = "BgPosX0=-12\r\n";
    QEXPECT_FAIL("", "setKey fails the test when the key is not there", Continue);
    test::setKey(list, "PosX0", "1");
    QCOMPARE(list, QByteArray("BgPosX0=-12\r\n"));
}

// Runs without an application object, so the tests in this class must not need widgets or an event
// loop.
QTEST_APPLESS_MAIN(TestDesignList)
#include "tst_designlist.moc"

void TestDesignList::textEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::addRow("ascii") << QByteArray("A=1\r\n") << QStringList{"A=1"};
    QTest::addRow("utf-8") << QByteArray("BgFileName0=/m/K\xc3\xb6ln/logo.bmp\r\n")
                           << QStringList{QStringLiteral("BgFileName0=/m/Köln/logo.bmp")};
    // The literals are split where a letter such as "b" or "d" follows a hex escape and would be
    // read as part of it.
    QTest::addRow("utf-8 beyond Latin-1")
        << QByteArray("Text1=\xc3\xbc"
                      "ber \xe2\x98\x83 \xe6\x9d\xb1\xe4\xba\xac\r\n"
                      "ImageFile=/m/\xc5\x81\xc3\xb3"
                      "d\xc5\xba/a.bmp\r\n")
        << QStringList{QStringLiteral("Text1=über ☃ 東京"),
                       QStringLiteral("ImageFile=/m/Łódź/a.bmp")};
    QTest::addRow("latin-1 of an earlier version")
        << QByteArray("BgFileName0=/m/K\xf6ln/logo.bmp\r\n")
        << QStringList{QStringLiteral("BgFileName0=/m/Köln/logo.bmp")};
    // The encoding is decided line by line: \xf6 alone is not UTF-8 and is taken as Latin-1, while
    // \xc3\xb6 on the next line is UTF-8 for the same letter.
    QTest::addRow("each line on its own")
        << QByteArray("A=K\xf6ln\r\nB=K\xc3\xb6ln\r\n")
        << QStringList{QStringLiteral("A=Köln"), QStringLiteral("B=Köln")};
    // The sequence lacks its third byte, so the line is not valid UTF-8 and its two bytes become
    // one Latin-1 character each.
    QTest::addRow("cut utf-8 sequence")
        << QByteArray("A=\xe2\x98\r\n") << QStringList{QStringLiteral("A=\u00e2\u0098")};
}

void TestDesignList::textEncodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QCOMPARE(TDesignList::fromBytes(bytes).lines(), lines);
}

void TestDesignList::pathsBeyondLatin1SurviveAFile()
{
    // Written in UTF-8, read back unchanged: no character becomes "?".
    test::TestEnvironment env;
    TDesignList list;
    list.add(QStringLiteral("ImageFile=/m/Łódź/logo.bmp"));
    list.add(QStringLiteral("Text1=über ☃ 東京"));
    const QString path = env.file("design.tlm");
    list.saveToFile(path);
    // The bytes in the file are compared as well as the lines read back, since a matching pair of
    // wrong conversions would pass the second check alone.
    QCOMPARE(test::readFile(path), QByteArray("ImageFile=/m/\xc5\x81\xc3\xb3"
                                              "d\xc5\xba/logo.bmp\r\n"
                                              "Text1=\xc3\xbc"
                                              "ber \xe2\x98\x83 \xe6\x9d\xb1\xe4\xba\xac\r\n"));
    TDesignList back;
    back.loadFromFile(path);
    QCOMPARE(back.lines(), list.lines());
}
