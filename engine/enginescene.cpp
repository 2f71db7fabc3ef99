#include "engine/enginescene.h"

#include "design/designmodel.h"
#include "engine/enginedesign.h"
#include "engine/picturecache.h"

#include <QPainter>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <system_error>

namespace tlm::engine {

namespace {

constexpr int kBandRows = 16;
constexpr int kFadeSteps = 128;

// Copies columns [x0, x1) of a row.
inline void copySpan(quint32* to, const quint32* from, int x0, int x1)
{
    if (x1 > x0)
        std::memcpy(to + x0, from + x0, size_t(x1 - x0) * sizeof(quint32));
}

inline void fillSpan(quint32* to, int x0, int x1)
{
    for (int x = x0; x < x1; ++x)
        to[x] = 0xff000000u;
}

// Truncation toward zero, held inside int (a path's far point need not fit).
int truncSaturated(long double v)
{
    return int(std::clamp(v, static_cast<long double>(INT_MIN), static_cast<long double>(INT_MAX)));
}

inline const quint32* row(const QImage& image, int y)
{
    return reinterpret_cast<const quint32*>(image.constScanLine(y));
}

} // namespace

void renderBackgroundLayout(QImage& target, const QImage& picture, const BgPicture& settings)
{
    target.fill(0xff000000u);
    if (picture.isNull())
        return;
    QPainter p(&target);
    // Twice a stored offset need not fit in an int.
    const qint64 ox = 2 * qint64(settings.BgPosX);
    const qint64 oy = 2 * qint64(settings.BgPosY);
    if (!settings.BgTiled) {
        if (ox < target.width() && oy < target.height() && ox + picture.width() > 0 &&
            oy + picture.height() > 0)
            p.drawImage(int(ox), int(oy), picture);
        return;
    }
    const int w = picture.width();
    const int h = picture.height();
    // One period of the pattern: a brick layout repeats after two rows (or
    // two columns), the second shifted by half a tile.
    QImage tile;
    if (settings.BgMoved && settings.BgHV) {
        tile = QImage(w, 2 * h, QImage::Format_RGB32);
        QPainter t(&tile);
        t.drawImage(0, 0, picture);
        t.drawImage(w / 2, h, picture);
        t.drawImage(w / 2 - w, h, picture);
    } else if (settings.BgMoved) {
        tile = QImage(2 * w, h, QImage::Format_RGB32);
        QPainter t(&tile);
        t.drawImage(0, 0, picture);
        t.drawImage(w, h / 2, picture);
        t.drawImage(w, h / 2 - h, picture);
    } else {
        tile = picture;
    }
    // The pattern repeats with the tile, so the offset counts only modulo it.
    auto phase = [](qint64 offset, int period) { return int((offset % period + period) % period); };
    QBrush brush(tile);
    brush.setTransform(
        QTransform::fromTranslate(phase(ox, tile.width()), phase(oy, tile.height())));
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(target.rect(), brush);
}

TEngineScene::TEngineScene(const TEngineDesign& design, QSize size)
    : m_design(design)
{
    const TDesignModel& m = design.model;
    for (size_t i = 0; i < size_t(backgroundCount(design)); ++i) {
        const BgPicture& b = m.Bg[i];
        m_slots.push_back(makeSlot(b.BgTranstype, b.BgImgSpeed, b.BgImgTrnTime));
    }
    resize(size);
    // The first picture comes in at the start: its decode begins while the
    // window is being shown.
    if (m_design.backgrounds)
        m_design.backgrounds->decodeAhead(0);
}

TEngineScene::~TEngineScene()
{
    // A worker lays out into memory of its own, from a picture the cache
    // keeps alive: let it finish before the cache lets go.
    abandonAhead();
    for (std::future<QImage>& f : m_abandoned)
        f.wait();
    if (m_design.backgrounds)
        m_design.backgrounds->release(this);
}

void TEngineScene::resize(QSize size)
{
    const QSize wanted = size.expandedTo(QSize(1, 1));
    if (wanted == m_size && m_frame.width() > 0)
        return;
    m_size = wanted;
    m_frame.setSize(m_size.width(), m_size.height());
    m_layouts.clear();
    // The next picture is laid out again at the new size.
    abandonAhead();
    m_heldFor = -2;
    m_aheadDue = false;
    m_full = true;
    m_haveState = false;
    m_logoPlaced = false;
}

quint32* TEngineScene::frameRow(int y)
{
    // The frame's painter draws straight into the same buffer; rows written
    // here are seen by the next overlay and by every copy taken from it.
    return reinterpret_cast<quint32*>(const_cast<uchar*>(m_frame.image().constScanLine(y)));
}

QImage TEngineScene::layout(int index)
{
    for (const TLayout& l : m_layouts) {
        if (l.index == index)
            return l.image;
    }
    // A transition needs two layouts; the next one is made ahead.
    if (m_layouts.size() >= 2)
        m_layouts.erase(m_layouts.begin());
    TLayout l;
    l.index = index;
    if (m_ahead.image.valid() && m_ahead.index == index && m_ahead.size == m_size) {
        l.image = m_ahead.image.get();
        m_ahead.index = -1;
        // Held on from the decode ahead (or its failure noted).
        m_design.backgrounds->picture(index);
    } else {
        l.image = QImage(m_size, QImage::Format_RGB32);
        // One reached by a jump or needed again after a resize is decoded now.
        if (!l.image.isNull())
            renderBackgroundLayout(l.image, m_design.backgrounds->picture(index),
                                   m_design.model.Bg[size_t(index)]);
    }
    if (l.image.isNull()) {
        m_outOfMemory = true;
        return {};
    }
    m_layouts.push_back(std::move(l));
    return m_layouts.back().image;
}

void TEngineScene::holdPictures(int from, int to)
{
    if (!m_design.backgrounds)
        return;
    TPictureCache& cache = *m_design.backgrounds;
    const int n = cache.count();
    const int next = to >= 0 && n > 1 ? (to + 1) % n : -1;
    auto held = [](std::initializer_list<int> pictures) {
        std::vector<int> kept;
        for (int i : pictures) {
            if (i >= 0)
                kept.push_back(i);
        }
        return kept;
    };
    if (to == m_heldFor) {
        // The frame after a change lets go of the picture gone out and starts
        // the work ahead, leaving the change's own frame to draw; a
        // snapshot's one frame starts none.
        if (m_aheadDue) {
            m_aheadDue = false;
            cache.keep(this, held({to, next}));
            layOutAhead(next);
        }
        return;
    }
    m_heldFor = to;
    cache.keep(this, held({from, to, next}));
    // The layout made ahead for `to` is taken before the next one starts.
    if (to >= 0)
        layout(to);
    m_aheadDue = true;
}

void TEngineScene::layOutAhead(int index)
{
    if (m_ahead.index == index && m_ahead.size == m_size)
        return;
    abandonAhead();
    const auto laid = std::find_if(m_layouts.begin(), m_layouts.end(),
                                   [index](const TLayout& l) { return l.index == index; });
    if (index < 0 || laid != m_layouts.end())
        return;
    std::shared_future<TDecodedPicture> picture = m_design.backgrounds->ahead(index);
    if (!picture.valid())
        return;
    const BgPicture settings = m_design.model.Bg[size_t(index)];
    const QSize size = m_size;
    try {
        m_ahead.image = std::async(std::launch::async, [picture, settings, size] {
            QImage image(size, QImage::Format_RGB32);
            if (!image.isNull())
                renderBackgroundLayout(image, picture.get().image, settings);
            return image;
        });
        m_ahead.index = index;
        m_ahead.size = size;
    } catch (const std::system_error&) {
        // No thread to spare: laid out when it is drawn.
    }
}

void TEngineScene::abandonAhead()
{
    // Waiting here would hold up a frame.
    if (m_ahead.image.valid())
        m_abandoned.push_back(std::move(m_ahead.image));
    m_ahead.index = -1;
    m_abandoned.erase(std::remove_if(m_abandoned.begin(), m_abandoned.end(),
                                     [](const std::future<QImage>& f) {
                                         return f.wait_for(std::chrono::seconds(0)) ==
                                                std::future_status::ready;
                                     }),
                      m_abandoned.end());
}

void TEngineScene::drawBackground(const QRect& area)
{
    const QRect r = area.intersected(QRect(QPoint(0, 0), m_size));
    if (r.isEmpty())
        return;
    const TBackgroundState& st = m_state;
    const int x0 = r.left();
    const int x1 = r.right() + 1;
    const QImage to = st.to >= 0 ? layout(st.to) : QImage();
    if (to.isNull()) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            fillSpan(frameRow(y), x0, x1);
        return;
    }
    const int w = m_size.width();
    const int h = m_size.height();
    const int type = m_design.model.Bg[size_t(st.to)].BgTranstype;
    const QImage from = st.from >= 0 ? layout(st.from) : QImage();
    if (type == kFade) {
        // from + (to - from) x a / 256, two channels at a time; the first
        // picture fades in over black.
        const quint32 a = m_fadeAlpha;
        const quint32 na = 256 - a;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            quint32* __restrict out = frameRow(y);
            const quint32* __restrict in = row(to, y);
            const quint32* __restrict under = from.isNull() ? nullptr : row(from, y);
            if (!under) {
                for (int x = x0; x < x1; ++x) {
                    const quint32 s1 = in[x];
                    out[x] = 0xff000000u | ((((s1 & 0xff00ffu) * a) >> 8) & 0xff00ffu) |
                             ((((s1 & 0x00ff00u) * a) >> 8) & 0x00ff00u);
                }
                continue;
            }
            for (int x = x0; x < x1; ++x) {
                const quint32 s0 = under[x];
                const quint32 s1 = in[x];
                const quint32 rb =
                    (((s0 & 0xff00ffu) * na + (s1 & 0xff00ffu) * a) >> 8) & 0xff00ffu;
                const quint32 g = (((s0 & 0x00ff00u) * na + (s1 & 0x00ff00u) * a) >> 8) & 0x00ff00u;
                out[x] = 0xff000000u | rb | g;
            }
        }
        return;
    }
    for (int y = r.top(); y <= r.bottom(); ++y) {
        quint32* out = frameRow(y);
        const TSpan s = wipeSpan(type, w, h, st.progress, y);
        const int in0 = std::clamp(s.x0, x0, x1);
        const int in1 = std::clamp(s.x1, in0, x1);
        // Outside the span the previous picture (or black), inside it the new one.
        if (from.isNull()) {
            fillSpan(out, x0, in0);
            fillSpan(out, in1, x1);
        } else {
            copySpan(out, row(from, y), x0, in0);
            copySpan(out, row(from, y), in1, x1);
        }
        copySpan(out, row(to, y), in0, in1);
    }
}

