/*
 * Moves the logo one step per motion tick, each axis on its own, within the screen surface's size
 * less the logo's. A 105 wide logo on a 281 wide screen has a limit of 176.
 */
#include "preview/imagefloat.h"

#include "preview/motion.h"

namespace tlm {

TImageFloat::TImageFloat(QWidget* parent)
    : TLogoLayer(parent)
{
}

void TImageFloat::setLogoStepX(int value)
{
    m_LogoStepX = normalisedStep(value);
    m_StepDX = velocityWithMagnitude(m_StepDX, m_LogoStepX);
}

void TImageFloat::setLogoStepY(int value)
{
    m_LogoStepY = normalisedStep(value);
    m_StepDY = velocityWithMagnitude(m_StepDY, m_LogoStepY);
}

void TImageFloat::FloatStep()
{
    const TSurface& screen = ScreenSurface();
    floatAxisStep(m_LogoX, m_StepDX, screen.width() - LogoWidth());
    floatAxisStep(m_LogoY, m_StepDY, screen.height() - LogoHeight());
}

} // namespace tlm
