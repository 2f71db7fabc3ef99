#pragma once

// The Distribute page's conversion progress window, watched from a test
// while a build runs in a button's click handler. Apart from buildfixture.h,
// whose service builds the benches share without widgets.

#include <QAbstractButton>
#include <QProgressDialog>
#include <QStringList>
#include <QTimer>

namespace tlm::test {

// What the Distribute page's conversion progress window showed while a
// click of `button` ran a build in its handler: the labels, and whether the
// window was gone again afterwards.
struct ProgressShown {
    QStringList labels;
    bool closed = false;
};

// Clicks `button` of `form` with the progress window watched, cancelling it
// at its first showing when `cancel`.
inline ProgressShown clickWatchingProgress(QWidget* form, QAbstractButton* button, bool cancel)
{
    const QString name = QStringLiteral("ConversionProgress");
    ProgressShown shown;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* progress = form->findChild<QProgressDialog*>(name);
        if (!progress || !progress->isVisible())
            return;
        if (!shown.labels.contains(progress->labelText()))
            shown.labels << progress->labelText();
        if (cancel)
            progress->cancel();
    });
    watch.start();
    button->click();
    watch.stop();
    shown.closed = !form->findChild<QProgressDialog*>(name);
    return shown;
}

} // namespace tlm::test
