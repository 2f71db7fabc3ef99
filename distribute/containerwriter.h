#pragma once

#include "design/designlist.h"
#include "design/designmodel.h"
#include "scenecore/containerlayout.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QStringList>

#include <array>

namespace tlm {

// The single-file screensaver: engine template at 0, pointer index at
// 540000, design block at 542000, payload entries back to back from 550000,
// zero bytes in every gap. Rooms are inclusive: a text of exactly its room's
// size still fits (it then ends where the next region begins).
namespace container {
inline constexpr qint64 kIndexOffset = layout::kIndexOffset;
inline constexpr qint64 kDesignOffset = layout::kDesignOffset;
inline constexpr qint64 kPayloadOffset = layout::kPayloadOffset;
inline constexpr qint64 kTemplateRoom = kIndexOffset;
inline constexpr qint64 kIndexRoom = kDesignOffset - kIndexOffset;
inline constexpr qint64 kDesignRoom = kPayloadOffset - kDesignOffset;
// Offsets are stored and read as 32-bit signed numbers.
inline constexpr qint64 kMaxSize = 2147483647;
} // namespace container

// A growable byte buffer with a write position. Writing past the end first
// fills the bytes up to the position with zeros; moving the position alone
// does not grow the buffer.
class TContainerBuffer {
public:
    qint64 position() const { return m_position; }
    void seek(qint64 position);
    void write(const QByteArray& bytes);
    // Reads `length` bytes of `file` (open for reading) at the position.
    void writeFrom(QFileDevice& file, qint64 length, const QString& what);
    void reserve(qint64 size);
    const QByteArray& bytes() const { return m_bytes; }
    QByteArray take() { return std::move(m_bytes); }

private:
    void extendTo(qint64 size);

    QByteArray m_bytes;
    qint64 m_position = 0;
};

// Lines each followed by CR LF, one byte per character (Latin-1), as the
// design list stores them.
QByteArray textBlock(const QStringList& lines);

// Everything a build reads besides the design model.
struct ContainerSources {
    QString templatePath;     // the engine template, system directory + "entlm.dll"
    QString scratchDirectory; // where "temp.avi" and "temp.wav" are made
    TDesignList designList;   // as the design list writer just built it
    bool personalised = false;
    QString configBitmapFile;
    std::array<QString, 5> texts; // Text1 .. Text5
};

struct ContainerImage {
    QByteArray bytes;
    QStringList index;  // the pointer index lines, in order
    QStringList design; // the design block's lines, personalisation included
    qint64 payloadEnd = container::kPayloadOffset;
    QFileDevice::Permissions templatePermissions;
};

// Assembles the container in memory. Raises TError naming the file and the
// cause (a missing template, a picture that is not a BMP bitmap, a media file
// that cannot be read, a region over its room) and then has written nothing
// outside the scratch folder.
ContainerImage buildContainer(const TDesignModel& model, const ContainerSources& sources);

// Writes `bytes` to `target` in one step through QSaveFile (written beside
// the target and renamed on success, so a failure leaves any previous file
// as it was), adding the executable bits of `executableFrom`. Raises
// "Cannot create file %s" when the target cannot be written.
void writeFileAtomically(const QString& target, const QByteArray& bytes,
                         QFileDevice::Permissions executableFrom = {});

// Reads a whole file; raises "Cannot open file %s" when it cannot.
QByteArray readWholeFile(const QString& path);

} // namespace tlm
