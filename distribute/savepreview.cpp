#include "distribute/savepreview.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>

namespace tlm {

TSavePreview::TSavePreview(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("SavePreview"));
    setWindowTitle(QStringLiteral("Preview (a key closes it)"));
    setAttribute(Qt::WA_NativeWindow);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    connect(&m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code == 0) {
            close();
            return;
        }
        const QString said = QString::fromLocal8Bit(m_process.readAllStandardError()).trimmed();
        close();
        Q_EMIT failed(said.isEmpty() ? QStringLiteral("exit status %1").arg(code) : said);
    });
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        close();
        Q_EMIT failed(m_process.errorString());
    });
}

TSavePreview::~TSavePreview()
{
    stopScreensaver();
}

void TSavePreview::start(const QString& screensaver)
{
    // The whole screen the designer is on, as the screensaver will fill it.
    if (const QScreen* shown = parentWidget() ? parentWidget()->screen() : screen())
        setGeometry(shown->geometry());
    show();
    raise();
    activateWindow();
    m_process.setProgram(screensaver);
    m_process.setArguments({QStringLiteral("--window-id"), QString::number(quintptr(winId()))});
    m_process.start();
}

void TSavePreview::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    close();
}

void TSavePreview::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    close();
}

void TSavePreview::closeEvent(QCloseEvent* event)
{
    // Signals of the ending process are of no interest once it is asked to end.
    const QSignalBlocker quiet(&m_process);
    stopScreensaver();
    QWidget::closeEvent(event);
}

void TSavePreview::stopScreensaver()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The screensaver cleans up and ends on SIGTERM; one that does not is
    // ended outright.
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
}

} // namespace tlm
