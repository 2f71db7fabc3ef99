#pragma once

#include "design/designmodel.h"

#include <QStringList>

namespace tlm {

// The captions of the transition kinds, in BgTranstype order ("Cut" is 0).
const QStringList& transitionCaptions();

// One line of what the saver built from `m` shows, for instance
// "Backgrounds 2 with Fade · Floating logo · no video · 2 sounds".
QString designSummary(const TDesignModel& m);

// What the design has loaded that its screensaver type leaves out ("the
// logo", "the clip"); empty when the saver shows all it holds.
QStringList leftOutOfBuild(const TDesignModel& m);
// The sentence a build says about them, or empty when there are none.
QString leftOutNote(const TDesignModel& m);

} // namespace tlm
