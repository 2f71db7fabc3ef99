// The Effects page: the logo movement and its live previews.
#include "editor/effectspage.h"

#include "editor/samplelogo.h"
#include "editor/tpanel.h"
#include "platform/controls.h"
#include "preview/imagecircle.h"
#include "preview/imagefloat.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>

namespace tlm {

namespace {
// Builds one row: a label at the left and the bar beside it, both children of `box`, which deletes
// them with itself. The position is set before the caller connects a change handler, so building
// the row writes nothing to the model.
QScrollBar* effectBar(QGroupBox* box, const char* name, const char* caption, const char* hint,
                      int y, int min, int max, int position)
{
    auto* label = new QLabel(QLatin1String(caption), box);
    label->setGeometry(8, y, 70, 15);
    auto* bar = new QScrollBar(Qt::Horizontal, box);
    bar->setObjectName(QLatin1String(name));
    bar->setToolTip(QLatin1String(hint));
    // The range has to come first: a new QScrollBar runs from 0 to 99, so a start position of 100
    // would be clamped to 99.
    bar->setRange(min, max);
    bar->setValue(position);
    bar->setGeometry(80, y, 125, 15);
    return bar;
}
} // namespace

// The page starts on No Effects whatever the model's Effect says, because nothing here reads the
// model. A stored effect appears once its click handler is called.
TEffectsPage::TEffectsPage(TDesignModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("EffectTab"));
    buildPage();
}

