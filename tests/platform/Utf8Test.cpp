/*
 * Tests the utf8 helpers: decoding with Next and CharLength, encoding with Append, and cutting
 * text with CutAtCharacter. The decoding table holds byte sequences at the edges of each length's
 * range, next to overlong forms, surrogates, values past the last character, and cut-off or broken
 * sequences, and each case is checked from the start of the text and after a prefix. Next takes
 * the index by reference and moves it past what it read, so the loops here let it drive the
 * position. Append is checked by reading its bytes back through Next.
 */
#include "platform/Utf8.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr char32_t kInvalid = utf8::kInvalid;

struct DecodeCase {
    const char* name;
    std::string bytes;  // the character, perhaps followed by more
    char32_t character; // what Next gives at the start
    std::size_t length; // bytes of the character, 0 where none starts
    friend void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }
};

class Decoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decoding, NextAndCharLengthAgree) {
    const DecodeCase& c = GetParam();
    std::size_t i = 0;
    EXPECT_EQ(utf8::Next(c.bytes, i), c.character);
    // Where no character starts, Next gives kInvalid and moves the index on by exactly one byte
    // while CharLength reports 0, so decoding picks up again at the following byte.
    EXPECT_EQ(i, c.length == 0 ? 1 : c.length) << "an invalid byte is passed over alone";
    EXPECT_EQ(utf8::CharLength(c.bytes, 0), c.length);
}

