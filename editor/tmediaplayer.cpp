#include "editor/tmediaplayer.h"

#include "platform/errorreport.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

namespace tlm {

TMediaPlayer::TMediaPlayer(QWidget* parent)
    : QWidget(parent)
    , m_player(this)
{
    struct Face {
        const char* name;
        const char* tip;
    };
    // The order must match TMPBtnType, because the loop index is cast to that type and button()
    // uses it to index m_buttons.
    const Face faces[] = {{"PlayBtn", "Play"}, {"PauseBtn", "Pause"}, {"StopBtn", "Stop"}};
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (int i = 0; i < 3; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(faces[i].name));
        // The control has one hint, its own, which shows over every button.
        b->setAccessibleName(QLatin1String(faces[i].tip));
        b->setText(QLatin1String(faces[i].tip));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(b);
        m_buttons[i] = b;
        const auto type = static_cast<TMPBtnType>(i);
        connect(b, &QToolButton::clicked, this, [this, type] { press(type); });
    }
}

void TMediaPlayer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_facesSet)
        return;
    m_facesSet = true;
    // Same order as the buttons: index 1 is Pause in both arrays.
    const QStyle::StandardPixmap faces[] = {QStyle::SP_MediaPlay, QStyle::SP_MediaPause,
                                            QStyle::SP_MediaStop};
    for (int i = 0; i < 3; ++i)
        m_buttons[i]->setIcon(style()->standardIcon(faces[i]));
}

QToolButton* TMediaPlayer::button(TMPBtnType type) const
{
    return m_buttons[static_cast<int>(type)];
}

void TMediaPlayer::press(TMPBtnType type)
{
    if (!isEnabled())
        return;
    runHandler([this, type] { Q_EMIT clicked(type); });
    // With no file open the buttons have nothing to act on.
    if (!m_player.isOpen())
        return;
    runHandler([this, type] {
        switch (type) {
        case TMPBtnType::btPlay:
            m_player.play();
            break;
        case TMPBtnType::btPause:
            m_player.pause();
            break;
        case TMPBtnType::btStop:
            m_player.stop();
            break;
        }
    });
}

} // namespace tlm
