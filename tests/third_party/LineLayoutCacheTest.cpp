// The edit control keeps the layouts of the lines on screen, the caret's line in a slot of
// its own. A line's layout must survive the caret coming to it or leaving it, and a line
// growing as it is typed in: laying a line of megabytes out again takes seconds. And the
// characters shown by a representation (control characters, invalid bytes) are told apart
// from the others by their first byte and length.
// Covers third_party/qscintilla/patches/0008, 0009, 0011, 0014 and 0015; each test names its own.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// The control's own headers, in the order its sources include them.
// clang-format off
#include "Platform.h"
#include "ILoader.h"
#include "ILexer.h"
#include "Scintilla.h"
#include "Position.h"
#include "UniqueString.h"
#include "SplitVector.h"
#include "Partitioning.h"
#include "RunStyles.h"
#include "ContractionState.h"
#include "CellBuffer.h"
#include "KeyMap.h"
#include "Indicator.h"
#include "LineMarker.h"
#include "Style.h"
#include "ViewStyle.h"
#include "CharClassify.h"
#include "Decoration.h"
#include "CaseFolder.h"
#include "Document.h"
#include "UniConversion.h"
#include "Selection.h"
#include "PositionCache.h"
// clang-format on

#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using Scintilla::LineLayout;
using Scintilla::LineLayoutCache;
using Scintilla::XYPOSITION;

constexpr Sci::Line kLinesOnScreen = 10;
constexpr Sci::Line kLinesInDocument = 1000;

struct CaretMove {
    const char* name;
    Sci::Line line;        // the line laid out with the caret on it
    Sci::Line caretGoesTo; // then the caret moves here
    friend void PrintTo(const CaretMove& move, std::ostream* os) { *os << move.name; }
};

class LineLayoutCacheTest : public ::testing::TestWithParam<CaretMove> {
protected:
    LineLayoutCacheTest() { cache.SetLevel(LineLayoutCache::llcPage); }

    // What painting does for a line: takes its layout, lays it out if need be, gives it back.
    LineLayout* Paint(Sci::Line line, Sci::Line caret) {
        LineLayout* layout = cache.Retrieve(line, caret, 100, 0, kLinesOnScreen, kLinesInDocument);
        layout->validity = LineLayout::llLines;
        cache.Dispose(layout);
        return layout;
    }

    LineLayoutCache cache;
};

// 0008-long-lines-measured-by-character.patch
TEST_P(LineLayoutCacheTest, ALineKeepsItsLayoutAsTheCaretLeavesAndComesBack) {
    const CaretMove move = GetParam();
    LineLayout* const laidOut = Paint(move.line, move.line);

    Paint(move.caretGoesTo, move.caretGoesTo);
    LineLayout* const afterLeaving = Paint(move.line, move.caretGoesTo);
    EXPECT_EQ(afterLeaving, laidOut);
    EXPECT_EQ(afterLeaving->validity, LineLayout::llLines);

    Paint(move.caretGoesTo, move.line);
    EXPECT_EQ(Paint(move.line, move.line), laidOut);
}

// Slots are shared by line number modulo the lines on screen (11 slots, 10 of them for lines
// without the caret), so some moves go to a line whose slot is the one the caret left.
INSTANTIATE_TEST_SUITE_P(
    Moves, LineLayoutCacheTest,
    ::testing::Values(CaretMove{"to the next line", 0, 1}, CaretMove{"to the line before", 5, 4},
                      CaretMove{"far down", 3, 900},
                      CaretMove{"to a line sharing its slot", 2, 2 + kLinesOnScreen},
                      CaretMove{"from a line sharing its slot", 2 + kLinesOnScreen, 2}),
    zuvtest::CaseName());

class LineLayoutCachePageTest : public ::testing::Test {
protected:
    LineLayoutCachePageTest() { cache.SetLevel(LineLayoutCache::llcPage); }

