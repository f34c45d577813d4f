// Malformed and unmappable input: what each conversion writes for characters its target
// cannot hold (〓, never bytes that read back as other text), and what it tells about a line.
#include "codec/BryKanjiFilter.h"
#include "tests/codec/Hex.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using zuvtest::Hex;

using enum KanjiCode;

struct GetaCase {
    const char* name;
    KanjiCode from;
    KanjiCode to;
    const char* input;
    const char* output;
    std::size_t geta;
    friend void PrintTo(const GetaCase& c, std::ostream* os) { *os << c.name; }
};

// One line converted by a filter of its own; out gets the bytes.
LineConversion ConvertLine(KanjiCode from, KanjiCode to, std::string_view line, std::string& out,
                           bool throughSjis = false) {
    BryKanjiFilter filter;
    filter.SetSourceCode(from);
    filter.SetTargetCode(to);
    filter.SetThroughSjis(throughSjis);
    return filter.ConvertLineTo(line, out);
}

class Geta : public testing::TestWithParam<GetaCase> {};

TEST_P(Geta, WritesGetaAndCountsIt) {
    const GetaCase& c = GetParam();
    std::string out;
    const LineConversion result = ConvertLine(c.from, c.to, Hex(c.input), out);
    EXPECT_EQ(out, Hex(c.output));
    EXPECT_EQ(result.geta, c.geta);
    if (c.geta != 0) {
        EXPECT_FALSE(result.writesBack);
    }
}

// Every kind of character that EUC and JIS cannot hold, between ASCII that must survive.
INSTANTIATE_TEST_SUITE_P(
    IntoEucAndJis, Geta,
    testing::Values(
        // user-defined characters (F0-F9) and IBM extensions (FA-FC, 髙 is FB FC)
        GetaCase{"user-defined sjis to euc", SJIS, EUC, "61 F0 40 62", "61 A2 AE 62", 1},
        GetaCase{"user-defined sjis to jis", SJIS, JIS, "61 F9 FC 62",
                 "61 1B 24 42 22 2E 1B 28 42 62", 1},
        GetaCase{"IBM extension sjis to euc", SJIS, EUC, "FA 40 FB FC", "A2 AE A2 AE", 2},
        GetaCase{"IBM extension sjis to jis", SJIS, JIS, "FB FC", "1B 24 42 22 2E 1B 28 4A", 1},
        // NEC-selected IBM extensions
        GetaCase{"NEC-selected IBM sjis to euc", SJIS, EUC, "ED 40 EE EC", "A2 AE A2 AE", 2},
        GetaCase{"NEC-selected IBM sjis to jis", SJIS, JIS, "82 A0 ED 40",
                 "1B 24 42 24 22 22 2E 1B 28 4A", 1},
        // a lead byte whose trail is invalid: the lead alone, the next byte is itself
        GetaCase{"invalid trail sjis to euc", SJIS, EUC, "81 29", "A2 AE 29", 1},
        GetaCase{"invalid trail sjis to jis", SJIS, JIS, "81 29", "1B 24 42 22 2E 1B 28 42 29", 1},
        GetaCase{"trail 0x7F sjis to euc", SJIS, EUC, "88 7F 61", "A2 AE 7F 61", 1},
        GetaCase{"lead cut off sjis to jis", SJIS, JIS, "61 82", "61 1B 24 42 22 2E 1B 28 4A", 1},
        // bytes that begin no character
        GetaCase{"lone bytes sjis to euc", SJIS, EUC, "80 A0 FD FE FF",
                 "A2 AE A2 AE A2 AE A2 AE A2 AE", 5},
        GetaCase{"lone bytes sjis to jis", SJIS, JIS, "61 80 62 A0",
                 "61 1B 24 42 22 2E 1B 28 42 62 1B 24 42 22 2E 1B 28 4A", 2},
        // CR and LF inside a line (possible in a list, never from the reader)
        GetaCase{"line ends sjis to euc", SJIS, EUC, "61 0D 0A 62", "61 A2 AE A2 AE 62", 2},
        GetaCase{"line ends sjis to jis", SJIS, JIS, "0A", "1B 24 42 22 2E 1B 28 4A", 1},
        // bytes that would shift JIS: SO, SI, and ESC before '$' or '('
        GetaCase{"SO and SI sjis to jis", SJIS, JIS, "0E 61 0F",
                 "1B 24 42 22 2E 1B 28 42 61 1B 24 42 22 2E 1B 28 4A", 2},
        GetaCase{"ESC dollar sjis to jis", SJIS, JIS, "1B 24 42", "1B 24 42 22 2E 1B 28 42 24 42",
                 1},
        GetaCase{"ESC parenthesis sjis to jis", SJIS, JIS, "1B 28 4A",
                 "1B 24 42 22 2E 1B 28 42 28 4A", 1},
        // ... while EUC holds them, and any other ESC is data in JIS too
        GetaCase{"controls in EUC sjis to euc", SJIS, EUC, "0E 1B 24 0F", "0E 1B 24 0F", 0},
        GetaCase{"other ESC sjis to jis", SJIS, JIS, "1B 5B 6D 1B", "1B 5B 6D 1B", 0},
        // EUC into JIS: JIS X 0212, bytes of no character
        GetaCase{"JIS X 0212 euc to jis", EUC, JIS, "8F B0 A1 33", "1B 24 42 22 2E 1B 28 42 33", 1},
        GetaCase{"lone bytes euc to jis", EUC, JIS, "80 41 FF",
                 "1B 24 42 22 2E 1B 28 42 41 1B 24 42 22 2E 1B 28 4A", 2},
        GetaCase{"SS2 without katakana euc to jis", EUC, JIS, "8E 41", "1B 24 42 22 2E 1B 28 42 41",
                 1},
        GetaCase{"pair cut off euc to jis", EUC, JIS, "A4 41", "1B 24 42 22 2E 1B 28 42 41", 1},
        // JIS into EUC: each mode takes only its own bytes
        GetaCase{"high byte in ASCII mode jis to euc", JIS, EUC, "61 B1 62", "61 A2 AE 62", 1},
        GetaCase{"space in kanji mode jis to euc", JIS, EUC, "1B 24 42 20 24 22", "A2 AE A4 A2", 1},
        GetaCase{"kanji cut off jis to euc", JIS, EUC, "1B 24 42 24 22 24", "A4 A2 A2 AE", 1},
        GetaCase{"no katakana jis to euc", JIS, EUC, "0E 60 8A 0F 61", "A2 AE A2 AE 61", 2}),
    zuvtest::CaseName());

