#include "platform/setupname.h"

namespace tlm {

QString setupNameProblem(const QString& name, setupcore::SetupSystem system)
{
    return QString::fromStdString(setupcore::screensaverNameProblem(name.toStdString(), system));
}

} // namespace tlm
