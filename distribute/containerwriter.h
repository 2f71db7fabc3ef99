#pragma once

#include "design/designlist.h"
#include "design/designmodel.h"
#include "formats/containerlayout.h"
#include "formats/picturebaseline.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace tlm {

// The permission bits a written file takes over from the template it starts
// with, so a screensaver or package is as executable as its program part.
inline constexpr QFileDevice::Permissions kExecutableBits =
    QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;

// Where a build lays the container out: bytes written at a position.
// Writing past the end first fills the bytes up to the position with zeros;
// moving the position alone does not grow the container.
class TContainerSink {
public:
    virtual ~TContainerSink() = default;
    virtual qint64 position() const = 0;
    virtual void seek(qint64 position) = 0;
    virtual void write(const QByteArray& bytes) = 0;
    // Reads `length` bytes of `file` (open for reading) at the position.
    virtual void writeFrom(QFileDevice& file, qint64 length, const QString& what) = 0;
    // The size the container is expected to reach, at most.
    virtual void reserve(qint64 size) { Q_UNUSED(size); }
};

// A growable byte buffer with a write position.
class TContainerBuffer : public TContainerSink {
public:
    qint64 position() const override { return m_position; }
    void seek(qint64 position) override;
    void write(const QByteArray& bytes) override;
    void writeFrom(QFileDevice& file, qint64 length, const QString& what) override;
    void reserve(qint64 size) override;
    const QByteArray& bytes() const { return m_bytes; }
    QByteArray take() { return std::move(m_bytes); }

private:
    void extendTo(qint64 size);

    QByteArray m_bytes;
    qint64 m_position = 0;
};

// Lines each in UTF-8 followed by CR LF, as the design list stores them.
QByteArray textBlock(const QStringList& lines);

// Everything a build reads besides the design model.
struct ContainerSources {
    QString templatePath;     // the engine template, system directory + "entlm.dll"
    QString scratchDirectory; // where stale "temp.avi" and "temp.wav" are removed, if any
    TDesignList designList;   // as the design list writer just built it
    bool personalised = false;
    QString configBitmapFile;
    std::array<QString, 5> texts; // Text1 .. Text5
    // The system whose recipients decode the pictures stored as they are.
    pictures::PictureTarget pictureTarget = pictures::PictureTarget::Linux;
    // The file stored for a picture the design names: a converted copy, or
    // (unset) the picture itself.
    std::function<QString(const QString& picture)> storedPicture;
};

struct ContainerImage {
    QByteArray bytes;
    QStringList index;  // the pointer index lines, in order
    QStringList design; // the design block's lines, personalisation included
    qint64 payloadEnd = container::kPayloadOffset;
    QFileDevice::Permissions templatePermissions;
    // writeContainer only: whether the finished container replaced the target.
    bool replacedTarget = false;
};

// Assembles the container in memory. Raises TError naming the file and the
// cause (a missing template, a picture that is not a BMP bitmap, a media file
// that cannot be read, a region over its room) and then has written nothing
// outside the scratch folder.
ContainerImage buildContainer(const TDesignModel& model, const ContainerSources& sources);

// The same container written straight to `target` (with the template's
// executable bits) without holding it in memory: media are copied file to
// file, and only a finished container replaces the target. Fails as
// buildContainer does, or with "Cannot create file %s" when the target
// cannot be written, leaving no target and no temporary file. The image's
// bytes stay empty. `mayReplaceTarget`, when given, is asked once the
// container is written in full: false gives it up, the target stays as it was.
ContainerImage writeContainer(const TDesignModel& model, const ContainerSources& sources,
                              const QString& target,
                              const std::function<bool()>& mayReplaceTarget = {});

// Writes `bytes` to `target` in one step through QSaveFile (written beside
// the target and renamed on success, so a failure leaves any previous file
// as it was), adding the executable bits of `executableFrom`. Raises
// "Cannot create file %s" when the target cannot be written.
void writeFileAtomically(const QString& target, const QByteArray& bytes,
                         QFileDevice::Permissions executableFrom = {});

// Reads a whole file; raises "Cannot open file %s" when it cannot.
QByteArray readWholeFile(const QString& path);

} // namespace tlm
