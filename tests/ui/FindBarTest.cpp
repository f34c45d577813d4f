// The find bar on an edit control: finding forwards and backwards with the notes it gives,
// regular expressions over Japanese text and line ends, replacing one match, every match or
// those of a selection in one undo step, the matches marked while the bar is open; over a
// large text, the find in the background and its end by a key, an edit, another document or
// the control deleted.
#include "codec/Cp932Unicode.h"
#include "platform/TScintillaEdit.h"
#include "tests/support/CaseName.h"
#include "ui/TZuvFindBar.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Sci = QsciScintillaBase;

// Fill copies each field to its check box. {} therefore folds widths and keeps case, kana and
// plain text search.
struct Options {
    bool matchCase = false;
    bool ignoreWidth = true;
    bool ignoreKana = false;
    bool regex = false;
};

// The lines of a text (UTF-8, lines ended by LF) as the edit control is filled with them.
TStringList Lines(std::string_view text) {
    TStringList lines;
    // Splits at each '\n', so "a\nb\n" gives "a" and "b" with no empty last line. A last line
    // without '\n' has end npos, so substr takes the rest and start jumps to the end.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        lines.Add(cp932::Encode(text.substr(start, end - start)));
        start = end == std::string_view::npos ? text.size() : end + 1;
    }
    return lines;
}

// A window of an edit control holding text and the bar under it.
class FindBarTest : public ::testing::Test {
protected:
    // The lines are set first, then the four boxes. Open sets the fields afterwards.
    void Fill(std::string_view text, const Options& options = {}) {
        edit->SetLines(Lines(text));
        bar->MatchCaseBox->setChecked(options.matchCase);
        bar->IgnoreWidthBox->setChecked(options.ignoreWidth);
        bar->IgnoreKanaBox->setChecked(options.ignoreKana);
        bar->RegexBox->setChecked(options.regex);
    }

    std::string Text() const { return std::string(ControlText(*edit)); }

    // Selection positions are byte offsets into Text(). For example, "一行目" is the 9 bytes from 0
    // to 9.
    std::string Selected() const {
        const auto start =
            static_cast<std::size_t>(edit->SendScintilla(Sci::SCI_GETSELECTIONSTART));
        const auto end = static_cast<std::size_t>(edit->SendScintilla(Sci::SCI_GETSELECTIONEND));
        return Text().substr(start, end - start);
    }

    // Sets anchor start and caret end. Equal values place the caret with nothing selected.
    void Select(std::size_t start, std::size_t end) {
        edit->SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(start),
                            static_cast<long>(end));
    }

    void Open(const char* pattern, const char* replacement = "") {
        bar->OpenReplace();
        bar->FindField->setText(QString::fromUtf8(pattern));
        bar->ReplaceField->setText(QString::fromUtf8(replacement));
    }

    // Non-zero when the bar's match indicator covers byte at.
    bool Marked(std::size_t at) const {
        return edit->SendScintilla(Sci::SCI_INDICATORVALUEAT, MatchHighlighter::kIndicator,
                                   static_cast<long>(at)) != 0;
    }

    // The window owns the control and the bar through Qt parenting, so resetting it deletes both.
    // Showing it makes visibility and layout real for the tests.
    void SetUp() override {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        edit = new TScintillaEdit(window.get());
        bar = new TZuvFindBar(edit, window.get());
        layout->addWidget(edit);
        layout->addWidget(bar);
        window->resize(600, 400);
        window->show();
    }

    std::unique_ptr<QWidget> window;
    TScintillaEdit* edit = nullptr;
    TZuvFindBar* bar = nullptr;
};

// One find call: forward picks FindNext over FindPrevious. An empty selected means the find is
// expected to fail.
struct Step {
    bool forward;
    const char* selected; // afterwards
    const char* note;
};

struct FindRow {
    const char* name;
    const char* text;
    const char* pattern;
    Options options;
    std::vector<Step> steps;
    friend void PrintTo(const FindRow& row, std::ostream* os) { *os << row.name; }
};

constexpr char kWrapped[] = "先頭から検索したよ";
constexpr char kWrappedBack[] = "末尾から検索したよ";
constexpr char kNone[] = "見つからないよ";

