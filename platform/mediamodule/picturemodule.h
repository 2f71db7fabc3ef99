#pragma once

#include "formats/picturebaseline.h"

#include <QByteArray>
#include <QSize>
#include <QString>

namespace tlm {

// Reading and converting pictures of the kinds Qt's image plugins read
// (JPEG, PNG, WebP, GIF ...) lives in a module of its own, loaded the first
// time such a picture is checked, stored or converted: a build of BMPs, a
// clip and sounds then loads no Qt Gui library. BMPs are read from their
// headers without it. The designer goes through the same module.

// What a picture's headers tell (see TStoredPicture).
struct TPictureHeaders {
    pictures::PictureKind kind = pictures::PictureKind::Unknown;
    QSize size;     // as shown, orientation applied
    QSize heldSize; // what an engine holds of it decoded
};

class TPictureModule {
public:
    // TStoredPicture::loadFromData() on `bytes`: false with its message in
    // `*error` when they are no picture that can be read.
    virtual bool readHeaders(const QByteArray& bytes, const QString& source,
                             TPictureHeaders* headers, QString* error) const = 0;
    // readPictureSize() of a picture that is not a BMP, from its bytes;
    // raises TError with its message.
    virtual QSize pictureSize(const QByteArray& bytes, const QString& path) const = 0;
    // readPictureFile(), the pixels dropped: raises TError with its message.
    virtual void checkPicture(const QString& path) const = 0;
    // Whether a picture with these bytes has alpha once decoded.
    virtual bool hasAlpha(const QByteArray& bytes, const QString& path) const = 0;
    // Converts the picture at `source` into `target` (PNG when it has
    // alpha, else JPEG), scaled to fit `limit`; raises TError.
    virtual void convert(const QString& source, const QString& target,
                         pictures::PictureLimit limit) const = 0;

protected:
    ~TPictureModule() = default;
};

constexpr int kPictureModuleInterface = 1;

// Loads the module on first use. Raises TError naming the module and the
// loader's reason when it cannot be loaded.
const TPictureModule& pictureModule();

} // namespace tlm
