#pragma once

#include <QString>

#include <stdexcept>

namespace tlm {

// The error that the platform layer and the writers raise. The message is
// what the standard error report shows (it appends the full stop itself).
class TError : public std::runtime_error {
public:
    explicit TError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// "'%s' is not a valid integer value"
[[noreturn]] void throwInvalidInteger(const QString& text);
// "Cannot open file %s" / "Cannot create file %s"
[[noreturn]] void throwCannotOpen(const QString& path);
[[noreturn]] void throwCannotCreate(const QString& path);
// "Cannot create file %s: %s", the cause (disk full, read-only) as the
// system gives it; the short form when `cause` is empty.
[[noreturn]] void throwCannotCreate(const QString& path, const QString& cause);

// The message of any exception as the report shows it.
QString errorMessage(const std::exception& e);

} // namespace tlm
