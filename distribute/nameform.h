#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;

namespace tlm {

// Asks for the screensaver's name for the setup package. One dialog lives
// for the whole run, so the edit keeps the last name entered.
class TNameForm : public QDialog {
    Q_OBJECT
public:
    explicit TNameForm(QWidget* parent = nullptr);

    // Shows the dialog modally; true when it ended accepted (OK with a
    // non-empty name). Closing it any other way counts as cancelled.
    bool ShowModal();

    void OKBtnClick();
    void BtnCancelClick();

    // Code that answers instead of a person (tests, the command line): when
    // set, ShowModal() calls it in place of running the dialog; it fills the
    // edit and clicks the buttons. Ending without OK or Cancel counts as
    // closing the dialog (cancelled).
    using Runner = std::function<void(TNameForm&)>;
    void setRunner(Runner runner) { m_runner = std::move(runner); }

    // The name as entered.
    QString name() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_name = nullptr;
    Runner m_runner;
    bool m_running = false;
};

} // namespace tlm
