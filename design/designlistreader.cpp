#include "design/designlistreader.h"

namespace tlm {

namespace {
QString indexed(const char* key, int i)
{
    return QLatin1String(key) + QString::number(i);
}
} // namespace

void readDesignList(const TDesignList& list, TDesignModel& m)
{
    m.NoneScr = readBool(list, QStringLiteral("NoneScr"));
    m.VideoPosX = readInt(list, QStringLiteral("VideoPosX"));
    m.VideoPosY = readInt(list, QStringLiteral("VideoPosY"));
    m.HSize = readInt(list, QStringLiteral("HSize"));
    m.VSize = readInt(list, QStringLiteral("VSize"));
    m.Pos = VideoPosition(readInt(list, QStringLiteral("Pos")));
    m.VideoFile = readText(list, QStringLiteral("VideoFile"));
    m.VideoScr = readBool(list, QStringLiteral("VideoScr"));

    m.ImageWidth = readInt(list, QStringLiteral("ImageWidth"));
    m.ImageHeight = readInt(list, QStringLiteral("ImageHeight"));
    m.ImageFile = readText(list, QStringLiteral("ImageFile"));
    m.ImageScr = readBool(list, QStringLiteral("ImageScr"));

    m.BgEnabled = readBool(list, QStringLiteral("BgEnabled"));
    m.BgImgCount = clampCount(readInt(list, QStringLiteral("BgImgCount")), TDesignModel::kBgLimit);
    if (m.BgEnabled) {
        for (int i = 0; i < m.BgImgCount; ++i) {
            BgPicture& p = m.Bg[size_t(i)];
            p.BgImgSpeed = readInt(list, indexed("BgImgSpeed", i));
            p.BgImgTrnTime = readInt(list, indexed("BgImgTrnTime", i));
            p.BgTranstype = readInt(list, indexed("BgTranstype", i));
            p.BgPosX = readInt(list, indexed("BgPosX", i));
            p.BgPosY = readInt(list, indexed("BgPosY", i));
            p.BgFileName = readText(list, indexed("BgFileName", i));
            p.BgTiled = readBool(list, indexed("BgTiled", i));
            p.BgMoved = readBool(list, indexed("BgMoved", i));
            p.BgHV = readBool(list, indexed("BgHV", i));
            p.BgScale = pictureScaleFromText(
                readText(list, indexed(kBgScaleKey, i)).toLatin1().constData());
        }
    }

    m.Effect = LogoEffect(readInt(list, QStringLiteral("Effect")));
    m.SpeedFg = readInt(list, QStringLiteral("SpeedFg"));
    m.HStepFg = readInt(list, QStringLiteral("HStepFg"));
    m.VStepFg = readInt(list, QStringLiteral("VStepFg"));
    m.DiaMeterX = readInt(list, QStringLiteral("DiaMeterX"));
    m.DiaMeterY = readInt(list, QStringLiteral("DiaMeterY"));
    m.CircleCenterNo = readInt(list, QStringLiteral("CircleCenterNo"));
    m.CircleCenterEnabled = readBool(list, QStringLiteral("CircleCenterEnabled"));
    m.ElipseEnabled = readBool(list, QStringLiteral("ElipseEnabled"));

    m.AudioEnabled = readBool(list, QStringLiteral("AudioEnabled"));
    m.AudioNo = clampCount(readInt(list, QStringLiteral("AudioNo")), TDesignModel::kAudioLimit);
    if (m.AudioEnabled) {
        for (int j = 0; j < m.AudioNo; ++j) {
            AudioTrack& t = m.Audio[size_t(j)];
            t.AudioFile = readText(list, indexed("AudioFile", j));
            t.TimeBetweenTracks = readInt(list, indexed("TimeBetweenTracks", j));
        }
    }

    m.MaskLoaded = readBool(list, QStringLiteral("MaskLoaded"));
    m.MaskFile = readText(list, QStringLiteral("MaskFile"));
}

bool hasScreensaverTypeLine(const TDesignList& list)
{
    const QString type = list.value(QStringLiteral("NoneScr"));
    return type == QLatin1String("true") || type == QLatin1String("false");
}

bool readBool(const TDesignList& list, const QString& key)
{
    return list.value(key) == QLatin1String("true");
}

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
