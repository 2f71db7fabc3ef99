#include "distribute/containerwriter.h"

#include "distribute/containerstream.h"
#include "distribute/targetownership.h"

#include "design/bmpfile.h"
#include "design/picturebudget.h"
#include "formats/containerkeys.h"
#include "platform/errors.h"
#include "platform/mediamodule/picturemodule.h"
#include "platform/regularfile.h"
#include "platform/textline.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace tlm {

namespace {

QString number(qint64 n)
{
    return QString::number(n);
}

// "KEY=", or "STEMn=" for a numbered key.
QString keyAssignment(const char* key, int number = -1)
{
    return QLatin1String(key) + (number < 0 ? QString() : QString::number(number)) +
           QLatin1Char('=');
}

// Copies a media file into the container straight from where it is; a
// scratch copy left by an earlier build is removed, as a build through a
// scratch copy would have replaced and then removed it. Returns the length
// stored.
qint64 appendMedium(TContainerSink& sink, const QString& source, const QString& scratch,
                    const QString& what)
{
    if (source.isEmpty())
        throw TError(QStringLiteral("%1: no file chosen").arg(what));
    QFile file;
    QString why;
    if (!openRegularFile(file, source, &why))
        throw TError(QStringLiteral("%1: cannot open file %2 (%3)").arg(what, source, why));
    if (!scratch.isEmpty())
        QFile::remove(scratch);
    const qint64 length = file.size();
    sink.writeFrom(file, length, what);
    return length;
}

// A JPEG or PNG (any kind the target decodes) is stored as its own bytes,
// once its headers and end are checked.
void appendPhoto(TContainerSink& buffer, const QString& path, const QString& stored,
                 const QString& what, TPictureBudget& budget, TPictureBudget::Held held,
                 pictures::PictureTarget target, QSize drawn)
{
    QFile file;
    if (!openRegularFile(file, stored))
        throwCannotOpen(stored);
    const QByteArray bytes = readAllBytes(file);
    if (bytes.isEmpty() && file.size() > 0)
        throwCannotOpen(stored);
    TPictureHeaders picture;
    QString error;
    if (!pictureModule().readHeaders(bytes, path, &picture, &error))
        throw TError(QStringLiteral("%1: %2").arg(what, error));
    if (!pictures::inBaseline(target, picture.kind))
        throw TError(QStringLiteral("%1: %2: a picture of this kind must be converted before it "
                                    "is stored")
                         .arg(what, path));
    const QSize size = TPictureBudget::heldAtDrawn(picture.heldSize, drawn);
    if (!budget.take(size.width(), size.height(), held))
        throw TError(
            budget.refusal(QStringLiteral("%1 %2").arg(what, path), size.width(), size.height()));
    // The bytes checked are copied in the kernel; a file that changed its
    // length meanwhile is refused rather than stored other than checked.
    if (!file.seek(0) || file.size() != bytes.size())
        throwCannotOpen(stored);
    buffer.writeFrom(file, bytes.size(), what);
}

void appendPicture(TContainerSink& buffer, TBmpFile& picture, const QString& path,
                   const QString& what, TPictureBudget& budget, TPictureBudget::Held held,
                   const ContainerSources& sources, QSize drawn = {})
{
    if (path.isEmpty())
        throw TError(QStringLiteral("%1: no picture chosen").arg(what));
    const QString stored = sources.storedPicture ? sources.storedPicture(path) : path;
    QFile peek;
    // What cannot be read, is empty or is a BMP goes to the BMP reader.
    if (openRegularFile(peek, stored) && peek.size() > 0 && peek.peek(2) != "BM")
        return appendPhoto(buffer, path, stored, what, budget, held, sources.pictureTarget, drawn);
    // A well-formed file is its own entry: checked from its headers and
    // copied in the kernel. Any other is read whole and stored repaired.
    const bool asStored = picture.loadHeaders(path) && picture.fileIsEntry();
    if (!asStored && !picture.load(path))
        throw TError(QStringLiteral("%1: %2").arg(what, picture.errorMessage()));
    // Refuse what the engine could not hold while it shows the picture.
    const QSize size = TPictureBudget::heldAtDrawn(QSize(picture.width(), picture.height()), drawn);
    if (!budget.take(size.width(), size.height(), held))
        throw TError(
            budget.refusal(QStringLiteral("%1 %2").arg(what, path), size.width(), size.height()));
    if (asStored) {
        QFile file;
        if (!openRegularFile(file, path) || file.size() < picture.entrySize())
            throw TError(QStringLiteral("%1: cannot read file %2").arg(what, path));
        buffer.writeFrom(file, picture.entrySize(), what);
        return;
    }
    buffer.write(bmpFileHeader(picture.dib().size(), picture.pixelOffsetInDib()));
    buffer.write(picture.dib());
}

qint64 fileSize(const QString& path)
{
    // Used for planning only: an empty path or a missing file counts as 0 here, and the error is
    // raised when the entry itself is added.
    return path.isEmpty() ? 0 : qMax<qint64>(0, QFileInfo(path).size());
}

} // namespace

