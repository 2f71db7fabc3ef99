#pragma once

#include "distribute/conversionstep.h"
#include "formats/picturebaseline.h"

#include <optional>

namespace tlm {

// How a build stores the picture at `path` for `target`: as its own bytes
// (no item) when it is a BMP, or of a kind the target's recipients decode
// that fits `limit`; else an item converting it, opaque pictures to JPEG
// (quality pictures::kConvertedJpegQuality), pictures with alpha to PNG,
// scaled to fit the limit, turned and in sRGB. A file that cannot be read
// as a picture gets no item: laying the container out then refuses it with
// its message.
std::optional<TConversionItem> pictureConversion(const QString& path,
                                                 pictures::PictureTarget target,
                                                 pictures::PictureLimit limit);

// "3840x2160" or "original" (no limit); false for anything else.
bool parsePictureLimit(const QString& text, pictures::PictureLimit* limit);

} // namespace tlm
