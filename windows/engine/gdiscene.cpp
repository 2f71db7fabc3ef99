#include "windows/engine/gdiscene.h"

#include "formats/picturebaseline.h"
#include "scenecore/blend.h"
#include "scenecore/pacing.h"
#include "scenecore/placement.h"
#include "scenecore/scaling.h"
#include "windows/common/console.h"
#include "windows/engine/containerfile.h"
#include "windows/engine/wicpicture.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tlm::win {

namespace {

// All pictures of a design together: 32 times a full HD screen.
constexpr long long kPixelBudget = 1ll << 26;

bool decodeEntry(const TContainerFile& file, const scene::TEntryPos& entry, const char* what,
                 std::unique_ptr<TDib>* out, std::wstring* error, long long* budget, int w = 0,
                 int h = 0, bool* hasAlpha = nullptr)
{
    const std::string bytes = file.bytes(entry);
    std::string cause;
    bool alpha = false;
    const bool bmp =
        pictures::sniffPictureKind(reinterpret_cast<const unsigned char*>(bytes.data()),
                                   bytes.size()) == pictures::PictureKind::Bmp;
    // A BMP goes through GDI, other pictures through WIC.
    const bool ok =
        bmp ? decodeBmp(bytes, out, &cause, budget, w, h, hasAlpha != nullptr, &alpha)
            : decodeWicPicture(bytes, out, &cause, budget, w, h, hasAlpha != nullptr, &alpha);
    if (hasAlpha)
        *hasAlpha = alpha;
    if (ok)
        return true;
    *error = L"damaged screensaver container: " + fromLatin1(what) + L" at " +
             std::to_wstring(entry.offset) +
             (bmp ? L" is not a readable BMP picture (" : L" is not a readable picture (") +
             fromLatin1(cause) + L")";
    return false;
}

// Draws the premultiplied `logo` over `frame` at x, y by its alpha.
void blendLogo(TDib& frame, const TDib& logo, int x, int y)
{
    GdiFlush();
    const int x0 = std::max(0, x);
    const int x1 = std::min(frame.width(), x + logo.width());
    const int y0 = std::max(0, y);
    const int y1 = std::min(frame.height(), y + logo.height());
    for (int fy = y0; fy < y1; ++fy) {
        uint32_t* out = frame.row(fy);
        const uint32_t* in = logo.row(fy - y);
        for (int fx = x0; fx < x1; ++fx) {
            const uint32_t s = in[fx - x];
            const unsigned keep = 255u - (s >> 24);
            const uint32_t d = out[fx];
            uint32_t p = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const unsigned c =
                    ((s >> shift) & 0xffu) + (((d >> shift) & 0xffu) * keep + 127u) / 255u;
                p |= uint32_t(c > 255u ? 255u : c) << shift;
            }
            out[fx] = p;
        }
    }
}

// A plain loop: most spans are a wipe front's few pixels, for which a
// string copy's start-up costs more than the copy.
void copySpan(uint32_t* to, const uint32_t* from, int x0, int x1)
{
    for (int x = x0; x < x1; ++x)
        to[x] = from[x];
}

void blackSpan(uint32_t* to, int x0, int x1)
{
    if (x1 > x0)
        std::memset(to + x0, 0, size_t(x1 - x0) * sizeof(uint32_t));
}

} // namespace

bool loadPictures(const TContainerFile& file, TPictures* pictures, std::wstring* error)
{
    const scene::TSceneDesign& d = file.design();
    long long budget = kPixelBudget;
    if (d.configBitmap.present() &&
        !decodeEntry(file, d.configBitmap, "the Config bitmap", &pictures->config, error, &budget))
        return false;
    if (d.logo.present()) {
        // The Image page stretches the logo (and the mask with it) to the
        // chosen size; the engine draws what the page showed.
        const bool sized = d.imageWidth > 0 && d.imageHeight > 0;
        const int w = sized ? d.imageWidth : 0;
        const int h = sized ? d.imageHeight : 0;
        // A logo with an alpha channel is drawn by it, unless a mask is chosen.
        bool* alpha = d.mask.present() ? nullptr : &pictures->logoHasAlpha;
        if (!decodeEntry(file, d.logo, "the logo", &pictures->logo, error, &budget, w, h, alpha))
            return false;
        if (d.mask.present() &&
            !decodeEntry(file, d.mask, "the mask", &pictures->mask, error, &budget,
                         pictures->logo->width(), pictures->logo->height()))
            return false;
    }
    for (size_t i = 0; i < d.backgroundEntries.size(); ++i) {
        std::unique_ptr<TDib> dib;
        const std::string what = "background picture " + std::to_string(i);
        if (!decodeEntry(file, d.backgroundEntries[i], what.c_str(), &dib, error, &budget))
            return false;
        pictures->backgrounds.push_back(std::move(dib));
    }
    return true;
}

