#include "windows/engine/mfclip.h"

#include "scenecore/schedule.h"

#include <mfapi.h>
#include <mferror.h>

#include <cstdlib>
#include <cstring>

namespace tlm::win {

namespace {

std::wstring wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

} // namespace

bool TMfClip::open(const std::string& bytes, std::wstring* error)
{
    std::string why;
    if (!m_mf.start(&why)) {
        *error = wide(why);
        return false;
    }
    const TMediaFoundation::TCalls& call = m_mf.calls();
    auto fail = [error](const char* what, HRESULT hr) {
        *error = wide((noDecoder(hr) ? std::string("the system has no decoder for it") : what) +
                      errorCode(hr));
        return false;
    };
    TComPtr<IMFByteStream> stream;
    HRESULT hr = memoryByteStream(m_mf, bytes, L"video/mp4", L"video.mp4", stream.put());
    if (FAILED(hr))
        return fail("cannot be read", hr);
    // The reader's own video processing turns the decoder's YUV into RGB32.
    TComPtr<IMFAttributes> attributes;
    hr = call.createAttributes(attributes.put(), 1);
    if (SUCCEEDED(hr))
        hr = attributes->SetUINT32(MF_SOURCE_READER_ENABLE_VIDEO_PROCESSING, TRUE);
    if (SUCCEEDED(hr))
        hr = call.readerFromByteStream(stream.get(), attributes.get(), m_reader.put());
    if (FAILED(hr))
        return fail("is no clip the system can read", hr);
    const DWORD video = DWORD(MF_SOURCE_READER_FIRST_VIDEO_STREAM);
    TComPtr<IMFMediaType> wanted;
    hr = selectOnly(m_mf, m_reader.get(), video, MFMediaType_Video, MFVideoFormat_RGB32,
                    wanted.put());
    if (SUCCEEDED(hr))
        hr = m_reader->SetCurrentMediaType(video, nullptr, wanted.get());
    // Readers without video processing (Wine's) give the decoder's NV12,
    // converted here.
    if (FAILED(hr) && wanted) {
        m_nv12 = true;
        hr = wanted->SetGUID(MF_MT_SUBTYPE, MFVideoFormat_NV12);
        if (SUCCEEDED(hr))
            hr = m_reader->SetCurrentMediaType(video, nullptr, wanted.get());
    }
    TComPtr<IMFMediaType> actual;
    if (SUCCEEDED(hr))
        hr = m_reader->GetCurrentMediaType(video, actual.put());
    UINT32 width = 0;
    UINT32 height = 0;
    if (SUCCEEDED(hr))
        hr = MFGetAttributeSize(actual.get(), MF_MT_FRAME_SIZE, &width, &height);
    if (FAILED(hr) || width == 0 || height == 0)
        return fail("cannot be decoded", FAILED(hr) ? hr : E_FAIL);
    m_width = int(width);
    m_height = int(height);
    m_frameHeight = int(height);
    // A row holds at least its pixels: some readers (Wine's) give the
    // decoder's NV12 stride with the RGB32 frames they convert to.
    const int rowBytes = int(m_nv12 ? width : width * 4);
    m_stride = int(MFGetAttributeUINT32(actual.get(), MF_MT_DEFAULT_STRIDE, UINT32(rowBytes)));
    if (std::abs(m_stride) < rowBytes)
        m_stride = rowBytes;
    MFVideoArea area = {};
    if (SUCCEEDED(actual->GetBlob(MF_MT_MINIMUM_DISPLAY_APERTURE, reinterpret_cast<UINT8*>(&area),
                                  sizeof area, nullptr)) &&
        area.Area.cx > 0 && area.Area.cy > 0 && area.OffsetX.value + area.Area.cx <= m_width &&
        area.OffsetY.value + area.Area.cy <= m_height) {
        m_cropX = area.OffsetX.value;
        m_cropY = area.OffsetY.value;
        m_width = int(area.Area.cx);
        m_height = int(area.Area.cy);
    }
    UINT32 num = 0;
    UINT32 den = 0;
    if (FAILED(MFGetAttributeRatio(actual.get(), MF_MT_FRAME_RATE, &num, &den)) || num == 0 ||
        den == 0) {
        num = 25;
        den = 1;
    }
    m_rateNum = num;
    m_rateDen = den;
    PROPVARIANT duration;
    PropVariantInit(&duration);
    if (SUCCEEDED(m_reader->GetPresentationAttribute(DWORD(MF_SOURCE_READER_MEDIASOURCE),
                                                     MF_PD_DURATION, &duration)) &&
        duration.vt == VT_UI8)
        m_lengthMs = static_cast<long long>(duration.uhVal.QuadPart / 10000);
    PropVariantClear(&duration);

    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = m_width;
    header.biHeight = m_stride < 0 ? m_height : -m_height;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    m_picture.assign(sizeof header + size_t(m_width) * size_t(m_height) * 4, 0);
    std::memcpy(m_picture.data(), &header, sizeof header);
    // The first frame shows that the decoder works.
    if (!readFrame())
        return fail("cannot be decoded", E_FAIL);
    if (m_lengthMs <= 0)
        m_lengthMs = 1;
    return true;
}

long TMfClip::frameOfTime(long long hundredNs) const
{
    return long((hundredNs * m_rateNum + 5000000LL * m_rateDen) / (10000000LL * m_rateDen));
}

long TMfClip::sampleAt(long long ms) const
{
    if (!m_reader)
        return -1;
    const long long at = scene::clipPosition(ms, m_lengthMs);
    return long(at * m_rateNum / (1000LL * m_rateDen));
}

long long TMfClip::nextFrameMs(long long ms) const
{
    const long sample = sampleAt(ms);
    if (sample < 0 || m_lengthMs <= 0 || m_rateNum <= 0)
        return -1;
    const long long at = scene::clipPosition(ms, m_lengthMs);
    long long end = (sample + 1) * 1000LL * m_rateDen / m_rateNum;
    if (end > m_lengthMs)
        end = m_lengthMs;
    if (end <= at)
        end = at + 1;
    return ms + (end - at);
}

bool TMfClip::readFrame()
{
    for (;;) {
        DWORD flags = 0;
        LONGLONG time = 0;
        TComPtr<IMFSample> sample;
        const HRESULT hr = m_reader->ReadSample(DWORD(MF_SOURCE_READER_FIRST_VIDEO_STREAM), 0,
                                                nullptr, &flags, &time, sample.put());
        if (FAILED(hr) || (flags & MF_SOURCE_READERF_ENDOFSTREAM)) {
            m_ended = true;
            return false;
        }
        if (!sample)
            continue;
        const TSampleBytes bytes(sample.get());
        if (!bytes.data())
            continue;
        const BYTE* data = bytes.data();
        const DWORD length = bytes.size();
        const size_t pitch = size_t(m_stride < 0 ? -m_stride : m_stride);
        const size_t row = size_t(m_width) * 4;
        unsigned char* out = m_picture.data() + sizeof(BITMAPINFOHEADER);
        if (m_nv12) {
            convertNv12(data, length, pitch, out);
            m_frame = frameOfTime(time);
            return true;
        }
        // Rows are copied in their stored order; the header's height says it.
        const int firstRow = m_stride < 0 ? 0 : m_cropY;
        for (int y = 0; y < m_height; ++y) {
            const size_t from = size_t(firstRow + y) * pitch + size_t(m_cropX) * 4;
            if (from + row > length)
                break;
            std::memcpy(out + size_t(y) * row, data + from, row);
        }
        m_frame = frameOfTime(time);
        return true;
    }
}

namespace {

unsigned char clamp255(int v)
{
    return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
}

} // namespace

// Limited-range BT.601, as decoders of standard clips mean it; fixed point
// in 1/1024ths.
void TMfClip::convertNv12(const unsigned char* data, size_t length, size_t pitch,
                          unsigned char* out) const
{
    const size_t chroma = pitch * size_t(m_frameHeight);
    if (chroma + pitch * size_t((m_frameHeight + 1) / 2) > length)
        return;
    for (int y = 0; y < m_height; ++y) {
        const unsigned char* luma = data + size_t(m_cropY + y) * pitch + size_t(m_cropX);
        const unsigned char* uv =
            data + chroma + size_t((m_cropY + y) / 2) * pitch + size_t(m_cropX & ~1);
        unsigned char* pixel = out + size_t(y) * size_t(m_width) * 4;
        for (int x = 0; x < m_width; ++x) {
            const int c = (int(luma[x]) - 16) * 1192;
            const int u = int(uv[((m_cropX & 1) + x) / 2 * 2]) - 128;
            const int v = int(uv[((m_cropX & 1) + x) / 2 * 2 + 1]) - 128;
            pixel[0] = clamp255((c + 2066 * u + 512) >> 10);
            pixel[1] = clamp255((c - 401 * u - 833 * v + 512) >> 10);
            pixel[2] = clamp255((c + 1634 * v + 512) >> 10);
            pixel[3] = 0;
            pixel += 4;
        }
    }
}

bool TMfClip::rewind()
{
    PROPVARIANT start;
    PropVariantInit(&start);
    start.vt = VT_I8;
    start.hVal.QuadPart = 0;
    const HRESULT hr = m_reader->SetCurrentPosition(GUID_NULL, start);
    PropVariantClear(&start);
    m_ended = false;
    m_frame = -1;
    return SUCCEEDED(hr);
}

const BITMAPINFOHEADER* TMfClip::frameAt(long long ms)
{
    const long wanted = sampleAt(ms);
    if (wanted < 0)
        return nullptr;
    // A later round of the loop starts again from the first frame.
    if (wanted < m_frame && !rewind())
        return nullptr;
    while (m_frame < wanted && !m_ended) {
        if (!readFrame())
            break;
    }
    if (m_frame < 0)
        return nullptr;
    return reinterpret_cast<const BITMAPINFOHEADER*>(m_picture.data());
}

} // namespace tlm::win