QRegion TEngineScene::updateBackground(qint64 ms)
{
    const QRect all(QPoint(0, 0), m_size);
    const TBackgroundState st = tlm::engine::backgroundState(m_slots, ms);
    const bool same = m_haveState && !m_full && st.from == m_state.from && st.to == m_state.to &&
                      st.progress >= m_state.progress;
    const TBackgroundState last = m_state;
    m_state = st;
    m_haveState = true;
    holdPictures(st.from, st.to);
    if (st.to < 0 || (same && st.progress == last.progress)) {
        if (!m_full)
            return {};
        drawBackground(all);
        return all;
    }

    const int w = m_size.width();
    const int h = m_size.height();
    const int type = m_design.model.Bg[size_t(st.to)].BgTranstype;
    if (type == kFade) {
        // 128 steps: each moves a channel by at most 2 of 255, too little to
        // see, and a full-screen blend is only done when the step changes.
        const int level = int(st.progress * kFadeSteps + 0.5);
        if (same && level == m_fadeLevel)
            return {};
        m_fadeLevel = level;
        m_fadeAlpha = quint32(level * 256 / kFadeSteps);
        drawBackground(all);
        return all;
    }
    if (!same) {
        drawBackground(all);
        return all;
    }
    // Continuing the same transition: only the strip the front crossed.
    const QImage to = layout(st.to);
    if (to.isNull())
        return {};
    QRegion dirty;
    std::vector<QRect> bands;
    for (int top = 0; top < h; top += kBandRows) {
        int minX = w;
        int maxX = 0;
        const int bottom = std::min(h, top + kBandRows);
        for (int y = top; y < bottom; ++y) {
            const TSpan s = wipeSpan(type, w, h, st.progress, y);
            const TSpan o = wipeSpan(type, w, h, last.progress, y);
            auto piece = [&](int x0, int x1) {
                if (x1 <= x0)
                    return;
                copySpan(frameRow(y), row(to, y), x0, x1);
                minX = std::min(minX, x0);
                maxX = std::max(maxX, x1);
            };
            if (o.empty()) {
                piece(s.x0, s.x1);
            } else {
                piece(s.x0, std::min(o.x0, s.x1));
                piece(std::max(o.x1, s.x0), s.x1);
            }
        }
        if (maxX > minX)
            bands.emplace_back(minX, top, maxX - minX, bottom - top);
    }
    if (!bands.empty())
        dirty.setRects(bands.data(), int(bands.size()));
    return dirty;
}

