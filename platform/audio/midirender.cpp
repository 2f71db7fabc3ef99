#include "platform/audio/midirender.h"

#include "platform/mediamodule/mediamodule.h"

namespace tlm {

TMidiRender::TMidiRender(const QString& path, QObject* parent)
    : TMidiStream(parent)
    , m_stream(mediaModule().openMidi(path, m_frames))
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

TMidiRender::~TMidiRender() = default;

bool TMidiRender::seek(qint64 pos)
{
    return m_stream->seek(pos) && QIODevice::seek(pos);
}

qint64 TMidiRender::readData(char* data, qint64 maxSize)
{
    return m_stream->read(data, maxSize);
}

} // namespace tlm
