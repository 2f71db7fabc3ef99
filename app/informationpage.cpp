// The Information page.
#include "app/informationpage.h"

#include "app/aboutbox.h"
#include "app/monitorpicture.h"
#include "platform/controls.h"
#include "platform/errorreport.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace tlm {

namespace {
// A round button glyph with one bold character.
QIcon glyph(const QString& text, const QColor& colour)
{
    QPixmap pixmap(56, 56);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(140), 3));
    p.setBrush(colour);
    p.drawEllipse(QRectF(4, 4, 48, 48));
    QFont font;
    font.setPixelSize(34);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(4, 4, 48, 48), Qt::AlignCenter, text);
    return QIcon(pixmap);
}

QPushButton* glyphButton(QWidget* parent, const char* name, const QString& hint,
                         const QString& text, const QColor& colour, int y)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    button->setIcon(glyph(text, colour));
    button->setIconSize(QSize(28, 28));
    button->setGeometry(4, y, 41, 41);
    return button;
}
} // namespace

TInformationPage::TInformationPage(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("InfoTab"));
    auto* group = new QGroupBox(QString::fromLatin1(kAppTitle), this);
    group->setGeometry(28, 23, 305, 307);

    auto* monitor = new TMonitorPicture(group);
    monitor->setObjectName(QStringLiteral("ScrMonitor2"));
    monitor->setGeometry(16, 24, 184, 170);

    auto* buttons = new QFrame(group);
    buttons->setFrameShape(QFrame::StyledPanel);
    buttons->setGeometry(232, 40, 49, 113);
    onButtonClick(glyphButton(buttons, "BtnHelpInfo", QStringLiteral("Start Help"),
                              QStringLiteral("?"), QColor(30, 90, 200), 8),
                  this, [this] { Q_EMIT helpRequested(); });
    onButtonClick(glyphButton(buttons, "BtnAbout", QStringLiteral("About ??"), QStringLiteral("i"),
                              QColor(40, 150, 70), 62),
                  this, [this] { Q_EMIT aboutRequested(); });

    auto* contact = new QLabel(group);
    contact->setObjectName(QStringLiteral("ContactPanel"));
    contact->setToolTip(QStringLiteral("Contact Info"));
    // A styled frame: the plain sunken panel loses its light edges on the
    // light group background and looks open on two sides.
    contact->setFrameShape(QFrame::StyledPanel);
    contact->setFrameShadow(QFrame::Sunken);
    contact->setAlignment(Qt::AlignCenter);
    contact->setWordWrap(true);
    contact->setText(
        QStringLiteral("<b>%1</b><br>%2").arg(QLatin1String(kAppTitle), TAboutBox::contactLines()));
    contact->setGeometry(16, 208, 273, 85);
}

} // namespace tlm
