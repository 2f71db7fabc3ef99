// The File page: opening, saving and listing design files.
#include "app/filepage.h"

#include "app/recentdesigns.h"
#include "design/designlistwriter.h"
#include "platform/controls.h"
#include "platform/dialogs.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tlm {

namespace {
const QString kDesignFilter = QStringLiteral("ScreenSaver *.tlm|*.tlm");
}

TFilePage::TFilePage(TDesignModel& model, TDesignList& designList, TFileDialog& openDialog,
                     TFileDialog& saveDialog, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_designList(designList)
    , m_openDialog(openDialog)
    , m_saveDialog(saveDialog)
{
    setObjectName(QStringLiteral("FileTab"));
    auto* group = new QGroupBox(QStringLiteral("Information about this ScreenSaver"), this);
    group->setGeometry(8, 8, 341, 305);
    m_memo = new QPlainTextEdit(group);
    m_memo->setObjectName(QStringLiteral("Memo"));
    m_memo->setToolTip(QStringLiteral("Info about your design"));
    m_memo->setReadOnly(true);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont bold(QStringLiteral("MS Sans Serif"));
    bold.setPointSize(8);
    bold.setBold(true);
    m_memo->setFont(bold);
    m_memo->setGeometry(8, 18, 325, 279);

    auto* loadButton = new QPushButton(QStringLiteral("&Load"), this);
    loadButton->setObjectName(QStringLiteral("LoadFileBtn"));
    loadButton->setToolTip(QStringLiteral("Load a design"));
    loadButton->setGeometry(64, 322, 97, 25);
    onButtonClick(loadButton, this, [this] { LoadFileBtnClick(); });

    auto* saveButton = new QPushButton(QStringLiteral("S&ave"), this);
    saveButton->setObjectName(QStringLiteral("SaveFileBtn"));
    saveButton->setToolTip(QStringLiteral("Save your design"));
    saveButton->setGeometry(192, 322, 97, 25);
    onButtonClick(saveButton, this, [this] { SaveFileBtnClick(); });
}

void TFilePage::LoadFileBtnClick()
{
    m_openDialog.Filter = kDesignFilter;
    if (!m_openDialog.Execute())
        return;
    Q_EMIT openRequested(m_openDialog.FileName);
}

void TFilePage::SaveFileBtnClick()
{
    writeDesignList(m_model, m_designList);
    m_saveDialog.Filter = kDesignFilter;
    if (!m_saveDialog.Execute())
        return;
    // "mysaver" becomes "mysaver.tlm", so that Load's filter shows it.
    QString path = m_saveDialog.FileName;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".tlm");
    if (QFileInfo::exists(path) &&
        !askYesNo(QStringLiteral("%1 already exists. Replace it?").arg(path)))
        return;
    m_saveDialog.FileName = path;
    m_designList.saveToFile(path);
    recentdesigns::add(path);
}

void TFilePage::FileTabEnter()
{
    writeDesignList(m_model, m_designList);
    m_memo->setPlainText(m_designList.lines().join(QLatin1Char('\n')));
}

} // namespace tlm
