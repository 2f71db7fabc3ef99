#pragma once

#include <QProcess>
#include <QWidget>

namespace tlm {

// A window of the screen's size in which a built screensaver plays, as it
// will on a screen: the screensaver runs as its own process inside this
// window (its --window-id), and a key or a click here ends both.
class TSavePreview : public QWidget {
    Q_OBJECT
public:
    explicit TSavePreview(QWidget* parent = nullptr);
    ~TSavePreview() override;

    // Shows the window and starts `screensaver` in it.
    void start(const QString& screensaver);
    const QProcess& process() const { return m_process; }

Q_SIGNALS:
    // The screensaver ended by itself with a failure: what it said.
    void failed(const QString& message);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void stopScreensaver();

    QProcess m_process;
};

} // namespace tlm
