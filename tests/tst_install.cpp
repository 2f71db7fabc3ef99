// `cmake --install` into a staging folder: the launcher, the icon, the design
// file type and the bundled data are where they say, and the installed
// program finds its data and opens a design named on its command line.
#include "tests/fileopencounter.h"
#include "tests/testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {
using tlm::test::kStartDesign;

using Run = tlm::test::ProcessRun;

Run run(const QString& program, const QStringList& args,
        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    return tlm::test::runProcess(program, args, env);
}

// The [Desktop Entry] group of a launcher as key -> value.
QMap<QString, QString> desktopEntry(const QString& path)
{
    QMap<QString, QString> entry;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return entry;
    bool inGroup = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (inGroup && eq > 0 && !line.startsWith(QLatin1Char('#')))
            entry.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return entry;
}

// FFmpeg's libraries a process loaded, each with the files that asked for
// it, nearest first, as the dynamic loader's log (LD_DEBUG=files) says:
// "PID: file=NAME [NS];  needed by|dynamically loaded by PATH [NS]".
QStringList ffmpegLoadChains(const QByteArray& loaderLog)
{
    static const QRegularExpression line(
        QStringLiteral("^\\s*(\\d+):\\s+file=(\\S+) \\[\\d+\\];\\s+(?:needed by|dynamically loaded "
                       "by) (\\S+) \\["),
        QRegularExpression::MultilineOption);
    static const QRegularExpression ffmpeg(
        QStringLiteral("^lib(avcodec|avformat|avutil|avfilter|avdevice|swscale|swresample|"
                       "postproc)\\.so"));
    // pid + file name -> the path of the file that asked for it.
    QHash<QString, QString> askedBy;
    QStringList loaded;
    auto it = line.globalMatch(QString::fromLocal8Bit(loaderLog));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString key = m.captured(1) + QLatin1Char(' ') + QFileInfo(m.captured(2)).fileName();
        askedBy.insert(key, m.captured(3));
        if (ffmpeg.match(QFileInfo(m.captured(2)).fileName()).hasMatch())
            loaded << key;
    }
    QStringList chains;
    for (const QString& key : loaded) {
        const QString pid = key.section(QLatin1Char(' '), 0, 0);
        QStringList chain{key.section(QLatin1Char(' '), 1)};
        for (QString k = key; askedBy.contains(k) && chain.size() < 64;) {
            chain << askedBy.value(k);
            k = pid + QLatin1Char(' ') + QFileInfo(chain.back()).fileName();
        }
        chains << chain.join(QStringLiteral(" <- "));
    }
    return chains;
}

// Whether a chain of ffmpegLoadChains() goes through a GStreamer plugin
// before it reaches any file installed under `ownRoot`.
bool loadedForGStreamerPlugin(const QString& chain, const QString& ownRoot)
{
    for (const QString& file : chain.split(QStringLiteral(" <- "))) {
        if (file.startsWith(ownRoot + QLatin1Char('/')))
            return false;
        if (QFileInfo(file).path().endsWith(QLatin1String("/gstreamer-1.0")))
            return true;
    }
    return false;
}

struct MimeType {
    QString name;
    QStringList globs;
    QStringList parents;
};

QList<MimeType> mimeTypes(const QString& packageFile)
{
    QList<MimeType> types;
    QFile f(packageFile);
    if (!f.open(QIODevice::ReadOnly))
        return types;
    QXmlStreamReader xml(&f);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("mime-type"))
            types.append({xml.attributes().value(QLatin1String("type")).toString(), {}, {}});
        else if (xml.name() == QLatin1String("glob") && !types.isEmpty())
            types.last().globs << xml.attributes().value(QLatin1String("pattern")).toString();
        else if (xml.name() == QLatin1String("sub-class-of") && !types.isEmpty())
            types.last().parents << xml.attributes().value(QLatin1String("type")).toString();
    }
    if (xml.hasError())
        return {};
    return types;
}

} // namespace

// One of the installation's modules, moved aside for a test and put back
// when it is done.
class ModuleAside {
public:
    ModuleAside(const QString& root, const QString& name)
    {
        QDirIterator it(root, {name}, QDir::Files, QDirIterator::Subdirectories);
        if (!it.hasNext())
            return;
        m_module = it.next();
        if (!QFile::rename(m_module, m_module + QStringLiteral(".aside")))
            m_module.clear();
    }
    ~ModuleAside() { putBack(); }
    ModuleAside(const ModuleAside&) = delete;
    ModuleAside& operator=(const ModuleAside&) = delete;
    bool isAside() const { return !m_module.isEmpty(); }
    void putBack()
    {
        if (isAside())
            QFile::rename(m_module + QStringLiteral(".aside"), m_module);
        m_module.clear();
    }

private:
    QString m_module;
};

// A stand-in engine template in the system folder `systemDir` while it
// lasts: for tests of what the build does around the engine, which a
// sanitizer build's own engine, larger than a template may be, would fail.
class StandInEngine {
public:
    explicit StandInEngine(const QString& systemDir)
        : m_path(systemDir + QStringLiteral("/entlm.dll"))
    {
        QFile::remove(m_path);
        m_written = tlm::test::writeFile(m_path, QByteArray(3000, '\x5a'));
    }
    ~StandInEngine() { QFile::remove(m_path); }
    StandInEngine(const StandInEngine&) = delete;
    StandInEngine& operator=(const StandInEngine&) = delete;
    bool isWritten() const { return m_written; }

private:
    QString m_path;
    bool m_written = false;
};