void TEffectsPage::buildPage()
{
    m_noEffectPanel = new TPanel(QStringLiteral("No Effects Selected....."), this);
    m_noEffectPanel->setObjectName(QStringLiteral("NoEffectPanel"));
    m_noEffectPanel->setGeometry(40, 2, 281, 193);

    const QImage logo = sampleLogo();
    m_imageFloatEffect = new TImageFloat(m_noEffectPanel);
    m_imageFloatEffect->setObjectName(QStringLiteral("ImageFloatEffect"));
    m_imageFloatEffect->setGeometry(0, 0, 281, 193);
    m_imageFloatEffect->setBgColor(Qt::black);
    m_imageFloatEffect->setLogo(logo);
    m_imageFloatEffect->setLogoEnable(true);
    m_imageFloatEffect->hide();

    m_imageCircleEffect = new TImageCircle(m_noEffectPanel);
    m_imageCircleEffect->setObjectName(QStringLiteral("ImageCircleEffect"));
    m_imageCircleEffect->setGeometry(0, 0, 281, 193);
    m_imageCircleEffect->setBgColor(Qt::black);
    m_imageCircleEffect->setLogo(logo);
    m_imageCircleEffect->setLogoDiameterX(100);
    m_imageCircleEffect->setLogoDiameterY(100);
    m_imageCircleEffect->setLogoCircleCenter(true);
    m_imageCircleEffect->setLogoCircleNo(2);
    m_imageCircleEffect->setLogoEnable(true);
    m_imageCircleEffect->hide();

    m_chooseEffectGroup = new QGroupBox(QStringLiteral("Choose an Effect"), this);
    m_chooseEffectGroup->setObjectName(QStringLiteral("ChooseEffectGroup"));
    m_chooseEffectGroup->setGeometry(8, 198, 124, 153);
    struct Radio {
        QRadioButton** button;
        const char* name;
        const char* caption;
        const char* hint;
    };
    const Radio radios[] = {
        {&m_noEffectBtn, "NoEffectBtn", "No Effects", "Effects disabled"},
        {&m_floatingLogoBtn, "FloatingLogoBtn", "Floating Logo", "Enable Floating effect"},
        {&m_bouncingLogoBtn, "BouncingLogoBtn", "Bouncing Logo", "Enable bouncing effect"},
        {&m_circleLogoBtn, "CircleLogoBtn", "Circle Logo", "Enable circle effect"},
        {&m_lissaJousLogoBtn, "LissaJousLogoBtn", "LissaJous Logo", "Enable lissajous effect"},
    };
    int y = 22;
    for (const Radio& r : radios) {
        auto* button = new QRadioButton(QLatin1String(r.caption), m_chooseEffectGroup);
        button->setObjectName(QLatin1String(r.name));
        button->setToolTip(QLatin1String(r.hint));
        button->setGeometry(8, y, 112, 17);
        *r.button = button;
        y += 25;
    }
    m_noEffectBtn->setChecked(true);
    // Shown for completeness of the choice; no movement of that kind exists.
    m_bouncingLogoBtn->setEnabled(false);
    m_lissaJousLogoBtn->setEnabled(false);
    onRadioClick(m_noEffectBtn, this, [this] { NoEffectBtnClick(); });
    onRadioClick(m_floatingLogoBtn, this, [this] { FloatingLogoBtnClick(); });
    onRadioClick(m_circleLogoBtn, this, [this] { CircleLogoBtnClick(); });

    m_floatEffectPanel = new QGroupBox(QStringLiteral("Effects for FloatingLogo"), this);
    m_floatEffectPanel->setObjectName(QStringLiteral("FloatEffectPanel"));
    m_floatEffectPanel->setGeometry(136, 198, 217, 153);
    m_floatSpeedBar = effectBar(m_floatEffectPanel, "FloatSpeedBar", "Speed", "Floating speed", 22,
                                25, 1000, 100);
    m_floatStepXBar = effectBar(m_floatEffectPanel, "FloatStepXBar", "Step X",
                                "Pixel step in Horizontal direction", 50, 1, 10, 1);
    m_floatStepYBar = effectBar(m_floatEffectPanel, "FloatStepYBar", "Step Y",
                                "Pixel step in Vertical direction", 78, 1, 10, 1);
    onScrollChange(m_floatSpeedBar, this, [this] { FloatSpeedBarChange(); });
    onScrollChange(m_floatStepXBar, this, [this] { FloatStepXBarChange(); });
    onScrollChange(m_floatStepYBar, this, [this] { FloatStepYBarChange(); });
    m_floatEffectPanel->hide();

    m_circleEffectPanel = new QGroupBox(QStringLiteral("Effects for CircleLogo"), this);
    m_circleEffectPanel->setObjectName(QStringLiteral("CircleEffectPanel"));
    m_circleEffectPanel->setGeometry(m_floatEffectPanel->geometry());
    m_circleSpeedBar =
        effectBar(m_circleEffectPanel, "CircleSpeedBar", "Speed", "Circle Speed", 22, 25, 500, 100);
    m_circleDiameterXBar = effectBar(m_circleEffectPanel, "CircleDiameterXBar", "Diameter(X)",
                                     "Circle diameter", 46, 0, 200, 80);
    m_chkElipse = new QCheckBox(QStringLiteral("Ellipse"), m_circleEffectPanel);
    m_chkElipse->setObjectName(QStringLiteral("ChkElipse"));
    m_chkElipse->setToolTip(QStringLiteral("Enable Ellipse"));
    m_chkElipse->setGeometry(8, 70, 80, 17);
    m_chkCenter = new QCheckBox(QStringLiteral("To Center"), m_circleEffectPanel);
    m_chkCenter->setObjectName(QStringLiteral("ChkCenter"));
    m_chkCenter->setToolTip(QStringLiteral("Enable to Center"));
    m_chkCenter->setGeometry(104, 70, 100, 17);
    m_circleDiameterYBar = effectBar(m_circleEffectPanel, "CircleDiameterYBar", "DiameterY",
                                     "Circle vertical diameter", 96, 0, 200, 80);
    m_circleDiameterYBar->setEnabled(false);
    m_circleNoBar = effectBar(m_circleEffectPanel, "CircleNoBar", "Circle No.",
                              "Circles until center", 120, 1, 10, 2);
    onScrollChange(m_circleSpeedBar, this, [this] { CircleSpeedBarChange(); });
    onScrollChange(m_circleDiameterXBar, this, [this] { CircleDiameterXBarChange(); });
    onScrollChange(m_circleDiameterYBar, this, [this] { CircleDiameterYBarChange(); });
    onScrollChange(m_circleNoBar, this, [this] { CircleNoBarChange(); });
    onCheckClick(m_chkElipse, this, [this] { ChkElipseClick(); });
    onCheckClick(m_chkCenter, this, [this] { ChkCenterClick(); });
    m_circleEffectPanel->hide();
}

void TEffectsPage::hideEffectPreviews()
{
    m_imageFloatEffect->hide();
    m_imageCircleEffect->hide();
}

// Checking a radio button from code runs its handler when it was unchecked;
// that run does the work, so each handler starts by checking its own button.

void TEffectsPage::NoEffectBtnClick()
{
    if (!m_noEffectBtn->isChecked()) {
        m_noEffectBtn->setChecked(true);
        return;
    }
    m_model.Effect = LogoEffect::None;
    m_imageFloatEffect->hide();
    m_floatEffectPanel->hide();
    m_imageCircleEffect->hide();
    m_circleEffectPanel->hide();
}

void TEffectsPage::FloatingLogoBtnClick()
{
    if (!m_floatingLogoBtn->isChecked()) {
        m_floatingLogoBtn->setChecked(true);
        return;
    }
    TDesignModel& m = m_model;
    m.Effect = LogoEffect::Floating;
    m_imageFloatEffect->show();
    m_floatEffectPanel->show();
    m_imageCircleEffect->hide();
    m_circleEffectPanel->hide();
    m_imageFloatEffect->setLogoSpeed(m.SpeedFg);
    m_imageFloatEffect->setLogoStepX(m.HStepFg);
    m_imageFloatEffect->setLogoStepY(m.VStepFg);
    // The bars clamp, and their handlers write the clamped values back.
    m_floatSpeedBar->setValue(m.SpeedFg);
    m_floatStepXBar->setValue(m.HStepFg);
    m_floatStepYBar->setValue(m.VStepFg);
}

