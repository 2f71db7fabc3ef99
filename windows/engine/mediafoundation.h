#pragma once

#include "windows/engine/comptr.h"

#include <windows.h>

#include <mfidl.h>
#include <mfreadwrite.h>

#include <string>

namespace tlm::win {

// Media Foundation for the run, loaded at the first compressed track and
// shut down with this object. Loaded, not linked: Windows editions without
// it (the N editions) still run the screensaver, only without those tracks.
class TMediaFoundation {
public:
    TMediaFoundation() = default;
    ~TMediaFoundation();
    TMediaFoundation(const TMediaFoundation&) = delete;
    TMediaFoundation& operator=(const TMediaFoundation&) = delete;
    // False with `error` when the system has no Media Foundation.
    bool start(std::string* error);

    // The functions used, from mfplat.dll and mfreadwrite.dll.
    struct TCalls {
        HRESULT(WINAPI* startup)(ULONG, DWORD) = nullptr;
        HRESULT(WINAPI* shutdown)() = nullptr;
        HRESULT(WINAPI* byteStreamOnStream)(IStream*, IMFByteStream**) = nullptr;
        HRESULT(WINAPI* createMediaType)(IMFMediaType**) = nullptr;
        HRESULT(WINAPI* createAttributes)(IMFAttributes**, UINT32) = nullptr;
        HRESULT(WINAPI* waveFormatFromType)
        (IMFMediaType*, WAVEFORMATEX**, UINT32*, UINT32) = nullptr;
        HRESULT(WINAPI* readerFromByteStream)
        (IMFByteStream*, IMFAttributes*, IMFSourceReader**) = nullptr;
    };
    const TCalls& calls() const { return *m_calls; }

private:
    void* m_plat = nullptr;
    void* m_readWrite = nullptr;
    TCalls* m_calls = nullptr;
    bool m_started = false;
};

// Bytes in memory as a byte stream Media Foundation reads from, told what
// they are as a file's name and content type would tell it.
HRESULT memoryByteStream(const TMediaFoundation& mf, const std::string& bytes,
                         const wchar_t* contentType, const wchar_t* name, IMFByteStream** out);

// The reader set to deliver only `stream`, and in `wanted` a new media type
// of `major` and `subtype` to ask it for (set as the stream's output once
// the caller has added what else it wants).
HRESULT selectOnly(const TMediaFoundation& mf, IMFSourceReader* reader, DWORD stream,
                   const GUID& major, const GUID& subtype, IMFMediaType** wanted);

// A sample's bytes, in one piece and locked while the object lives; data()
// is null when they cannot be had.
class TSampleBytes {
public:
    explicit TSampleBytes(IMFSample* sample);
    ~TSampleBytes();
    TSampleBytes(const TSampleBytes&) = delete;
    TSampleBytes& operator=(const TSampleBytes&) = delete;

    const BYTE* data() const { return m_data; }
    DWORD size() const { return m_size; }

private:
    TComPtr<IMFMediaBuffer> m_buffer;
    BYTE* m_data = nullptr;
    DWORD m_size = 0;
};

// " (error 0x...)", for messages.
std::string errorCode(HRESULT hr);

// Whether a failure says the system lacks a decoder (the bytes may be fine).
bool noDecoder(HRESULT hr);

} // namespace tlm::win