void renderLayout(TDib& target, const TDib& source, const scene::TSceneBackground& settings)
{
    const int W = target.width();
    const int H = target.height();
    const int w = source.width();
    const int h = source.height();
    GdiFlush();
    for (int y = 0; y < H; ++y)
        blackSpan(target.row(y), 0, W);
    if (settings.scale != TPictureScale::AsPlaced) {
        const scene::TScaledRect r = scene::scaledPlacement(W, H, w, h, settings.scale);
        scene::drawSmoothScaled(source.row(0), w, h, size_t(w), target.row(0), W, H, size_t(W), r.x,
                                r.y, r.w, r.h);
        return;
    }
    const scene::TPlacement place = scene::placePicture(
        W, H, w, h, {settings.posX, settings.posY, settings.tiled, settings.moved, settings.hv});
    if (!place.tiled) {
        if (place.visible)
            BitBlt(target.dc(), int(place.originX), int(place.originY), w, h, source.dc(), 0, 0,
                   SRCCOPY);
        GdiFlush();
        return;
    }
    for (int y = 0; y < H; ++y) {
        uint32_t* out = target.row(y);
        for (int x = 0; x < W; ++x) {
            const scene::TSource s = scene::tiledSource(place, w, h, x, y);
            out[x] = source.row(s.y)[s.x];
        }
    }
}

TGdiScene::TGdiScene(const scene::TSceneDesign& design, const TPictures& pictures)
    : m_design(design)
    , m_pictures(pictures)
{
    for (const scene::TSceneBackground& b : design.backgrounds) {
        m_slots.push_back(scene::makeSlot(b.transType, b.speedMs, b.holdMs));
        m_transTypes.push_back(b.transType);
    }
    m_path.setMotion({design.effect, design.speedFg, design.hStepFg, design.vStepFg,
                      design.diaMeterX, design.diaMeterY, design.circleCenterEnabled,
                      design.circleCenterNo});
}

bool TGdiScene::resize(int w, int h)
{
    m_w = std::max(1, w);
    m_h = std::max(1, h);
    m_layouts.clear();
    m_haveShown = false;
    m_frame = std::make_unique<TDib>();
    if (!m_frame->create(m_w, m_h)) {
        m_outOfMemory = true;
        return false;
    }
    if (m_pictures.logo)
        m_path.setArea(m_w, m_h, m_pictures.logo->width(), m_pictures.logo->height());
    m_path.reset();
    return true;
}

// Returns the background laid out at the frame's size, building it on first use. The pointer
// survives growth of the vector, which moves only the owners, but not the removal of its entry or
// a resize.
const TDib* TGdiScene::layout(int index)
{
    for (const TLayout& l : m_layouts) {
        if (l.index == index)
            return l.dib.get();
    }
    // A transition needs two layouts; keep one more for the next one.
    if (m_layouts.size() >= 3)
        m_layouts.erase(m_layouts.begin());
    TLayout l;
    l.index = index;
    l.dib = std::make_unique<TDib>();
    // A failed layout is not stored, so the next request tries again.
    if (!l.dib->create(m_w, m_h)) {
        m_outOfMemory = true;
        return nullptr;
    }
    renderLayout(*l.dib, *m_pictures.backgrounds[size_t(index)],
                 m_design.backgrounds[size_t(index)]);
    m_layouts.push_back(std::move(l));
    return m_layouts.back().dib.get();
}

void TGdiScene::drawBackground(const scene::TBackgroundState& st, const RECT& area)
{
    const TDib* to = st.to >= 0 ? layout(st.to) : nullptr;
    const TDib* from = st.from >= 0 ? layout(st.from) : nullptr;
    const int ax0 = int(area.left);
    const int ax1 = int(area.right);
    GdiFlush();
    if (!to) {
        for (int y = area.top; y < area.bottom; ++y)
            blackSpan(m_frame->row(y), ax0, ax1);
        return;
    }
    const int type = m_design.backgrounds[size_t(st.to)].transType;
    if (type == scene::kFade) {
        // The picture before (or black), then the new one over it at the
        // step's weight, blended as the Linux engine blends: the frame is
        // blended whole when the step changes, and between steps only
        // where the logo or the clip moved.
        const uint32_t alpha = scene::fadeAlpha(scene::fadeLevel(st.progress));
        for (int y = area.top; y < area.bottom; ++y)
            scene::blendRow(m_frame->row(y), to->row(y), from ? from->row(y) : nullptr, ax0, ax1,
                            alpha);
        return;
    }
    for (int y = area.top; y < area.bottom; ++y) {
        uint32_t* out = m_frame->row(y);
        const scene::TSpan s = scene::wipeSpan(type, m_w, m_h, st.progress, y);
        const int in0 = std::clamp(s.x0, ax0, ax1);
        const int in1 = std::clamp(s.x1, in0, ax1);
        // Outside the span the previous picture (or black), inside it the new one.
        if (from) {
            copySpan(out, from->row(y), ax0, in0);
            copySpan(out, from->row(y), in1, ax1);
        } else {
            blackSpan(out, ax0, in0);
            blackSpan(out, in1, ax1);
        }
        copySpan(out, to->row(y), in0, in1);
    }
}

