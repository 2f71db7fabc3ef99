#include "engine/enginescene.h"

#include "design/designmodel.h"
#include "engine/enginedesign.h"
#include "engine/picturecache.h"
#include "scenecore/blend.h"
#include "scenecore/pacing.h"
#include "scenecore/scaling.h"

#include <QPainter>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>

namespace tlm::engine {

namespace {

constexpr int kBandRows = 16;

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

inline const quint32* row(const QImage& image, int y)
{
    return reinterpret_cast<const quint32*>(image.constScanLine(y));
}

using scene::blendRow;

// Runs fn(top, bottom) over rows [top, bottom) split into bands, on several
// threads when there are enough pixels to be worth it: a full-screen fade
// step then stays well inside a frame.
template <typename F> void forRowBands(int top, int bottom, int width, F fn)
{
    constexpr qint64 kPixelsPerThread = 256 * 1024;
    constexpr unsigned kMaxThreads = 4;
    const int rows = bottom - top;
    const qint64 pixels = qint64(rows) * width;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const int bands = int(std::min<qint64>(
        {qint64(std::min(cores, kMaxThreads)), pixels / kPixelsPerThread, qint64(rows)}));
    if (bands <= 1) {
        fn(top, bottom);
        return;
    }
    std::vector<std::thread> helpers;
    helpers.reserve(size_t(bands - 1));
    const int per = (rows + bands - 1) / bands;
    try {
        for (int b = 1; b < bands; ++b) {
            const int t = top + b * per;
            const int e = std::min(bottom, t + per);
            if (t < e)
                helpers.emplace_back(fn, t, e);
        }
    } catch (const std::system_error&) {
        // No more threads: this one draws the rest.
        const int t = top + int(helpers.size() + 1) * per;
        if (t < bottom)
            fn(t, bottom);
    }
    fn(top, std::min(bottom, top + per));
    for (std::thread& h : helpers)
        h.join();
}

} // namespace

void renderBackgroundLayout(QImage& target, const QImage& picture, const BgPicture& settings)
{
    target.fill(0xff000000u);
    if (picture.isNull())
        return;
    if (settings.BgScale != TPictureScale::AsPlaced) {
        // Scaled as the Windows engine scales it, the margins left black.
        const scene::TScaledRect r = scene::scaledPlacement(
            target.width(), target.height(), picture.width(), picture.height(), settings.BgScale);
        const QImage source = picture.format() == QImage::Format_RGB32
                                  ? picture
                                  : picture.convertToFormat(QImage::Format_RGB32);
        if (source.isNull())
            return;
        scene::drawSmoothScaled(
            reinterpret_cast<const uint32_t*>(source.constBits()), source.width(), source.height(),
            size_t(source.bytesPerLine() / 4), reinterpret_cast<uint32_t*>(target.bits()),
            target.width(), target.height(), size_t(target.bytesPerLine() / 4), r.x, r.y, r.w, r.h);
        return;
    }
    QPainter p(&target);
    const scene::TPlacement place = scene::placePicture(
        target.width(), target.height(), picture.width(), picture.height(),
        {settings.BgPosX, settings.BgPosY, settings.BgTiled, settings.BgMoved, settings.BgHV});
    if (!place.tiled) {
        // A picture decoded only in part is that part of the whole, which
        // lies at the picture's offset from its corner; that part is on the
        // screen or it would not have been decoded.
        const QPoint at = picture.offset();
        if (place.visible || !at.isNull())
            p.drawImage(int(place.originX + at.x()), int(place.originY + at.y()), picture);
        return;
    }
    const int w = picture.width();
    const int h = picture.height();
    // One period of the pattern: a brick layout repeats after two rows (or
    // two columns), the second shifted by half a tile.
    QImage tile;
    if (place.brick == scene::TBrick::Rows) {
        tile = QImage(w, 2 * h, QImage::Format_RGB32);
        QPainter t(&tile);
        t.drawImage(0, 0, picture);
        t.drawImage(scene::brickShift(w), h, picture);
        t.drawImage(scene::brickShift(w) - w, h, picture);
    } else if (place.brick == scene::TBrick::Columns) {
        tile = QImage(2 * w, h, QImage::Format_RGB32);
        QPainter t(&tile);
        t.drawImage(0, 0, picture);
        t.drawImage(w, scene::brickShift(h), picture);
        t.drawImage(w, scene::brickShift(h) - h, picture);
    } else {
        tile = picture;
    }
    QBrush brush(tile);
    brush.setTransform(QTransform::fromTranslate(place.phaseX, place.phaseY));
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
        m_transTypes.push_back(b.BgTranstype);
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
    if (m_design.backgrounds)
        m_design.backgrounds->setScreen(this, m_size);
    // A target of another size is no longer the window's: until the window
    // gives its new one, the frame is the scene's own.
    if (!m_frame.wraps() || m_frame.width() != m_size.width() ||
        m_frame.height() != m_size.height())
        m_frame.setSize(m_size.width(), m_size.height());
    m_layouts.clear();
    // The next picture is laid out again at the new size.
    abandonAhead();
    m_heldFor = -2;
    m_aheadDue = false;
    m_full = true;
    m_haveState = false;
    m_path.reset();
}

bool TEngineScene::setTarget(QImage& image)
{
    const bool same = m_frame.wraps() && m_frame.image().constBits() == image.constBits();
    // The image's own size, not the scene's, is what may be drawn into.
    if (image.size() != m_size)
        resize(image.size());
    if (image.size() != m_size || image.depth() != 32) {
        dropTarget();
        return false;
    }
    m_frame.wrap(image.bits(), image.width(), image.height(), image.bytesPerLine());
    if (!same)
        m_full = true;
    return true;
}

void TEngineScene::dropTarget()
{
    if (!m_frame.wraps())
        return;
    m_frame.setSize(m_size.width(), m_size.height());
    m_full = true;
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
    // A picture laid out is drawn from its layout: its decoded pixels are
    // let go (a resize decodes it again).
    auto unlaid = [this](int index) {
        const bool laid = std::any_of(m_layouts.begin(), m_layouts.end(),
                                      [index](const TLayout& l) { return l.index == index; });
        return laid ? -1 : index;
    };
    if (to == m_heldFor) {
        // The frame after a change lets go of the picture gone out and starts
        // the work ahead, leaving the change's own frame to draw; a
        // snapshot's one frame starts none.
        if (m_aheadDue) {
            m_aheadDue = false;
            cache.keep(this, held({unlaid(to), next}));
            layOutAhead(next);
        }
        return;
    }
    m_heldFor = to;
    // The layout made ahead for `to` is taken before the next one starts.
    if (to >= 0)
        layout(to);
    cache.keep(this, held({unlaid(from), unlaid(to), next}));
    m_aheadDue = true;
}

void TEngineScene::dropUnusedLayouts()
{
    const int from = m_state.progress < 1 ? m_state.from : -1;
    const int to = m_state.to;
    m_layouts.erase(
        std::remove_if(m_layouts.begin(), m_layouts.end(),
                       [from, to](const TLayout& l) { return l.index != from && l.index != to; }),
        m_layouts.end());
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
    // A transition that is over shows none of the picture it took away.
    const QImage from = st.from >= 0 && st.progress < 1 ? layout(st.from) : QImage();
    if (type == kFade) {
        // The first picture fades in over black.
        const quint32 a = m_fadeAlpha;
        auto blend = [&, a](int top, int bottom) {
            for (int y = top; y < bottom; ++y)
                blendRow(frameRow(y), row(to, y), from.isNull() ? nullptr : row(from, y), x0, x1,
                         a);
        };
        forRowBands(r.top(), r.bottom() + 1, x1 - x0, blend);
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
    dropUnusedLayouts();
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
        // A full-screen blend is only done when the step changes.
        const int level = fadeLevel(st.progress);
        if (same && level == m_fadeLevel)
            return {};
        m_fadeLevel = level;
        m_fadeAlpha = fadeAlpha(level);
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

void TEngineScene::stepLogo(qint64 ms)
{
    const TDesignModel& m = m_design.model;
    m_path.setMotion({int(m.Effect), m.SpeedFg, m.HStepFg, m.VStepFg, m.DiaMeterX, m.DiaMeterY,
                      m.CircleCenterEnabled, m.CircleCenterNo});
    m_path.setArea(m_size.width(), m_size.height(), m_design.logo.width(), m_design.logo.height());
    m_path.advanceTo(ms);
}

QRect TEngineScene::logoRect() const
{
    if (!m_design.model.ImageScr || m_design.logo.isEmpty() || !m_path.placed())
        return {};
    // A logo wholly off the screen draws nothing.
    const int w = m_design.logo.width();
    const int h = m_design.logo.height();
    if (!scene::logoOnScreen(m_path.x(), m_path.y(), w, h, m_size.width(), m_size.height()))
        return {};
    return QRect(m_path.x(), m_path.y(), w, h);
}

bool TEngineScene::showsVideo() const
{
    return m_design.model.VideoScr;
}

QRect TEngineScene::videoRect() const
{
    const TDesignModel& m = m_design.model;
    const QSize size(videoSide(m.HSize), videoSide(m.VSize));
    return QRect(videoPosition(int(m.Pos), m_size, size), size);
}

void TEngineScene::setVideoFrame(const QImage& frame)
{
    const QSize size = videoRect().size();
    m_video = frame.size() == size ? frame : frame.scaled(size);
    m_video = m_video.convertToFormat(QImage::Format_RGB32);
    m_videoDirty = true;
    if (m_videoListener)
        m_videoListener();
}

void TEngineScene::overlayLogo(const QRect& logo)
{
    const QImage& picture = m_design.logo.bitmap();
    const QImage& mask = m_design.mask.bitmap();
    const bool masked = m_design.hasMask && !m_design.mask.isEmpty();
    if (picture.format() != QImage::Format_RGB32 ||
        (masked && mask.format() != QImage::Format_RGB32)) {
        drawLogoOverlay(m_frame, m_design.logo, m_design.mask, m_design.hasMask, logo.x(), logo.y(),
                        logo.width(), logo.height());
        return;
    }
    // The overlay's raster operations straight on the rows, as the painter
    // would do them ((frame AND mask) OR logo, or a copy of the logo), but
    // without its handing small rectangles out to helper threads at every
    // step of the logo.
    const QRect screen(QPoint(0, 0), m_size);
    auto pass = [&](const QImage& source, auto op) {
        const QRect area =
            QRect(logo.topLeft(), source.size()).intersected(logo).intersected(screen);
        for (int y = area.top(); y <= area.bottom(); ++y) {
            quint32* out = frameRow(y);
            const quint32* in = row(source, y - logo.y());
            for (int x = area.left(); x <= area.right(); ++x)
                out[x] = op(out[x], in[x - logo.x()]);
        }
    };
    if (masked) {
        pass(mask, [](quint32 d, quint32 s) { return d & s; });
        pass(picture, [](quint32 d, quint32 s) { return d | s; });
    } else {
        pass(picture, [](quint32, quint32 s) { return s; });
    }
}

bool TEngineScene::logoMoves() const
{
    const TDesignModel& m = m_design.model;
    return m.ImageScr && !m_design.logo.isEmpty() && m.SpeedFg > 0 &&
           (m.Effect == LogoEffect::Floating || m.Effect == LogoEffect::Circle);
}

qint64 TEngineScene::nextBackgroundChangeMs() const
{
    if (!m_haveState)
        return kNoChange;
    return scene::nextBackgroundChangeMs(m_slots, m_transTypes, m_state, m_lastMs);
}

qint64 TEngineScene::nextChangeMs() const
{
    if (m_full || m_videoDirty)
        return m_lastMs;
    qint64 next = nextBackgroundChangeMs();
    if (logoMoves()) {
        next = scene::earlierChange(
            next, scene::nextLogoStepMs(m_path.ticksDone(), m_design.model.SpeedFg));
    }
    return next;
}

QRegion TEngineScene::redraw(const QRegion& region)
{
    if (m_full || !m_haveState)
        return advanceTo(m_lastMs);
    const QRegion area = region & QRect(QPoint(0, 0), m_size);
    for (const QRect& r : area)
        drawBackground(r);
    if (area.intersects(m_drawnLogo)) {
        drawBackground(m_drawnLogo);
        overlayLogo(m_drawnLogo);
    }
    if (showsVideo() && !m_video.isNull()) {
        const QRect video = videoRect();
        for (const QRect& r : area& video)
            m_frame.copyRect(r, m_video, r.topLeft() - video.topLeft(), TCopyMode::SrcCopy);
    }
    return area;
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
    m_lastMs = ms;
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
        overlayLogo(logo);
        dirty += logo;
    }
    m_drawnLogo = logo;
    if (!video.isEmpty() && (m_videoDirty || full)) {
        m_frame.copyRect(video, m_video, QPoint(0, 0), TCopyMode::SrcCopy);
        dirty += video;
    } else if (!video.isEmpty()) {
        // The same clip frame goes back only where the background or the
        // logo was drawn over it (a wipe's strip, the logo passing under).
        for (const QRect& r : dirty& video)
            m_frame.copyRect(r, m_video, r.topLeft() - video.topLeft(), TCopyMode::SrcCopy);
    }
    m_videoDirty = false;
    return dirty & all;
}

} // namespace tlm::engine