class TestInstall : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void launcherNamesInstalledFiles();
    void launcherValidates();
    void appStreamMetadataValidates();
    void manualPagesRender_data();
    void manualPagesRender();
    void iconFilesAreWhatTheirNamesSay();
    void designTypeIsKnownToTheMimeDatabase();
    void bundledDataIsInstalled();
    void installedProgramFindsItsData();
    void installedProgramOpensDesignArgument();
    void installedProgramReportsUnreadableDesign();
    void ffmpegLoadChainsFromLoaderLog_data();
    void ffmpegLoadChainsFromLoaderLog();
    void mediaLibrariesLoadOnlyForMedia_data();
    void mediaLibrariesLoadOnlyForMedia();
    void designerOpensTheClipOnce_data();
    void designerOpensTheClipOnce();
    void installedFilesLinkNoFFmpeg();
    void missingMediaModuleIsReported();
    void missingDesignerModuleIsReported();
    void qtGuiLoadsOnlyForPhotos_data();
    void qtGuiLoadsOnlyForPhotos();
    void missingPictureModuleIsReported();
    void installedProgramWritesArchives();
    void designerCopiesBundledFilesAfterStart();

private:
    QString share() const { return m_root + QStringLiteral("/share"); }
    QString bundledData() const { return m_root + QStringLiteral("/" TESSALOOM_INSTALL_DATA_DIR); }
    QString installedProgram() const { return m_root + QStringLiteral("/bin/tessaloom"); }
    QProcessEnvironment programEnvironment() const;
    // The installed program run with `args`, the dynamic loader naming on
    // standard error every library it loads.
    Run runLoggingLoads(const QStringList& args) const;

    tlm::test::TestEnvironment m_env;
    QTemporaryDir m_stage;
    QString m_root;
};

void TestInstall::initTestCase()
{
    QVERIFY(m_stage.isValid());
    // A package build: prefix /usr, staged under DESTDIR.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DESTDIR"), m_stage.path());
    const Run r = run(QStringLiteral(TESSALOOM_CMAKE),
                      {QStringLiteral("--install"), QStringLiteral(TESSALOOM_BINARY_DIR),
                       QStringLiteral("--prefix"), QStringLiteral("/usr")},
                      env);
    QVERIFY2(r.exitCode == 0, (r.out + r.err).constData());
    m_root = m_stage.path() + QStringLiteral("/usr");
    QVERIFY(QFileInfo(installedProgram()).isExecutable());
}

void TestInstall::launcherNamesInstalledFiles()
{
    const QString launcher = share() + QStringLiteral("/applications/tessaloom.desktop");
    const QMap<QString, QString> entry = desktopEntry(launcher);
    QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(entry.value(QStringLiteral("Name")), QStringLiteral("Tessaloom 1.3"));
    QVERIFY(!entry.value(QStringLiteral("Comment")).isEmpty());
    QVERIFY(entry.value(QStringLiteral("Categories")).split(QLatin1Char(';')).contains("Graphics"));

    // The command is the installed program, taking one file.
    const QStringList exec = entry.value(QStringLiteral("Exec")).split(QLatin1Char(' '));
    QCOMPARE(exec.size(), 2);
    QCOMPARE(exec.at(1), QStringLiteral("%f"));
    QVERIFY(QFileInfo(m_root + QStringLiteral("/bin/") + exec.at(0)).isExecutable());
    QVERIFY(QFileInfo(m_root + QStringLiteral("/bin/") + entry.value(QStringLiteral("TryExec")))
                .isExecutable());

    // The icon named is in the hicolor theme, scalable and in pixels.
    const QString icon = entry.value(QStringLiteral("Icon"));
    QVERIFY(!icon.isEmpty());
    const QString theme = share() + QStringLiteral("/icons/hicolor");
    QVERIFY(QFileInfo::exists(theme + QStringLiteral("/scalable/apps/") + icon +
                              QStringLiteral(".svg")));
    QVERIFY(
        QFileInfo::exists(theme + QStringLiteral("/48x48/apps/") + icon + QStringLiteral(".png")));
    QVERIFY(QFileInfo::exists(theme + QStringLiteral("/256x256/apps/") + icon +
                              QStringLiteral(".png")));

    // Each type it opens is declared by an installed MIME package, and the
    // design type takes *.tlm as text.
    const QStringList launcherTypes =
        entry.value(QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QVERIFY(!launcherTypes.isEmpty());
    QList<MimeType> declared;
    const QDir packages(share() + QStringLiteral("/mime/packages"));
    for (const QString& file : packages.entryList({QStringLiteral("*.xml")}, QDir::Files))
        declared += mimeTypes(packages.filePath(file));
    for (const QString& type : launcherTypes) {
        const auto it = std::find_if(declared.begin(), declared.end(),
                                     [&](const MimeType& m) { return m.name == type; });
        QVERIFY2(it != declared.end(), qPrintable(type));
        QCOMPARE(it->globs, QStringList{QStringLiteral("*.tlm")});
        QCOMPARE(it->parents, QStringList{QStringLiteral("text/plain")});
    }
}

void TestInstall::launcherValidates()
{
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    QVERIFY2(!validator.isEmpty(), "desktop-file-validate (desktop-file-utils) is not installed");
    const Run r = run(validator, {share() + QStringLiteral("/applications/tessaloom.desktop")});
    QCOMPARE(r.exitCode, 0);
    // It warns on standard output without failing; a clean launcher says nothing.
    QCOMPARE(r.out + r.err, QByteArray());
}

// Software centres list the program from its metadata, which names the
// launcher and the version.
void TestInstall::appStreamMetadataValidates()
{
    const QString metainfo =
        share() + QStringLiteral("/metainfo/org.tessaloom.Tessaloom.metainfo.xml");
    const QByteArray xml = tlm::test::readFile(metainfo);
    QVERIFY(xml.contains("<launchable type=\"desktop-id\">tessaloom.desktop</launchable>"));
    QVERIFY(xml.contains("<release version=\"" TESSALOOM_VERSION "\""));
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    QVERIFY2(!tool.isEmpty(), "appstreamcli (appstream) is not installed");
    const Run r = run(tool, {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo});
    QVERIFY2(r.exitCode == 0, (r.out + r.err).constData());
}

void TestInstall::manualPagesRender_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("mentions");
    QTest::addRow("tessaloom") << QStringLiteral("tessaloom.1.gz")
                               << QStringList{QStringLiteral("tessaloom list DESIGN"),
                                              QStringLiteral("--config-bitmap BMP"),
                                              QStringLiteral("EXIT STATUS")};
    QTest::addRow("tessaloom-engine")
        << QStringLiteral("tessaloom-engine.1.gz")
        << QStringList{QStringLiteral("--snapshot"), QStringLiteral("--window-id")};
}

