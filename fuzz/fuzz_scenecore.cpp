// libFuzzer target comparing the screen core's plain container reader (the
// Windows engine's) with the Linux engine's: for any input both must accept
// or both refuse, with the same message, and agree on what they read. The
// input is laid out as in fuzz_containerreader.
#include "engine/containerreader.h"
#include "scenecore/containerindex.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace tlm;
using namespace tlm::engine;

namespace {

class TBytes : public scene::TByteSource {
public:
    explicit TBytes(const QByteArray& b)
        : m_b(b)
    {
    }
    long long size() const override { return m_b.size(); }
    bool read(long long offset, long long length, std::string* out) const override
    {
        if (offset < 0 || length < 0 || offset > m_b.size() || length > m_b.size() - offset)
            return false;
        out->assign(m_b.constData() + offset, size_t(length));
        return true;
    }

private:
    const QByteArray& m_b;
};

// Messages quote the design's text as the design list reads it: UTF-8 when
// valid, else Latin-1.
QString asRead(const std::string& text)
{
    const QByteArray bytes = QByteArray::fromStdString(text);
    const QString utf8 = QString::fromUtf8(bytes);
    return utf8.toUtf8() == bytes ? utf8 : QString::fromLatin1(bytes);
}

void require(bool agreed)
{
    if (!agreed)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype a = input.indexOf(QByteArray("\0\0", 2));
    const qsizetype b = a < 0 ? -1 : input.indexOf(QByteArray("\0\0", 2), a + 2);
    const QByteArray index = input.left(a < 0 ? input.size() : a).left(kIndexRoom);
    const QByteArray design = a < 0 ? QByteArray() : input.mid(a + 2, b < 0 ? -1 : b - a - 2);
    const QByteArray payload = b < 0 ? QByteArray() : input.mid(b + 2);
    QByteArray file(kPayloadOffset, '\0');
    file.replace(kIndexOffset, index.size(), index);
    file.replace(kDesignOffset, std::min<qsizetype>(design.size(), kDesignRoom),
                 design.left(kDesignRoom));
    file.append(payload);

    TContainer linux;
    const bool linuxOk = linux.openData(file);
    scene::TSceneDesign plain;
    std::string error;
    const bool plainOk = scene::readContainer(TBytes(file), &plain, &error);
    require(linuxOk == plainOk);
    if (!linuxOk) {
        require(asRead(error) == linux.errorMessage());
        return 0;
    }
    const TDesignModel& m = linux.design();
    require(int(plain.backgrounds.size()) == (m.BgEnabled ? m.BgImgCount : 0));
    for (size_t i = 0; i < plain.backgrounds.size(); ++i) {
        require(plain.backgrounds[i].transType == m.Bg[i].BgTranstype);
        require(plain.backgroundEntries[i].offset == linux.backgrounds()[i].offset);
    }
    require(plain.effect == int(m.Effect) && plain.speedFg == m.SpeedFg && plain.hSize == m.HSize);
    require(plain.logo.offset == linux.logo().offset && plain.mask.offset == linux.mask().offset);
    require(plain.video.offset == linux.video().offset &&
            plain.video.length == linux.video().length);
    require(plain.trackEntries.size() == linux.tracks().size());
    return 0;
}
