#include "windows/engine/arguments.h"

#include "windows/common/console.h"

namespace tlm::win {

bool parseArguments(const std::vector<std::wstring>& args, TArguments* out, std::wstring* error)
{
    std::vector<std::string> utf8;
    utf8.reserve(args.size());
    for (const std::wstring& arg : args)
        utf8.push_back(toUtf8(arg));
    const scene::TParsedArguments parsed = scene::parseEngineArguments(utf8);
    if (!parsed.ok) {
        *error = fromDesignText(parsed.error);
        return false;
    }
    const scene::TEngineArguments& a = parsed.arguments;
    TArguments& o = *out;
    o.mode = a.mode;
    o.parentWindow = a.mode == TRunMode::Embedded ? a.windowId : a.configParent;
    o.containerPath = fromDesignText(a.containerPath);
    o.snapshotMs = a.snapshotMs;
    o.snapshotFile = fromDesignText(a.snapshotFile);
    o.width = a.width;
    o.height = a.height;
    o.stepMs = a.stepMs;
    o.printConfig = a.printConfig;
    o.mute = a.mute;
    o.exitAfterMs = a.exitAfterMs;
    return true;
}

} // namespace tlm::win