// Compressed as Debian keeps them, and free of the formatter's warnings.
void TestInstall::manualPagesRender()
{
    QFETCH(QString, page);
    QFETCH(QStringList, mentions);
    const QString path = share() + QStringLiteral("/man/man1/") + page;
    QVERIFY(tlm::test::readFile(path).startsWith("\x1f\x8b"));
    const QString man = QStandardPaths::findExecutable(QStringLiteral("man"));
    if (man.isEmpty())
        QSKIP("man (package man-db) is not installed");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("100"));
    const Run r = run(man, {QStringLiteral("--warnings"), QStringLiteral("-l"), path}, env);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QByteArray());
    const QString text = QString::fromUtf8(r.out).replace(QChar(0x2010), QLatin1Char('-'));
    for (const QString& mention : mentions)
        QVERIFY2(text.contains(mention), qPrintable(mention));
}

void TestInstall::iconFilesAreWhatTheirNamesSay()
{
    const QString theme = share() + QStringLiteral("/icons/hicolor");
    QDirIterator it(theme, {QStringLiteral("tessaloom.png")}, QDir::Files,
                    QDirIterator::Subdirectories);
    int sizes = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        // .../NxN/apps/tessaloom.png holds an N x N picture, not blank.
        const QString dir = QFileInfo(path).dir().dirName() == QLatin1String("apps")
                                ? QFileInfo(QFileInfo(path).path()).dir().dirName()
                                : QString();
        const QStringList wh = dir.split(QLatin1Char('x'));
        QCOMPARE(wh.size(), 2);
        const QImage image(path);
        QCOMPARE(image.size(), QSize(wh[0].toInt(), wh[1].toInt()));
        const QPoint centre(image.width() / 2, image.height() / 2);
        QCOMPARE(qAlpha(image.pixel(centre)), 255);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        ++sizes;
    }
    QVERIFY(sizes >= 2);

    QFile svg(theme + QStringLiteral("/scalable/apps/tessaloom.svg"));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&svg);
    bool sawRoot = false;
    int rects = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("svg")) {
            sawRoot = true;
            QCOMPARE(xml.attributes().value(QLatin1String("viewBox")).toString(),
                     QStringLiteral("0 0 256 256"));
        }
        if (xml.isStartElement() && xml.name() == QLatin1String("rect"))
            ++rects;
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY(sawRoot);
    QVERIFY(rects > 0);
}

void TestInstall::designTypeIsKnownToTheMimeDatabase()
{
    // The freedesktop tool itself reads the package and files *.tlm under our
    // type, as a kind of text.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    QVERIFY2(!tool.isEmpty(), "update-mime-database (shared-mime-info) is not installed");
    const QString mime = share() + QStringLiteral("/mime");
    const Run r = run(tool, {mime});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QByteArray globs = tlm::test::readFile(mime + QStringLiteral("/globs2"));
    QVERIFY2(globs.contains(":text/x-tessaloom-design:*.tlm\n"), globs.constData());
    const QByteArray subclasses = tlm::test::readFile(mime + QStringLiteral("/subclasses"));
    QVERIFY(subclasses.contains("text/x-tessaloom-design text/plain\n"));
}

