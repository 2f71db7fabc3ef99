#include "design/designlistwriter.h"

#include "design/designfields.h"
#include "design/designlistreader.h"

namespace tlm {

namespace {
using namespace designfields;

class LineWriter {
public:
    explicit LineWriter(TDesignList& list)
        : m_list(list)
    {
    }
    void write(const QString& key, const QString& value) { m_list.add(key + '=' + value); }
    void write(const QString& key, int value) { write(key, QString::number(value)); }
    void write(const QString& key, bool value)
    {
        write(key, value ? QStringLiteral("true") : QStringLiteral("false"));
    }
    // A bare string would be taken as a flag.
    void write(const QString& key, const char* value) = delete;
    // Kinds are stored by their codes.
    template <class Kind, std::enable_if_t<std::is_enum_v<Kind>, int> = 0>
    void write(const QString& key, Kind value)
    {
        write(key, int(value));
    }

    template <class Owner, size_t N>
    void writeFields(const TField<Owner> (&fields)[N], const Owner& owner,
                     const QString& place = {})
    {
        forEachField(fields, owner, place,
                     [this](const QString& key, const auto& value) { write(key, value); });
    }

private:
    TDesignList& m_list;
};
} // namespace

void writeDesignList(const TDesignModel& m, TDesignList& list)
{
    list.clear();
    LineWriter w(list);
    w.writeFields(kHead, m);
    w.writeFields(kMask, m);
    w.write(QLatin1String(kBgEnabled), m.BgEnabled);
    const int pictures = clampCount(m.BgImgCount, TDesignModel::kBgPlaces);
    for (int i = 0; i < pictures; ++i) {
        const BgPicture& p = m.Bg[size_t(i)];
        const QString place = QString::number(i);
        w.writeFields(kPicture, p, place);
        // Only a scaled picture has the line.
        if (const char* scale = pictureScaleText(p.BgScale))
            w.write(QLatin1String(kBgScaleStem) + place, QString(QLatin1String(scale)));
    }
    w.write(QLatin1String(kBgImgCount), m.BgImgCount);
    w.writeFields(kEffects, m);
    w.write(QLatin1String(kAudioEnabled), m.AudioEnabled);
    w.write(QLatin1String(kAudioNo), m.AudioNo);
    const int tracks = clampCount(m.AudioNo, TDesignModel::kAudioPlaces);
    for (int j = 0; j < tracks; ++j)
        w.writeFields(kTrack, m.Audio[size_t(j)], QString::number(j));
}

} // namespace tlm
