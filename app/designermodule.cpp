// The module's entry point: the designer, run by the program when it is
// started without a command.
#include "platform/mediamodule/designermodule.h"
#include "app/application.h"

#include <QtGlobal>

namespace tlm {
namespace {

class TDesigner final : public TDesignerModule {
public:
    int run(int argc, char** argv) const override { return runTessaloom(argc, argv); }
};

} // namespace
} // namespace tlm

extern "C" Q_DECL_EXPORT const tlm::TDesignerModule* tessaloom_designer_module(int interfaceVersion)
{
    static const tlm::TDesigner designer;
    return interfaceVersion == tlm::kDesignerModuleInterface ? &designer : nullptr;
}
