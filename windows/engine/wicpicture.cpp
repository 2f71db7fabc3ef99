#include "windows/engine/wicpicture.h"

#include "windows/engine/comptr.h"

#include <wincodec.h>

#include <cstdio>

namespace tlm::win {

namespace {

constexpr long long kMaxPicturePixels = 1ll << 26;

std::string failure(const char* what, HRESULT hr)
{
    char code[16];
    std::snprintf(code, sizeof code, "%08lx", static_cast<unsigned long>(hr));
    return std::string(what) + " (error 0x" + code + ")";
}

} // namespace

bool decodeWicPicture(const std::string& bytes, std::unique_ptr<TDib>* out, std::string* error,
                      long long* budget, int w, int h, bool keepAlpha, bool* hasAlpha)
{
    *hasAlpha = false;
    auto fail = [error](const std::string& cause) {
        *error = cause;
        return false;
    };
    TComPtr<IWICImagingFactory> factory;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IWICImagingFactory, factory.putVoid());
    if (FAILED(hr))
        return fail(failure("the system has no picture decoder", hr));
    TComPtr<IWICStream> stream;
    hr = factory->CreateStream(stream.put());
    if (SUCCEEDED(hr))
        hr = stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())),
                                          DWORD(bytes.size()));
    TComPtr<IWICBitmapDecoder> decoder;
    if (SUCCEEDED(hr))
        hr = factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                              decoder.put());
    TComPtr<IWICBitmapFrameDecode> frame;
    if (SUCCEEDED(hr))
        hr = decoder->GetFrame(0, frame.put());
    UINT width = 0;
    UINT height = 0;
    if (SUCCEEDED(hr))
        hr = frame->GetSize(&width, &height);
    if (FAILED(hr))
        return fail(failure("cannot be decoded", hr));
    const long long pixels = (long long)width * height;
    if (width < 1 || height < 1 || pixels > kMaxPicturePixels)
        return fail("unsupported size");
    const long long outW = w > 0 && h > 0 ? w : width;
    const long long outH = w > 0 && h > 0 ? h : height;
    // Held at the larger of its decoded and its drawn size.
    const long long held = pixels > outW * outH ? pixels : outW * outH;
    if (held > *budget || outW * outH > kMaxPicturePixels)
        return fail("more than the screensaver can hold in memory");
    *budget -= held;

    // Premultiplied BGRA: a transparent pixel is black, so that without
    // its alpha the picture lies over black.
    TComPtr<IWICFormatConverter> converter;
    hr = factory->CreateFormatConverter(converter.put());
    if (SUCCEEDED(hr))
        hr = converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA,
                                   WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom);
    auto dib = std::make_unique<TDib>();
    if (SUCCEEDED(hr) && !dib->create(int(width), int(height)))
        return fail("cannot be decoded");
    GdiFlush();
    if (SUCCEEDED(hr))
        hr = converter->CopyPixels(nullptr, width * 4, width * height * 4,
                                   reinterpret_cast<BYTE*>(dib->row(0)));
    if (FAILED(hr))
        return fail(failure("cannot be decoded", hr));
    // Stretched as a BMP is, so that both engines show the same pixels.
    if ((outW != width || outH != height) && !stretchDib(&dib, int(outW), int(outH)))
        return fail("cannot be decoded");
    bool opaque = true;
    for (int y = 0; y < dib->height() && opaque; ++y) {
        const uint32_t* r = dib->row(y);
        for (int x = 0; x < dib->width() && opaque; ++x)
            opaque = (r[x] >> 24) == 0xffu;
    }
    *hasAlpha = keepAlpha && !opaque;
    if (!*hasAlpha) {
        for (int y = 0; y < dib->height(); ++y) {
            uint32_t* r = dib->row(y);
            for (int x = 0; x < dib->width(); ++x)
                r[x] &= 0x00ffffffu;
        }
    }
    *out = std::move(dib);
    return true;
}

} // namespace tlm::win