// A JIS X 0212 character is one character: never takes the byte after it.
INSTANTIATE_TEST_SUITE_P(
    JisX0212, Geta,
    testing::Values(
        GetaCase{"0212 then ASCII euc to sjis", EUC, SJIS, "61 8F B0 A1 33", "61 81 AC 33", 1},
        GetaCase{"0212 then ASCII euc to jis", EUC, JIS, "61 8F B0 A1 33",
                 "61 1B 24 42 22 2E 1B 28 42 33", 1},
        GetaCase{"0212 then kanji euc to sjis", EUC, SJIS, "8F FE FE A4 A2", "81 AC 82 A0", 1},
        GetaCase{"two 0212 euc to sjis", EUC, SJIS, "8F A1 A1 8F A1 A2", "81 AC 81 AC", 2},
        // a cut-off or lone 0x8F is malformed, byte by byte
        GetaCase{"8F cut off euc to sjis", EUC, SJIS, "61 8F B0", "61 81 AC 81 AC", 2},
        GetaCase{"8F alone euc to sjis", EUC, SJIS, "8F 41 42", "81 AC 41 42", 1},
        GetaCase{"8F with one byte euc to sjis", EUC, SJIS, "8F B0 41", "81 AC 81 AC 41", 2},
        // invalid EUC read into Shift_JIS
        GetaCase{"pair cut by ASCII euc to sjis", EUC, SJIS, "A4 33 A4 A2", "81 AC 33 82 A0", 1},
        GetaCase{"SS2 without katakana euc to sjis", EUC, SJIS, "8E E0 61", "81 AC 81 AC 61", 2}),
    zuvtest::CaseName());

