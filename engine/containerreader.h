#pragma once

#include "design/designlist.h"
#include "design/designmodel.h"
#include "formats/containerlayout.h"

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <vector>

namespace tlm::engine {

// The fixed places of the container layout, as its writer defines them.
using container::kDesignOffset;
using container::kDesignRoom;
using container::kIndexOffset;
using container::kIndexRoom;
using container::kPayloadOffset;

// Where one payload entry lies in the file.
struct TEntry {
    qint64 offset = -1;
    qint64 length = 0;
    bool present() const { return offset >= 0; }
};

// A screensaver container opened for reading: its pointer index and design
// block are parsed and every pointer, count and picture size the design
// needs is checked against the file's bounds before anything is used, so a
// damaged, truncated or foreign file is refused with one message.
class TContainer {
public:
    TContainer() = default;
    TContainer(const TContainer&) = delete;
    TContainer& operator=(const TContainer&) = delete;

    // Maps the file and checks it; false with errorMessage() set.
    bool open(const QString& path);
    // The same over bytes held in memory (tests, fuzzing).
    bool openData(const QByteArray& bytes);

    QString errorMessage() const { return m_error; }
    // The file read, empty for a container held in memory.
    QString path() const { return m_inMemory ? QString() : m_path; }
    qint64 size() const { return m_size; }

    const TDesignList& indexList() const { return m_index; }
    const TDesignList& designList() const { return m_design; }
    // The design as the design list reader takes it: counts limited to the
    // editor's (25 pictures, 10 tracks), lists not read when disabled.
    const TDesignModel& design() const { return m_model; }

    bool wizard() const { return m_wizard; }
    // Text1 .. Text5 of a personalised build.
    const QStringList& texts() const { return m_texts; }

    const TEntry& configBitmap() const { return m_config; }
    const TEntry& logo() const { return m_logo; }
    const TEntry& mask() const { return m_mask; }
    // One per picture when BgEnabled, else none.
    const std::vector<TEntry>& backgrounds() const { return m_backgrounds; }
    const TEntry& video() const { return m_video; }
    // One per track when AudioEnabled, else none.
    const std::vector<TEntry>& tracks() const { return m_tracks; }

    // The bytes of an entry, read when asked for; empty when they are not
    // all there (the file was cut short after it was opened). Safe to call
    // from several threads: pictures are decoded ahead on a worker.
    QByteArray bytes(const TEntry& entry) const;

private:
    QByteArray read(qint64 offset, qint64 length) const;
    bool start();
    bool parse();
    bool fail(const QString& cause);
    bool damaged(const QString& cause);

    QString m_path;
    // Read at positions rather than mapped: a file cut short while it is
    // open gives short reads, where a mapping would fault.
    mutable QFile m_file;
    // A seek and its read go together.
    mutable QMutex m_fileLock;
    qint64 m_size = 0;
    bool m_inMemory = false;
    QByteArray m_memory;
    QString m_error;

    TDesignList m_index;
    TDesignList m_design;
    TDesignModel m_model;
    bool m_wizard = false;
    QStringList m_texts;
    TEntry m_config, m_logo, m_mask, m_video;
    std::vector<TEntry> m_backgrounds;
    std::vector<TEntry> m_tracks;
};

} // namespace tlm::engine
