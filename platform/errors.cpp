/*
 * Builds the common error texts and turns caught exceptions back into text for display.
 */
#include "platform/errors.h"

namespace tlm {

TError::TError(const QString& message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

void throwInvalidInteger(const QString& text)
{
    throw TError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

void throwCannotOpen(const QString& path)
{
    throw TError(QStringLiteral("Cannot open file %1").arg(path));
}

void throwCannotCreate(const QString& path)
{
    throw TError(QStringLiteral("Cannot create file %1").arg(path));
}

void throwCannotCreate(const QString& path, const QString& cause)
{
    // The short form doesn't return, so no else is needed.
    if (cause.isEmpty())
        throwCannotCreate(path);
    throw TError(QStringLiteral("Cannot create file %1: %2").arg(path, cause));
}

QString errorMessage(const std::exception& e)
{
    // A TError keeps its QString; its what() is UTF-8, which the local 8-bit decoding below could
    // garble.
    if (const auto* own = dynamic_cast<const TError*>(&e))
        return own->message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace tlm
