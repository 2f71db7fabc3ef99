#pragma once

#include "preview/logolayer.h"
#include "preview/motion.h"

namespace tlm {

// The circling logo preview: the logo moves around the control's centre on a
// circle or an ellipse, one degree every second tick, starting at the
// rightmost point and moving down; with LogoCircleCenter on it spirals in to
// the centre over LogoCircleNo turns and starts again on the outer ring.
// See TLogoLayer for the logo properties and TBackgroundLayer for the
// background ones.
class TImageCircle : public TLogoLayer {
    Q_OBJECT
    Q_PROPERTY(int LogoDiameterX READ LogoDiameterX WRITE setLogoDiameterX)
    Q_PROPERTY(int LogoDiameterY READ LogoDiameterY WRITE setLogoDiameterY)
    Q_PROPERTY(bool LogoCircleCenter READ LogoCircleCenter WRITE setLogoCircleCenter)
    Q_PROPERTY(int LogoCircleNo READ LogoCircleNo WRITE setLogoCircleNo)

public:
    explicit TImageCircle(QWidget* parent = nullptr);

    // Half-axes of the path in pixels (the distance from its centre).
    int LogoDiameterX() const { return m_params.diameterX; }
    void setLogoDiameterX(int value);
    int LogoDiameterY() const { return m_params.diameterY; }
    void setLogoDiameterY(int value);
    // Spiral in to the centre.
    bool LogoCircleCenter() const { return m_params.spiral; }
    void setLogoCircleCenter(bool value);
    // Turns until the centre; 0 or less spirals as 1.
    int LogoCircleNo() const { return m_params.turns; }
    void setLogoCircleNo(int value);

    // One step along the path on the control's current size.
    void CircleStep();

    int TickCount() const { return m_circle.tickCount; }
    float RadiusX() const { return m_circle.radiusX; }
    float RadiusY() const { return m_circle.radiusY; }

protected:
    void MotionStep() override { CircleStep(); }

private:
    TCircleParams m_params;
    TCircleState m_circle;
};

} // namespace tlm
