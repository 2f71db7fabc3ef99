#pragma once

#include "distribute/containerwriter.h"
#include "distribute/targetownership.h"

#include <QFileDevice>
#include <QSaveFile>
#include <QString>

namespace tlm {

// A file written at positions, as a container is laid out: writing past the
// end first fills the bytes up to the position with zeros, and moving the
// position alone does not grow the file. Everything goes into a temporary
// file beside the target that only commit() puts in place (after one sync),
// so a failure or an abandoned stream leaves any previous file as it was and
// no temporary file behind. File contents are copied inside the kernel and
// pushed towards the disk while the build goes on, so memory does not grow
// with them and the final sync has little left to do.
class TContainerStream : public TContainerSink {
public:
    // Raises "Cannot create file %s" when the target cannot be written.
    // Containers stop at container::kMaxSize; other files may pass a limit.
    explicit TContainerStream(const QString& target, qint64 limit = container::kMaxSize);
    ~TContainerStream() override;
    TContainerStream(const TContainerStream&) = delete;
    TContainerStream& operator=(const TContainerStream&) = delete;

    qint64 position() const override { return m_position; }
    qint64 size() const { return m_size; }
    void seek(qint64 position) override { m_position = position; }
    void write(const QByteArray& bytes) override { write(bytes.constData(), bytes.size()); }
    void write(const char* data, qint64 length);
    // Copies `length` bytes of `file` (open for reading) from its position;
    // raises "`what`: cannot read file %s" when the file ends early.
    void writeFrom(QFileDevice& file, qint64 length, const QString& what) override;
    // Syncs and puts the file in place, with the mode and owner of the file
    // it replaces (see TTargetOwnership) and the execute bits of
    // `executableFrom`; raises "Cannot create file %s" when it cannot.
    void commit(QFileDevice::Permissions executableFrom = {});

private:
    void extendTo(qint64 size);
    void writeAt(const char* data, qint64 length, qint64 offset);
    void copyAt(int in, qint64 from, qint64 length, qint64 offset, const QString& what,
                const QString& source);
    void wrote(qint64 end);
    [[noreturn]] void fail();

    QString m_target;
    qint64 m_limit;
    QSaveFile m_file;
    TTargetOwnership m_kept;
    int m_fd = -1;
    qint64 m_position = 0;
    qint64 m_size = 0;
    qint64 m_flushedTo = 0; // bytes handed to the disk's write-back so far
};

} // namespace tlm
