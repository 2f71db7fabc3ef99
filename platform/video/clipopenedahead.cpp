#include "platform/video/clipopenedahead.h"

#include <utility>

namespace tlm {

void TClipOpenedAhead::open(const QString& path)
{
    m_path = path;
    m_failure = nullptr;
    try {
        m_decoder.open(path);
    } catch (...) {
        m_failure = std::current_exception();
    }
}

bool TClipOpenedAhead::take(const QString& path, TVideoDecoder& into)
{
    if (m_path.isEmpty() || m_path != path)
        return false;
    m_path.clear();
    if (const std::exception_ptr failure = std::exchange(m_failure, nullptr))
        std::rethrow_exception(failure);
    into = std::move(m_decoder);
    return true;
}

} // namespace tlm