    // Paints every line on screen, the caret on the first: each layout laid out and wrapped
    // for a width of 400.
    std::vector<LineLayout*> PaintScreen() {
        std::vector<LineLayout*> layouts;
        for (Sci::Line line = 0; line < kLinesOnScreen; ++line) {
            LineLayout* const layout =
                cache.Retrieve(line, 0, 100, 0, kLinesOnScreen, kLinesInDocument);
            layout->validity = LineLayout::llLines;
            layout->widthLine = 400;
            cache.Dispose(layout);
            layouts.push_back(layout);
        }
        return layouts;
    }

    LineLayoutCache cache;
};

// A layout made anew starts invalid; one kept is as it was left.
// 0008-long-lines-measured-by-character.patch
TEST_F(LineLayoutCachePageTest, LinesAwayFromTheCaretKeepTheirLayouts) {
    PaintScreen();
    for (Sci::Line line = 0; line < kLinesOnScreen; ++line) {
        LineLayout* const again = cache.Retrieve(line, 0, 100, 0, kLinesOnScreen, kLinesInDocument);
        cache.Dispose(again);
        EXPECT_EQ(again->validity, LineLayout::llLines) << "line " << line;
    }
}

// A change to the document marks for wrapping again only the lines it touched: a long line
// elsewhere keeps the wrap it has.
// 0009-wrap-again-only-changed-lines.patch
TEST_F(LineLayoutCachePageTest, OnlyTheLinesChangedAreWrappedAgain) {
    const std::vector<LineLayout*> layouts = PaintScreen();
    cache.InvalidateWrap(3, 5);
    for (Sci::Line line = 0; line < kLinesOnScreen; ++line) {
        const bool changed = line == 3 || line == 4;
        const LineLayout& layout = *layouts[static_cast<size_t>(line)];
        EXPECT_EQ(layout.validity, changed ? LineLayout::llPositions : LineLayout::llLines)
            << "line " << line;
        EXPECT_EQ(layout.widthLine != 400, changed) << "line " << line;
    }
}

// Each key typed lengthens the line by a character; the layout was made anew, with new
// arrays and their pages, for each one, and the line laid out whole again.
// 0011-typing-in-long-lines.patch, 0014-grown-layout-keeps-contents.patch
TEST_F(LineLayoutCachePageTest, ALineGrowingAsItIsTypedInKeepsItsLayout) {
    constexpr int kLength = 160000;
    constexpr Sci::Line kLine = 5;
    LineLayout* layout = cache.Retrieve(kLine, 0, kLength, 0, kLinesOnScreen, kLinesInDocument);
    layout->validity = LineLayout::llLines;
    cache.Dispose(layout);
    for (int typed = 1; typed <= 1000; ++typed) {
        layout = cache.Retrieve(kLine, 0, kLength + typed, 0, kLinesOnScreen, kLinesInDocument);
        // A layout made anew starts invalid; one kept is as it was left.
        ASSERT_EQ(layout->validity, LineLayout::llLines) << typed << " characters typed";
        ASSERT_GE(layout->maxLineLength, kLength + typed);
        layout->validity = LineLayout::llLines;
        cache.Dispose(layout);
    }
}

// The first keys typed in a line just laid out copied its layout into arrays as large
// again: a fifth of a second and twice the layout's memory for a line of megabytes.
// 0015-layout-room-to-grow.patch
TEST_F(LineLayoutCachePageTest, ALineJustLaidOutHasRoomForTheFirstKeys) {
    constexpr int kLength = 160000;
    constexpr Sci::Line kLine = 5;
    LineLayout* layout = cache.Retrieve(kLine, 0, kLength, 0, kLinesOnScreen, kLinesInDocument);
    const XYPOSITION* const positions = layout->positions.get();
    cache.Dispose(layout);
    for (int typed = 1; typed <= 100; ++typed) {
        layout = cache.Retrieve(kLine, 0, kLength + typed, 0, kLinesOnScreen, kLinesInDocument);
        ASSERT_EQ(layout->positions.get(), positions) << typed << " characters typed";
        cache.Dispose(layout);
    }
}

