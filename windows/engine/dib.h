#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

namespace tlm::win {

// A 32-bit top-down DIB section selected into a memory DC: GDI draws into it
// and the pixels (0x00RRGGBB, as the Linux engine's RGB32) can be read and
// written directly between GdiFlush calls.
class TDib {
public:
    TDib() = default;
    ~TDib();
    TDib(const TDib&) = delete;
    TDib& operator=(const TDib&) = delete;

    // A black w x h picture; false when it cannot be allocated.
    bool create(int w, int h);
    int width() const { return m_w; }
    int height() const { return m_h; }
    HDC dc() const { return m_dc; }
    HBITMAP bitmap() const { return m_bitmap; }
    uint32_t* row(int y) const { return m_bits + size_t(y) * size_t(m_w); }
    bool isNull() const { return m_bits == nullptr; }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    uint32_t* m_bits = nullptr;
    int m_w = 0;
    int m_h = 0;
};

// Decodes a BMP file's bytes (as stored in a container) through GDI into
// `out`, stretched to w x h when both are positive. With `keepAlpha` a 16-
// or 32-bit bit-field BMP whose header names an alpha mask keeps that alpha
// (read from the stored pixels, as the Linux engine reads it), premultiplied,
// when it shows (see scene::hasVisibleAlpha), and `hasAlpha` says so; every
// other BMP's alpha byte is zero. False with `error` for bytes that are no
// readable picture, or more than `budget` pixels (which then shrinks by the
// picture's).
bool decodeBmp(const std::string& bytes, std::unique_ptr<TDib>* out, std::string* error,
               long long* budget, int w = 0, int h = 0, bool keepAlpha = false,
               bool* hasAlpha = nullptr);

// Replaces `dib` by itself stretched to w x h with the screen core's
// nearest-neighbour rule, as the Linux engine stretches logos and masks;
// false when the stretched picture cannot be allocated.
bool stretchDib(std::unique_ptr<TDib>* dib, int w, int h);

// Writes the DIB as a 24-bit BMP file; false when it cannot be written.
bool writeBmpFile(const TDib& dib, const std::wstring& path);

} // namespace tlm::win
