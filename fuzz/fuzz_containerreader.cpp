// libFuzzer target for the container reader. The input is laid out as a
// container: its text up to the first two zero bytes becomes the pointer
// index, the text up to the next two the design block, and the rest the
// payload, so that mutations reach the parsing and the bounds checks rather
// than stopping at the fixed offsets.
#include "engine/containerreader.h"
#include "engine/enginedesign.h"
#include "engine/picturecache.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

using namespace tlm::engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype a = input.indexOf(QByteArray("\0\0", 2));
    const qsizetype b = a < 0 ? -1 : input.indexOf(QByteArray("\0\0", 2), a + 2);
    const QByteArray index = input.left(a < 0 ? input.size() : a).left(kIndexRoom);
    const QByteArray design = a < 0 ? QByteArray() : input.mid(a + 2, b < 0 ? -1 : b - a - 2);
    const QByteArray payload = b < 0 ? QByteArray() : input.mid(b + 2);

    QByteArray file(kPayloadOffset, '\0');
    file.replace(kIndexOffset, index.size(), index);
    file.replace(kDesignOffset, std::min<qsizetype>(design.size(), kDesignRoom),
                 design.left(kDesignRoom));
    file.append(payload);

    TContainer container;
    if (container.openData(file)) {
        TEngineDesign loaded;
        QString error;
        // Backgrounds are decoded when shown: decode each as a screen would.
        if (loadEngineDesign(container, &loaded, &error)) {
            for (int i = 0; i < backgroundCount(loaded); ++i)
                loaded.backgrounds->picture(i);
        }
    }
    return 0;
}
