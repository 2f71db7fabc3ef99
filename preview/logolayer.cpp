/*
 * Holds the logo and mask in two picture holders and paints them over a frame in DrawOverlay. The
 * drawn size is kept here apart from the holder's, so it can be set by hand, and it is read back
 * from the holder when the logo or its auto-size flag is set.
 */
#include "preview/logolayer.h"

namespace tlm {

TLogoLayer::TLogoLayer(QWidget* parent)
    : TBackgroundLayer(TLayerVariant{}, parent)
{
    m_LogoHolder.setAutoSize(true);
    // DrawOverlay gives the mask the logo's position and size, so this holder's own size plays no
    // part there.
    m_MaskHolder.setAutoSize(false);
    m_LogoX = m_LogoLeft;
    m_LogoY = m_LogoTop;
}

void TLogoLayer::composeIfStill()
{
    if (!m_LogoEnable)
        ComposeFrame();
}

void TLogoLayer::setLogo(const TPicture& value)
{
    m_LogoHolder.setPicture(value);
    m_LogoHolder.setAutoSize(false);
    m_LogoHolder.setAutoSize(m_LogoAutoSize);
    // The holder's size replaces a width or height set by hand, even with auto-size off.
    m_LogoWidth = m_LogoHolder.width();
    m_LogoHeight = m_LogoHolder.height();
    ComposeFrame();
}

void TLogoLayer::setLogoEnable(bool value)
{
    m_LogoEnable = value;
    enableMotion(value);
}

void TLogoLayer::setLogoWidth(int value)
{
    m_LogoWidth = value;
    composeIfStill();
}

void TLogoLayer::setLogoHeight(int value)
{
    m_LogoHeight = value;
    composeIfStill();
}

void TLogoLayer::setLogoLeft(int value)
{
    m_LogoLeft = value;
    composeIfStill();
}

void TLogoLayer::setLogoTop(int value)
{
    m_LogoTop = value;
    composeIfStill();
}

void TLogoLayer::setLogoAutoSize(bool value)
{
    m_LogoAutoSize = value;
    m_LogoHolder.setAutoSize(value);
    m_LogoWidth = m_LogoHolder.width();
    m_LogoHeight = m_LogoHolder.height();
}

void TLogoLayer::setLogoSpeed(int value)
{
    m_LogoSpeed = value;
    setMotionInterval(value);
}

void TLogoLayer::setMaskEnable(bool value)
{
    m_MaskEnable = value;
    composeIfStill();
}

void TLogoLayer::setMask(const TPicture& value)
{
    m_MaskHolder.setPicture(value);
    composeIfStill();
}

void TLogoLayer::DrawOverlay(TSurface& frame)
{
    // Leaving before the draw also means that a hidden logo holding a graphic raises no TError.
    if (!m_LogoVisible)
        return;
    drawLogoOverlay(frame, m_LogoHolder.picture(), m_MaskHolder.picture(), m_MaskEnable, m_LogoX,
                    m_LogoY, m_LogoWidth, m_LogoHeight);
}

} // namespace tlm