void TEngineScene::placeLogo()
{
    const TDesignModel& m = m_design.model;
    const int w = m_design.logo.width();
    const int h = m_design.logo.height();
    const int W = m_size.width();
    const int H = m_size.height();
    m_ticksDone = 0;
    m_logoPlaced = true;
    if (m.Effect == LogoEffect::Floating) {
        // The preview's start: the top-left corner, moving right and down.
        m_logoX = 0;
        m_logoY = 0;
        m_velocityX = normalisedStep(m.HStepFg);
        m_velocityY = normalisedStep(m.VStepFg);
    } else if (m.Effect == LogoEffect::Circle) {
        m_circle = TCircleState{0, float(m.DiaMeterX), float(m.DiaMeterY)};
        // The path's first point (0 degrees on the outer ring), rather than
        // the corner a preview shows before its first tick.
        m_logoX = truncSaturated(static_cast<long double>(m_circle.radiusX) + centredOffset(W, w));
        m_logoY = centredOffset(H, h);
    } else {
        m_logoX = centredOffset(W, w);
        m_logoY = centredOffset(H, h);
    }
}

void TEngineScene::stepLogo(qint64 ms)
{
    const TDesignModel& m = m_design.model;
    if (!m_logoPlaced)
        placeLogo();
    if (m.Effect != LogoEffect::Floating && m.Effect != LogoEffect::Circle)
        return;
    // A speed of 0 keeps a timer from running: the logo stays.
    const qint64 ticks = m.SpeedFg > 0 ? std::max<qint64>(0, ms) / m.SpeedFg : 0;
    if (ticks < m_ticksDone)
        placeLogo();
    const int w = m_design.logo.width();
    const int h = m_design.logo.height();
    const int W = m_size.width();
    const int H = m_size.height();
    const TCircleParams params{m.DiaMeterX, m.DiaMeterY, m.CircleCenterEnabled, m.CircleCenterNo};
    for (; m_ticksDone < ticks; ++m_ticksDone) {
        if (m.Effect == LogoEffect::Floating) {
            floatAxisStep(m_logoX, m_velocityX, W - w);
            floatAxisStep(m_logoY, m_velocityY, H - h);
        } else {
            int x = m_logoX;
            int y = m_logoY;
            if (circleStep(m_circle, params, W, H, w, h, x, y)) {
                m_logoX = x;
                m_logoY = y;
            }
        }
    }
}

