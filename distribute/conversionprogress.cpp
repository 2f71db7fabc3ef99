#include "distribute/conversionprogress.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace tlm {

TConversionProgress::TConversionProgress(QWidget* parent)
    : m_parent(parent)
{
}

TConversionProgress::~TConversionProgress()
{
    delete m_dialog;
}

bool TConversionProgress::update(const QString& step, int percent)
{
    if (!m_dialog) {
        m_dialog = new QProgressDialog(m_parent);
        m_dialog->setObjectName(QStringLiteral("ConversionProgress"));
        m_dialog->setWindowModality(Qt::WindowModal);
        m_dialog->setRange(0, 100);
        m_dialog->setMinimumDuration(0);
        m_dialog->setAutoReset(false);
        m_dialog->setAutoClose(false);
        m_dialog->show();
    }
    m_dialog->setLabelText(step);
    m_dialog->setValue(percent);
    // The build runs in the page's handler: the window takes its events,
    // Cancel's among them, between the steps.
    QCoreApplication::processEvents();
    return !m_dialog->wasCanceled();
}

} // namespace tlm