// The same character after other text, where the bytes before it must not count.
TEST_P(Decoding, SameAfterOtherText) {
    const DecodeCase& c = GetParam();
    // The prefix is one ASCII byte and one three-byte character, four bytes in all, which is why
    // both calls below start at index 4.
    const std::string text = "a\xE3\x81\x82" + c.bytes;
    std::size_t i = 4;
    EXPECT_EQ(utf8::Next(text, i), c.character);
    EXPECT_EQ(utf8::CharLength(text, 4), c.length);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Decoding,
    testing::Values(
        // every length, at the edges of its range
        DecodeCase{"ascii", "A", U'A', 1}, DecodeCase{"NUL", std::string(1, '\0'), 0, 1},
        DecodeCase{"DEL", "\x7F", 0x7F, 1}, DecodeCase{"two bytes lowest", "\xC2\x80", 0x80, 2},
        DecodeCase{"two bytes highest", "\xDF\xBF", 0x7FF, 2},
        DecodeCase{"three bytes lowest", "\xE0\xA0\x80", 0x800, 3},
        DecodeCase{"hiragana a", "\xE3\x81\x82", 0x3042, 3},
        DecodeCase{"below the surrogates", "\xED\x9F\xBF", 0xD7FF, 3},
        DecodeCase{"above the surrogates", "\xEE\x80\x80", 0xE000, 3},
        DecodeCase{"three bytes highest", "\xEF\xBF\xBF", 0xFFFF, 3},
        DecodeCase{"four bytes lowest", "\xF0\x90\x80\x80", 0x10000, 4},
        DecodeCase{"four bytes highest", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        DecodeCase{"followed by more", "\xE3\x81\x82\xE3\x81\x84", 0x3042, 3},
        // overlong forms
        DecodeCase{"overlong two bytes C0", "\xC0\x80", kInvalid, 0},
        DecodeCase{"overlong two bytes C1", "\xC1\xBF", kInvalid, 0},
        DecodeCase{"overlong three bytes", "\xE0\x9F\xBF", kInvalid, 0},
        DecodeCase{"overlong four bytes", "\xF0\x8F\xBF\xBF", kInvalid, 0},
        // surrogates, even paired
        DecodeCase{"lowest surrogate", "\xED\xA0\x80", kInvalid, 0},
        DecodeCase{"highest surrogate", "\xED\xBF\xBF", kInvalid, 0},
        DecodeCase{"surrogate pair", "\xED\xA0\xBD\xED\xB8\x80", kInvalid, 0},
        // beyond U+10FFFF and bytes that never start a character
        DecodeCase{"above the last character", "\xF4\x90\x80\x80", kInvalid, 0},
        DecodeCase{"lead F5", "\xF5\x80\x80\x80", kInvalid, 0},
        DecodeCase{"byte FF", "\xFF", kInvalid, 0},
        DecodeCase{"lone continuation", "\x80", kInvalid, 0},
        DecodeCase{"last continuation", "\xBF\x41", kInvalid, 0},
        // cut off at the end of the text
        DecodeCase{"two bytes cut off", "\xC2", kInvalid, 0},
        DecodeCase{"three bytes cut after one", "\xE3", kInvalid, 0},
        DecodeCase{"three bytes cut after two", "\xE3\x81", kInvalid, 0},
        DecodeCase{"four bytes cut after three", "\xF0\x9F\x98", kInvalid, 0},
        // a byte that is no continuation where one must be
        DecodeCase{"two bytes broken", "\xC2\x41", kInvalid, 0},
        DecodeCase{"three bytes broken second", "\xE3\x41\x82", kInvalid, 0},
        DecodeCase{"three bytes broken third", "\xE3\x81\x41", kInvalid, 0},
        DecodeCase{"four bytes broken last", "\xF0\x9F\x98\x41", kInvalid, 0}),
    zuvtest::CaseName());

TEST(Decoding, MalformedBytesAreSkippedOneByOne) {
    // The literal is split because a hex escape takes in every hex digit after it, and b would
    // otherwise join the escape before it.
    const std::string text = "a\xE3\x81\x82\xE3\x81"
                             "b\xF0\x9F\x98\x80";
    std::vector<char32_t> decoded;
    // There is no increment here because Next moves i itself; if Next failed to move past an
    // invalid byte, this loop would never end.
    for (std::size_t i = 0; i < text.size();) {
        decoded.push_back(utf8::Next(text, i));
    }
    // Traced: 'a', then the whole three-byte character, then the two bytes cut off by 'b' each
    // give one kInvalid, then 'b' and the four-byte character.
    EXPECT_EQ(decoded, (std::vector<char32_t>{U'a', 0x3042, kInvalid, kInvalid, U'b', 0x1F600}));
}

TEST(Encoding, GivesBackWhatDecodingRead) {
    // The values sit at the edges of each length and skip the surrogate range, which decoding
    // rejects, so each one should read back unchanged.
    for (const std::uint32_t c : {0x00u, 0x41u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0x3042u, 0xD7FFu,
                                  0xE000u, 0xF7FFu, 0xFFFFu, 0x10000u, 0x1F600u, 0x10FFFFu}) {
        std::string bytes;
        utf8::Append(c, bytes);
        std::size_t i = 0;
        EXPECT_EQ(utf8::Next(bytes, i), c) << std::hex << c;
        // The index landing exactly at the end shows that Append wrote one character and nothing
        // more.
        EXPECT_EQ(i, bytes.size()) << std::hex << c;
    }
}

TEST(Encoding, AppendsAfterWhatIsThere) {
    // Append adds to the string rather than replacing it, so the leading x must still be there
    // after the three calls.
    std::string bytes = "x";
    utf8::Append(0x3042, bytes);
    utf8::Append(0x1F600, bytes);
    utf8::Append(0x7F, bytes);
    EXPECT_EQ(bytes, "x\xE3\x81\x82\xF0\x9F\x98\x80\x7F");
}

struct CutCase {
    const char* name;
    std::string text;
    std::size_t limit;
    std::string kept;
    friend void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }
};

class Cutting : public testing::TestWithParam<CutCase> {};

TEST_P(Cutting, KeepsWholeCharactersWithinTheLimit) {
    // The expected result is the longest prefix made only of whole characters that fits within the
    // limit in bytes; with two three-byte characters and a limit of 5, the second one would be
    // split, so only the first 3 bytes are kept.
    EXPECT_EQ(utf8::CutAtCharacter(GetParam().text, GetParam().limit), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, Cutting,
    testing::Values(CutCase{"shorter than the limit", "ab", 5, "ab"},
                    CutCase{"as long as the limit", "\xE3\x81\x82", 3, "\xE3\x81\x82"},
                    CutCase{"ascii", "abcdef", 4, "abcd"},
                    CutCase{"between characters", "\xE3\x81\x82\xE3\x81\x84", 3, "\xE3\x81\x82"},
                    CutCase{"inside the second character", "\xE3\x81\x82\xE3\x81\x84", 5,
                            "\xE3\x81\x82"},
                    CutCase{"inside the first character", "\xE3\x81\x82", 2, ""},
                    CutCase{"inside a four-byte character", "a\xF0\x9F\x98\x80", 4, "a"},
                    CutCase{"limit zero", "abc", 0, ""}, CutCase{"empty", "", 0, ""}),
    zuvtest::CaseName());

} // namespace
