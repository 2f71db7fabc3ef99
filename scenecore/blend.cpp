#include "scenecore/blend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tlm::scene {

// Every product fits in 16 bits, so sixteen-bit lanes give the same bytes
// as whole pixels would; the scalar loop takes the tail and targets without
// SSE2.
void blendRow(uint32_t* __restrict out, const uint32_t* __restrict in,
              const uint32_t* __restrict under, int x0, int x1, uint32_t a)
{
    const uint32_t na = 256 - a;
    int x = x0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i va = _mm_set1_epi16(short(a));
    const __m128i vna = _mm_set1_epi16(short(na));
    const __m128i opaque = _mm_set1_epi32(int(0xff000000u));
    for (; x + 4 <= x1; x += 4) {
        const __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        const __m128i p0 =
            under ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(under + x)) : zero;
        const __m128i lo =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p0, zero), vna),
                                         _mm_mullo_epi16(_mm_unpacklo_epi8(p1, zero), va)),
                           8);
        const __m128i hi =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p0, zero), vna),
                                         _mm_mullo_epi16(_mm_unpackhi_epi8(p1, zero), va)),
                           8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
    }
#endif
    for (; x < x1; ++x) {
        const uint32_t s0 = under ? under[x] : 0u;
        const uint32_t s1 = in[x];
        const uint32_t rb = (((s0 & 0xff00ffu) * na + (s1 & 0xff00ffu) * a) >> 8) & 0xff00ffu;
        const uint32_t g = (((s0 & 0x00ff00u) * na + (s1 & 0x00ff00u) * a) >> 8) & 0x00ff00u;
        out[x] = 0xff000000u | rb | g;
    }
}

} // namespace tlm::scene
