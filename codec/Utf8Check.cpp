#include "codec/Utf8Check.h"

#include "platform/ByteWords.h"
#include "platform/Utf8.h"

#include <cstddef>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZUV_UTF8_CHECK_AVX2 1
#include <immintrin.h>
#endif

namespace utf8check {

namespace {

// A character of three bytes that its bit patterns alone make well-formed: no lead that
// allows an overlong form (E0) or a surrogate (ED). Kana and kanji are such characters.
bool IsPlainThreeByte(const char* at) {
    const auto lead = static_cast<unsigned char>(at[0]);
    return (lead & 0xF0) == 0xE0 && lead != 0xE0 && lead != 0xED &&
           utf8::IsContinuationByte(static_cast<unsigned char>(at[1])) &&
           utf8::IsContinuationByte(static_cast<unsigned char>(at[2]));
}

#ifdef ZUV_UTF8_CHECK_AVX2

// Each pair of bytes is looked up by the high and low half of the first and the high half of
// the second; a bit set in all three is a fault of that kind. Two continuations in a row are
// right only where the byte two or three before leads three or four bytes, and there they are
// all that is right.
constexpr char kTooShort = 1 << 0;     // a lead, then no continuation
constexpr char kTooLong = 1 << 1;      // ASCII, then a continuation
constexpr char kOverlong3 = 1 << 2;    // E0 80-9F
constexpr char kTooLarge = 1 << 3;     // above U+10FFFF
constexpr char kSurrogate = 1 << 4;    // ED A0-BF
constexpr char kOverlong2 = 1 << 5;    // C0, C1
constexpr char kTooLarge1000 = 1 << 6; // F5 and above, then 80-8F
constexpr char kOverlong4 = 1 << 6;    // F0 80-8F
constexpr char kTwoConts = static_cast<char>(1 << 7);
constexpr char kCarry = kTooShort | kTooLong | kTwoConts;

__attribute__((target("avx2"))) __m256i Table(char b0, char b1, char b2, char b3, char b4, char b5,
                                              char b6, char b7, char b8, char b9, char b10,
                                              char b11, char b12, char b13, char b14, char b15) {
    return _mm256_broadcastsi128_si256(
        _mm_setr_epi8(b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15));
}

__attribute__((target("avx2"))) __m256i HighHalves(__m256i bytes) {
    return _mm256_and_si256(_mm256_srli_epi16(bytes, 4), _mm256_set1_epi8(0x0F));
}

// The bytes of input moved up by N places, those of previous coming in.
template <int N> __attribute__((target("avx2"))) __m256i Before(__m256i input, __m256i previous) {
    return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(previous, input, 0x21), 16 - N);
}

class Avx2Checker {
public:
    __attribute__((target("avx2"))) Avx2Checker()
        : firstHigh(Table(kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
                          kTooLong, kTwoConts, kTwoConts, kTwoConts, kTwoConts,
                          kTooShort | kOverlong2, kTooShort, kTooShort | kOverlong3 | kSurrogate,
                          kTooShort | kTooLarge | kTooLarge1000 | kOverlong4)),
          firstLow(Table(kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry,
                         kCarry, kCarry | kTooLarge, kCarry | kTooLarge | kTooLarge1000,
                         kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
                         kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
                         kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
                         kCarry | kTooLarge | kTooLarge1000,
                         kCarry | kTooLarge | kTooLarge1000 | kSurrogate,
                         kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000)),
          secondHigh(
              Table(kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
                    kTooShort,
                    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,
                    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,
                    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
                    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge, kTooShort,
                    kTooShort, kTooShort, kTooShort)),
          // The most each of the last three bytes may be without a character going on past.
          lastMost(_mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                    static_cast<char>(0xEF), static_cast<char>(0xDF),
                                    static_cast<char>(0xBF))) {}

    __attribute__((target("avx2"))) Result Check(std::string_view text) {
        const char* const data = text.data();
        std::size_t i = 0;
        for (; i + 32 <= text.size(); i += 32) {
            Next(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i)));
        }
        if (i < text.size()) {
            // NULs after the end: ASCII, which no character goes on into.
            char last[32] = {};
            std::memcpy(last, data + i, text.size() - i);
            Next(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(last)));
        }
        error = _mm256_or_si256(error, incomplete);
        return {_mm256_testz_si256(error, error) != 0, _mm256_testz_si256(wide, wide) == 0};
    }

private:
    __attribute__((target("avx2"))) void Next(__m256i input) {
        if (_mm256_movemask_epi8(input) == 0) {
            error = _mm256_or_si256(error, incomplete);
        } else {
            const __m256i before1 = Before<1>(input, previous);
            const __m256i faults = _mm256_and_si256(
                _mm256_and_si256(_mm256_shuffle_epi8(firstHigh, HighHalves(before1)),
                                 _mm256_shuffle_epi8(
                                     firstLow, _mm256_and_si256(before1, _mm256_set1_epi8(0x0F)))),
                _mm256_shuffle_epi8(secondHigh, HighHalves(input)));
            // 0x80 where two bytes before is E0 or above, or three bytes before F0 or above.
            const __m256i third = _mm256_subs_epu8(
                Before<2>(input, previous), _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
            const __m256i fourth = _mm256_subs_epu8(
                Before<3>(input, previous), _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
            const __m256i mustContinue = _mm256_and_si256(
                _mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
            error = _mm256_or_si256(error, _mm256_xor_si256(mustContinue, faults));
            incomplete = _mm256_subs_epu8(input, lastMost);
            wide = _mm256_or_si256(
                wide, _mm256_subs_epu8(input, _mm256_set1_epi8(static_cast<char>(0xDF))));
        }
        previous = input;
    }

    const __m256i firstHigh;
    const __m256i firstLow;
    const __m256i secondHigh;
    const __m256i lastMost;
    __m256i previous = _mm256_setzero_si256();
    __m256i incomplete = _mm256_setzero_si256();
    __m256i error = _mm256_setzero_si256();
    __m256i wide = _mm256_setzero_si256(); // a byte of E0 or above: a lead of three or four
};

bool HasAvx2() {
    static const bool kHas = __builtin_cpu_supports("avx2") != 0;
    return kHas;
}

#endif

} // namespace

Result Check(std::string_view text) {
#ifdef ZUV_UTF8_CHECK_AVX2
    if (HasAvx2()) {
        return Avx2Checker().Check(text);
    }
#endif
    return CheckByCharacter(text);
}

// ASCII goes a word at a time, runs of plain three-byte characters one after another, and the
// rest through utf8::Next.
Result CheckByCharacter(std::string_view text) {
    const char* const data = text.data();
    const std::size_t size = text.size();
    bool wide = false;
    for (std::size_t i = 0; i < size;) {
        if (i + sizeof(bytewords::Word) <= size && bytewords::AllAscii(bytewords::Load(data + i))) {
            i += sizeof(bytewords::Word);
            continue;
        }
        const auto lead = static_cast<unsigned char>(data[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (i + 3 <= size && IsPlainThreeByte(data + i)) {
            wide = true;
            for (i += 3; i + 3 <= size && IsPlainThreeByte(data + i);) {
                i += 3;
            }
            continue;
        }
        std::size_t next = i;
        if (utf8::Next(text, next) == utf8::kInvalid) {
            return {false, wide};
        }
        wide = wide || lead >= 0xE0;
        i = next;
    }
    return {true, wide};
}

} // namespace utf8check
