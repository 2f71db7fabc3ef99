#pragma once

#include "engine/enginescene.h"

#include <QWidget>

namespace tlm::engine {

// A window that shows one scene. Once shown, the scene composes straight
// into the window's backing store and only the part that changed is flushed
// to the screen: each change is drawn once. Before that (or where the store
// is not plain pixels of the window's size) the scene composes into a frame
// of its own and the changed part is repainted from it.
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
    // An advance drew `part` straight into the backing store and put it on
    // the screen, with no repaint.
    void flushed(const QRegion& part);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The backing store's pixels, when the scene can compose into them.
    QImage* storeImage() const;

    TEngineScene m_scene;
};

} // namespace tlm::engine
