// The Effects page: the three movements, their parameter bars and check
// boxes, the previews they drive and the page restored from a design.
#include "app/configform.h"
#include "app/filepage.h"
#include "app/informationpage.h"
#include "editor/effectspage.h"
#include "editor/tpanel.h"
#include "preview/imagecircle.h"
#include "preview/imagefloat.h"
#include "tests/scripteddialogs.h"
#include "tests/testsupport.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

using namespace tlm;

namespace {
// Runs "Key=value" steps on the page: F/C/N select an effect, E/Z click the
// Ellipse / To Center check boxes to a state, the others move a bar
// (FS, CS: the two speed bars, NO: the circle count).
void run(TConfigForm& form, const QStringList& steps)
{
    for (const QString& step : steps) {
        const QString key = step.section(QLatin1Char('='), 0, 0);
        const int value = step.section(QLatin1Char('='), 1).toInt();
        if (key == QLatin1String("F"))
            test::child<QRadioButton>(form.effectsPage(), "FloatingLogoBtn")->click();
        else if (key == QLatin1String("C"))
            test::child<QRadioButton>(form.effectsPage(), "CircleLogoBtn")->click();
        else if (key == QLatin1String("N"))
            test::child<QRadioButton>(form.effectsPage(), "NoEffectBtn")->click();
        else if (key == QLatin1String("E"))
            test::child<QCheckBox>(form.effectsPage(), "ChkElipse")->setChecked(value != 0);
        else if (key == QLatin1String("Z"))
            test::child<QCheckBox>(form.effectsPage(), "ChkCenter")->setChecked(value != 0);
        else if (key == QLatin1String("X"))
            test::child<QScrollBar>(form.effectsPage(), "CircleDiameterXBar")->setValue(value);
        else if (key == QLatin1String("Y"))
            test::child<QScrollBar>(form.effectsPage(), "CircleDiameterYBar")->setValue(value);
        else if (key == QLatin1String("FS"))
            test::child<QScrollBar>(form.effectsPage(), "FloatSpeedBar")->setValue(value);
        else if (key == QLatin1String("CS"))
            test::child<QScrollBar>(form.effectsPage(), "CircleSpeedBar")->setValue(value);
        else if (key == QLatin1String("NO"))
            test::child<QScrollBar>(form.effectsPage(), "CircleNoBar")->setValue(value);
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
}

// The page's possible looks; Floating and Circling each stand for a preview, its parameter panel
// and a checked button together.
enum class Shows { None, Floating, Circling };

void verifyShows(const TConfigForm& form, Shows shows)
{
    QCOMPARE(!test::child<TImageFloat>(form.effectsPage(), "ImageFloatEffect")->isHidden(),
             shows == Shows::Floating);
    QCOMPARE(!test::child<QGroupBox>(form.effectsPage(), "FloatEffectPanel")->isHidden(),
             shows == Shows::Floating);
    QCOMPARE(!test::child<TImageCircle>(form.effectsPage(), "ImageCircleEffect")->isHidden(),
             shows == Shows::Circling);
    QCOMPARE(!test::child<QGroupBox>(form.effectsPage(), "CircleEffectPanel")->isHidden(),
             shows == Shows::Circling);
    QCOMPARE(test::child<QRadioButton>(form.effectsPage(), "NoEffectBtn")->isChecked(),
             shows == Shows::None);
    QCOMPARE(test::child<QRadioButton>(form.effectsPage(), "FloatingLogoBtn")->isChecked(),
             shows == Shows::Floating);
    QCOMPARE(test::child<QRadioButton>(form.effectsPage(), "CircleLogoBtn")->isChecked(),
             shows == Shows::Circling);
}
} // namespace

class TestEffectsPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startState();
    void circleAtStartTakesModelValues();
    void floatingWritesPreview();
    void selectingSwitchesPreviews_data();
    void selectingSwitchesPreviews();
    void ellipseSequences_data();
    void ellipseSequences();
    void sharedSpeedIsClampedByTheBars_data();
    void sharedSpeedIsClampedByTheBars();
    void floatingStepsAndCentre();
    void disabledEffectsCannotBeSelected();
    void readingUnknownEffectLeavesPage_data();
    void readingUnknownEffectLeavesPage();
    void openingSavedDesignRestoresPage_data();
    void openingSavedDesignRestoresPage();
    void unseenPreviewsDoNotTick();
};

