/*
 * Declares a page on which the user picks how the logo moves, tunes the movement and watches it in
 * a preview. Choosing a moving effect copies the model's values to the matching preview and bars;
 * moving a bar copies its value back to the model and on to the preview. The settings live in the
 * shared design model, and the widgets are built once, in the constructor, before a handler can
 * run.
 */
#pragma once

#include "design/designmodel.h"

#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;
class QPlainTextEdit;

namespace tlm {

class TImageCircle;
class TImageFloat;
class TPanel;

// The Effects page: the logo movement and its live previews.
class TEffectsPage : public QWidget {
    Q_OBJECT
public:
    explicit TEffectsPage(TDesignModel& model, QWidget* parent = nullptr);

    // The handlers can be called from code as well as by a click.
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
    TPanel* NoEffectPanel = nullptr;
    TImageFloat* ImageFloatEffect = nullptr;
    TImageCircle* ImageCircleEffect = nullptr;
    QGroupBox* ChooseEffectGroup = nullptr;
    QRadioButton* NoEffectBtn = nullptr;
    QRadioButton* FloatingLogoBtn = nullptr;
    QRadioButton* BouncingLogoBtn = nullptr;
    QRadioButton* CircleLogoBtn = nullptr;
    QRadioButton* LissaJousLogoBtn = nullptr;
    QGroupBox* FloatEffectPanel = nullptr;
    QScrollBar* FloatSpeedBar = nullptr;
    QScrollBar* FloatStepXBar = nullptr;
    QScrollBar* FloatStepYBar = nullptr;
    QGroupBox* CircleEffectPanel = nullptr;
    QScrollBar* CircleSpeedBar = nullptr;
    QScrollBar* CircleDiameterXBar = nullptr;
    QCheckBox* ChkElipse = nullptr;
    QCheckBox* ChkCenter = nullptr;
    QScrollBar* CircleDiameterYBar = nullptr;
    QScrollBar* CircleNoBar = nullptr;

private:
    void buildPage();

    // Held by reference, so the model has to outlive the page.
    TDesignModel& m_model;
};

} // namespace tlm
