/*
 * Moves the logo along an ellipse or a spiral: the setters write the path's parameters and reset
 * its running state, and each MotionStep passes both to circleStep, which works out the logo's
 * position.
 */
#include "preview/imagecircle.h"

namespace tlm {

TImageCircle::TImageCircle(QWidget* parent)
    : TLogoLayer(parent)
{
}

void TImageCircle::setLogoDiameterX(int value)
{
    m_params.diameterX = value;
    m_circle.radiusX = static_cast<float>(value);
    // Only a spiral starts over; a plain ellipse keeps its place.
    if (m_params.spiral)
        m_circle.tickCount = 0;
}

void TImageCircle::setLogoDiameterY(int value)
{
    m_params.diameterY = value;
    m_circle.radiusY = static_cast<float>(value);
    if (m_params.spiral)
        m_circle.tickCount = 0;
}

void TImageCircle::setLogoCircleCenter(bool value)
{
    m_params.spiral = value;
    m_circle.tickCount = 0;
}

void TImageCircle::setLogoCircleNo(int value)
{
    m_params.turns = value;
    m_circle.tickCount = 0;
}

void TImageCircle::CircleStep()
{
    circleStep(m_circle, m_params, width(), height(), LogoWidth(), LogoHeight(), m_LogoX, m_LogoY);
}

} // namespace tlm
