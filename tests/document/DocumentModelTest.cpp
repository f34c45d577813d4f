#include "document/KeptLineDecoder.h"
#include "tests/checks/StandInControl.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using zuvtest::StandInControl;
using Saved = StandInControl::SavedLine;
using SavedLines = std::vector<Saved>;

// NEC-selected IBM extension: the same character as the preferred 0xFA5C.
const std::string kDuplicateCode = "\xed\x40";
const std::string kPreferredCode = "\xfa\x5c";
// 亜 in CP932, and as two JIS lines read it: in the kanji mode the line before ended in,
// and with another tool's escapes.
const std::string kA = "\x88\x9f";
// The numbers are the line the bytes belong to and the shift states it began and ended in, as the
// JisShiftTest cases pair them: {2, 2} stays in kanji mode from start to end, while {0, 0} escapes
// into kanji and back out.
const KeptLine kKanjiMode{2, "\x30\x21", {2, 2}};
const KeptLine kEscaped{3, "\x1b$B\x30\x21\x1b(B", {0, 0}};

// A saved line with no kept bytes, so its bytes are its whole saved form.
Saved Plain(const std::string& bytes) {
    return {bytes, std::nullopt};
}

// The line number is zeroed so that a kept line still compares equal after edits above it have
// moved it to another line.
Saved Kept(const std::string& bytes, const KeptLine& asRead) {
    return {bytes, KeptLine{0, asRead.bytes, asRead.jis}};
}

// A JIS document: a plain line, a duplicate code, the two kept lines, a plain line.
const std::vector<std::string> kLines{"first", kDuplicateCode, kA, kA, "last"};
const SavedLines kSaved{Plain("first"), Plain(kDuplicateCode), Kept(kA, kKanjiMode),
                        Kept(kA, kEscaped), Plain("last")};

void FillJis(StandInControl& control) {
    control.Fill(kLines, {kKanjiMode, kEscaped},
                 KeptLineDecoderFor(KanjiCode::JIS, KanjiCode::SJIS));
}

// Every line that is still a line as filled is saved as it was.
void ExpectUnchangedLinesAsFilled(const StandInControl& control, const SavedLines& filled) {
    const SavedLines saved = control.Save();
    // The control counts one line more than Save gives, the empty one after the last line end, so
    // the loop stops before it.
    ASSERT_EQ(static_cast<int>(saved.size()) + 1, control.LineCount());
    for (int line = 0; line + 1 < control.LineCount(); ++line) {
        // UnchangedFrom names the filled line an unchanged line still stands for, even after lines
        // above it moved; a changed line has none and is not checked here.
        if (const auto from = control.UnchangedFrom(line)) {
            EXPECT_EQ(saved[static_cast<std::size_t>(line)],
                      filled[static_cast<std::size_t>(*from)])
                << "line " << line << " from " << *from;
        }
    }
}

int LineStart(const StandInControl& control, int line) {
    return control.PositionFromLine(line);
}

struct EditCase {
    const char* name;
    std::function<void(StandInControl&)> edit;
    SavedLines saved;
    friend void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }
};

class EditTest : public testing::TestWithParam<EditCase> {};

TEST_P(EditTest, UnchangedLinesKeepTheirBytesAndChangedOnesTakeTheirText) {
    StandInControl control;
    FillJis(control);
    // Filling alone must already save as read, or the edit's expectations would mean nothing.
    ASSERT_EQ(control.Save(), kSaved);
    GetParam().edit(control);
    EXPECT_EQ(control.Save(), GetParam().saved);
    ExpectUnchangedLinesAsFilled(control, kSaved);
}

