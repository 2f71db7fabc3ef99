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
    NoEffectPanel = new TPanel(QStringLiteral("No Effects Selected....."), this);
    NoEffectPanel->setObjectName(QStringLiteral("NoEffectPanel"));
    NoEffectPanel->setGeometry(40, 2, 281, 193);

    const QImage logo = sampleLogo();
    // Both previews have the panel's full size and start hidden, which leaves the panel's caption
    // in view for No Effects.
    ImageFloatEffect = new TImageFloat(NoEffectPanel);
    ImageFloatEffect->setObjectName(QStringLiteral("ImageFloatEffect"));
    ImageFloatEffect->setGeometry(0, 0, 281, 193);
    ImageFloatEffect->setBgColor(Qt::black);
    ImageFloatEffect->setLogo(logo);
    ImageFloatEffect->setLogoEnable(true);
    ImageFloatEffect->hide();

    ImageCircleEffect = new TImageCircle(NoEffectPanel);
    ImageCircleEffect->setObjectName(QStringLiteral("ImageCircleEffect"));
    ImageCircleEffect->setGeometry(0, 0, 281, 193);
    ImageCircleEffect->setBgColor(Qt::black);
    ImageCircleEffect->setLogo(logo);
    ImageCircleEffect->setLogoDiameterX(100);
    ImageCircleEffect->setLogoDiameterY(100);
    ImageCircleEffect->setLogoCircleCenter(true);
    ImageCircleEffect->setLogoCircleNo(2);
    ImageCircleEffect->setLogoEnable(true);
    ImageCircleEffect->hide();

    ChooseEffectGroup = new QGroupBox(QStringLiteral("Choose an Effect"), this);
    ChooseEffectGroup->setObjectName(QStringLiteral("ChooseEffectGroup"));
    ChooseEffectGroup->setGeometry(8, 198, 124, 153);
    struct Radio {
        QRadioButton** button;
        const char* name;
        const char* caption;
        const char* hint;
    };
    // Each row holds the address of a member pointer, so the loop both creates the buttons and
    // fills the members. They are null until it has run, so code using them has to come after it.
    // From 22 in steps of 25 the buttons land at 22, 47, 72, 97 and 122.
    const Radio radios[] = {
        {&NoEffectBtn, "NoEffectBtn", "No Effects", "Effects disabled"},
        {&FloatingLogoBtn, "FloatingLogoBtn", "Floating Logo", "Enable Floating effect"},
        {&BouncingLogoBtn, "BouncingLogoBtn", "Bouncing Logo", "Enable bouncing effect"},
        {&CircleLogoBtn, "CircleLogoBtn", "Circle Logo", "Enable circle effect"},
        {&LissaJousLogoBtn, "LissaJousLogoBtn", "LissaJous Logo", "Enable lissajous effect"},
    };
    int y = 22;
    for (const Radio& r : radios) {
        auto* button = new QRadioButton(QLatin1String(r.caption), ChooseEffectGroup);
        button->setObjectName(QLatin1String(r.name));
        button->setToolTip(QLatin1String(r.hint));
        button->setGeometry(8, y, 112, 17);
        *r.button = button;
        y += 25;
    }
    // Checked before the click handlers are connected, so this does not run NoEffectBtnClick and
    // overwrite the model's Effect.
    NoEffectBtn->setChecked(true);
    // Shown for completeness of the choice; no movement of that kind exists.
    BouncingLogoBtn->setEnabled(false);
    LissaJousLogoBtn->setEnabled(false);
    onRadioClick(NoEffectBtn, this, [this] { NoEffectBtnClick(); });
    onRadioClick(FloatingLogoBtn, this, [this] { FloatingLogoBtnClick(); });
    onRadioClick(CircleLogoBtn, this, [this] { CircleLogoBtnClick(); });

    FloatEffectPanel = new QGroupBox(QStringLiteral("Effects for FloatingLogo"), this);
    FloatEffectPanel->setObjectName(QStringLiteral("FloatEffectPanel"));
    FloatEffectPanel->setGeometry(136, 198, 217, 153);
    FloatSpeedBar =
        effectBar(FloatEffectPanel, "FloatSpeedBar", "Speed", "Floating speed", 22, 25, 1000, 100);
    FloatStepXBar = effectBar(FloatEffectPanel, "FloatStepXBar", "Step X",
                              "Pixel step in Horizontal direction", 50, 1, 10, 1);
    FloatStepYBar = effectBar(FloatEffectPanel, "FloatStepYBar", "Step Y",
                              "Pixel step in Vertical direction", 78, 1, 10, 1);
    onScrollChange(FloatSpeedBar, this, [this] { FloatSpeedBarChange(); });
    onScrollChange(FloatStepXBar, this, [this] { FloatStepXBarChange(); });
    onScrollChange(FloatStepYBar, this, [this] { FloatStepYBarChange(); });
    FloatEffectPanel->hide();

    CircleEffectPanel = new QGroupBox(QStringLiteral("Effects for CircleLogo"), this);
    CircleEffectPanel->setObjectName(QStringLiteral("CircleEffectPanel"));
    // The two settings groups share one place, so a handler that shows one has to hide the other.
    CircleEffectPanel->setGeometry(FloatEffectPanel->geometry());
    CircleSpeedBar =
        effectBar(CircleEffectPanel, "CircleSpeedBar", "Speed", "Circle Speed", 22, 25, 500, 100);
    CircleDiameterXBar = effectBar(CircleEffectPanel, "CircleDiameterXBar", "Diameter(X)",
                                   "Circle diameter", 46, 0, 200, 80);
    ChkElipse = new QCheckBox(QStringLiteral("Ellipse"), CircleEffectPanel);
    ChkElipse->setObjectName(QStringLiteral("ChkElipse"));
    ChkElipse->setToolTip(QStringLiteral("Enable Ellipse"));
    ChkElipse->setGeometry(8, 70, 80, 17);
    ChkCenter = new QCheckBox(QStringLiteral("To Center"), CircleEffectPanel);
    ChkCenter->setObjectName(QStringLiteral("ChkCenter"));
    ChkCenter->setToolTip(QStringLiteral("Enable to Center"));
    ChkCenter->setGeometry(104, 70, 100, 17);
    CircleDiameterYBar = effectBar(CircleEffectPanel, "CircleDiameterYBar", "DiameterY",
                                   "Circle vertical diameter", 96, 0, 200, 80);
    // Matches the unticked Ellipse box: the vertical diameter can be set by hand only while
    // Ellipse is on.
    CircleDiameterYBar->setEnabled(false);
    CircleNoBar = effectBar(CircleEffectPanel, "CircleNoBar", "Circle No.", "Circles until center",
                            120, 1, 10, 2);
    onScrollChange(CircleSpeedBar, this, [this] { CircleSpeedBarChange(); });
    onScrollChange(CircleDiameterXBar, this, [this] { CircleDiameterXBarChange(); });
    onScrollChange(CircleDiameterYBar, this, [this] { CircleDiameterYBarChange(); });
    onScrollChange(CircleNoBar, this, [this] { CircleNoBarChange(); });
    onCheckClick(ChkElipse, this, [this] { ChkElipseClick(); });
    onCheckClick(ChkCenter, this, [this] { ChkCenterClick(); });
    CircleEffectPanel->hide();
}

