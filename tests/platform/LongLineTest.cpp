// A line of hundreds of kilobytes is measured a character at a time, which is what
// lets it show and take keys without waiting seconds; in the editor's font it must
// lay out, wrap and take edits exactly as a short line does.
#include "platform/TScintillaEdit.h"
#include "tests/support/CaseName.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Sci = QsciScintillaBase;

// Longer than the length from which the control measures by character.
constexpr size_t kLongLineBytes = 200000;

// ASCII, kana, kanji, full-width and half-width forms, a character outside the
// Basic Multilingual Plane, spaces and punctuation. Ｑ and ｱ, α and 1 differ in width and
// share the last bits of their UTF-8 forms: a character taken for another one shows.
const std::string kMixedText = "abc 漢字かなカナ ｶﾀｶﾅ ＡＢＣ１２３、。「」 𠮟る x=1; Ｑｱ α1 ";

std::string Repeated(size_t bytes) {
    std::string text;
    while (text.size() < bytes) {
        text += kMixedText;
    }
    return text;
}

class LongLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        edit.resize(400, 300);
        edit.show();
        SetWrap(Sci::SC_WRAP_NONE);
    }
    void SetWrap(int mode) {
        edit.SendScintilla(Sci::SCI_SETWRAPMODE, static_cast<unsigned long>(mode));
    }
    void SetText(const std::string& utf8) {
        edit.SendScintilla(Sci::SCI_SETTEXT, 0UL, utf8.c_str());
        Settle();
    }
    void Settle() {
        for (int i = 0; i < 50; ++i) {
            QApplication::processEvents();
        }
        edit.viewport()->repaint();
    }
    long X(long position) const {
        return edit.SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, position);
    }
    long Y(long position) const {
        return edit.SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, position);
    }
    // Where each character starting in the first bytes of the first line is drawn,
    // relative to the line's start, unscrolled.
    std::vector<long> XsOfFirstCharacters(size_t bytes) {
        edit.SendScintilla(Sci::SCI_SETXOFFSET, 0UL);
        std::vector<long> xs;
        for (long position = 0; position < static_cast<long>(bytes);
             position = edit.SendScintilla(Sci::SCI_POSITIONAFTER, position)) {
            xs.push_back(X(position) - X(0));
        }
        return xs;
    }
    // The first positions of the display lines of line 0, found where y grows.
    std::vector<long> DisplayLineStarts(size_t bytes) {
        std::vector<long> starts{0};
        for (long position = 0; position < static_cast<long>(bytes);) {
            const long next = edit.SendScintilla(Sci::SCI_POSITIONAFTER, position);
            if (Y(next) != Y(position)) {
                starts.push_back(next);
            }
            position = next;
        }
        return starts;
    }

    // The widths a character is drawn with between from and to, by its bytes: each
    // character's distance to the next one on its display line.
    using CharacterWidths = std::map<std::string, std::set<long>>;
    CharacterWidths WidthsOfCharacters(const std::string& text, long from, long to) {
        CharacterWidths widths;
        for (long position = edit.SendScintilla(Sci::SCI_POSITIONAFTER, from); position < to;) {
            const long next = edit.SendScintilla(Sci::SCI_POSITIONAFTER, position);
            if (Y(next) == Y(position)) {
                const auto at = static_cast<size_t>(position);
                widths[text.substr(at, static_cast<size_t>(next) - at)].insert(X(next) -
                                                                               X(position));
            }
            position = next;
        }
        return widths;
    }

    TScintillaEdit edit;
};

TEST_F(LongLineTest, CharactersSitWhereTheyDoInAShortLine) {
    const std::string shortLine = Repeated(3000);
    SetText(shortLine);
    const std::vector<long> expected = XsOfFirstCharacters(shortLine.size());

    SetText(shortLine + Repeated(kLongLineBytes));
    EXPECT_EQ(XsOfFirstCharacters(shortLine.size()), expected);
}

