// The BackGround page: the list of background pictures and their settings.
#include "editor/backgroundpage.h"

#include "design/designopening.h"
#include "design/designsummary.h"
#include "design/picturefile.h"
#include "editor/droppedfiles.h"
#include "editor/pagelayout.h"
#include "editor/pathelision.h"
#include "editor/timage.h"
#include "editor/tlistbox.h"
#include "editor/tpanel.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/errorreport.h"
#include "platform/errors.h"
#include "scenecore/placement.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace tlm {

namespace {
const QString kBmpFilter = QStringLiteral("Bmp Image *.bmp|*.bmp");
const QString kListCaption = QStringLiteral("BackGround Image List");
const QString kNoBackground = QStringLiteral("No BackGround Selected.....");

// The ScaleBox entries, in TPictureScale order.
const char* const kScales[] = {"As placed", "Fit", "Fill"};

// Height between the list's edit field and the transition box.
constexpr int kListRoom = 54;
const QString kNoValue = QStringLiteral("---");
// The bars' positions before any picture.
constexpr int kStartSpeed = 100;
constexpr int kStartDisplayTime = 500;

// Settings of a picture just added.
constexpr int kNewSpeed = 100;
constexpr int kNewDisplayTime = 5;

// The current picture's storage; BgCurrent always names a place of it.
BgPicture& currentPicture(TDesignModel& m)
{
    const int i = qBound(0, m.BgCurrent, TDesignModel::kBgPlaces - 1);
    return m.Bg[i];
}

struct TiledUpdate {
    explicit TiledUpdate(bool& flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~TiledUpdate() { m_flag = false; }
    bool& m_flag;
};
} // namespace

TBackgroundPage::TBackgroundPage(TDesignModel& model, TFileDialog& openDialog, QMenu* menu,
                                 QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_openDialog(openDialog)
    , m_menu(menu)
{
    setObjectName(QStringLiteral("BackGroundTab"));
    setAcceptDrops(true);
    buildPage();
}

void TBackgroundPage::dragEnterEvent(QDragEnterEvent* event)
{
    acceptFileDrag(event);
}

void TBackgroundPage::dropEvent(QDropEvent* event)
{
    const QStringList files = takeDroppedFiles(event);
    if (!files.isEmpty())
        runHandler([this, files] { addPictures(files); });
}

void TBackgroundPage::addFolderClick()
{
    if (m_model.BgImgCount >= TDesignModel::kBgLimit)
        return;
    const QStringList files =
        chooseFolderFiles(QStringLiteral("Add the pictures of a folder"), pictureFileSuffixes());
    if (!files.isEmpty())
        addPictures(files);
}

void TBackgroundPage::buildPage()
{
    BgPanel = new TPanel(kNoBackground, this);
    BgPanel->setObjectName(QStringLiteral("BgPanel"));
    BgPanel->setToolTip(QStringLiteral("Preview area"));
    BgPanel->setGeometry(28, 2, 305, 217);
    BgImage = new TImage(BgPanel);
    BgImage->setObjectName(QStringLiteral("BgImage"));
    BgImage->setGeometry(0, 0, 105, 105);
    BgImage->hide();

    // The simple combo box: an edit field over an always-open list.
    BgListEdit = new QLineEdit(kListCaption, this);
    BgListEdit->setObjectName(QStringLiteral("BgListEdit"));
    BgListEdit->setToolTip(QStringLiteral("Loaded background images"));
    BgListEdit->setReadOnly(true);
    BgListEdit->setGeometry(8, 222, 169, 20);
    BgListEdit->setEnabled(false);
    auto* list = new TListBox(this);
    BgListBox = list;
    BgListBox->setObjectName(QStringLiteral("BgListBox"));
    BgListBox->setToolTip(QStringLiteral("Loaded background images"));
    // The paths are cut in their folders, so that the file name stays in
    // sight, instead of a sideways scroll bar taking a row's room; each
    // entry's hint gives its whole path.
    BgListBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    BgListBox->setTextElideMode(Qt::ElideMiddle);
    BgListBox->setUniformItemSizes(true);
    BgListBox->setItemDelegate(new TPathItemDelegate(BgListBox));
    // As many whole rows as the room between the edit field and the
    // transition box holds, so that no row shows cut at the bottom.
    BgListBox->addItem(kListCaption);
    const int rowHeight = qMax(1, BgListBox->sizeHintForRow(0));
    delete BgListBox->takeItem(0);
    const int frame = 2 * BgListBox->frameWidth();
    const int rows = qMax(1, (kListRoom - frame) / rowHeight);
    BgListBox->setGeometry(8, 242, 169, qMin(kListRoom, frame + rows * rowHeight));
    BgListBox->setEnabled(false);
    connect(BgListBox->model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                for (int row = first; row <= last; ++row) {
                    QListWidgetItem* item = BgListBox->item(row);
                    item->setToolTip(item->text());
                }
            });
    connect(list, &TListBox::userSelected, this, handler([this] { BgListBoxClick(); }));
    connect(BgListBox, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            BgListEdit->setText(BgListBox->item(row)->text());
        else if (BgListBox->count() == 0)
            BgListEdit->setText(kListCaption);
    });