void TestEffectsPage::startState()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    form.FormShow();
    QCOMPARE(test::child<TPanel>(form.effectsPage(), "NoEffectPanel")->text(),
             QStringLiteral("No Effects Selected....."));
    QCOMPARE(test::child<TPanel>(form.effectsPage(), "NoEffectPanel")->size(), QSize(281, 193));
    verifyShows(form, Shows::None);
    QCOMPARE(form.model().Effect, LogoEffect::None);
    QCOMPARE(test::child<QGroupBox>(form.effectsPage(), "ChooseEffectGroup")->title(),
             QStringLiteral("Choose an Effect"));
    const QList<QRadioButton*> radios{
        test::child<QRadioButton>(form.effectsPage(), "NoEffectBtn"),
        test::child<QRadioButton>(form.effectsPage(), "FloatingLogoBtn"),
        test::child<QRadioButton>(form.effectsPage(), "BouncingLogoBtn"),
        test::child<QRadioButton>(form.effectsPage(), "CircleLogoBtn"),
        test::child<QRadioButton>(form.effectsPage(), "LissaJousLogoBtn")};
    const QStringList captions{"No Effects", "Floating Logo", "Bouncing Logo", "Circle Logo",
                               "LissaJous Logo"};
    const QStringList hints{"Effects disabled", "Enable Floating effect", "Enable bouncing effect",
                            "Enable circle effect", "Enable lissajous effect"};
    for (int i = 0; i < radios.size(); ++i) {
        QCOMPARE(radios[i]->text(), captions[i]);
        QCOMPARE(radios[i]->toolTip(), hints[i]);
        QCOMPARE(radios[i]->isEnabled(), i != 2 && i != 4);
        if (i > 0)
            QVERIFY(radios[i]->y() > radios[i - 1]->y());
    }
    QCOMPARE(test::child<QGroupBox>(form.effectsPage(), "FloatEffectPanel")->title(),
             QStringLiteral("Effects for FloatingLogo"));
    QCOMPARE(test::child<QGroupBox>(form.effectsPage(), "CircleEffectPanel")->title(),
             QStringLiteral("Effects for CircleLogo"));
    QCOMPARE(test::child<QGroupBox>(form.effectsPage(), "CircleEffectPanel")->geometry(),
             test::child<QGroupBox>(form.effectsPage(), "FloatEffectPanel")->geometry());
    struct Bar {
        QScrollBar* bar;
        int min, max, position;
        bool enabled;
        const char* hint;
    };
    for (const Bar& b : {Bar{test::child<QScrollBar>(form.effectsPage(), "FloatSpeedBar"), 25, 1000,
                             100, true, "Floating speed"},
                         Bar{test::child<QScrollBar>(form.effectsPage(), "FloatStepXBar"), 1, 10, 1,
                             true, "Pixel step in Horizontal direction"},
                         Bar{test::child<QScrollBar>(form.effectsPage(), "FloatStepYBar"), 1, 10, 1,
                             true, "Pixel step in Vertical direction"},
                         Bar{test::child<QScrollBar>(form.effectsPage(), "CircleSpeedBar"), 25, 500,
                             100, true, "Circle Speed"},
                         Bar{test::child<QScrollBar>(form.effectsPage(), "CircleDiameterXBar"), 0,
                             200, 80, true, "Circle diameter"},
                         Bar{test::child<QScrollBar>(form.effectsPage(), "CircleDiameterYBar"), 0,
                             200, 80, false, "Circle vertical diameter"},
                         Bar{test::child<QScrollBar>(form.effectsPage(), "CircleNoBar"), 1, 10, 2,
                             true, "Circles until center"}}) {
        QCOMPARE(b.bar->minimum(), b.min);
        QCOMPARE(b.bar->maximum(), b.max);
        QCOMPARE(b.bar->value(), b.position);
        QCOMPARE(b.bar->isEnabled(), b.enabled);
        QCOMPARE(b.bar->toolTip(), QLatin1String(b.hint));
    }
    QCOMPARE(test::child<QCheckBox>(form.effectsPage(), "ChkElipse")->text(),
             QStringLiteral("Ellipse"));
    QCOMPARE(test::child<QCheckBox>(form.effectsPage(), "ChkCenter")->text(),
             QStringLiteral("To Center"));
    QVERIFY(!test::child<QCheckBox>(form.effectsPage(), "ChkElipse")->isChecked());
    QVERIFY(!test::child<QCheckBox>(form.effectsPage(), "ChkCenter")->isChecked());
    // The previews move the built-in sample on black.
    for (TLogoLayer* preview : {static_cast<TLogoLayer*>(test::child<TImageFloat>(
                                    form.effectsPage(), "ImageFloatEffect")),
                                static_cast<TLogoLayer*>(test::child<TImageCircle>(
                                    form.effectsPage(), "ImageCircleEffect"))}) {
        QCOMPARE(preview->Logo().size(), QSize(38, 44));
        QVERIFY(preview->Logo().hasBitmap());
        QVERIFY(preview->LogoEnable());
        QCOMPARE(preview->BgColor(), QColor(Qt::black));
        QCOMPARE(preview->size(), QSize(281, 193));
    }
    QCOMPARE(test::child<TImageCircle>(form.effectsPage(), "ImageCircleEffect")->LogoDiameterX(),
             100);
    QCOMPARE(test::child<TImageCircle>(form.effectsPage(), "ImageCircleEffect")->LogoDiameterY(),
             100);
    QVERIFY(test::child<TImageCircle>(form.effectsPage(), "ImageCircleEffect")->LogoCircleCenter());
    QCOMPARE(test::child<TImageCircle>(form.effectsPage(), "ImageCircleEffect")->LogoCircleNo(), 2);
}

