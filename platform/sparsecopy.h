#pragma once

#include <QString>

namespace tlm {

// Copies the regular file `source` to `target`, which must not exist yet,
// inside the kernel (copy_file_range, else through a buffer). Only the data
// are copied: the holes of a sparse file stay holes, so a sparse sound file
// of a gigabyte costs no gigabyte of scratch space. Unlike QFile::copy it
// does not fdatasync the copy: a scratch copy is read back at once from the
// page cache and deleted, so forcing it to the disk first only costs time.
// False when it fails; a partial target is removed.
bool copyFileKeepingHoles(const QString& source, const QString& target);

} // namespace tlm
