// Text pasted or dropped that would make a line longer than the control lays out is refused:
// the user is told once and the text stays as it was. Text that keeps every line within the
// limit goes in.
#include "platform/TScintillaEdit.h"
#include "tests/support/CaseName.h"
#include "tests/support/LineList.h"
#include "tests/support/MimeDrop.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kLongest = std::size_t{64} << 20;
// The first line, two bytes short of the limit; a short line follows it.
constexpr std::size_t kLongLine = kLongest - 2;

std::string ControlText(const TScintillaEdit& edit) {
    const auto* text = reinterpret_cast<const char*>(
        edit.SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    return std::string(
        text, static_cast<std::size_t>(edit.SendScintilla(QsciScintillaBase::SCI_GETLENGTH)));
}

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

enum class Entry { Pasted, Dropped };

struct EditCase {
    const char* name;
    Entry entry;
    // Where a paste goes in the long line (a drop lands at its start), and how many bytes
    // from there it replaces.
    std::size_t at;
    std::size_t selected;
    std::function<std::string()> text;
    bool refused;
    friend void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }
};

std::function<std::string()> Text(const char* text) {
    return [text] { return std::string(text); };
}

void Paste(TScintillaEdit& edit, std::size_t at, std::size_t selected, const std::string& text) {
    edit.SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(at),
                       static_cast<long>(at + selected));
    QApplication::clipboard()->setText(FromUtf8(text));
    edit.PasteFromClipboard();
}

// Dropped near the top left corner, on the first line, as a drag from another program.
void Drop(TScintillaEdit& edit, const std::string& text) {
    QMimeData mime;
    mime.setText(FromUtf8(text));
    zuvtest::DropMime(edit.viewport(), mime, QPoint(5, 5));
}

class RefusedEditTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(RefusedEditTest, TooLongALineIsRefusedAndToldOnce) {
    const EditCase& c = GetParam();
    TScintillaEdit edit;
    edit.resize(300, 200);
    edit.show();
    edit.SetLines(zuvtest::ListOf({std::string(kLongLine, 'a'), "end"}));
    std::vector<AnsiString> told;
    edit.OnRefused = [&told](const AnsiString& message) { told.push_back(message); };
    const std::string before = ControlText(edit);
    const std::string text = c.text();

    if (c.entry == Entry::Pasted) {
        Paste(edit, c.at, c.selected, text);
    } else {
        Drop(edit, text);
    }

    if (c.refused) {
        EXPECT_EQ(told, std::vector<AnsiString>{TScintillaEdit::kEditRefused});
        EXPECT_TRUE(ControlText(edit) == before);
        EXPECT_FALSE(edit.Modified());
    } else {
        EXPECT_TRUE(told.empty());
        EXPECT_EQ(ControlText(edit).size(), before.size() - c.selected + text.size());
        EXPECT_TRUE(edit.Modified());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edits, RefusedEditTest,
    ::testing::Values(
        EditCase{"PasteInTheMiddleOfALongLine", Entry::Pasted, kLongLine / 2, 0, Text("xyz"), true},
        EditCase{"PasteAtTheEndOfALongLine", Entry::Pasted, kLongLine, 0, Text("xyz"), true},
        // The line reaches the limit exactly.
        EditCase{"PasteUpToTheLimit", Entry::Pasted, kLongLine, 0, Text("xy"), false},
        EditCase{"PasteOverASelectionAsLong", Entry::Pasted, 10, 3, Text("xyz"), false},
        // Its line ends split the long line: no line gets too long.
        EditCase{"PasteHoldingLineEnds", Entry::Pasted, kLongLine / 2, 0, Text("x\ny\nz"), false},
        EditCase{"PasteOfALineTooLongInAShortLine", Entry::Pasted, kLongLine + 1, 0,
                 [] { return "x\n" + std::string(kLongest + 1, 'b') + "\ny"; }, true},
        EditCase{"DropOnALongLine", Entry::Dropped, 0, 0, Text("xyz"), true},
        EditCase{"DropHoldingALineEnd", Entry::Dropped, 0, 0, Text("x\nyz"), false}),
    zuvtest::CaseName());

} // namespace
