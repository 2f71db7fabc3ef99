#include "distribute/targetsystem.h"

#include "platform/designersettings.h"
#include "platform/installdir.h"
#include "platform/systemdir.h"

namespace tlm {

namespace {

const char* const kSettingKey = "Distribute/TargetSystem";

} // namespace

TargetSystem hostTargetSystem()
{
#if defined(Q_OS_WIN)
    return TargetSystem::Windows;
#else
    return TargetSystem::Linux;
#endif
}

QString targetSystemKey(TargetSystem target)
{
    return target == TargetSystem::Windows ? QStringLiteral("windows") : QStringLiteral("linux");
}

bool parseTargetSystem(const QString& text, TargetSystem* target)
{
    // Compares without regard to case, so "WINDOWS" matches; `target` is written only on a match
    // and keeps its value otherwise.
    for (const TargetSystem t : {TargetSystem::Linux, TargetSystem::Windows}) {
        if (text.compare(targetSystemKey(t), Qt::CaseInsensitive) == 0) {
            *target = t;
            return true;
        }
    }
    return false;
}

QString targetSystemCaption(TargetSystem target)
{
    return target == TargetSystem::Windows ? QStringLiteral("Windows") : QStringLiteral("Linux");
}

QString engineTemplatePath(TargetSystem target)
{
    if (target == TargetSystem::Windows)
        return installationFolder() + QStringLiteral("/entlmw.dll");
    return systemFilePath(QStringLiteral("entlm.dll"));
}

QString setupProgramPath(TargetSystem target)
{
    // An empty folder gives an empty path rather than "/setup.exe" at the file system's root.
    const QString folder = installationFolder();
    if (folder.isEmpty())
        return {};
    return folder + (target == TargetSystem::Windows ? QStringLiteral("/setupw.exe")
                                                     : QStringLiteral("/setup.exe"));
}

QString unzipLibraryPath(TargetSystem target)
{
    if (target == TargetSystem::Windows)
        return installationFolder() + QStringLiteral("/Unzdllw.dll");
    return systemFilePath(QStringLiteral("Unzdll.dll"));
}

TargetSystem rememberedTargetSystem()
{
    TDesignerSettings s;
    // An unset key reads as an empty string, which matches neither key and so selects the host.
    TargetSystem t = hostTargetSystem();
    return parseTargetSystem(s.value(QLatin1String(kSettingKey)).toString(), &t)
               ? t
               : hostTargetSystem();
}

void rememberTargetSystem(TargetSystem target)
{
    TDesignerSettings s;
    s.setValue(QLatin1String(kSettingKey), targetSystemKey(target));
}

} // namespace tlm
