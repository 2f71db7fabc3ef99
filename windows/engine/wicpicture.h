#pragma once

#include "windows/engine/dib.h"

#include <memory>
#include <string>

namespace tlm::win {

// Decodes a JPEG, PNG, GIF or TIFF file's bytes through the system's
// imaging component (WIC) into `out`, stretched to w x h when both are
// positive, with the same rule as a BMP. With `keepAlpha` a picture that
// is not opaque keeps its alpha, premultiplied, and `hasAlpha` says so;
// otherwise the picture lies over black and the alpha byte is zero, as a
// BMP's. False with `error` as decodeBmp is.
bool decodeWicPicture(const std::string& bytes, std::unique_ptr<TDib>* out, std::string* error,
                      long long* budget, int w, int h, bool keepAlpha, bool* hasAlpha);

} // namespace tlm::win
