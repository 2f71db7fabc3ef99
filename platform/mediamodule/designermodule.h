#pragma once

namespace tlm {

// The designer (its windows, pages and dialogs, on Qt Widgets) lives in a
// module of its own, loaded when the program is started without a command:
// `tessaloom list` and `tessaloom build` then load neither it nor the
// widget libraries it links.
class TDesignerModule {
public:
    // Runs the designer as `tessaloom [DESIGN]` does; returns the exit status.
    virtual int run(int argc, char** argv) const = 0;

protected:
    ~TDesignerModule() = default;
};

constexpr int kDesignerModuleInterface = 1;

// Loads the module. Raises TError naming the module and the loader's reason
// when it cannot be loaded.
const TDesignerModule& designerModule();

} // namespace tlm
