#include "engine/enginedesign.h"

#include "design/bmpfile.h"
#include "design/picturebudget.h"
#include "engine/containerreader.h"

namespace tlm::engine {

namespace {

bool decode(const TContainer& container, const TEntry& entry, const QString& what, QImage* image,
            QString* error, TPictureBudget* budget)
{
    TBmpFile bmp;
    if (!bmp.loadFromData(container.bytes(entry))) {
        *error = QStringLiteral("damaged screensaver container: %1 at %2 is not a readable BMP "
                                "picture (%3)")
                     .arg(what)
                     .arg(entry.offset)
                     .arg(bmp.errorMessage());
        return false;
    }
    // The writer's rule: a container it built always fits.
    if (!budget->take(bmp.width(), bmp.height())) {
        *error = budget->refusal(QStringLiteral("%1 at %2").arg(what).arg(entry.offset),
                                 bmp.width(), bmp.height());
        return false;
    }
    *image = bmp.toImage().convertToFormat(QImage::Format_RGB32);
    if (image->isNull()) {
        *error = QStringLiteral("damaged screensaver container: %1 at %2 cannot be decoded "
                                "(%3 x %4 pixels)")
                     .arg(what)
                     .arg(entry.offset)
                     .arg(bmp.width())
                     .arg(bmp.height());
        return false;
    }
    return true;
}

} // namespace

bool loadEngineDesign(const TContainer& container, TEngineDesign* design, QString* error)
{
    design->model = container.design();
    design->wizard = container.wizard();
    design->texts = container.texts();
    const TDesignModel& m = design->model;
    TPictureBudget budget;
    if (container.configBitmap().present() &&
        !decode(container, container.configBitmap(), QStringLiteral("the Config bitmap"),
                &design->configBitmap, error, &budget))
        return false;
    if (container.logo().present()) {
        QImage logo;
        if (!decode(container, container.logo(), QStringLiteral("the logo"), &logo, error, &budget))
            return false;
        // The Image page stretches the logo (and the mask with it) to the
        // chosen size; the engine draws what the page showed.
        const QSize size = m.ImageWidth > 0 && m.ImageHeight > 0
                               ? QSize(m.ImageWidth, m.ImageHeight)
                               : logo.size();
        if (qint64(size.width()) * size.height() > TBmpFile::kMaxDecodePixels) {
            *error = QStringLiteral("damaged screensaver container: the logo size %1 x %2 is "
                                    "too large")
                         .arg(size.width())
                         .arg(size.height());
            return false;
        }
        design->logo = TPicture(
            logo.size() == size ? logo
                                : logo.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        if (container.mask().present()) {
            QImage mask;
            if (!decode(container, container.mask(), QStringLiteral("the mask"), &mask, error,
                        &budget))
                return false;
            design->mask = TPicture(mask.size() == size ? mask
                                                        : mask.scaled(size, Qt::IgnoreAspectRatio,
                                                                      Qt::FastTransformation));
            design->hasMask = true;
        }
    }
    design->backgrounds.clear();
    for (size_t i = 0; i < container.backgrounds().size(); ++i) {
        QImage image;
        if (!decode(container, container.backgrounds()[i],
                    QStringLiteral("background picture %1").arg(i), &image, error, &budget))
            return false;
        design->backgrounds.push_back(image);
    }
    return true;
}

} // namespace tlm::engine
