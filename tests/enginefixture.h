#pragma once

// Containers for the screensaver engine's tests, built by the real container
// writer around the bundled engine template, and a way to run them.

#include "design/designlistwriter.h"
#include "distribute/containerwriter.h"
#include "platform/installdir.h"
#include "tests/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTest>

namespace tlm::test {

inline QString engineTemplatePath()
{
    return bundledDataDirectory() + QStringLiteral("/entlm.dll");
}

// The template containers are built around: the bundled engine, or, where a
// sanitizer build makes it too large for its room, a launcher that runs the
// bundled engine on the container it heads (the engine takes the container
// from its command line then).
inline QString templateForContainers(const TestEnvironment& env)
{
    const QString bundled = engineTemplatePath();
    if (QFileInfo(bundled).size() <= container::kTemplateRoom)
        return bundled;
    const QString launcher = env.file(QStringLiteral("launcher.dll"));
    if (!QFileInfo::exists(launcher)) {
        writeFile(
            launcher,
            QStringLiteral("#!/bin/sh\nexec '%1' \"$0\" \"$@\"\n").arg(bundled).toLocal8Bit());
        QFile::setPermissions(launcher, QFile::permissions(launcher) | QFileDevice::ExeOwner |
                                            QFileDevice::ExeUser);
    }
    return launcher;
}

// Builds `model` into `path` (personalised with `texts` when given a
// config bitmap) and returns the container's bytes.
inline QByteArray buildScr(const TestEnvironment& env, const TDesignModel& model,
                           const QString& path, const QString& configBitmap = QString(),
                           const std::array<QString, 5>& texts = {})
{
    ContainerSources sources;
    sources.templatePath = templateForContainers(env);
    sources.scratchDirectory = env.file(QStringLiteral("scratch"));
    QDir().mkpath(sources.scratchDirectory);
    writeDesignList(model, sources.designList);
    sources.personalised = !configBitmap.isEmpty();
    sources.configBitmapFile = configBitmap;
    sources.texts = texts;
    const ContainerImage image = buildContainer(model, sources);
    writeFileAtomically(path, image.bytes, image.templatePermissions);
    return image.bytes;
}

struct EngineResult {
    int exitCode = -1;
    bool crashed = false;
    QByteArray out;
    QByteArray err;
};

// What a run did, for a failure message: how it ended and all it printed.
inline QByteArray runReport(const EngineResult& r)
{
    return QByteArray("exit ") + QByteArray::number(r.exitCode) + (r.crashed ? " (crashed)" : "") +
           "; standard output: [" + r.out + "]; standard error: [" + r.err + "]";
}

// Runs `program` with `args` in `env`; a run that does not end in
// `timeoutMs` is killed and reported as never having finished.
inline EngineResult runEngineIn(const QString& program, const QStringList& args,
                                const QProcessEnvironment& env, int timeoutMs)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    EngineResult r;
    if (!p.waitForStarted(timeoutMs))
        return r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Runs `program` (a container is itself the engine) with `args`, offscreen.
inline EngineResult runEngine(const QString& program, const QStringList& args,
                              int timeoutMs = 60000)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return runEngineIn(program, args, env, timeoutMs);
}

// The frame at `ms` rendered by the container at `scr`; a null image (and a
// test failure message) when the engine did not produce one.
inline QImage snapshot(const TestEnvironment& env, const QString& scr, qint64 ms, QSize size,
                       const QStringList& extra = {})
{
    static int counter = 0;
    const QString png = env.file(QStringLiteral("snap%1.png").arg(++counter));
    QStringList args{QStringLiteral("--snapshot"), QString::number(ms), png,
                     QStringLiteral("--size"),
                     QStringLiteral("%1x%2").arg(size.width()).arg(size.height())};
    args += extra;
    const EngineResult r = runEngine(scr, args);
    if (r.exitCode != 0 || r.crashed) {
        qWarning("engine exit %d: %s", r.exitCode, r.err.constData());
        return {};
    }
    return QImage(png).convertToFormat(QImage::Format_RGB32);
}

// A picture of one colour.
inline QString solidBmp(const TestEnvironment& env, const QString& name, int w, int h, QColor c)
{
    return writeBmp(env.file(name), w, h, 24, [c](int, int) { return c; });
}

} // namespace tlm::test
