// The picture module's entry point: Qt's image readers and writers behind
// platform/mediamodule/picturemodule.h.
#include "platform/mediamodule/picturemodule.h"
#include "design/picturefile.h"
#include "design/storedpicture.h"
#include "platform/errors.h"
#include "platform/regularfile.h"

#include <QFile>
#include <QImageWriter>
#include <QSaveFile>

namespace tlm {
namespace {

bool readPictureBytes(const QString& path, QByteArray* bytes)
{
    QFile file;
    if (!openRegularFile(file, path) || file.size() > TBmpFile::kMaxFileSize)
        return false;
    *bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

TStoredPicture loadedPicture(const QByteArray& bytes, const QString& source)
{
    TStoredPicture picture;
    if (!picture.loadFromData(bytes, source))
        throw TError(picture.errorMessage());
    return picture;
}

void convertPicture(const QString& source, const QString& target, pictures::PictureLimit limit)
{
    QByteArray bytes;
    if (!readPictureBytes(source, &bytes))
        throwCannotOpen(source);
    const TStoredPicture picture = loadedPicture(bytes, source);
    QSize size = picture.size();
    if (!limit.unlimited()) {
        const pictures::FittedSize f = pictures::fitWithin(size.width(), size.height(), limit);
        size = QSize(int(f.width), int(f.height));
    }
    const QImage image = picture.decode(size);
    if (image.isNull())
        throw TError(picture.errorMessage());
    const bool alpha = image.hasAlphaChannel();
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        throwCannotCreate(target, file.errorString());
    QImageWriter writer(&file, alpha ? "png" : "jpeg");
    if (!alpha)
        writer.setQuality(pictures::kConvertedJpegQuality);
    if (!writer.write(alpha ? image : image.convertToFormat(QImage::Format_RGB32)) ||
        !file.commit())
        throwCannotCreate(target, writer.errorString());
}

class TPictures final : public TPictureModule {
public:
    bool readHeaders(const QByteArray& bytes, const QString& source, TPictureHeaders* headers,
                     QString* error) const override
    {
        TStoredPicture picture;
        if (!picture.loadFromData(bytes, source)) {
            *error = picture.errorMessage();
            return false;
        }
        *headers = TPictureHeaders{picture.kind(), picture.size(), picture.heldSize()};
        return true;
    }
    QSize pictureSize(const QByteArray& bytes, const QString& path) const override
    {
        const TStoredPicture picture = loadedPicture(bytes, path);
        // A JPEG or PNG whose headers read and whose data runs to its end
        // marker is whole; other kinds are decoded small to be sure of them.
        if (picture.kind() == pictures::PictureKind::Jpeg ||
            picture.kind() == pictures::PictureKind::Png)
            return picture.size();
        if (picture.decode(QSize(256, 256)).isNull())
            throw TError(picture.errorMessage());
        return picture.size();
    }
    void checkPicture(const QString& path) const override { readPictureFile(path); }
    bool hasAlpha(const QByteArray& bytes, const QString& path) const override
    {
        TStoredPicture picture;
        return picture.loadFromData(bytes, path) && picture.decode(QSize(64, 64)).hasAlphaChannel();
    }
    void convert(const QString& source, const QString& target,
                 pictures::PictureLimit limit) const override
    {
        convertPicture(source, target, limit);
    }
};

} // namespace
} // namespace tlm

extern "C" Q_DECL_EXPORT const tlm::TPictureModule* tessaloom_picture_module(int interfaceVersion)
{
    static const tlm::TPictures pictures;
    return interfaceVersion == tlm::kPictureModuleInterface ? &pictures : nullptr;
}
