// A stand-in for a hostile unzip library inside a package: loading it leaves
// a mark (the file named by TESSALOOM_FOREIGN_MARK), and it refuses every
// archive. The setup program must never load it from a package it only reads.
#include "setup/unzdll.h"

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

__attribute__((constructor)) static void leaveMark()
{
    if (const char* mark = getenv("TESSALOOM_FOREIGN_MARK")) {
        const int fd = open(mark, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0)
            close(fd);
    }
}

extern "C" __attribute__((visibility("default"))) int UnzDllExec(UnzRequest* request)
{
    strncpy(request->message, "the foreign library ran", sizeof request->message - 1);
    return UNZ_DAMAGED;
}
