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

// Holds the flag true while the object lives and clears it on any way out of the scope, an
// exception included. It clears to false and not to the earlier value, so two of them must not be
// nested on the same flag.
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
    m_bgPanel = new TPanel(kNoBackground, this);
    m_bgPanel->setObjectName(QStringLiteral("BgPanel"));
    m_bgPanel->setToolTip(QStringLiteral("Preview area"));
    m_bgPanel->setGeometry(28, 2, 305, 217);
    m_bgImage = new TImage(m_bgPanel);
    m_bgImage->setObjectName(QStringLiteral("BgImage"));
    m_bgImage->setGeometry(0, 0, 105, 105);
    m_bgImage->hide();

    // The simple combo box: an edit field over an always-open list.
    m_bgListEdit = new QLineEdit(kListCaption, this);
    m_bgListEdit->setObjectName(QStringLiteral("BgListEdit"));
    m_bgListEdit->setToolTip(QStringLiteral("Loaded background images"));
    m_bgListEdit->setReadOnly(true);
    m_bgListEdit->setGeometry(8, 222, 169, 20);
    m_bgListEdit->setEnabled(false);
    auto* list = new TListBox(this);
    m_bgListBox = list;
    m_bgListBox->setObjectName(QStringLiteral("BgListBox"));
    m_bgListBox->setToolTip(QStringLiteral("Loaded background images"));
    // The paths are cut in their folders, so that the file name stays in
    // sight, instead of a sideways scroll bar taking a row's room; each
    // entry's hint gives its whole path.
    m_bgListBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_bgListBox->setTextElideMode(Qt::ElideMiddle);
    m_bgListBox->setUniformItemSizes(true);
    m_bgListBox->setItemDelegate(new TPathItemDelegate(m_bgListBox));
    // As many whole rows as the room between the edit field and the
    // transition box holds, so that no row shows cut at the bottom.
    m_bgListBox->addItem(kListCaption);
    const int rowHeight = qMax(1, m_bgListBox->sizeHintForRow(0));
    delete m_bgListBox->takeItem(0);
    const int frame = 2 * m_bgListBox->frameWidth();
    const int rows = qMax(1, (kListRoom - frame) / rowHeight);
    m_bgListBox->setGeometry(8, 242, 169, qMin(kListRoom, frame + rows * rowHeight));
    m_bgListBox->setEnabled(false);
    connect(m_bgListBox->model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                for (int row = first; row <= last; ++row) {
                    QListWidgetItem* item = m_bgListBox->item(row);
                    item->setToolTip(item->text());
                }
            });
    connect(list, &TListBox::userSelected, this, handler([this] { BgListBoxClick(); }));
    connect(m_bgListBox, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            m_bgListEdit->setText(m_bgListBox->item(row)->text());
        else if (m_bgListBox->count() == 0)
            m_bgListEdit->setText(kListCaption);
    });

    m_transitionBox = new QComboBox(this);
    m_transitionBox->setObjectName(QStringLiteral("TransitionBox"));
    m_transitionBox->setToolTip(QStringLiteral("The transition types"));
    m_transitionBox->addItems(transitionCaptions());
    m_transitionBox->setPlaceholderText(QStringLiteral("Select Transition"));
    m_transitionBox->setCurrentIndex(-1);
    m_transitionBox->setGeometry(8, 298, 169, 22);
    m_transitionBox->setEnabled(false);
    onComboChange(m_transitionBox, this, [this] { TransitionBoxChange(); });

    m_btnSelectBgImg = new QPushButton(QStringLiteral("&New Image"), this);
    m_btnSelectBgImg->setObjectName(QStringLiteral("BtnSelectBgImg"));
    m_btnSelectBgImg->setToolTip(QStringLiteral("Load in new image"));
    m_btnSelectBgImg->setGeometry(8, 322, 81, 25);
    onButtonClick(m_btnSelectBgImg, this, [this] { BtnSelectBgImgClick(); });
    m_btnDeleteImg = new QPushButton(QStringLiteral("&Delete Image"), this);
    m_btnDeleteImg->setObjectName(QStringLiteral("BtnDeleteImg"));
    m_btnDeleteImg->setToolTip(QStringLiteral("Delete selected image"));
    m_btnDeleteImg->setGeometry(96, 322, 81, 25);
    m_btnDeleteImg->setEnabled(false);
    onButtonClick(m_btnDeleteImg, this, [this] { BtnDeleteImgClick(); });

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
        {&m_bgSpeedBar, &m_bgSpeedValue, "BgSpeedBar", "BgSpeedValue", "Transition time",
         "Transition speed", 25, 500, kStartSpeed, &TBackgroundPage::BgSpeedBarChange},
        {&m_bgTransTimeBar, &m_bgTransTimeValue, "BgTransTimeBar", "BgTransTimeValue",
         "Display time", "Time between transitions", 500, 10000, kStartDisplayTime,
         &TBackgroundPage::BgTransTimeBarChange},
        {&m_posXBgBar, &m_posXBgValue, "PosXBgBar", "PosXBgValue", "Position X",
         "Image Horizontal position", -306, 306, 0, &TBackgroundPage::PosXBgBarChange},
        {&m_posYBgBar, &m_posYBgValue, "PosYBgBar", "PosYBgValue", "Position Y",
         "Image vertical position", -218, 218, 0, &TBackgroundPage::PosYBgBarChange},
    };
    int y = 222;
    for (const BarSpec& spec : bars) {
        // The two position bars each take one line (caption, bar, value),
        // leaving room for the Size box below them.
        const bool oneLine = spec.bar == &m_posXBgBar || spec.bar == &m_posYBgBar;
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
    m_scaleBox = new QComboBox(this);
    m_scaleBox->setObjectName(QStringLiteral("ScaleBox"));
    m_scaleBox->setToolTip(
        QStringLiteral("Picture size: as placed (own size, position, tiles), or scaled to fit "
                       "or fill the screen, centred"));
    for (const char* name : kScales)
        m_scaleBox->addItem(QLatin1String(name));
    m_scaleBox->setGeometry(247, y, 106, 20);
    m_scaleBox->setEnabled(false);
    scaleCaption->setBuddy(m_scaleBox);
    onComboChange(m_scaleBox, this, [this] { ScaleBoxChange(); });

    m_chkTiled = new QCheckBox(QStringLiteral("Tiled"), this);
    m_chkTiled->setObjectName(QStringLiteral("ChkTiled"));
    m_chkTiled->setToolTip(QStringLiteral("Enable tiled backgrounds"));
    m_chkTiled->setGeometry(186, 329, 52, 17);
    m_chkTiled->setEnabled(false);
    onCheckClick(m_chkTiled, this, [this] { ChkTiledClick(); });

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
    m_radStraight = radio(layoutGroup, "RadStraight", "Straight",
                          "Straight above and besides each other", 0, true);
    m_radMoved = radio(layoutGroup, "RadMoved", "Moved", "Moved like a brike wall", 15, false);
    m_radH = radio(directionGroup, "RadH", "H", "Enable moved horizontal", 0, true);
    m_radV = radio(directionGroup, "RadV", "V", "Enable moved vertical", 15, false);

    m_newImageMenuItem = m_menu->addAction(QStringLiteral("New Image"), this,
                                           handler([this] { BtnSelectBgImgClick(); }));
    m_newImageMenuItem->setObjectName(QStringLiteral("NewImageMenuItem"));
    m_menu->addAction(QStringLiteral("Add &folder…"), this, handler([this] { addFolderClick(); }))
        ->setObjectName(QStringLiteral("AddBgFolderMenuItem"));
    m_menu->addSeparator();
    m_deleteSelectionMenuItem = m_menu->addAction(QStringLiteral("Delete selection"), this,
                                                  handler([this] { BtnDeleteImgClick(); }));
    m_deleteSelectionMenuItem->setObjectName(QStringLiteral("DeleteSelectionMenuItem"));
    m_deleteSelectionMenuItem->setEnabled(false);
}