TEST_F(LongLineTest, WrapsAsAShortLineDoes) {
    SetWrap(Sci::SC_WRAP_WORD);
    const std::string shortLine = Repeated(3000);
    SetText(shortLine);
    const std::vector<long> expected = DisplayLineStarts(shortLine.size());
    ASSERT_GT(expected.size(), 5U);

    const std::string longLine = shortLine + Repeated(kLongLineBytes);
    SetText(longLine);
    // Up to the short line's last display line, which its end cuts short.
    EXPECT_EQ(DisplayLineStarts(static_cast<size_t>(expected.back())), expected);
    // Each display line holds a few dozen characters: thousands of them.
    EXPECT_GT(edit.SendScintilla(Sci::SCI_WRAPCOUNT, 0UL), 2000);
}

TEST_F(LongLineTest, AnEditIsLaidOutAgain) {
    const std::string longLine = Repeated(kLongLineBytes);
    SetText(std::string("漢") + longLine);
    const std::vector<long> expected = XsOfFirstCharacters(3000);

    edit.SendScintilla(Sci::SCI_DELETERANGE, 0UL, 3L);
    Settle();
    edit.SendScintilla(Sci::SCI_INSERTTEXT, 0UL, "漢");
    Settle();
    EXPECT_EQ(XsOfFirstCharacters(3000), expected);

    edit.SendScintilla(Sci::SCI_DELETERANGE, 0UL, 3L);
    edit.SendScintilla(Sci::SCI_INSERTTEXT, 0UL, "a");
    Settle();
    const std::vector<long> shifted = XsOfFirstCharacters(3000);
    ASSERT_GE(shifted.size(), expected.size());
    EXPECT_LT(shifted[1], expected[1]); // a half-width letter where a kanji was
    for (size_t i = 1; i < expected.size(); ++i) {
        ASSERT_EQ(shifted[i] - shifted[1], expected[i] - expected[1]) << "character " << i;
    }
}

// After every change to the document the control checks whether each line it has laid out
// still holds the same text; a change far into a long line that keeps its length must be seen.
TEST_F(LongLineTest, AChangeDeepInTheLineThatKeepsItsLengthIsSeen) {
    const std::string longLine = Repeated(kLongLineBytes);
    const std::string halfWidthKa = "ｶ";
    const std::string fullWidthKa = "カ";
    ASSERT_EQ(halfWidthKa.size(), fullWidthKa.size());
    const auto at = static_cast<long>(longLine.find(halfWidthKa, kLongLineBytes / 2));
    const long next = at + static_cast<long>(halfWidthKa.size());
    SetText(longLine);
    const long before = X(next) - X(0);

    edit.SendScintilla(Sci::SCI_SETTARGETRANGE, static_cast<unsigned long>(at), next);
    edit.SendScintilla(Sci::SCI_REPLACETARGET, fullWidthKa.size(), fullWidthKa.c_str());
    Settle();
    EXPECT_GT(X(next) - X(0), before);
}

// A change to the document wraps again only the lines it touched; a long line elsewhere keeps
// its display lines, and is wrapped anew when the window's width changes.
TEST_F(LongLineTest, KeepsItsWrapThroughEditsElsewhereAndWrapsAgainForANewWidth) {
    SetWrap(Sci::SC_WRAP_WORD);
    const std::string longLine = Repeated(kLongLineBytes);
    SetText(longLine + "\nshort");
    const long wrapped = edit.SendScintilla(Sci::SCI_WRAPCOUNT, 0UL);
    ASSERT_GT(wrapped, 100);

    const auto endOfText = static_cast<unsigned long>(edit.SendScintilla(Sci::SCI_GETLENGTH));
    edit.SendScintilla(Sci::SCI_INSERTTEXT, endOfText, "er");
    Settle();
    EXPECT_EQ(edit.SendScintilla(Sci::SCI_WRAPCOUNT, 0UL), wrapped);
    edit.SendScintilla(Sci::SCI_INSERTTEXT, 0UL, "new first line\n");
    Settle();
    EXPECT_EQ(edit.SendScintilla(Sci::SCI_WRAPCOUNT, 1UL), wrapped);

    edit.resize(250, 300);
    Settle();
    const long narrower = edit.SendScintilla(Sci::SCI_WRAPCOUNT, 1UL);
    EXPECT_GT(narrower, wrapped);
    TScintillaEdit fresh;
    fresh.resize(250, 300);
    fresh.show();
    fresh.SendScintilla(Sci::SCI_SETWRAPMODE, static_cast<unsigned long>(Sci::SC_WRAP_WORD));
    fresh.SendScintilla(Sci::SCI_SETTEXT, 0UL, longLine.c_str());
    Settle();
    EXPECT_EQ(fresh.SendScintilla(Sci::SCI_WRAPCOUNT, 0UL), narrower);
}