void TestInstall::bundledDataIsInstalled()
{
    const QString built = QStringLiteral(TESSALOOM_BINARY_DIR "/bin/tessaloom-data");
    const QString installed = bundledData();
    QDirIterator it(built, QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(built).relativeFilePath(path);
        QCOMPARE(tlm::test::readFile(installed + QLatin1Char('/') + relative),
                 tlm::test::readFile(path));
        // Programs of this system stay executable; Windows libraries are data.
        const bool windowsLibrary = relative.endsWith(QLatin1String("w.dll"));
        QCOMPARE(QFileInfo(installed + QLatin1Char('/') + relative).isExecutable(),
                 QFileInfo(path).isExecutable() && !windowsLibrary);
        ++files;
    }
    QVERIFY(QFileInfo::exists(installed + QStringLiteral("/help.hlp")));
    QVERIFY(QFileInfo::exists(installed + QStringLiteral("/tessaloom.png")));
    QVERIFY(files >= 2);
    // The modules the program loads on first use, in the one folder where
    // the installed program finds them (the media module's, which the
    // designer is seen loading below).
    QDirIterator media(m_root, {QStringLiteral("tessaloom-media.so")}, QDir::Files,
                       QDirIterator::Subdirectories);
    QVERIFY(media.hasNext());
    const QString modules = QFileInfo(media.next()).absolutePath();
    QVERIFY(QFileInfo(modules + QStringLiteral("/tessaloom-sound.so")).isFile());
    QVERIFY(QFileInfo(modules + QStringLiteral("/tessaloom-zip.so")).isFile());
    QVERIFY(QFileInfo(modules + QStringLiteral("/tessaloom-pictures.so")).isFile());
    QVERIFY(QFileInfo(modules + QStringLiteral("/tessaloom-designer.so")).isFile());
}

Run TestInstall::runLoggingLoads(const QStringList& args) const
{
    QProcessEnvironment env = programEnvironment();
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    return run(installedProgram(), args, env);
}

QProcessEnvironment TestInstall::programEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The installed program must find its data by itself.
    env.remove(QStringLiteral("TESSALOOM_DATA_DIR"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

void TestInstall::installedProgramFindsItsData()
{
    const Run r = run(installedProgram(), {QStringLiteral("--version")}, programEnvironment());
    QCOMPARE(r.exitCode, 0);
    const QByteArray expected =
        "bundled data: " + QDir::cleanPath(bundledData()).toLocal8Bit() + '\n';
    QVERIFY2(r.out.contains(expected), r.out.constData());
}

void TestInstall::installedProgramOpensDesignArgument()
{
    const QString workingCopy = m_env.systemDir() + QStringLiteral("/tlm2.ini");
    QFile::remove(workingCopy);
    // Lower-case key and a lone line feed: what the designer holds afterwards
    // is its own reading of the file, not a copy of it.
    QByteArray design = kStartDesign;
    design.replace("HSize=320\r\n", "hsize=640\n");
    const QString path = m_env.file(QStringLiteral("wide.tlm"));
    QVERIFY(tlm::test::writeFile(path, design));

    QProcessEnvironment env = programEnvironment();
    env.insert(QStringLiteral("TESSALOOM_EXIT_AFTER_START"), QStringLiteral("1"));
    const Run r = run(installedProgram(), {path}, env);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY2(!r.err.contains("Tessaloom "), r.err.constData());
    // "&Exit" wrote what the File page lists: the design opened.
    QByteArray expected = kStartDesign;
    tlm::test::setKey(expected, "HSize", "640");
    QCOMPARE(tlm::test::readFile(workingCopy), expected);
    QFile::remove(workingCopy);
}

void TestInstall::installedProgramReportsUnreadableDesign()
{
    const QString workingCopy = m_env.systemDir() + QStringLiteral("/tlm2.ini");
    QFile::remove(workingCopy);
    const QString path = m_env.file(QStringLiteral("missing.tlm"));
    QProcessEnvironment env = programEnvironment();
    env.insert(QStringLiteral("TESSALOOM_EXIT_AFTER_START"), QStringLiteral("1"));
    const Run r = run(installedProgram(), {path}, env);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.contains("Tessaloom 1.3: Cannot open file " + path.toLocal8Bit() + ".\n"),
             r.err.constData());
    // The design stayed the start design.
    QCOMPARE(tlm::test::readFile(workingCopy), kStartDesign);
    QFile::remove(workingCopy);
}

void TestInstall::ffmpegLoadChainsFromLoaderLog_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QStringList>("chains");
    QTest::addColumn<bool>("forPlugin");
    const QByteArray plugin =
        "     7:\tfile=/usr/lib/x86_64-linux-gnu/gstreamer-1.0/libgstlibav.so "
        "[0];  dynamically loaded by /lib/libgstreamer-1.0.so.0 [0]\n";
    const QByteArray format = "     7:\tfile=libavformat.so.61 [0];  needed by "
                              "/usr/lib/x86_64-linux-gnu/gstreamer-1.0/libgstlibav.so [0]\n";
    const QByteArray codec =
        "     7:\tfile=libavcodec.so.61 [0];  needed by /usr/lib/libavformat.so.61 [0]\n";
    QTest::addRow("none") << QByteArray("     7:\tfile=libz.so.1 [0];  needed by /bin/x [0]\n")
                          << QStringList{} << false;
    QTest::addRow("through a GStreamer plugin")
        << plugin + format + codec
        << QStringList{"libavformat.so.61 <- "
                       "/usr/lib/x86_64-linux-gnu/gstreamer-1.0/libgstlibav.so <- "
                       "/lib/libgstreamer-1.0.so.0",
                       "libavcodec.so.61 <- /usr/lib/libavformat.so.61 <- "
                       "/usr/lib/x86_64-linux-gnu/gstreamer-1.0/libgstlibav.so <- "
                       "/lib/libgstreamer-1.0.so.0"}
        << true;
    QTest::addRow("linked by an own module")
        << QByteArray("     8:\tfile=libavcodec.so.59 [0];  needed by /own/lib/tessaloom-media.so "
                      "[0]\n")
        << QStringList{"libavcodec.so.59 <- /own/lib/tessaloom-media.so"} << false;
    QTest::addRow("loaded by an own module")
        << QByteArray("     8:\tfile=/usr/lib/libswscale.so.6 [0];  dynamically loaded by "
                      "/own/lib/tessaloom-media.so [0]\n")
        << QStringList{"libswscale.so.6 <- /own/lib/tessaloom-media.so"} << false;
    // Another process's plugin does not count for this one.
    QByteArray other = plugin + format;
    other.replace("     7:", "     9:");
    QTest::addRow("plugin in another process")
        << other + QByteArray(codec).replace("/usr/lib/libavformat", "/own/lib/libavformat")
        << QStringList{"libavformat.so.61 <- "
                       "/usr/lib/x86_64-linux-gnu/gstreamer-1.0/libgstlibav.so <- "
                       "/lib/libgstreamer-1.0.so.0",
                       "libavcodec.so.61 <- /own/lib/libavformat.so.61"}
        << false;
}

