/*
 * Lays out the fixed-size about dialog and paints the program picture it shows, which is drawn in
 * code rather than loaded from an image. The first box constructed records itself in s_instance,
 * and instance() hands that one out, creating one only when none is recorded. The destructor
 * clears the record again, so a later call does not return a deleted box. Each showing recentres
 * the box on its screen.
 */
#include "app/aboutbox.h"

#include "formats/version.h"

#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace tlm {

namespace {
TAboutBox* s_instance = nullptr;
}

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(312, 213);

    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setGeometry(8, 8, 296, 161);

    auto* picture = new QLabel(panel);
    picture->setObjectName(QStringLiteral("ProgramIcon"));
    picture->setGeometry(8, 8, 100, 70);
    picture->setScaledContents(true);
    // Drawn at the label's own 100 x 70, so the scaled contents are not stretched.
    picture->setPixmap(programPicture(QSize(100, 70)));

    auto* product = new QLabel(QStringLiteral("Tessaloom"), panel);
    product->setObjectName(QStringLiteral("ProductName"));
    QFont bold = product->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 4);
    product->setFont(bold);
    product->setGeometry(120, 16, 160, 24);

    auto* version =
        new QLabel(QStringLiteral("Version %1.").arg(QLatin1String(kProgramVersion)), panel);
    version->setObjectName(QStringLiteral("Version"));
    version->setGeometry(120, 44, 160, 16);

    auto* contact = new QLabel(contactLines(), panel);
    contact->setObjectName(QStringLiteral("Comments"));
    contact->setWordWrap(true);
    contact->setGeometry(8, 88, 280, 64);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    OKButton->setGeometry(119, 178, 75, 25);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    // Only the first box registers; a second one works as a dialog but is not what instance()
    // returns.
    if (!s_instance)
        s_instance = this;
}

TAboutBox::~TAboutBox()
{
    // A box that did not register must leave the other one's record alone.
    if (s_instance == this)
        s_instance = nullptr;
}

void TAboutBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (const QScreen* shown = screen()) {
        // frameGeometry() includes the title bar and borders, and move() places that same outer
        // corner, so the whole window is centred, not just its contents.
        QRect frame = frameGeometry();
        frame.moveCenter(shown->availableGeometry().center());
        move(frame.topLeft());
    }
}

TAboutBox& TAboutBox::instance()
{
    if (!s_instance)
        new TAboutBox; // registers itself; lives for the run
    return *s_instance;
}

QString TAboutBox::contactLines()
{
    return QStringLiteral("Halvorn Software<br>Screensavers made without programming");
}

QPixmap programPicture(const QSize& size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF screen(size.width() * 0.08, size.height() * 0.06, size.width() * 0.84,
                        size.height() * 0.7);
    p.setBrush(QColor(60, 60, 60));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(screen.adjusted(-3, -3, 3, 3), 4, 4);
    QLinearGradient sky(screen.topLeft(), screen.bottomRight());
    sky.setColorAt(0, QColor(20, 30, 120));
    sky.setColorAt(1, QColor(120, 40, 160));
    p.setBrush(sky);
    p.drawRect(screen);
    // A woven pattern of tiles: the loom in the name.
    const qreal tile = screen.height() / 4;
    // For 100 x 70 the screen is 84 x 49, so a tile is 12.25 wide: column 6 still starts inside it
    // (73.5), column 7 would start at 85.75. Dots go on tiles whose row and column add up to an
    // even number.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col * tile < screen.width(); ++col)
            if ((row + col) % 2 == 0) {
                p.setBrush(QColor(255, 200, 60, 150));
                p.drawEllipse(QRectF(screen.left() + col * tile + tile * 0.2,
                                     screen.top() + row * tile + tile * 0.2, tile * 0.6,
                                     tile * 0.6));
            }
    // The stand: at 100 x 70 the neck runs from y 56.2, the lower edge of the casing, to 63.2, and
    // so overlaps the foot, which starts at 63.
    p.setBrush(QColor(80, 80, 80));
    p.drawRect(
        QRectF(size.width() * 0.42, screen.bottom() + 3, size.width() * 0.16, size.height() * 0.1));
    p.drawRect(
        QRectF(size.width() * 0.3, size.height() * 0.9, size.width() * 0.4, size.height() * 0.06));
    return pixmap;
}

} // namespace tlm
