#pragma once

#include "design/designmodel.h"
#include "design/designopening.h"

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QRadioButton;
class QScrollBar;

namespace tlm {

class TImageCircle;
class TImageFloat;
class TPanel;

// The Effects page: the logo movement and its live previews.
class TEffectsPage : public QWidget {
    Q_OBJECT
public:
    explicit TEffectsPage(TDesignModel& model, QWidget* parent = nullptr);

    void NoEffectBtnClick();
    void FloatingLogoBtnClick();
    void CircleLogoBtnClick();
    void FloatSpeedBarChange();
    void FloatStepXBarChange();
    void FloatStepYBarChange();
    void CircleSpeedBarChange();
    void CircleDiameterXBarChange();
    void CircleDiameterYBarChange();
    void CircleNoBarChange();
    void ChkElipseClick();
    void ChkCenterClick();
    void hideEffectPreviews();
    // The movement values the controls show, which opening a design weighs.
    void readControls(OpeningControls& controls) const;

private:
    void buildPage();

    TDesignModel& m_model;
    TPanel* m_noEffectPanel = nullptr;
    TImageFloat* m_imageFloatEffect = nullptr;
    TImageCircle* m_imageCircleEffect = nullptr;
    QGroupBox* m_chooseEffectGroup = nullptr;
    QRadioButton* m_noEffectBtn = nullptr;
    QRadioButton* m_floatingLogoBtn = nullptr;
    QRadioButton* m_bouncingLogoBtn = nullptr;
    QRadioButton* m_circleLogoBtn = nullptr;
    QRadioButton* m_lissaJousLogoBtn = nullptr;
    QGroupBox* m_floatEffectPanel = nullptr;
    QScrollBar* m_floatSpeedBar = nullptr;
    QScrollBar* m_floatStepXBar = nullptr;
    QScrollBar* m_floatStepYBar = nullptr;
    QGroupBox* m_circleEffectPanel = nullptr;
    QScrollBar* m_circleSpeedBar = nullptr;
    QScrollBar* m_circleDiameterXBar = nullptr;
    QCheckBox* m_chkElipse = nullptr;
    QCheckBox* m_chkCenter = nullptr;
    QScrollBar* m_circleDiameterYBar = nullptr;
    QScrollBar* m_circleNoBar = nullptr;
};

} // namespace tlm
