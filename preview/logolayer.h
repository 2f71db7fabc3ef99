#pragma once

#include "preview/backgroundlayer.h"

namespace tlm {

// The logo and mask of the two logo previews (TImageFloat, TImageCircle):
// their properties and the overlay that ComposeFrame draws. The motion timer
// of the background layer is the logo timer (LogoSpeed, LogoEnable).
//
//   auto* preview = new TImageFloat(page);   // or TImageCircle
//   preview->setGeometry(0, 0, 281, 193);
//   preview->setLogo(sampleLogo);            // a QImage converts to TPicture
//   preview->setLogoEnable(true);
//   preview->setBgColor(Qt::black);
//   preview->setLogoSpeed(100);
class TLogoLayer : public TBackgroundLayer {
    Q_OBJECT
    Q_PROPERTY(tlm::TPicture Logo READ Logo WRITE setLogo)
    Q_PROPERTY(bool LogoEnable READ LogoEnable WRITE setLogoEnable)
    Q_PROPERTY(bool LogoVisible READ LogoVisible WRITE setLogoVisible)
    Q_PROPERTY(int LogoWidth READ LogoWidth WRITE setLogoWidth)
    Q_PROPERTY(int LogoHeight READ LogoHeight WRITE setLogoHeight)
    Q_PROPERTY(int LogoLeft READ LogoLeft WRITE setLogoLeft)
    Q_PROPERTY(int LogoTop READ LogoTop WRITE setLogoTop)
    Q_PROPERTY(bool LogoAutoSize READ LogoAutoSize WRITE setLogoAutoSize)
    Q_PROPERTY(int LogoSpeed READ LogoSpeed WRITE setLogoSpeed)
    Q_PROPERTY(bool MaskEnable READ MaskEnable WRITE setMaskEnable)
    Q_PROPERTY(tlm::TPicture Mask READ Mask WRITE setMask)

public:
    TPicture& Logo() { return m_LogoHolder.picture(); }
    const TPicture& Logo() const { return m_LogoHolder.picture(); }
    void setLogo(const TPicture& value);
    bool LogoEnable() const { return m_LogoEnable; }
    void setLogoEnable(bool value);
    bool LogoVisible() const { return m_LogoVisible; }
    void setLogoVisible(bool value) { m_LogoVisible = value; }
    int LogoWidth() const { return m_LogoWidth; }
    void setLogoWidth(int value);
    int LogoHeight() const { return m_LogoHeight; }
    void setLogoHeight(int value);
    // Stored and read back, and they redraw; the drawn position is LogoX,
    // LogoY, which only the movement step changes.
    int LogoLeft() const { return m_LogoLeft; }
    void setLogoLeft(int value);
    int LogoTop() const { return m_LogoTop; }
    void setLogoTop(int value);
    bool LogoAutoSize() const { return m_LogoAutoSize; }
    void setLogoAutoSize(bool value);
    int LogoSpeed() const { return m_LogoSpeed; }
    void setLogoSpeed(int value);
    bool MaskEnable() const { return m_MaskEnable; }
    void setMaskEnable(bool value);
    TPicture& Mask() { return m_MaskHolder.picture(); }
    const TPicture& Mask() const { return m_MaskHolder.picture(); }
    void setMask(const TPicture& value);

    // Where the logo is drawn (top-left corner).
    int LogoX() const { return m_LogoX; }
    int LogoY() const { return m_LogoY; }
    const TPictureHolder& LogoHolder() const { return m_LogoHolder; }
    const TPictureHolder& MaskHolder() const { return m_MaskHolder; }

protected:
    explicit TLogoLayer(QWidget* parent = nullptr);
    void DrawOverlay(TSurface& frame) override;
    // Composes at once when the logo stands still, so the host sees a change.
    void composeIfStill();

    int m_LogoX = 0;
    int m_LogoY = 0;

private:
    TPictureHolder m_LogoHolder;
    TPictureHolder m_MaskHolder;
    bool m_LogoEnable = false;
    bool m_LogoVisible = true;
    int m_LogoWidth = TPictureHolder::kInitialSize;
    int m_LogoHeight = TPictureHolder::kInitialSize;
    int m_LogoLeft = 0;
    int m_LogoTop = 0;
    bool m_LogoAutoSize = true;
    int m_LogoSpeed = 100;
    bool m_MaskEnable = false;
};

} // namespace tlm
