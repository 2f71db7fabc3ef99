#include "distribute/configbitmap.h"

#include "design/picturefile.h"
#include "platform/errors.h"

namespace tlm {

ConfigBitmap loadConfigBitmap(const QString& path)
{
    ConfigBitmap result;
    try {
        result.image = readPictureFile(path);
    } catch (const TError& e) {
        result.problem = e.message();
    }
    return result;
}

} // namespace tlm
