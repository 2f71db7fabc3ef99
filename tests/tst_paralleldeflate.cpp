// The piecewise deflate compressor: the joined stream inflates to the input
// whatever its size, the CRC matches, and file and memory agree.
#include "distribute/paralleldeflate.h"
#include "platform/errors.h"
#include "tests/testsupport.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <zlib.h>

using namespace tlm;
using namespace tlm::test;

namespace {

// The window size is negative, which tells zlib to expect raw deflate data without header or
// trailer. Failures come back as text, so the caller's comparison with the input fails and shows
// the reason.
QByteArray inflateRaw(const QByteArray& stream, qint64 expected)
{
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return "inflateInit2 failed";
    // One byte more than expected, so a stream that inflates to too much differs in length instead
    // of being cut to fit.
    QByteArray out(qsizetype(expected + 1), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData()));
    z.avail_in = uInt(stream.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = inflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    // The end of the stream must fall on the last input byte. A piece in the middle marked as
    // final would end inflation early and leave avail_in above zero.
    const bool whole = rc == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return whole ? out : QByteArray("stream did not end where it should");
}

// Blocks of 64 KiB: numbers 0, 3, 6 and so on hold random bytes, the others a ramp of 0 to 63
// whose step length varies. In block 1 the value changes after 2 bytes, in block 4 after 5. A
// fixed seed repeats the same data.
QByteArray mixed(int size, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i) {
        const int block = i >> 16;
        b[i] = block % 3 == 0 ? char(gen.bounded(256)) : char((i / (block % 5 + 1)) & 0x3f);
    }
    return b;
}

QByteArray noise(int size, quint32 seed)
{
    QByteArray b(size, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    for (char& c : b)
        c = char(gen.bounded(256));
    return b;
}

// Noise whose every `period` bytes come again right after them.
QByteArray repeatedNoise(int size, int period, quint32 seed)
{
    const QByteArray once = noise(period, seed);
    QByteArray b;
    while (b.size() < size)
        b += once;
    b.truncate(size);
    return b;
}

} // namespace

class TestParallelDeflate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void fileMatchesMemoryAndReportsProgress();
    void missingFileRaises();
    void fileCutShortRaises();
};

void TestParallelDeflate::roundTrip_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("level");
    // The most the stream may take (-1: no bound worth stating).
    QTest::addColumn<qint64>("largest");
    QTest::addRow("empty") << QByteArray() << 9 << qint64(2);
    QTest::addRow("one byte") << QByteArray("x") << 9 << qint64(-1);
    QTest::addRow("exactly one piece") << mixed(1 << 20, 1) << 9 << qint64(-1);
    QTest::addRow("one piece and a byte") << mixed((1 << 20) + 1, 2) << 9 << qint64(-1);
    QTest::addRow("many pieces, level 9") << mixed((37 << 20) + 12345, 3) << 9 << qint64(-1);
    QTest::addRow("many pieces, level 1") << mixed((5 << 20) + 7, 4) << 1 << qint64(-1);
    QTest::addRow("picture rows") << makeBmp(900, 900, 24) << 9 << qint64(-1);
    QTest::addRow("zeros") << QByteArray(3 << 20, '\0') << 9 << qint64(30000);
    // Noise takes what storing it takes, a few bytes a block more.
    QTest::addRow("noise") << noise((3 << 20) + 17, 6) << 9 << qint64(3146100);
    // Repeats within noise are still found and deflated.
    QTest::addRow("noise repeating every 20000 bytes")
        << repeatedNoise(2 << 20, 20000, 7) << 9 << qint64(100000);
    QTest::addRow("noise, then a picture")
        << noise(1500000, 8) + makeBmp(700, 700, 24) + noise(70000, 9) << 9 << qint64(-1);
}

void TestParallelDeflate::roundTrip()
{
    QFETCH(QByteArray, input);
    QFETCH(int, level);
    QFETCH(qint64, largest);
    const DeflatedFile d = deflateBytes(input, level);
    QCOMPARE(d.size, qint64(input.size()));
    QByteArray stream;
    for (const QByteArray& p : d.pieces)
        stream += p;
    QCOMPARE(qint64(stream.size()), d.compressedSize);
    QCOMPARE(d.crc, quint32(crc32(0, reinterpret_cast<const Bytef*>(input.constData()),
                                  uInt(input.size()))));
    QCOMPARE(inflateRaw(stream, input.size()), input);
    if (largest >= 0)
        QVERIFY2(d.compressedSize <= largest, QByteArray::number(d.compressedSize).constData());
}

void TestParallelDeflate::fileMatchesMemoryAndReportsProgress()
{
    TestEnvironment env;
    const QByteArray input = mixed((9 << 20) + 100, 5);
    const QString path = env.file(QStringLiteral("data.bin"));
    QVERIFY(writeFile(path, input));
    QList<qint64> seen;
    const DeflatedFile fromFile = deflateFile(path, 9, [&seen](qint64 done) { seen << done; });
    const DeflatedFile fromMemory = deflateBytes(input, 9);
    // Compares piece by piece, so the cuts must agree as well as the joined bytes.
    QCOMPARE(fromFile.pieces, fromMemory.pieces);
    QCOMPARE(fromFile.crc, fromMemory.crc);
    QVERIFY(!seen.isEmpty());
    QCOMPARE(seen.last(), qint64(input.size()));
    // Equal neighbours pass; a count that falls back does not.
    QVERIFY(std::is_sorted(seen.begin(), seen.end()));
}

void TestParallelDeflate::missingFileRaises()
{
    TestEnvironment env;
    QVERIFY_THROWS_EXCEPTION(TError, deflateFile(env.file(QStringLiteral("none.bin")), 9));
}

void TestParallelDeflate::fileCutShortRaises()
{
    TestEnvironment env;
    const QString path = env.file(QStringLiteral("data.bin"));
    QVERIFY(writeFile(path, mixed(3 << 20, 10)));
    DeflateInput input = fileInput(path);
    QCOMPARE(input.size, qint64(3 << 20));
    // The file loses its end after it was opened: the piece past it fails.
    QFile(path).resize(1 << 20);
    TDeflateStream stream(std::move(input), 9);
    QString message;
    try {
        while (!stream.atEnd())
            stream.next();
    } catch (const TError& e) {
        message = e.message();
    }
    QCOMPARE(message, QStringLiteral("Cannot read file %1").arg(path));
    QVERIFY(stream.size() <= qint64(1 << 20));
}

QTEST_MAIN(TestParallelDeflate)
#include "tst_paralleldeflate.moc"