// The check below reads the loader's log right.
void TestInstall::ffmpegLoadChainsFromLoaderLog()
{
    QFETCH(QByteArray, log);
    QFETCH(QStringList, chains);
    QFETCH(bool, forPlugin);
    const QStringList read = ffmpegLoadChains(log);
    QCOMPARE(read, chains);
    if (!read.isEmpty())
        QCOMPARE(loadedForGStreamerPlugin(read.back(), QStringLiteral("/own")), forPlugin);
}

void TestInstall::mediaLibrariesLoadOnlyForMedia_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("designer"); // shown and left at once
    QTest::addColumn<bool>("media");
    const QString start = m_env.file(QStringLiteral("start.tlm"));
    QVERIFY(tlm::test::writeFile(start, kStartDesign));
    const QString clip = tlm::test::writeAvi(m_env.file(QStringLiteral("clip.avi")), 32, 24);
    QByteArray design = kStartDesign;
    tlm::test::setKey(design, "VideoFile", clip.toLocal8Bit());
    const QString withClip = m_env.file(QStringLiteral("clip.tlm"));
    QVERIFY(tlm::test::writeFile(withClip, design));
    const QString wav = tlm::test::writeWav(m_env.file(QStringLiteral("tune.wav")), 200);
    QByteArray sound = kStartDesign;
    sound.replace("AudioEnabled=false\r\nAudioNo=0\r\n",
                  "AudioEnabled=true\r\nAudioNo=1\r\nAudioFile0=" + wav.toLocal8Bit() +
                      "\r\nTimeBetweenTracks0=0\r\n");
    const QString withSound = m_env.file(QStringLiteral("sound.tlm"));
    QVERIFY(tlm::test::writeFile(withSound, sound));
    const QStringList version{QStringLiteral("--version")};
    QTest::addRow("--version") << version << false << false;
    QTest::addRow("--help") << QStringList{QStringLiteral("--help")} << false << false;
    QTest::addRow("list") << QStringList{QStringLiteral("list"), start} << false << false;
    // Measured, not played.
    QTest::addRow("list, a sound")
        << QStringList{QStringLiteral("list"), withSound} << false << true;
    QTest::addRow("designer, no design") << QStringList{} << true << false;
    QTest::addRow("designer, design with a clip") << QStringList{withClip} << true << true;
    // Measured as it opens; the sound output waits for the first Play.
    QTest::addRow("designer, design with a sound") << QStringList{withSound} << true << true;
}

void TestInstall::mediaLibrariesLoadOnlyForMedia()
{
    QFETCH(QStringList, args);
    QFETCH(bool, designer);
    QFETCH(bool, media);
    QFile::remove(m_env.systemDir() + QStringLiteral("/tlm2.ini"));
    QProcessEnvironment env = programEnvironment();
    // The dynamic loader names every library it loads on standard error.
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    if (designer)
        env.insert(QStringLiteral("TESSALOOM_EXIT_AFTER_START"), QStringLiteral("1"));
    const Run r = run(installedProgram(), args, env);
    QVERIFY2(r.exitCode == 0, r.err.right(2000).constData());
    QVERIFY2(!r.err.contains("Tessaloom Error"), r.err.right(2000).constData());
    QCOMPARE(r.err.contains("tessaloom-media.so"), media);
    // The widgets are the designer's alone, in its module: the command line
    // starts without them.
    QVERIFY2(r.err.contains("libQt6Core.so"), r.err.right(2000).constData());
    QCOMPARE(r.err.contains("tessaloom-designer.so"), designer);
    QCOMPARE(r.err.contains("libQt6Widgets.so"), designer);
    // Clips and sounds are checked and measured by GStreamer, the engine's
    // own media path, inside the media module.
    QCOMPARE(r.err.contains("libgstreamer-1.0"), media);
    // None of the program's own files links or loads FFmpeg, whatever the
    // design holds; GStreamer's plugins (gst-libav) may.
    for (const QString& chain : ffmpegLoadChains(r.err)) {
        QVERIFY2(media, qPrintable(chain));
        QVERIFY2(loadedForGStreamerPlugin(chain, m_root), qPrintable(chain));
    }
    // Sounds are played in a module loaded by the first Play: none of these
    // plays one.
    QVERIFY2(!r.err.contains("tessaloom-sound.so"), r.err.right(2000).constData());
    // Archives are written by a module of their own, loaded for the first one.
    QVERIFY2(!r.err.contains("libzip.so"), r.err.right(2000).constData());
    // Sounds play through GStreamer, as in the engine: no Qt Multimedia at all.
    QVERIFY2(!r.err.contains("libQt6Multimedia"), r.err.right(2000).constData());
    if (media) {
        // Loaded from where the install put it, next to nothing else.
        const QByteArray module =
            QDir::cleanPath(m_root + QStringLiteral("/lib")).toLocal8Bit() + "/";
        QVERIFY2(r.err.contains("file=" + module), r.err.right(2000).constData());
    }
    QFile::remove(m_env.systemDir() + QStringLiteral("/tlm2.ini"));
}

