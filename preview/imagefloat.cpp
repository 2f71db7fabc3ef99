#include "preview/imagefloat.h"

#include "preview/motion.h"

namespace tlm {

TImageFloat::TImageFloat(QWidget* parent)
    : TLogoLayer(parent)
{
}

void TImageFloat::setLogoStepX(int value)
{
    writeFloatStep(value, m_LogoStepX, m_StepDX);
}

void TImageFloat::setLogoStepY(int value)
{
    writeFloatStep(value, m_LogoStepY, m_StepDY);
}

void TImageFloat::FloatStep()
{
    const TSurface& screen = ScreenSurface();
    floatAxisStep(m_LogoX, m_StepDX, screen.width() - LogoWidth());
    floatAxisStep(m_LogoY, m_StepDY, screen.height() - LogoHeight());
}

} // namespace tlm
