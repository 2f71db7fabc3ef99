#pragma once

#include <QString>

namespace tlm {

// Scratch folders in the system's temporary folder carry their owner in
// their name, "PREFIX-PID-START-XXXXXX" (START: the process's start time in
// clock ticks since boot, from /proc), so that a later run can tell the
// folders of runs that are gone (killed, say) from those of runs still going.

// The QTemporaryDir template for a marked folder of this process.
QString markedScratchTemplate(const QString& prefix);

// Removes the marked folders "PREFIX-*" of processes that are gone: only
// folders of ours (owned by this user, real folders, not links, with a mark
// that parses), never one of a live process. Returns how many it removed.
int removeStaleScratchFolders(const QString& prefix);

// The start time of process `pid` as /proc gives it; 0 when it is gone.
quint64 processStartTime(qint64 pid);

} // namespace tlm
