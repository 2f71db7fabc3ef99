#include "media/clipprobe.h"

#include "media/gstsupport.h"
#include "platform/errors.h"
#include "platform/regularfile.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <gst/pbutils/pbutils.h>

#include <cstring>

namespace tlm {

namespace {

// A damaged file must not keep a build waiting.
constexpr GstClockTime kProbeTimeout = 20 * GST_SECOND;

clip::Container containerOfCaps(const char* name)
{
    using clip::Container;
    if (!name)
        return Container::Unknown;
    if (!std::strcmp(name, "video/x-msvideo"))
        return Container::Avi;
    if (!std::strcmp(name, "video/webm"))
        return Container::WebM;
    if (!std::strcmp(name, "video/x-matroska"))
        return Container::Matroska;
    if (!std::strcmp(name, "application/ogg"))
        return Container::Ogg;
    if (!std::strcmp(name, "video/quicktime"))
        return Container::QuickTime;
    if (!std::strcmp(name, "video/mpegts"))
        return Container::MpegTs;
    return Container::Unknown;
}

int rotationOfTags(const GstTagList* tags)
{
    gchar* orientation = nullptr;
    if (!tags || !gst_tag_list_get_string(tags, GST_TAG_IMAGE_ORIENTATION, &orientation))
        return 0;
    int rotation = 0;
    if (!std::strcmp(orientation, "rotate-90"))
        rotation = 90;
    else if (!std::strcmp(orientation, "rotate-180"))
        rotation = 180;
    else if (!std::strcmp(orientation, "rotate-270"))
        rotation = 270;
    g_free(orientation);
    return rotation;
}

QString capsNameOf(GstDiscovererStreamInfo* info)
{
    g_autoptr(GstCaps) caps = gst_discoverer_stream_info_get_caps(info);
    if (!caps || gst_caps_is_empty(caps))
        return {};
    return QString::fromUtf8(gst_structure_get_name(gst_caps_get_structure(caps, 0)));
}

} // namespace

clip::Codec codecOfCaps(const char* name, int mpegVersion)
{
    using clip::Codec;
    if (!name)
        return Codec::Unknown;
    if (!std::strcmp(name, "video/x-raw"))
        return Codec::Raw;
    if (!std::strcmp(name, "image/jpeg"))
        return Codec::Mjpeg;
    if (!std::strcmp(name, "video/x-vp8"))
        return Codec::Vp8;
    if (!std::strcmp(name, "video/x-vp9"))
        return Codec::Vp9;
    if (!std::strcmp(name, "video/x-theora"))
        return Codec::Theora;
    if (!std::strcmp(name, "video/x-h264"))
        return Codec::H264;
    if (!std::strcmp(name, "video/x-h265"))
        return Codec::Hevc;
    if (!std::strcmp(name, "video/x-av1"))
        return Codec::Av1;
    if (!std::strcmp(name, "video/mpeg") && mpegVersion == 4)
        return Codec::Mpeg4Part2;
    if (!std::strcmp(name, "video/x-divx") || !std::strcmp(name, "video/x-xvid"))
        return Codec::Mpeg4Part2;
    return Codec::Unknown;
}

clip::ClipFacts probeClip(const QString& path)
{
    QFile file;
    QString why;
    if (!openRegularFile(file, path, &why))
        throw TError(QStringLiteral("%1: the clip cannot be read (%2)").arg(path, why));
    const QByteArray head = file.read(clip::kSniffBytes * 4);
    file.close();

    ensureGstreamer();
    g_autoptr(GError) error = nullptr;
    g_autoptr(GstDiscoverer) discoverer = gst_discoverer_new(kProbeTimeout, &error);
    if (!discoverer)
        throw TError(QStringLiteral("%1: the clip cannot be read (%2)")
                         .arg(path, QString::fromUtf8(error ? error->message : "no discoverer")));
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded();
    g_autoptr(GstDiscovererInfo) info =
        gst_discoverer_discover_uri(discoverer, uri.constData(), &error);
    const GstDiscovererResult result =
        info ? gst_discoverer_info_get_result(info) : GST_DISCOVERER_ERROR;
    // A missing decoder is no fault here: the stream's caps are known.
    if (result != GST_DISCOVERER_OK && result != GST_DISCOVERER_MISSING_PLUGINS) {
        QString cause = result == GST_DISCOVERER_TIMEOUT
                            ? QStringLiteral("reading it took too long")
                        : error ? QString::fromUtf8(error->message)
                                : QStringLiteral("it is damaged");
        throw TError(QStringLiteral("%1: the clip cannot be read (%2)").arg(path, cause));
    }
    g_autolist(GstDiscovererStreamInfo) videos = gst_discoverer_info_get_video_streams(info);
    if (!videos)
        throw TError(QStringLiteral("%1: the clip cannot be read (it holds no video)").arg(path));
    auto* video = GST_DISCOVERER_VIDEO_INFO(videos->data);

    clip::ClipFacts facts;
    facts.container =
        clip::containerOf(reinterpret_cast<const unsigned char*>(head.constData()), head.size());
    if (facts.container == clip::Container::Unknown) {
        g_autoptr(GstDiscovererStreamInfo) top = gst_discoverer_info_get_stream_info(info);
        if (top && GST_IS_DISCOVERER_CONTAINER_INFO(top))
            facts.container = containerOfCaps(capsNameOf(top).toUtf8().constData());
    }
    {
        g_autoptr(GstCaps) caps =
            gst_discoverer_stream_info_get_caps(GST_DISCOVERER_STREAM_INFO(video));
        if (caps && !gst_caps_is_empty(caps)) {
            const GstStructure* s = gst_caps_get_structure(caps, 0);
            int mpegVersion = 0;
            gst_structure_get_int(s, "mpegversion", &mpegVersion);
            facts.codec = codecOfCaps(gst_structure_get_name(s), mpegVersion);
        }
    }
    g_autolist(GstDiscovererStreamInfo) sounds = gst_discoverer_info_get_audio_streams(info);
    facts.soundTrack = sounds != nullptr;
    facts.width = int(gst_discoverer_video_info_get_width(video));
    facts.height = int(gst_discoverer_video_info_get_height(video));
    facts.rotation =
        rotationOfTags(gst_discoverer_stream_info_get_tags(GST_DISCOVERER_STREAM_INFO(video)));
    if (facts.width <= 0 || facts.height <= 0)
        throw TError(
            QStringLiteral("%1: the clip cannot be read (its frame size is unknown)").arg(path));
    return facts;
}

} // namespace tlm
