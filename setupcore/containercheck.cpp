#include "setupcore/containercheck.h"

#include "formats/containerlayout.h"
#include "formats/littleendian.h"
#include "scenecore/containerindex.h"

#include <algorithm>

namespace tlm::setupcore {

namespace {

constexpr const char* kNoContainer = "it holds no screensaver: ";

unsigned get16(const std::string& b, size_t at)
{
    return bytes::le16(b.data() + at);
}

unsigned long get32(const std::string& b, size_t at)
{
    return bytes::le32(b.data() + at);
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

constexpr long long kHeadSize = container::kPayloadOffset;
// More than the largest head the reader checks at an entry.
constexpr size_t kPieceSize = 64;

} // namespace

class TContainerCheck::TKeptBytes : public scene::TByteSource {
public:
    explicit TKeptBytes(const TContainerCheck& check)
        : m_check(check)
    {
    }
    long long size() const override { return m_check.m_size; }
    bool read(long long offset, long long length, std::string* out) const override
    {
        if (offset < 0 || length < 0 || offset > size() || length > size() - offset)
            return false;
        const std::string& head = m_check.m_head;
        if (offset + length <= static_cast<long long>(head.size())) {
            out->assign(head, size_t(offset), size_t(length));
            return true;
        }
        for (const TPiece& piece : m_check.m_pieces)
            if (offset >= piece.offset &&
                offset + length <= piece.offset + static_cast<long long>(piece.bytes.size())) {
                out->assign(piece.bytes, size_t(offset - piece.offset), size_t(length));
                return true;
            }
        return false;
    }

private:
    const TContainerCheck& m_check;
};

TContainerCheck::TContainerCheck(SetupSystem system)
    : m_system(system)
{
}

bool TContainerCheck::add(const char* data, size_t size)
{
    if (!m_problem.empty())
        return false;
    if (static_cast<long long>(size) > container::kMaxSize - m_size) {
        m_problem = std::string(kNoContainer) + "it is larger than any container";
        return false;
    }
    const long long start = m_size;
    m_size += static_cast<long long>(size);
    if (start < kHeadSize) {
        const size_t taken = size_t(std::min<long long>(kHeadSize - start, size));
        m_head.append(data, taken);
        if (m_head.size() == size_t(kHeadSize))
            notePlacesOfEntries();
    }
    if (!m_engineChecked && m_head.size() >= 4096 && !checkEngine())
        return false;
    if (m_size > kHeadSize)
        keepPieces(data, size);
    return true;
}

void TContainerCheck::notePlacesOfEntries()
{
    // Every number of the index that lies in the payload may be an entry's
    // place; the reader decides which are.
    std::string index =
        m_head.substr(size_t(container::kIndexOffset), size_t(container::kIndexRoom));
    index = index.substr(0, index.find('\0'));
    const scene::TKeyList lines = scene::TKeyList::fromBytes(index.data(), index.size());
    for (const std::string& line : lines.lines()) {
        const size_t equals = line.find('=');
        int offset = 0;
        if (equals != std::string::npos && scene::parseInteger(line.substr(equals + 1), &offset) &&
            offset >= kHeadSize && m_pieces.size() < 4096)
            m_pieces.push_back({offset, std::string()});
    }
}

void TContainerCheck::keepPieces(const char* data, size_t size)
{
    const long long start = m_size - static_cast<long long>(size);
    for (TPiece& piece : m_pieces) {
        const long long from =
            std::max(start, piece.offset + static_cast<long long>(piece.bytes.size()));
        const long long to = std::min(m_size, piece.offset + static_cast<long long>(kPieceSize));
        if (from < to && from == piece.offset + static_cast<long long>(piece.bytes.size()))
            piece.bytes.append(data + (from - start), size_t(to - from));
    }
}

bool TContainerCheck::checkEngine()
{
    m_engineChecked = true;
    const std::string& b = m_head;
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
    if (!scene::readContainer(TKeptBytes(*this), &m_design, &why))
        m_problem = "it holds no screensaver that can be shown: " + why;
    return m_problem;
}

std::string containerProblem(const std::string& bytes, SetupSystem system)
{
    TContainerCheck check(system);
    check.add(bytes.data(), bytes.size());
    return check.finish();
}

} // namespace tlm::setupcore