// The caret starts at 0. In the first row, the half-width match comes first, then the full-width
// one, and then the half-width one again with kWrapped. Going backwards from 0 wraps at once to
// the last match with kWrappedBack.
const FindRow kFindRows[] = {
    {"widths folded, going round the end",
     "ｶﾞｲﾄﾞ\nガイド\n",
     "ガイド",
     {},
     {{true, "ｶﾞｲﾄﾞ", ""}, {true, "ガイド", ""}, {true, "ｶﾞｲﾄﾞ", kWrapped}}},
    {"backwards from the start goes round",
     "ｶﾞｲﾄﾞ\nガイド\n",
     "ガイド",
     {},
     {{false, "ガイド", kWrappedBack}, {false, "ｶﾞｲﾄﾞ", ""}}},
    {"widths kept apart",
     "ｶﾞｲﾄﾞ\nガイド\n",
     "ｶﾞｲﾄﾞ",
     {.ignoreWidth = false},
     {{true, "ｶﾞｲﾄﾞ", ""}, {true, "ｶﾞｲﾄﾞ", kWrapped}}},
    {"kana folded", "ｶﾞｲﾄﾞ\n", "がいど", {.ignoreKana = true}, {{true, "ｶﾞｲﾄﾞ", ""}}},
    {"nothing found", "ガイド\n", "がいど", {}, {{true, "", kNone}, {false, "", kNone}}},
    {"case matched", "Abc abc\n", "abc", {.matchCase = true}, {{true, "abc", ""}}},
    {"expression over a line end",
     "データ\nおしまい\nデータ。\n",
     "データ\\n[ぁ-ん]+",
     {.regex = true},
     {{true, "データ\nおしまい", ""}, {true, "データ\nおしまい", kWrapped}}},
    {"expression at a line start", "あデ\nデ\n", "^デ", {.regex = true}, {{true, "デ", ""}}},
    {"expression ignores case", "xABC\n", "b.", {.regex = true}, {{true, "BC", ""}}},
    {"expression backwards",
     "一二一三\n",
     "一.",
     {.regex = true},
     {{false, "一三", kWrappedBack}, {false, "一二", ""}}},
};

class FindStepsTest : public FindBarTest, public ::testing::WithParamInterface<FindRow> {};

