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

std::string code(HRESULT hr)
{
    char text[24];
    std::snprintf(text, sizeof text, " (error 0x%08lx)", static_cast<unsigned long>(hr));
    return text;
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

bool noDecoder(HRESULT hr)
{
    return hr == MF_E_TOPO_CODEC_NOT_FOUND || hr == MF_E_UNSUPPORTED_BYTESTREAM_TYPE ||
           hr == MF_E_INVALIDMEDIATYPE || hr == MF_E_UNSUPPORTED_SCHEME ||
           hr == MF_E_NO_MORE_TYPES || hr == REGDB_E_CLASSNOTREG;
}

} // namespace

// The functions used, from mfplat.dll and mfreadwrite.dll.
struct TMediaFoundation::TCalls {
    HRESULT(WINAPI* startup)(ULONG, DWORD) = nullptr;
    HRESULT(WINAPI* shutdown)() = nullptr;
    HRESULT(WINAPI* byteStreamOnStream)(IStream*, IMFByteStream**) = nullptr;
    HRESULT(WINAPI* createMediaType)(IMFMediaType**) = nullptr;
    HRESULT(WINAPI* waveFormatFromType)(IMFMediaType*, WAVEFORMATEX**, UINT32*, UINT32) = nullptr;
    HRESULT(WINAPI* readerFromByteStream)
    (IMFByteStream*, IMFAttributes*, IMFSourceReader**) = nullptr;
};

namespace {

template <class F> bool resolve(HMODULE module, const char* name, F* f)
{
    *f = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return *f != nullptr;
}

} // namespace

TMediaFoundation::~TMediaFoundation()
{
    if (m_started)
        m_calls->shutdown();
    delete m_calls;
    if (m_readWrite)
        FreeLibrary(HMODULE(m_readWrite));
    if (m_plat)
        FreeLibrary(HMODULE(m_plat));
}

bool TMediaFoundation::start(std::string* error)
{
    if (m_started)
        return true;
    if (!m_calls) {
        const HMODULE plat = LoadLibraryExW(L"mfplat.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        const HMODULE readWrite =
            plat ? LoadLibraryExW(L"mfreadwrite.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)
                 : nullptr;
        m_plat = plat;
        m_readWrite = readWrite;
        auto* c = new TCalls;
        m_calls = c;
        if (!readWrite || !resolve(plat, "MFStartup", &c->startup) ||
            !resolve(plat, "MFShutdown", &c->shutdown) ||
            !resolve(plat, "MFCreateMFByteStreamOnStream", &c->byteStreamOnStream) ||
            !resolve(plat, "MFCreateMediaType", &c->createMediaType) ||
            !resolve(plat, "MFCreateWaveFormatExFromMFMediaType", &c->waveFormatFromType) ||
            !resolve(readWrite, "MFCreateSourceReaderFromByteStream", &c->readerFromByteStream))
            c->startup = nullptr;
    }
    if (!m_calls->startup) {
        *error = "the system has no Media Foundation";
        return false;
    }
    const HRESULT hr = m_calls->startup(MF_VERSION, MFSTARTUP_LITE);
    m_started = SUCCEEDED(hr);
    if (!m_started)
        *error = "Media Foundation cannot be started" + code(hr);
    return m_started;
}

bool decodeToWave(const TMediaFoundation& mf, const std::string& bytes, std::string* wav,
                  std::string* error, bool* missingDecoder, const std::atomic<bool>* cancel)
{
    const TMediaFoundation::TCalls& call = mf.calls();
    *missingDecoder = false;
    auto fail = [error, missingDecoder](const char* what, HRESULT hr) {
        *missingDecoder = noDecoder(hr);
        *error =
            (*missingDecoder ? std::string("the system has no decoder for it") : what) + code(hr);
        return false;
    };
    // The bytes in a stream of their own, which Media Foundation reads from.
    TComPtr<IStream> memory;
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, memory.put());
    ULONG written = 0;
    if (SUCCEEDED(hr))
        hr = memory->Write(bytes.data(), ULONG(bytes.size()), &written);
    LARGE_INTEGER zero = {};
    if (SUCCEEDED(hr))
        hr = memory->Seek(zero, STREAM_SEEK_SET, nullptr);
    TComPtr<IMFByteStream> stream;
    if (SUCCEEDED(hr))
        hr = call.byteStreamOnStream(memory.get(), stream.put());
    if (FAILED(hr))
        return fail("cannot be read", hr);
    TComPtr<IMFAttributes> streamAttributes;
    if (SUCCEEDED(stream->QueryInterface(IID_IMFAttributes, streamAttributes.putVoid()))) {
        const TKind kind = soundKind(bytes);
        streamAttributes->SetString(MF_BYTESTREAM_CONTENT_TYPE, kind.contentType);
        streamAttributes->SetString(MF_BYTESTREAM_ORIGIN_NAME, kind.name);
    }
    TComPtr<IMFSourceReader> reader;
    hr = call.readerFromByteStream(stream.get(), nullptr, reader.put());
    if (FAILED(hr))
        return fail("is no sound the system can read", hr);
    const DWORD audio = DWORD(MF_SOURCE_READER_FIRST_AUDIO_STREAM);
    reader->SetStreamSelection(DWORD(MF_SOURCE_READER_ALL_STREAMS), FALSE);
    hr = reader->SetStreamSelection(audio, TRUE);
    TComPtr<IMFMediaType> wanted;
    if (SUCCEEDED(hr))
        hr = call.createMediaType(wanted.put());
    if (SUCCEEDED(hr))
        hr = wanted->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio);
    if (SUCCEEDED(hr))
        hr = wanted->SetGUID(MF_MT_SUBTYPE, MFAudioFormat_PCM);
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
        TComPtr<IMFMediaBuffer> buffer;
        BYTE* data = nullptr;
        DWORD length = 0;
        if (FAILED(sample->ConvertToContiguousBuffer(buffer.put())) ||
            FAILED(buffer->Lock(&data, nullptr, &length)))
            continue;
        const bool room = pcm.size() + length <= kMaxPcmBytes;
        if (room)
            pcm.append(reinterpret_cast<const char*>(data), length);
        buffer->Unlock();
        if (!room)
            break;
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
