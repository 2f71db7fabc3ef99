#pragma once

#include <QDialog>

class QPushButton;

namespace tlm {

// The about box: created once at start-up and reused for the whole run.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
    ~TAboutBox() override;

    // The one box of the run (created on first use when start-up did not).
    static TAboutBox& instance();
    // The maker's contact lines, as rich text.
    static QString contactLines();

    QPushButton* OKButton = nullptr;

protected:
    // Centred on the screen, not over the main window.
    void showEvent(QShowEvent* event) override;
};

// The program's own picture: a small screen with a coloured pattern.
QPixmap programPicture(const QSize& size);

} // namespace tlm
