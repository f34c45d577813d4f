// Word wrap of a large document is computed where the text is shown, so that
// opening or jumping through it never waits for all of it; a small document is
// still wrapped completely in the background.
#include "platform/TScintillaEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include <string>

namespace {

// Wide enough to wrap two or three times in the test window.
const std::string kLongLine = [] {
    std::string line;
    for (int i = 0; i < 40; ++i) {
        line += "word ";
    }
    return line;
}();

using Sci = QsciScintillaBase;

TStringList LongLines(int count) {
    TStringList lines;
    for (int i = 0; i < count; ++i) {
        lines.Add(kLongLine);
    }
    return lines;
}

class WordWrapTest : public ::testing::Test {
protected:
    void Show(int lines) {
        edit.resize(300, 200);
        edit.SetLines(LongLines(lines));
        edit.show();
        Settle();
    }
    // Lets the control paint and run its idle work a bounded number of times.
    void Settle() {
        for (int i = 0; i < 200; ++i) {
            QApplication::processEvents();
        }
        edit.viewport()->repaint();
    }
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&edit, &event);
        Settle();
    }
    // The display lines the control has given a line so far (SCI_WRAPCOUNT would
    // wrap the line to answer).
    long WrapCount(long line) const {
        const auto display = [this](long l) {
            return edit.SendScintilla(Sci::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(l));
        };
        return display(line + 1) - display(line);
    }
    long CaretLine() const {
        return edit.SendScintilla(
            Sci::SCI_LINEFROMPOSITION,
            static_cast<unsigned long>(edit.SendScintilla(Sci::SCI_GETCURRENTPOS)));
    }
    // Whether the whole caret line's first display line is inside the window.
    bool CaretOnScreen() const {
        const long caret = edit.SendScintilla(Sci::SCI_GETCURRENTPOS);
        const long y = edit.SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, caret);
        const long height = edit.SendScintilla(Sci::SCI_TEXTHEIGHT, 0UL);
        return y >= 0 && y + height <= edit.viewport()->height();
    }

    TScintillaEdit edit;
};

TEST_F(WordWrapTest, LargeDocumentIsWrappedWhereItIsShown) {
    const int lines = 50000;
    Show(lines);
    EXPECT_GT(WrapCount(0), 1);
    EXPECT_EQ(WrapCount(lines / 2), 1) << "wrapped far from the screen without being asked";

    Press(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(CaretLine(), lines);
    EXPECT_TRUE(CaretOnScreen());
    EXPECT_GT(WrapCount(lines - 2), 1);
    EXPECT_EQ(WrapCount(lines / 2), 1) << "the jump wrapped the lines it skipped";

    Press(Qt::Key_PageUp);
    EXPECT_TRUE(CaretOnScreen());
    EXPECT_GT(WrapCount(CaretLine()), 1);
}

TEST_F(WordWrapTest, JumpToALineInTheMiddleShowsItWrapped) {
    const int lines = 50000;
    Show(lines);
    edit.SendScintilla(Sci::SCI_GOTOLINE, static_cast<unsigned long>(lines / 2));
    Settle();
    EXPECT_TRUE(CaretOnScreen());
    EXPECT_GT(WrapCount(lines / 2), 1);
    EXPECT_EQ(WrapCount(lines - 2), 1);
}

// The first wrapped line makes the control keep display lines per document line; every line
// it has not wrapped must then still be shown, unfolded and one display line high.
TEST_F(WordWrapTest, UnwrappedLinesKeepOneDisplayLineOnceTheFirstIsWrapped) {
    const int lines = 50000;
    Show(lines);
    const auto send = [this](unsigned int message, long line) {
        return edit.SendScintilla(message, static_cast<unsigned long>(line));
    };
    const long wrappedAbove = send(Sci::SCI_VISIBLEFROMDOCLINE, lines / 2) - lines / 2;
    ASSERT_GT(wrappedAbove, 0) << "nothing was wrapped";
    for (const long line : {long{lines / 2}, long{lines - 1}, long{lines}}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(send(Sci::SCI_VISIBLEFROMDOCLINE, line), line + wrappedAbove);
        EXPECT_EQ(send(Sci::SCI_DOCLINEFROMVISIBLE, line + wrappedAbove), line);
        EXPECT_EQ(send(Sci::SCI_GETLINEVISIBLE, line), 1);
        EXPECT_EQ(send(Sci::SCI_GETFOLDEXPANDED, line), 1);
    }
}

TEST_F(WordWrapTest, SmallDocumentIsWrappedEntirelyInTheBackground) {
    const int lines = 500;
    Show(lines);
    EXPECT_GT(WrapCount(lines - 2), 1);
}

} // namespace
