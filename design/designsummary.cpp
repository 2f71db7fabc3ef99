#include "design/designsummary.h"

namespace tlm {

const QStringList& transitionCaptions()
{
    static const QStringList captions = {"Cut",
                                         "Left to Right",
                                         "Right to Left",
                                         "Top to Bottom",
                                         "Bottom to Top",
                                         "LeftTop to RightBottom",
                                         "RightBottom to LeftTop",
                                         "LeftBottom to RightTop",
                                         "RightTop to LeftBottom",
                                         "Fade"};
    return captions;
}

namespace {
QString backgroundsPart(const TDesignModel& m)
{
    const int count = m.BgEnabled ? qBound(0, m.BgImgCount, TDesignModel::kBgLimit) : 0;
    if (count == 0)
        return QStringLiteral("no backgrounds");
    // The kinds in the order the pictures first use them.
    QStringList kinds;
    for (int i = 0; i < count; ++i) {
        const QString kind =
            transitionCaptions().value(m.Bg[size_t(i)].BgTranstype, transitionCaptions().first());
        if (!kinds.contains(kind))
            kinds << kind;
    }
    const QString with = kinds.size() == 1
                             ? kinds.first()
                             : kinds.mid(0, kinds.size() - 1).join(QStringLiteral(", ")) +
                                   QStringLiteral(" and ") + kinds.last();
    return QStringLiteral("Backgrounds %1 with %2").arg(count).arg(with);
}

QString logoPart(const TDesignModel& m)
{
    if (!m.ImageScr || !m.LogoLoaded)
        return QStringLiteral("no logo");
    switch (m.Effect) {
    case LogoEffect::Floating:
        return QStringLiteral("Floating logo");
    case LogoEffect::Circle:
        return QStringLiteral("Circling logo");
    case LogoEffect::None:
        break;
    }
    return QStringLiteral("Still logo");
}

QString soundsPart(const TDesignModel& m)
{
    const int count = m.AudioEnabled ? qBound(0, m.AudioNo, TDesignModel::kAudioLimit) : 0;
    if (count == 0)
        return QStringLiteral("no sounds");
    return count == 1 ? QStringLiteral("1 sound") : QStringLiteral("%1 sounds").arg(count);
}
} // namespace

QString designSummary(const TDesignModel& m)
{
    const QString video =
        m.VideoScr && m.videoLoaded() ? QStringLiteral("Video clip") : QStringLiteral("no video");
    return QStringList{backgroundsPart(m), logoPart(m), video, soundsPart(m)}.join(
        QStringLiteral(" · "));
}

QStringList leftOutOfBuild(const TDesignModel& m)
{
    QStringList out;
    if (m.LogoLoaded && !m.ImageScr)
        out << QStringLiteral("the logo");
    if (m.videoLoaded() && !m.VideoScr)
        out << QStringLiteral("the clip");
    return out;
}

QString leftOutNote(const TDesignModel& m)
{
    const QStringList out = leftOutOfBuild(m);
    if (out.isEmpty())
        return {};
    return QStringLiteral("The saver will not show %1: the Screensaver Type on the Image page "
                          "leaves %2 out.")
        .arg(out.join(QStringLiteral(" and ")),
             out.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"));
}

} // namespace tlm
