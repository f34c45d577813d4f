/*
 * Tests the kanji code filter on byte strings given as hex pairs, mostly through parameterised
 * tables whose cases are named by CaseName. The tests cover code names, detection of a line's
 * code, conversion of single lines among SJIS, EUC and JIS, and the JIS shift state that one line
 * leaves for the next. They also cover AppendAsRead, which splices in a line as read,
 * JisModeAfter, which predicts the final state, and ConvertLinesTo, whose whole-text result must
 * match line-by-line conversion. A filter is given its source and then its target code before it
 * converts. Setting the source again returns the JIS state to ASCII.
 */
#include "codec/BryKanjiFilter.h"
#include "tests/codec/ConvertOnce.h"
#include "tests/codec/Hex.h"
#include "tests/support/CaseName.h"
#include "tests/support/LineList.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using zuvtest::Hex;

namespace {

using zuvtest::Convert;
using zuvtest::ListOf;

// NameToCode ignores case, and UTF-8 is accepted with or without its hyphen.
TEST(KanjiCodeNames, CodeToNameAndBack) {
    EXPECT_EQ(BryKanjiFilter::CodeToName(KanjiCode::SJIS), "SJIS");
    EXPECT_EQ(BryKanjiFilter::CodeToName(KanjiCode::JIS), "JIS");
    EXPECT_EQ(BryKanjiFilter::CodeToName(KanjiCode::EUC), "EUC");
    EXPECT_EQ(BryKanjiFilter::CodeToName(KanjiCode::UNKNOWN), "UNKNOWN");
    // 7 is outside the enum's values, yet CodeToName still names it UNKNOWN.
    EXPECT_EQ(BryKanjiFilter::CodeToName(static_cast<KanjiCode>(7)), "UNKNOWN");
    EXPECT_EQ(BryKanjiFilter::NameToCode("sjis"), KanjiCode::SJIS);
    EXPECT_EQ(BryKanjiFilter::NameToCode("Jis"), KanjiCode::JIS);
    EXPECT_EQ(BryKanjiFilter::NameToCode("EUC"), KanjiCode::EUC);
    EXPECT_EQ(BryKanjiFilter::CodeToName(KanjiCode::UTF8), "UTF-8");
    // The Equal test below treats any value above 3 as not convertible, and that covers UTF8 at 4.
    EXPECT_EQ(static_cast<int>(KanjiCode::UTF8), 4);
    for (const char* utf8 : {"UTF-8", "utf-8", "Utf8", "UTF8"}) {
        EXPECT_EQ(BryKanjiFilter::NameToCode(utf8), KanjiCode::UTF8) << utf8;
    }
    // Only the exact spellings are accepted: a space, a suffix such as -JP, an underscore, another
    // code or the empty string all give UNKNOWN.
    for (const char* other : {"S JIS", " SJIS", "UNKNOWN", "", "EUC-JP", "UTF_8", "UTF-16"}) {
        EXPECT_EQ(BryKanjiFilter::NameToCode(other), KanjiCode::UNKNOWN) << other;
    }
}

// The dialogs offer exactly what the table holds: every code once.
TEST(KanjiCodeNames, TableHoldsEveryCodeOnce) {
    std::set<KanjiCode> values;
    for (const KanjiCodeName& entry : kKanjiCodeNames) {
        values.insert(entry.value);
        // Each table name must read back as its own value, so the names offered and NameToCode
        // agree.
        EXPECT_EQ(BryKanjiFilter::NameToCode(entry.name), entry.value) << entry.name;
    }
    EXPECT_EQ(values, (std::set{KanjiCode::SJIS, KanjiCode::JIS, KanjiCode::EUC, KanjiCode::UTF8}));
}

struct DetectCase {
    const char* name;
    const char* bytes;
    KanjiCode expected;
    friend void PrintTo(const DetectCase& c, std::ostream* os) { *os << c.name; }
};

class Detection : public testing::TestWithParam<DetectCase> {};

// The static DetectCode reads a C string and stops at the first NUL. The member DetectSourceCode
// must give the same answer and also store it as the source code.
TEST_P(Detection, FirstDecisiveByteWins) {
    const std::string line = Hex(GetParam().bytes);
    EXPECT_EQ(BryKanjiFilter::DetectCode(line.c_str()), GetParam().expected);
    BryKanjiFilter filter;
    EXPECT_EQ(filter.DetectSourceCode(line), GetParam().expected);
    EXPECT_EQ(filter.GetSourceCode(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Detection,
    testing::Values(DetectCase{"ascii only", "61 62 63", KanjiCode::UNKNOWN},
                    DetectCase{"sjis kanji", "82 A0", KanjiCode::SJIS},
                    DetectCase{"euc kanji", "A4 A2", KanjiCode::EUC},
                    DetectCase{"lone high byte", "B1", KanjiCode::EUC},
                    DetectCase{"8E lead", "8E B1", KanjiCode::SJIS},
                    DetectCase{"E0 with sjis trail", "E0 80", KanjiCode::SJIS},
                    DetectCase{"E0 A1 then sjis lead", "E0 A1 82", KanjiCode::SJIS},
                    DetectCase{"E0 with letter trail", "E0 41", KanjiCode::UNKNOWN},
                    DetectCase{"E0 with space trail", "E0 20", KanjiCode::UNKNOWN},
                    DetectCase{"E0 with DEL trail", "E0 7F 82", KanjiCode::UNKNOWN},
                    DetectCase{"kanji escape", "1B 24 42", KanjiCode::JIS},
                    DetectCase{"ascii escape", "1B 28 42", KanjiCode::JIS},
                    DetectCase{"katakana escape", "1B 28 49 31", KanjiCode::JIS},
                    DetectCase{"other escape", "1B 4B 82", KanjiCode::UNKNOWN},
                    DetectCase{"ESC at the end", "61 1B", KanjiCode::UNKNOWN},
                    DetectCase{"E0 at the end", "E0", KanjiCode::UNKNOWN},
                    DetectCase{"empty", "", KanjiCode::UNKNOWN},
                    // detection stops at the first NUL
                    DetectCase{"kanji after NUL", "61 00 82 A0", KanjiCode::UNKNOWN}),
    zuvtest::CaseName());

// The first line leaves the filter in kanji mode. Detecting again returns it to ASCII, so 24 24
// passes through unchanged and does not become the kanji 82 A2.
TEST(Detection, ResetsJisShiftState) {
    BryKanjiFilter filter;
    filter.SetSourceCode(KanjiCode::JIS);
    filter.SetTargetCode(KanjiCode::EUC);
    filter.ConvertLine(Hex("1B 24 42 24 22"));
    filter.DetectSourceCode(Hex("1B 24 42"));
    EXPECT_EQ(filter.ConvertLine(Hex("24 24")), Hex("24 24"));
}

struct ConversionCase {
    const char* name;
    KanjiCode from;
    KanjiCode to;
    const char* input;
    const char* output;
    friend void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }
};

class Conversion : public testing::TestWithParam<ConversionCase> {};

TEST_P(Conversion, ProducesExpectedBytes) {
    const ConversionCase& c = GetParam();
    // Convert runs one line through a fresh filter, from c.from to c.to.
    EXPECT_EQ(Convert(c.from, c.to, Hex(c.input)), Hex(c.output));
}

using enum KanjiCode;

// Trail bytes skip 0x7F: SJIS 81 7E is cell 0x7E − 0x40 + 1 = 63, EUC A1 DF. SJIS 81 80 is cell
// 0x80 − 0x41 + 1 = 64, EUC A1 E0. The geta 〓 is A2 AE in EUC, 81 AC in SJIS and 22 2E in JIS
// kanji mode.
INSTANTIATE_TEST_SUITE_P(
    EveryPair, Conversion,
    testing::Values(
        // hiragana a, and its neighbours across the odd/even row boundary
        ConversionCase{"hiragana sjis to euc", SJIS, EUC, "82 A0", "A4 A2"},
        ConversionCase{"hiragana euc to sjis", EUC, SJIS, "A4 A2", "82 A0"},
        ConversionCase{"hiragana sjis to jis", SJIS, JIS, "82 A0", "1B 24 42 24 22 1B 28 4A"},
        ConversionCase{"hiragana jis to sjis", JIS, SJIS, "1B 24 42 24 22 1B 28 4A", "82 A0"},
        ConversionCase{"hiragana euc to jis", EUC, JIS, "A4 A2", "1B 24 42 24 22 1B 28 4A"},
        ConversionCase{"hiragana jis to euc", JIS, EUC, "1B 24 42 24 22 1B 28 4A", "A4 A2"},
        ConversionCase{"first level 1 kanji sjis to euc", SJIS, EUC, "88 9F", "B0 A1"},
        ConversionCase{"first level 1 kanji euc to sjis", EUC, SJIS, "B0 A1", "88 9F"},
        ConversionCase{"last level 2 kanji sjis to euc", SJIS, EUC, "EA A4", "F4 A6"},
        ConversionCase{"last level 2 kanji euc to sjis", EUC, SJIS, "F4 A6", "EA A4"},
        ConversionCase{"first symbol sjis to euc", SJIS, EUC, "81 40", "A1 A1"},
        ConversionCase{"first symbol euc to sjis", EUC, SJIS, "A1 A1", "81 40"},
        ConversionCase{"trail before 7F sjis to euc", SJIS, EUC, "81 7E", "A1 DF"},
        ConversionCase{"trail before 7F euc to sjis", EUC, SJIS, "A1 DF", "81 7E"},
        ConversionCase{"trail after 7F sjis to euc", SJIS, EUC, "81 80", "A1 E0"},
        ConversionCase{"trail after 7F euc to sjis", EUC, SJIS, "A1 E0", "81 80"},
        // ASCII inside a line returns with ESC ( B, the line's end with ESC ( J
        ConversionCase{"ascii around kanji sjis to jis", SJIS, JIS, "61 82 A0 62",
                       "61 1B 24 42 24 22 1B 28 42 62"},
        // half-width katakana
        ConversionCase{"katakana sjis to euc", SJIS, EUC, "B1", "8E B1"},
        ConversionCase{"katakana euc to sjis", EUC, SJIS, "8E B1", "B1"},
        ConversionCase{"katakana sjis to jis", SJIS, JIS, "B1", "0E 31 0F"},
        ConversionCase{"katakana jis to sjis", JIS, SJIS, "0E 31 0F", "B1"},
        ConversionCase{"katakana euc to jis", EUC, JIS, "8E B1", "0E 31 0F"},
        ConversionCase{"katakana jis to euc", JIS, EUC, "0E 31 0F", "8E B1"},
        ConversionCase{"kanji then katakana sjis to jis", SJIS, JIS, "82 A0 B1",
                       "1B 24 42 24 22 1B 28 42 0E 31 0F"},
        ConversionCase{"katakana then kanji sjis to jis", SJIS, JIS, "B1 82 A0",
                       "0E 31 0F 1B 24 42 24 22 1B 28 4A"},
        ConversionCase{"katakana then ascii sjis to jis", SJIS, JIS, "B1 61", "0E 31 0F 61"},
        // ESC $ @ and ESC ( J are read like ESC $ B and ESC ( B
        ConversionCase{"old kanji designation jis to sjis", JIS, SJIS, "1B 24 40 24 22 1B 28 4A 61",
                       "82 A0 61"},
        // ESC ( I shifts to half-width katakana as SO does; writing keeps SO and SI
        ConversionCase{"katakana designation jis to sjis", JIS, SJIS,
                       "1B 28 49 31 32 33 34 1B 28 42", "B1 B2 B3 B4"},
        ConversionCase{"katakana designation jis to euc", JIS, EUC, "1B 28 49 21 5F 1B 28 4A 61",
                       "8E A1 8E DF 61"},
        ConversionCase{"katakana designation ended by SI", JIS, SJIS, "1B 28 49 31 0F 31", "B1 31"},
        ConversionCase{"katakana designation then kanji", JIS, SJIS,
                       "1B 28 49 31 1B 24 42 24 22 1B 28 42", "B1 82 A0"},
        ConversionCase{"katakana designation takes only katakana", JIS, SJIS, "1B 28 49 60 31",
                       "81 AC B1"},
        ConversionCase{"ESC ( I cut off jis to sjis", JIS, SJIS, "61 1B 28", "61"},
        // an ESC that starts no sequence is data
        ConversionCase{"stray ESC jis to euc", JIS, EUC, "1B 41 1B", "1B 41 1B"},
        // NUL is data in every direction
        ConversionCase{"NUL sjis to euc", SJIS, EUC, "61 00 82 A0", "61 00 A4 A2"},
        ConversionCase{"NUL euc to sjis", EUC, SJIS, "00 A4 A2 00", "00 82 A0 00"},
        ConversionCase{"NUL sjis to jis", SJIS, JIS, "82 A0 00 62",
                       "1B 24 42 24 22 1B 28 42 00 62"},
        ConversionCase{"NUL jis to sjis", JIS, SJIS, "00 1B 24 42 24 22", "00 82 A0"},
        // a character cut off at the end of the line: its lone first byte becomes 〓
        ConversionCase{"cut off sjis to euc", SJIS, EUC, "61 82", "61 A2 AE"},
        ConversionCase{"cut off euc to sjis", EUC, SJIS, "61 A4", "61 81 AC"},
        ConversionCase{"cut off SS2 euc to sjis", EUC, SJIS, "8E", "81 AC"},
        ConversionCase{"cut off sjis to jis", SJIS, JIS, "82 A0 82",
                       "1B 24 42 24 22 22 2E 1B 28 4A"},
        ConversionCase{"cut off SS2 euc to jis", EUC, JIS, "8E", "1B 24 42 22 2E 1B 28 4A"},
        ConversionCase{"cut off jis to euc", JIS, EUC, "1B 24 42 24", "A2 AE"},
        ConversionCase{"cut off escape jis to euc", JIS, EUC, "1B 24", ""},
        // a byte that begins no character becomes 〓 and takes nothing after it
        ConversionCase{"no character euc to sjis", EUC, SJIS, "80 80", "81 AC 81 AC"},
        ConversionCase{"no character sjis to euc", SJIS, EUC, "80 40", "A2 AE 40"},
        ConversionCase{"no characters euc to sjis", EUC, SJIS, "81 E1 FF 80",
                       "81 AC 81 AC 81 AC 81 AC"},
        // empty lines hold no escape sequence
        ConversionCase{"empty sjis to jis", SJIS, JIS, "", ""},
        ConversionCase{"empty jis to sjis", JIS, SJIS, "", ""},
        ConversionCase{"empty euc to sjis", EUC, SJIS, "", ""},
        ConversionCase{"empty sjis to euc", SJIS, EUC, "", ""},
        ConversionCase{"empty euc to jis", EUC, JIS, "", ""},
        ConversionCase{"empty jis to euc", JIS, EUC, "", ""}),
    zuvtest::CaseName());

// In katakana mode only 0x21 to 0x5F are characters, so each other byte becomes a geta until SI
// returns to ASCII and 62 is copied.
TEST(Conversion, KatakanaModeTakesOnlyItsOwnBytes) {
    // 0x80 (which the arithmetic wrapped to 0x00) and 0x61 are no JIS katakana.
    EXPECT_EQ(Convert(JIS, EUC, Hex("0E 80 61 0F 62")), Hex("A2 AE A2 AE 62"));
    EXPECT_EQ(Convert(JIS, SJIS, Hex("0E 80 61 0F 62")), Hex("81 AC 81 AC 62"));
}

// Equal codes, UNKNOWN, or a value above 3 on either side must return the line byte for byte. This
// holds even with the ESC, NUL, SS2 and FF bytes the line carries.
TEST(Conversion, EqualOrUnknownCodesLeaveLineUnchanged) {
    const std::string line = Hex("82 A0 1B 24 42 00 8E B1 FF");
    const KanjiCode codes[] = {SJIS, JIS, EUC, KanjiCode::UNKNOWN, static_cast<KanjiCode>(9)};
    for (KanjiCode from : codes) {
        for (KanjiCode to : codes) {
            const bool convertible = from != to && from != KanjiCode::UNKNOWN &&
                                     to != KanjiCode::UNKNOWN && static_cast<int>(from) <= 3 &&
                                     static_cast<int>(to) <= 3;
            if (!convertible) {
                EXPECT_EQ(Convert(from, to, line), line);
            }
        }
    }
}

// ConvertLines keeps the JIS mode from line to line. The kanji mode opened by ESC $ B turns the
// next line's 24 24 into 82 A2, and SO on one line keeps 32 as katakana on the next until 0F.
TEST(Conversion, JisShiftStateCarriesToTheNextLine) {
    BryKanjiFilter filter;
    filter.SetSourceCode(JIS);
    filter.SetTargetCode(SJIS);
    const auto sjis = filter.ConvertLines(ListOf({Hex("1B 24 42 24 22"), Hex("24 24")}));
    EXPECT_EQ(*sjis, ListOf({Hex("82 A0"), Hex("82 A2")}));
    filter.SetSourceCode(JIS); // a new list starts in ASCII
    EXPECT_EQ(*filter.ConvertLines(ListOf({Hex("24 24")})), ListOf({Hex("24 24")}));
    filter.SetSourceCode(JIS);
    filter.SetTargetCode(EUC);
    const auto euc = filter.ConvertLines(ListOf({Hex("0E 31"), Hex("32 0F 33")}));
    EXPECT_EQ(*euc, ListOf({Hex("8E B1"), Hex("8E B2 33")}));
}

// Written JIS closes each line itself: a kanji line ends with ESC ( J and a katakana line with SI.
// An ASCII-only line gets no escape, so no line depends on the one before it.
TEST(Conversion, WrittenJisLinesAreSelfContained) {
    BryKanjiFilter filter;
    filter.SetSourceCode(SJIS);
    filter.SetTargetCode(JIS);
    const auto jis = filter.ConvertLines(ListOf({Hex("82 A0"), Hex("B1"), Hex("61")}));
    EXPECT_EQ(*jis, ListOf({Hex("1B 24 42 24 22 1B 28 4A"), Hex("0E 31 0F"), Hex("61")}));
}

// ConvertLines returns a new list and leaves its argument equal to a copy taken before; an empty
// line stays empty.
TEST(Conversion, ConvertLinesLeavesInputAlone) {
    BryKanjiFilter filter;
    filter.SetSourceCode(SJIS);
    filter.SetTargetCode(EUC);
    const TStringList input = ListOf({Hex("82 A0"), "", Hex("B1")});
    const TStringList copy = input;
    const auto output = filter.ConvertLines(input);
    EXPECT_EQ(input, copy);
    EXPECT_EQ(*output, ListOf({Hex("A4 A2"), "", Hex("8E B1")}));
}

// Worst-case growth: kanji and ASCII alternating, and a long line of kanji.
TEST(Conversion, LongLinesKeepEveryByte) {
    // 20000 repeats turn 60000 SJIS bytes into 180000 JIS bytes, three times the size, because
    // each kanji is wrapped in its own escapes.
    std::string sjis, jis;
    for (int i = 0; i < 20000; ++i) {
        sjis += Hex("82 A0 61");
        jis += Hex("1B 24 42 24 22 1B 28 42 61");
    }
    EXPECT_EQ(Convert(SJIS, JIS, sjis), jis);
    EXPECT_EQ(Convert(JIS, SJIS, jis), sjis);
    // 300000 bytes make 150000 copies of 88 9F; the index only reaches even values, so i + 1 stays
    // inside the string.
    std::string kanji(300000, '\0');
    for (std::size_t i = 0; i < kanji.size(); i += 2) {
        kanji[i] = static_cast<char>(0x88);
        kanji[i + 1] = static_cast<char>(0x9F);
    }
    EXPECT_EQ(Convert(EUC, SJIS, Convert(SJIS, EUC, kanji)), kanji);
    EXPECT_EQ(Convert(JIS, SJIS, Convert(SJIS, JIS, kanji)), kanji);
}

// Runs of ASCII and kanji of every length up to past two eight-byte words, at every offset,
// in every direction: the same bytes as one character at a time.
TEST(Conversion, RunsOfAnyLengthConvertWhole) {
    const auto repeat = [](const std::string& unit, int times) {
        std::string text;
        for (int i = 0; i < times; ++i) {
            text += unit;
        }
        return text;
    };
    // Lengths 0 to 17 take runs past 16 bytes. With ascii 0 and kanji 2 the JIS form is ESC $ B 24
    // 22 24 22 ESC ( J: no ESC ( B, because no ASCII follows the kanji and the line ends in kanji
    // mode.
    for (int ascii = 0; ascii <= 17; ++ascii) {
        for (int kanji = 0; kanji <= 17; ++kanji) {
            const std::string before = repeat("a", ascii);
            const std::string after = repeat("b", ascii);
            std::string jisKanji;
            if (kanji > 0) {
                jisKanji = Hex("1B 24 42") + repeat(Hex("24 22"), kanji) +
                           Hex(ascii > 0 ? "1B 28 42" : "");
            }
            // Each code's form of the same text: converting any form to any other, itself
            // included, must give that other form exactly.
            const std::map<KanjiCode, std::string> forms = {
                {SJIS, before + repeat(Hex("82 A0"), kanji) + after},
                {EUC, before + repeat(Hex("A4 A2"), kanji) + after},
                {JIS, before + jisKanji + after + Hex(kanji > 0 && ascii == 0 ? "1B 28 4A" : "")}};
            for (const auto& [from, input] : forms) {
                for (const auto& [to, output] : forms) {
                    EXPECT_EQ(Convert(from, to, input), output)
                        << static_cast<int>(from) << "->" << static_cast<int>(to) << " ascii "
                        << ascii << " kanji " << kanji;
                }
            }
        }
    }
}

// ConvertLineTo appends to out instead of replacing it, and keeps the kanji mode between calls.
// With equal source and target it appends the line unchanged.
TEST(Conversion, ConvertLineToAppendsWithTheSameState) {
    BryKanjiFilter filter;
    filter.SetSourceCode(JIS);
    filter.SetTargetCode(SJIS);
    std::string out = "x";
    filter.ConvertLineTo(Hex("1B 24 42 24 22"), out);
    filter.ConvertLineTo(Hex("24 24"), out);
    EXPECT_EQ(out, "x" + Hex("82 A0 82 A2"));
    filter.SetSourceCode(SJIS);
    filter.SetTargetCode(SJIS);
    filter.ConvertLineTo(Hex("82 A0"), out);
    EXPECT_EQ(out, "x" + Hex("82 A0 82 A2 82 A0"));
}

struct AsReadCase {
    const char* name;
    // States as numbers: 0 is ASCII, 1 katakana, 2 kanji, as the cases below use them.
    const char* before;    // Shift_JIS converted to JIS before the line
    std::uint8_t jisStart; // the line's shift states as read
    std::uint8_t jisEnd;
    const char* bytes;      // the line as read
    const char* written;    // the two as written, one after the other
    const char* after;      // Shift_JIS converted after the line
    const char* afterBytes; // as written
    friend void PrintTo(const AsReadCase& c, std::ostream* os) { *os << c.name; }
};

class AsRead : public testing::TestWithParam<AsReadCase> {};

// A line written as read gets the shift to its state after what comes before it, and what
// comes after it goes on from the state it ends in.
TEST_P(AsRead, ShiftsFromTheLineBeforeAndToTheLineAfter) {
    // AppendAsRead first shifts from the filter's current state to jisStart, then copies the
    // bytes, then sets the state to jisEnd. In "kanji after ascii", 61 leaves ASCII, so ESC $ B
    // comes before 24 22; the state ends at 0, so 62 needs no shift.
    const AsReadCase& c = GetParam();
    BryKanjiFilter filter;
    filter.SetSourceCode(SJIS);
    filter.SetTargetCode(JIS);
    std::string out;
    filter.ConvertLineTo(Hex(c.before), out);
    filter.AppendAsRead({Hex(c.bytes), {c.jisStart, c.jisEnd}}, out);
    EXPECT_EQ(out, Hex(c.written));
    EXPECT_EQ(filter.GetJisMode(), c.jisEnd);
    std::string after;
    filter.ConvertLineTo(Hex(c.after), after);
    EXPECT_EQ(after, Hex(c.afterBytes));
    // Read together, the three give the text they were written from.
    filter.SetSourceCode(JIS);
    filter.SetTargetCode(SJIS);
    std::string read;
    // Read back in one pass, out followed by after must give before, then the line read alone from
    // jisStart, then after.
    filter.ConvertLineTo(out + after, read);
    std::string alone;
    filter.SetSourceCode(JIS);
    filter.SetJisMode(static_cast<BryKanjiFilter::JisMode>(c.jisStart));
    filter.ConvertLineTo(Hex(c.bytes), alone);
    EXPECT_EQ(read, Hex(c.before) + alone + Hex(c.after));
}

// In "converted kanji after kanji" the line ends in kanji mode. 82 A2 is then written as 24 24
// with no ESC $ B, and the line closes with ESC ( J.
INSTANTIATE_TEST_SUITE_P(
    Shifts, AsRead,
    testing::Values(AsReadCase{"kanji after ascii", "61", 2, 0, "24 22 1B 28 42",
                               "61 1B 24 42 24 22 1B 28 42", "62", "62"},
                    AsReadCase{"katakana after ascii", "61", 1, 1, "31", "61 0E 31", "62", "0F 62"},
                    AsReadCase{"converted kanji after kanji", "", 0, 2, "61 1B 24 42 24 22",
                               "61 1B 24 42 24 22", "82 A2", "24 24 1B 28 4A"},
                    AsReadCase{"converted katakana after kanji", "", 2, 2, "24 22",
                               "1B 24 42 24 22", "B1", "1B 28 42 0E 31 0F"},
                    AsReadCase{"converted empty line after kanji", "", 0, 2, "1B 24 42 24 22",
                               "1B 24 42 24 22", "", "1B 28 4A"},
                    AsReadCase{"converted kanji after katakana", "", 0, 1, "0E 31", "0E 31",
                               "82 A0", "0F 1B 24 42 24 22 1B 28 4A"},
                    AsReadCase{"ascii after ascii", "82 A0", 0, 0, "1B 28 49 31 1B 28 42",
                               "1B 24 42 24 22 1B 28 4A 1B 28 49 31 1B 28 42", "61", "61"}),
    zuvtest::CaseName());

struct JisStateCase {
    const char* name;
    std::vector<std::string> lines;
    std::optional<BryKanjiFilter::JisMode> after;

    friend void PrintTo(const JisStateCase& c, std::ostream* os) { *os << c.name; }
};

class JisStateAfter : public testing::TestWithParam<JisStateCase> {};

// A state it tells is the one that converting the lines ends in, from any state.
TEST_P(JisStateAfter, IsTheStateConvertingEndsIn) {
    // JisModeAfter reads the text as lines and gives nullopt when it can't tell a state; otherwise
    // converting from every start state must end in that state.
    const JisStateCase& c = GetParam();
    std::string joined;
    for (const std::string& line : c.lines) {
        joined += line + "\n";
    }
    ASSERT_EQ(BryKanjiFilter::JisModeAfter(joined), c.after);
    if (!c.after) {
        return;
    }
    for (const auto start :
         {BryKanjiFilter::JisAscii, BryKanjiFilter::JisKatakana, BryKanjiFilter::JisKanji}) {
        BryKanjiFilter filter;
        filter.SetSourceCode(JIS);
        filter.SetTargetCode(EUC);
        filter.SetJisMode(start);
        std::string out;
        for (const std::string& line : c.lines) {
            filter.ConvertLineTo(line, out);
        }
        EXPECT_EQ(filter.GetJisMode(), *c.after) << "from state " << static_cast<int>(start);
    }
}

// A trailing ESC ( counts as a return to ASCII and a trailing ESC $ as kanji. A lone ESC or ESC x
// changes nothing. A shift or escape as the third byte of a sequence leaves the state untold, and
// so does text with no shift at all.
INSTANTIATE_TEST_SUITE_P(
    Lines, JisStateAfter,
    testing::Values(
        JisStateCase{"empty", {}, std::nullopt},
        JisStateCase{"no shift", {"abc", ""}, std::nullopt},
        JisStateCase{"kanji left open", {Hex("1B 24 42 30 21")}, BryKanjiFilter::JisKanji},
        JisStateCase{"back to ascii", {Hex("1B 24 42 30 21 1B 28 42")}, BryKanjiFilter::JisAscii},
        JisStateCase{"katakana left open", {Hex("0E 31")}, BryKanjiFilter::JisKatakana},
        JisStateCase{"shift in", {Hex("0E 31 0F")}, BryKanjiFilter::JisAscii},
        JisStateCase{"katakana designated", {Hex("1B 28 49 31")}, BryKanjiFilter::JisKatakana},
        JisStateCase{"katakana designated then returned",
                     {Hex("1B 28 49 31 1B 28 42")},
                     BryKanjiFilter::JisAscii},
        JisStateCase{
            "ESC ( cut off by the line end", {Hex("0E 31 1B 28")}, BryKanjiFilter::JisAscii},
        JisStateCase{"lines without shifts after the last",
                     {Hex("1B 24 42 30 21"), "ab", "c"},
                     BryKanjiFilter::JisKanji},
        JisStateCase{"a lone escape shifts nothing",
                     {Hex("1B 24 42 30 21 1B 78")},
                     BryKanjiFilter::JisKanji},
        JisStateCase{"an escape ending a line shifts nothing",
                     {Hex("0E 31"), Hex("1B")},
                     BryKanjiFilter::JisKatakana},
        JisStateCase{
            "a sequence cut off by the line end", {Hex("1B 24")}, BryKanjiFilter::JisKanji},
        JisStateCase{"a shift as the third byte of a sequence", {Hex("1B 24 0E")}, std::nullopt},
        JisStateCase{
            "an escape as the third byte of a sequence", {Hex("1B 28 1B 24 42")}, std::nullopt},
        JisStateCase{"a sequence that ends the line before",
                     {Hex("1B 24"), Hex("0F 41")},
                     BryKanjiFilter::JisAscii}),
    zuvtest::CaseName());

// Lines converted together give what converting them one at a time gives, each followed by
// the line end written: in every direction, from lines ended in any way, across the slices
// they go in.
struct WholeLinesCase {
    const char* name;
    KanjiCode from;
    std::vector<std::string> lines;

    friend void PrintTo(const WholeLinesCase& c, std::ostream* os) { *os << c.name; }
};

// Each line end with its name.
const std::pair<const char*, std::string> kLineEnds[] = {
    {"CR LF", "\r\n"}, {"LF", "\n"}, {"CR", "\r"}};

// The vector holds times copies of line.
std::vector<std::string> Repeated(const std::string& line, int times) {
    return std::vector<std::string>(static_cast<std::size_t>(times), line);
}

// a is taken by value, so the result is a with b's lines appended and neither argument changes.
std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// count lines, every hundredth of them other.
std::vector<std::string> EveryHundredth(const std::string& line, const std::string& other,
                                        int count) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) {
        lines.push_back(i % 100 == 0 ? other : line);
    }
    return lines;
}