struct LineEdit {
    const char* name;
    long fromTab; // where, from the first tab in the line (kept within the line)
    size_t deleted;
    std::string inserted;
    friend void PrintTo(const LineEdit& edit, std::ostream* os) { *os << edit.name; }
};

// A tab, which takes the width up to the next tab stop, and a control character in the
// middle of a long line; a kanji follows them, and a word too long to share a display line.
const std::string kTabsAndControls = "\tab\x01"
                                     "cd\t漢字 ";
const std::string kLongWord(60, 'w');

// After an edit the control lays out again only the part of a long line from the change on,
// and wraps again only the display lines from a few before it: the line must then look as
// it does laid out whole, in a new control.
class LongLineEditTest : public LongLineTest, public ::testing::WithParamInterface<LineEdit> {
protected:
    // Where the characters at these bytes are drawn, x and y, from the top of the line.
    static std::vector<std::pair<long, long>> Places(TScintillaEdit& control,
                                                     const std::vector<long>& positions) {
        control.SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, 0UL);
        control.SendScintilla(Sci::SCI_SETXOFFSET, 0UL);
        std::vector<std::pair<long, long>> places;
        for (const long position : positions) {
            places.emplace_back(control.SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, position),
                                control.SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, position));
        }
        return places;
    }
};

TEST_P(LongLineEditTest, LooksAsTheWholeLineLaidOutAnew) {
    const LineEdit change = GetParam();
    SetWrap(Sci::SC_WRAP_WORD);
    const std::string half = Repeated(kLongLineBytes / 2);
    std::string text = half + kTabsAndControls + kLongWord + " " + half;
    SetText(text);
    const auto at = static_cast<size_t>(std::clamp(static_cast<long>(half.size()) + change.fromTab,
                                                   0L, static_cast<long>(text.size())));
    const size_t deleted = change.deleted;
    if (deleted > 0 && !change.inserted.empty()) {
        // Replaced at once, as by a paste over a selection.
        edit.SendScintilla(Sci::SCI_DELETERANGE, at, static_cast<long>(deleted));
        edit.SendScintilla(Sci::SCI_INSERTTEXT, at, change.inserted.c_str());
        Settle();
    } else {
        // Typed a piece at a time, as a user does: each one laid out before the next.
        edit.SendScintilla(Sci::SCI_DELETERANGE, at, static_cast<long>(deleted));
        Settle();
        for (size_t piece = 0; piece < change.inserted.size(); piece += 3) {
            const std::string part = change.inserted.substr(piece, 3);
            edit.SendScintilla(Sci::SCI_INSERTTEXT, at + piece, part.c_str());
            Settle();
        }
    }
    text.replace(at, deleted, change.inserted);
    ASSERT_EQ(edit.SendScintilla(Sci::SCI_GETLENGTH), static_cast<long>(text.size()));

    TScintillaEdit fresh;
    fresh.resize(edit.size());
    fresh.show();
    fresh.SendScintilla(Sci::SCI_SETWRAPMODE, static_cast<unsigned long>(Sci::SC_WRAP_WORD));
    fresh.SendScintilla(Sci::SCI_SETTEXT, 0UL, text.c_str());
    Settle();
    EXPECT_EQ(edit.SendScintilla(Sci::SCI_WRAPCOUNT, 0UL),
              fresh.SendScintilla(Sci::SCI_WRAPCOUNT, 0UL));
    // Around the change, character by character, every few thousand bytes and the end.
    std::vector<long> positions;
    const long around = std::max(0L, static_cast<long>(at) - 1500);
    const long aroundEnd = std::min(around + 3000, static_cast<long>(text.size()));
    for (long position = around; position < aroundEnd;
         position = fresh.SendScintilla(Sci::SCI_POSITIONAFTER, position)) {
        positions.push_back(position);
    }
    for (long position = 0; position < static_cast<long>(text.size()); position += 4999) {
        positions.push_back(fresh.SendScintilla(Sci::SCI_POSITIONBEFORE, position));
    }
    positions.push_back(static_cast<long>(text.size()));
    EXPECT_EQ(Places(edit, positions), Places(fresh, positions));
}

