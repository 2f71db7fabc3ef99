// The BackGround page: the list of background pictures and their settings.
#include "app/configform.h"

#include <QListWidget>

namespace tlm {

void TConfigForm::buildBackGroundPage()
{
    BgListBox = new QListWidget(BackGroundTab);
    BgListBox->setObjectName(QStringLiteral("BgListBox"));
    BgListBox->setGeometry(8, 8, 341, 60);
}

void TConfigForm::BgEnable() {}

void TConfigForm::BgDisable() {}

void TConfigForm::BgListBoxClick()
{
    m_model.BgCurrent = BgListBox->currentRow() < 0 ? 0 : BgListBox->currentRow();
}

} // namespace tlm
