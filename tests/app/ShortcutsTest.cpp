// The shortcut keys of the file commands, pressed while the text has the focus,
// and the edit control's own keys beside them.
#include "Fixtures.h"
#include "GuiTestSupport.h"
#include "app/ZuvEditor.h"
#include "tests/support/CaseName.h"
#include "tests/support/LineList.h"
#include "tests/support/TempDir.h"
#include "ui/ZuvView.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Reply = zuvtest::DialogScript::Reply;

// The question texts must match what the editor shows word for word, because DialogScript answers
// a question only when its text matches.
constexpr char kSaveQuestion[] = "更新されてるよ。\n保存する？";
constexpr char kCloseQuestion[] = "まだ保存してないよ。\n本当に終了していいの？";
// doc.txt's starting bytes; each test compares the file with them to tell whether a save wrote the
// typed "x".
const std::string kDocBytes = zuvtest::DocumentBytes(KanjiCode::SJIS, NewlineType::CR_LF);

class ShortcutTest : public ::testing::Test {
protected:
    // Rewritten before every test, so each case starts from the same unchanged file on disk.
    void SetUp() override { zuvtest::WriteBytes(dir.File("doc.txt"), kDocBytes); }

    // The editor with doc.txt open and "x" typed, its window active and the focus
    // in the text.
    std::unique_ptr<ZuvEditor> StartEdited() {
        const std::string doc = dir.File("doc.txt");
        auto editor = std::make_unique<ZuvEditor>(zuvtest::ListOf({doc.c_str()}));
        TZuvViewForm& form = *editor->View()->Form();
        // The key clicks below need an active window, and the result is checked with EXPECT
        // because gtest allows ASSERT only in functions returning void.
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        form.ViewEdit->setFocus();
        // The typed "x" leaves the document modified, so Open and Exit must ask before dropping
        // it.
        QTest::keyClick(form.ViewEdit, Qt::Key_X);
        EXPECT_TRUE(editor->View()->IsModified());
        return editor;
    }

    zuvtest::ScopedConfigHome configHome;
    zuvtest::TempDir dir;
};

struct ShortcutCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // A pointer to the form's QAction member, so one test body can watch whichever menu item the
    // key should trigger.
    QAction* TZuvViewForm::*item;
    // The dialogs that come up, in order: the questions answered "ううん", the
    // file dialogs ("open", "save") cancelled.
    std::vector<std::string> dialogs;
    bool written; // doc.txt holds the typed "x" afterwards
    friend void PrintTo(const ShortcutCase& c, std::ostream* os) { *os << c.name; }
};

// Ctrl+O asks to save (answered no) and then shows a cancelled open dialog; Ctrl+S saves with no
// dialog; Ctrl+Shift+S shows a cancelled save dialog; Ctrl+Q asks to close and is refused.
const ShortcutCase kShortcuts[] = {
    {"CtrlO",
     Qt::Key_O,
     Qt::ControlModifier,
     &TZuvViewForm::MainMenu_File_Open,
     {"save question", "open"},
     false},
    {"CtrlS", Qt::Key_S, Qt::ControlModifier, &TZuvViewForm::MainMenu_File_Save, {}, true},
    {"CtrlShiftS",
     Qt::Key_S,
     Qt::ControlModifier | Qt::ShiftModifier,
     &TZuvViewForm::MainMenu_File_SaveAs,
     {"save"},
     false},
    {"CtrlQ",
     Qt::Key_Q,
     Qt::ControlModifier,
     &TZuvViewForm::MainMenu_File_Exit,
     {"close question"},
     false},
};

class ShortcutKeyTest : public ShortcutTest, public ::testing::WithParamInterface<ShortcutCase> {};

TEST_P(ShortcutKeyTest, RunsItsCommandFromTheText) {
    const ShortcutCase& c = GetParam();
    const auto editor = StartEdited();
    TZuvViewForm& form = *editor->View()->Form();
    int triggered = 0;
    // The count must end at exactly 1: zero means the key never reached the action, and two means
    // it fired twice.
    QObject::connect(form.*c.item, &QAction::triggered, &form, [&] { ++triggered; });
    {
        zuvtest::DialogScript script;
        std::vector<std::string> expected;
        // Each expected dialog becomes a script step; both questions are recorded as "question",
        // while file dialogs get an empty path and are recorded by their own names.
        for (const std::string& dialog : c.dialogs) {
            if (dialog == "save question" || dialog == "close question") {
                script.Question(dialog == "save question" ? kSaveQuestion : kCloseQuestion,
                                Reply::No);
                expected.push_back("question");
            } else {
                script.File("");
                expected.push_back(dialog);
            }
        }
        // The key goes to the text control, so the shortcut has to work while the text has the
        // focus.
        QTest::keyClick(form.ViewEdit, c.key, c.modifiers);
        EXPECT_TRUE(script.AllStepsRun());
        EXPECT_EQ(script.Records(), expected);
        EXPECT_EQ(script.Unexpected(), std::vector<std::string>{});
    }
    EXPECT_EQ(triggered, 1);
    // The window stays open even for Ctrl+Q, because the close question was answered "ううん".
    EXPECT_TRUE(form.isVisible());
    // Only Ctrl+S writes, and the "x" sits in front of the first line, so the file becomes "x"
    // followed by the original bytes.
    EXPECT_EQ(zuvtest::ReadBytes(dir.File("doc.txt")), c.written ? "x" + kDocBytes : kDocBytes);
    EXPECT_EQ(editor->View()->GetLines()->Strings(0), "x" + std::string(zuvtest::kAsciiLine))
        << "the key typed no text";
}

INSTANTIATE_TEST_SUITE_P(Keys, ShortcutKeyTest, ::testing::ValuesIn(kShortcuts),
                         zuvtest::CaseName());

// Answering yes to the close question hides the form.
TEST_F(ShortcutTest, CtrlQClosesTheWindowOnYes) {
    const auto editor = StartEdited();
    TZuvViewForm& form = *editor->View()->Form();
    zuvtest::DialogScript script;
    script.Question(kCloseQuestion, Reply::Yes);
    QTest::keyClick(form.ViewEdit, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(script.Records(), std::vector<std::string>{"question"});
    EXPECT_FALSE(form.isVisible());
}

// Select all, copy, cut, paste and undo keep working in the text.
TEST_F(ShortcutTest, EditKeysStillActOnTheText) {
    const auto editor = StartEdited();
    TScintillaEdit* edit = editor->View()->Form()->ViewEdit;
    const QString text = edit->text();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit->selectedText(), text);
    // Clearing first keeps stale clipboard contents from passing the copy check.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QString());
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), text);
    // Undo takes back the paste, which brings back the empty text left by the cut.
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QString());
    // Cleared again so this text does not carry over into later tests.
    QGuiApplication::clipboard()->clear();
}

} // namespace
