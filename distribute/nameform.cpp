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

    auto* prompt = new QLabel(QStringLiteral("Choose a name for your screensaver"), this);
    prompt->setObjectName(QStringLiteral("Label1"));
    QFont bold = prompt->font();
    bold.setBold(true);
    prompt->setFont(bold);
    prompt->setGeometry(16, 16, 281, 17);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("ScreenSaverName"));
    m_name->setGeometry(16, 48, 281, 21);

    auto* okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("OKBtn"));
    okButton->setDefault(true);
    okButton->setAutoDefault(true);
    okButton->setGeometry(62, 104, 75, 25);
    connect(okButton, &QPushButton::clicked, this, handler([this] { OKBtnClick(); }));

    auto* cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("BtnCancel"));
    cancelButton->setAutoDefault(false);
    cancelButton->setGeometry(176, 104, 75, 25);
    connect(cancelButton, &QPushButton::clicked, this, handler([this] { BtnCancelClick(); }));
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

QString TNameForm::name() const
{
    return m_name->text();
}

void TNameForm::OKBtnClick()
{
    if (m_name->text().isEmpty())
        return;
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
