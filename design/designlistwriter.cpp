#include "design/designlistwriter.h"

#include "design/designlistreader.h"

namespace tlm {

namespace {
class LineWriter {
public:
    explicit LineWriter(TDesignList& list)
        : m_list(list)
    {
    }
    void text(const QString& key, const QString& value) { m_list.add(key + '=' + value); }
    void integer(const QString& key, int value) { text(key, QString::number(value)); }
    void boolean(const QString& key, bool value)
    {
        text(key, value ? QStringLiteral("true") : QStringLiteral("false"));
    }

private:
    TDesignList& m_list;
};

QString indexed(const char* key, int i)
{
    return QLatin1String(key) + QString::number(i);
}
} // namespace

void writeDesignList(const TDesignModel& m, TDesignList& list)
{
    list.clear();
    LineWriter w(list);
    w.boolean("NoneScr", m.NoneScr);
    w.integer("VideoPosX", m.VideoPosX);
    w.integer("VideoPosY", m.VideoPosY);
    w.integer("HSize", m.HSize);
    w.integer("VSize", m.VSize);
    w.integer("Pos", int(m.Pos));
    w.text("VideoFile", m.VideoFile);
    w.boolean("VideoScr", m.VideoScr);
    w.integer("ImageWidth", m.ImageWidth);
    w.integer("ImageHeight", m.ImageHeight);
    w.text("ImageFile", m.ImageFile);
    w.boolean("ImageScr", m.ImageScr);
    w.boolean("MaskLoaded", m.MaskLoaded);
    w.text("MaskFile", m.MaskFile);
    w.boolean("BgEnabled", m.BgEnabled);
    const int pictures = clampCount(m.BgImgCount, TDesignModel::kBgPlaces);
    for (int i = 0; i < pictures; ++i) {
        const BgPicture& p = m.Bg[i];
        w.integer(indexed("BgImgSpeed", i), p.BgImgSpeed);
        w.integer(indexed("BgImgTrnTime", i), p.BgImgTrnTime);
        w.integer(indexed("BgTranstype", i), p.BgTranstype);
        w.integer(indexed("BgPosX", i), p.BgPosX);
        w.integer(indexed("BgPosY", i), p.BgPosY);
        w.text(indexed("BgFileName", i), p.BgFileName);
        w.boolean(indexed("BgTiled", i), p.BgTiled);
        w.boolean(indexed("BgMoved", i), p.BgMoved);
        w.boolean(indexed("BgHV", i), p.BgHV);
        // Only a scaled picture has the line.
        if (const char* scale = pictureScaleText(p.BgScale))
            w.text(indexed(kBgScaleKey, i), QLatin1String(scale));
    }
    w.integer("BgImgCount", m.BgImgCount);
    w.integer("Effect", int(m.Effect));
    w.integer("SpeedFg", m.SpeedFg);
    w.integer("HStepFg", m.HStepFg);
    w.integer("VStepFg", m.VStepFg);
    w.integer("DiaMeterX", m.DiaMeterX);
    w.integer("DiaMeterY", m.DiaMeterY);
    w.integer("CircleCenterNo", m.CircleCenterNo);
    w.boolean("CircleCenterEnabled", m.CircleCenterEnabled);
    w.boolean("ElipseEnabled", m.ElipseEnabled);
    w.boolean("AudioEnabled", m.AudioEnabled);
    w.integer("AudioNo", m.AudioNo);
    const int tracks = clampCount(m.AudioNo, TDesignModel::kAudioPlaces);
    for (int j = 0; j < tracks; ++j) {
        w.text(indexed("AudioFile", j), m.Audio[j].AudioFile);
        w.integer(indexed("TimeBetweenTracks", j), m.Audio[j].TimeBetweenTracks);
    }
}

} // namespace tlm
