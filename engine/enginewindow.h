#pragma once

#include "engine/enginescene.h"

#include <QWidget>

#include <memory>

namespace tlm::engine {

class TX11Presenter;

// A window that shows one scene. On an X server the scene composes into an
// image shared with the server and the part that changed is put from there
// (TX11Presenter), never waiting for the server. Elsewhere, once shown, the
// scene composes straight into the window's backing store and only the part
// that changed is flushed to the screen: each change is drawn once. Before
// that (or where the store is not plain pixels of the window's size) the
// scene composes into a frame of its own and the changed part is repainted
// from it.
class TEngineWindow : public QWidget {
    Q_OBJECT
public:
    explicit TEngineWindow(const TEngineDesign& design, QWidget* parent = nullptr);
    ~TEngineWindow() override;

    // Whether frames go to the X server from the engine's own shared image
    // rather than through the backing store.
    bool presentsItself() const { return m_presenter != nullptr; }

    TEngineScene& scene() { return m_scene; }
    // Composes the frame of `ms` and repaints what changed, at once: the
    // frame is due now. Returns the part repainted.
    QRegion advanceTo(qint64 ms);

Q_SIGNALS:
    // Something besides the clock changed the picture (a new size, a video
    // frame): a frame is due now rather than at the scene's next change.
    // `atOnce`: it may be drawn before the emit returns (not amid a resize).
    void frameWanted(bool atOnce);
    // An advance drew `part` straight into what is shown (the shared image
    // or the backing store) and put it on the screen, with no repaint.
    void flushed(const QRegion& part);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    QPaintEngine* paintEngine() const override;

private:
    // The backing store's pixels, when the scene can compose into them.
    QImage* storeImage() const;
    // The presenter's image set as the scene's target; false (and the
    // backing store used from now on) when it cannot be had.
    bool targetPresenter();

    // Declared before the scene, which may draw into its image.
    std::unique_ptr<TX11Presenter> m_presenter;
    bool m_presenterChosen = false;
    // A frame came due while the server still read the last one.
    bool m_frameHeld = false;
    TEngineScene m_scene;
};

} // namespace tlm::engine