QRect TEngineScene::logoRect() const
{
    if (!m_design.model.ImageScr || m_design.logo.isEmpty() || !m_logoPlaced)
        return {};
    // A logo wholly off the screen draws nothing; one that touches it lies
    // near enough for its rectangle's edges to fit in an int.
    const int w = m_design.logo.width();
    const int h = m_design.logo.height();
    if (m_logoX >= m_size.width() || m_logoY >= m_size.height() || qint64(m_logoX) + w <= 0 ||
        qint64(m_logoY) + h <= 0)
        return {};
    return QRect(m_logoX, m_logoY, w, h);
}

bool TEngineScene::showsVideo() const
{
    return m_design.model.VideoScr;
}

QRect TEngineScene::videoRect() const
{
    const TDesignModel& m = m_design.model;
    // The designer offers at most 700 x 700; a container asking for more is
    // held to a size whose frames still fit in memory.
    constexpr int kMaxVideoSide = 4096;
    const QSize size(std::clamp(m.HSize, 1, kMaxVideoSide), std::clamp(m.VSize, 1, kMaxVideoSide));
    return QRect(videoPosition(int(m.Pos), m_size, size), size);
}

void TEngineScene::setVideoFrame(const QImage& frame)
{
    const QSize size = videoRect().size();
    m_video = frame.size() == size ? frame : frame.scaled(size);
    m_video = m_video.convertToFormat(QImage::Format_RGB32);
    m_videoDirty = true;
}

QRegion TEngineScene::advanceTo(qint64 ms)
{
    const QRect all(QPoint(0, 0), m_size);
    if (m_frame.image().isNull()) {
        m_outOfMemory = true;
        return {};
    }
    // The background goes straight into the frame: all of it, or the strip
    // a wipe's front crossed.
    QRegion dirty = updateBackground(ms);
    const bool full = m_full;
    m_full = false;

    const QRect oldLogo = m_drawnLogo;
    if (m_design.model.ImageScr && !m_design.logo.isEmpty())
        stepLogo(ms);
    const QRect logo = logoRect();
    const bool logoMoved = logo != oldLogo;
    const QRect video = showsVideo() && !m_video.isNull() ? videoRect() : QRect();
    // Where the logo was, the background comes back.
    if (logoMoved && !full) {
        drawBackground(oldLogo);
        dirty += oldLogo;
    }
    // The logo is drawn whole over fresh background where it moved to or
    // where the background changed under it.
    const bool drawLogo = !logo.isEmpty() && (full || logoMoved || dirty.intersects(logo));
    if (drawLogo) {
        if (!full)
            drawBackground(logo);
        drawLogoOverlay(m_frame, m_design.logo, m_design.mask, m_design.hasMask, logo.x(), logo.y(),
                        logo.width(), logo.height());
        dirty += logo;
    }
    m_drawnLogo = logo;
    if (!video.isEmpty() && (m_videoDirty || full || dirty.intersects(video))) {
        m_frame.copyRect(video, m_video, QPoint(0, 0), TCopyMode::SrcCopy);
        dirty += video;
    }
    m_videoDirty = false;
    return dirty & all;
}

} // namespace tlm::engine
