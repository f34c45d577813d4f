#include "codec/Cp932Unicode.h"
#include "document/Utf8LineCodec.h"
#include "platform/Exception.h"
#include "platform/TScintillaEdit.h"
#include "tests/support/CaseName.h"
#include "tests/support/LineList.h"
#include "tests/support/MimeDrop.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using zuvtest::ListOf;

std::string ControlText(const TScintillaEdit& edit) {
    const QByteArray utf8 = edit.text().toUtf8();
    return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}

long LineStart(TScintillaEdit& edit, int line) {
    return edit.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                              static_cast<unsigned long>(line));
}

// Inserts at position as code does, without the checks on user input.
void InsertAt(TScintillaEdit& edit, long position, const std::string& utf8) {
    edit.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(position));
    edit.SendScintilla(QsciScintillaBase::SCI_ADDTEXT, utf8.size(), utf8.data());
}

void DeleteLine(TScintillaEdit& edit, int line) {
    const long start = LineStart(edit, line);
    edit.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, static_cast<unsigned long>(start),
                       LineStart(edit, line + 1) - start);
}

// NEC-selected IBM extension: the same character as the preferred 0xFA5C.
const std::string kDuplicateCode = "\xed\x40";
const std::string kPreferredCode = "\xfa\x5c";

TEST(ScintillaEditTest, EveryOneByteValueComesBack) {
    TStringList lines;
    for (int b = 0; b < 256; ++b) {
        lines.Add(std::string(1, static_cast<char>(b)));
        lines.Add(std::string(1, static_cast<char>(b)) + "a" +
                  std::string(1, static_cast<char>(b)));
    }
    TScintillaEdit edit;
    edit.SetLines(lines);
    EXPECT_EQ(*edit.GetLines(), lines);
}

TEST(ScintillaEditTest, EveryTwoByteValueComesBack) {
    TStringList lines;
    for (int code = 0; code < 0x10000; ++code) {
        lines.Add(std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)});
    }
    TScintillaEdit edit;
    edit.SetLines(lines);
    const auto back = edit.GetLines();
    ASSERT_EQ(back->Count(), lines.Count());
    for (int i = 0; i < lines.Count(); ++i) {
        ASSERT_EQ(back->Strings(i), lines.Strings(i)) << "code " << std::hex << i;
    }
}

// ASCII is decoded eight bytes at a time: a byte that is not plain ASCII must come back
// wherever it stands in such a run, and what follows it too.
struct ByteInAsciiCase {
    const char* name;
    std::string bytes;
    friend void PrintTo(const ByteInAsciiCase& c, std::ostream* os) { *os << c.name; }
};

class ByteInAsciiTest : public ::testing::TestWithParam<ByteInAsciiCase> {};

TEST_P(ByteInAsciiTest, ComesBackAtEveryPlaceOfALine) {
    TStringList lines;
    for (std::size_t at = 0; at <= 24; ++at) {
        std::string line = "ABCDEFGHIJKLMNOPQRSTUVWX";
        lines.Add(line.insert(at, GetParam().bytes));
    }
    TScintillaEdit edit;
    edit.SetLines(lines);
    EXPECT_EQ(*edit.GetLines(), lines);
    EXPECT_EQ(edit.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT), lines.Count() + 1)
        << "a byte became a line end in the control";
}

INSTANTIATE_TEST_SUITE_P(ScintillaEditTest, ByteInAsciiTest,
                         ::testing::Values(ByteInAsciiCase{"carriage return", "\r"},
                                           ByteInAsciiCase{"line feed", "\n"},
                                           ByteInAsciiCase{"half-width katakana", "\xb1"},
                                           ByteInAsciiCase{"double-byte character", "\x82\xa0"},
                                           ByteInAsciiCase{"lead byte before ASCII", "\x82"},
                                           ByteInAsciiCase{"unassigned byte", "\xff"},
                                           ByteInAsciiCase{"NUL byte", std::string(1, '\0')}),
                         zuvtest::CaseName());

TEST(ScintillaEditTest, RandomByteStringsComeBack) {
    std::mt19937 random(4711);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 60);
    TStringList lines;
    for (int i = 0; i < 2000; ++i) {
        std::string line;
        for (int n = length(random); n > 0; --n) {
            line.push_back(static_cast<char>(byte(random)));
        }
        lines.Add(line);
    }
    TScintillaEdit edit;
    edit.SetLines(lines);
    EXPECT_EQ(*edit.GetLines(), lines);
}

TEST(ScintillaEditTest, InvalidBytesAreSeparateCharactersShownAsBlobs) {
    TScintillaEdit edit;
    // EB 80 A0 would be one character if the bytes went into the UTF-8 text raw.
    edit.SetLines(ListOf({"\xeb\x80\xa0"}));
    EXPECT_EQ(ControlText(edit), cp932::RawByteCharacter(0xEB) + cp932::RawByteCharacter(0x80) +
                                     cp932::RawByteCharacter(0xA0) + "\n");
    char blob[8] = {};
    edit.SendScintilla(QsciScintillaBase::SCI_GETREPRESENTATION,
                       cp932::RawByteCharacter(0xA0).c_str(), blob);
    EXPECT_STREQ(blob, "xA0");
}