    TransitionBox = new QComboBox(this);
    TransitionBox->setObjectName(QStringLiteral("TransitionBox"));
    TransitionBox->setToolTip(QStringLiteral("The transition types"));
    TransitionBox->addItems(transitionCaptions());
    TransitionBox->setPlaceholderText(QStringLiteral("Select Transition"));
    TransitionBox->setCurrentIndex(-1);
    TransitionBox->setGeometry(8, 298, 169, 22);
    TransitionBox->setEnabled(false);
    onComboChange(TransitionBox, this, [this] { TransitionBoxChange(); });

    BtnSelectBgImg = new QPushButton(QStringLiteral("&New Image"), this);
    BtnSelectBgImg->setObjectName(QStringLiteral("BtnSelectBgImg"));
    BtnSelectBgImg->setToolTip(QStringLiteral("Load in new image"));
    BtnSelectBgImg->setGeometry(8, 322, 81, 25);
    onButtonClick(BtnSelectBgImg, this, [this] { BtnSelectBgImgClick(); });
    BtnDeleteImg = new QPushButton(QStringLiteral("&Delete Image"), this);
    BtnDeleteImg->setObjectName(QStringLiteral("BtnDeleteImg"));
    BtnDeleteImg->setToolTip(QStringLiteral("Delete selected image"));
    BtnDeleteImg->setGeometry(96, 322, 81, 25);
    BtnDeleteImg->setEnabled(false);
    onButtonClick(BtnDeleteImg, this, [this] { BtnDeleteImgClick(); });