void TestEffectsPage::circleAtStartTakesModelValues()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    test::child<QRadioButton>(form.effectsPage(), "CircleLogoBtn")->click();
    const TDesignModel& m = form.model();
    QCOMPARE(m.Effect, LogoEffect::Circle);
    verifyShows(form, Shows::Circling);
    QCOMPARE(test::child<QScrollBar>(form.effectsPage(), "CircleNoBar")->value(), 1);
    QVERIFY(!test::child<QScrollBar>(form.effectsPage(), "CircleNoBar")->isEnabled());
    QVERIFY(!test::child<QScrollBar>(form.effectsPage(), "CircleDiameterYBar")->isEnabled());
    QCOMPARE(m.CircleCenterNo, 1);
    QCOMPARE(m.SpeedFg, 100);
    QCOMPARE(test::child<TImageCircle>(form.effectsPage(), "ImageCircleEffect")->LogoSpeed(), 100);
    QCOMPARE(test::child<TImageCircle>(form.effectsPage(), "ImageCircleEffect")->motionInterval(),
             100);
    QCOMPARE(test::child<TImageCircle>(form.effectsPage(), "ImageCircleEffect")->LogoCircleNo(), 1);
    QVERIFY(
        !test::child<TImageCircle>(form.effectsPage(), "ImageCircleEffect")->LogoCircleCenter());
    QCOMPARE(test::child<TImageCircle>(form.effectsPage(), "ImageCircleEffect")->LogoDiameterX(),
             80);
    QCOMPARE(test::child<TImageCircle>(form.effectsPage(), "ImageCircleEffect")->LogoDiameterY(),
             80);
}

