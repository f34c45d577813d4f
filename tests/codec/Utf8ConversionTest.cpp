// UTF-8 as a code of its own: every direction with the legacy codes, line at a time and in
// whole lines, what CP932 cannot hold, and the two Unicode forms of the wave dash and its kin.
#include "codec/BryKanjiFilter.h"
#include "tests/codec/Hex.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using zuvtest::Hex;

using enum KanjiCode;

LineConversion ConvertLine(KanjiCode from, KanjiCode to, std::string_view line, std::string& out) {
    BryKanjiFilter filter;
    filter.SetSourceCode(from);
    filter.SetTargetCode(to);
    filter.SetThroughSjis(true);
    return filter.ConvertLineTo(line, out);
}

// "abあア漢ｱ" and "ｱ漢" in each code, as the converters write them.
struct Sample {
    KanjiCode code;
    const char* bytes;
};

const Sample kSamples[] = {
    {UTF8, "61 62 E3 81 82 E3 82 A2 E6 BC A2 EF BD B1 20 EF BD B1 E6 BC A2"},
    {SJIS, "61 62 82 A0 83 41 8A BF B1 20 B1 8A BF"},
    {EUC, "61 62 A4 A2 A5 A2 B4 C1 8E B1 20 8E B1 B4 C1"},
    {JIS, "61 62 1B 24 42 24 22 25 22 34 41 1B 28 42 0E 31 0F 20 0E 31 0F 1B 24 42 34 41 1B 28 4A"},
};

// Each code into each other one.
std::vector<std::tuple<Sample, Sample>> Directions() {
    std::vector<std::tuple<Sample, Sample>> directions;
    for (const Sample& from : kSamples) {
        for (const Sample& to : kSamples) {
            if (from.code != to.code) {
                directions.emplace_back(from, to);
            }
        }
    }
    return directions;
}

class EveryDirection : public testing::TestWithParam<std::tuple<Sample, Sample>> {};

// Line at a time and as whole lines (with a second line and other line ends), both ways.
TEST_P(EveryDirection, ConvertsTheSampleExactly) {
    const auto& [from, to] = GetParam();
    const std::string in = Hex(from.bytes);
    const std::string expected = Hex(to.bytes);
    std::string out;
    const LineConversion line = ConvertLine(from.code, to.code, in, out);
    EXPECT_EQ(out, expected) << "line";
    EXPECT_EQ(line.geta, 0u);
    EXPECT_TRUE(line.writesBack);

    BryKanjiFilter filter;
    filter.SetSourceCode(from.code);
    filter.SetTargetCode(to.code);
    AnsiString whole;
    std::size_t lines = 0;
    std::vector<std::size_t> getaLines;
    filter.ConvertLinesTo(in + "\r\n" + in + "\r", "\n", whole, lines, &getaLines);
    EXPECT_EQ(whole, expected + "\n" + expected + "\n");
    EXPECT_EQ(lines, 2u);
    EXPECT_TRUE(getaLines.empty());
}

std::string DirectionName(const testing::TestParamInfo<std::tuple<Sample, Sample>>& info) {
    return zuvtest::CaseName::Identifier(BryKanjiFilter::CodeToName(std::get<0>(info.param).code) +
                                         " to " +
                                         BryKanjiFilter::CodeToName(std::get<1>(info.param).code));
}

INSTANTIATE_TEST_SUITE_P(Codes, EveryDirection, testing::ValuesIn(Directions()), DirectionName);

struct WaveDashCase {
    const char* name;
    const char* preferred; // the form CP932 reads back
    const char* other;     // the form other programs write
    const char* sjis;
    friend void PrintTo(const WaveDashCase& c, std::ostream* os) { *os << c.name; }
};

class WaveDashKin : public testing::TestWithParam<WaveDashCase> {};

// Both forms are the one Shift_JIS code; only the one it reads back as writes back.
TEST_P(WaveDashKin, BothFormsAreTheOneCode) {
    const WaveDashCase& c = GetParam();
    for (const char* form : {c.preferred, c.other}) {
        std::string sjis;
        const LineConversion read = ConvertLine(UTF8, SJIS, Hex(form), sjis);
        EXPECT_EQ(sjis, Hex(c.sjis)) << form;
        EXPECT_EQ(read.geta, 0u) << form;
        EXPECT_EQ(read.writesBack, form == c.preferred) << form;
        for (const KanjiCode to : {EUC, JIS}) {
            std::string out;
            EXPECT_EQ(ConvertLine(UTF8, to, Hex(form), out).geta, 0u) << form;
        }
    }
    std::string back;
    ConvertLine(SJIS, UTF8, Hex(c.sjis), back);
    EXPECT_EQ(back, Hex(c.preferred));
}