void TEffectsPage::CircleLogoBtnClick()
{
    if (!m_circleLogoBtn->isChecked()) {
        m_circleLogoBtn->setChecked(true);
        return;
    }
    TDesignModel& m = m_model;
    m.Effect = LogoEffect::Circle;
    m_imageFloatEffect->hide();
    m_floatEffectPanel->hide();
    m_imageCircleEffect->show();
    m_circleEffectPanel->show();
    m_imageCircleEffect->setLogoSpeed(m.SpeedFg);
    m_imageCircleEffect->setLogoCircleCenter(m.CircleCenterEnabled);
    m_imageCircleEffect->setLogoCircleNo(m.CircleCenterNo);
    m_imageCircleEffect->setLogoDiameterX(m.DiaMeterX);
    m_imageCircleEffect->setLogoDiameterY(m.DiaMeterY);
    m_circleSpeedBar->setValue(m.SpeedFg);
    m_circleDiameterXBar->setValue(m.DiaMeterX);
    m_circleDiameterYBar->setValue(m.DiaMeterY);
    m_circleNoBar->setValue(m.CircleCenterNo);
    m_chkElipse->setChecked(m.ElipseEnabled);
    m_chkCenter->setChecked(m.CircleCenterEnabled);
    m_circleDiameterYBar->setEnabled(m.ElipseEnabled);
    m_circleNoBar->setEnabled(m.CircleCenterEnabled);
}

void TEffectsPage::FloatSpeedBarChange()
{
    m_model.SpeedFg = m_floatSpeedBar->value();
    m_imageFloatEffect->setLogoSpeed(m_model.SpeedFg);
}

void TEffectsPage::FloatStepXBarChange()
{
    m_model.HStepFg = m_floatStepXBar->value();
    m_imageFloatEffect->setLogoStepX(m_model.HStepFg);
}

void TEffectsPage::FloatStepYBarChange()
{
    m_model.VStepFg = m_floatStepYBar->value();
    m_imageFloatEffect->setLogoStepY(m_model.VStepFg);
}

void TEffectsPage::CircleSpeedBarChange()
{
    m_model.SpeedFg = m_circleSpeedBar->value();
    m_imageCircleEffect->setLogoSpeed(m_model.SpeedFg);
}

void TEffectsPage::CircleDiameterXBarChange()
{
    TDesignModel& m = m_model;
    m.DiaMeterX = m_circleDiameterXBar->value();
    m_imageCircleEffect->setLogoDiameterX(m.DiaMeterX);
    if (!m.ElipseEnabled) {
        // A circle: the vertical diameter follows, its bar stays where it was.
        m.DiaMeterY = m.DiaMeterX;
        m_imageCircleEffect->setLogoDiameterY(m.DiaMeterY);
    }
}

void TEffectsPage::CircleDiameterYBarChange()
{
    m_model.DiaMeterY = m_circleDiameterYBar->value();
    m_imageCircleEffect->setLogoDiameterY(m_model.DiaMeterY);
}

void TEffectsPage::CircleNoBarChange()
{
    m_model.CircleCenterNo = m_circleNoBar->value();
    m_imageCircleEffect->setLogoCircleNo(m_model.CircleCenterNo);
}

void TEffectsPage::ChkElipseClick()
{
    TDesignModel& m = m_model;
    m.ElipseEnabled = m_chkElipse->isChecked();
    m_circleDiameterYBar->setEnabled(m.ElipseEnabled);
    m.DiaMeterY = m.ElipseEnabled ? m_circleDiameterYBar->value() : m.DiaMeterX;
    m_imageCircleEffect->setLogoDiameterY(m.DiaMeterY);
}

void TEffectsPage::ChkCenterClick()
{
    TDesignModel& m = m_model;
    m.CircleCenterEnabled = m_chkCenter->isChecked();
    m_circleNoBar->setEnabled(m.CircleCenterEnabled);
    m_imageCircleEffect->setLogoCircleCenter(m.CircleCenterEnabled);
}

} // namespace tlm

namespace tlm {

void TEffectsPage::readControls(OpeningControls& c) const
{
    c.floatSpeed = m_floatSpeedBar->value();
    c.floatStepX = m_floatStepXBar->value();
    c.floatStepY = m_floatStepYBar->value();
    c.circleSpeed = m_circleSpeedBar->value();
    c.circleDiameterX = m_circleDiameterXBar->value();
    c.circleDiameterY = m_circleDiameterYBar->value();
    c.circleNo = m_circleNoBar->value();
    c.ellipse = m_chkElipse->isChecked();
}

} // namespace tlm