// What the program and its modules link, directly or through the libraries
// they link, holds no FFmpeg library: media go through GStreamer.
void TestInstall::installedFilesLinkNoFFmpeg()
{
    if (QStandardPaths::findExecutable(QStringLiteral("ldd")).isEmpty())
        QSKIP("ldd is not installed (Debian package libc-bin)");
    static const QRegularExpression ffmpeg(QStringLiteral(
        "\\blib(avcodec|avformat|avutil|avfilter|avdevice|swscale|swresample|postproc)\\.so"));
    int linked = 0;
    QDirIterator files(m_root, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly) || f.read(4) != QByteArray("\x7f"
                                                                    "ELF"))
            continue;
        const Run r = run(QStringLiteral("ldd"), {path});
        QVERIFY2(r.exitCode == 0, qPrintable(path + QLatin1Char(' ') + r.err));
        QVERIFY2(!r.out.contains("not found"), qPrintable(path + QLatin1Char('\n') + r.out));
        QVERIFY2(!ffmpeg.match(QString::fromLocal8Bit(r.out)).hasMatch(),
                 qPrintable(path + QLatin1Char('\n') + r.out));
        ++linked;
    }
    // The program and at least its media module were looked at.
    QVERIFY2(linked >= 2, qPrintable(QString::number(linked)));
}

void TestInstall::missingMediaModuleIsReported()
{
    // An installation that lost its module still starts; the clip it cannot
    // play is reported, with the reason, and left out of the design.
    ModuleAside aside(m_root, QStringLiteral("tessaloom-media.so"));
    QVERIFY(aside.isAside());
    const QString clip = tlm::test::writeAvi(m_env.file(QStringLiteral("lost.avi")), 32, 24);
    QByteArray design = kStartDesign;
    tlm::test::setKey(design, "VideoFile", clip.toLocal8Bit());
    const QString path = m_env.file(QStringLiteral("lost.tlm"));
    QVERIFY(tlm::test::writeFile(path, design));
    const QString workingCopy = m_env.systemDir() + QStringLiteral("/tlm2.ini");
    QFile::remove(workingCopy);
    QProcessEnvironment env = programEnvironment();
    env.insert(QStringLiteral("TESSALOOM_EXIT_AFTER_START"), QStringLiteral("1"));
    const Run r = run(installedProgram(), {path}, env);
    aside.putBack();
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.contains("Video file is missing or off wrong type"), r.err.constData());
    QVERIFY2(r.err.contains("The media module cannot be loaded"), r.err.constData());
    QVERIFY2(r.err.contains("tessaloom-media.so: not found"), r.err.constData());
    QCOMPARE(tlm::test::readFile(workingCopy), kStartDesign);
    QFile::remove(workingCopy);
}

void TestInstall::missingDesignerModuleIsReported()
{
    // Without its designer module the program says why the designer cannot
    // start, and its command line works as before.
    ModuleAside aside(m_root, QStringLiteral("tessaloom-designer.so"));
    QVERIFY(aside.isAside());
    QProcessEnvironment env = programEnvironment();
    env.insert(QStringLiteral("TESSALOOM_EXIT_AFTER_START"), QStringLiteral("1"));
    const Run designer = run(installedProgram(), {}, env);
    const Run version = run(installedProgram(), {QStringLiteral("--version")}, env);
    aside.putBack();
    QCOMPARE(designer.exitCode, 1);
    QVERIFY2(designer.err.startsWith("tessaloom: The designer module cannot be loaded ("),
             designer.err.constData());
    QVERIFY2(designer.err.contains("tessaloom-designer.so: not found"), designer.err.constData());
    QCOMPARE(version.exitCode, 0);
    QVERIFY2(version.out.startsWith("tessaloom " TESSALOOM_VERSION "\n"), version.out.constData());
}

// The start design with one background picture, `picture`.
QByteArray designWithBackground(const QString& picture)
{
    QByteArray d = kStartDesign;
    d.replace("BgEnabled=false\r\nBgImgCount=0",
              "BgEnabled=true\r\nBgImgSpeed0=10\r\nBgImgTrnTime0=5\r\nBgTranstype0=2\r\n"
              "BgPosX0=0\r\nBgPosY0=0\r\nBgFileName0=" +
                  picture.toLocal8Bit() +
                  "\r\nBgTiled0=false\r\nBgMoved0=false\r\nBgHV0=false\r\nBgImgCount=1");
    return d;
}

