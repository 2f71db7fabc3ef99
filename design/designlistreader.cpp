#include "design/designlistreader.h"

#include "design/designfields.h"

namespace tlm {

namespace {
using namespace designfields;

void take(const TDesignList& list, const QString& key, bool& value)
{
    value = readBool(list, key);
}
void take(const TDesignList& list, const QString& key, int& value)
{
    value = readInt(list, key);
}
void take(const TDesignList& list, const QString& key, QString& value)
{
    value = readText(list, key);
}
// The stored codes of kinds; any integer is kept.
template <class Kind, std::enable_if_t<std::is_enum_v<Kind>, int> = 0>
void take(const TDesignList& list, const QString& key, Kind& value)
{
    value = Kind(readInt(list, key));
}

template <class Owner, size_t N>
void takeFields(const TDesignList& list, const TField<Owner> (&fields)[N], Owner& owner,
                const QString& place = {})
{
    forEachField(fields, owner, place,
                 [&list](const QString& key, auto& value) { take(list, key, value); });
}

int takeCount(const TDesignList& list, const char* key, int limit)
{
    return clampCount(readInt(list, QLatin1String(key)), limit);
}
} // namespace

// In the order lists have always been read, which is not the writer's: a
// list's count before its entries, the mask last. The order decides which
// fields a bad integer leaves unread.
void readDesignList(const TDesignList& list, TDesignModel& m)
{
    takeFields(list, kHead, m);

    m.BgEnabled = readBool(list, QLatin1String(kBgEnabled));
    m.BgImgCount = takeCount(list, kBgImgCount, TDesignModel::kBgLimit);
    if (m.BgEnabled) {
        for (int i = 0; i < m.BgImgCount; ++i) {
            BgPicture& p = m.Bg[size_t(i)];
            const QString place = QString::number(i);
            takeFields(list, kPicture, p, place);
            p.BgScale = pictureScaleFromText(
                readText(list, QLatin1String(kBgScaleStem) + place).toLatin1().constData());
        }
    }

    takeFields(list, kEffects, m);

    m.AudioEnabled = readBool(list, QLatin1String(kAudioEnabled));
    m.AudioNo = takeCount(list, kAudioNo, TDesignModel::kAudioLimit);
    if (m.AudioEnabled) {
        for (int j = 0; j < m.AudioNo; ++j)
            takeFields(list, kTrack, m.Audio[size_t(j)], QString::number(j));
    }

    takeFields(list, kMask, m);
}

bool hasScreensaverTypeLine(const TDesignList& list)
{
    const QString type = list.value(QLatin1String(designlist::kNoneScr));
    return type == QLatin1String("true") || type == QLatin1String("false");
}

bool readBool(const TDesignList& list, const QString& key)
{
    return list.value(key) == QLatin1String("true");
}

// A missing line gives empty text, which is no integer and raises, so each integer key that is
// read must be present.
int readInt(const TDesignList& list, const QString& key)
{
    return toInteger(list.value(key));
}

QString readText(const TDesignList& list, const QString& key)
{
    return list.value(key);
}

int clampCount(int count, int limit)
{
    return count < 0 ? 0 : (count > limit ? limit : count);
}

} // namespace tlm