RECT TGdiScene::logoRect(int x, int y) const
{
    const TDib* logo = m_pictures.logo.get();
    if (!m_design.imageScr || !logo ||
        !scene::logoOnScreen(x, y, logo->width(), logo->height(), m_w, m_h))
        return {};
    return {std::max(0, x), std::max(0, y), std::min(m_w, x + logo->width()),
            std::min(m_h, y + logo->height())};
}

bool TGdiScene::logoMoves() const
{
    return m_design.imageScr && m_pictures.logo && m_design.speedFg > 0 &&
           (m_design.effect == 1 || m_design.effect == 3);
}

void TGdiScene::drawLogo()
{
    const TDib* logo = m_pictures.logo.get();
    const int w = logo->width();
    const int h = logo->height();
    const int x = m_path.x();
    const int y = m_path.y();
    if (m_pictures.mask) {
        BitBlt(m_frame->dc(), x, y, w, h, m_pictures.mask->dc(), 0, 0, SRCAND);
        BitBlt(m_frame->dc(), x, y, w, h, logo->dc(), 0, 0, SRCPAINT);
    } else if (m_pictures.logoHasAlpha) {
        blendLogo(*m_frame, *logo, x, y);
    } else {
        BitBlt(m_frame->dc(), x, y, w, h, logo->dc(), 0, 0, SRCCOPY);
    }
}

// The pixels of each row that the wipe's front crossed since progress
// `before` (what it covers only grows), a rectangle around them per band of
// rows (a diagonal front crosses little of each band, though all of the
// screen's width in all; a level one only the rows it passed).
void TGdiScene::addWipeChange(const scene::TBackgroundState& st, double before,
                              std::vector<RECT>* parts) const
{
    constexpr int kBandRows = 16;
    const int type = m_design.backgrounds[size_t(st.to)].transType;
    for (int top = 0; top < m_h; top += kBandRows) {
        const int bottom = std::min(m_h, top + kBandRows);
        RECT band = {m_w, bottom, 0, top};
        const auto add = [&band, this](int y, int x0, int x1) {
            if (x1 <= x0)
                return;
            band.left = std::min<LONG>(band.left, std::clamp(x0, 0, m_w));
            band.right = std::max<LONG>(band.right, std::clamp(x1, 0, m_w));
            band.top = std::min<LONG>(band.top, y);
            band.bottom = std::max<LONG>(band.bottom, y + 1);
        };
        for (int y = top; y < bottom; ++y) {
            const scene::TSpan s = scene::wipeSpan(type, m_w, m_h, st.progress, y);
            const scene::TSpan o = scene::wipeSpan(type, m_w, m_h, before, y);
            if (o.empty()) {
                add(y, s.x0, s.x1);
            } else {
                add(y, s.x0, std::min(o.x0, s.x1));
                add(y, std::max(o.x1, s.x0), s.x1);
            }
        }
        if (band.right <= band.left)
            continue;
        // A straight front crosses each band at the same columns: one part.
        RECT* last = parts->empty() ? nullptr : &parts->back();
        if (last && last->bottom == band.top && last->left == band.left &&
            last->right == band.right)
            last->bottom = band.bottom;
        else
            parts->push_back(band);
    }
}

bool TGdiScene::showsVideo() const
{
    return m_design.videoScr;
}