// Places from the first tab: past the tabs, and a kana just past the long word.
constexpr long kAfterTabs = 1000;
const long kKanaPastLongWord = static_cast<long>(kTabsAndControls.size() + kLongWord.size()) + 17;

INSTANTIATE_TEST_SUITE_P(
    Edits, LongLineEditTest,
    ::testing::Values(
        LineEdit{"letters typed in the middle", kAfterTabs, 0, "abcdef"},
        LineEdit{"kanji typed in the middle", kAfterTabs, 0, "漢字かな"},
        LineEdit{"a space that makes a new place to wrap", 2 * kAfterTabs, 0, " "},
        LineEdit{"a long word that moves a wrap back", 3 * kAfterTabs, 0,
                 "wordwithoutanyspaceinitatalltomakethewrapmove"},
        LineEdit{"a tab typed before a tab", 0, 0, "\t"},
        LineEdit{"a letter typed before a tab", 0, 0, "x"},
        LineEdit{"more than a tab stop typed before the tabs", -kAfterTabs, 0,
                 "漢字かなカナ漢字かなカナ"},
        LineEdit{"a control character", kAfterTabs + 500, 0, "\x02"},
        LineEdit{"a kanji deleted", 7, 3, ""}, LineEdit{"a tab deleted", 6, 1, ""},
        LineEdit{"a piece deleted and one put in its place", -5 * kAfterTabs, 4000, "ｶﾀｶﾅ ＡＢＣ"},
        // カ by に: E3 82 AB by E3 81 AB.
        LineEdit{"a kana replaced by another with the same last byte", kKanaPastLongWord, 3, "に"},
        LineEdit{"most of a word that starts a display line deleted, so that the rest fits on "
                 "the line before",
                 static_cast<long>(kTabsAndControls.size()) + 1, 58, ""},
        LineEdit{"a letter typed at the end", 1000000, 0, "z"},
        LineEdit{"a letter typed at the start", -1000000, 0, "z"},
        LineEdit{"a letter typed just past the first display lines",
                 300 - static_cast<long>(kLongLineBytes / 2), 0, "z"}),
    zuvtest::CaseName());

// Deep in a long line x reaches tens of millions of pixels, where a float keeps only every
// 4th or 8th: characters there sat over each other or apart, and the caret and the mouse
// missed them. Each must be as wide as at the line's start. A large font (18 and 36 pixels a
// character, no power of two) takes x there with fewer bytes.
TEST_F(LongLineTest, CharactersDeepInTheLineAreAsWideAsAtItsStart) {
    SetWrap(Sci::SC_WRAP_WORD);
    edit.SendScintilla(Sci::SCI_STYLESETSIZE, Sci::STYLE_DEFAULT, 27L);
    edit.SendScintilla(Sci::SCI_STYLECLEARALL);
    const std::string longLine = Repeated(3000000);
    SetText(longLine);
    const long displayLines = edit.SendScintilla(Sci::SCI_WRAPCOUNT, 0UL);
    const long textWidth = edit.viewport()->width() - 36;
    ASSERT_GT(displayLines * textWidth, 1L << 25); // past where a float's step is 4 pixels
    const CharacterWidths atStart = WidthsOfCharacters(longLine, 0, 1000);

    const auto end = static_cast<long>(longLine.size());
    edit.SendScintilla(Sci::SCI_GOTOPOS, static_cast<unsigned long>(end));
    Settle();
    EXPECT_EQ(WidthsOfCharacters(longLine, end - 1000, end), atStart);
}

} // namespace
