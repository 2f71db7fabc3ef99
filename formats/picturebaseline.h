#pragma once

#include <cstddef>

// Which picture files a container may hold for each system, and how large a
// stored picture may be. Plain C++: the designer's build and both engines
// follow it.
namespace tlm::pictures {

enum class PictureKind { Unknown, Bmp, Png, Jpeg, Gif, Tiff, WebP, Heif };

// The kind a file's first bytes announce; its name plays no part.
inline PictureKind sniffPictureKind(const unsigned char* b, std::size_t n)
{
    auto starts = [&](const char* magic, std::size_t length, std::size_t at = 0) {
        if (n < at + length)
            return false;
        for (std::size_t i = 0; i < length; ++i) {
            if (b[at + i] != static_cast<unsigned char>(magic[i]))
                return false;
        }
        return true;
    };
    if (starts("BM", 2))
        return PictureKind::Bmp;
    if (starts("\x89PNG\r\n\x1a\n", 8))
        return PictureKind::Png;
    if (starts("\xff\xd8\xff", 3))
        return PictureKind::Jpeg;
    if (starts("GIF87a", 6) || starts("GIF89a", 6))
        return PictureKind::Gif;
    if (starts("II*\0", 4) || starts("MM\0*", 4))
        return PictureKind::Tiff;
    if (starts("RIFF", 4) && starts("WEBP", 4, 8))
        return PictureKind::WebP;
    if (starts("ftyp", 4, 4))
        return PictureKind::Heif;
    return PictureKind::Unknown;
}

// The system a container is built for, as far as its pictures go.
enum class PictureTarget { Linux, Windows };

// What every recipient decodes with what the system ships: on Linux Qt's
// base libraries' own readers, on Windows those of Windows 10 and 11.
constexpr bool inBaseline(PictureTarget target, PictureKind kind)
{
    switch (kind) {
    case PictureKind::Bmp:
    case PictureKind::Png:
    case PictureKind::Jpeg:
        return true;
    case PictureKind::Gif:
    case PictureKind::Tiff:
        return target == PictureTarget::Windows;
    default:
        return false;
    }
}

// The largest picture a build stores; a larger one is scaled to fit. Zero
// sides: no limit, pictures keep their size.
struct PictureLimit {
    int width = 0;
    int height = 0;
    constexpr bool unlimited() const { return width <= 0 || height <= 0; }
};
inline constexpr PictureLimit kDefaultPictureLimit{3840, 2160};
// The engines never hold a photo (any stored kind but BMP) larger than this
// fitted into it, whatever the build stored.
inline constexpr PictureLimit kHeldPictureLimit = kDefaultPictureLimit;
// Quality of the JPEG files a build makes of opaque pictures.
inline constexpr int kConvertedJpegQuality = 92;

constexpr bool fitsLimit(long long width, long long height, PictureLimit limit)
{
    if (limit.unlimited())
        return true;
    // Either orientation: a portrait photo fits a landscape limit turned.
    const long long longSide = width > height ? width : height;
    const long long shortSide = width > height ? height : width;
    const long long limitLong = limit.width > limit.height ? limit.width : limit.height;
    const long long limitShort = limit.width > limit.height ? limit.height : limit.width;
    return longSide <= limitLong && shortSide <= limitShort;
}

struct FittedSize {
    long long width = 0;
    long long height = 0;
};

// The size a width x height picture takes when scaled, keeping its shape,
// to fit the limit (in either orientation); never larger than it is, never
// a side below one pixel.
constexpr FittedSize fitWithin(long long width, long long height, PictureLimit limit)
{
    if (width <= 0 || height <= 0 || fitsLimit(width, height, limit))
        return {width, height};
    const bool landscape = width >= height;
    const long long boxW = landscape == (limit.width >= limit.height) ? limit.width : limit.height;
    const long long boxH = landscape == (limit.width >= limit.height) ? limit.height : limit.width;
    // Whichever side is tighter decides; rounded to the nearest pixel.
    FittedSize f;
    if (width * boxH >= height * boxW) {
        f.width = boxW;
        f.height = (height * boxW * 2 + width) / (width * 2);
    } else {
        f.height = boxH;
        f.width = (width * boxH * 2 + height) / (height * 2);
    }
    if (f.width < 1)
        f.width = 1;
    if (f.height < 1)
        f.height = 1;
    return f;
}

} // namespace tlm::pictures
