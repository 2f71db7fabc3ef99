// Feeds arbitrary bytes to the unzip library as an archive: list it, then
// check every entry's data (nothing is written in that mode).
#include "setup/unzdll.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UnzRequest request;
    std::memset(&request, 0, sizeof request);
    request.structSize = sizeof request;
    request.archive = data;
    request.archiveSize = size;
    long entries = 0;
    request.context = &entries;
    request.onEntry = [](void* context, long, const UnzEntry* entry) {
        // Touch every byte the library hands out.
        volatile char sink = 0;
        for (size_t i = 0; i < entry->nameLength; ++i)
            sink = char(sink ^ entry->name[i]);
        ++*static_cast<long*>(context);
        return 0;
    };
    request.extractIndex = -1;
    if (UnzDllExec(&request) != UNZ_OK)
        return 0;
    request.onEntry = nullptr;
    request.flags = UNZ_TEST;
    for (long i = 0; i < entries && i < 64; ++i) {
        request.extractIndex = i;
        UnzDllExec(&request);
    }
    return 0;
}