    struct BarSpec {
        QScrollBar** bar;
        QLabel** value;
        const char* name;
        const char* valueName;
        const char* caption;
        const char* hint;
        int min, max, position;
        void (TBackgroundPage::*change)();
    };
    const BarSpec bars[] = {
        {&BgSpeedBar, &BgSpeedValue, "BgSpeedBar", "BgSpeedValue", "Transition time",
         "Transition speed", 25, 500, kStartSpeed, &TBackgroundPage::BgSpeedBarChange},
        {&BgTransTimeBar, &BgTransTimeValue, "BgTransTimeBar", "BgTransTimeValue", "Display time",
         "Time between transitions", 500, 10000, kStartDisplayTime,
         &TBackgroundPage::BgTransTimeBarChange},
        {&PosXBgBar, &PosXBgValue, "PosXBgBar", "PosXBgValue", "Position X",
         "Image Horizontal position", -306, 306, 0, &TBackgroundPage::PosXBgBarChange},
        {&PosYBgBar, &PosYBgValue, "PosYBgBar", "PosYBgValue", "Position Y",
         "Image vertical position", -218, 218, 0, &TBackgroundPage::PosYBgBarChange},
    };
    int y = 222;
    for (const BarSpec& spec : bars) {
        // The two position bars each take one line (caption, bar, value),
        // leaving room for the Size box below them.
        const bool oneLine = spec.bar == &PosXBgBar || spec.bar == &PosYBgBar;
        auto* caption = new QLabel(QLatin1String(spec.caption), this);
        caption->setGeometry(186, y, oneLine ? 60 : 100, oneLine ? 14 : 13);
        auto* value = new QLabel(kNoValue, this);
        value->setObjectName(QLatin1String(spec.valueName));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setGeometry(oneLine ? 323 : 300, y, oneLine ? 30 : 53, oneLine ? 14 : 13);
        auto* bar = new QScrollBar(Qt::Horizontal, this);
        bar->setObjectName(QLatin1String(spec.name));
        bar->setToolTip(QLatin1String(spec.hint));
        bar->setRange(spec.min, spec.max);
        bar->setValue(spec.position);
        if (oneLine)
            bar->setGeometry(247, y + 1, 75, 12);
        else
            bar->setGeometry(186, y + 13, 167, 12);
        bar->setEnabled(false);
        const auto change = spec.change;
        onScrollChange(bar, this, [this, change] { (this->*change)(); });
        *spec.bar = bar;
        *spec.value = value;
        y += oneLine ? 15 : 25;
    }

    // Under the position bars, whose values it overrides when not "As placed".
    auto* scaleCaption = new QLabel(QStringLiteral("Size"), this);
    scaleCaption->setObjectName(QStringLiteral("ScaleCaption"));
    scaleCaption->setGeometry(186, y, 60, 20);
    ScaleBox = new QComboBox(this);
    ScaleBox->setObjectName(QStringLiteral("ScaleBox"));
    ScaleBox->setToolTip(
        QStringLiteral("Picture size: as placed (own size, position, tiles), or scaled to fit "
                       "or fill the screen, centred"));
    for (const char* name : kScales)
        ScaleBox->addItem(QLatin1String(name));
    ScaleBox->setGeometry(247, y, 106, 20);
    ScaleBox->setEnabled(false);
    scaleCaption->setBuddy(ScaleBox);
    onComboChange(ScaleBox, this, [this] { ScaleBoxChange(); });

    ChkTiled = new QCheckBox(QStringLiteral("Tiled"), this);
    ChkTiled->setObjectName(QStringLiteral("ChkTiled"));
    ChkTiled->setToolTip(QStringLiteral("Enable tiled backgrounds"));
    ChkTiled->setGeometry(186, 329, 52, 17);
    ChkTiled->setEnabled(false);
    onCheckClick(ChkTiled, this, [this] { ChkTiledClick(); });

    // Two radio groups of their own: the tile layout and the moved direction.
    auto* layoutGroup = new QWidget(this);
    layoutGroup->setObjectName(QStringLiteral("TiledLayoutGroup"));
    layoutGroup->setGeometry(240, 322, 66, 31);
    auto* directionGroup = new QWidget(this);
    directionGroup->setObjectName(QStringLiteral("TiledDirectionGroup"));
    directionGroup->setGeometry(308, 322, 45, 31);
    auto radio = [this](QWidget* group, const char* name, const char* text, const char* hint,
                        int top, bool checked) {
        auto* button = new QRadioButton(QLatin1String(text), group);
        button->setObjectName(QLatin1String(name));
        button->setToolTip(QLatin1String(hint));
        button->setGeometry(0, top, group->width(), 15);
        button->setChecked(checked);
        button->setEnabled(false);
        onRadioClick(button, this, [this] { ChkTiledClick(); });
        return button;
    };
    RadStraight = radio(layoutGroup, "RadStraight", "Straight",
                        "Straight above and besides each other", 0, true);
    RadMoved = radio(layoutGroup, "RadMoved", "Moved", "Moved like a brike wall", 15, false);
    RadH = radio(directionGroup, "RadH", "H", "Enable moved horizontal", 0, true);
    RadV = radio(directionGroup, "RadV", "V", "Enable moved vertical", 15, false);

