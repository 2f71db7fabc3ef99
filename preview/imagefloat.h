#pragma once

#include "preview/logolayer.h"

namespace tlm {

// The floating logo preview: the logo bounces around inside the control like
// a ball on a billiard table, LogoStepX / LogoStepY pixels per LogoSpeed
// milliseconds, first right and down. See TLogoLayer for the logo properties
// and TBackgroundLayer for the background ones.
class TImageFloat : public TLogoLayer {
    Q_OBJECT
    Q_PROPERTY(int LogoStepX READ LogoStepX WRITE setLogoStepX)
    Q_PROPERTY(int LogoStepY READ LogoStepY WRITE setLogoStepY)

public:
    explicit TImageFloat(QWidget* parent = nullptr);

    // Pixels per tick; a value <= 0 is stored as 1. The velocity takes the
    // new magnitude and keeps its direction.
    int LogoStepX() const { return m_LogoStepX; }
    void setLogoStepX(int value);
    int LogoStepY() const { return m_LogoStepY; }
    void setLogoStepY(int value);

    // One movement step on the screen surface's size.
    void FloatStep();

    int StepDX() const { return m_StepDX; }
    int StepDY() const { return m_StepDY; }

protected:
    void MotionStep() override { FloatStep(); }

private:
    int m_LogoStepX = 1;
    int m_LogoStepY = 1;
    int m_StepDX = 1;
    int m_StepDY = 1;
};

} // namespace tlm
