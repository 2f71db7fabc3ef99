#pragma once

#include "design/designmodel.h"
#include "distribute/conversionstep.h"
#include "distribute/targetsystem.h"
#include "formats/clipbaseline.h"

#include <QString>

#include <functional>

namespace tlm {

// The container a clip file announces by its first bytes; Unknown for a
// file that cannot be read.
clip::Container clipContainerOf(const QString& path);

// The folder converted clips are kept in between runs: "clips" in the
// user's cache folder.
QString clipCacheFolder();

// True when the cache holds a conversion of the clip file as it stands (the
// same path, size, inode and times): it decoded whole then, so checking it
// again when a design is opened would only load the media libraries.
bool clipConvertedBefore(const QString& path);

// A design's clip made playable for the target system. An AVI file, a file
// of no container known here, and a clip the target's baseline plays are
// stored as they are (the first two without even loading the sound module). Any other is converted
// (with GStreamer, through the sound module) and kept in the cache folder under its source's
// content, the target and the settings, so that building it again converts
// nothing. Raises TError when the clip cannot be read or converted and
// TBuildCancelled when the progress cancels; neither leaves a file behind.
class TClipConversion {
public:
    TClipConversion(const TDesignModel& model, TargetSystem system,
                    const ConversionProgress& progress);

    // The design with its clip replaced by the conversion.
    const TDesignModel& model() const { return m_model; }

private:
    TDesignModel m_model;
};

} // namespace tlm
