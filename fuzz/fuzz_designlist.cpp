// Feeds arbitrary bytes through the design list's reading path: line
// splitting, key lookup and the integer and boolean conversions the reader
// applies to every key it knows.
#include "design/designlist.h"
#include "design/designlistreader.h"
#include "platform/errors.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto list =
        tlm::TDesignList::fromBytes(QByteArray(reinterpret_cast<const char*>(data), int(size)));
    static const char* const keys[] = {
        "NoneScr", "HSize", "BgImgCount", "BgFileName0", "AudioNo", "TimeBetweenTracks9", "Effect"};
    for (const char* key : keys) {
        (void)tlm::readBool(list, QLatin1String(key));
        (void)tlm::readText(list, QLatin1String(key));
        try {
            (void)tlm::clampCount(tlm::readInt(list, QLatin1String(key)), 25);
        } catch (const tlm::TError&) {
        }
    }
    // Whatever was read writes back without loss of a byte.
    const QByteArray bytes = list.toBytes();
    if (tlm::TDesignList::fromBytes(bytes).lines() != list.lines())
        __builtin_trap();
    return 0;
}
