#pragma once

#include <QByteArray>
#include <QImage>

namespace tlm {

// The program's icon, drawn from one description: a screen showing a woven
// pattern, on a stand. The same shapes give the scalable and the pixel form.
QByteArray tessaloomIconSvg();
QImage tessaloomIconImage(int size);

} // namespace tlm
