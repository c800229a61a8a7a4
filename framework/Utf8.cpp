#include "framework/Utf8.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char16_t kReplacementChar = 0xFFFD;
constexpr uint64_t kHighBits = 0x8080808080808080ull;
constexpr uint64_t kLowBits = 0x0101010101010101ull;

bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// Eight bytes of ASCII without a 0 byte.
bool PlainAscii(uint64_t word) {
    return (word & kHighBits) == 0 && ((word - kLowBits) & ~word & kHighBits) == 0;
}

} // namespace

int32_t Utf8::DecodeText(const unsigned char* bytes, size_t length, char16_t* out) {
    const unsigned char* p = bytes;
    const unsigned char* const end = bytes + length;
    char16_t* o = out;
    for (;;) {
#if defined(__SSE2__)
        // Sixteen bytes a step: all sixteen are widened (the room of `out` allows it, as it
        // never holds fewer units than bytes were read), and those before the first byte
        // that is not plain ASCII count.
        const __m128i zero = _mm_setzero_si128();
        while (end - p >= 16) {
            const __m128i bytes16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const int stop =
                _mm_movemask_epi8(bytes16) | _mm_movemask_epi8(_mm_cmpeq_epi8(bytes16, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(bytes16, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(bytes16, zero));
            if (stop == 0) {
                p += 16;
                o += 16;
                continue;
            }
            const int plain = __builtin_ctz(static_cast<unsigned>(stop));
            p += plain;
            o += plain;
            break;
        }
#endif
        while (end - p >= 8) {
            uint64_t word;
            std::memcpy(&word, p, sizeof word);
            if (!PlainAscii(word)) {
                break;
            }
            for (int i = 0; i < 8; ++i) {
                o[i] = p[i];
            }
            o += 8;
            p += 8;
        }
        if (p == end || *p == 0) {
            return static_cast<int32_t>(o - out);
        }
        const unsigned b = *p++;
        char16_t unit;
        if (b < 0x80) {
            unit = static_cast<char16_t>(b);
        } else if (IsContinuation(static_cast<unsigned char>(b))) {
            unit = u'?';
        } else {
            // A lead byte: its leading 1 bits give the length of the sequence.
            int sequence = 0;
            while (sequence < 8 && (b & (0x80u >> sequence)) != 0) {
                ++sequence;
            }
            unsigned value = b & (0xFFu >> (sequence + 1));
            int taken = 0;
            while (taken < sequence - 1 && p != end && IsContinuation(*p)) {
                value = (value << 6) | (*p & 0x3F);
                ++p;
                ++taken;
            }
            unit = taken < sequence - 1 ? kReplacementChar
                   : sequence >= 4      ? u'?'
                                        : static_cast<char16_t>(value);
            if (unit == 0) {
                return static_cast<int32_t>(o - out); // an overlong 0 ends the text
            }
        }
        *o++ = unit;
    }
}