// Only ever grows the buffer; a size within the present bytes changes nothing.
void TContainerBuffer::extendTo(qint64 size)
{
    const qint64 old = m_bytes.size();
    if (size <= old)
        return;
    if (size > container::kMaxSize)
        throw TError(
            QStringLiteral("The container would be larger than %1 bytes").arg(container::kMaxSize));
    m_bytes.resize(size);
    // resize() leaves the new bytes undefined. Growing from 100 to 160 clears the 60 bytes from
    // 100 on.
    std::memset(m_bytes.data() + old, 0, size_t(size - old));
}

void TContainerBuffer::reserve(qint64 size)
{
    // An oversized plan is ignored without an error. It is an estimate, and the write that really
    // passes the limit reports it.
    if (size <= m_bytes.capacity() || size > container::kMaxSize)
        return;
    m_bytes.reserve(size);
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    // A container of hundreds of megabytes is filled once front to back:
    // huge pages make that (and giving the memory back) far fewer faults.
    // Only advice; the kernel may ignore it.
    constexpr quintptr kHuge = quintptr(2) << 20;
    const auto begin = reinterpret_cast<quintptr>(m_bytes.data());
    // The start is rounded up and the end down, so the advice covers only whole huge pages inside
    // the allocation. A buffer of 6 MiB starting at 3 MiB gives 4 to 8 MiB. One too small to hold
    // a whole page gives `to` at or below `from`, and the test skips it.
    const quintptr from = (begin + kHuge - 1) & ~(kHuge - 1);
    const quintptr to = (begin + quintptr(size)) & ~(kHuge - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
}

void TContainerBuffer::seek(qint64 position)
{
    // Moving alone changes no bytes; a gap is filled by the next write that has something to
    // store, or by writeFrom().
    m_position = position;
}

void TContainerBuffer::write(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    // Fills just the gap before the position; the bytes after it are overwritten at once and need
    // no zeros. With 100 bytes held and the position at 150, writing 20 adds 50 zeros and then
    // grows the buffer to 170.
    extendTo(m_position);
    const qint64 end = m_position + bytes.size();
    if (end > m_bytes.size()) {
        if (end > container::kMaxSize)
            throw TError(QStringLiteral("The container would be larger than %1 bytes")
                             .arg(container::kMaxSize));
        m_bytes.resize(end);
    }
    std::memcpy(m_bytes.data() + m_position, bytes.constData(), size_t(bytes.size()));
    m_position = end;
}

void TContainerBuffer::writeFrom(QFileDevice& file, qint64 length, const QString& what)
{
    const qint64 end = m_position + length;
    if (end > container::kMaxSize)
        throw TError(QStringLiteral("%1: the container would be larger than %2 bytes")
                         .arg(what)
                         .arg(container::kMaxSize));
    // An entry of no bytes still starts within the file: its pointer is read
    // back against the file's end.
    extendTo(m_position);
    if (length <= 0)
        return;
    const qint64 old = m_bytes.size();
    // Grown before reading, so the file is read straight into its place with no second copy. When
    // the entry lies within the present bytes, the size stays.
    if (end > old)
        m_bytes.resize(end);
    qint64 done = 0;
    while (done < length) {
        const qint64 n = file.read(m_bytes.data() + m_position + done, length - done);
        if (n <= 0) {
            // Cuts off the part that was added for this entry. The position has not moved yet, so
            // it needs no reset.
            m_bytes.resize(old);
            throw TError(QStringLiteral("%1: cannot read file %2").arg(what, file.fileName()));
        }
        done += n;
    }
    m_position = end;
}

// The last line gets its line end too, and an empty list gives an empty block.
QByteArray textBlock(const QStringList& lines)
{
    QByteArray out;
    for (const QString& line : lines) {
        out += encodeTextLine(line);
        out += "\r\n";
    }
    return out;
}

QByteArray readWholeFile(const QString& path)
{
    QFile file;
    if (!openRegularFile(file, path))
        throwCannotOpen(path);
    QByteArray bytes = file.readAll();
    // readAll() returns whatever it got before an error, so only this test tells a truncated read
    // from a short file. An empty file is no error.
    if (file.error() != QFileDevice::NoError)
        throwCannotOpen(path);
    return bytes;
}

namespace {

// Lays the container out into `buffer`; ContainerImage::bytes stays empty.
ContainerImage layContainer(const TDesignModel& model, const ContainerSources& sources,
                            TContainerSink& buffer)
{
    using namespace container;
    ContainerImage image;
    TBmpFile picture; // one picture object for every picture entry
    TPictureBudget budget;
    QStringList design = sources.designList.lines();
    QStringList& index = image.index;

    const int bgCount = qBound(0, model.BgImgCount, TDesignModel::kBgPlaces);
    const int audioCount = qBound(0, model.AudioNo, TDesignModel::kAudioPlaces);

    // The template.
    QFile engine;
    QString why;
    if (!openRegularFile(engine, sources.templatePath, &why))
        throw TError(QStringLiteral("Engine template: cannot open file %1 (%2)")
                         .arg(sources.templatePath, why));
    const qint64 templateSize = engine.size();
    if (templateSize > kTemplateRoom)
        throw TError(QStringLiteral("Engine template %1 is %2 bytes; it must fit in %3 bytes "
                                    "(the pointer index starts at %4)")
                         .arg(sources.templatePath)
                         .arg(templateSize)
                         .arg(kTemplateRoom)
                         .arg(kIndexOffset));
    image.templatePermissions = engine.permissions();

    auto storedSize = [&sources](const QString& path) {
        return fileSize(path.isEmpty() || !sources.storedPicture ? path
                                                                 : sources.storedPicture(path));
    };
    // One allocation for the whole file: entries are never larger than their
    // source files (picture entries drop only header slack).
    qint64 planned = kPayloadOffset;
    if (sources.personalised)
        planned += storedSize(sources.configBitmapFile);
    if (model.ImageScr) {
        planned += storedSize(model.ImageFile);
        if (model.MaskLoaded)
            planned += storedSize(model.MaskFile);
    }
    if (model.BgEnabled)
        for (int i = 0; i < bgCount; ++i)
            planned += storedSize(model.Bg[size_t(i)].BgFileName);
    if (model.VideoScr)
        planned += fileSize(model.VideoFile);
    if (model.AudioEnabled)
        for (int j = 0; j < audioCount; ++j)
            planned += fileSize(model.Audio[size_t(j)].AudioFile);
    buffer.reserve(planned);

    buffer.writeFrom(engine, templateSize, QStringLiteral("Engine template"));
    engine.close();
    buffer.seek(kPayloadOffset);

    if (sources.personalised) {
        design << QLatin1String(container::kPersonalisedKey) + QStringLiteral("=true");
        index << keyAssignment(container::kConfigBitmapKey) + number(buffer.position());
        appendPicture(buffer, picture, sources.configBitmapFile,
                      QStringLiteral("\"Config\" menu bitmap"), budget,
                      TPictureBudget::Held::WholeRun, sources);
        for (int t = 0; t < 5; ++t)
            design << keyAssignment(container::kTextStem, t + 1) + sources.texts[size_t(t)];
    }
    if (model.ImageScr) {
        // The engine holds the logo and its mask stretched to the chosen size.
        const QSize drawn = model.ImageWidth > 0 && model.ImageHeight > 0
                                ? QSize(model.ImageWidth, model.ImageHeight)
                                : QSize();
        index << keyAssignment(container::kLogoKey) + number(buffer.position());
        appendPicture(buffer, picture, model.ImageFile, QStringLiteral("Logo picture"), budget,
                      TPictureBudget::Held::WholeRun, sources, drawn);
        if (model.MaskLoaded) {
            index << keyAssignment(container::kMaskKey) + number(buffer.position());
            appendPicture(buffer, picture, model.MaskFile, QStringLiteral("Mask picture"), budget,
                          TPictureBudget::Held::WholeRun, sources, drawn);
        }
    }
    if (model.BgEnabled) {
        for (int i = 0; i < bgCount; ++i) {
            index << keyAssignment(container::kBackgroundStem, i) + number(buffer.position());
            appendPicture(buffer, picture, model.Bg[size_t(i)].BgFileName,
                          QStringLiteral("Background picture %1").arg(i), budget,
                          TPictureBudget::Held::Background, sources);
        }
    }
    // No scratch folder yet: no earlier build of this run left a copy.
    const auto scratchFile = [&sources](const QString& name) {
        return sources.scratchDirectory.isEmpty() ? QString()
                                                  : QDir(sources.scratchDirectory).filePath(name);
    };
    if (model.VideoScr) {
        const qint64 start = buffer.position();
        const qint64 length =
            appendMedium(buffer, model.VideoFile, scratchFile(QStringLiteral("temp.avi")),
                         QStringLiteral("Video"));
        index << keyAssignment(container::kVideoLengthKey) + number(length);
        index << keyAssignment(container::kVideoKey) + number(start);
    }
    if (model.AudioEnabled) {
        for (int j = 0; j < audioCount; ++j) {
            const qint64 start = buffer.position();
            const qint64 length = appendMedium(buffer, model.Audio[size_t(j)].AudioFile,
                                               scratchFile(QStringLiteral("temp.wav")),
                                               QStringLiteral("Sound file %1").arg(j));
            index << keyAssignment(container::kTrackLengthStem, j) + number(length);
            index << keyAssignment(container::kTrackStem, j) + number(start);
        }
    }
    image.payloadEnd = buffer.position();

    const QByteArray indexText = textBlock(index);
    if (indexText.size() > kIndexRoom)
        throw TError(QStringLiteral("The pointer index is %1 bytes; its room at %2 holds %3 bytes")
                         .arg(indexText.size())
                         .arg(kIndexOffset)
                         .arg(kIndexRoom));
    // Each design line must stay one line of text: a line break would split
    // it into a line of its own, a zero byte would end the block early, and
    // the engine takes a block with other control bytes for no container.
    for (const QString& line : std::as_const(design)) {
        for (const QChar c : line) {
            if (c.unicode() < 0x20 && c != QLatin1Char('\t'))
                throw TError(QStringLiteral("The design line of \"%1\" holds a line break or "
                                            "another control character (code %2)")
                                 .arg(line.section(QLatin1Char('='), 0, 0))
                                 .arg(c.unicode()));
        }
    }
    const QByteArray designText = textBlock(design);
    if (designText.size() > kDesignRoom)
        throw TError(QStringLiteral("The design text is %1 bytes; its room at %2 holds %3 bytes "
                                    "(shorter paths or texts make it fit)")
                         .arg(designText.size())
                         .arg(kDesignOffset)
                         .arg(kDesignRoom));
    // Nothing is written past the last entry, so a design without payload
    // ends with its design block.
    buffer.seek(kIndexOffset);
    buffer.write(indexText);
    buffer.seek(kDesignOffset);
    buffer.write(designText);

    image.design = design;
    return image;
}

} // namespace

ContainerImage buildContainer(const TDesignModel& model, const ContainerSources& sources)
{
    TContainerBuffer buffer;
    ContainerImage image = layContainer(model, sources, buffer);
    image.bytes = buffer.take();
    return image;
}

ContainerImage writeContainer(const TDesignModel& model, const ContainerSources& sources,
                              const QString& target, const std::function<bool()>& mayReplaceTarget)
{
    // Opened before the layout, so a target that cannot be written is reported before any source
    // is read.
    TContainerStream stream(target);
    ContainerImage image = layContainer(model, sources, stream);
    // Given up, the stream removes its temporary file as it goes.
    if (mayReplaceTarget && !mayReplaceTarget())
        return image;
    stream.commit(image.templatePermissions);
    // Reached only when commit() did not throw, so it is set only with the new file in place. An
    // empty mayReplaceTarget counts as consent.
    image.replacedTarget = true;
    return image;
}

void writeFileAtomically(const QString& target, const QByteArray& bytes,
                         QFileDevice::Permissions executableFrom)
{
    if (target.isEmpty() || QFileInfo(target).isDir())
        throwCannotCreate(target);
    if (const QString problem = targetProblem(target); !problem.isEmpty())
        throwCannotCreate(target, problem);
    const TTargetOwnership kept = TTargetOwnership::of(target);
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        throwCannotCreate(target, file.errorString());
    const bool written = writeFully(file, bytes);
    kept.applyTo(file, executableFrom);
    if (!written || !file.commit()) {
        const QString cause = file.errorString();
        file.cancelWriting();
        throwCannotCreate(target, cause);
    }
}

} // namespace tlm