TEST(ScintillaEditTest, UnchangedLinesSurviveInsertedAndDeletedLines) {
    const std::string invalid = "\x80\xa0\xfd";
    const std::string withNul = std::string("a\0b", 3);
    TScintillaEdit edit;
    edit.SetLines(ListOf({kDuplicateCode, "x" + kDuplicateCode, invalid, withNul, "last"}));
    InsertAt(edit, LineStart(edit, 1), "新しい行\n");
    DeleteLine(edit, 3); // invalid
    InsertAt(edit, LineStart(edit, 0), "top\n");
    EXPECT_EQ(*edit.GetLines(), ListOf({"top", kDuplicateCode, "\x90\x56\x82\xb5\x82\xa2\x8d\x73",
                                        "x" + kDuplicateCode, withNul, "last"}));
}

TEST(ScintillaEditTest, ChangedLineTakesThePreferredCodes) {
    TScintillaEdit edit;
    edit.SetLines(ListOf({kDuplicateCode, kDuplicateCode + kDuplicateCode}));
    // Splitting the second line changes both halves.
    InsertAt(edit, LineStart(edit, 1) + 3, "\n");
    InsertAt(edit, LineStart(edit, 0) + 3, "a");
    EXPECT_EQ(*edit.GetLines(), ListOf({kPreferredCode + "a", kPreferredCode, kPreferredCode}));
}

// Lines as read from a file in another code: the decoder gives their CP932 form.
const std::string kRawA = "raw bytes of A";
const std::string kRawB = "raw bytes of B";
// 〓 (what a JIS X 0212 character reads as) and 亜
const std::string kSjisA = "\x81\xac";
const std::string kSjisB = "\x88\x9f" + kDuplicateCode;

AnsiString DecodeRaw(const LineAsRead& raw) {
    return raw.bytes == kRawA ? kSjisA : raw.bytes == kRawB ? kSjisB : "?";
}

TScintillaEdit& WithKeptLines(TScintillaEdit& edit) {
    edit.SetLines(ListOf({"first", kSjisA, kSjisB, "last"}), {{1, kRawA}, {2, kRawB}}, DecodeRaw);
    return edit;
}

TEST(ScintillaEditTest, KeptLinesComeBackWithTheirBytesWhileUnchanged) {
    TScintillaEdit edit;
    WithKeptLines(edit);
    KeptLines kept{{9, "stale"}};
    EXPECT_EQ(*edit.GetLines(&kept), ListOf({"first", kSjisA, kSjisB, "last"}));
    EXPECT_EQ(kept, (KeptLines{{1, kRawA}, {2, kRawB}}));
    // They follow their lines through edits around them.
    InsertAt(edit, LineStart(edit, 0), "top\n");
    InsertAt(edit, LineStart(edit, 4), "x");
    DeleteLine(edit, 1);
    EXPECT_EQ(*edit.GetLines(&kept), ListOf({"top", kSjisA, kSjisB, "xlast"}));
    EXPECT_EQ(kept, (KeptLines{{1, kRawA}, {2, kRawB}}));
    // Two whole lines at once, and back by undo.
    edit.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, 0UL, LineStart(edit, 2));
    EXPECT_EQ(*edit.GetLines(&kept), ListOf({kSjisB, "xlast"}));
    EXPECT_EQ(kept, (KeptLines{{0, kRawB}}));
    edit.Undo();
    EXPECT_EQ(*edit.GetLines(&kept), ListOf({"top", kSjisA, kSjisB, "xlast"}));
    EXPECT_EQ(kept, (KeptLines{{1, kRawA}, {2, kRawB}}));
}

TEST(ScintillaEditTest, ChangedKeptLineIsWrittenFromItsText) {
    TScintillaEdit edit;
    WithKeptLines(edit);
    InsertAt(edit, LineStart(edit, 2), "a");
    KeptLines kept;
    // The duplicate code of a changed line becomes the preferred one.
    EXPECT_EQ(*edit.GetLines(&kept),
              ListOf({"first", kSjisA, "a\x88\x9f" + kPreferredCode, "last"}));
    EXPECT_EQ(kept, (KeptLines{{1, kRawA}}));
    // The same text again, by undo, is the unchanged line.
    edit.Undo();
    EXPECT_EQ(*edit.GetLines(&kept), ListOf({"first", kSjisA, kSjisB, "last"}));
    EXPECT_EQ(kept, (KeptLines{{1, kRawA}, {2, kRawB}}));
}

TEST(ScintillaEditTest, SplitKeptLineKeepsNeitherHalf) {
    TScintillaEdit edit;
    WithKeptLines(edit);
    InsertAt(edit, LineStart(edit, 2) + 3, "\n");
    KeptLines kept;
    EXPECT_EQ(*edit.GetLines(&kept), ListOf({"first", kSjisA, "\x88\x9f", kPreferredCode, "last"}));
    EXPECT_EQ(kept, (KeptLines{{1, kRawA}}));
}

