#include "platform/audio/midifile.h"

#include <QByteArray>
#include <QFile>

namespace tlm {

bool isMidiFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(12);
    if (head.startsWith("MThd"))
        return true;
    // RIFF MIDI (.rmi) wraps the same data.
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "RMID";
}

} // namespace tlm
