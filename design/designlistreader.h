#pragma once

#include "design/designlist.h"
#include "design/designmodel.h"

namespace tlm {

// Takes a design list into `model`, key by key in the list's fixed order,
// as opening a design and reading a container both do. Counts are limited
// to the editor's (25 pictures, 10 tracks); pictures and tracks are read
// only when their list is enabled. Run state and the fields of pictures
// and tracks that are not read keep their values. Raises TError at the
// first value that is no integer; the fields read before it keep what was
// read, the later ones their old values.
void readDesignList(const TDesignList& list, TDesignModel& model);

// Whether the list's screensaver type line reads exactly "true" or "false",
// as in every list the writer made: a working copy without it is not read.
bool hasScreensaverTypeLine(const TDesignList& list);

// What the reader takes from a line: booleans are true only for exactly
// "true"; integers raise on anything that is not one.
bool readBool(const TDesignList& list, const QString& key);
int readInt(const TDesignList& list, const QString& key);
QString readText(const TDesignList& list, const QString& key);

// A stored count as the reader uses it: negative reads as 0, above the
// editor's limit as the limit.
int clampCount(int count, int limit);

} // namespace tlm
