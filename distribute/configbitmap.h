#pragma once

#include <QImage>
#include <QString>

namespace tlm {

// A "Config" bitmap as the Distribute page shows it: the picture, or a
// null image and the message of its "ImageFile of wrong type" box.
struct ConfigBitmap {
    QImage image;
    QString problem;
};
ConfigBitmap loadConfigBitmap(const QString& path);

} // namespace tlm