void TBackgroundPage::BtnSelectBgImgClick()
{
    TDesignModel& m = m_model;
    if (m.BgImgCount >= TDesignModel::kBgLimit)
        return;
    m_openDialog.Filter = pictureOpenFilter();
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
    m_bgCurrent = index;
    if (!OnBgFileLoad()) {
        // Nothing is added; the selected picture stays the one edited.
        m.Bg[index] = BgPicture{};
        m_bgCurrent = qMax(0, m_bgListBox->currentRow());
        return false;
    }
    m_bgListBox->addItem(m.Bg[index].BgFileName);
    m_bgListBox->setCurrentRow(m_bgListBox->count() - 1);
    m_bgImage->move(0, 0);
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
    m_bgImage->show();
    m_bgPanel->setText(QString());
    m_bgPanel->setColor(Qt::black);
    try {
        // A page out of sight (a design opened at start) reads the
        // picture's pixels when it first shows it.
        m_bgImage->loadFromFileWhenDrawn(currentPicture().BgFileName);
        m_bgImage->setStretch(false);
        m_bgImage->setAutoSize(true);
        const QSize natural = m_bgImage->size();
        m_naturalSize = natural;
        m_bgImage->setAutoSize(false);
        m_bgImage->setStretch(true);
        m_bgImage->resize(halfExtent(natural.width()), halfExtent(natural.height()));
    } catch (const TError& e) {
        errorBox(QLatin1String(kBackgroundFailedTitle), e.message());
        return false;
    }
    return true;
}