    NewImageMenuItem = m_menu->addAction(QStringLiteral("New Image"), this,
                                         handler([this] { BtnSelectBgImgClick(); }));
    NewImageMenuItem->setObjectName(QStringLiteral("NewImageMenuItem"));
    m_menu->addAction(QStringLiteral("Add &folder…"), this, handler([this] { addFolderClick(); }))
        ->setObjectName(QStringLiteral("AddBgFolderMenuItem"));
    m_menu->addSeparator();
    DeleteSelectionMenuItem = m_menu->addAction(QStringLiteral("Delete selection"), this,
                                                handler([this] { BtnDeleteImgClick(); }));
    DeleteSelectionMenuItem->setObjectName(QStringLiteral("DeleteSelectionMenuItem"));
    DeleteSelectionMenuItem->setEnabled(false);
}

void TBackgroundPage::BtnSelectBgImgClick()
{
    TDesignModel& m = m_model;
    if (m.BgImgCount >= TDesignModel::kBgLimit)
        return;
    m_openDialog.Filter = pictureFileFilter() + QLatin1Char('|') + kBmpFilter;
    if (!m_openDialog.Execute())
        return;
    addPicture(m_openDialog.FileName);
}

void TBackgroundPage::addPictures(const QStringList& paths)
{
    int index = 0;
    for (; index < paths.size() && m_model.BgImgCount < TDesignModel::kBgLimit; ++index)
        addPicture(paths[index]);
    if (index < paths.size())
        warningBox(QStringLiteral("A design holds at most %1 background pictures: %2 files were "
                                  "not added")
                       .arg(TDesignModel::kBgLimit)
                       .arg(paths.size() - index));
}

bool TBackgroundPage::addPicture(const QString& path)
{
    TDesignModel& m = m_model;
    if (m.BgImgCount >= TDesignModel::kBgLimit)
        return false;
    const int index = m.BgImgCount;
    m.Bg[index].BgFileName = path;
    m.BgCurrent = index;
    if (!OnBgFileLoad()) {
        // Nothing is added; the selected picture stays the one edited.
        m.Bg[index] = BgPicture{};
        m.BgCurrent = qMax(0, BgListBox->currentRow());
        return false;
    }
    BgListBox->addItem(m.Bg[index].BgFileName);
    BgListBox->setCurrentRow(BgListBox->count() - 1);
    BgImage->move(0, 0);
    BgPicture& p = m.Bg[index];
    p.BgPosX = 0;
    p.BgPosY = 0;
    p.BgImgSpeed = kNewSpeed;
    p.BgImgTrnTime = kNewDisplayTime;
    p.BgTranstype = 0;
    p.BgTiled = false;
    p.BgMoved = false;
    p.BgHV = false;
    p.BgScale = TPictureScale::AsPlaced;
    SetBgControls();
    ++m.BgImgCount;
    if (m.BgImgCount == 1)
        BgEnable();
    Q_EMIT designChanged();
    return true;
}

bool TBackgroundPage::OnBgFileLoad()
{
    BgImage->show();
    BgPanel->setText(QString());
    BgPanel->setColor(Qt::black);
    try {
        BgImage->loadFromFile(currentPicture(m_model).BgFileName);
        BgImage->setStretch(false);
        BgImage->setAutoSize(true);
        const QSize natural = BgImage->size();
        m_naturalSize = natural;
        BgImage->setAutoSize(false);
        BgImage->setStretch(true);
        BgImage->resize(halfExtent(natural.width()), halfExtent(natural.height()));
    } catch (const TError& e) {
        errorBox(QLatin1String(kBackgroundFailedTitle), e.message());
        return false;
    }
    return true;
}

