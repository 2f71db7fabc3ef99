#pragma once

#include "design/designlist.h"
#include "design/designmodel.h"

namespace tlm {

// Clears `list` and fills it with the design's lines in their fixed order:
// 27 lines plus nine per picture and two per track.
void writeDesignList(const TDesignModel& model, TDesignList& list);

} // namespace tlm
