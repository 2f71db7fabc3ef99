#pragma once

#include "platform/audio/audioplayer.h"

#include <QWidget>

class QToolButton;

namespace tlm {

enum class TMPBtnType { btPlay, btPause, btStop };

// The media player control: Play, Pause and Stop buttons over a sound
// player. A press first emits clicked() (inside the standard error report),
// then the player performs the button's action.
class TMediaPlayer : public QWidget {
    Q_OBJECT
public:
    explicit TMediaPlayer(QWidget* parent = nullptr);

    TAudioPlayer& player() { return m_player; }
    const TAudioPlayer& player() const { return m_player; }
    QToolButton* button(TMPBtnType type) const;

    // What a press of the button does (tests press through here or click).
    void press(TMPBtnType type);

Q_SIGNALS:
    void clicked(TMPBtnType button);

protected:
    void showEvent(QShowEvent* event) override;

private:
    TAudioPlayer m_player;
    QToolButton* m_buttons[3];
    // The faces come from the desktop's icon theme, whose lookup is slow:
    // they are fetched when the control is first shown.
    bool m_facesSet = false;
};

} // namespace tlm
