#pragma once

#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

namespace tlm {

// The window a build shows while it converts sounds for its target: the
// step ("Converting song.m4a"), a bar and Cancel. Made on the first step, so
// a build that converts nothing shows nothing; closed with the object.
class TConversionProgress {
public:
    explicit TConversionProgress(QWidget* parent);
    ~TConversionProgress();
    TConversionProgress(const TConversionProgress&) = delete;
    TConversionProgress& operator=(const TConversionProgress&) = delete;

    // The build service's progress call: false once Cancel was pressed.
    bool update(const QString& step, int percent);

private:
    QWidget* m_parent;
    QPointer<QProgressDialog> m_dialog;
};

} // namespace tlm