// Well-formed text converts as it always did: JIS X 0208 (the glibc test covers every
// character), half-width katakana, and NEC row 13, which has EUC and JIS forms.
INSTANTIATE_TEST_SUITE_P(
    WellFormed, Geta,
    testing::Values(
        GetaCase{"NEC row 13 sjis to euc", SJIS, EUC, "87 40 87 9C", "AD A1 AD FC", 0},
        GetaCase{"NEC row 13 euc to sjis", EUC, SJIS, "AD A1 AD FC", "87 40 87 9C", 0},
        GetaCase{"NEC row 13 sjis to jis", SJIS, JIS, "87 40", "1B 24 42 2D 21 1B 28 4A", 0},
        GetaCase{"NEC row 13 jis to sjis", JIS, SJIS, "1B 24 42 2D 21 1B 28 4A", "87 40", 0},
        GetaCase{"geta itself sjis to euc", SJIS, EUC, "81 AC", "A2 AE", 0},
        GetaCase{"geta itself euc to jis", EUC, JIS, "A2 AE", "1B 24 42 22 2E 1B 28 4A", 0},
        GetaCase{"rows 85-88 and 93-94 sjis to euc", SJIS, EUC, "EB 40 EF FC", "F5 A1 FE FE", 0},
        GetaCase{"rows 85-88 and 93-94 euc to sjis", EUC, SJIS, "F5 A1 FE FE", "EB 40 EF FC", 0},
        GetaCase{"katakana sjis to jis", SJIS, JIS, "B1 DF", "0E 31 5F 0F", 0},
        GetaCase{"NUL and DEL sjis to jis", SJIS, JIS, "00 7F", "00 7F", 0}),
    zuvtest::CaseName());

// EUC and JIS into each other in one step as through Shift_JIS, the way documents are
// converted: a pair of the NEC-selected rows 89-92 (which Shift_JIS holds and then writes as
// 〓) is one 〓, also inside a run of kanji; the rest as in one step. Each row must also give
// the bytes and 〓 of the two steps.
class GetaThroughSjis : public testing::TestWithParam<GetaCase> {};

TEST_P(GetaThroughSjis, GivesWhatTheTwoStepsGive) {
    const GetaCase& c = GetParam();
    std::string out;
    const LineConversion result = ConvertLine(c.from, c.to, Hex(c.input), out, true);
    EXPECT_EQ(out, Hex(c.output));
    EXPECT_EQ(result.geta, c.geta);

    std::string sjis;
    const std::size_t readGeta = ConvertLine(c.from, SJIS, Hex(c.input), sjis).geta;
    std::string twoSteps;
    const std::size_t writtenGeta = ConvertLine(SJIS, c.to, sjis, twoSteps).geta;
    EXPECT_EQ(out, twoSteps);
    EXPECT_EQ(result.geta, readGeta + writtenGeta);
}

INSTANTIATE_TEST_SUITE_P(
    EucAndJis, GetaThroughSjis,
    testing::Values(
        GetaCase{"row 89 euc to jis", EUC, JIS, "F9 A1", "1B 24 42 22 2E 1B 28 4A", 1},
        GetaCase{"row 92 in a kanji run euc to jis", EUC, JIS,
                 "B0 A1 B0 A1 B0 A1 FC FE B0 A1 B0 A1 B0 A1 B0 A1",
                 "1B 24 42 30 21 30 21 30 21 22 2E 30 21 30 21 30 21 30 21 1B 28 4A", 1},
        GetaCase{"row 89 jis to euc", JIS, EUC, "1B 24 42 79 21 1B 28 42", "A2 AE", 1},
        GetaCase{"row 92 in a kanji run jis to euc", JIS, EUC,
                 "1B 24 42 30 21 30 21 30 21 7C 7E 30 21 30 21 30 21 30 21 1B 28 42",
                 "B0 A1 B0 A1 B0 A1 A2 AE B0 A1 B0 A1 B0 A1 B0 A1", 1},
        GetaCase{"rows 88 and 93 euc to jis", EUC, JIS, "F8 A1 FD A1",
                 "1B 24 42 78 21 7D 21 1B 28 4A", 0},
        GetaCase{"NEC row 13 jis to euc", JIS, EUC, "1B 24 42 2D 21 1B 28 42", "AD A1", 0},
        GetaCase{"0212 euc to jis", EUC, JIS, "8F B0 A1", "1B 24 42 22 2E 1B 28 4A", 1}),
    zuvtest::CaseName());