INSTANTIATE_TEST_SUITE_P(Pairs, WaveDashKin,
                         testing::Values(WaveDashCase{"wave dash", "EF BD 9E", "E3 80 9C", "81 60"},
                                         WaveDashCase{"double vertical line", "E2 88 A5",
                                                      "E2 80 96", "81 61"},
                                         WaveDashCase{"minus", "EF BC 8D", "E2 88 92", "81 7C"},
                                         WaveDashCase{"cent", "EF BF A0", "C2 A2", "81 91"},
                                         WaveDashCase{"pound", "EF BF A1", "C2 A3", "81 92"},
                                         WaveDashCase{"not", "EF BF A2", "C2 AC", "81 CA"},
                                         WaveDashCase{"dash", "E2 80 95", "E2 80 94", "81 5C"}),
                         zuvtest::CaseName());

struct LossCase {
    const char* name;
    KanjiCode from;
    KanjiCode to;
    const char* input;
    const char* output;
    std::size_t geta;
    bool writesBack;
    friend void PrintTo(const LossCase& c, std::ostream* os) { *os << c.name; }
};

class Losses : public testing::TestWithParam<LossCase> {};

TEST_P(Losses, WriteGetaCountedOrKeepTheLine) {
    const LossCase& c = GetParam();
    std::string out;
    const LineConversion line = ConvertLine(c.from, c.to, Hex(c.input), out);
    EXPECT_EQ(out, Hex(c.output));
    EXPECT_EQ(line.geta, c.geta);
    EXPECT_EQ(line.writesBack, c.writesBack);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Losses,
    testing::Values(
        // é, 😀 and 한 have no CP932 code.
        LossCase{"accent emoji and hangul into sjis", UTF8, SJIS, "C3 A9 F0 9F 98 80 ED 95 9C 61",
                 "81 AC 81 AC 81 AC 61", 3, false},
        LossCase{"emoji into euc", UTF8, EUC, "F0 9F 98 80", "A2 AE", 1, false},
        LossCase{"emoji into jis", UTF8, JIS, "61 F0 9F 98 80", "61 1B 24 42 22 2E 1B 28 4A", 1,
                 false},
        LossCase{"invalid bytes one geta each", UTF8, SJIS, "E3 81 61 FF", "81 AC 81 AC 61 81 AC",
                 3, false},
        LossCase{"an overlong form is invalid", UTF8, SJIS, "C0 AF", "81 AC 81 AC", 2, false},
        LossCase{"a surrogate is invalid", UTF8, SJIS, "ED A0 80", "81 AC 81 AC 81 AC", 3, false},
        LossCase{"cr within a line", UTF8, SJIS, "61 0D 62", "61 81 AC 62", 1, false},
        LossCase{"a byte order mark inside the text", UTF8, SJIS, "EF BB BF 61", "81 AC 61", 1,
                 false},
        LossCase{"an ibm extension has no euc form", UTF8, EUC, "E9 AB 99", "A2 AE", 1, false},
        LossCase{"a lead byte without its trail", SJIS, UTF8, "82", "E3 80 93", 1, false},
        LossCase{"an unassigned pair", SJIS, UTF8, "85 40", "E3 80 93 40", 1, false},
        LossCase{"an nec duplicate reads as its character", SJIS, UTF8, "87 90", "E2 89 92", 0,
                 false},
        LossCase{"a user-defined character is private use", SJIS, UTF8, "F0 40", "EE 80 80", 0,
                 true},
        LossCase{"jis x 0212 into utf-8", EUC, UTF8, "61 8F B0 A1 62", "61 E4 B8 82 62", 0, false},
        // Into EUC as its three bytes, which read back as it.
        LossCase{"jis x 0212 from utf-8", UTF8, EUC, "E4 B8 82", "8F B0 A1", 0, true},
        LossCase{"jis x 0212 with a cp932 form", EUC, UTF8, "8F A2 B7", "EF BD 9E", 0, false},
        LossCase{"a cut jis x 0212 character", EUC, UTF8, "8F B0", "E3 80 93 E3 80 93", 2, false},
        LossCase{"an euc pair unassigned in cp932", EUC, UTF8, "A9 A1", "E3 80 93", 1, false}),
    zuvtest::CaseName());

// UTF-8 into EUC with the JIS X 0212 characters written as themselves, a line at a time and
// as whole lines ended by LF; bytes of no character as themselves only where asked, as for a
// document read from EUC.
struct X0212Case {
    const char* name;
    const char* input;
    const char* output;
    std::size_t geta;
    bool writesUnassigned = false;
    friend void PrintTo(const X0212Case& c, std::ostream* os) { *os << c.name; }
};

class X0212FromUtf8 : public testing::TestWithParam<X0212Case> {};