void TestEffectsPage::floatingWritesPreview()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    TDesignModel& m = form.model();
    m.SpeedFg = 640;
    m.HStepFg = 3;
    m.VStepFg = 12; // beyond the bar: the bar clamps and writes back 10
    form.effectsPage()->FloatingLogoBtnClick();
    QCOMPARE(m.Effect, LogoEffect::Floating);
    verifyShows(form, Shows::Floating);
    QCOMPARE(test::child<QScrollBar>(form.effectsPage(), "FloatSpeedBar")->value(), 640);
    QCOMPARE(test::child<QScrollBar>(form.effectsPage(), "FloatStepXBar")->value(), 3);
    QCOMPARE(test::child<QScrollBar>(form.effectsPage(), "FloatStepYBar")->value(), 10);
    QCOMPARE(m.VStepFg, 10);
    QCOMPARE(test::child<TImageFloat>(form.effectsPage(), "ImageFloatEffect")->LogoSpeed(), 640);
    QCOMPARE(test::child<TImageFloat>(form.effectsPage(), "ImageFloatEffect")->LogoStepX(), 3);
    QCOMPARE(test::child<TImageFloat>(form.effectsPage(), "ImageFloatEffect")->LogoStepY(), 10);
}

// `effect` is the stored number of the movement: 0 for none, 1 for floating, 3 for circling. The
// longer rows check that the preview chosen earlier is hidden again.
void TestEffectsPage::selectingSwitchesPreviews_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("effect");
    QTest::addRow("floating") << QStringList{"F"} << 1;
    QTest::addRow("circling") << QStringList{"C"} << 3;
    QTest::addRow("circling then floating") << QStringList{"C", "F"} << 1;
    QTest::addRow("floating then circling") << QStringList{"F", "C"} << 3;
    QTest::addRow("back to none") << QStringList{"F", "C", "N"} << 0;
}

void TestEffectsPage::selectingSwitchesPreviews()
{
    QFETCH(QStringList, steps);
    QFETCH(int, effect);
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    run(form, steps);
    QCOMPARE(int(form.model().Effect), effect);
    verifyShows(form, effect == 1 ? Shows::Floating : effect == 3 ? Shows::Circling : Shows::None);
    // Hiding never stops a preview's movement.
    QVERIFY(test::child<TImageFloat>(form.effectsPage(), "ImageFloatEffect")->motionEnabled());
    QVERIFY(test::child<TImageCircle>(form.effectsPage(), "ImageCircleEffect")->motionEnabled());
}

// `diameterY` is the model's value and `barY` the position of the vertical bar. They are separate
// columns because the two may differ while the ellipse is off: the model then follows X and the
// disabled bar keeps its old place.
void TestEffectsPage::ellipseSequences_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("diameterX");
    QTest::addColumn<int>("diameterY");
    QTest::addColumn<int>("barY");
    QTest::addColumn<bool>("barYEnabled");
    // X=150 sets both diameters to 150, but the vertical bar isn't touched and remains at its
    // starting 80.
    QTest::addRow("circle: both follow the X bar")
        << QStringList{"C", "X=150"} << 150 << 150 << 80 << false;
    // Checking the box takes the vertical diameter from its bar, so it drops from 150 to the 80
    // still standing there.
    QTest::addRow("ellipse takes the Y bar's old position")
        << QStringList{"C", "X=150", "E=1"} << 150 << 80 << 80 << true;
    // With the ellipse on, moving X to 120 no longer carries the vertical diameter along; it stays
    // at the 30 set before.
    QTest::addRow("ellipse keeps Y apart")
        << QStringList{"C", "E=1", "Y=30", "X=120"} << 120 << 30 << 30 << true;
    // Unchecking replaces the vertical diameter of 30 by X's 120 without waiting for the X bar to
    // move. The bar itself stays at 30 and is disabled.
    QTest::addRow("unchecking takes X at once")
        << QStringList{"C", "E=1", "Y=30", "X=120", "E=0"} << 120 << 120 << 30 << false;
    QTest::addRow("circle again follows X")
        << QStringList{"C", "E=1", "Y=30", "E=0", "X=10"} << 10 << 10 << 30 << false;
    // Selecting the circle anew loads the bars from the model, so the vertical bar jumps from 80
    // to the 150 that the diameter had taken from X. A later check of the ellipse box would then
    // start from 150.
    QTest::addRow("reselecting puts Y on its bar")
        << QStringList{"C", "X=150", "F", "C"} << 150 << 150 << 150 << false;
}

