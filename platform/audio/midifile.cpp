/*
 * Recognises MIDI data by its leading bytes and, for playback, also accepts a file by its name.
 */
#include "platform/audio/midifile.h"

#include "platform/regularfile.h"

#include <QByteArray>
#include <QFile>

namespace tlm {

bool isMidiFile(const QString& path)
{
    QFile f;
    if (!openRegularFile(f, path))
        return false;
    // The form type ends at byte 12, so a shorter file can't pass the RIFF test below.
    const QByteArray head = f.read(12);
    if (head.startsWith("MThd"))
        return true;
    // RIFF MIDI (.rmi) wraps the same data.
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "RMID";
}

bool isMidiSound(const QString& fileName)
{
    return isMidiFile(fileName) || fileName.endsWith(QLatin1String(".mid"), Qt::CaseInsensitive) ||
           fileName.endsWith(QLatin1String(".midi"), Qt::CaseInsensitive);
}

} // namespace tlm
