/*
 * Asks for the screensaver's name in a modal dialog and tells the caller whether it was confirmed;
 * the caller then reads the text from the edit. ShowModal normally runs the dialog's own event
 * loop, but calls m_runner in its place when one is set. m_running tells the button methods which
 * of the two is active.
 */
#include "distribute/nameform.h"

#include "platform/errorreport.h"
#include "platform/setupname.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace tlm {

TNameForm::TNameForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("NameForm"));
    setWindowTitle(QStringLiteral("Dialog"));
    setFixedSize(313, 148);

    Label1 = new QLabel(QStringLiteral("Choose a name for your screensaver"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->setGeometry(16, 16, 281, 17);

    ScreenSaverName = new QLineEdit(this);
    ScreenSaverName->setObjectName(QStringLiteral("ScreenSaverName"));
    ScreenSaverName->setGeometry(16, 48, 281, 21);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    OKBtn->setAutoDefault(true);
    OKBtn->setGeometry(62, 104, 75, 25);
    connect(OKBtn, &QPushButton::clicked, this, handler([this] { OKBtnClick(); }));

    BtnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);
    BtnCancel->setGeometry(176, 104, 75, 25);
    connect(BtnCancel, &QPushButton::clicked, this, handler([this] { BtnCancelClick(); }));
}

void TNameForm::showEvent(QShowEvent* event)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}

bool TNameForm::ShowModal()
{
    // Without this reset, a runner that presses no button would return the answer of an earlier
    // run.
    setResult(Rejected);
    if (m_runner) {
        m_running = true;
        m_runner(*this);
        m_running = false;
        return result() == Accepted;
    }
    return exec() == Accepted;
}

void TNameForm::OKBtnClick()
{
    // An empty name leaves the dialog open and the result unchanged.
    if (ScreenSaverName->text().isEmpty())
        return;
    // Under a runner there is no event loop to end, so only the result is recorded.
    if (m_running)
        setResult(Accepted);
    else
        accept();
}

void TNameForm::BtnCancelClick()
{
    if (m_running)
        setResult(Rejected);
    else
        reject();
}

} // namespace tlm