TEST_P(X0212FromUtf8, WritesThemAndGetaForTheRest) {
    const X0212Case& c = GetParam();
    BryKanjiFilter filter;
    filter.SetSourceCode(UTF8);
    filter.SetTargetCode(EUC);
    filter.SetWritesUnassigned(c.writesUnassigned);
    AnsiString out;
    EXPECT_EQ(filter.ConvertLineTo(Hex(c.input), out).geta, c.geta);
    EXPECT_EQ(out, Hex(c.output));
    AnsiString whole;
    std::size_t lines = 0;
    std::vector<std::size_t> getaLines;
    const std::string twice = Hex(c.input) + "\n" + Hex(c.input) + "\n";
    EXPECT_EQ(filter.ConvertLinesTo(twice, "\n", whole, lines, &getaLines).geta, 2 * c.geta);
    EXPECT_EQ(whole, Hex(c.output) + "\n" + Hex(c.output) + "\n");
    EXPECT_EQ(lines, 2u);
    std::vector<std::size_t> expectedLines(c.geta, 0);
    expectedLines.insert(expectedLines.end(), c.geta, 1);
    EXPECT_EQ(getaLines, expectedLines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, X0212FromUtf8,
    testing::Values(
        X0212Case{"one between kanji", "E3 81 82 E4 B8 82 E3 81 82", "A4 A2 8F B0 A1 A4 A2", 0},
        X0212Case{"two in a row then ascii", "E4 B8 82 E4 B8 84 61", "8F B0 A1 8F B0 A2 61", 0},
        X0212Case{"an accented letter", "63 61 66 C3 A9", "63 61 66 8F AB B1", 0},
        X0212Case{"a kanji and an accented letter", "E4 B8 82 20 C3 B2", "8F B0 A1 20 8F AB D2", 0},
        X0212Case{"an emoji beside one stays geta", "F0 9F 98 80 E4 B8 82", "A2 AE 8F B0 A1", 1},
        // A character CP932 holds goes its way even where JIS X 0212 has it too.
        X0212Case{"an ibm extension stays geta", "E9 AB 99 E4 B8 82", "A2 AE 8F B0 A1", 1},
        X0212Case{"the wave dash of cp932", "EF BD 9E", "A1 C1", 0},
        X0212Case{"an invalid byte beside one stays geta", "FF E4 B8 82 E3 81",
                  "A2 AE 8F B0 A1 A2 AE A2 AE", 3},
        // Bytes of no character in text read from EUC are a pair CP932 leaves unassigned.
        X0212Case{"an unassigned pair before one", "A9 A1 E4 B8 82", "A9 A1 8F B0 A1", 0, true}),
    zuvtest::CaseName());

// Every JIS X 0212 character glibc maps that CP932 has not comes back to its three bytes from
// UTF-8; one that CP932 has comes back as that character, or as a 〓 that is counted.
TEST(X0212FromUtf8, EveryCharacterComesBackThroughUtf8) {
    BryKanjiFilter toUtf8;
    toUtf8.SetSourceCode(EUC);
    toUtf8.SetTargetCode(UTF8);
    BryKanjiFilter back;
    back.SetSourceCode(UTF8);
    back.SetTargetCode(EUC);
    int exact = 0;
    for (int first = 0xA1; first <= 0xFE; ++first) {
        for (int second = 0xA1; second <= 0xFE; ++second) {
            const std::string euc{'\x8F', static_cast<char>(first), static_cast<char>(second)};
            AnsiString utf8;
            if (toUtf8.ConvertLineTo(euc, utf8).geta != 0) {
                continue; // no character there
            }
            AnsiString written;
            const std::size_t geta = back.ConvertLineTo(utf8, written).geta;
            AnsiString reread;
            toUtf8.ConvertLineTo(written, reread);
            SCOPED_TRACE(testing::Message() << std::hex << first << ' ' << second);
            if (written == euc) {
                ++exact;
                EXPECT_EQ(geta, 0u);
            } else {
                EXPECT_TRUE(reread == utf8 || (written == Hex("A2 AE") && geta == 1));
                AnsiString sjis;
                BryKanjiFilter cp932;
                cp932.SetSourceCode(UTF8);
                cp932.SetTargetCode(SJIS);
                EXPECT_EQ(cp932.ConvertLineTo(utf8, sjis).geta, 0u) << "CP932 holds it";
            }
        }
    }
    EXPECT_GT(exact, 5000);
}

// The 〓 of both steps through Shift_JIS are told their lines in order.
TEST(Utf8WholeLines, TellGetaTheirLinesInOrder) {
    BryKanjiFilter filter;
    filter.SetSourceCode(UTF8);
    filter.SetTargetCode(JIS);
    AnsiString out;
    std::size_t lines = 0;
    std::vector<std::size_t> getaLines;
    // Line 0: a character CP932 cannot hold; line 1: an IBM extension JIS cannot hold;
    // line 2: both.
    const LineConversion found = filter.ConvertLinesTo(
        Hex("C3 A9 0A E9 AB 99 0A E9 AB 99 C3 A9 0A"), "\r\n", out, lines, &getaLines);
    EXPECT_EQ(found.geta, 4u);
    EXPECT_EQ(getaLines, (std::vector<std::size_t>{0, 1, 2, 2}));
    EXPECT_EQ(lines, 3u);
}

} // namespace