INSTANTIATE_TEST_SUITE_P(
    DocumentModelTest, EditTest,
    testing::Values(
        EditCase{"line typed above",
                 [](StandInControl& c) { c.Insert(0, "top\n"); },
                 {Plain("top"), Plain("first"), Plain(kDuplicateCode), Kept(kA, kKanjiMode),
                  Kept(kA, kEscaped), Plain("last")}},
        EditCase{
            "line deleted between",
            [](StandInControl& c) { c.Delete(LineStart(c, 1), LineStart(c, 2) - LineStart(c, 1)); },
            {Plain("first"), Kept(kA, kKanjiMode), Kept(kA, kEscaped), Plain("last")}},
        EditCase{"text typed in another line",
                 [](StandInControl& c) { c.Insert(LineStart(c, 4), "x"); },
                 {Plain("first"), Plain(kDuplicateCode), Kept(kA, kKanjiMode), Kept(kA, kEscaped),
                  Plain("xlast")}},
        EditCase{"lines pasted inside a line",
                 [](StandInControl& c) { c.Insert(2, "p\nq\n"); },
                 {Plain("fip"), Plain("q"), Plain("rst"), Plain(kDuplicateCode),
                  Kept(kA, kKanjiMode), Kept(kA, kEscaped), Plain("last")}},
        EditCase{"kept line edited",
                 [](StandInControl& c) { c.Insert(LineStart(c, 2), "a"); },
                 {Plain("first"), Plain(kDuplicateCode), Plain("a" + kA), Kept(kA, kEscaped),
                  Plain("last")}},
        EditCase{"duplicate code line edited",
                 [](StandInControl& c) { c.Insert(LineStart(c, 2) - 1, "a"); },
                 {Plain("first"), Plain(kPreferredCode + "a"), Kept(kA, kKanjiMode),
                  Kept(kA, kEscaped), Plain("last")}},
        EditCase{"line end typed at the start of a kept line",
                 [](StandInControl& c) { c.Insert(LineStart(c, 2), "\n"); },
                 {Plain("first"), Plain(kDuplicateCode), Plain(""), Kept(kA, kKanjiMode),
                  Kept(kA, kEscaped), Plain("last")}},
        EditCase{"line end typed at the end of a kept line",
                 [](StandInControl& c) { c.Insert(LineStart(c, 3) - 1, "\n"); },
                 {Plain("first"), Plain(kDuplicateCode), Kept(kA, kKanjiMode), Plain(""),
                  Kept(kA, kEscaped), Plain("last")}},
        EditCase{"line typed letter by letter above a kept line",
                 [](StandInControl& c) {
                     // The line is built in three inserts before the kept line's start, and the
                     // kept state must stay with the kA line that the final line end pushes down.
                     c.Insert(LineStart(c, 2), "X");
                     c.Insert(LineStart(c, 2) + 1, "Y");
                     c.Insert(LineStart(c, 2) + 2, "\n");
                 },
                 {Plain("first"), Plain(kDuplicateCode), Plain("XY"), Kept(kA, kKanjiMode),
                  Kept(kA, kEscaped), Plain("last")}},
        EditCase{"a line deleted with what was typed at the start of the next",
                 [](StandInControl& c) {
                     c.Insert(LineStart(c, 3), "X");
                     c.Delete(LineStart(c, 2), LineStart(c, 3) + 1 - LineStart(c, 2));
                 },
                 {Plain("first"), Plain(kDuplicateCode), Kept(kA, kEscaped), Plain("last")}},
        EditCase{"kept lines joined",
                 [](StandInControl& c) { c.Delete(LineStart(c, 3) - 1, 1); },
                 {Plain("first"), Plain(kDuplicateCode), Plain(kA + kA), Plain("last")}}),
    zuvtest::CaseName());

struct DeletionCase {
    const char* name;
    int fromLine;
    int fromColumn;
    int toLine; // the deletion ends at this line's start
    SavedLines saved;
    friend void PrintTo(const DeletionCase& c, std::ostream* os) { *os << c.name; }
};

class DeletionTest : public testing::TestWithParam<DeletionCase> {};

