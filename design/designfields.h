#pragma once

#include "design/designmodel.h"
#include "formats/designkeys.h"

#include <type_traits>
#include <variant>

// The saved fields of a design beside their lines' keys, in the order of the
// lines: the design list's reader and writer walk these same lists. The
// lists' switches and counts (BgEnabled, BgImgCount, AudioEnabled, AudioNo)
// and a picture's scale have rules of their own and stay with the reader and
// writer.
namespace tlm::designfields {

using namespace designlist;

template <class Owner> struct TField {
    TLineKey key;
    std::variant<bool Owner::*, int Owner::*, QString Owner::*, VideoPosition Owner::*,
                 LogoEffect Owner::*>
        member;
};

// What a member's line holds: kinds are stored by their codes.
template <class Owner, class Value> constexpr TLineKind kindOf(Value Owner::*)
{
    if constexpr (std::is_same_v<Value, bool>)
        return TLineKind::Flag;
    else if constexpr (std::is_same_v<Value, QString>)
        return TLineKind::Text;
    else
        return TLineKind::Integer;
}

template <class Owner, size_t N> constexpr bool kindsAgree(const TField<Owner> (&fields)[N])
{
    for (const TField<Owner>& field : fields) {
        if (std::visit([](auto member) { return kindOf(member); }, field.member) != field.key.kind)
            return false;
    }
    return true;
}

using M = TDesignModel;

// Screensaver type, video and logo.
inline constexpr TField<M> kHead[] = {
    {kNoneScr, &M::NoneScr},       {kVideoPosX, &M::VideoPosX},
    {kVideoPosY, &M::VideoPosY},   {kHSize, &M::HSize},
    {kVSize, &M::VSize},           {kPos, &M::Pos},
    {kVideoFile, &M::VideoFile},   {kVideoScr, &M::VideoScr},
    {kImageWidth, &M::ImageWidth}, {kImageHeight, &M::ImageHeight},
    {kImageFile, &M::ImageFile},   {kImageScr, &M::ImageScr},
};

inline constexpr TField<M> kMask[] = {
    {kMaskLoaded, &M::MaskLoaded},
    {kMaskFile, &M::MaskFile},
};

inline constexpr TField<M> kEffects[] = {
    {kEffect, &M::Effect},
    {kSpeedFg, &M::SpeedFg},
    {kHStepFg, &M::HStepFg},
    {kVStepFg, &M::VStepFg},
    {kDiaMeterX, &M::DiaMeterX},
    {kDiaMeterY, &M::DiaMeterY},
    {kCircleCenterNo, &M::CircleCenterNo},
    {kCircleCenterEnabled, &M::CircleCenterEnabled},
    {kElipseEnabled, &M::ElipseEnabled},
};

// Keys are stems: the picture's place follows.
inline constexpr TField<BgPicture> kPicture[] = {
    {kBgImgSpeedStem, &BgPicture::BgImgSpeed},
    {kBgImgTrnTimeStem, &BgPicture::BgImgTrnTime},
    {kBgTranstypeStem, &BgPicture::BgTranstype},
    {kBgPosXStem, &BgPicture::BgPosX},
    {kBgPosYStem, &BgPicture::BgPosY},
    {kBgFileNameStem, &BgPicture::BgFileName},
    {kBgTiledStem, &BgPicture::BgTiled},
    {kBgMovedStem, &BgPicture::BgMoved},
    {kBgHVStem, &BgPicture::BgHV},
};

// Keys are stems: the track's place follows.
inline constexpr TField<AudioTrack> kTrack[] = {
    {kAudioFileStem, &AudioTrack::AudioFile},
    {kTimeBetweenTracksStem, &AudioTrack::TimeBetweenTracks},
};

// A key bound to a member of another kind does not compile.
static_assert(kindsAgree(kHead) && kindsAgree(kMask) && kindsAgree(kEffects) &&
              kindsAgree(kPicture) && kindsAgree(kTrack));

// Calls visit(key, value) with each field of `owner` in the list's order;
// `place` (a picture's or track's, in decimal) follows stems.
template <class Owner, size_t N, class Visit>
void forEachField(const TField<std::remove_const_t<Owner>> (&fields)[N], Owner& owner,
                  const QString& place, Visit visit)
{
    for (const auto& field : fields) {
        std::visit([&](auto member) { visit(QLatin1String(field.key) + place, owner.*member); },
                   field.member);
    }
}

} // namespace tlm::designfields
