#pragma once

#include <QSettings>

namespace tlm {

// The designer's own settings (beside the installation record): choices the
// user made that outlive a run but belong to no design.
class TDesignerSettings : public QSettings {
public:
    TDesignerSettings()
        : QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tessaloom"),
                    QStringLiteral("Designer"))
    {
    }
};

} // namespace tlm