// The control drops the states of the lines a deletion takes; undo brings them back and
// redo takes them again, as often as the user goes back and forth.
TEST_P(DeletionTest, UndoRestoresTheLinesAndRedoTakesThemAgain) {
    const DeletionCase& c = GetParam();
    StandInControl control;
    FillJis(control);
    // A deletion from a line and column up to the start of toLine, so it always ends at a line
    // start.
    const int from = LineStart(control, c.fromLine) + c.fromColumn;
    control.Delete(from, LineStart(control, c.toLine) - from);
    EXPECT_EQ(control.Save(), c.saved);
    // Two rounds check that undoing a redone deletion still restores the states, not only the
    // first time.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(control.Undo());
        EXPECT_EQ(control.Save(), kSaved) << "round " << round;
        ExpectUnchangedLinesAsFilled(control, kSaved);
        ASSERT_TRUE(control.Redo());
        EXPECT_EQ(control.Save(), c.saved) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(
    DocumentModelTest, DeletionTest,
    testing::Values(
        DeletionCase{
            "whole kept lines", 2, 0, 4, {Plain("first"), Plain(kDuplicateCode), Plain("last")}},
        DeletionCase{"whole lines before kept ones",
                     0,
                     0,
                     2,
                     {Kept(kA, kKanjiMode), Kept(kA, kEscaped), Plain("last")}},
        DeletionCase{
            "from inside a line to a kept one", 0, 2, 3, {Plain("fi" + kA), Plain("last")}},
        DeletionCase{"from inside a line to the last",
                     1,
                     3,
                     4,
                     {Plain("first"), Plain(kPreferredCode + "last")}}),
    zuvtest::CaseName());

struct UndoCase {
    const char* name;
    std::function<void(StandInControl&)> edits;
    friend void PrintTo(const UndoCase& c, std::ostream* os) { *os << c.name; }
};

class UndoTest : public testing::TestWithParam<UndoCase> {};

// Lines an undo gives back are the lines taken, whatever states their neighbours hold: a
// line in its preferred code next to a duplicate code of the same character stays so.
TEST_P(UndoTest, EditsUndoneGiveTheLinesBackAsRead) {
    // No kept lines here, so any preferred or duplicate code that comes back depends only on undo
    // restoring what was taken.
    const std::vector<std::string> lines{"ab", kPreferredCode, kDuplicateCode, "cd"};
    StandInControl control;
    control.Fill(lines);
    const SavedLines filled = control.Save();
    ASSERT_EQ(filled,
              (SavedLines{Plain("ab"), Plain(kPreferredCode), Plain(kDuplicateCode), Plain("cd")}));
    GetParam().edits(control);
    // Undo returns false once there is nothing left to undo, which ends the loop.
    while (control.Undo()) {
    }
    EXPECT_EQ(control.Save(), filled);
}

// From inside the first line to the end of the preferred code's text.
void DeleteToThePreferredCode(StandInControl& c) {
    c.Delete(1, LineStart(c, 2) - 1 - 1);
}

INSTANTIATE_TEST_SUITE_P(
    DocumentModelTest, UndoTest,
    testing::Values(UndoCase{"deletion of lines without states", DeleteToThePreferredCode},
                    UndoCase{"the text deleted typed back",
                             [](StandInControl& c) {
                                 DeleteToThePreferredCode(c);
                                 // This types back exactly the deleted text, so the text matches
                                 // the fill again while the undo history still has to restore the
                                 // original lines.
                                 c.Insert(1,
                                          "b\n" + Cp932LineCodec::Shared().Decode(kPreferredCode));
                             }},
                    UndoCase{"a deletion in a line where one over lines was",
                             [](StandInControl& c) {
                                 c.Delete(LineStart(c, 2), LineStart(c, 3) - LineStart(c, 2));
                                 c.Insert(0, "zzz\n");
                                 ASSERT_EQ(LineStart(c, 2), 7);
                                 c.Insert(LineStart(c, 2), "1234");
                                 c.Delete(LineStart(c, 2), 4);
                             }},
                    UndoCase{"lines deleted, redone and undone",
                             [](StandInControl& c) {
                                 DeleteToThePreferredCode(c);
                                 // The undo and redo leave one deletion in the history, which the
                                 // loop in the test then undoes.
                                 c.Undo();
                                 c.Redo();
                             }}),
    zuvtest::CaseName());

struct RawCase {
    const char* name;
    std::string bytes;
    std::vector<unsigned char> raw; // the bytes of no character in it, in order
    friend void PrintTo(const RawCase& c, std::ostream* os) { *os << c.name; }
};

class RawByteTest : public testing::TestWithParam<RawCase> {};

// A byte of no character is a character of its own, U+F700 + byte, and is saved as the
// byte: in the line as read, and in the line changed.
TEST_P(RawByteTest, BytesOfNoCharacterComeBackAsThemselves) {
    const RawCase& c = GetParam();
    const LineCodec& codec = Cp932LineCodec::Shared();
    StandInControl control;
    control.Fill({c.bytes, "next"});
    EXPECT_EQ(control.Save(), (SavedLines{Plain(c.bytes), Plain("next")}));
    // Line returns the decoded text, in which each raw byte shows as its own character.
    const std::string shown(control.Line(0));
    std::size_t found = 0;
    for (const unsigned char byte : c.raw) {
        // The search resumes where the last match began, so the raw characters must appear in the
        // listed order.
        found = shown.find(codec.RawByteCharacter(byte), found);
        ASSERT_NE(found, std::string::npos) << "byte " << static_cast<int>(byte);
    }
    // Changing the line makes it save from its text, so the raw characters must encode back to
    // their bytes there too.
    control.Insert(0, "a");
    EXPECT_EQ(control.Save(), (SavedLines{Plain("a" + c.bytes), Plain("next")}));
}

INSTANTIATE_TEST_SUITE_P(
    DocumentModelTest, RawByteTest,
    testing::Values(
        RawCase{"lone lead byte", "\x82", {0x82}},
        RawCase{"lead byte before ASCII", "\x81\x7f", {0x81}},
        RawCase{"bytes that lead nothing", "\x80\xa0\xfd\xfe\xff", {0x80, 0xa0, 0xfd, 0xfe, 0xff}},
        RawCase{"lead byte at the end after kanji", kA + "\x9f", {0x9f}}),
    zuvtest::CaseName());

struct ShiftCase {
    const char* name;
    KeptLine asRead;
    std::string sjis;
    friend void PrintTo(const ShiftCase& c, std::ostream* os) { *os << c.name; }
};

class JisShiftTest : public testing::TestWithParam<ShiftCase> {};

// A kept JIS line keeps the shift states it was read in, while lines around it change.
TEST_P(JisShiftTest, KeptLineCarriesItsShiftStates) {
    const ShiftCase& c = GetParam();
    StandInControl control;
    control.Fill({"before", c.sjis, "after"}, {KeptLine{1, c.asRead.bytes, c.asRead.jis}},
                 KeptLineDecoderFor(KanjiCode::JIS, KanjiCode::SJIS));
    control.Insert(0, "top\n");
    control.Insert(LineStart(control, 3), "x");
    EXPECT_EQ(control.Save(),
              (SavedLines{Plain("top"), Plain("before"), Kept(c.sjis, c.asRead), Plain("xafter")}));
}

INSTANTIATE_TEST_SUITE_P(
    DocumentModelTest, JisShiftTest,
    testing::Values(ShiftCase{"kanji mode from the line before", {0, "\x30\x21", {2, 2}}, kA},
                    ShiftCase{"katakana mode from the line before", {0, "\x31", {1, 1}}, "\xb1"},
                    ShiftCase{"kanji mode into the next line", {0, "\x1b$B\x30\x21", {0, 2}}, kA},
                    ShiftCase{"another tool's return", {0, "\x1b$B\x30\x21\x1b(B", {0, 0}}, kA}),
    zuvtest::CaseName());

// A document of many batches, encoded on a second thread a batch at a time: every line
// comes back in order, kept lines with their bytes, duplicate codes kept, a changed line
// from its text.
TEST(DocumentModelTest, LinesOfManyBatchesComeBackInOrder) {
    std::vector<std::string> lines;
    KeptLines kept;
    SavedLines saved;
    for (int i = 0; i < 100000; ++i) {
        if (i % 9000 == 5) {
            kept.push_back({i, kKanjiMode.bytes, kKanjiMode.jis});
            lines.push_back(kA);
            saved.push_back(Kept(kA, kKanjiMode));
            continue;
        }
        // Each line starts with its number, then i % 80 x's; every seventh line ends in the
        // duplicate code.
        lines.push_back(std::to_string(i) + std::string(static_cast<std::size_t>(i % 80), 'x') +
                        (i % 7 == 0 ? kDuplicateCode : ""));
        saved.push_back(Plain(lines.back()));
    }
    StandInControl control;
    control.Fill(lines, kept, KeptLineDecoderFor(KanjiCode::JIS, KanjiCode::SJIS));
    // More than 4 MiB of text, so filling and saving must run through many batches.
    ASSERT_GT(control.Text().size(), std::size_t{4} << 20);
    // EXPECT_TRUE avoids printing both 100000-line vectors on failure, which EXPECT_EQ would do.
    EXPECT_TRUE(control.Save() == saved);
    control.Insert(LineStart(control, 90005), "a");
    saved[90005] = Plain("a" + kA);
    control.Insert(LineStart(control, 70000) + 1, "b");
    saved[70000] = Plain("7b0000" + kPreferredCode);
    EXPECT_TRUE(control.Save() == saved);
}

} // namespace
