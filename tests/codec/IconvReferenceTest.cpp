// Checks the conversion arithmetic against glibc's published iconv tables.
#include "codec/BryKanjiFilter.h"
#include "tests/codec/ConvertOnce.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <optional>

namespace {

using zuvtest::Convert;

// One conversion with glibc's iconv; nullopt when iconv refuses the bytes.
std::optional<std::string> Iconv(const char* to, const char* from, const std::string& in) {
    // Opens a converter from the encoding named by from to the one named by to; a failed open is
    // reported with both names.
    iconv_t cd = iconv_open(to, from);
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << from << " -> " << to;
    std::string input = in;
    // Each input here is one or two bytes, so 64 bytes leaves room for its output, including
    // escape sequences.
    std::string output(64, '\0');
    char* inPtr = input.data();
    char* outPtr = output.data();
    std::size_t inLeft = input.size();
    std::size_t outLeft = output.size();
    // The second call has no input and flushes the converter, so a stateful target such as
    // ISO-2022-JP writes its closing escape; a failure in either call gives nullopt.
    const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) &&
                    iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    // Input still left means a trailing incomplete character went unconverted, and that counts as
    // a refusal as well.
    if (!ok || inLeft != 0) {
        return std::nullopt;
    }
    // outLeft is the unused tail of the buffer, so the size minus outLeft is the number of bytes
    // written.
    output.resize(output.size() - outLeft);
    return output;
}

using enum KanjiCode;

TEST(IconvReference, EveryJisX0208CharacterInAllThreeCodes) {
    int characters = 0;
    for (int row = 1; row <= 94; ++row) {
        for (int cell = 1; cell <= 94; ++cell) {
            // EUC-JP writes row r, cell c as r + 0xA0, c + 0xA0; row 4, cell 2 gives A4 A2.
            const std::string euc{static_cast<char>(row + 0xA0), static_cast<char>(cell + 0xA0)};
            const auto sjis = Iconv("SHIFT_JIS", "EUC-JP", euc);
            // Only cells that iconv converts are compared; the rest are skipped and not counted.
            if (!sjis) {
                continue; // not assigned in JIS X 0208
            }
            ++characters;
            ASSERT_EQ(Convert(EUC, SJIS, euc), *sjis) << row << "-" << cell;
            ASSERT_EQ(Convert(SJIS, EUC, *sjis), euc) << row << "-" << cell;
            const std::string jis = Convert(SJIS, JIS, *sjis);
            ASSERT_EQ(Iconv("EUC-JP", "ISO-2022-JP", jis), euc) << row << "-" << cell;
            // Only the first five bytes are compared, ESC $ B and the two kanji bytes, because the
            // closing escape differs: iconv ends with ESC ( B and the filter ends with ESC ( J.
            ASSERT_EQ(Iconv("ISO-2022-JP", "EUC-JP", euc)->substr(0, 5), jis.substr(0, 5));
            ASSERT_EQ(Convert(JIS, SJIS, jis), *sjis);
            ASSERT_EQ(Convert(JIS, EUC, jis), euc);
        }
    }
    // This is the number of cells that iconv accepted over all 94 × 94.
    EXPECT_EQ(characters, 6879);
}

TEST(IconvReference, EveryHalfWidthKatakana) {
    // 0xA1 to 0xDF is the single-byte half-width katakana range of Shift_JIS, 63 bytes in all.
    for (int byte = 0xA1; byte <= 0xDF; ++byte) {
        const std::string sjis{static_cast<char>(byte)};
        const auto euc = Iconv("EUC-JP", "SHIFT_JIS", sjis);
        ASSERT_TRUE(euc) << byte;
        EXPECT_EQ(Iconv("EUC-JP", "CP932", sjis), euc);
        EXPECT_EQ(Convert(SJIS, EUC, sjis), *euc) << byte;
        EXPECT_EQ(Convert(EUC, SJIS, *euc), sjis) << byte;
        const std::string jis = Convert(SJIS, JIS, sjis);
        // JIS output puts the byte between SO and SI, lowered by 0x80, so B1 is written 0E 31 0F.
        const std::string shifted{'\x0E', static_cast<char>(byte - 0x80), '\x0F'};
        EXPECT_EQ(jis, shifted);
        EXPECT_EQ(Convert(JIS, SJIS, jis), sjis);
        EXPECT_EQ(Convert(JIS, EUC, jis), *euc);
    }
}

} // namespace