// A background picture of kind `suffix` ("bmp", "jpg", "png") in `env`.
QString writeBackground(const tlm::test::TestEnvironment& env, const QString& suffix)
{
    const QString path = env.file(QStringLiteral("bg.") + suffix);
    if (suffix == QLatin1String("bmp"))
        return tlm::test::writeBmp(path, 32, 24);
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(0xff3366aa);
    return image.save(path) ? path : QString();
}

void TestInstall::qtGuiLoadsOnlyForPhotos_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("photo");
    // A BMP is checked and stored from its headers; a photo is read by Qt's
    // image plugins, in the picture module.
    QTest::addRow("BMP background") << QStringLiteral("bmp") << false;
    QTest::addRow("JPEG background") << QStringLiteral("jpg") << true;
    QTest::addRow("PNG background") << QStringLiteral("png") << true;
}

void TestInstall::qtGuiLoadsOnlyForPhotos()
{
    QFETCH(QString, suffix);
    QFETCH(bool, photo);
    const QString picture = writeBackground(m_env, suffix);
    QVERIFY(!picture.isEmpty());
    const QString design = m_env.file(QStringLiteral("bg-%1.tlm").arg(suffix));
    QVERIFY(tlm::test::writeFile(design, designWithBackground(picture)));
    const QString out = m_env.file(QStringLiteral("bg-%1.scr").arg(suffix));
    QFile::remove(out);
    const QString config = tlm::test::writeBmp(m_env.file(QStringLiteral("config.bmp")), 8, 8);
    StandInEngine engine(m_env.systemDir());
    QVERIFY(engine.isWritten());
    const Run r = runLoggingLoads({QStringLiteral("build"), design, QStringLiteral("--scr"), out,
                                   QStringLiteral("--config-bitmap"), config});
    QVERIFY2(r.exitCode == 0, r.err.right(2000).constData());
    QVERIFY(QFileInfo(out).size() > 0);
    QCOMPARE(r.err.contains("libQt6Gui.so"), photo);
    QCOMPARE(r.err.contains("tessaloom-pictures.so"), photo);
    QVERIFY2(!r.err.contains("libQt6Widgets.so"), r.err.right(2000).constData());
    if (photo) {
        const QByteArray module = QDir::cleanPath(m_root + QStringLiteral("/lib")).toLocal8Bit();
        QVERIFY2(r.err.contains("file=" + module), r.err.right(2000).constData());
    }
}

void TestInstall::missingPictureModuleIsReported()
{
    // Without its picture module a build of a photo says why, writes
    // nothing, and a build of BMPs goes on as before.
    ModuleAside aside(m_root, QStringLiteral("tessaloom-pictures.so"));
    QVERIFY(aside.isAside());
    const QString jpeg = writeBackground(m_env, QStringLiteral("jpg"));
    const QString bmp = writeBackground(m_env, QStringLiteral("bmp"));
    const QString photoDesign = m_env.file(QStringLiteral("photo.tlm"));
    const QString bmpDesign = m_env.file(QStringLiteral("bitmap.tlm"));
    const QString photoOut = m_env.file(QStringLiteral("photo.scr"));
    const QString bmpOut = m_env.file(QStringLiteral("bitmap.scr"));
    QFile::remove(photoOut);
    QFile::remove(bmpOut);
    QVERIFY(tlm::test::writeFile(photoDesign, designWithBackground(jpeg)));
    QVERIFY(tlm::test::writeFile(bmpDesign, designWithBackground(bmp)));
    const QString config = tlm::test::writeBmp(m_env.file(QStringLiteral("config.bmp")), 8, 8);
    StandInEngine engine(m_env.systemDir());
    QVERIFY(engine.isWritten());
    const QProcessEnvironment env = programEnvironment();
    const Run photo = run(installedProgram(),
                          {QStringLiteral("build"), photoDesign, QStringLiteral("--scr"), photoOut,
                           QStringLiteral("--config-bitmap"), config},
                          env);
    const Run bitmap = run(installedProgram(),
                           {QStringLiteral("build"), bmpDesign, QStringLiteral("--scr"), bmpOut,
                            QStringLiteral("--config-bitmap"), config},
                           env);
    aside.putBack();
    QVERIFY2(photo.exitCode != 0, photo.err.constData());
    QVERIFY2(photo.err.contains("The picture module cannot be loaded ("), photo.err.constData());
    QVERIFY2(photo.err.contains("tessaloom-pictures.so: not found"), photo.err.constData());
    QVERIFY(!QFileInfo::exists(photoOut));
    QVERIFY2(bitmap.exitCode == 0, bitmap.err.constData());
    QVERIFY(QFileInfo(bmpOut).size() > 0);
}

