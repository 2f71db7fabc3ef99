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
    // Windows starts a screensaver itself when the session is idle.
    if (parsed.arguments.mode == TRunMode::OnIdle) {
        *error = L"unknown option --on-idle";
        return false;
    }
    TArguments& o = *out;
    static_cast<scene::TEngineArguments&>(o) = parsed.arguments;
    o.parentWindow = o.mode == TRunMode::Embedded ? o.windowId : o.configParent;
    o.containerFile = fromDesignText(o.containerPath);
    o.snapshotPath = fromDesignText(o.snapshotFile);
    return true;
}

} // namespace tlm::win