// That many lines "p", each with its line end.
std::string LinesOfP(int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) {
        lines += "p\n";
    }
    return lines;
}

// Pasted lines are recorded many at a time: inside a line and at a line start, the kept
// lines after them move on by as many lines, and no pasted line is taken for a kept one.
TEST(ScintillaEditTest, KeptLinesFollowAPasteOfManyLines) {
    TScintillaEdit edit;
    WithKeptLines(edit);
    const std::string pasted = LinesOfP(700);
    InsertAt(edit, LineStart(edit, 0) + 2, pasted);
    InsertAt(edit, LineStart(edit, 701), pasted);
    std::vector<std::string> expected{"fip"};
    expected.insert(expected.end(), 699, "p");
    expected.emplace_back("rst");
    expected.insert(expected.end(), 700, "p");
    expected.insert(expected.end(), {kSjisA, kSjisB, "last"});
    KeptLines kept;
    EXPECT_EQ(*edit.GetLines(&kept), ListOf(expected));
    EXPECT_EQ(kept, (KeptLines{{1401, kRawA}, {1402, kRawB}}));
}

// Many lines deleted at once, and back by undo: the kept lines after them move by as many.
TEST(ScintillaEditTest, KeptLinesFollowADeletionOfManyLines) {
    TScintillaEdit edit;
    WithKeptLines(edit);
    const std::string pasted = LinesOfP(700);
    InsertAt(edit, LineStart(edit, 1), pasted);
    const std::vector<std::string> sandwich = [] {
        std::vector<std::string> lines{"first"};
        lines.insert(lines.end(), 700, "p");
        lines.insert(lines.end(), {kSjisA, kSjisB, "last"});
        return lines;
    }();
    KeptLines kept;
    ASSERT_EQ(*edit.GetLines(&kept), ListOf(sandwich));
    ASSERT_EQ(kept, (KeptLines{{701, kRawA}, {702, kRawB}}));
    // From inside the first line to the start of the first kept one.
    const long from = LineStart(edit, 0) + 2;
    edit.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, static_cast<unsigned long>(from),
                       LineStart(edit, 701) - from);
    EXPECT_EQ(*edit.GetLines(&kept), ListOf({"fi" + kSjisA, kSjisB, "last"}));
    EXPECT_EQ(kept, (KeptLines{{1, kRawB}}));
    edit.Undo();
    EXPECT_EQ(*edit.GetLines(&kept), ListOf(sandwich));
    EXPECT_EQ(kept, (KeptLines{{701, kRawA}, {702, kRawB}}));
    // Whole lines only: the first kept line stays kept.
    edit.SendScintilla(QsciScintillaBase::SCI_DELETERANGE,
                       static_cast<unsigned long>(LineStart(edit, 1)),
                       LineStart(edit, 701) - LineStart(edit, 1));
    EXPECT_EQ(*edit.GetLines(&kept), ListOf({"first", kSjisA, kSjisB, "last"}));
    EXPECT_EQ(kept, (KeptLines{{1, kRawA}, {2, kRawB}}));
}

// The lines an undo inserts again take states from their neighbours in the control; a line
// in its preferred code must not take its duplicate's below it.
TEST(ScintillaEditTest, UndoneDeletionGivesBackTheLinesAsRead) {
    TScintillaEdit edit;
    const TStringList lines = ListOf({"ab", kPreferredCode, kDuplicateCode, "cd"});
    edit.SetLines(lines);
    edit.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, 1UL, LineStart(edit, 2) - 2);
    edit.Undo();
    EXPECT_EQ(*edit.GetLines(), lines);
}

// A line typed above a kept line, letter by letter: the kept line goes on below it with its
// own bytes, not with those of the next line, which the control gives the line at first.
TEST(ScintillaEditTest, KeptLineSplitOffAtItsStartKeepsItsBytes) {
    TScintillaEdit edit;
    edit.SetLines(ListOf({"first", kSjisB, kSjisB}), {{1, kRawA}, {2, kRawB}},
                  [](const LineAsRead&) { return AnsiString(kSjisB); });
    InsertAt(edit, LineStart(edit, 1), "X");
    InsertAt(edit, LineStart(edit, 1) + 1, "Y");
    InsertAt(edit, LineStart(edit, 1) + 2, "\n");
    KeptLines kept;
    EXPECT_EQ(*edit.GetLines(&kept), ListOf({"first", "XY", kSjisB, kSjisB}));
    EXPECT_EQ(kept, (KeptLines{{2, kRawA}, {3, kRawB}}));
}

