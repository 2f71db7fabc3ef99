#include "windows/engine/mediafoundation.h"

#include "windows/engine/comptr.h"

#include <mfapi.h>
#include <mferror.h>
#include <objidl.h>

#include <cstdio>

namespace tlm::win {

std::string errorCode(HRESULT hr)
{
    char text[24];
    std::snprintf(text, sizeof text, " (error 0x%08lx)", static_cast<unsigned long>(hr));
    return text;
}

bool noDecoder(HRESULT hr)
{
    return hr == MF_E_TOPO_CODEC_NOT_FOUND || hr == MF_E_UNSUPPORTED_BYTESTREAM_TYPE ||
           hr == MF_E_INVALIDMEDIATYPE || hr == MF_E_UNSUPPORTED_SCHEME ||
           hr == MF_E_NO_MORE_TYPES || hr == REGDB_E_CLASSNOTREG;
}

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
            !resolve(plat, "MFCreateAttributes", &c->createAttributes) ||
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
        *error = "Media Foundation cannot be started" + errorCode(hr);
    return m_started;
}

HRESULT memoryByteStream(const TMediaFoundation& mf, const std::string& bytes,
                         const wchar_t* contentType, const wchar_t* name, IMFByteStream** out)
{
    TComPtr<IStream> memory;
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, memory.put());
    ULONG written = 0;
    if (SUCCEEDED(hr))
        hr = memory->Write(bytes.data(), ULONG(bytes.size()), &written);
    LARGE_INTEGER zero = {};
    if (SUCCEEDED(hr))
        hr = memory->Seek(zero, STREAM_SEEK_SET, nullptr);
    if (SUCCEEDED(hr))
        hr = mf.calls().byteStreamOnStream(memory.get(), out);
    if (FAILED(hr))
        return hr;
    TComPtr<IMFAttributes> attributes;
    if (SUCCEEDED((*out)->QueryInterface(IID_IMFAttributes, attributes.putVoid()))) {
        attributes->SetString(MF_BYTESTREAM_CONTENT_TYPE, contentType);
        attributes->SetString(MF_BYTESTREAM_ORIGIN_NAME, name);
    }
    return S_OK;
}

TSampleBytes::TSampleBytes(IMFSample* sample)
{
    if (FAILED(sample->ConvertToContiguousBuffer(m_buffer.put())) ||
        FAILED(m_buffer->Lock(&m_data, nullptr, &m_size)))
        m_data = nullptr;
}

TSampleBytes::~TSampleBytes()
{
    if (m_data)
        m_buffer->Unlock();
}

HRESULT selectOnly(const TMediaFoundation& mf, IMFSourceReader* reader, DWORD stream,
                   const GUID& major, const GUID& subtype, IMFMediaType** wanted)
{
    reader->SetStreamSelection(DWORD(MF_SOURCE_READER_ALL_STREAMS), FALSE);
    HRESULT hr = reader->SetStreamSelection(stream, TRUE);
    if (SUCCEEDED(hr))
        hr = mf.calls().createMediaType(wanted);
    if (SUCCEEDED(hr))
        hr = (*wanted)->SetGUID(MF_MT_MAJOR_TYPE, major);
    if (SUCCEEDED(hr))
        hr = (*wanted)->SetGUID(MF_MT_SUBTYPE, subtype);
    return hr;
}

} // namespace tlm::win