void TBackgroundPage::BgListBoxClick()
{
    const int row = m_bgListBox->currentRow();
    if (row < 0)
        return;
    // Disabling the list takes the keyboard focus from it; give it back so
    // that arrow keys go on walking through the list.
    const bool listHadFocus = m_bgListBox->hasFocus();
    BgDisable();
    m_bgCurrent = row;
    if (!OnBgFileLoad()) {
        BtnDeleteImgClick();
    } else {
        const BgPicture& p = currentPicture();
        m_bgImage->move(p.BgPosX, p.BgPosY);
        SetBgControls();
        BgEnable();
    }
    if (listHadFocus && m_bgListBox->isEnabled())
        m_bgListBox->setFocus();
}

void TBackgroundPage::SetBgControls()
{
    // Each bar clamps, and its handler writes the clamped value back only when
    // the position really moves.
    BgPicture& p = currentPicture();
    m_bgSpeedBar->setValue(p.BgImgSpeed);
    m_bgTransTimeBar->setValue(p.BgImgTrnTime);
    m_transitionBox->setCurrentIndex(
        p.BgTranstype >= 0 && p.BgTranstype < m_transitionBox->count() ? p.BgTranstype : -1);
    m_posXBgBar->setValue(p.BgPosX);
    m_posYBgBar->setValue(p.BgPosY);
    SetTiledControls();
    const int scale = int(p.BgScale);
    m_scaleBox->setCurrentIndex(scale >= 0 && scale < m_scaleBox->count() ? scale : 0);
    placeScaledPreview();
}

void TBackgroundPage::placeScaledPreview()
{
    const BgPicture& p = currentPicture();
    m_bgImage->setSmooth(p.BgScale != TPictureScale::AsPlaced);
    if (p.BgScale == TPictureScale::AsPlaced)
        return;
    const scene::TScaledRect r =
        scene::scaledPlacement(m_bgPanel->width(), m_bgPanel->height(), m_naturalSize.width(),
                               m_naturalSize.height(), p.BgScale);
    // Within the panel's reach: the part beyond it is cut by the panel anyway.
    const auto side = [](long long v) { return int(std::clamp<long long>(v, -32768, 32767)); };
    m_bgImage->setGeometry(side(r.x), side(r.y), side(r.w), side(r.h));
}

void TBackgroundPage::ScaleBoxChange()
{
    BgPicture& p = currentPicture();
    const int index = m_scaleBox->currentIndex();
    p.BgScale = index == 1   ? TPictureScale::Fit
                : index == 2 ? TPictureScale::Fill
                             : TPictureScale::AsPlaced;
    if (p.BgScale == TPictureScale::AsPlaced) {
        m_bgImage->setSmooth(false);
        m_bgImage->setGeometry(p.BgPosX, p.BgPosY, halfExtent(m_naturalSize.width()),
                               halfExtent(m_naturalSize.height()));
        return;
    }
    placeScaledPreview();
}

void TBackgroundPage::SetTiledControls()
{
    TiledUpdate updating(m_tiledUpdating);
    const BgPicture& p = currentPicture();
    m_chkTiled->setChecked(p.BgTiled);
    m_radMoved->setChecked(p.BgMoved);
    m_radStraight->setChecked(!p.BgMoved);
    m_radH->setChecked(p.BgHV);
    m_radV->setChecked(!p.BgHV);
    m_radMoved->setEnabled(p.BgTiled);
    m_radStraight->setEnabled(p.BgTiled);
    m_radH->setEnabled(p.BgTiled && p.BgMoved);
    m_radV->setEnabled(p.BgTiled && p.BgMoved);
}

void TBackgroundPage::TransitionBoxChange()
{
    currentPicture().BgTranstype = m_transitionBox->currentIndex();
}

void TBackgroundPage::BgSpeedBarChange()
{
    currentPicture().BgImgSpeed = m_bgSpeedBar->value();
    m_bgSpeedValue->setText(QString::number(m_bgSpeedBar->value()));
}

void TBackgroundPage::BgTransTimeBarChange()
{
    currentPicture().BgImgTrnTime = m_bgTransTimeBar->value();
    m_bgTransTimeValue->setText(QString::number(m_bgTransTimeBar->value()));
}