// A line deleted with what was typed at the start of the kept line after it: the kept line
// moves up with its own bytes.
TEST(ScintillaEditTest, KeptLineMovedUpByADeletionKeepsItsBytes) {
    TScintillaEdit edit;
    edit.SetLines(ListOf({"first", kSjisB, kSjisB}), {{1, kRawA}, {2, kRawB}},
                  [](const LineAsRead&) { return AnsiString(kSjisB); });
    InsertAt(edit, LineStart(edit, 2), "X");
    const long from = LineStart(edit, 1);
    edit.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, static_cast<unsigned long>(from),
                       LineStart(edit, 2) + 1 - from);
    KeptLines kept;
    EXPECT_EQ(*edit.GetLines(&kept), ListOf({"first", kSjisB}));
    EXPECT_EQ(kept, (KeptLines{{1, kRawB}}));
}

TEST(ScintillaEditTest, NewTextForgetsTheKeptLines) {
    TScintillaEdit edit;
    WithKeptLines(edit);
    edit.SetLines(ListOf({"first", kSjisA}));
    KeptLines kept;
    EXPECT_EQ(*edit.GetLines(&kept), ListOf({"first", kSjisA}));
    EXPECT_TRUE(kept.empty());
}

// A document of several batches, encoded on a second thread a batch at a time: every line
// comes back in order, kept lines with their bytes while unchanged, duplicate codes kept
// where unchanged, and a changed line from its text.
TEST(ScintillaEditTest, LinesOfManyBatchesComeBackInOrder) {
    TStringList lines;
    KeptLines given;
    for (int i = 0; i < 60000; ++i) {
        if (i % 9000 == 5) {
            given.push_back({i, kRawB});
            lines.Add(kSjisB);
        } else {
            lines.Add(std::to_string(i) + std::string(static_cast<std::size_t>(i % 50), 'x') +
                      (i % 7 == 0 ? kDuplicateCode : ""));
        }
    }
    TScintillaEdit edit;
    edit.SetLines(lines, given, DecodeRaw);
    KeptLines kept;
    EXPECT_TRUE(*edit.GetLines(&kept) == lines);
    EXPECT_EQ(kept, given);
    InsertAt(edit, LineStart(edit, 45005), "a");
    lines.Strings(45005) = "a\x88\x9f" + kPreferredCode;
    given.erase(given.begin() + 5);
    EXPECT_TRUE(*edit.GetLines(&kept) == lines);
    EXPECT_EQ(kept, given);
}

void Drop(TScintillaEdit& edit, QMimeData& mime) {
    edit.show();
    zuvtest::DropMime(edit.viewport(), mime, QPoint(5, 5));
}

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The ways text enters the control from the user.
const std::vector<std::pair<const char*, std::function<void(TScintillaEdit&, const std::string&)>>>
    kEntries = {
        {"typed",
         [](TScintillaEdit& edit, const std::string& text) {
             for (const char32_t c : FromUtf8(text).toUcs4()) {
                 QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                               QString::fromUcs4(&c, 1));
                 QApplication::sendEvent(&edit, &key);
             }
         }},
        {"composed",
         [](TScintillaEdit& edit, const std::string& text) {
             QInputMethodEvent composed;
             composed.setCommitString(FromUtf8(text));
             QApplication::sendEvent(&edit, &composed);
         }},
        {"pasted",
         [](TScintillaEdit& edit, const std::string& text) {
             QApplication::clipboard()->setText(FromUtf8(text));
             edit.PasteFromClipboard();
         }},
        {"dropped",
         [](TScintillaEdit& edit, const std::string& text) {
             QMimeData mime;
             mime.setText(FromUtf8(text));
             Drop(edit, mime);
         }},
};

struct InsertionCase {
    const char* name;
    std::string entered;
    std::string shown;
    std::string saved;
    friend void PrintTo(const InsertionCase& c, std::ostream* os) { *os << c.name; }
};

class InsertionTest : public ::testing::TestWithParam<InsertionCase> {};