void TBackgroundPage::BgListBoxClick()
{
    const int row = BgListBox->currentRow();
    if (row < 0)
        return;
    // Disabling the list takes the keyboard focus from it; give it back so
    // that arrow keys go on walking through the list.
    const bool listHadFocus = BgListBox->hasFocus();
    BgDisable();
    m_model.BgCurrent = row;
    if (!OnBgFileLoad()) {
        BtnDeleteImgClick();
    } else {
        const BgPicture& p = currentPicture(m_model);
        BgImage->move(p.BgPosX, p.BgPosY);
        SetBgControls();
        BgEnable();
    }
    if (listHadFocus && BgListBox->isEnabled())
        BgListBox->setFocus();
}

void TBackgroundPage::SetBgControls()
{
    // Each bar clamps, and its handler writes the clamped value back only when
    // the position really moves.
    BgPicture& p = currentPicture(m_model);
    BgSpeedBar->setValue(p.BgImgSpeed);
    BgTransTimeBar->setValue(p.BgImgTrnTime);
    TransitionBox->setCurrentIndex(
        p.BgTranstype >= 0 && p.BgTranstype < TransitionBox->count() ? p.BgTranstype : -1);
    PosXBgBar->setValue(p.BgPosX);
    PosYBgBar->setValue(p.BgPosY);
    SetTiledControls();
    const int scale = int(p.BgScale);
    ScaleBox->setCurrentIndex(scale >= 0 && scale < ScaleBox->count() ? scale : 0);
    placeScaledPreview();
}

void TBackgroundPage::placeScaledPreview()
{
    const BgPicture& p = currentPicture(m_model);
    BgImage->setSmooth(p.BgScale != TPictureScale::AsPlaced);
    if (p.BgScale == TPictureScale::AsPlaced)
        return;
    const scene::TScaledRect r =
        scene::scaledPlacement(BgPanel->width(), BgPanel->height(), m_naturalSize.width(),
                               m_naturalSize.height(), p.BgScale);
    // Within the panel's reach: the part beyond it is cut by the panel anyway.
    const auto side = [](long long v) { return int(std::clamp<long long>(v, -32768, 32767)); };
    BgImage->setGeometry(side(r.x), side(r.y), side(r.w), side(r.h));
}

void TBackgroundPage::ScaleBoxChange()
{
    BgPicture& p = currentPicture(m_model);
    const int index = ScaleBox->currentIndex();
    p.BgScale = index == 1   ? TPictureScale::Fit
                : index == 2 ? TPictureScale::Fill
                             : TPictureScale::AsPlaced;
    if (p.BgScale == TPictureScale::AsPlaced) {
        BgImage->setSmooth(false);
        BgImage->setGeometry(p.BgPosX, p.BgPosY, halfExtent(m_naturalSize.width()),
                             halfExtent(m_naturalSize.height()));
        return;
    }
    placeScaledPreview();
}

void TBackgroundPage::SetTiledControls()
{
    TiledUpdate updating(m_tiledUpdating);
    const BgPicture& p = currentPicture(m_model);
    ChkTiled->setChecked(p.BgTiled);
    RadMoved->setChecked(p.BgMoved);
    RadStraight->setChecked(!p.BgMoved);
    RadH->setChecked(p.BgHV);
    RadV->setChecked(!p.BgHV);
    RadMoved->setEnabled(p.BgTiled);
    RadStraight->setEnabled(p.BgTiled);
    RadH->setEnabled(p.BgTiled && p.BgMoved);
    RadV->setEnabled(p.BgTiled && p.BgMoved);
}

void TBackgroundPage::TransitionBoxChange()
{
    currentPicture(m_model).BgTranstype = TransitionBox->currentIndex();
}

void TBackgroundPage::BgSpeedBarChange()
{
    currentPicture(m_model).BgImgSpeed = BgSpeedBar->value();
    BgSpeedValue->setText(QString::number(BgSpeedBar->value()));
}

void TBackgroundPage::BgTransTimeBarChange()
{
    currentPicture(m_model).BgImgTrnTime = BgTransTimeBar->value();
    BgTransTimeValue->setText(QString::number(BgTransTimeBar->value()));
}