TEST_P(FindStepsTest, SelectsAndNotes) {
    const FindRow& row = GetParam();
    Fill(row.text, row.options);
    Open(row.pattern);
    for (const Step& step : row.steps) {
        SCOPED_TRACE(step.selected);
        // The call's result must be true exactly when a selection is expected.
        EXPECT_EQ(step.forward ? bar->FindNext() : bar->FindPrevious(), *step.selected != '\0');
        EXPECT_EQ(Selected(), step.selected);
        EXPECT_EQ(bar->Note().toStdString(), step.note);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, FindStepsTest, ::testing::ValuesIn(kFindRows), zuvtest::CaseName());

struct ErrorRow {
    const char* name;
    const char* pattern;
    friend void PrintTo(const ErrorRow& row, std::ostream* os) { *os << row.name; }
};

const ErrorRow kErrorRows[] = {
    {"open group", "(データ"},
    {"open class", "[ぁ-"},
    {"nothing to repeat", "*あ"},
    {"bad escape at the end", "あ\\"},
};

class PatternErrorTest : public FindBarTest, public ::testing::WithParamInterface<ErrorRow> {};

// Each broken expression makes FindNext fail and ReplaceAll replace nothing, shows the error in
// the note, and leaves the text and the selection unchanged.
TEST_P(PatternErrorTest, ToldInTheBarAndNothingChanges) {
    Fill("データ(あ\n", {.regex = true});
    Open(GetParam().pattern, "x");
    EXPECT_FALSE(bar->FindNext());
    EXPECT_EQ(bar->ReplaceAll(), 0);
    EXPECT_TRUE(bar->Note().startsWith(QStringLiteral("正規表現がおかしいよ（")))
        << bar->Note().toStdString();
    EXPECT_EQ(Text(), "データ(あ\n");
    EXPECT_EQ(Selected(), "");
}

INSTANTIATE_TEST_SUITE_P(Rows, PatternErrorTest, ::testing::ValuesIn(kErrorRows),
                         zuvtest::CaseName());

struct ReplaceRow {
    const char* name;
    const char* text;
    const char* pattern;
    const char* replacement;
    Options options;
    std::size_t selectFrom; // a selection made before, when selectTo is not 0
    std::size_t selectTo;
    const char* replaced;
    int count;
    friend void PrintTo(const ReplaceRow& row, std::ostream* os) { *os << row.name; }
};

// In "only in the selection", 10 to 32 is the second and third lines: "データ\n" is 10 bytes,
// "ﾃﾞｰﾀ\n" is 13 and "データ" is 9. In "abab" selected 0 to 3, the second "ab" runs to 4, so it is
// left.
const ReplaceRow kReplaceRows[] = {
    {"every width of a word", "ＡＢＣ abc ABC\n", "abc", "x", {}, 0, 0, "x x x\n", 3},
    {"only in the selection",
     "データ\nﾃﾞｰﾀ\nデータ\n",
     "データ",
     "DATA",
     {},
     10,
     32,
     "データ\nDATA\nDATA\n",
     2},
    {"a match across the selection's end is left", "abab\n", "ab", "X", {}, 0, 3, "Xab\n", 1},
    {"what CP932 cannot hold becomes a geta", "a-b-c\n", "-", "😀", {}, 0, 0, "a〓b〓c\n", 2},
    {"look-alikes take their CP932 form", "a-b\n", "-", "〜", {}, 0, 0, "a～b\n", 1},
    {"groups of an expression",
     "山田太郎 鈴木花子\n",
     "(\\S+?)(太郎|花子)",
     "\\2\\1",
     {.regex = true},
     0,
     0,
     "太郎山田 花子鈴木\n",
     2},
    {"expression puts line ends",
     "あ、い、う\n",
     "、",
     "\\n",
     {.regex = true},
     0,
     0,
     "あ\nい\nう\n",
     2},
    {"expression takes line ends",
     "一\n二\n三\n",
     "\\n(?=.)",
     "",
     {.regex = true},
     0,
     0,
     "一二三\n",
     2},
};

class ReplaceAllTest : public FindBarTest, public ::testing::WithParamInterface<ReplaceRow> {};

TEST_P(ReplaceAllTest, ReplacesInOneUndoStep) {
    const ReplaceRow& row = GetParam();
    Fill(row.text, row.options);
    Open(row.pattern, row.replacement);
    // A selectTo of 0 means no selection is made.
    if (row.selectTo != 0) {
        Select(row.selectFrom, row.selectTo);
    }
    EXPECT_EQ(bar->ReplaceAll(), row.count);
    EXPECT_EQ(Text(), row.replaced);
    EXPECT_EQ(bar->Note(), QStringLiteral("%1個置換したよ").arg(row.count));
    // One Undo brings back the whole text and leaves nothing more to undo. So the replacement was
    // a single step, and filling the control left no undo history.
    edit->Undo();
    EXPECT_EQ(Text(), row.text);
    EXPECT_EQ(edit->SendScintilla(Sci::SCI_CANUNDO), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, ReplaceAllTest, ::testing::ValuesIn(kReplaceRows),
                         zuvtest::CaseName());

// A selection made by finding does not narrow ReplaceAll: all three widths are replaced.
TEST_F(FindBarTest, ReplaceAllAfterFindingTakesTheWholeText) {
    Fill("ｶﾀｶﾅ カタカナ ｶﾀｶﾅ\n");
    Open("カタカナ", "片仮名");
    ASSERT_TRUE(bar->FindNext());
    EXPECT_EQ(bar->ReplaceAll(), 3);
    EXPECT_EQ(Text(), "片仮名 片仮名 片仮名\n");
}

TEST_F(FindBarTest, ReplaceTakesTheSelectedMatchThenSelectsTheNext) {
    Fill("ねこ ネコ ﾈｺ\n", {.ignoreKana = true});
    Open("ねこ", "猫");
    // Each later call replaces the selected match and selects the next one, with kana folded. The
    // fourth call has nothing left to select, so the note is kNone.
    bar->ReplaceCurrent(); // nothing selected: only finds
    EXPECT_EQ(Selected(), "ねこ");
    EXPECT_EQ(Text(), "ねこ ネコ ﾈｺ\n");
    bar->ReplaceCurrent();
    EXPECT_EQ(Text(), "猫 ネコ ﾈｺ\n");
    EXPECT_EQ(Selected(), "ネコ");
    bar->ReplaceCurrent();
    bar->ReplaceCurrent();
    EXPECT_EQ(Text(), "猫 猫 猫\n");
    EXPECT_EQ(bar->Note().toStdString(), kNone);
}

TEST_F(FindBarTest, OpeningTakesASelectionWithinALine) {
    Fill("一行目の語\n二行目\n");
    // 0 to 9 lies within the first line, so it becomes the pattern. 0 to 20 crosses a line end, so
    // the field stays empty.
    Select(0, 9);
    bar->OpenFind();
    EXPECT_EQ(bar->FindField->text(), QStringLiteral("一行目"));
    EXPECT_FALSE(bar->ReplaceField->isVisible());
    bar->FindField->clear();
    Select(0, 20);
    bar->OpenReplace();
    EXPECT_EQ(bar->FindField->text(), QString());
    EXPECT_TRUE(bar->ReplaceField->isVisible());
}

TEST_F(FindBarTest, MatchesShownAreMarkedWhileTheBarIsOpen) {
    Fill("あいう ｱｲｳ アイウ\n", {.ignoreKana = true});
    Open("アイウ");
    // Marking happens once events are processed. The expected marks cover exactly the bytes of the
    // three spellings, since kana and widths are folded.
    QApplication::processEvents();
    const std::string text = Text();
    std::vector<bool> marks;
    for (std::size_t at = 0; at < text.size(); ++at) {
        marks.push_back(Marked(at));
    }
    std::vector<bool> expected(text.size(), false);
    for (const std::string_view word : {"あいう", "ｱｲｳ", "アイウ"}) {
        const std::size_t start = text.find(word);
        std::fill(expected.begin() + static_cast<long>(start),
                  expected.begin() + static_cast<long>(start + word.size()), true);
    }
    EXPECT_EQ(marks, expected);

    QTest::keyClick(bar->FindField, Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    for (std::size_t at = 0; at < text.size(); ++at) {
        EXPECT_FALSE(Marked(at)) << at;
    }
}

TEST_F(FindBarTest, EnterFindsNextAndShiftEnterThePrevious) {
    Fill("a1 a2 a3\n");
    Open("a");
    QTest::keyClick(bar->FindField, Qt::Key_Return);
    QTest::keyClick(bar->FindField, Qt::Key_Return);
    // Two Returns select the second "a" at byte 3, and Shift+Return goes back to the first at 0.
    EXPECT_EQ(edit->SendScintilla(Sci::SCI_GETSELECTIONSTART), 3);
    QTest::keyClick(bar->FindField, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(edit->SendScintilla(Sci::SCI_GETSELECTIONSTART), 0);
}

} // namespace

namespace {

// A text of more than one slice: filler lines, "まえ" ending 3 bytes past the first slice's
// end with "あと" on the next line, filler again and "オワリ" on the last line.
std::string TwoSlices() {
    const std::string filler = "日本語の行です。これは試験のための文章で、探すものはない。\n";
    std::string text;
    // The loop stops with text shorter than the slice by more than one filler line. The 'x' count
    // is therefore positive, and "まえ" (6 bytes) straddles the slice end.
    while (text.size() + 2 * filler.size() < TextSearch::kSliceBytes) {
        text += filler;
    }
    text += std::string(TextSearch::kSliceBytes - 3 - text.size(), 'x') + "まえ\nあと\n";
    while (text.size() < TextSearch::kSliceBytes + (std::size_t{2} << 20)) {
        text += filler;
    }
    return text + "オワリ\n";
}

class SlicedFindTest : public FindBarTest {
protected:
    // Blocks until events come and handles them, until the background find is over. It would not
    // return if the find never ended.
    void WaitForFind() {
        while (bar->Finding()) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
};

TEST_F(SlicedFindTest, GoesOnFromTheEventLoopAndGoesRound) {
    Fill(TwoSlices());
    Open("ｵﾜﾘ");
    // With a text larger than a slice, FindNext returns false at once and the find goes on from
    // the event loop, with a note starting "検索中". The second find goes round to the same match
    // with kWrapped.
    EXPECT_FALSE(bar->FindNext());
    EXPECT_TRUE(bar->Finding());
    EXPECT_TRUE(bar->Note().startsWith(QStringLiteral("検索中"))) << bar->Note().toStdString();
    WaitForFind();
    EXPECT_EQ(Selected(), "オワリ");
    EXPECT_EQ(bar->Note(), QString());
    bar->FindNext();
    WaitForFind();
    EXPECT_EQ(Selected(), "オワリ");
    EXPECT_EQ(bar->Note().toStdString(), kWrapped);
    bar->FindField->setText(QStringLiteral("ありません"));
    bar->FindPrevious();
    WaitForFind();
    EXPECT_EQ(bar->Note().toStdString(), kNone);
}

// The expression matches across the slice end. ReplaceAll with only a caret at 0 replaces that one
// match.
TEST_F(SlicedFindTest, ExpressionReachesPastItsSlice) {
    Fill(TwoSlices(), {.regex = true});
    Open("ま.\\nあ.");
    bar->FindNext();
    WaitForFind();
    EXPECT_EQ(Selected(), "まえ\nあと");
    Select(0, 0);
    EXPECT_EQ(bar->ReplaceAll(), 1);
    EXPECT_EQ(Text().find("まえ\nあと"), std::string::npos);
}

// A key typed into the field ends the find at once and clears the note. Later events select
// nothing.
TEST_F(SlicedFindTest, ATypedKeyEndsIt) {
    Fill(TwoSlices());
    Open("オワリ");
    bar->FindNext();
    ASSERT_TRUE(bar->Finding());
    QTest::keyClick(bar->FindField, Qt::Key_X);
    EXPECT_FALSE(bar->Finding());
    EXPECT_EQ(bar->Note(), QString());
    QApplication::processEvents();
    EXPECT_EQ(Selected(), "");
}

// A replacement that would make a line longer than the control lays out (64 MB) is refused and
// told, and changes nothing; one that keeps the line within it goes in.
TEST_F(FindBarTest, ReplacementMakingALineTooLongIsRefused) {
    constexpr std::size_t kLongest = std::size_t{64} << 20;
    // One byte short of the limit, "ab" at each end.
    TStringList lines;
    lines.Add("ab" + std::string(kLongest - 5, 'x') + "ab");
    edit->SetLines(lines);
    std::vector<AnsiString> told;
    edit->OnRefused = [&told](const AnsiString& message) { told.push_back(message); };
    Open("ab", "abc");

    // Replacing both matches would add two bytes, one past the limit, so the whole replacement is
    // refused with one message and the text stays unmodified.
    EXPECT_EQ(bar->ReplaceAll(), 0);
    EXPECT_EQ(told, std::vector<AnsiString>{TScintillaEdit::kEditRefused});
    EXPECT_EQ(Text().size(), kLongest);
    EXPECT_FALSE(edit->Modified());

    // Replacing only the selected first "ab" adds one byte, which brings the line to the limit. It
    // goes in without a new message.
    Select(0, 2);
    bar->ReplaceButton->click();
    EXPECT_EQ(told.size(), 1U);
    EXPECT_EQ(Text().substr(0, 4), "abcx");
    EXPECT_EQ(Text().size(), kLongest + 1);
}

} // namespace

namespace {

// A text of a few slices of the background find: "はじめ" on its first line, "なかば" in its
// middle and "おわり" on its last.
std::string ThreeMarks() {
    const std::string filler = "日本語の行です。これは試験のための文章で、探すものはない。\n";
    std::string text = "はじめ\n";
    const auto fill = [&](std::size_t size) {
        while (text.size() < size) {
            text += filler;
        }
    };
    // "なかば" comes after about one and a half slices, and "おわり" after three slices.
    fill(BackgroundFind::kSliceBytes * 3 / 2);
    text += "なかば\n";
    fill(BackgroundFind::kSliceBytes * 3);
    return text + "おわり\n";
}

enum class Caret { kStart, kMiddle, kEnd };

struct BackgroundRow {
    const char* name;
    const char* pattern;
    Options options;
    Caret caret;
    bool forward;
    const char* selected;
    const char* note;
    friend void PrintTo(const BackgroundRow& row, std::ostream* os) { *os << row.name; }
};

const BackgroundRow kBackgroundRows[] = {
    {"finds forward", "なかば", {}, Caret::kStart, true, "なかば", ""},
    {"finds backward", "なかば", {}, Caret::kEnd, false, "なかば", ""},
    {"goes round the end", "はじめ", {}, Caret::kMiddle, true, "はじめ", kWrapped},
    {"goes round the start", "おわり", {}, Caret::kMiddle, false, "おわり", kWrappedBack},
    {"finds nothing", "ありません", {}, Caret::kMiddle, true, "", kNone},
    {"folds widths and kana", "ｵﾜﾘ", {.ignoreKana = true}, Caret::kStart, true, "おわり", ""},
    {"expression", "な.ば\\n", {.regex = true}, Caret::kEnd, true, "なかば\n", kWrapped},
};

class LargeFindTest : public SlicedFindTest {
protected:
    // Built once on first use and shared by every test in the suite.
    static const std::string& Large() {
        static const std::string kText = ThreeMarks();
        return kText;
    }
};

class BackgroundFindTest : public LargeFindTest,
                           public ::testing::WithParamInterface<BackgroundRow> {};

TEST_P(BackgroundFindTest, SelectsAndNotesWhenDone) {
    const BackgroundRow& row = GetParam();
    Fill(Large(), row.options);
    Open(row.pattern);
    // kMiddle is 3 bytes, one character, into "なかば". So neither direction finds "なかば" at the
    // caret, and "はじめ" and "おわり" are reached only by going round.
    const std::size_t caret = row.caret == Caret::kStart ? 0
                              : row.caret == Caret::kEnd ? Large().size()
                                                         : Large().find("なかば") + 3;
    Select(caret, caret);
    EXPECT_FALSE(row.forward ? bar->FindNext() : bar->FindPrevious());
    EXPECT_TRUE(bar->Finding());
    WaitForFind();
    EXPECT_EQ(Selected(), row.selected);
    EXPECT_EQ(bar->Note().toStdString(), row.note);
    // A failed find leaves the caret where it was.
    if (*row.selected == '\0') {
        EXPECT_EQ(edit->SendScintilla(Sci::SCI_GETSELECTIONSTART), caret);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, BackgroundFindTest, ::testing::ValuesIn(kBackgroundRows),
                         zuvtest::CaseName());

struct ChangeRow {
    const char* name;
    std::function<void(TScintillaEdit& edit, QLineEdit& field)> change;
    bool toldAtOnce; // else when the find next looks at the text
    friend void PrintTo(const ChangeRow& row, std::ostream* os) { *os << row.name; }
};

// The first three changes end the find at once. A new document ends it only when the find next
// reads the text.
const ChangeRow kChangeRows[] = {
    {"a key in the field",
     [](TScintillaEdit&, QLineEdit& field) { QTest::keyClick(&field, Qt::Key_X); }, true},
    {"a character typed in the text",
     [](TScintillaEdit& edit, QLineEdit&) { edit.SendScintilla(Sci::SCI_ADDTEXT, 1UL, "a"); },
     true},
    {"a deletion in the text",
     [](TScintillaEdit& edit, QLineEdit&) { edit.SendScintilla(Sci::SCI_DELETERANGE, 0UL, 3L); },
     true},
    // Its text has the mark as many bytes further on as the line put before it.
    {"another document",
     [](TScintillaEdit& edit, QLineEdit&) { edit.SetLines(Lines("ちがう\n" + ThreeMarks())); },
     false},
};

class ChangeDuringFindTest : public LargeFindTest,
                             public ::testing::WithParamInterface<ChangeRow> {};

// What the find found before the change is never selected, even when it comes in after: the
// find starts in the slice of the match, and the change is made before the result is in.
TEST_P(ChangeDuringFindTest, EndsTheFind) {
    Fill(Large());
    Open("おわり");
    const std::size_t before = Large().rfind("おわり") - 100;
    Select(before, before);
    bar->FindNext();
    ASSERT_TRUE(bar->Finding());
    GetParam().change(*edit, *bar->FindField);
    // Finding() stays true only for a change the find learns of later.
    EXPECT_EQ(bar->Finding(), !GetParam().toldAtOnce);
    WaitForFind();
    EXPECT_EQ(bar->Note(), QString());
    EXPECT_EQ(Selected(), "");
    // A find after it runs behind anything the ended one left queued.
    bar->FindField->setText(QStringLiteral("ありません"));
    bar->FindNext();
    WaitForFind();
    EXPECT_EQ(Selected(), "");
}

INSTANTIATE_TEST_SUITE_P(Rows, ChangeDuringFindTest, ::testing::ValuesIn(kChangeRows),
                         zuvtest::CaseName());

// The control goes first when its window closes; the find must not read it any more.
TEST_F(SlicedFindTest, ControlDeletedDuringAFind) {
    Fill(ThreeMarks());
    Open("ありません");
    bar->FindNext();
    ASSERT_TRUE(bar->Finding());
    // The bar is still owned by the window. After the control is gone, the find ends without a
    // note.
    delete edit;
    WaitForFind();
    EXPECT_EQ(bar->Note(), QString());
}

} // namespace