void TestEffectsPage::ellipseSequences()
{
    QFETCH(QStringList, steps);
    QFETCH(int, diameterX);
    QFETCH(int, diameterY);
    QFETCH(int, barY);
    QFETCH(bool, barYEnabled);
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    run(form, steps);
    const TDesignModel& m = form.model();
    QCOMPARE(m.DiaMeterX, diameterX);
    QCOMPARE(m.DiaMeterY, diameterY);
    QCOMPARE(test::child<QScrollBar>(form.effectsPage(), "CircleDiameterXBar")->value(), diameterX);
    QCOMPARE(test::child<QScrollBar>(form.effectsPage(), "CircleDiameterYBar")->value(), barY);
    QCOMPARE(test::child<QScrollBar>(form.effectsPage(), "CircleDiameterYBar")->isEnabled(),
             barYEnabled);
    QCOMPARE(m.ElipseEnabled, barYEnabled);
    QCOMPARE(test::child<TImageCircle>(form.effectsPage(), "ImageCircleEffect")->LogoDiameterX(),
             diameterX);
    QCOMPARE(test::child<TImageCircle>(form.effectsPage(), "ImageCircleEffect")->LogoDiameterY(),
             diameterY);
}

// Floating and circling share one speed in the model but have a bar each. Selecting a movement
// sets its bar from the model, and the bar writes back only if it moves. The outcome therefore
// depends on where the bar stood before, the same rule that shownBarValue() follows when a design
// is opened.
void TestEffectsPage::sharedSpeedIsClampedByTheBars_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("floatBar");
    QTest::addColumn<int>("circleBar");
    QTest::addRow("floating speed carries over")
        << QStringList{"F", "FS=300", "C"} << 300 << 300 << 300;
    // The circle bar moves from 100 to its limit of 500 and writes that back, so the model loses
    // its 1000. The hidden floating bar isn't updated and still stands at 1000.
    QTest::addRow("1000 then circling gives 500")
        << QStringList{"F", "FS=1000", "C"} << 500 << 1000 << 500;
    // Going back sets the floating bar from the model, which now holds 500; the earlier 1000 isn't
    // restored.
    QTest::addRow("and floating keeps 500")
        << QStringList{"F", "FS=1000", "C", "F"} << 500 << 500 << 500;
    // The circle bar already stands at 500, so setting it to 1000 changes nothing and no
    // write-back happens. The model keeps 1000, a speed beyond the bar's range, and the circle
    // preview has to run at it as well.
    QTest::addRow("circle bar already at 500")
        << QStringList{"C", "CS=500", "F", "FS=1000", "C"} << 1000 << 1000 << 500;
    // 40 lies in both ranges, so it passes from one bar to the other unchanged.
    QTest::addRow("circling speed carries back")
        << QStringList{"C", "CS=40", "F"} << 40 << 40 << 40;
}

void TestEffectsPage::sharedSpeedIsClampedByTheBars()
{
    QFETCH(QStringList, steps);
    QFETCH(int, speed);
    QFETCH(int, floatBar);
    QFETCH(int, circleBar);
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    run(form, steps);
    QCOMPARE(form.model().SpeedFg, speed);
    QCOMPARE(test::child<QScrollBar>(form.effectsPage(), "FloatSpeedBar")->value(), floatBar);
    QCOMPARE(test::child<QScrollBar>(form.effectsPage(), "CircleSpeedBar")->value(), circleBar);
    // The preview shown runs at the model's speed.
    TLogoLayer* shown = form.model().Effect == LogoEffect::Floating
                            ? static_cast<TLogoLayer*>(
                                  test::child<TImageFloat>(form.effectsPage(), "ImageFloatEffect"))
                            : static_cast<TLogoLayer*>(test::child<TImageCircle>(
                                  form.effectsPage(), "ImageCircleEffect"));
    QCOMPARE(shown->LogoSpeed(), speed);
}