// The lines of text as a file is read: CR LF, LF and CR each end one.
std::vector<std::string> LinesOf(const std::string& text) {
    // "a\r\nb\rc" gives a, b and c. A line end at the very end of the text adds no empty line
    // after it.
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            // compare at the last index sees only one character and returns nonzero, so a final CR
            // or LF is never read past.
            i += text.compare(i, 2, "\r\n") == 0 ? 1 : 0;
            start = i + 1;
        }
    }
    if (start < text.size()) {
        lines.push_back(text.substr(start));
    }
    return lines;
}

class WholeLines : public testing::TestWithParam<WholeLinesCase> {};

TEST_P(WholeLines, ConvertAsLineByLine) {
    const WholeLinesCase& c = GetParam();
    // Each line ended as read: all alike, or in turn CR LF, LF and CR; the last without one.
    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& [name, lineEnd] : kLineEnds) {
        std::string text;
        for (const std::string& line : c.lines) {
            text += line + lineEnd;
        }
        texts.emplace_back(name, text);
    }
    std::string mixed;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        // Line i ends with kLineEnds[i % 3], so the ends take turns CR LF, LF, CR.
        mixed += c.lines[i] + (i + 1 < c.lines.size() ? kLineEnds[i % 3].second : "");
    }
    texts.emplace_back("mixed, the last line without an end", mixed);
    for (const auto& [readName, text] : texts) {
        const std::vector<std::string> lines = LinesOf(text);
        for (const auto& [writtenName, lineEnd] : kLineEnds) {
            for (const KanjiCode to : {SJIS, EUC, JIS}) {
                if (to == c.from) {
                    continue;
                }
                // The reference converts each line alone and appends the written line end. It
                // records the geta count and, for each geta, the index of its line.
                BryKanjiFilter one;
                one.SetSourceCode(c.from);
                one.SetTargetCode(to);
                std::string expected;
                std::size_t geta = 0;
                std::vector<std::size_t> expectedGetaLines; // the line of each 〓
                for (std::size_t i = 0; i < lines.size(); ++i) {
                    const std::size_t found = one.ConvertLineTo(lines[i], expected).geta;
                    geta += found;
                    expectedGetaLines.insert(expectedGetaLines.end(), found, i);
                    expected += lineEnd;
                }
                BryKanjiFilter whole;
                whole.SetSourceCode(c.from);
                whole.SetTargetCode(to);
                // out starts as "x" and getaLines as {99}, so the test checks that ConvertLinesTo
                // appends to both instead of clearing them.
                std::string out = "x";
                std::size_t count = 0;
                std::vector<std::size_t> getaLines{99};
                const LineConversion made =
                    whole.ConvertLinesTo(text, lineEnd, out, count, &getaLines);
                const std::string where = BryKanjiFilter::CodeToName(to) + ", read " + readName +
                                          ", written " + writtenName;
                EXPECT_TRUE(out == "x" + expected) << where;
                EXPECT_EQ(made.geta, geta) << where;
                expectedGetaLines.insert(expectedGetaLines.begin(), 99);
                EXPECT_EQ(getaLines, expectedGetaLines) << where;
                // count must equal the number of lines read, including a last line without an end,
                // and the final JIS mode must match the reference.
                EXPECT_EQ(count, lines.size()) << where;
                EXPECT_EQ(whole.GetJisMode(), one.GetJisMode()) << where;
            }
        }
    }
}