TEST_P(InsertionTest, TextIsCutToWhatCp932HoldsAsItEnters) {
    for (const auto& [how, enter] : kEntries) {
        SCOPED_TRACE(how);
        TScintillaEdit edit;
        enter(edit, GetParam().entered);
        EXPECT_EQ(ControlText(edit), GetParam().shown);
        EXPECT_EQ(*edit.GetLines(), ListOf({GetParam().saved}));
        edit.Undo();
        EXPECT_EQ(ControlText(edit), "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    ScintillaEditTest, InsertionTest,
    ::testing::Values(
        InsertionCase{"Japanese", "日本語ｶﾅ", "日本語ｶﾅ", "\x93\xfa\x96\x7b\x8c\xea\xb6\xc5"},
        InsertionCase{"WaveDash", "\xe3\x80\x9c", "\xef\xbd\x9e", "\x81\x60"},
        InsertionCase{"EmDash", "\xe2\x80\x94", "\xe2\x80\x95", "\x81\x5c"},
        // Whatever CP932 cannot hold shows and saves as the geta mark, never as a "?" that
        // would pass for a real one.
        InsertionCase{"Emoji",
                      "a\xf0\x9f\x98\x80"
                      "b",
                      "a〓b",
                      "a\x81\xac"
                      "b"},
        InsertionCase{"AstralKanji", "𠮷", "〓", "\x81\xac"},
        InsertionCase{"Hangul", "한국어", "〓〓〓", "\x81\xac\x81\xac\x81\xac"},
        // The base character stays; the mark it does not combine with in CP932 is one geta.
        InsertionCase{"CombiningMark", "か\xe3\x82\x99", "か〓", "\x82\xa9\x81\xac"},
        InsertionCase{"BrokenBar", "\xc2\xa6", "〓", "\x81\xac"},
        InsertionCase{"RawBytePrivateUse", "\xef\x9e\xa0", "〓", "\x81\xac"},
        InsertionCase{"PrivateUseRangeEnds", "\xef\x9e\x80\xef\x9f\xbf", "〓〓",
                      "\x81\xac\x81\xac"},
        InsertionCase{"LowPrivateUse", "\xef\x9c\x8a", "〓", "\x81\xac"},
        InsertionCase{"MixedWithMappable", "𠮷野家 \xf0\x9f\x98\x80 한국어?", "〓野家 〓 〓〓〓?",
                      "\x81\xac\x96\xec\x89\xc6 \x81\xac \x81\xac\x81\xac\x81\xac?"},
        InsertionCase{"GetaItself", "〓", "〓", "\x81\xac"},
        // ASCII goes eight bytes at a time: changes after and between such runs.
        InsertionCase{"AsciiOnly", "The lazy dog's 0123456789 ~\\|{}",
                      "The lazy dog's 0123456789 ~\\|{}", "The lazy dog's 0123456789 ~\\|{}"},
        InsertionCase{"ChangesBetweenAsciiRuns",
                      "abcdefgh\xe3\x80\x9cijklmnopqrstuvw\xf0\x9f\x98\x80xyz0123456",
                      "abcdefgh\xef\xbd\x9eijklmnopqrstuvw〓xyz0123456",
                      "abcdefgh\x81\x60ijklmnopqrstuvw\x81\xacxyz0123456"},
        InsertionCase{"KanjiThenAChangeAfterAsciiRuns", "日本ab0123456789\xe2\x80\x94",
                      "日本ab0123456789\xe2\x80\x95",
                      "\x93\xfa\x96\x7b"
                      "ab0123456789\x81\x5c"}),
    zuvtest::CaseName());

// A document of UTF-8 lines, with nothing in it yet.
void FillUtf8(TScintillaEdit& edit, const std::vector<std::string>& lines = {}) {
    edit.FillLines(
        0, {},
        [&](const TScintillaEdit::LineSink& add) {
            for (const std::string& line : lines) {
                add(line, nullptr);
            }
        },
        Utf8LineCodec::Shared());
}

struct Utf8InsertionCase {
    const char* name;
    std::string entered;
    std::vector<std::string> saved; // the lines; the text shown is them ended by LF
    friend void PrintTo(const Utf8InsertionCase& c, std::ostream* os) { *os << c.name; }
};

class Utf8InsertionTest : public ::testing::TestWithParam<Utf8InsertionCase> {};

TEST_P(Utf8InsertionTest, TextEntersAUtf8DocumentAsItIs) {
    for (const auto& [how, enter] : kEntries) {
        SCOPED_TRACE(how);
        TScintillaEdit edit;
        FillUtf8(edit);
        enter(edit, GetParam().entered);
        TStringList saved;
        std::string shown;
        for (const std::string& line : GetParam().saved) {
            saved.Add(line);
            shown += line + "\n";
        }
        shown.pop_back();
        EXPECT_EQ(ControlText(edit), shown);
        EXPECT_EQ(*edit.GetLines(), saved);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ScintillaEditTest, Utf8InsertionTest,
    ::testing::Values(Utf8InsertionCase{"MixedWithMappable",
                                        "𠮷野家 \xf0\x9f\x98\x80 한국어 caf\xc3\xa9?",
                                        {"𠮷野家 \xf0\x9f\x98\x80 한국어 caf\xc3\xa9?"}},
                      Utf8InsertionCase{"WaveDashKeepsItsForm",
                                        "\xe3\x80\x9c\xe2\x80\x94",
                                        {"\xe3\x80\x9c\xe2\x80\x94"}},
                      Utf8InsertionCase{"PrivateUse", "\xef\x9e\xa0", {"\xef\x9e\xa0"}}),
    zuvtest::CaseName());

// Saved in a legacy code, a UTF-8 document keeps its lines, and what they hold that the code
// cannot is asked about when saved; text entering from then on is cut to CP932.
TEST(ScintillaEditTest, EntryCutToCp932LeavesUtf8LinesAsTheyAre) {
    TScintillaEdit edit;
    FillUtf8(edit, {"\xf0\x9f\x98\x80"});
    edit.SetEntryCodec(Cp932LineCodec::Shared());
    QApplication::clipboard()->setText(QStringLiteral("한"));
    edit.PasteFromClipboard();
    EXPECT_EQ(*edit.GetLines(), ListOf({"〓\xf0\x9f\x98\x80"}));
}

// Saved as UTF-8, a CP932 document's lines become the UTF-8 of their text: a character
// entering after is kept, and a kept line is its text.
TEST(ScintillaEditTest, SwitchedToUtf8TheTextIsTheLines) {
    TScintillaEdit edit;
    edit.SetLines(ListOf({kDuplicateCode, "\x82\xa0"}));
    ASSERT_EQ(*edit.GetLines(), ListOf({kDuplicateCode, "\x82\xa0"}));
    edit.SetLineCodec(Utf8LineCodec::Shared());
    QApplication::clipboard()->setText(QStringLiteral("한"));
    edit.PasteFromClipboard();
    EXPECT_EQ(*edit.GetLines(), ListOf({"한\xe7\xba\x8a", "あ"}));
}

// Text put in by code, past the checks on user input, still saves each character CP932
// cannot hold, and each byte of no character, as one geta mark.
TEST(ScintillaEditTest, UncheckedTextSavesWhatCp932CannotHoldAsGeta) {
    TScintillaEdit edit;
    InsertAt(edit, 0, "a\xff\xfe\xf0\x9f\x98\x80?b");
    EXPECT_EQ(*edit.GetLines(), ListOf({"a\x81\xac\x81\xac\x81\xac?b"}));
}

// The longest line is counted in the control's UTF-8, where a half-width katakana takes three
// bytes: one more is refused, and the document shown stays.
TEST(ScintillaEditTest, LineTooLongToLayOutIsRefusedAndTheDocumentStays) {
    constexpr size_t kLongest = size_t{64} << 20;
    const std::string kana(kLongest / 3, '\xb1');
    TScintillaEdit edit;
    edit.SetLines(ListOf({"old"}));
    EXPECT_THROW(edit.SetLines(ListOf({"a", kana + "\xb1"})), Exception);
    EXPECT_EQ(*edit.GetLines(), ListOf({"old"}));
    edit.SetLines(ListOf({"a", kana + "a"}));
    EXPECT_EQ(edit.SendScintilla(QsciScintillaBase::SCI_LINELENGTH, 1UL),
              static_cast<long>(kLongest + 1));
}

TEST(ScintillaEditTest, PastedLineEndsBecomeLf) {
    TScintillaEdit edit;
    QApplication::clipboard()->setText(QStringLiteral("a\r\nb\rc\n"));
    edit.PasteFromClipboard();
    EXPECT_EQ(ControlText(edit), "a\nb\nc\n");
    EXPECT_EQ(*edit.GetLines(), ListOf({"a", "b", "c"}));
}

// However text enters, where ASCII goes eight bytes at a time: a CR LF cut by a word's
// end, a CR after two words, one at the very end. (A line end typed is the Return key.)
TEST(ScintillaEditTest, LineEndsBecomeLfAfterLongRuns) {
    for (const auto& [how, enter] : kEntries) {
        if (std::string_view(how) == "typed") {
            continue;
        }
        SCOPED_TRACE(how);
        TScintillaEdit edit;
        enter(edit, "0123456\r\n89abcdef0123456789abcdef\r日本\r\n0123456789\r");
        EXPECT_EQ(ControlText(edit), "0123456\n89abcdef0123456789abcdef\n日本\n0123456789\n");
    }
}

TEST(ScintillaEditTest, SetLinesPlacesCaretAtStartWithoutUndoAndWithWrap) {
    TScintillaEdit edit;
    edit.SetWordWrap(false);
    InsertAt(edit, 0, "old");
    edit.SetLines(ListOf({"one", "two"}));
    EXPECT_EQ(edit.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), 0);
    EXPECT_EQ(edit.SelLength(), 0);
    EXPECT_EQ(edit.SendScintilla(QsciScintillaBase::SCI_CANUNDO), 0);
    EXPECT_TRUE(edit.WordWrap());
}

TEST(ScintillaEditTest, SetLinesShowsTheNewDocumentFromItsTop) {
    TStringList lines;
    for (int i = 0; i < 1000; ++i) {
        lines.Add("line " + std::to_string(i));
    }
    TScintillaEdit edit;
    edit.resize(300, 200);
    edit.show();
    edit.SetLines(lines);
    edit.SendScintilla(QsciScintillaBase::SCI_SETSEL, 9000UL, 9005L);
    QApplication::processEvents();
    ASSERT_GT(edit.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE), 0);

    edit.SetLines(lines);
    EXPECT_EQ(edit.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE), 0);
    EXPECT_EQ(edit.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), 0);
    EXPECT_EQ(edit.SelLength(), 0);
}