void TestEffectsPage::floatingStepsAndCentre()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    test::child<QRadioButton>(form.effectsPage(), "FloatingLogoBtn")->click();
    test::child<QScrollBar>(form.effectsPage(), "FloatStepXBar")->setValue(7);
    test::child<QScrollBar>(form.effectsPage(), "FloatStepYBar")->setValue(4);
    const TDesignModel& m = form.model();
    QCOMPARE(m.HStepFg, 7);
    QCOMPARE(m.VStepFg, 4);
    QCOMPARE(test::child<TImageFloat>(form.effectsPage(), "ImageFloatEffect")->LogoStepX(), 7);
    QCOMPARE(test::child<TImageFloat>(form.effectsPage(), "ImageFloatEffect")->LogoStepY(), 4);
    // The preview moves by those steps.
    test::child<TImageFloat>(form.effectsPage(), "ImageFloatEffect")->StartUp();
    const QPoint before(test::child<TImageFloat>(form.effectsPage(), "ImageFloatEffect")->LogoX(),
                        test::child<TImageFloat>(form.effectsPage(), "ImageFloatEffect")->LogoY());
    test::child<TImageFloat>(form.effectsPage(), "ImageFloatEffect")->MotionTick();
    QCOMPARE(QPoint(test::child<TImageFloat>(form.effectsPage(), "ImageFloatEffect")->LogoX(),
                    test::child<TImageFloat>(form.effectsPage(), "ImageFloatEffect")->LogoY()),
             before + QPoint(7, 4));

    test::child<QRadioButton>(form.effectsPage(), "CircleLogoBtn")->click();
    test::child<QCheckBox>(form.effectsPage(), "ChkCenter")->click();
    QVERIFY(m.CircleCenterEnabled);
    QVERIFY(test::child<QScrollBar>(form.effectsPage(), "CircleNoBar")->isEnabled());
    QVERIFY(test::child<TImageCircle>(form.effectsPage(), "ImageCircleEffect")->LogoCircleCenter());
    test::child<QScrollBar>(form.effectsPage(), "CircleNoBar")->setValue(6);
    QCOMPARE(m.CircleCenterNo, 6);
    QCOMPARE(test::child<TImageCircle>(form.effectsPage(), "ImageCircleEffect")->LogoCircleNo(), 6);
    test::child<QCheckBox>(form.effectsPage(), "ChkCenter")->click();
    QVERIFY(!m.CircleCenterEnabled);
    QVERIFY(!test::child<QScrollBar>(form.effectsPage(), "CircleNoBar")->isEnabled());
    QVERIFY(
        !test::child<TImageCircle>(form.effectsPage(), "ImageCircleEffect")->LogoCircleCenter());
    QCOMPARE(m.CircleCenterNo, 6);
}

void TestEffectsPage::disabledEffectsCannotBeSelected()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    test::child<QRadioButton>(form.effectsPage(), "FloatingLogoBtn")->click();
    test::child<QRadioButton>(form.effectsPage(), "BouncingLogoBtn")->click();
    QTest::mouseClick(test::child<QRadioButton>(form.effectsPage(), "LissaJousLogoBtn"),
                      Qt::LeftButton);
    QTest::keyClick(test::child<QRadioButton>(form.effectsPage(), "FloatingLogoBtn"), Qt::Key_Down);
    QVERIFY(!test::child<QRadioButton>(form.effectsPage(), "BouncingLogoBtn")->isChecked());
    QVERIFY(!test::child<QRadioButton>(form.effectsPage(), "LissaJousLogoBtn")->isChecked());
    QVERIFY(form.model().Effect != LogoEffect(2));
}

// The rows set what the page shows before the design is opened, because an effect it doesn't
// handle must leave exactly that on view.
void TestEffectsPage::readingUnknownEffectLeavesPage_data()
{
    QTest::addColumn<QString>("before");
    QTest::addRow("floating shown") << "F";
    QTest::addRow("circling shown") << "C";
    QTest::addRow("none shown") << "N";
}