void TBackgroundPage::PosXBgBarChange()
{
    BgPicture& p = currentPicture(m_model);
    p.BgPosX = PosXBgBar->value();
    // A scaled picture is centred whatever its offset.
    if (p.BgScale == TPictureScale::AsPlaced)
        BgImage->move(PosXBgBar->value(), BgImage->y());
    PosXBgValue->setText(QString::number(PosXBgBar->value()));
}

void TBackgroundPage::PosYBgBarChange()
{
    BgPicture& p = currentPicture(m_model);
    p.BgPosY = PosYBgBar->value();
    if (p.BgScale == TPictureScale::AsPlaced)
        BgImage->move(BgImage->x(), PosYBgBar->value());
    PosYBgValue->setText(QString::number(PosYBgBar->value()));
}

void TBackgroundPage::ChkTiledClick()
{
    if (m_tiledUpdating)
        return;
    BgPicture& p = currentPicture(m_model);
    p.BgTiled = ChkTiled->isChecked();
    p.BgMoved = RadMoved->isChecked();
    p.BgHV = RadH->isChecked();
    SetTiledControls();
}

void TBackgroundPage::BtnDeleteImgClick()
{
    TDesignModel& m = m_model;
    const int s = BgListBox->currentRow();
    if (s < 0)
        return;
    m.BgCurrent = s;
    m.removeBackground(s);
    delete BgListBox->takeItem(s);
    if (m.BgImgCount > 0) {
        BgListBox->setCurrentRow(s < BgListBox->count() ? s : s - 1);
        BgListBoxClick();
    } else {
        m.Bg[0].BgFileName.clear();
        showNoPictures();
    }
    Q_EMIT designChanged();
}

void TBackgroundPage::BgEnable()
{
    m_model.BgEnabled = true;
    for (QWidget* w : std::initializer_list<QWidget*>{BgListBox, BgListEdit, TransitionBox,
                                                      BgSpeedBar, BgTransTimeBar, PosXBgBar,
                                                      PosYBgBar, BtnDeleteImg, ChkTiled, ScaleBox})
        w->setEnabled(true);
    DeleteSelectionMenuItem->setEnabled(true);
    BgImage->show();
}

void TBackgroundPage::BgDisable()
{
    m_model.BgEnabled = false;
    for (QWidget* w : std::initializer_list<QWidget*>{BgListBox, BgListEdit, TransitionBox,
                                                      BgSpeedBar, BgTransTimeBar, PosXBgBar,
                                                      PosYBgBar, BtnDeleteImg, ChkTiled, ScaleBox})
        w->setEnabled(false);
    DeleteSelectionMenuItem->setEnabled(false);
    BgImage->hide();
    BgPanel->setText(kNoBackground);
    BgPanel->setColor(TPanel::buttonFace());
}

void TBackgroundPage::showNoPictures()
{
    BgDisable();
    BgListEdit->setText(kListCaption);
    {
        const QSignalBlocker quiet(TransitionBox);
        TransitionBox->setCurrentIndex(-1);
        ScaleBox->setCurrentIndex(0);
    }
    // No picture is current: the bars return to their start positions
    // without storing anything.
    const std::pair<QScrollBar*, int> starts[] = {{BgSpeedBar, kStartSpeed},
                                                  {BgTransTimeBar, kStartDisplayTime},
                                                  {PosXBgBar, 0},
                                                  {PosYBgBar, 0}};
    for (const auto& [bar, position] : starts) {
        const QSignalBlocker quiet(bar);
        bar->setValue(position);
    }
    for (QLabel* label : {BgSpeedValue, BgTransTimeValue, PosXBgValue, PosYBgValue})
        label->setText(kNoValue);
    TiledUpdate updating(m_tiledUpdating);
    ChkTiled->setChecked(false);
    RadStraight->setChecked(true);
    RadH->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{RadStraight, RadMoved, RadH, RadV})
        w->setEnabled(false);
}

} // namespace tlm