void TBackgroundPage::PosXBgBarChange()
{
    BgPicture& p = currentPicture();
    p.BgPosX = m_posXBgBar->value();
    // A scaled picture is centred whatever its offset.
    if (p.BgScale == TPictureScale::AsPlaced)
        m_bgImage->move(m_posXBgBar->value(), m_bgImage->y());
    m_posXBgValue->setText(QString::number(m_posXBgBar->value()));
}

void TBackgroundPage::PosYBgBarChange()
{
    BgPicture& p = currentPicture();
    p.BgPosY = m_posYBgBar->value();
    if (p.BgScale == TPictureScale::AsPlaced)
        m_bgImage->move(m_bgImage->x(), m_posYBgBar->value());
    m_posYBgValue->setText(QString::number(m_posYBgBar->value()));
}

void TBackgroundPage::ChkTiledClick()
{
    if (m_tiledUpdating)
        return;
    BgPicture& p = currentPicture();
    p.BgTiled = m_chkTiled->isChecked();
    p.BgMoved = m_radMoved->isChecked();
    p.BgHV = m_radH->isChecked();
    SetTiledControls();
}

void TBackgroundPage::BtnDeleteImgClick()
{
    TDesignModel& m = m_model;
    const int s = m_bgListBox->currentRow();
    if (s < 0)
        return;
    m_bgCurrent = s;
    m.removeBackground(s);
    delete m_bgListBox->takeItem(s);
    if (m.BgImgCount > 0) {
        m_bgListBox->setCurrentRow(s < m_bgListBox->count() ? s : s - 1);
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
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_bgListBox, m_bgListEdit, m_transitionBox, m_bgSpeedBar, m_bgTransTimeBar,
             m_posXBgBar, m_posYBgBar, m_btnDeleteImg, m_chkTiled, m_scaleBox})
        w->setEnabled(true);
    m_deleteSelectionMenuItem->setEnabled(true);
    m_bgImage->show();
}

void TBackgroundPage::BgDisable()
{
    m_model.BgEnabled = false;
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_bgListBox, m_bgListEdit, m_transitionBox, m_bgSpeedBar, m_bgTransTimeBar,
             m_posXBgBar, m_posYBgBar, m_btnDeleteImg, m_chkTiled, m_scaleBox})
        w->setEnabled(false);
    m_deleteSelectionMenuItem->setEnabled(false);
    m_bgImage->hide();
    m_bgPanel->setText(kNoBackground);
    m_bgPanel->setColor(TPanel::buttonFace());
}

void TBackgroundPage::showNoPictures()
{
    BgDisable();
    m_bgListEdit->setText(kListCaption);
    {
        const QSignalBlocker quiet(m_transitionBox);
        m_transitionBox->setCurrentIndex(-1);
        m_scaleBox->setCurrentIndex(0);
    }
    // No picture is current: the bars return to their start positions
    // without storing anything.
    const std::pair<QScrollBar*, int> starts[] = {{m_bgSpeedBar, kStartSpeed},
                                                  {m_bgTransTimeBar, kStartDisplayTime},
                                                  {m_posXBgBar, 0},
                                                  {m_posYBgBar, 0}};
    for (const auto& [bar, position] : starts) {
        const QSignalBlocker quiet(bar);
        bar->setValue(position);
    }
    for (QLabel* label : {m_bgSpeedValue, m_bgTransTimeValue, m_posXBgValue, m_posYBgValue})
        label->setText(kNoValue);
    TiledUpdate updating(m_tiledUpdating);
    m_chkTiled->setChecked(false);
    m_radStraight->setChecked(true);
    m_radH->setChecked(true);
    for (QWidget* w : std::initializer_list<QWidget*>{m_radStraight, m_radMoved, m_radH, m_radV})
        w->setEnabled(false);
}

void TBackgroundPage::readControls(OpeningControls& c) const
{
    c.bgSpeed = m_bgSpeedBar->value();
    c.bgDisplayTime = m_bgTransTimeBar->value();
    c.bgPosX = m_posXBgBar->value();
    c.bgPosY = m_posYBgBar->value();
}

BgPicture& TBackgroundPage::currentPicture()
{
    return m_model.Bg[size_t(qBound(0, m_bgCurrent, TDesignModel::kBgPlaces - 1))];
}

void TBackgroundPage::showPictures(const QStringList& files)
{
    m_bgListBox->clear();
    m_bgListBox->addItems(files);
}

void TBackgroundPage::selectPicture(int row)
{
    m_bgCurrent = row;
    m_bgListBox->setCurrentRow(row);
    BgListBoxClick();
}

} // namespace tlm