void TestEffectsPage::readingUnknownEffectLeavesPage()
{
    QFETCH(QString, before);
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    form.FormShow();
    run(form, {before});
    const LogoEffect shownEffect = form.model().Effect;
    form.model().Effect = LogoEffect(2);
    form.model().SpeedFg = 700;
    const QString design = env.file("effect2.tlm");
    form.CreateFileList();
    form.designList().saveToFile(design);
    form.model().Effect = shownEffect;
    form.model().SpeedFg = 100;
    form.openDesignFile(design);
    QCOMPARE(form.model().Effect, LogoEffect(2));
    QCOMPARE(form.model().SpeedFg, 700);
    verifyShows(form, before == "F"   ? Shows::Floating
                      : before == "C" ? Shows::Circling
                                      : Shows::None);
    // Nothing was written to the bars either.
    QCOMPARE(test::child<QScrollBar>(form.effectsPage(), "FloatSpeedBar")->value(), 100);
    QCOMPARE(test::child<QScrollBar>(form.effectsPage(), "CircleSpeedBar")->value(), 100);
}

// The steps that shape the page before saving. 850 is a speed that only the floating bar can hold,
// and the ellipse row sets the circle's parameters and both boxes. The last row leaves circle
// values behind while no effect is selected, so they must survive in the file although nothing
// shows them.
void TestEffectsPage::openingSavedDesignRestoresPage_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addRow("floating") << QStringList{"F", "FS=850"};
    QTest::addRow("ellipse spiralling in")
        << QStringList{"C", "CS=60", "X=170", "E=1", "Y=20", "Z=1", "NO=4"};
    QTest::addRow("circle") << QStringList{"C", "X=33"};
    QTest::addRow("none after circling") << QStringList{"C", "X=33", "E=1", "N"};
}

void TestEffectsPage::openingSavedDesignRestoresPage()
{
    QFETCH(QStringList, steps);
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    const QString design = env.file("effects.tlm");
    TDesignModel saved;
    {
        TConfigForm form;
        form.FormShow();
        run(form, steps);
        test::child<QScrollBar>(form.effectsPage(), "FloatStepXBar")->setValue(5);
        saved = form.model();
        dialogs->queueFile(design);
        form.filePage()->SaveFileBtnClick();
    }
    TConfigForm form;
    form.FormShow();
    form.openDesignFile(design);
    QVERIFY(dialogs->messages().isEmpty());
    const TDesignModel& m = form.model();
    QCOMPARE(m.Effect, saved.Effect);
    QCOMPARE(m.SpeedFg, saved.SpeedFg);
    QCOMPARE(m.HStepFg, saved.HStepFg);
    QCOMPARE(m.DiaMeterX, saved.DiaMeterX);
    QCOMPARE(m.DiaMeterY, saved.DiaMeterY);
    QCOMPARE(m.ElipseEnabled, saved.ElipseEnabled);
    QCOMPARE(m.CircleCenterEnabled, saved.CircleCenterEnabled);
    QCOMPARE(m.CircleCenterNo, saved.CircleCenterNo);
    if (saved.Effect == LogoEffect::Floating) {
        verifyShows(form, Shows::Floating);
        QCOMPARE(test::child<QScrollBar>(form.effectsPage(), "FloatSpeedBar")->value(),
                 saved.SpeedFg);
        QCOMPARE(test::child<QScrollBar>(form.effectsPage(), "FloatStepXBar")->value(), 5);
        QCOMPARE(test::child<TImageFloat>(form.effectsPage(), "ImageFloatEffect")->LogoSpeed(),
                 saved.SpeedFg);
        QCOMPARE(test::child<TImageFloat>(form.effectsPage(), "ImageFloatEffect")->LogoStepX(), 5);
    } else if (saved.Effect == LogoEffect::Circle) {
        verifyShows(form, Shows::Circling);
        QCOMPARE(test::child<QScrollBar>(form.effectsPage(), "CircleSpeedBar")->value(),
                 saved.SpeedFg);
        QCOMPARE(test::child<QScrollBar>(form.effectsPage(), "CircleDiameterXBar")->value(),
                 saved.DiaMeterX);
        QCOMPARE(test::child<QScrollBar>(form.effectsPage(), "CircleDiameterYBar")->value(),
                 saved.DiaMeterY);
        QCOMPARE(test::child<QScrollBar>(form.effectsPage(), "CircleNoBar")->value(),
                 saved.CircleCenterNo);
        QCOMPARE(test::child<QCheckBox>(form.effectsPage(), "ChkElipse")->isChecked(),
                 saved.ElipseEnabled);
        QCOMPARE(test::child<QCheckBox>(form.effectsPage(), "ChkCenter")->isChecked(),
                 saved.CircleCenterEnabled);
        QCOMPARE(test::child<QScrollBar>(form.effectsPage(), "CircleDiameterYBar")->isEnabled(),
                 saved.ElipseEnabled);
        QCOMPARE(test::child<QScrollBar>(form.effectsPage(), "CircleNoBar")->isEnabled(),
                 saved.CircleCenterEnabled);
        QCOMPARE(test::child<TImageCircle>(form.effectsPage(), "ImageCircleEffect")->LogoSpeed(),
                 saved.SpeedFg);
        QCOMPARE(
            test::child<TImageCircle>(form.effectsPage(), "ImageCircleEffect")->LogoDiameterX(),
            saved.DiaMeterX);
        QCOMPARE(
            test::child<TImageCircle>(form.effectsPage(), "ImageCircleEffect")->LogoDiameterY(),
            saved.DiaMeterY);
        QCOMPARE(test::child<TImageCircle>(form.effectsPage(), "ImageCircleEffect")->LogoCircleNo(),
                 saved.CircleCenterNo);
        QCOMPARE(
            test::child<TImageCircle>(form.effectsPage(), "ImageCircleEffect")->LogoCircleCenter(),
            saved.CircleCenterEnabled);
    } else {
        verifyShows(form, Shows::None);
    }
}

