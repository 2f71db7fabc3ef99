#include "scenecore/soundkind.h"

#include "formats/littleendian.h"
#include "formats/soundbaseline.h"

#include <cstdint>
#include <cstring>

namespace tlm::scene {

namespace {

sound::Encoding encodingOf(const char* bytes, size_t size)
{
    const long long n =
        size < size_t(sound::kSniffBytes) ? static_cast<long long>(size) : sound::kSniffBytes;
    return sound::encodingOf(reinterpret_cast<const unsigned char*>(bytes), n);
}

} // namespace

bool isWave(const char* bytes, size_t size)
{
    return encodingOf(bytes, size) == sound::Encoding::Wav;
}

bool isMidi(const char* bytes, size_t size)
{
    size_t offset = 0;
    size_t length = 0;
    return midiFileSpan(bytes, size, &offset, &length);
}

bool midiFileSpan(const char* bytes, size_t size, size_t* offset, size_t* length)
{
    if (encodingOf(bytes, size) != sound::Encoding::Midi)
        return false;
    if (std::memcmp(bytes, "MThd", 4) == 0) {
        *offset = 0;
        *length = size;
        return true;
    }
    // RIFF "RMID": chunks after the form type, the file in the "data" one.
    size_t at = 12;
    while (at + 8 <= size) {
        const size_t chunk = bytes::le32(bytes + at + 4);
        const size_t body = at + 8;
        if (std::memcmp(bytes + at, "data", 4) == 0) {
            const size_t available = size - body;
            const size_t n = chunk < available ? chunk : available;
            if (n < 4 || std::memcmp(bytes + body, "MThd", 4) != 0)
                return false;
            *offset = body;
            *length = n;
            return true;
        }
        if (chunk > size - body)
            return false;
        at = body + chunk + (chunk & 1);
    }
    return false;
}

long long wavDurationMs(const char* bytes, size_t size)
{
    if (!isWave(bytes, size))
        return -1;
    uint32_t byteRate = 0;
    size_t at = 12;
    while (at + 8 <= size) {
        const uint32_t chunk = bytes::le32(bytes + at + 4);
        if (std::memcmp(bytes + at, "fmt ", 4) == 0 && chunk >= 16 && at + 8 + 12 <= size)
            byteRate = bytes::le32(bytes + at + 8 + 8);
        if (std::memcmp(bytes + at, "data", 4) == 0) {
            const uint64_t available = size - (at + 8);
            const uint64_t data = chunk < available ? chunk : available;
            return byteRate ? static_cast<long long>(data * 1000 / byteRate) : -1;
        }
        if (chunk > size - at - 8)
            return -1;
        at += 8 + size_t(chunk) + (chunk & 1);
    }
    return -1;
}

} // namespace tlm::scene
