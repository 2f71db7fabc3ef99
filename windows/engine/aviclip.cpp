#include "windows/engine/aviclip.h"

#include "scenecore/schedule.h"

namespace tlm::win {

TAviClip::TAviClip()
{
    AVIFileInit();
}

TAviClip::~TAviClip()
{
    // The handles must go before AVIFileExit, which ends the library use begun in the constructor.
    close();
    AVIFileExit();
}

void TAviClip::close()
{
    // Released in reverse order of opening: the decoder reads from the stream, and the stream
    // belongs to the file. The nulls set afterwards let open and the destructor call this again.
    if (m_frames)
        AVIStreamGetFrameClose(m_frames);
    if (m_stream)
        AVIStreamRelease(m_stream);
    if (m_file)
        AVIFileRelease(m_file);
    m_frames = nullptr;
    m_stream = nullptr;
    m_file = nullptr;
}

bool TAviClip::open(const std::wstring& path, std::wstring* error)
{
    close();
    HRESULT hr = AVIFileOpenW(&m_file, path.c_str(), OF_READ | OF_SHARE_DENY_WRITE, nullptr);
    if (hr != 0) {
        m_file = nullptr;
        *error = L"not an AVI file the system can read";
        return false;
    }
    hr = AVIFileGetStream(m_file, &m_stream, streamtypeVIDEO, 0);
    if (hr != 0) {
        // A failed open keeps the file handle until the next open or the destructor; m_frames
        // stays null, so sampleAt gives -1.
        m_stream = nullptr;
        *error = L"the clip has no video stream";
        return false;
    }
    // Frames in the decoder's own format (uncompressed frames as they are
    // stored), or as 24-bit pixels where it offers none.
    m_frames = AVIStreamGetFrameOpen(m_stream, nullptr);
    if (!m_frames) {
        BITMAPINFOHEADER wanted = {};
        wanted.biSize = sizeof wanted;
        wanted.biPlanes = 1;
        wanted.biBitCount = 24;
        wanted.biCompression = BI_RGB;
        m_frames = AVIStreamGetFrameOpen(m_stream, &wanted);
    }
    if (!m_frames) {
        *error = L"no codec on this system decodes the clip";
        return false;
    }
    m_first = AVIStreamStart(m_stream);
    m_samples = AVIStreamLength(m_stream);
    // The time of the sample just past the last one, which is where the last frame ends.
    m_lengthMs = m_samples > 0 ? AVIStreamSampleToTime(m_stream, m_first + m_samples) : 0;
    if (m_lengthMs < 0)
        m_lengthMs = 0;
    return true;
}

long long TAviClip::nextFrameMs(long long ms) const
{
    const long sample = sampleAt(ms);
    if (sample < 0 || m_lengthMs <= 0)
        return -1;
    const long long at = scene::clipPosition(ms, m_lengthMs);
    long long end = sample + 1 >= m_first + m_samples
                        ? m_lengthMs
                        : static_cast<long long>(AVIStreamSampleToTime(m_stream, sample + 1));
    if (end <= at)
        end = at + 1;
    return ms + (end - at);
}

long TAviClip::sampleAt(long long ms) const
{
    if (!m_frames || m_samples <= 0)
        return -1;
    const long long at = scene::clipPosition(ms, m_lengthMs);
    long sample = AVIStreamTimeToSample(m_stream, long(at));
    // Rounding or a failed conversion can fall outside the clip, so the result is held to its
    // range: with first 0 and 100 samples, 0 to 99.
    if (sample < m_first)
        sample = m_first;
    if (sample >= m_first + m_samples)
        sample = m_first + m_samples - 1;
    return sample;
}

const BITMAPINFOHEADER* TAviClip::frameAt(long long ms)
{
    const long sample = sampleAt(ms);
    if (sample < 0)
        return nullptr;
    return static_cast<const BITMAPINFOHEADER*>(AVIStreamGetFrame(m_frames, sample));
}

} // namespace tlm::win
