/*
 * Finds the bytes of the unzip library to load, trying this program's own file, then its folder,
 * then the bundled data folder. Each candidate passes through readLibrary, which answers with an
 * empty array for a file that can't be opened or doesn't start as ELF, so the search simply moves
 * on.
 */
#include "setup/ownlibrary.h"

#include "platform/errors.h"
#include "platform/installdir.h"
#include "platform/regularfile.h"
#include "setup/setuppackage.h"

#include <QCoreApplication>
#include <QFile>

namespace tlm {

bool looksLikeLibrary(const QByteArray& bytes)
{
    // The literal is split because a hex escape takes every hex digit that follows: written in one
    // piece, the E would become part of the escape.
    return bytes.startsWith("\x7f"
                            "ELF");
}

namespace {
QByteArray readLibrary(const QString& path, qint64 offset)
{
    QFile file;
    if (!openRegularFile(file, path) || !file.seek(offset))
        return {};
    const QByteArray bytes = file.read(kSetupLibraryRoom);
    return looksLikeLibrary(bytes) ? bytes : QByteArray();
}
} // namespace

QByteArray ownUnzipLibrary(const QString& selfPath)
{
    if (QFile self; openRegularFile(self, selfPath) && self.size() > kSetupArchiveOffset) {
        if (QByteArray own = readLibrary(selfPath, kSetupLibraryOffset); !own.isEmpty())
            return own;
    }
    const QString name = QStringLiteral("/Unzdll.dll");
    for (const QString& folder : {QCoreApplication::applicationDirPath(), bundledDataDirectory()}) {
        if (folder.isEmpty())
            continue;
        if (QByteArray bundled = readLibrary(folder + name, 0); !bundled.isEmpty())
            return bundled;
    }
    throw TError(QStringLiteral("This setup program has no unzip library of its own (none in "
                                "its file, none as %1 beside it); it reads other packages only "
                                "with its own.")
                     .arg(QCoreApplication::applicationDirPath() + name));
}

} // namespace tlm
