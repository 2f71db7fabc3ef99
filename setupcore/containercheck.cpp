#include "setupcore/containercheck.h"

#include "formats/containerlayout.h"
#include "scenecore/containerindex.h"

#include <cstring>

namespace tlm::setupcore {

namespace {

constexpr const char* kNoContainer = "it holds no screensaver: ";

unsigned get16(const std::string& b, size_t at)
{
    return unsigned(static_cast<unsigned char>(b[at])) |
           unsigned(static_cast<unsigned char>(b[at + 1])) << 8;
}

unsigned long get32(const std::string& b, size_t at)
{
    return get16(b, at) | static_cast<unsigned long>(get16(b, at + 2)) << 16;
}

// The ELF machine of the programs this setup program runs beside.
unsigned hostElfMachine()
{
#if defined(__x86_64__)
    return 62;
#elif defined(__aarch64__)
    return 183;
#elif defined(__i386__)
    return 3;
#else
    return 0; // any
#endif
}

class TMemorySource : public scene::TByteSource {
public:
    explicit TMemorySource(const std::string& bytes)
        : m_bytes(bytes)
    {
    }
    long long size() const override { return static_cast<long long>(m_bytes.size()); }
    bool read(long long offset, long long length, std::string* out) const override
    {
        if (offset < 0 || length < 0 || offset > size() || length > size() - offset)
            return false;
        out->assign(m_bytes, size_t(offset), size_t(length));
        return true;
    }

private:
    const std::string& m_bytes;
};

} // namespace

TContainerCheck::TContainerCheck(SetupSystem system, unsigned long long expectedSize)
    : m_system(system)
{
    if (expectedSize <= static_cast<unsigned long long>(container::kMaxSize))
        m_bytes.reserve(size_t(expectedSize));
}

bool TContainerCheck::add(const char* data, size_t size)
{
    if (!m_problem.empty())
        return false;
    m_bytes.append(data, size);
    if (static_cast<long long>(m_bytes.size()) > container::kMaxSize) {
        m_problem = std::string(kNoContainer) + "it is larger than any container";
        return false;
    }
    if (!m_engineChecked && m_bytes.size() >= 4096)
        return checkEngine();
    return true;
}

bool TContainerCheck::checkEngine()
{
    m_engineChecked = true;
    const std::string& b = m_bytes;
    const size_t n = b.size();
    if (m_system == SetupSystem::Linux) {
        const bool elf = n >= 20 && b.compare(0, 4,
                                              "\x7f"
                                              "ELF") == 0;
        const unsigned machine = elf ? get16(b, 18) : 0;
        if (!elf || b[4] != 2 || b[5] != 1)
            m_problem = std::string(kNoContainer) + "it does not begin with a Linux program";
        else if (hostElfMachine() != 0 && machine != hostElfMachine())
            m_problem = std::string(kNoContainer) + "its program is for another processor (" +
                        std::to_string(machine) + ")";
    } else {
        const unsigned long pe = n >= 0x40 ? get32(b, 0x3c) : 0;
        const bool mz = n >= 0x40 && b.compare(0, 2, "MZ") == 0;
        if (!mz || pe > n - 6 || b.compare(pe, 4, std::string("PE\0\0", 4)) != 0)
            m_problem = std::string(kNoContainer) + "it does not begin with a Windows program";
        else if (get16(b, pe + 4) != 0x8664)
            m_problem = std::string(kNoContainer) +
                        "its program is not for 64-bit Windows (machine " +
                        std::to_string(get16(b, pe + 4)) + ")";
    }
    return m_problem.empty();
}

std::string TContainerCheck::finish()
{
    if (m_problem.empty() && !m_engineChecked)
        checkEngine();
    if (!m_problem.empty())
        return m_problem;
    std::string why;
    if (!scene::readContainer(TMemorySource(m_bytes), &m_design, &why))
        m_problem = "it holds no screensaver that can be shown: " + why;
    return m_problem;
}

std::string containerProblem(const std::string& bytes, SetupSystem system)
{
    TContainerCheck check(system, bytes.size());
    check.add(bytes.data(), bytes.size());
    return check.finish();
}

} // namespace tlm::setupcore