struct BackCase {
    const char* name;
    KanjiCode from;
    std::vector<const char*> lines; // converted in order, the JIS shift state carried
    bool writesBack;                // of the last line
    bool selfContained;
    friend void PrintTo(const BackCase& c, std::ostream* os) { *os << c.name; }
};

class WritingBack : public testing::TestWithParam<BackCase> {};

TEST_P(WritingBack, TellsWhetherTheLineCanKeepItsBytes) {
    const BackCase& c = GetParam();
    BryKanjiFilter filter;
    filter.SetSourceCode(c.from);
    filter.SetTargetCode(SJIS);
    LineConversion result;
    for (const char* line : c.lines) {
        std::string out;
        result = filter.ConvertLineTo(Hex(line), out);
    }
    EXPECT_EQ(result.writesBack, c.writesBack);
    EXPECT_EQ(result.selfContained, c.selfContained);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, WritingBack,
    testing::Values(
        BackCase{"EUC kanji", EUC, {"61 A4 A2 8E B1"}, true, true},
        BackCase{"EUC NEC-selected row", EUC, {"F9 A1"}, false, true},
        BackCase{"JIS NEC-selected row", JIS, {"1B 24 42 79 21 1B 28 4A"}, false, true},
        BackCase{"EUC JIS X 0212", EUC, {"8F B0 A1"}, false, true},
        BackCase{"EUC invalid byte", EUC, {"80"}, false, true},
        BackCase{"JIS as this program writes it",
                 JIS,
                 {"61 1B 24 42 24 22 1B 28 42 62 0E 31 0F 1B 24 42 24 24 1B 28 4A"},
                 true,
                 true},
        BackCase{"JIS ending in ESC ( B", JIS, {"1B 24 42 24 22 1B 28 42"}, false, true},
        BackCase{"JIS ESC $ @", JIS, {"1B 24 40 24 22 1B 28 4A"}, false, true},
        BackCase{"JIS ESC ( J inside the line", JIS, {"1B 24 42 24 22 1B 28 4A 61"}, false, true},
        BackCase{"JIS needless return", JIS, {"1B 28 42 61"}, false, true},
        BackCase{"JIS katakana by SO and SI", JIS, {"0E 31 0F 61"}, true, true},
        BackCase{"JIS ending in kanji mode", JIS, {"1B 24 42 24 22"}, false, false},
        // converted from the mode it starts in, as it is written after the line before
        BackCase{
            "JIS starting in kanji mode", JIS, {"1B 24 42 24 22", "24 24 1B 28 4A"}, true, false},
        BackCase{"JIS starting in kanji mode with another return",
                 JIS,
                 {"1B 24 42 24 22", "24 24 1B 28 42"},
                 false,
                 false},
        BackCase{"JIS starting in kanji mode then ASCII",
                 JIS,
                 {"1B 24 42 24 22", "24 24 1B 28 42 61"},
                 true,
                 false},
        BackCase{"JIS row 89 starting in kanji mode",
                 JIS,
                 {"1B 24 42 24 22", "79 21 1B 28 4A"},
                 false,
                 false},
        BackCase{"JIS empty line in kanji mode", JIS, {"1B 24 42 24 22", ""}, false, false},
        BackCase{"JIS katakana designated", JIS, {"1B 28 49 31 1B 28 42"}, false, true},
        BackCase{"JIS starting in katakana mode", JIS, {"0E 31", "32 0F"}, true, false},
        BackCase{"JIS after a line that returned",
                 JIS,
                 {"1B 24 42 24 22 1B 28 4A", "24 24"},
                 true,
                 true},
        BackCase{"Shift_JIS", SJIS, {"82 A0 FA 40 80"}, true, true}),
    zuvtest::CaseName());

} // namespace
