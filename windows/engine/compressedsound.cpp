#include "windows/engine/compressedsound.h"

#include "windows/engine/comptr.h"

#include <windows.h>

#include <mfapi.h>
#include <mferror.h>
#include <mfidl.h>
#include <mfreadwrite.h>
#include <objidl.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace tlm::win {

namespace {

// A decoded track is held whole in memory: about an hour of CD sound.
constexpr size_t kMaxPcmBytes = size_t(600) << 20;

void put32(std::string* s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s->push_back(char(v >> (8 * i)));
}

// What the source resolver is told the bytes are, as a file's name would.
struct TKind {
    const wchar_t* contentType;
    const wchar_t* name;
};

TKind soundKind(const std::string& b)
{
    if (b.size() >= 12 && b.compare(4, 4, "ftyp") == 0)
        return {L"audio/mp4", L"track.m4a"};
    if (b.size() >= 2 && static_cast<unsigned char>(b[0]) == 0xff &&
        (static_cast<unsigned char>(b[1]) & 0xf6) == 0xf0)
        return {L"audio/aac", L"track.aac"};
    return {L"audio/mpeg", L"track.mp3"};
}

} // namespace

bool decodeToWave(const TMediaFoundation& mf, const std::string& bytes, std::string* wav,
                  std::string* error, bool* missingDecoder, const std::atomic<bool>* cancel)
{
    const TMediaFoundation::TCalls& call = mf.calls();
    *missingDecoder = false;
    auto fail = [error, missingDecoder](const char* what, HRESULT hr) {
        *missingDecoder = noDecoder(hr);
        *error = (*missingDecoder ? std::string("the system has no decoder for it") : what) +
                 errorCode(hr);
        return false;
    };
    const TKind kind = soundKind(bytes);
    TComPtr<IMFByteStream> stream;
    HRESULT hr = memoryByteStream(mf, bytes, kind.contentType, kind.name, stream.put());
    if (FAILED(hr))
        return fail("cannot be read", hr);
    TComPtr<IMFSourceReader> reader;
    hr = call.readerFromByteStream(stream.get(), nullptr, reader.put());
    if (FAILED(hr))
        return fail("is no sound the system can read", hr);
    const DWORD audio = DWORD(MF_SOURCE_READER_FIRST_AUDIO_STREAM);
    TComPtr<IMFMediaType> wanted;
    hr = selectOnly(mf, reader.get(), audio, MFMediaType_Audio, MFAudioFormat_PCM, wanted.put());
    if (SUCCEEDED(hr))
        hr = wanted->SetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, 16);
    if (SUCCEEDED(hr))
        hr = reader->SetCurrentMediaType(audio, nullptr, wanted.get());
    TComPtr<IMFMediaType> actual;
    if (SUCCEEDED(hr))
        hr = reader->GetCurrentMediaType(audio, actual.put());
    WAVEFORMATEX* format = nullptr;
    UINT32 formatSize = 0;
    if (SUCCEEDED(hr))
        hr = call.waveFormatFromType(actual.get(), &format, &formatSize, 0);
    if (FAILED(hr))
        return fail("cannot be decoded", hr);

    std::string pcm;
    for (;;) {
        DWORD flags = 0;
        TComPtr<IMFSample> sample;
        hr = reader->ReadSample(audio, 0, nullptr, &flags, nullptr, sample.put());
        if (FAILED(hr) || (flags & MF_SOURCE_READERF_ENDOFSTREAM))
            break;
        if (cancel && *cancel) {
            hr = E_ABORT;
            break;
        }
        if (!sample)
            continue;
        const TSampleBytes bytes(sample.get());
        if (!bytes.data())
            continue;
        if (pcm.size() + bytes.size() > kMaxPcmBytes)
            break;
        pcm.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    if (FAILED(hr) || pcm.empty() || format->nBlockAlign == 0) {
        CoTaskMemFree(format);
        return fail("cannot be decoded", FAILED(hr) ? hr : E_FAIL);
    }
    pcm.resize(pcm.size() - pcm.size() % format->nBlockAlign);

    // A RIFF WAVE file image, as the system plays WAV tracks from memory.
    const uint32_t fmtSize = uint32_t(formatSize);
    wav->clear();
    wav->reserve(20 + fmtSize + 8 + pcm.size());
    wav->append("RIFF");
    put32(wav, uint32_t(4 + 8 + fmtSize + (fmtSize & 1) + 8 + pcm.size()));
    wav->append("WAVEfmt ");
    put32(wav, fmtSize);
    wav->append(reinterpret_cast<const char*>(format), fmtSize);
    if (fmtSize & 1)
        wav->push_back('\0');
    wav->append("data");
    put32(wav, uint32_t(pcm.size()));
    wav->append(pcm);
    CoTaskMemFree(format);
    return true;
}

TBackgroundDecode::TBackgroundDecode(const TMediaFoundation& mf, const std::string& bytes)
    : m_mf(mf)
    , m_bytes(bytes)
{
    m_thread = CreateThread(nullptr, 0, run, this, 0, nullptr);
    if (!m_thread)
        m_error = "no thread to decode it on";
}

TBackgroundDecode::~TBackgroundDecode()
{
    if (!m_thread)
        return;
    m_cancel = true;
    WaitForSingleObject(m_thread, INFINITE);
    CloseHandle(m_thread);
}

unsigned long __stdcall TBackgroundDecode::run(void* self)
{
    auto* job = static_cast<TBackgroundDecode*>(self);
    const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    bool missingDecoder = false;
    job->m_ok = decodeToWave(job->m_mf, job->m_bytes, &job->m_wav, &job->m_error, &missingDecoder,
                             &job->m_cancel);
    if (com)
        CoUninitialize();
    return 0;
}

bool TBackgroundDecode::finished() const
{
    return !m_thread || WaitForSingleObject(m_thread, 0) == WAIT_OBJECT_0;
}

bool TBackgroundDecode::result(std::string* wav, std::string* error)
{
    *wav = std::move(m_wav);
    *error = m_error;
    return m_ok;
}

} // namespace tlm::win