// Hides the previews alone: the chosen radio button, the settings group and the model's Effect
// stay as they are. Calling the click handler of the floating or circle effect shows its preview
// again.
void TEffectsPage::hideEffectPreviews()
{
    ImageFloatEffect->hide();
    ImageCircleEffect->hide();
}

// Checking a radio button from code runs its handler when it was unchecked;
// that run does the work, so each handler starts by checking its own button.

void TEffectsPage::NoEffectBtnClick()
{
    if (!NoEffectBtn->isChecked()) {
        NoEffectBtn->setChecked(true);
        return;
    }
    m_model.Effect = LogoEffect::None;
    ImageFloatEffect->hide();
    FloatEffectPanel->hide();
    ImageCircleEffect->hide();
    CircleEffectPanel->hide();
}

void TEffectsPage::FloatingLogoBtnClick()
{
    if (!FloatingLogoBtn->isChecked()) {
        FloatingLogoBtn->setChecked(true);
        return;
    }
    TDesignModel& m = m_model;
    m.Effect = LogoEffect::Floating;
    ImageFloatEffect->show();
    FloatEffectPanel->show();
    ImageCircleEffect->hide();
    CircleEffectPanel->hide();
    // The preview gets the model's values directly, because a bar already standing at its value
    // sends no change and its handler would not run.
    ImageFloatEffect->setLogoSpeed(m.SpeedFg);
    ImageFloatEffect->setLogoStepX(m.HStepFg);
    ImageFloatEffect->setLogoStepY(m.VStepFg);
    // The bars clamp, and their handlers write the clamped values back.
    FloatSpeedBar->setValue(m.SpeedFg);
    FloatStepXBar->setValue(m.HStepFg);
    FloatStepYBar->setValue(m.VStepFg);
}

