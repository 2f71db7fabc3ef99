// The Windows programs as the build bundles them: each fits its room in the
// container or package, is linked statically (it imports only the system's
// own libraries), carries no link time, and the unzip library has its one
// entry point. No Wine needed; without mingw-w64 there is nothing to check.
#include "formats/containerlayout.h"
#include "formats/setuplayout.h"
#include "platform/installdir.h"
#include "tests/testsupport.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>
#include <QtTest>

using namespace tlm;
using namespace tlm::test;

class TestWindowsBuild : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void bundledSizes_data();
    void bundledSizes();
};

void TestWindowsBuild::initTestCase()
{
    if (!QFileInfo::exists(bundledDataDirectory() + QStringLiteral("/entlmw.dll")))
        QSKIP("the Windows programs were not built (mingw-w64 is not installed)");
}

void TestWindowsBuild::bundledSizes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("room");
    QTest::addRow("engine") << QStringLiteral("entlmw.dll") << container::kTemplateRoom;
    QTest::addRow("setup program") << QStringLiteral("setupw.exe") << setuppackage::kSetupRoom;
    QTest::addRow("unzip library") << QStringLiteral("Unzdllw.dll") << setuppackage::kLibraryRoom;
}

void TestWindowsBuild::bundledSizes()
{
    QFETCH(QString, file);
    QFETCH(qint64, room);
    const QFileInfo info(bundledDataDirectory() + QLatin1Char('/') + file);
    QVERIFY2(info.exists(), qPrintable(info.filePath()));
    QVERIFY2(
        info.size() <= room,
        qPrintable(QStringLiteral("%1 is %2 bytes, room %3").arg(file).arg(info.size()).arg(room)));
    // No link time in the PE header: the same sources give the same program,
    // so a design builds the same container from any build of the designer.
    const QByteArray image = readFile(info.filePath());
    QVERIFY(image.size() > 0x40 && image.startsWith("MZ"));
    const quint32 peAt = qFromLittleEndian<quint32>(image.constData() + 0x3c);
    QVERIFY(qint64(peAt) + 12 <= image.size());
    QCOMPARE(image.mid(int(peAt), 4), QByteArray("PE\0\0", 4));
    QCOMPARE(qFromLittleEndian<quint32>(image.constData() + peAt + 8), 0u);
    const QString objdump =
        QStandardPaths::findExecutable(QStringLiteral("x86_64-w64-mingw32-objdump"));
    if (objdump.isEmpty())
        QSKIP("x86_64-w64-mingw32-objdump is not installed");
    const ProcessRun r = runProcess(objdump, {QStringLiteral("-p"), info.filePath()});
    QCOMPARE(r.exitCode, 0);
    // Linked statically: only the system's own libraries are imported.
    // Media Foundation is not among them: the engine loads it when a track
    // needs it, so that editions of Windows without it still run it.
    const QStringList system{"kernel32.dll", "user32.dll",   "gdi32.dll",
                             "avifil32.dll", "winmm.dll",    "shell32.dll",
                             "msvcrt.dll",   "advapi32.dll", "ole32.dll"};
    int imports = 0;
    for (const QByteArray& line : r.out.split('\n')) {
        const int at = line.indexOf("DLL Name:");
        if (at >= 0) {
            ++imports;
            const QString dll = QString::fromLatin1(line.mid(at + 9).trimmed()).toLower();
            QVERIFY2(system.contains(dll),
                     qPrintable(dll + QStringLiteral(" is no system library")));
        }
    }
    // The listing was read: every program imports the kernel, the C runtime
    // and at least one more.
    QVERIFY(imports >= 3);
    if (file == QLatin1String("Unzdllw.dll")) {
        // One entry point.
        const int exports = r.out.indexOf("[Ordinal/Name Pointer] Table");
        QVERIFY(exports >= 0);
        const QByteArray table = r.out.mid(exports, r.out.indexOf("\n\n", exports) - exports);
        QCOMPARE(table.count("\t["), 1);
        QVERIFY(table.contains("UnzDllExec"));
    }
}

QTEST_GUILESS_MAIN(TestWindowsBuild)
#include "tst_windowsbuild.moc"