// The control counts the caret's column only for a receiver of the signal; one still gets it.
TEST(ScintillaEditTest, CaretMovesReachAReceiverWithLineAndColumn) {
    TScintillaEdit edit;
    edit.resize(300, 200);
    edit.show();
    edit.SetLines(ListOf({"first", "second line"}));
    std::vector<std::pair<int, int>> moves;
    QObject::connect(&edit, &QsciScintilla::cursorPositionChanged,
                     [&moves](int line, int column) { moves.emplace_back(line, column); });
    // The control tells of caret moves when it paints.
    for (const unsigned long position : {9UL, 2UL}) {
        edit.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, position);
        QApplication::processEvents();
        edit.viewport()->repaint();
    }
    EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{1, 3}, {0, 2}}));
}

// A layout cache for the whole document costs memory in proportion to the
// text and makes the background wrap of a large file quadratic.
TEST(ScintillaEditTest, WrapKeepsLayoutsOfThePageOnly) {
    TScintillaEdit edit;
    for (const bool wrap : {false, true}) {
        edit.SetWordWrap(wrap);
        EXPECT_EQ(edit.SendScintilla(QsciScintillaBase::SCI_GETLAYOUTCACHE),
                  QsciScintillaBase::SC_CACHE_PAGE)
            << "wrap " << wrap;
    }
    edit.SetLines(ListOf({"one", "two"}));
    EXPECT_EQ(edit.SendScintilla(QsciScintillaBase::SCI_GETLAYOUTCACHE),
              QsciScintillaBase::SC_CACHE_PAGE);
}

