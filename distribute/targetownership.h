#pragma once

#include <QFileDevice>
#include <QString>

namespace tlm {

// What a rebuilt target keeps of the file it replaces: its mode (a program
// gains only its owner's execute bit, never rights for others) and, where the
// system allows, its owner and group. A new target takes the usual mode with
// the execute bits of the program it is built from.
class TTargetOwnership {
public:
    // Taken from `path` before it is replaced.
    static TTargetOwnership of(const QString& path);

    // Applies to `file`, the open replacement, before it is put in place;
    // `executableFrom` holds the execute bits a program adds (none for data).
    void applyTo(QFileDevice& file, QFileDevice::Permissions executableFrom) const;

private:
    bool m_existed = false;
    unsigned m_mode = 0;
    unsigned m_owner = 0;
    unsigned m_group = 0;
};

} // namespace tlm
