// TBmpFile's pixels as an image: apart from its headers' reader, so that
// what checks a BMP from its headers links no Qt Gui.
#include "design/bmpfile.h"

#include "design/bmpcompression.h"
#include "scenecore/bitfields.h"
#include "scenecore/rlewalk.h"

#include <QtEndian>

#include <vector>

namespace tlm {

using namespace bmpcompression;

QImage TBmpFile::toImage() const
{
    if (!isValid() || qint64(m_width) * m_height > kMaxDecodePixels)
        return {};
    const bool alpha = m_compression == int(kBitFields) && m_masks[3] != 0;
    QImage image(m_width, m_height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return {};

    const auto* dib = reinterpret_cast<const uchar*>(m_dib.constData());
    std::vector<QRgb> palette(static_cast<size_t>(m_colourCount));
    const uchar* table =
        dib + m_headerSize + ((m_headerSize == 40 && m_compression == int(kBitFields)) ? 12 : 0);
    for (int i = 0; i < m_colourCount; ++i) {
        const uchar* e = table + i * m_paletteEntrySize;
        palette[size_t(i)] = qRgb(e[2], e[1], e[0]);
    }
    auto colourOf = [&](int index) {
        return index < int(palette.size()) ? palette[size_t(index)] : qRgb(0, 0, 0);
    };
    const uchar* pixels = dib + m_pixelOffset;
    const qint64 pixelBytes = m_dib.size() - m_pixelOffset;

    if (m_compression == int(kRle4) || m_compression == int(kRle8)) {
        image.fill(colourOf(0));
        auto put = [&](qint64 x, qint64 row, int index) {
            if (x >= 0 && x < m_width && row >= 0 && row < m_height)
                reinterpret_cast<QRgb*>(image.scanLine(int(m_height - 1 - row)))[x] =
                    colourOf(index);
        };
        scene::walkRle(pixels, pixelBytes, m_compression == int(kRle4), &put);
        return image;
    }

    using scene::component;
    using scene::maskField;
    const scene::TMaskField fields[4] = {maskField(m_masks[0]), maskField(m_masks[1]),
                                         maskField(m_masks[2]), maskField(m_masks[3])};
    const qint64 stride = ((qint64(m_width) * m_bitCount + 31) / 32) * 4;
    // One loop per pixel size, so the inner loops do nothing but convert.
    for (int r = 0; r < m_height; ++r) {
        const uchar* src = pixels + stride * r;
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(m_topDown ? r : m_height - 1 - r));
        switch (m_bitCount) {
        case 1:
        case 4:
        case 8: {
            const int perByte = 8 / m_bitCount;
            const int mask = (1 << m_bitCount) - 1;
            for (int x = 0; x < m_width; ++x) {
                const int shift = 8 - m_bitCount * (1 + x % perByte);
                dst[x] = colourOf((src[x / perByte] >> shift) & mask);
            }
            break;
        }
        case 24:
            for (int x = 0; x < m_width; ++x, src += 3)
                dst[x] = qRgb(src[2], src[1], src[0]);
            break;
        case 16:
            for (int x = 0; x < m_width; ++x) {
                const quint32 v = qFromLittleEndian<quint16>(src + x * 2);
                dst[x] = qRgba(component(v, fields[0]), component(v, fields[1]),
                               component(v, fields[2]), alpha ? component(v, fields[3]) : 255);
            }
            break;
        default:
            for (int x = 0; x < m_width; ++x) {
                const quint32 v = qFromLittleEndian<quint32>(src + x * 4);
                dst[x] = qRgba(component(v, fields[0]), component(v, fields[1]),
                               component(v, fields[2]), alpha ? component(v, fields[3]) : 255);
            }
            break;
        }
    }
    return image;
}

} // namespace tlm
