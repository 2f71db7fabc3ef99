#include "windows/setup/unziplibrary.h"

#include "windows/common/console.h"

namespace tlm::win {

namespace {

std::wstring fromUtf8(const char* text)
{
    const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    // The count includes the terminator, so 1 is an empty text and 0 a failed conversion. "Sky"
    // gives 4 and is cut back to 3 characters below.
    if (n <= 1)
        return fromLatin1(text);
    std::wstring out(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, &out[0], n);
    out.resize(size_t(n - 1));
    return out;
}

int collect(void* context, long, const UnzEntry* entry)
{
    auto* names = static_cast<std::vector<TZipName>*>(context);
    // The explicit length keeps zero bytes inside a name, which chooseScreensaverEntry() looks for
    // and refuses.
    names->push_back({std::string(entry->name, entry->nameLength), entry->size});
    return 0;
}

} // namespace

TUnzipLibrary::~TUnzipLibrary()
{
    // This runs before m_folder is destroyed, and it has to: Windows doesn't delete the file of a
    // library that is still loaded.
    if (m_module)
        FreeLibrary(m_module);
}

bool TUnzipLibrary::load(const char* image, size_t size, std::wstring* error)
{
    if (!m_folder.create(L"tessaloom-setup-")) {
        *error = L"no temporary folder for the unzip library";
        return false;
    }
    const std::wstring path = m_folder.write(L"Unzdllw.dll", image, size);
    if (path.empty()) {
        *error = L"the unzip library cannot be written to " + m_folder.path();
        return false;
    }
    // With this flag the libraries it depends on are looked for in its own folder first, not in
    // the program's. The flag needs a full path.
    m_module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!m_module) {
        *error = L"this setup package is damaged: its unzip library cannot be loaded";
        return false;
    }
    return findEntry(error);
}

bool TUnzipLibrary::loadFile(const std::wstring& path, std::wstring* error)
{
    m_module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!m_module) {
        *error = L"the unzip library " + path + L" cannot be loaded";
        return false;
    }
    return findEntry(error);
}

bool TUnzipLibrary::findEntry(std::wstring* error)
{
    // GetProcAddress takes a narrow name, and the message below joins the same macro to wide text,
    // so it must stay a plain string literal.
    m_entry = reinterpret_cast<UnzDllExecFn>(
        reinterpret_cast<void*>(GetProcAddress(m_module, UNZ_ENTRY_POINT)));
    if (!m_entry) {
        *error =
            L"this setup package is damaged: its unzip library has no " UNZ_ENTRY_POINT " entry";
        return false;
    }
    return true;
}

int TUnzipLibrary::run(UnzRequest& request, std::wstring* error) const
{
    // m_entry is called without a check, so a successful load is a precondition. `error` is
    // changed only on failure: to the library's own message or, if that is empty, to the status
    // number.
    request.structSize = sizeof request;
    const int status = m_entry(&request);
    if (status != UNZ_OK)
        *error = request.message[0]
                     ? fromUtf8(request.message)
                     : L"the unzip library failed (" + std::to_wstring(status) + L")";
    return status;
}

int TUnzipLibrary::list(const std::string& archive, std::vector<TZipName>* names,
                        std::wstring* error) const
{
    UnzRequest r = {};
    r.archive = archive.data();
    r.archiveSize = archive.size();
    r.onEntry = collect;
    // collect() appends to this vector, so entries already in it stay. The index of -1 selects no
    // entry for extraction.
    r.context = names;
    r.extractIndex = -1;
    return run(r, error);
}

int TUnzipLibrary::verify(const std::string& archive, long index,
                          tlm::setupcore::TContainerCheck* container, std::wstring* error) const
{
    UnzRequest r = {};
    r.archive = archive.data();
    r.archiveSize = archive.size();
    r.extractIndex = index;
    r.flags = UNZ_TEST;
    if (container) {
        r.context = container;
        r.onData = [](void* context, const void* data, size_t size) {
            auto* check = static_cast<tlm::setupcore::TContainerCheck*>(context);
            return check->add(static_cast<const char*>(data), size) ? 0 : 1;
        };
    }
    return run(r, error);
}

int TUnzipLibrary::extract(const std::string& archive, long index, const std::wstring& folder,
                           const std::string& fileName, bool replace, std::wstring* error) const
{
    // The request holds only a pointer to this text, so the string must live until run() returns.
    const std::string folder8 = toUtf8(folder);
    UnzRequest r = {};
    r.archive = archive.data();
    r.archiveSize = archive.size();
    r.extractIndex = index;
    r.folder = folder8.c_str();
    r.fileName = fileName.c_str();
    r.flags = replace ? UNZ_REPLACE : 0;
    return run(r, error);
}

} // namespace tlm::win
