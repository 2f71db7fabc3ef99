#pragma once

#include "design/designlist.h"
#include "design/designmodel.h"

namespace tlm {

// Clears `list` and fills it with the design's lines in their fixed order:
// 27 lines plus nine per picture and two per track.
void writeDesignList(const TDesignModel& model, TDesignList& list);

// What the reader takes from a line: booleans are true only for exactly
// "true"; integers raise on anything that is not one.
bool readBool(const TDesignList& list, const QString& key);
int readInt(const TDesignList& list, const QString& key);
QString readText(const TDesignList& list, const QString& key);

// A stored count as the reader uses it: negative reads as 0, above the
// editor's limit as the limit.
int clampCount(int count, int limit);

} // namespace tlm
