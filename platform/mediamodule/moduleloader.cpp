#include "platform/mediamodule/designermodule.h"
#include "platform/mediamodule/mediamodule.h"
#include "platform/mediamodule/picturemodule.h"
#include "platform/mediamodule/soundmodule.h"
#include "platform/mediamodule/zipmodule.h"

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

QString executableDirectory()
{
    // The executable itself rather than the application object, which a
    // worker's first use may come before.
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (!exe.isEmpty())
        return QFileInfo(exe).absolutePath();
    return QCoreApplication::applicationDirPath();
}

// What the module's entry point `entry` gives for `interfaceVersion`, or
// null with the reasons in `failure`. Each module exports that one C
// function, `const Module* entry(int interfaceVersion)`, which answers null
// for a version it does not speak.
template <class Module>
const Module* loadModule(const char* file, const char* entry, int interfaceVersion,
                         QString& failure)
{
    const QString dir = executableDirectory();
    const QLatin1String kModuleFile(file);
    // Build tree: beside the executable; install: where the install rules
    // put it, relative to the executable.
    const QStringList candidates{
        dir + QStringLiteral("/") + kModuleFile,
        QDir::cleanPath(dir + QStringLiteral("/" TESSALOOM_INSTALLED_MODULE_DIR "/") +
                        kModuleFile)};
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
        using Entry = const Module* (*)(int);
        auto function = reinterpret_cast<Entry>(dlsym(handle, entry));
        const Module* module = function ? function(interfaceVersion) : nullptr;
        if (module)
            return module; // stays loaded for the rest of the run
        reasons << QStringLiteral("%1: not a module of this version")
                       .arg(QDir::toNativeSeparators(path));
        dlclose(handle);
    }
    failure = reasons.join(QStringLiteral("; "));
    return nullptr;
}

// The module of type `Module`, loaded once for the whole run by the first
// caller; every caller after a failure gets it raised again.
template <class Module>
const Module& loadedModule(const char* file, const char* entry, int interfaceVersion,
                           const char* what)
{
    static std::once_flag once;
    static const Module* module = nullptr;
    static QString failure;
    std::call_once(once,
                   [&] { module = loadModule<Module>(file, entry, interfaceVersion, failure); });
    if (!module)
        throw TError(QStringLiteral("The %1 module cannot be loaded (%2)")
                         .arg(QLatin1String(what), failure));
    return *module;
}

} // namespace

const TMediaModule& mediaModule()
{
    return loadedModule<TMediaModule>("tessaloom-media.so", "tessaloom_media_module",
                                      kMediaModuleInterface, "media");
}

TMediaModulePreload::TMediaModulePreload(std::function<void()> then)
    : m_thread([then = std::move(then)] {
        try {
            mediaModule().prepare();
        } catch (const TError&) {
            // Raised again, with its reason, by the first use.
            return;
        }
        if (then)
            then();
    })
{
}

TMediaModulePreload::~TMediaModulePreload()
{
    wait();
}

void TMediaModulePreload::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

const TSoundModule& soundModule()
{
    return loadedModule<TSoundModule>("tessaloom-sound.so", "tessaloom_sound_module",
                                      kSoundModuleInterface, "sound");
}

const TZipModule& zipModule()
{
    return loadedModule<TZipModule>("tessaloom-zip.so", "tessaloom_zip_module", kZipModuleInterface,
                                    "zip");
}

const TPictureModule& pictureModule()
{
    return loadedModule<TPictureModule>("tessaloom-pictures.so", "tessaloom_picture_module",
                                        kPictureModuleInterface, "picture");
}

const TDesignerModule& designerModule()
{
    return loadedModule<TDesignerModule>("tessaloom-designer.so", "tessaloom_designer_module",
                                         kDesignerModuleInterface, "designer");
}

} // namespace tlm
