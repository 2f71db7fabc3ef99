// The Distribute page: building the screensaver files.
#include "app/configform.h"

#include "platform/errors.h"

namespace tlm {

void TConfigForm::buildDistributePage() {}

void TConfigForm::CreateFileA(const QString& fileName, bool personalised)
{
    Q_UNUSED(personalised);
    throw TError(QStringLiteral("The container writer is not available for %1").arg(fileName));
}

} // namespace tlm
