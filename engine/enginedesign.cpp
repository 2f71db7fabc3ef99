#include "engine/enginedesign.h"

#include "design/bmpfile.h"
#include "design/picturebudget.h"
#include "engine/containerreader.h"
#include "engine/picturecache.h"
#include "engine/stretch.h"

namespace tlm::engine {

namespace {

using Held = TPictureBudget::Held;

// The writer's rule: a container it built always fits.
bool withinBudget(const TEntry& entry, const QString& what, qint64 width, qint64 height, Held held,
                  QString* error, TPictureBudget* budget)
{
    // The entry's offset goes into the refusal, so that the message tells which part of the file
    // is meant.
    if (budget->take(width, height, held))
        return true;
    *error = budget->refusal(QStringLiteral("%1 at %2").arg(what).arg(entry.offset), width, height);
    return false;
}

// A picture held for the whole run counts at the larger of its decoded
// size and `drawn`, the size it is stretched to and then held at.
bool decode(const TContainer& container, const TEntry& entry, const QString& what, QImage* image,
            QString* error, TPictureBudget* budget, bool keepAlpha = false, QSize drawn = {})
{
    TStoredPicture picture;
    if (!readPicture(container, entry, what, &picture, error))
        return false;
    const QSize held = TPictureBudget::heldAtDrawn(picture.heldSize(), drawn);
    return withinBudget(entry, what, held.width(), held.height(), Held::WholeRun, error, budget) &&
           decodePicture(picture, entry, what, image, error, {}, keepAlpha);
}

// A background's headers are read now, so that a damaged one is refused at
// the start; its pixels are decoded when a screen needs them.
bool checkBackground(const TContainer& container, const TEntry& entry, const QString& what,
                     QString* error, TPictureBudget* budget)
{
    TStoredPicture picture;
    if (!readPicture(container, entry, what, &picture, error))
        return false;
    const QSize held = picture.heldSize();
    return withinBudget(entry, what, held.width(), held.height(), Held::Background, error, budget);
}

} // namespace

int backgroundCount(const TEngineDesign& design)
{
    // A design without a cache, as configDesign() leaves it, counts as having no backgrounds.
    return design.backgrounds ? design.backgrounds->count() : 0;
}

bool loadEngineDesign(const TContainer& container, TEngineDesign* design, QString* error)
{
    design->model = container.design();
    design->wizard = container.wizard();
    design->texts = container.texts();
    const TDesignModel& m = design->model;
    // Made first: it sets how picture buffers are allocated.
    std::vector<BgPicture> settings;
    for (size_t i = 0; i < container.backgrounds().size() && i < m.Bg.size(); ++i)
        settings.push_back(m.Bg[i]);
    auto backgrounds =
        std::make_shared<TPictureCache>(container, container.backgrounds(), std::move(settings));
    TPictureBudget budget;
    if (container.configBitmap().present() &&
        !decode(container, container.configBitmap(), QStringLiteral("the Config bitmap"),
                &design->configBitmap, error, &budget))
        return false;
    if (container.logo().present()) {
        // The Image page stretches the logo (and the mask with it) to the
        // chosen size; the engine draws what the page showed.
        const QSize chosen =
            m.ImageWidth > 0 && m.ImageHeight > 0 ? QSize(m.ImageWidth, m.ImageHeight) : QSize();
        if (qint64(chosen.width()) * chosen.height() > TBmpFile::kMaxDecodePixels) {
            *error = QStringLiteral("damaged screensaver container: the logo size %1 x %2 is "
                                    "too large")
                         .arg(chosen.width())
                         .arg(chosen.height());
            return false;
        }
        QImage logo;
        // A logo's alpha shows unless a mask is chosen, which then decides.
        if (!decode(container, container.logo(), QStringLiteral("the logo"), &logo, error, &budget,
                    !container.mask().present(), chosen))
            return false;
        const QSize size = chosen.isEmpty() ? logo.size() : chosen;
        design->logo = TPicture(logo.size() == size ? logo : stretched(logo, size));
        if (container.mask().present()) {
            QImage mask;
            if (!decode(container, container.mask(), QStringLiteral("the mask"), &mask, error,
                        &budget, false, size))
                return false;
            design->mask = TPicture(mask.size() == size ? mask : stretched(mask, size));
            design->hasMask = true;
        }
    }
    design->backgrounds.reset();
    for (size_t i = 0; i < container.backgrounds().size(); ++i) {
        if (!checkBackground(container, container.backgrounds()[i],
                             QStringLiteral("background picture %1").arg(i), error, &budget))
            return false;
    }
    design->backgrounds = std::move(backgrounds);
    return true;
}

} // namespace tlm::engine