// Text that painting asks to be styled counts as styled, so the next paint does not ask
// again (and check the layout of every line it shows anew); edits make it ask from there.
TEST(ScintillaEditTest, ShownTextCountsAsStyled) {
    TScintillaEdit edit;
    edit.resize(400, 300);
    edit.SetLines(ListOf({"one", "two", "三"}));
    edit.show();
    QApplication::processEvents();
    edit.viewport()->repaint();
    const long length = edit.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    EXPECT_EQ(edit.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED), length);
    InsertAt(edit, LineStart(edit, 1), "x");
    EXPECT_EQ(edit.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED), LineStart(edit, 1));
    edit.viewport()->repaint();
    EXPECT_EQ(edit.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED), length + 1);
}

TEST(ScintillaEditTest, LongLineIsOneEntryAndGetLinesKeepsWrap) {
    TScintillaEdit edit;
    edit.resize(200, 200);
    const std::string longLine(5000, 'w');
    edit.SetLines(ListOf({longLine, "b"}));
    EXPECT_EQ(*edit.GetLines(), ListOf({longLine, "b"}));
    EXPECT_TRUE(edit.WordWrap());
}

TEST(ScintillaEditTest, ModifiedFlagFollowsEditsAndIsKeptBySetLines) {
    TScintillaEdit edit;
    EXPECT_FALSE(edit.Modified());
    InsertAt(edit, 0, "x");
    EXPECT_TRUE(edit.Modified());
    edit.SetLines(ListOf({"a"}));
    EXPECT_TRUE(edit.Modified());
    edit.SetModified(false);
    EXPECT_FALSE(edit.Modified());
    edit.SetLines(ListOf({"b"}));
    EXPECT_FALSE(edit.Modified());
    edit.SetModified(true);
    EXPECT_TRUE(edit.Modified());
}

TEST(ScintillaEditTest, EditingCommandsActOnTheSelection) {
    TScintillaEdit edit;
    edit.SetLines(ListOf({"abc"}));
    edit.SelectAll();
    EXPECT_EQ(edit.SelLength(), 4);
    edit.CopyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("abc\n"));
    edit.ClearSelection();
    EXPECT_EQ(edit.GetLines()->Count(), 0);
    edit.Undo();
    EXPECT_EQ(*edit.GetLines(), ListOf({"abc"}));
    edit.SelectAll();
    edit.CutToClipboard();
    EXPECT_EQ(edit.GetLines()->Count(), 0);
    edit.PasteFromClipboard();
    EXPECT_EQ(*edit.GetLines(), ListOf({"abc"}));
}

TEST(ScintillaEditTest, FontReachesTheTextAndStrikeOutIsAnIndicator) {
    TScintillaEdit edit;
    edit.SetLines(ListOf({"abc"}));
    edit.SetFont(TFont{.Name = "ＭＳ Ｐゴシック",
                       .Size = 14,
                       .Color = 0x000000FF,
                       .Bold = true,
                       .Italic = true,
                       .Underline = true,
                       .StrikeOut = true});
    using Sci = QsciScintillaBase;
    EXPECT_EQ(edit.SendScintilla(Sci::SCI_STYLEGETSIZE, 0UL), 14);
    EXPECT_NE(edit.SendScintilla(Sci::SCI_STYLEGETBOLD, 0UL), 0);
    EXPECT_NE(edit.SendScintilla(Sci::SCI_STYLEGETITALIC, 0UL), 0);
    EXPECT_NE(edit.SendScintilla(Sci::SCI_STYLEGETUNDERLINE, 0UL), 0);
    EXPECT_EQ(edit.SendScintilla(Sci::SCI_STYLEGETFORE, 0UL), 0x0000FF);
    InsertAt(edit, 4, "typed");
    const unsigned long strike = Sci::INDIC_CONTAINER;
    EXPECT_NE(edit.SendScintilla(Sci::SCI_INDICATORVALUEAT, strike, 1L), 0);
    EXPECT_NE(edit.SendScintilla(Sci::SCI_INDICATORVALUEAT, strike, 6L), 0);
    edit.SetFont(TFont{.Name = "ＭＳ ゴシック"});
    EXPECT_EQ(edit.SendScintilla(Sci::SCI_INDICATORVALUEAT, strike, 1L), 0);
    EXPECT_EQ(edit.Font(), TFont{.Name = "ＭＳ ゴシック"});
}

