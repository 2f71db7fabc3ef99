#pragma once

#include <QString>

namespace tlm {

// The program's private folder for the distribution builder's intermediate
// files ("temp.avi", "temp.wav", intermediate containers, "temp.zip"): made
// once per run under the system's temporary folder with mode 0700, marked
// with this process (see scratchmark.h), and removed with everything in it
// when the program ends; the folders of runs that are gone are removed
// when the first one is made. Made again should
// something remove it while the program runs. Raises TError when it cannot
// be made.
QString scratchDirectory();

// The scratch folder when this run has made it (and it is still there),
// else empty: nothing an earlier build of this run left can be anywhere else.
QString scratchDirectoryIfMade();

// Removes the folders of runs that are gone, unless this run has already
// done so: for a build that needed no scratch folder, once it is done,
// since reading the temporary folder holds up a build's first write.
void removeStaleScratchFoldersOnce();

// scratchDirectory() joined with a bare file name.
QString scratchFilePath(const QString& fileName);

} // namespace tlm
