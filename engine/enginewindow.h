#pragma once

#include "engine/enginescene.h"

#include <QWidget>

namespace tlm::engine {

// A window that shows one scene: each frame is composed off-screen and only
// the part that changed is repainted from it.
class TEngineWindow : public QWidget {
    Q_OBJECT
public:
    explicit TEngineWindow(const TEngineDesign& design, QWidget* parent = nullptr);

    TEngineScene& scene() { return m_scene; }
    // Composes the frame of `ms` and repaints what changed, at once: the
    // frame is due now. Returns the part repainted.
    QRegion advanceTo(qint64 ms);

Q_SIGNALS:
    // Something besides the clock changed the picture (a new size, a video
    // frame): a frame is due now rather than at the scene's next change.
    void frameWanted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TEngineScene m_scene;
};

} // namespace tlm::engine
