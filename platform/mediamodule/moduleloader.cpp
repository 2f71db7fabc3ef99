#include "platform/mediamodule/mediamodule.h"

#include "platform/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <dlfcn.h>

#include <mutex>

#ifndef TESSALOOM_INSTALLED_MODULE_DIR
#define TESSALOOM_INSTALLED_MODULE_DIR "../lib/tessaloom"
#endif

namespace tlm {

namespace {

constexpr char kModuleFile[] = "tessaloom-media.so";

QString executableDirectory()
{
    // The executable itself rather than the application object, which a
    // worker's first use may come before.
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (!exe.isEmpty())
        return QFileInfo(exe).absolutePath();
    return QCoreApplication::applicationDirPath();
}

const TMediaModule* loadModule(QString& failure)
{
    const QString dir = executableDirectory();
    // Build tree: beside the executable; install: where the install rules
    // put it, relative to the executable.
    const QStringList candidates{
        dir + QStringLiteral("/") + QLatin1String(kModuleFile),
        QDir::cleanPath(dir + QStringLiteral("/" TESSALOOM_INSTALLED_MODULE_DIR "/") +
                        QLatin1String(kModuleFile))};
    QStringList reasons;
    for (const QString& path : candidates) {
        if (!QFileInfo::exists(path)) {
            reasons << QStringLiteral("%1: not found").arg(QDir::toNativeSeparators(path));
            continue;
        }
        // Local, so the module's libraries stay out of the program's own
        // symbol lookups; lazy, so of the codec libraries' functions only
        // those called are ever bound.
        void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_LOCAL);
        if (!handle) {
            reasons << QString::fromLocal8Bit(dlerror());
            continue;
        }
        auto entry =
            reinterpret_cast<TessaloomMediaModuleEntry>(dlsym(handle, "tessaloom_media_module"));
        const TMediaModule* module = entry ? entry(kMediaModuleInterface) : nullptr;
        if (module)
            return module; // stays loaded for the rest of the run
        reasons << QStringLiteral("%1: not a media module of this version")
                       .arg(QDir::toNativeSeparators(path));
        dlclose(handle);
    }
    failure = reasons.join(QStringLiteral("; "));
    return nullptr;
}

} // namespace

const TMediaModule& mediaModule()
{
    static std::once_flag once;
    static const TMediaModule* module = nullptr;
    static QString failure;
    std::call_once(once, [] { module = loadModule(failure); });
    if (!module)
        throw TError(QStringLiteral("The media module cannot be loaded (%1)").arg(failure));
    return *module;
}

} // namespace tlm