struct FaceCase {
    const char* name;
    const char* face;
    bool fixedPitch;
    friend void PrintTo(const FaceCase& c, std::ostream* os) { *os << c.name; }
};

class FaceTest : public ::testing::TestWithParam<FaceCase> {};

long TextWidth(TScintillaEdit& edit, const char* text) {
    return edit.SendScintilla(QsciScintillaBase::SCI_TEXTWIDTH,
                              static_cast<unsigned long>(QsciScintillaBase::STYLE_DEFAULT), text);
}

// What Scintilla itself draws with: the substitute IPAGothic gives narrow and
// wide Latin letters one width, IPAPGothic does not.
TEST_P(FaceTest, JapaneseFaceReachesScintillaThroughItsSubstitute) {
    TScintillaEdit edit;
    edit.SetFont(TFont{.Name = GetParam().face});
    char face[64] = {};
    edit.SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT,
                       static_cast<unsigned long>(QsciScintillaBase::STYLE_DEFAULT), face);
    EXPECT_STREQ(face, GetParam().face);
    EXPECT_EQ(TextWidth(edit, "iiii") == TextWidth(edit, "WWWW"), GetParam().fixedPitch);
}

INSTANTIATE_TEST_SUITE_P(ScintillaEditTest, FaceTest,
                         ::testing::Values(FaceCase{"Gothic", "ＭＳ ゴシック", true},
                                           FaceCase{"PGothic", "ＭＳ Ｐゴシック", false}),
                         zuvtest::CaseName());

TEST(ScintillaEditTest, DroppedFilesGoToTheHookAsBytesNotIntoTheText) {
    TScintillaEdit edit;
    TStringList dropped;
    edit.OnDropFiles = [&](const TStringList& paths) { dropped = paths; };
    QMimeData mime;
    mime.setUrls({QUrl(QStringLiteral("file:///tmp/a%20b.txt")),
                  QUrl(QStringLiteral("https://example.org/x")),
                  QUrl::fromEncoded("file:///tmp/%FF%E3%81%82")});
    Drop(edit, mime);
    EXPECT_EQ(dropped, ListOf({"/tmp/a b.txt", "/tmp/\xff\xe3\x81\x82"}));
    EXPECT_EQ(edit.GetLines()->Count(), 0);
}

// Lines of more than one chunk: ASCII first, so that the text's size is guessed low, then
// a line of 3 MB in the control, more than a chunk holds, half-width katakana (three bytes
// each in the control) and a kept line last.
TStringList ManyLines() {
    TStringList lines;
    for (int i = 0; i < 150000; ++i) {
        lines.Add("ascii line " + std::to_string(i));
    }
    lines.Add(std::string(std::size_t{1} << 20, '\xb6'));
    for (int i = 0; i < 150000; ++i) {
        lines.Add(std::string(20, '\xb1') + std::to_string(i));
    }
    lines.Add(kSjisA);
    return lines;
}

std::size_t Bytes(const TStringList& lines) {
    std::size_t bytes = 0;
    for (const AnsiString& line : lines) {
        bytes += line.size() + 1;
    }
    return bytes;
}

TEST(ScintillaEditTest, FillOfManyChunksGivesBackEveryLine) {
    TScintillaEdit edit;
    const TStringList lines = ManyLines();
    edit.SetLines(lines, {{lines.Count() - 1, kRawA}}, DecodeRaw);
    KeptLines kept;
    EXPECT_EQ(*edit.GetLines(&kept), lines);
    EXPECT_EQ(kept, (KeptLines{{lines.Count() - 1, kRawA}}));
    EXPECT_EQ(edit.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT), lines.Count() + 1);
}

TEST(ScintillaEditTest, FillThatStopsLeavesTheControlAsItWas) {
    TScintillaEdit edit;
    WithKeptLines(edit);
    InsertAt(edit, 0, "top\n");
    const std::string text = ControlText(edit);
    const TStringList lines = ManyLines();
    EXPECT_THROW(edit.FillLines(Bytes(lines), DecodeRaw,
                                [&](const TScintillaEdit::LineSink& add) {
                                    for (const AnsiString& line : lines) {
                                        add(line, nullptr);
                                    }
                                    throw std::runtime_error("the file went away");
                                }),
                 std::runtime_error);
    EXPECT_EQ(ControlText(edit), text);
    EXPECT_TRUE(edit.Modified());
    // The kept lines are still known, through a deletion and its undo too.
    DeleteLine(edit, 0);
    edit.Undo();
    KeptLines kept;
    EXPECT_EQ(*edit.GetLines(&kept), ListOf({"top", "first", kSjisA, kSjisB, "last"}));
    EXPECT_EQ(kept, (KeptLines{{2, kRawA}, {3, kRawB}}));
}

} // namespace
