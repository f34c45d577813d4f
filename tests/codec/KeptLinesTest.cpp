// Unchanged lines keep their bytes when a document is written in the code it was read in;
// changed lines are converted, and the JIS shift state is right where the two meet.
#include "tests/codec/Hex.h"
#include "tests/support/CaseName.h"
#include "tests/support/ListPipeline.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <optional>

using zuvtest::Hex;
using zuvtest::ReadBytes;
using zuvtest::TempDir;
using zuvtest::WriteBytes;

namespace {

using enum KanjiCode;

// Lines in hexadecimal, each followed by LF.
std::string File(std::initializer_list<const char*> lines) {
    std::string bytes;
    for (const char* line : lines) {
        bytes += Hex(line) + "\n";
    }
    return bytes;
}

std::vector<int> KeptIndexes(const LineOrigins& origins) {
    std::vector<int> indexes;
    for (const KeptLine& line : origins.kept) {
        indexes.push_back(line.index);
    }
    return indexes;
}

LoadedDocument Read(const std::string& path, KanjiCode code,
                    std::optional<KanjiCode> writeCode = std::nullopt) {
    BryNewlineFilter newlineFilter;
    BryKanjiFilter kanjiFilter;
    return ReadDocument(newlineFilter, kanjiFilter, path, code, writeCode);
}

// The text of a file as glibc's iconv reads it, in UTF-8; nullopt when iconv refuses it.
std::optional<std::string> IconvText(const char* code, std::string bytes) {
    iconv_t cd = iconv_open("UTF-8", code);
    std::string out(bytes.size() * 4 + 16, '\0');
    char* in = bytes.data();
    char* o = out.data();
    std::size_t inLeft = bytes.size();
    std::size_t outLeft = out.size();
    const bool ok = iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<std::size_t>(-1) &&
                    iconv(cd, nullptr, nullptr, &o, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    if (!ok) {
        return std::nullopt;
    }
    out.resize(out.size() - outLeft);
    return out;
}

struct KeepCase {
    const char* name;
    KanjiCode code;
    std::string file;
    std::vector<int> kept;   // the lines whose bytes the document keeps
    int changed;             // a line the user changed, -1 for none
    const char* changedText; // its new Shift_JIS text
    std::string written;     // the file saved in the code read
    friend void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.name; }
};

// EUC: a JIS X 0212 character before ASCII, a NEC-selected row (its Shift_JIS code has no
// EUC form), plain kanji, an invalid byte.
const std::string kEucFile =
    File({"61 62 63", "61 8F B0 A1 33", "F9 A1", "A4 A2", "80 41", "8E B1 A4 A4"});
// JIS: another tool's returns (ESC ( B), the old kanji designation ESC $ @, a kanji mode that
// runs across a line end into the next line, and one more line of another tool. The line
// the kanji mode runs into writes back from kanji mode: it is not kept.
const std::string kJisFile =
    File({"1B 24 42 24 22 1B 28 42", "1B 24 40 24 24 1B 28 4A", "61 1B 24 42 24 26",
          "24 28 1B 28 42 62", "1B 24 42 24 2A 1B 28 42"});
// That line in this program's own form, written after a line that ends in ASCII mode.
const char* const kJisRunAcrossAlone = "1B 24 42 24 28 1B 28 42 62";
// JIS whose kanji mode runs across line ends over characters that Shift_JIS holds only as
// codes EUC and JIS have no form for (row 89, row 92) and an invalid byte.
const std::string kJisLosing = File({"61", "1B 24 42 24 22 79 21", "7C 7E 80 1B 28 42 62"});
// Half-width katakana designated by ESC ( I, on one line and across a line end.
const std::string kJisKatakana =
    File({"1B 28 49 31 32 33 34 1B 28 42", "1B 28 49 31", "32 1B 28 42"});
// Shift_JIS: a duplicate code, an invalid byte, a user-defined character.
const std::string kSjisFile = File({"ED 40", "80 41", "F0 40", "82 A0"});

const KeepCase kCases[] = {
    {"EucUnchanged", EUC, kEucFile, {1, 2, 4}, -1, "", kEucFile},
    {"EucOneChangedAmongKept",
     EUC,
     kEucFile,
     {1, 2, 4},
     3,
     "82 A2",
     File({"61 62 63", "61 8F B0 A1 33", "F9 A1", "A4 A4", "80 41", "8E B1 A4 A4"})},
    // the 〓 that stood for the JIS X 0212 character is a 〓 of its own once changed
    {"EucChangedLineWithGeta",
     EUC,
     kEucFile,
     {1, 2, 4},
     1,
     "61 81 AC 33 78",
     File({"61 62 63", "61 A2 AE 33 78", "F9 A1", "A4 A2", "80 41", "8E B1 A4 A4"})},
    {"JisUnchanged", JIS, kJisFile, {0, 1, 2, 4}, -1, "", kJisFile},
    {"JisOneChangedAmongKept",
     JIS,
     kJisFile,
     {0, 1, 2, 4},
     4,
     "82 A9",
     File({"1B 24 42 24 22 1B 28 42", "1B 24 40 24 24 1B 28 4A", "61 1B 24 42 24 26",
           "24 28 1B 28 42 62", "1B 24 42 24 2B 1B 28 4A"})},
    // next to the kanji mode that runs across, on both sides
    {"JisChangedBeforeTheRunAcross",
     JIS,
     kJisFile,
     {0, 1, 2, 4},
     1,
     "82 A0 61",
     File({"1B 24 42 24 22 1B 28 42", "1B 24 42 24 22 1B 28 42 61", "61 1B 24 42 24 26",
           "24 28 1B 28 42 62", "1B 24 42 24 2A 1B 28 42"})},
    {"JisChangedInTheRunAcross",
     JIS,
     kJisFile,
     {0, 1, 2, 4},
     2,
     "61",
     File({"1B 24 42 24 22 1B 28 42", "1B 24 40 24 24 1B 28 4A", "61", kJisRunAcrossAlone,
           "1B 24 42 24 2A 1B 28 42"})},
    // no character that the kanji mode runs over becomes 〓
    {"JisLosingUnchanged", JIS, kJisLosing, {1, 2}, -1, "", kJisLosing},
    // the kept line after a changed one is shifted to the kanji mode it was read in
    {"JisLosingChangedBeforeAKeptLine",
     JIS,
     kJisLosing,
     {1, 2},
     1,
     "82 A2",
     File({"61", "1B 24 42 24 24 1B 28 4A", "1B 24 42 7C 7E 80 1B 28 42 62"})},
    // a changed line after a kept one goes on in the kanji mode that one ends in
    {"JisLosingChangedAfterAKeptLine",
     JIS,
     File({"1B 24 42 79 21", "24 22 1B 28 42", "63"}),
     {0, 1},
     1,
     "82 A2 62",
     File({"1B 24 42 79 21", "24 24 1B 28 42 62", "63"})},
    {"JisKatakanaDesignatedUnchanged", JIS, kJisKatakana, {0, 1, 2}, -1, "", kJisKatakana},
    {"JisKatakanaDesignatedChanged",
     JIS,
     kJisKatakana,
     {0, 1, 2},
     1,
     "B5",
     File({"1B 28 49 31 32 33 34 1B 28 42", "0E 35 0F", "0E 32 1B 28 42"})},
    {"SjisUnchanged", SJIS, kSjisFile, {}, -1, "", kSjisFile},
    {"SjisOneChanged", SJIS, kSjisFile, {}, 3, "82 A2", File({"ED 40", "80 41", "F0 40", "82 A2"})},
};

class Keeping : public testing::TestWithParam<KeepCase> {};

// As the editor does: a changed line is no longer kept.
TEST_P(Keeping, UnchangedLinesKeepTheirBytes) {
    const KeepCase& c = GetParam();
    TempDir dir;
    WriteBytes(dir.File("in.txt"), c.file);
    LoadedDocument doc = Read(dir.File("in.txt"), c.code);
    EXPECT_EQ(KeptIndexes(doc.origins), c.kept);
    EXPECT_EQ(doc.origins.code, c.code);
    TStringList expectedText = *doc.lines;
    if (c.changed >= 0) {
        doc.lines->Strings(c.changed) = Hex(c.changedText);
        expectedText.Strings(c.changed) = Hex(c.changedText);
        std::erase_if(doc.origins.kept,
                      [&](const KeptLine& line) { return line.index == c.changed; });
    }
    BryNewlineFilter newlineFilter;
    BryKanjiFilter kanjiFilter;
    WriteDocument(newlineFilter, kanjiFilter, dir.File("out.txt"), *doc.lines, c.code,
                  NewlineType::LF, doc.origins);
    const std::string written = ReadBytes(dir.File("out.txt"));
    EXPECT_EQ(written, c.written);
    // Read back, the file holds the text that was on screen.
    EXPECT_EQ(*Read(dir.File("out.txt"), c.code).lines, expectedText);
}

INSTANTIATE_TEST_SUITE_P(EveryCode, Keeping, testing::ValuesIn(kCases), zuvtest::CaseName());

// glibc reads the JIS written with kept and converted lines as the text this program shows:
// no line starts in a mode the reader does not expect.
TEST(Keeping, JisWithKeptAndConvertedLinesReadsBackInIconv) {
    TempDir dir;
    WriteBytes(dir.File("in.txt"), kJisFile);
    LoadedDocument doc = Read(dir.File("in.txt"), JIS);
    doc.lines->Strings(1) = Hex("82 A0 61");
    std::erase_if(doc.origins.kept, [](const KeptLine& line) { return line.index == 1; });
    BryNewlineFilter newlineFilter;
    BryKanjiFilter kanjiFilter;
    WriteDocument(newlineFilter, kanjiFilter, dir.File("out.txt"), *doc.lines, JIS, NewlineType::LF,
                  doc.origins);
    // The same text in Shift_JIS, through glibc's CP932.
    std::string sjis;
    for (const AnsiString& line : *doc.lines) {
        sjis += line + "\n";
    }
    const auto expected = IconvText("CP932", sjis);
    ASSERT_TRUE(expected);
    EXPECT_EQ(IconvText("ISO-2022-JP", ReadBytes(dir.File("out.txt"))), expected);
    EXPECT_EQ(*expected, "あ\nあa\naう\nえb\nお\n");
}

TEST(Keeping, FilesThatWriteBackKeepNoSecondCopy) {
    TempDir dir;
    // EUC as glibc writes it, and JIS as this program writes it.
    WriteBytes(dir.File("euc.txt"), File({"61", "A4 A2 8E B1", "AD A1 B0 A1"}));
    WriteBytes(dir.File("jis.txt"),
               File({"61 1B 24 42 24 22 1B 28 42 62", "0E 31 0F", "1B 24 42 24 22 1B 28 4A", ""}));
    EXPECT_TRUE(Read(dir.File("euc.txt"), EUC).origins.kept.empty());
    EXPECT_TRUE(Read(dir.File("jis.txt"), JIS).origins.kept.empty());
}

TEST(Keeping, ReadForAnotherCodeKeepsNothingButCountsTheGeta) {
    TempDir dir;
    WriteBytes(dir.File("in.txt"), kEucFile);
    const LoadedDocument doc = Read(dir.File("in.txt"), EUC, SJIS);
    EXPECT_TRUE(doc.origins.kept.empty());
    EXPECT_EQ(doc.origins.geta, (std::vector<GetaLine>{{1, 1}, {4, 1}}));
    EXPECT_EQ(Read(dir.File("in.txt"), EUC, EUC).origins.kept.size(), 3U);
}

struct GetaWriteCase {
    const char* name;
    KanjiCode code;
    std::vector<GetaLine> reported;
    friend void PrintTo(const GetaWriteCase& c, std::ostream* os) { *os << c.name; }
};

class GetaWriting : public testing::TestWithParam<GetaWriteCase> {};

// Shift_JIS lines with characters that EUC and JIS cannot hold; the count says how many
// before anything is written, the report tells the same while writing.
TEST_P(GetaWriting, CountAndReportAgree) {
    TStringList lines;
    for (const char* line : {"61", "FA 40 FB FC", "82 A0", "ED 40 61 80", "1B 24"}) {
        lines.Add(Hex(line));
    }
    BryKanjiFilter kanjiFilter;
    const std::vector<GetaLine> counted = CountGeta(kanjiFilter, lines, GetParam().code);
    EXPECT_EQ(counted, GetParam().reported);
    std::vector<GetaLine> reported;
    TempDir dir;
    BryNewlineFilter newlineFilter;
    WriteDocument(newlineFilter, kanjiFilter, dir.File("out.txt"), lines, GetParam().code,
                  NewlineType::LF, {}, [&](const GetaLine& line) { reported.push_back(line); });
    EXPECT_EQ(reported, counted);
}

INSTANTIATE_TEST_SUITE_P(Codes, GetaWriting,
                         testing::Values(GetaWriteCase{"Euc", EUC, {{1, 2}, {3, 2}}},
                                         GetaWriteCase{"Jis", JIS, {{1, 2}, {3, 2}, {4, 1}}},
                                         GetaWriteCase{"Sjis", SJIS, {}}),
                         zuvtest::CaseName());

// What reading turned into 〓 counts where the line is converted, not where it is kept.
TEST(GetaWriting, GetaOfReadingCountsOnlyForConvertedLines) {
    TempDir dir;
    WriteBytes(dir.File("in.txt"), kEucFile);
    const LoadedDocument doc = Read(dir.File("in.txt"), EUC);
    BryKanjiFilter kanjiFilter;
    EXPECT_TRUE(CountGeta(kanjiFilter, *doc.lines, EUC, doc.origins).empty());
    EXPECT_EQ(CountGeta(kanjiFilter, *doc.lines, SJIS, doc.origins),
              (std::vector<GetaLine>{{1, 1}, {4, 1}}));
    // 0xF9A1 reads as the NEC-selected Shift_JIS 0xED40, which JIS cannot hold.
    EXPECT_EQ(CountGeta(kanjiFilter, *doc.lines, JIS, doc.origins),
              (std::vector<GetaLine>{{1, 1}, {2, 1}, {4, 1}}));
}

} // namespace
