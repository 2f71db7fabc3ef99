#pragma once

#include "design/designlistwriter.h"
#include "distribute/buildservice.h"
#include "formats/containerlayout.h"
#include "platform/systemdir.h"
#include "tests/testsupport.h"

#include <QSettings>
#include <QStringList>

#include <functional>

namespace tlm::test {

// What a build through the build service gave: its result, the container it
// wrote and the conversion steps it reported.
struct ServiceBuild {
    BuildResult result;
    QByteArray container;
    QStringList steps;
};

// The entry of a built container whose index lines are `pointerKey` and
// `countKey` ("VideoPointer", "VideoCount"), and where it starts; empty
// when the index has no such entry.
inline QByteArray indexedEntry(const QByteArray& container, const QByteArray& pointerKey,
                               const QByteArray& countKey, qint64* offset = nullptr)
{
    const QList<QByteArray> lines =
        container.mid(container::kIndexOffset, container::kIndexRoom).split('\n');
    qint64 pointer = -1;
    qint64 count = -1;
    for (QByteArray line : lines) {
        line = line.trimmed();
        if (line.startsWith(pointerKey + '='))
            pointer = line.mid(pointerKey.size() + 1).toLongLong();
        if (line.startsWith(countKey + '='))
            count = line.mid(countKey.size() + 1).toLongLong();
    }
    if (pointer < 0 || count <= 0)
        return {};
    if (offset)
        *offset = pointer;
    return container.mid(pointer, count);
}

// A screensaver of `model` built by the build service as `request` asks
// (its target, system and picture limit; plain, without the "Config"
// bitmap), with the test's own engine template for both systems. `goOn`
// sees the build so far (the steps announced) and each conversion's share
// done; false cancels.
inline ServiceBuild buildRequested(const TestEnvironment& env, const TDesignModel& model,
                                   BuildRequest request,
                                   std::function<bool(const ServiceBuild&, int)> goOn = {})
{
    // Stand-ins for both engines: in the system directory and a recorded
    // installation folder.
    static const QByteArray engine(1000, 'e');
    writeFile(systemFilePath(QStringLiteral("entlm.dll")), engine);
    writeFile(env.file(QStringLiteral("entlmw.dll")), engine);
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Halvorn"),
                       QStringLiteral("TessaloomSetup"));
    settings.setValue(QStringLiteral("Install_Directory"), env.path());
    settings.sync();
    TDesignList list;
    writeDesignList(model, list);
    request.personalised = false;
    TBuildService service;
    ServiceBuild out;
    service.onConversion = [&](const QString& step, int percent) {
        if (!out.steps.contains(step))
            out.steps << step;
        return !goOn || goOn(out, percent);
    };
    out.result = service.build(model, list, request);
    if (out.result.ok())
        out.container = readFile(request.target);
    return out;
}

// A plain screensaver of `model` for `system`, as buildRequested builds it.
// `goOn` sees each conversion's share done; false cancels.
inline ServiceBuild buildFor(const TestEnvironment& env, const TDesignModel& model,
                             TargetSystem system, const QString& target,
                             std::function<bool(int)> goOn = {})
{
    BuildRequest request;
    request.target = target;
    request.system = system;
    return buildRequested(env, model, request, [goOn](const ServiceBuild&, int percent) {
        return !goOn || goOn(percent);
    });
}

} // namespace tlm::test
