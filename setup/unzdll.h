#pragma once

// The unzip library that travels inside every setup package. One entry point,
// UnzDllExec: it reads a ZIP archive held in memory, reports its entries and,
// when asked, extracts one of them into a folder. Plain C interface, so the
// setup program can take it from memory with dlopen and find it with dlsym.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define UNZ_ENTRY_POINT "UnzDllExec"

enum UnzStatus {
    UNZ_OK = 0,
    UNZ_BAD_REQUEST = 1, // the request itself is malformed (wrong size, no archive)
    UNZ_DAMAGED = 2,     // not a ZIP archive, truncated, or its data fail their check
    UNZ_UNSUPPORTED = 3, // encrypted, split, ZIP64, or an unknown compression method
    UNZ_BAD_NAME = 4,    // the entry name or the target name is not a plain file name
    UNZ_NO_ENTRY = 5,    // extractIndex is not an entry of the archive
    UNZ_EXISTS = 6,      // the target exists and UNZ_REPLACE is not set
    UNZ_IO = 7,          // the target folder can't be written
    UNZ_STOPPED = 8      // the listing or data callback asked to stop
};

// Replace a file of the target name instead of refusing.
#define UNZ_REPLACE 1u
// Check the entry's data (inflate it, compare size and CRC-32) and write
// nothing; folder and fileName are not used.
#define UNZ_TEST 2u

typedef struct UnzEntry {
    const char* name; // not terminated; may hold zero bytes, exactly as stored
    size_t nameLength;
    uint64_t compressedSize;
    uint64_t size;
    uint32_t crc32;
    uint16_t method; // 0 stored, 8 deflated
    uint16_t flags;  // the general purpose bits
} UnzEntry;

// Called once per entry in the order of the central directory. Returning
// non-zero stops the listing with UNZ_STOPPED.
typedef int (*UnzEntryFn)(void* context, long index, const UnzEntry* entry);

// With UNZ_TEST: called with the entry's data in order as they are checked.
// Returning non-zero stops the check with UNZ_STOPPED.
typedef int (*UnzDataFn)(void* context, const void* data, size_t size);

typedef struct UnzRequest {
    uint32_t structSize; // sizeof(UnzRequest); a mismatched caller is refused
    const void* archive;
    size_t archiveSize;
    UnzEntryFn onEntry; // may be null
    void* context;
    long extractIndex;    // the entry to extract, or -1 to list only
    const char* folder;   // the folder to extract into
    const char* fileName; // name of the file in that folder; null: the entry's name
    uint32_t mode;        // permission bits of the extracted file (before umask)
    uint32_t flags;       // UNZ_REPLACE, UNZ_TEST
    UnzDataFn onData;     // may be null; used with UNZ_TEST
    char message[512];    // what went wrong, for the user; empty on success
} UnzRequest;

// Lists (and extracts) as the request says and returns a UnzStatus. The whole
// central directory is checked before anything is reported or written. The
// entry is inflated into a temporary file in the target folder, its size and
// CRC-32 checked, and only then renamed to its name; on any failure nothing is
// left in the folder.
typedef int (*UnzDllExecFn)(UnzRequest* request);
int UnzDllExec(UnzRequest* request);

#ifdef __cplusplus
}
#endif
