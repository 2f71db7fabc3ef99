// The Effects page: the logo movement and its live previews.
#include "app/configform.h"

namespace tlm {

void TConfigForm::buildEffectsPage() {}

void TConfigForm::hideEffectPreviews() {}

void TConfigForm::NoEffectBtnClick()
{
    m_model.Effect = 0;
}

void TConfigForm::FloatingLogoBtnClick()
{
    m_model.Effect = 1;
}

void TConfigForm::CircleLogoBtnClick()
{
    m_model.Effect = 3;
}

} // namespace tlm
