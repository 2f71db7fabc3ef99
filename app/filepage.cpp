// The File page: opening, saving and listing design files.
#include "app/configform.h"

#include "platform/controls.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tlm {

namespace {
const QString kDesignFilter = QStringLiteral("ScreenSaver *.tlm|*.tlm");
}

void TConfigForm::buildFilePage()
{
    auto* group = new QGroupBox(QStringLiteral("Information about this ScreenSaver"), FileTab);
    group->setGeometry(8, 8, 341, 305);
    Memo = new QPlainTextEdit(group);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setToolTip(QStringLiteral("Info about your design"));
    Memo->setReadOnly(true);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont bold(QStringLiteral("MS Sans Serif"));
    bold.setPointSize(8);
    bold.setBold(true);
    Memo->setFont(bold);
    Memo->setGeometry(8, 18, 325, 279);

    LoadFileBtn = new QPushButton(QStringLiteral("&Load"), FileTab);
    LoadFileBtn->setObjectName(QStringLiteral("LoadFileBtn"));
    LoadFileBtn->setToolTip(QStringLiteral("Load a design"));
    LoadFileBtn->setGeometry(64, 322, 97, 25);
    onButtonClick(LoadFileBtn, this, [this] { LoadFileBtnClick(); });

    SaveFileBtn = new QPushButton(QStringLiteral("S&ave"), FileTab);
    SaveFileBtn->setObjectName(QStringLiteral("SaveFileBtn"));
    SaveFileBtn->setToolTip(QStringLiteral("Save your design"));
    SaveFileBtn->setGeometry(192, 322, 97, 25);
    onButtonClick(SaveFileBtn, this, [this] { SaveFileBtnClick(); });
}

void TConfigForm::LoadFileBtnClick()
{
    OpenDialog.Filter = kDesignFilter;
    if (!OpenDialog.Execute())
        return;
    openDesignFile(OpenDialog.FileName);
}

void TConfigForm::openDesignFile(const QString& path)
{
    // A file that cannot be read leaves the list empty and the design as it was.
    m_designList.clear();
    m_designList.loadFromFile(path);
    if (m_model.VideoLoaded)
        OnVideoDisable();
    OnInitialize();
}

void TConfigForm::SaveFileBtnClick()
{
    CreateFileList();
    SaveDialog.Filter = kDesignFilter;
    if (!SaveDialog.Execute())
        return;
    m_designList.saveToFile(SaveDialog.FileName);
}

void TConfigForm::FileTabEnter()
{
    CreateFileList();
    Memo->setPlainText(m_designList.lines().join(QLatin1Char('\n')));
}

} // namespace tlm
