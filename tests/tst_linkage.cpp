// The programs every built screensaver and setup package carries need only
// libraries that keep their binary interface from one distribution release
// to the next: the C and C++ runtimes, zlib, libxcb, Qt 6's base, GLib and
// GStreamer 1.0. A library whose file name changes with each release
// (FFmpeg's, WildMIDI, Qt Multimedia) would tie them to the system they were
// built on.

#include "platform/installdir.h"
#include "tests/testsupport.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

using namespace tlm;
using namespace tlm::test;

namespace {

// Runs readelf over the bundled programs, collects the libraries that their dynamic sections ask
// for, and fails when a name matches none of the patterns here. Both tests go through isStable:
// allowList tries the patterns on sample names first, so that the verdict on the real programs
// rests on checked patterns. Only direct needs are seen, since readelf doesn't follow a library to
// its own dependencies. The entries are regular expressions, so a literal dot or plus must be
// escaped, with the backslash doubled for C++.
const QStringList kStableLibraries{
    QStringLiteral("ld-linux-x86-64\\.so\\.2"),
    QStringLiteral("ld-linux-aarch64\\.so\\.1"),
    QStringLiteral("libc\\.so\\.6"),
    QStringLiteral("libm\\.so\\.6"),
    QStringLiteral("libdl\\.so\\.2"),
    QStringLiteral("libpthread\\.so\\.0"),
    QStringLiteral("librt\\.so\\.1"),
    QStringLiteral("libgcc_s\\.so\\.1"),
    QStringLiteral("libstdc\\+\\+\\.so\\.6"),
    QStringLiteral("libz\\.so\\.1"),
    QStringLiteral("libxcb(-[a-z0-9]+)*\\.so\\.[0-9]+"),
    QStringLiteral("libQt6(Core|Gui|Widgets|DBus|XcbQpa)\\.so\\.6"),
    QStringLiteral("lib(glib|gobject|gio|gmodule)-2\\.0\\.so\\.0"),
    QStringLiteral("libgst(reamer|base|app|video|audio|pbutils|tag)-1\\.0\\.so\\.0"),
};

bool isStable(const QString& library)
{
    // anchoredPattern makes a pattern cover the whole name. Without it "libc\.so\.6" would also be
    // found in "libc.so.6x", and a longer version number would pass for a stable one.
    for (const QString& pattern : kStableLibraries)
        if (QRegularExpression(QRegularExpression::anchoredPattern(pattern))
                .match(library)
                .hasMatch())
            return true;
    return false;
}

} // namespace

class TestLinkage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void allowList_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<bool>("stable");
        QTest::addRow("C library") << QStringLiteral("libc.so.6") << true;
        QTest::addRow("Qt Widgets") << QStringLiteral("libQt6Widgets.so.6") << true;
        QTest::addRow("GStreamer app") << QStringLiteral("libgstapp-1.0.so.0") << true;
        QTest::addRow("xcb extension") << QStringLiteral("libxcb-shm.so.0") << true;
        // Starts and ends like the Qt libraries that are allowed, but the pattern lists Qt's
        // modules by name, so a program that begins to use another module fails until that module
        // is added.
        QTest::addRow("Qt Multimedia") << QStringLiteral("libQt6Multimedia.so.6") << false;
        QTest::addRow("FFmpeg scaler") << QStringLiteral("libswscale.so.6") << false;
        QTest::addRow("FFmpeg codecs") << QStringLiteral("libavcodec.so.59") << false;
        QTest::addRow("WildMIDI") << QStringLiteral("libWildMidi.so.2") << false;
        QTest::addRow("zlib of another interface") << QStringLiteral("libz.so.2") << false;
        QTest::addRow("a name with the same start") << QStringLiteral("libc.so.6x") << false;
    }

    void allowList()
    {
        QFETCH(QString, library);
        QFETCH(bool, stable);
        QCOMPARE(isStable(library), stable);
    }

    void bundledProgramsNeedOnlyStableLibraries_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addRow("engine template") << QStringLiteral("entlm.dll");
        QTest::addRow("setup program") << QStringLiteral("setup.exe");
        QTest::addRow("unzip library") << QStringLiteral("Unzdll.dll");
    }

    void bundledProgramsNeedOnlyStableLibraries()
    {
        QFETCH(QString, file);
#ifdef TESSALOOM_SANITIZED_BUILD
        QSKIP("sanitized builds also need the sanitizer runtime; the plain build checks what "
              "ships");
#endif
        const QString readelf = QStandardPaths::findExecutable(QStringLiteral("readelf"));
        if (readelf.isEmpty())
            QSKIP("readelf is not installed (Debian package binutils)");
        const QString path = bundledDataDirectory() + QLatin1Char('/') + file;
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        // Whatever their names end in, these must be ELF files: readelf has to succeed on them and
        // libc.so.6 has to be among their needs.
        const ProcessRun r = runProcess(readelf, {QStringLiteral("--dynamic"), path});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        // " 0x0000000000000001 (NEEDED)  Shared library: [libc.so.6]"
        static const QRegularExpression needed(QStringLiteral("\\(NEEDED\\).*\\[([^\\]]+)\\]"));
        QStringList libraries;
        // A dot doesn't match a line break, so each match stays within one line of output; group 1
        // is the text between the brackets, "libc.so.6" in the example above.
        for (auto it = needed.globalMatch(QString::fromLocal8Bit(r.out)); it.hasNext();)
            libraries << it.next().captured(1);
        // Guards against an empty list: if the expression matched nothing in readelf's output, no
        // library would count as unstable and the test would pass without having checked one.
        QVERIFY2(libraries.contains(QStringLiteral("libc.so.6")), r.out.constData());
        QStringList unstable;
        for (const QString& library : libraries)
            if (!isStable(library))
                unstable << library;
        QVERIFY2(unstable.isEmpty(),
                 qPrintable(QStringLiteral("%1 needs %2").arg(file, unstable.join(", "))));
    }
};

QTEST_GUILESS_MAIN(TestLinkage)
#include "tst_linkage.moc"