void TestInstall::installedProgramWritesArchives()
{
    // The zip writer is a module of the installation, loaded for the archive.
    const QString design = m_env.file(QStringLiteral("zipped.tlm"));
    QVERIFY(tlm::test::writeFile(design, kStartDesign));
    const QString bitmap = tlm::test::writeBmp(m_env.file(QStringLiteral("config.bmp")), 8, 8);
    const QString archive = m_env.file(QStringLiteral("zipped.zip"));
    StandInEngine engine(m_env.systemDir());
    QVERIFY(engine.isWritten());
    const Run r = runLoggingLoads({QStringLiteral("build"), design, QStringLiteral("--zip"),
                                   archive, QStringLiteral("--config-bitmap"), bitmap});
    QVERIFY2(r.exitCode == 0, r.err.right(2000).constData());
    const QByteArray module = QDir::cleanPath(m_root + QStringLiteral("/lib")).toLocal8Bit();
    QVERIFY2(r.err.contains("file=" + module) && r.err.contains("tessaloom-zip.so"),
             r.err.right(2000).constData());
    QVERIFY2(!r.err.contains("libQt6Widgets.so"), r.err.right(2000).constData());
    QVERIFY(QFileInfo(archive).size() > 0);
    QCOMPARE(tlm::test::readFile(archive).left(4), QByteArray("PK\x03\x04"));
}

void TestInstall::designerCopiesBundledFilesAfterStart()
{
    // A fresh system directory: the designer copies the engine template and
    // the unzip library there once its window is up, before it leaves.
    QTemporaryDir system;
    QVERIFY(system.isValid());
    QProcessEnvironment env = programEnvironment();
    env.insert(QStringLiteral("TESSALOOM_SYSTEM_DIR"), system.path());
    env.insert(QStringLiteral("TESSALOOM_EXIT_AFTER_START"), QStringLiteral("1"));
    const Run r = run(installedProgram(), {}, env);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    for (const char* name : {"entlm.dll", "Unzdll.dll"}) {
        const QString bundled = bundledData() + QLatin1Char('/') + QLatin1String(name);
        const QString copied = system.path() + QLatin1Char('/') + QLatin1String(name);
        QVERIFY2(QFileInfo::exists(copied), name);
        QCOMPARE(tlm::test::readFile(copied), tlm::test::readFile(bundled));
    }
}

QTEST_GUILESS_MAIN(TestInstall)
void TestInstall::designerOpensTheClipOnce_data()
{
    QTest::addColumn<bool>("playable");
    QTest::addColumn<bool>("inWorkingCopy");
    QTest::addRow("a clip, named on the command line") << true << false;
    QTest::addRow("a clip, in the working copy") << true << true;
    QTest::addRow("a damaged clip after a missing sound") << false << false;
}

void TestInstall::designerOpensTheClipOnce()
{
    QFETCH(bool, playable);
    QFETCH(bool, inWorkingCopy);
    const QString workingCopy = m_env.systemDir() + QStringLiteral("/tlm2.ini");
    QFile::remove(workingCopy);
    const QString clip = m_env.file(QStringLiteral("once.avi"));
    if (playable)
        QVERIFY(!tlm::test::writeAvi(clip, 32, 24).isEmpty());
    else
        QVERIFY(tlm::test::writeFile(clip, QByteArray("RIFF\x10\0\0\0AVI LIST not a clip")));
    QByteArray design = kStartDesign;
    tlm::test::setKey(design, "VideoFile", clip.toLocal8Bit());
    if (!playable)
        design.replace("AudioEnabled=false\r\nAudioNo=0\r\n",
                       "AudioEnabled=true\r\nAudioNo=1\r\nAudioFile0=" +
                           m_env.file(QStringLiteral("gone.wav")).toLocal8Bit() +
                           "\r\nTimeBetweenTracks0=2\r\n");
    const QString path = m_env.file(QStringLiteral("once.tlm"));
    QVERIFY(tlm::test::writeFile(inWorkingCopy ? workingCopy : path, design));

    tlm::test::FileOpenCounter opens(clip);
    QVERIFY(opens.isValid());
    QProcessEnvironment env = programEnvironment();
    env.insert(QStringLiteral("TESSALOOM_EXIT_AFTER_START"), QStringLiteral("1"));
    const Run r = run(installedProgram(), inWorkingCopy ? QStringList() : QStringList{path}, env);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    // Checked and previewed from one opening.
    QCOMPARE(opens.take(), 1);
    if (playable) {
        QVERIFY2(!r.err.contains("Tessaloom "), r.err.constData());
        QVERIFY2(!r.err.contains("Video file"), r.err.constData());
        // "&Exit" wrote the design with its clip.
        QVERIFY(tlm::test::readFile(workingCopy).contains("VideoFile=" + clip.toLocal8Bit()));
    } else {
        // The boxes the command line prints, in its order, come from the
        // designer too.
        const Run list = run(installedProgram(), {QStringLiteral("list"), path}, env);
        QCOMPARE(list.exitCode, 1);
        const qsizetype sound = list.err.indexOf(": Audio file is missing or off wrong type\n  ");
        const qsizetype video = list.err.indexOf(": Video file is missing or off wrong type\n  ");
        QVERIFY2(sound >= 0 && video > sound, list.err.constData());
        QVERIFY2(r.err.contains(list.err.mid(sound)), r.err.constData());
        // The clip's own cause, not just the title.
        QVERIFY2(list.err.mid(video).contains(clip.toLocal8Bit()), list.err.constData());
    }
    QFile::remove(workingCopy);
}

#include "tst_install.moc"
