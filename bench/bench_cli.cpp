// What a command-line run costs: starting the program without a window, and
// a plain build through the command line beside the same build in process.
#include "app/configform.h"
#include "app/filepage.h"
#include "distribute/distributepage.h"
#include "platform/systemdir.h"
#include "tests/scripteddialogs.h"
#include "tests/testsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Takes a copy, so sorting leaves the caller's order alone. An even count gives the upper of the
// two middle values: for 10 runs that is index 5, the sixth smallest. An empty list gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Wall time of one run of the program in milliseconds; negative on failure.
double timeRun(const QStringList& args)
{
    // The clock starts before the process is created, so the figure covers launch, the run itself
    // and exit.
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(QStringLiteral(TESSALOOM_EXECUTABLE), args);
    // Fails if the program cannot be started, is still running after 120 s, or returns a non-zero
    // code; what it wrote to stderr is then passed on.
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        std::fprintf(stderr, "run failed: %s\n", p.readAllStandardError().constData());
        return -1;
    }
    return t.nsecsElapsed() / 1e6;
}

// Runs the same command several times and prints one row. The first failed run drops the whole
// row, but the rows after it still run. `runs` must be at least 1, since the minimum and maximum
// are read from the list.
void report(const char* what, const QStringList& args, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double ms = timeRun(args);
        if (ms < 0)
            return;
        times.push_back(ms);
    }
    std::printf("%-44s median %8.1f ms  (min %.1f, max %.1f, %d runs)\n", what, median(times),
                *std::min_element(times.begin(), times.end()),
                *std::max_element(times.begin(), times.end()), runs);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tlm::test::TestEnvironment env;
    tlm::test::writeFile(tlm::systemFilePath(QStringLiteral("entlm.dll")), QByteArray(4096, 'e'));

    // A design with 25 backgrounds of 640 x 480 and a 30 s sound: about 26 MB of payload.
    QByteArray design = "NoneScr=true\r\nVideoPosX=0\r\nVideoPosY=0\r\nHSize=320\r\nVSize=240\r\n"
                        "Pos=3\r\nVideoFile=\r\nVideoScr=false\r\nImageWidth=0\r\n"
                        "ImageHeight=0\r\nImageFile=\r\nImageScr=false\r\nMaskLoaded=false\r\n"
                        "MaskFile=\r\nBgEnabled=true\r\n";
    for (int i = 0; i < 25; ++i) {
        const QString bmp = tlm::test::writeBmp(
            env.file(QStringLiteral("bg%1.bmp").arg(i)), 640, 480, 24,
            [i](int x, int y) { return QColor((x + i) % 256, y % 256, i * 9); });
        design += "BgImgSpeed" + QByteArray::number(i) + "=10\r\nBgImgTrnTime" +
                  QByteArray::number(i) + "=5\r\nBgTranstype" + QByteArray::number(i) +
                  "=0\r\nBgPosX" + QByteArray::number(i) + "=0\r\nBgPosY" + QByteArray::number(i) +
                  "=0\r\nBgFileName" + QByteArray::number(i) + "=" + bmp.toLatin1() +
                  "\r\nBgTiled" + QByteArray::number(i) + "=false\r\nBgMoved" +
                  QByteArray::number(i) + "=false\r\nBgHV" + QByteArray::number(i) + "=false\r\n";
    }
    const QString wav = tlm::test::writeWav(env.file(QStringLiteral("tune.wav")), 30000);
    design += "BgImgCount=25\r\nEffect=0\r\nSpeedFg=100\r\nHStepFg=1\r\nVStepFg=1\r\n"
              "DiaMeterX=80\r\nDiaMeterY=80\r\nCircleCenterNo=1\r\nCircleCenterEnabled=false\r\n"
              "ElipseEnabled=false\r\nAudioEnabled=true\r\nAudioNo=1\r\nAudioFile0=" +
              wav.toLatin1() + "\r\nTimeBetweenTracks0=0\r\n";
    const QString big = env.file(QStringLiteral("big.tlm"));
    tlm::test::writeFile(big, design);
    const QString start = env.file(QStringLiteral("start.tlm"));
    tlm::test::writeFile(start, design.left(design.indexOf("BgEnabled=")) +
                                    "BgEnabled=false\r\nBgImgCount=0\r\nEffect=0\r\n"
                                    "SpeedFg=100\r\nHStepFg=1\r\nVStepFg=1\r\nDiaMeterX=80\r\n"
                                    "DiaMeterY=80\r\nCircleCenterNo=1\r\n"
                                    "CircleCenterEnabled=false\r\nElipseEnabled=false\r\n"
                                    "AudioEnabled=false\r\nAudioNo=0\r\n");
    const QString out = env.file(QStringLiteral("out.scr"));

    report("tessaloom --version", {QStringLiteral("--version")}, 10);
    report("tessaloom list (start design)", {QStringLiteral("list"), start}, 10);
    report("tessaloom list (25 backgrounds, a sound)", {QStringLiteral("list"), big}, 5);
    report("tessaloom build --scr --plain (same)",
           {QStringLiteral("build"), big, QStringLiteral("--scr"), out, QStringLiteral("--plain")},
           5);

    // The same open and build in this process, for the share of start-up.
    std::vector<double> inProcess;
    for (int i = 0; i < 5; ++i) {
        tlm::ScopedScriptedDialogs dialogs;
        QElapsedTimer t;
        t.start();
        tlm::TConfigForm form;
        form.prepareDesignList();
        dialogs->queueFile(big);
        tlm::test::child<QPushButton>(form.filePage(), "LoadFileBtn")->click();
        form.CreateFileList();
        form.distributePage()->CreateFileA(out, false);
        inProcess.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("%-44s median %8.1f ms  (%d runs)\n", "in process: window, open, plain build",
                median(inProcess), int(inProcess.size()));
    std::printf("container size %lld bytes\n", QFileInfo(out).size());
    return 0;
}