// What a layout holds survives its arrays growing: every character, style and position of
// the line, up to the position of its end.
// 0014-grown-layout-keeps-contents.patch, 0015-layout-room-to-grow.patch
TEST_F(LineLayoutCachePageTest, AGrownLayoutHoldsTheLineAsLaidOut) {
    constexpr int kLength = 1000;
    constexpr std::size_t kHeld = kLength + 1; // the line and the position of its end
    constexpr Sci::Line kLine = 5;
    const auto character = [](std::size_t i) { return static_cast<char>('a' + i % 26); };
    const auto style = [](std::size_t i) { return static_cast<unsigned char>(i % 7); };
    const auto x = [](std::size_t i) { return 6.5 * static_cast<double>(i); };
    LineLayout* layout = cache.Retrieve(kLine, 0, kLength, 0, kLinesOnScreen, kLinesInDocument);
    layout->numCharsInLine = kLength;
    for (std::size_t i = 0; i < kHeld; ++i) {
        layout->chars[i] = character(i);
        layout->styles[i] = style(i);
        layout->positions[i] = x(i);
    }
    layout->validity = LineLayout::llLines;
    cache.Dispose(layout);

    layout = cache.Retrieve(kLine, 0, 4 * kLength, 0, kLinesOnScreen, kLinesInDocument);
    ASSERT_GE(layout->maxLineLength, 4 * kLength);
    for (std::size_t i = 0; i < kHeld; ++i) {
        EXPECT_EQ(layout->chars[i], character(i)) << i;
        EXPECT_EQ(layout->styles[i], style(i)) << i;
        EXPECT_EQ(layout->positions[i], x(i)) << i;
    }
    cache.Dispose(layout);
}

struct CharacterBytes {
    const char* name;
    std::string bytes;
    bool shownAsRepresentation;
    friend void PrintTo(const CharacterBytes& character, std::ostream* os) {
        *os << character.name;
    }
};

// The representations the control sets for UTF-8, one of each length and NUL's.
// 0011-typing-in-long-lines.patch
class SpecialRepresentationsTest : public ::testing::TestWithParam<CharacterBytes> {
protected:
    SpecialRepresentationsTest() {
        reprs.SetRepresentation("", "NUL");
        reprs.SetRepresentation("\x01", "SOH");
        reprs.SetRepresentation("\xc2\x80", "PAD");
        reprs.SetRepresentation("\xe2\x80\xa8", "LS");
        reprs.SetRepresentation("\xe3", "xE3");
    }
    bool Shown(const std::string& bytes) const {
        return reprs.RepresentationFromCharacter(bytes.data(), bytes.size()) != nullptr;
    }

    Scintilla::SpecialRepresentations reprs;
};

TEST_P(SpecialRepresentationsTest, FindsExactlyTheCharactersThatHaveOne) {
    const CharacterBytes character = GetParam();
    EXPECT_EQ(Shown(character.bytes), character.shownAsRepresentation);
    EXPECT_EQ(reprs.Contains(character.bytes.data(), character.bytes.size()),
              character.shownAsRepresentation);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, SpecialRepresentationsTest,
    ::testing::Values(
        CharacterBytes{"NUL", std::string(1, '\0'), true},
        CharacterBytes{"a control character", "\x01", true},
        CharacterBytes{"a control character and the NUL after it", std::string("\x01\0", 2), true},
        CharacterBytes{"a C1 control of two bytes", "\xc2\x80", true},
        CharacterBytes{"the line separator of three bytes", "\xe2\x80\xa8", true},
        CharacterBytes{"a lone lead byte", "\xe3", true}, CharacterBytes{"a letter", "a", false},
        CharacterBytes{"a kana whose lead byte alone has one", "\xe3\x81\x82", false},
        CharacterBytes{"an ellipsis with the separator's first bytes", "\xe2\x80\xa6", false},
        CharacterBytes{"a letter of two bytes with the C1 lead", "\xc2\xa9", false}),
    zuvtest::CaseName());

TEST_F(SpecialRepresentationsTest, ARepresentationClearedIsNoLongerFound) {
    reprs.ClearRepresentation("\xe2\x80\xa8");
    EXPECT_FALSE(Shown("\xe2\x80\xa8"));
    EXPECT_TRUE(Shown("\xc2\x80"));

    reprs.Clear();
    EXPECT_FALSE(Shown("\xc2\x80"));
    EXPECT_FALSE(Shown(std::string(1, '\0')));
}

} // namespace