void TEffectsPage::CircleLogoBtnClick()
{
    if (!CircleLogoBtn->isChecked()) {
        CircleLogoBtn->setChecked(true);
        return;
    }
    TDesignModel& m = m_model;
    m.Effect = LogoEffect::Circle;
    ImageFloatEffect->hide();
    FloatEffectPanel->hide();
    ImageCircleEffect->show();
    CircleEffectPanel->show();
    ImageCircleEffect->setLogoSpeed(m.SpeedFg);
    ImageCircleEffect->setLogoCircleCenter(m.CircleCenterEnabled);
    ImageCircleEffect->setLogoCircleNo(m.CircleCenterNo);
    ImageCircleEffect->setLogoDiameterX(m.DiaMeterX);
    ImageCircleEffect->setLogoDiameterY(m.DiaMeterY);
    // SpeedFg is shared with the floating effect, whose bar reaches 1000 while this one stops at
    // 500. With 700 stored and this bar at 100, the bar moves to 500 and its handler writes 500 to
    // the model and the preview, so the floating effect has 500 from then on too.
    CircleSpeedBar->setValue(m.SpeedFg);
    CircleDiameterXBar->setValue(m.DiaMeterX);
    // Has to follow the horizontal bar, whose handler may just have changed DiaMeterY. With
    // Ellipse off, stored diameters of 120 and 60 and the X bar at 80, moving that bar to 120 sets
    // DiaMeterY to 120, and this bar goes to 120; with Ellipse on it goes to 60.
    CircleDiameterYBar->setValue(m.DiaMeterY);
    CircleNoBar->setValue(m.CircleCenterNo);
    ChkElipse->setChecked(m.ElipseEnabled);
    ChkCenter->setChecked(m.CircleCenterEnabled);
    // Set directly as well, since a check box whose state does not change sends no signal.
    CircleDiameterYBar->setEnabled(m.ElipseEnabled);
    CircleNoBar->setEnabled(m.CircleCenterEnabled);
}

// Stores into the one speed field both moving effects use, so a change here also becomes the
// circle effect's speed, up to the 500 its bar allows.
void TEffectsPage::FloatSpeedBarChange()
{
    m_model.SpeedFg = FloatSpeedBar->value();
    ImageFloatEffect->setLogoSpeed(m_model.SpeedFg);
}

void TEffectsPage::FloatStepXBarChange()
{
    m_model.HStepFg = FloatStepXBar->value();
    ImageFloatEffect->setLogoStepX(m_model.HStepFg);
}

void TEffectsPage::FloatStepYBarChange()
{
    m_model.VStepFg = FloatStepYBar->value();
    ImageFloatEffect->setLogoStepY(m_model.VStepFg);
}

void TEffectsPage::CircleSpeedBarChange()
{
    m_model.SpeedFg = CircleSpeedBar->value();
    ImageCircleEffect->setLogoSpeed(m_model.SpeedFg);
}

void TEffectsPage::CircleDiameterXBarChange()
{
    TDesignModel& m = m_model;
    m.DiaMeterX = CircleDiameterXBar->value();
    ImageCircleEffect->setLogoDiameterX(m.DiaMeterX);
    if (!m.ElipseEnabled) {
        // A circle: the vertical diameter follows, its bar stays where it was.
        m.DiaMeterY = m.DiaMeterX;
        ImageCircleEffect->setLogoDiameterY(m.DiaMeterY);
    }
}

// The bar is disabled while Ellipse is off, so a user's change arrives here only for an ellipse;
// CircleLogoBtnClick can also cause a run when it sets the bar from the model.
void TEffectsPage::CircleDiameterYBarChange()
{
    m_model.DiaMeterY = CircleDiameterYBar->value();
    ImageCircleEffect->setLogoDiameterY(m_model.DiaMeterY);
}

void TEffectsPage::CircleNoBarChange()
{
    m_model.CircleCenterNo = CircleNoBar->value();
    ImageCircleEffect->setLogoCircleNo(m_model.CircleCenterNo);
}

// Switches between two sources for the vertical diameter: the Y bar when ticked, the horizontal
// diameter when not. With DiaMeterX at 120 and the Y bar at 80, ticking gives 80 and unticking
// gives 120. The bar keeps its 80, so ticking again restores the ellipse.
void TEffectsPage::ChkElipseClick()
{
    TDesignModel& m = m_model;
    m.ElipseEnabled = ChkElipse->isChecked();
    CircleDiameterYBar->setEnabled(m.ElipseEnabled);
    m.DiaMeterY = m.ElipseEnabled ? CircleDiameterYBar->value() : m.DiaMeterX;
    ImageCircleEffect->setLogoDiameterY(m.DiaMeterY);
}

// CircleCenterNo keeps its value while To Center is off; just the bar is disabled, so ticking the
// box again goes on with the same number.
void TEffectsPage::ChkCenterClick()
{
    TDesignModel& m = m_model;
    m.CircleCenterEnabled = ChkCenter->isChecked();
    CircleNoBar->setEnabled(m.CircleCenterEnabled);
    ImageCircleEffect->setLogoCircleCenter(m.CircleCenterEnabled);
}

} // namespace tlm