void TGdiScene::setVideoFrame(const BITMAPINFOHEADER* frame)
{
    // Null keeps the frame drawn before.
    if (!frame)
        return;
    if (m_video.isNull() && !m_video.create(videoWidth(), videoHeight())) {
        m_outOfMemory = true;
        return;
    }
    const auto* info = reinterpret_cast<const BITMAPINFO*>(frame);
    // The pixels follow the header and colour table: 8 bits with biClrUsed 0 means 256 entries, so
    // a 40-byte header puts them at 40 + 1024 = 1064.
    const int colours = frame->biBitCount <= 8
                            ? int(frame->biClrUsed ? frame->biClrUsed : 1u << frame->biBitCount)
                            : 0;
    const int masks = frame->biCompression == BI_BITFIELDS ? 3 : 0;
    const char* bits = reinterpret_cast<const char*>(frame) + frame->biSize +
                       size_t(colours + masks) * sizeof(RGBQUAD);
    // A negative height marks top-down rows; the source height passed below must be a positive
    // count.
    const int rows = frame->biHeight < 0 ? -frame->biHeight : frame->biHeight;
    SetStretchBltMode(m_video.dc(), COLORONCOLOR);
    StretchDIBits(m_video.dc(), 0, 0, m_video.width(), m_video.height(), 0, 0, frame->biWidth, rows,
                  bits, info, DIB_RGB_COLORS, SRCCOPY);
    GdiFlush();
    m_haveVideo = true;
    // The counter is part of TShown, so a new video frame alone makes advanceTo compose again.
    ++m_videoFrames;
}

long long TGdiScene::nextChangeMs() const
{
    if (!m_haveShown)
        return m_lastMs;
    long long next = scene::nextBackgroundChangeMs(m_slots, m_transTypes, m_state, m_lastMs);
    if (logoMoves())
        next =
            scene::earlierChange(next, scene::nextLogoStepMs(m_path.ticksDone(), m_design.speedFg));
    return next;
}

bool TGdiScene::advanceTo(long long ms)
{
    m_changed.clear();
    if (!m_frame || m_frame->isNull())
        return false;
    const scene::TBackgroundState st = scene::backgroundState(m_slots, ms);
    const bool fade = st.to >= 0 && m_design.backgrounds[size_t(st.to)].transType == scene::kFade;
    if (m_design.imageScr && m_pictures.logo)
        m_path.advanceTo(ms);
    m_lastMs = ms;
    m_state = st;
    const TShown shown{st.from,    st.to,      fade ? scene::fadeLevel(st.progress) : st.progress,
                       m_path.x(), m_path.y(), m_videoFrames};
    if (m_haveShown && shown == m_shown)
        return false;
    const RECT all = {0, 0, m_w, m_h};
    const scene::TPoint videoAt =
        scene::videoPosition(m_design.pos, m_w, m_h, videoWidth(), videoHeight());
    const RECT videoArea = showsVideo() && m_haveVideo
                               ? RECT{std::max(0, videoAt.x), std::max(0, videoAt.y),
                                      std::min(m_w, videoAt.x + videoWidth()),
                                      std::min(m_h, videoAt.y + videoHeight())}
                               : RECT{};
    // What differs from the frame shown: the whole of it for a new picture
    // or fade step, the strips a wipe's front crossed, where the logo was
    // and is, a new video frame.
    std::vector<RECT>& parts = m_changed;
    const bool sameBackground = m_haveShown && st.from == m_shown.from && st.to == m_shown.to;
    if (!sameBackground || (fade && shown.progress != m_shown.progress) ||
        (!fade && st.to >= 0 && st.progress < m_shown.progress)) {
        parts.push_back(all);
    } else if (!fade && st.to >= 0 && shown.progress != m_shown.progress) {
        addWipeChange(st, m_shown.progress, &parts);
    }
    const RECT logoNow = logoRect(m_path.x(), m_path.y());
    const auto touches = [&parts](const RECT& r) {
        RECT overlap;
        for (const RECT& p : parts) {
            if (IntersectRect(&overlap, &p, &r))
                return true;
        }
        return false;
    };
    if (!m_haveShown || shown.logoX != m_shown.logoX || shown.logoY != m_shown.logoY) {
        const RECT logoBefore = m_haveShown ? logoRect(m_shown.logoX, m_shown.logoY) : RECT{};
        RECT both;
        UnionRect(&both, &logoBefore, &logoNow);
        if (!IsRectEmpty(&both))
            parts.push_back(both);
    } else if (touches(logoNow)) {
        // A logo partly under a redrawn part is drawn again whole (a logo
        // drawn by its alpha cannot be drawn twice over itself).
        parts.push_back(logoNow);
    }
    if (shown.videoFrames != m_shown.videoFrames && !IsRectEmpty(&videoArea))
        parts.push_back(videoArea);
    m_shown = shown;
    m_haveShown = true;
    if (parts.empty())
        return false;
    for (const RECT& p : parts)
        drawBackground(st, p);
    if (touches(logoNow))
        drawLogo();
    if (touches(videoArea))
        BitBlt(m_frame->dc(), videoAt.x, videoAt.y, videoWidth(), videoHeight(), m_video.dc(), 0, 0,
               SRCCOPY);
    GdiFlush();
    return true;
}

} // namespace tlm::win
