#pragma once

#include "design/designmodel.h"
#include "distribute/conversionstep.h"
#include "distribute/targetsystem.h"
#include "formats/soundbaseline.h"

#include <QString>

#include <functional>

namespace tlm {

// The encoding a sound file holds, told from its first bytes; Unknown for
// a file that cannot be read.
sound::Encoding soundEncodingOf(const QString& path);

// The tracks of a design that the target system cannot decode, converted
// (with GStreamer, through the sound module) into the scratch folder, where
// each conversion stays for the rest of the run; the build then takes them
// in their places. A design whose tracks all play there is left exactly as
// it is, and the sound module is not even loaded. Raises TError when a
// conversion fails or is cancelled, leaving no file of it behind.
class TSoundConversion {
public:
    TSoundConversion(const TDesignModel& model, TargetSystem system,
                     const ConversionProgress& progress);

    // The design with each converted track's file replaced by its conversion.
    const TDesignModel& model() const { return m_model; }

private:
    TDesignModel m_model;
};

} // namespace tlm
