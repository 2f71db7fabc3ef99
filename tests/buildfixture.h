#pragma once

#include "design/designlistwriter.h"
#include "distribute/buildservice.h"
#include "distribute/zipmaster.h"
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

// A plain screensaver of `model` for `system` built by the build service,
// with the test's own engine template for both systems. `goOn` sees each
// conversion's share done; false cancels.
inline ServiceBuild buildFor(const TestEnvironment& env, const TDesignModel& model,
                             TargetSystem system, const QString& target,
                             std::function<bool(int)> goOn = {})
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
    BuildRequest request;
    request.target = target;
    request.personalised = false;
    request.system = system;
    TZipMaster zip;
    TBuildService service(zip);
    ServiceBuild out;
    service.onConversion = [&](const QString& step, int percent) {
        if (!out.steps.contains(step))
            out.steps << step;
        return !goOn || goOn(percent);
    };
    out.result = service.build(model, list, request);
    if (out.result.ok())
        out.container = readFile(target);
    return out;
}

} // namespace tlm::test