// The long cases run past the sizes the tests call slices: a 70000-byte line, 30000 lines, and
// 40000 kanji pairs inside one open ESC $ B. The geta cases put them at the first, a middle and
// the last line.
INSTANTIATE_TEST_SUITE_P(
    EveryDirection, WholeLines,
    testing::Values(
        WholeLinesCase{"kanji kana and ascii", SJIS, {"abc \x82\xa0\x88\x9f", "\xb1\xb2", ""}},
        WholeLinesCase{"a lead byte before the line end", SJIS, {"a\x82", "\x82\xa0"}},
        WholeLinesCase{"rows without an euc form", SJIS, {"\xed\x40x", "\xfa\x40", "\xfc"}},
        WholeLinesCase{"euc kana x0212 and cut pairs",
                       EUC,
                       {"\x8e\xb1\xa4\xa2", "\x8f\xb0\xa1", "\xa4", "\x8e", "\x8f\xb0"}},
        WholeLinesCase{
            "jis kanji mode across line ends", JIS, {"\x1b$B$\"", "$$", "", "$&\x1b(B", "z"}},
        WholeLinesCase{"jis katakana mode across line ends",
                       JIS,
                       {"\x0e"
                        "1",
                        "2\x0f", "a"}},
        WholeLinesCase{"jis escapes cut off by line ends",
                       JIS,
                       {"a\x1b(", "b\x1b$", "$\"\x1b(B", "\x1b", "c"}},
        WholeLinesCase{"a line longer than a slice", SJIS,
                       Joined({std::string(70000, 'a') + "\x82\xa0"}, Repeated("\x82\xa0z", 30))},
        WholeLinesCase{"many lines over many slices", SJIS,
                       Repeated("abc\x82\xa0\x88\x9f\xb1", 30000)},
        WholeLinesCase{"jis kanji mode over many slices", JIS,
                       Joined(Joined({"\x1b$B"}, Repeated("$\"0!", 40000)), {"\x1b(B"})},
        WholeLinesCase{"a geta in the first, a middle and the last line",
                       EUC,
                       {"\x8f\xb0\xa1z", "a", "\xa4\xa2\x8f\xb0\xa1", "b", "c\x80"}},
        WholeLinesCase{
            "several getas in one line", EUC, {"a", "\x8f\xb0\xa1\x8f\xb0\xa1\x80\xa4\xff", "b"}},
        WholeLinesCase{"getas in jis lines",
                       JIS,
                       {"\x80"
                        "a",
                        "\x1b$B\x7f!\x1b(B", "\x0e\x60\x0f"}},
        WholeLinesCase{"a geta every hundredth line over many slices", EUC,
                       EveryHundredth("\xa4\xa2 abc", "\x8f\xb0\xa1z", 30000)}),
    zuvtest::CaseName());

// ConvertLinesTo throws std::logic_error when source and target are equal. ConvertsWholeLines is
// false when UNKNOWN is involved and true for JIS to SJIS.
TEST(WholeLines, AreConvertedOnlyBetweenTwoKnownCodes) {
    for (const KanjiCode code : {SJIS, EUC, JIS}) {
        BryKanjiFilter filter;
        filter.SetSourceCode(code);
        filter.SetTargetCode(code);
        std::string out;
        std::size_t count = 0;
        EXPECT_THROW(filter.ConvertLinesTo("a\n", "\n", out, count), std::logic_error);
    }
    EXPECT_FALSE(BryKanjiFilter::ConvertsWholeLines(UNKNOWN, EUC));
    EXPECT_TRUE(BryKanjiFilter::ConvertsWholeLines(JIS, SJIS));
}

} // namespace