void TestEffectsPage::unseenPreviewsDoNotTick()
{
    test::TestEnvironment env;
    ScopedScriptedDialogs dialogs;
    TConfigForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    test::child<QTabWidget>(&form, "PageControl")->setCurrentWidget(form.effectsPage());
    test::child<QRadioButton>(form.effectsPage(), "FloatingLogoBtn")->click();
    TImageFloat* floating = test::child<TImageFloat>(form.effectsPage(), "ImageFloatEffect");
    TImageCircle* circling = test::child<TImageCircle>(form.effectsPage(), "ImageCircleEffect");
    QVERIFY(!floating->held());
    QVERIFY(floating->MotionTimer().running());
    // The circling preview is hidden on the page: its next tick holds it.
    QTRY_VERIFY(circling->held());
    QVERIFY(!circling->MotionTimer().running());
    QVERIFY(circling->MotionTimer().enabled());
    QTRY_VERIFY(floating->frameCount() >= 3);

    test::child<QTabWidget>(&form, "PageControl")->setCurrentWidget(form.infoPage());
    QVERIFY(floating->held());
    QVERIFY(!floating->MotionTimer().running());
    // Held, not switched off: the page's movement settings stand.
    QVERIFY(floating->MotionTimer().enabled());
    QVERIFY(floating->LogoEnable());
    const long long floatFrames = floating->frameCount();
    const long long circleFrames = circling->frameCount();
    const int x = floating->LogoX();
    // Nothing may move over a span of many ticks.
    QTest::qWait(300);
    QCOMPARE(floating->frameCount(), floatFrames);
    QCOMPARE(circling->frameCount(), circleFrames);
    QCOMPARE(floating->LogoX(), x);

    test::child<QTabWidget>(&form, "PageControl")->setCurrentWidget(form.effectsPage());
    QVERIFY(!floating->held());
    QVERIFY(floating->MotionTimer().running());
    QTRY_VERIFY(floating->frameCount() > floatFrames);
    // Selecting the other effect shows the circling preview, which runs again.
    test::child<QRadioButton>(form.effectsPage(), "CircleLogoBtn")->click();
    QVERIFY(!circling->held());
    QVERIFY(circling->MotionTimer().running());
    QTRY_VERIFY(circling->frameCount() > circleFrames);
    QTRY_VERIFY(floating->held());
}

// Real widgets are created here, so the main function has to set up a full QApplication.
QTEST_MAIN(TestEffectsPage)
#include "tst_effectspage.moc"
