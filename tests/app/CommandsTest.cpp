// The menu commands driven through the main window's actions, the drops and
// the close box, with every dialog answered from a timer.
#include "Fixtures.h"
#include "GuiTestSupport.h"
#include "app/ZuvEditor.h"
#include "platform/TRegistry.h"
#include "tests/support/CaseName.h"
#include "tests/support/LineList.h"
#include "tests/support/TempDir.h"
#include "ui/ZuvView.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using zuvtest::DocumentBytes;
using Reply = zuvtest::DialogScript::Reply;

// Texts of the save-before-open, close and store-defaults questions; each scripted answer is given
// for one of these texts.
constexpr char kSaveQuestion[] = "更新されてるよ。\n保存する？";
constexpr char kCloseQuestion[] = "まだ保存してないよ。\n本当に終了していいの？";
constexpr char kDefaultsQuestion[] = "今のウインドウサイズとフォントを\nデフォルトとして保存する？";
// doc.txt starts in SJIS with CR LF and other.txt in EUC with LF, so the editor's codes show which
// file it holds.
const std::string kDocBytes = DocumentBytes(KanjiCode::SJIS, NewlineType::CR_LF);
const std::string kOtherBytes = DocumentBytes(KanjiCode::EUC, NewlineType::LF);

// How each flow starts: a menu action, a drop on the edit area, the window's close box, or the
// exit item.
enum class Command { Open, OpenAs, Save, SaveAs, Drop, CloseBox, ExitMenu };

// One answer to one dialog; names are files of the test folder ("" cancels).
struct Answer {
    // The meaning of a and b depends on kind: a question text, a file name, or the kanji and
    // newline names. reply answers questions, and error is the errno behind a save failure.
    enum Kind { Question, Overwrite, File, Codes, SaveFailure } kind;
    std::string a;
    std::string b;
    Reply reply = Reply::Yes;
    int error = 0;
};

Answer Ask(const char* text, Reply reply) {
    // The aggregate order is kind, a, b, reply, error; fields left out keep their defaults.
    return {Answer::Question, text, "", reply};
}
Answer Overwrite(Reply reply) {
    // Answers the overwrite question, whose text Script builds from the path of doc.txt.
    return {Answer::Overwrite, "", "", reply};
}
Answer File(const char* name) {
    // An empty name cancels the file dialog, because Path keeps "" as "".
    return {Answer::File, name, ""};
}
Answer Codes(const char* kanji, const char* newline = "") {
    // Open with code asks only the kanji code, so the newline name defaults to empty.
    return {Answer::Codes, kanji, newline};
}
// The box telling that a file of the test folder could not be saved, for error.
Answer SaveFailed(const char* name, int error) {
    return {Answer::SaveFailure, name, "", Reply::Yes, error};
}

// The document after a command.
struct After {
    // Path turns "" into "", which is what FileName gives for a new document.
    const char* fileName; // "" for a new document
    KanjiCode kanjiCode;
    NewlineType newlineType;
    bool modified;
};
// The expectations take a new document to carry SJIS and CR LF.
const After kNewUnsaved{"", KanjiCode::SJIS, NewlineType::CR_LF, true};
const After kDocUnsaved{"doc.txt", KanjiCode::SJIS, NewlineType::CR_LF, true};
const After kDocSaved{"doc.txt", KanjiCode::SJIS, NewlineType::CR_LF, false};
const After kOtherOpened{"other.txt", KanjiCode::EUC, NewlineType::LF, false};

// A file and the bytes it must hold afterwards.
struct Written {
    const char* file;
    std::string bytes;
};
// A null file skips the byte check; the case then only asserts that saved.txt was not created.
const Written kNothingWritten{nullptr, ""};

// The document before a command.
struct Before {
    bool named;                    // doc.txt (SJIS, CR LF) is open; otherwise a new document
    bool modified;                 // an "x" typed at the start
    // Written by StoreTxtSetting before the editor starts. A setting that differs from the
    // document's codes makes Save show the codes dialog with the setting preset, as the seen "EUC
    // LF" entries expect.
    const char* setting = nullptr; // "EUC LF": the stored setting for .txt
};
const Before kNewDoc{false, false};
const Before kNewEdited{false, true};
const Before kDocOpen{true, false};
const Before kDocEdited{true, true};
const Before kDocEditedEucLfSetting{true, true, "EUC LF"};

struct FlowCase {
    const char* name;
    Before before;
    Command command;
    std::vector<Answer> answers;
    // Compared with the script's records: "question", "save", "open", "told", or the codes the
    // dialog showed preset, such as "SJIS CRLF".
    std::vector<std::string> seen; // what each dialog showed
    After after;
    Written written;
    // False only where closing went through.
    bool windowOpen = true;
    friend void PrintTo(const FlowCase& c, std::ostream* os) { *os << c.name; }
};

// The bytes a save must write after the typed "x", in the document's codes or in EUC with LF.
const std::string kEdited = "x" + kDocBytes;
const std::string kEditedEucLf = "x" + DocumentBytes(KanjiCode::EUC, NewlineType::LF);

// Each case lists its answers in the order the dialogs appear. An answer left unused or a dialog
// with no answer fails the case through AllStepsRun or Unexpected.
const FlowCase kFlows[] = {
    // Save
    {"SaveNewCancelled",
     kNewEdited,
     Command::Save,
     {File("")},
     {"save"},
     kNewUnsaved,
     kNothingWritten},
    {"SaveNewChoosesFile",
     kNewEdited,
     Command::Save,
     {File("saved.txt")},
     {"save"},
     After{"saved.txt", KanjiCode::SJIS, NewlineType::CR_LF, false},
     {"saved.txt", "x\r\n"}},
    {"SaveWithoutSettingAsksNothing",
     kDocEdited,
     Command::Save,
     {},
     {},
     kDocSaved,
     {"doc.txt", kEdited}},
    {"SaveUnmodifiedWritesToo",
     Before{true, false, "SJIS CR LF"},
     Command::Save,
     {},
     {},
     kDocSaved,
     {"doc.txt", kDocBytes}},
    {"SaveSettingDiffersConfirmed",
     kDocEditedEucLfSetting,
     Command::Save,
     {Codes("EUC", "LF")},
     {"EUC LF"},
     After{"doc.txt", KanjiCode::EUC, NewlineType::LF, false},
     {"doc.txt", kEditedEucLf}},
    {"SaveSettingDiffersOtherChoice",
     kDocEditedEucLfSetting,
     Command::Save,
     {Codes("JIS", "CR")},
     {"EUC LF"},
     After{"doc.txt", KanjiCode::JIS, NewlineType::CR, false},
     {"doc.txt", "x" + DocumentBytes(KanjiCode::JIS, NewlineType::CR)}},
    {"SaveSettingDiffersCancelled",
     kDocEditedEucLfSetting,
     Command::Save,
     {Codes("")},
     {"EUC LF"},
     kDocUnsaved,
     {"doc.txt", kDocBytes}},
    // Save as
    {"SaveAsPresetsDocumentCodesNotSetting",
     kDocEditedEucLfSetting,
     Command::SaveAs,
     {File("saved.txt"), Codes("JIS", "CR")},
     {"save", "SJIS CRLF"},
     After{"saved.txt", KanjiCode::JIS, NewlineType::CR, false},
     {"saved.txt", "x" + DocumentBytes(KanjiCode::JIS, NewlineType::CR)}},
    {"SaveAsFileCancelled",
     kDocEdited,
     Command::SaveAs,
     {File("")},
     {"save"},
     kDocUnsaved,
     kNothingWritten},
    {"SaveAsCodesCancelled",
     kDocEdited,
     Command::SaveAs,
     {File("saved.txt"), Codes("")},
     {"save", "SJIS CRLF"},
     kDocUnsaved,
     kNothingWritten},
    // The confirmed codes are taken at once; the name and flag only by a write.
    {"SaveAsWriteFailureTakesOnlyTheCodes",
     kDocEdited,
     Command::SaveAs,
     {File("missing-folder/saved.txt"), Codes("EUC", "LF"),
      SaveFailed("missing-folder/saved.txt", ENOENT)},
     {"save", "SJIS CRLF", "told"},
     After{"doc.txt", KanjiCode::EUC, NewlineType::LF, true},
     {"doc.txt", kDocBytes}},
    // Open and open with code
    {"OpenUnmodified",
     kDocOpen,
     Command::Open,
     {File("other.txt")},
     {"open"},
     kOtherOpened,
     kNothingWritten},
    {"OpenAsAsksKanjiCodeOnly",
     kNewDoc,
     Command::OpenAs,
     {File("other.txt"), Codes("EUC")},
     {"open", "SJIS"},
     kOtherOpened,
     kNothingWritten},
    {"OpenAsCancelled",
     kDocOpen,
     Command::OpenAs,
     {File("other.txt"), Codes("")},
     {"open", "SJIS"},
     kDocSaved,
     kNothingWritten},
    {"OpenModifiedNo",
     kDocEdited,
     Command::Open,
     {Ask(kSaveQuestion, Reply::No), File("other.txt")},
     {"question", "open"},
     kOtherOpened,
     {"doc.txt", kDocBytes}},
    {"OpenModifiedCloseBoxCountsAsNo",
     kDocEdited,
     Command::Open,
     {Ask(kSaveQuestion, Reply::CloseBox), File("other.txt")},
     {"question", "open"},
     kOtherOpened,
     {"doc.txt", kDocBytes}},
    {"OpenModifiedNoThenCancelKeepsText",
     kDocEdited,
     Command::Open,
     {Ask(kSaveQuestion, Reply::No), File("")},
     {"question", "open"},
     kDocUnsaved,
     kNothingWritten},
    {"OpenModifiedNewYesSavesFirst",
     kNewEdited,
     Command::Open,
     {Ask(kSaveQuestion, Reply::Yes), File("saved.txt"), File("other.txt")},
     {"question", "save", "open"},
     kOtherOpened,
     {"saved.txt", "x\r\n"}},
    {"OpenModifiedNewYesCancelAbandons",
     kNewEdited,
     Command::Open,
     {Ask(kSaveQuestion, Reply::Yes), File("")},
     {"question", "save"},
     kNewUnsaved,
     kNothingWritten},
    {"OpenModifiedNamedOverwrite",
     kDocEdited,
     Command::Open,
     {Ask(kSaveQuestion, Reply::Yes), Overwrite(Reply::Yes), File("other.txt")},
     {"question", "question", "open"},
     kOtherOpened,
     {"doc.txt", kEdited}},
    {"OpenModifiedNamedNoOverwriteCancelAbandons",
     kDocEdited,
     Command::Open,
     {Ask(kSaveQuestion, Reply::Yes), Overwrite(Reply::No), File("")},
     {"question", "question", "save"},
     kDocUnsaved,
     {"doc.txt", kDocBytes}},
    {"OpenModifiedNamedNoOverwriteSavesElsewhere",
     kDocEdited,
     Command::Open,
     {Ask(kSaveQuestion, Reply::Yes), Overwrite(Reply::No), File("saved.txt"), File("other.txt")},
     {"question", "question", "save", "open"},
     kOtherOpened,
     {"saved.txt", kEdited}},
    {"OpenModifiedSettingCancelAbandons",
     kDocEditedEucLfSetting,
     Command::Open,
     {Ask(kSaveQuestion, Reply::Yes), Overwrite(Reply::Yes), Codes("")},
     {"question", "question", "EUC LF"},
     kDocUnsaved,
     {"doc.txt", kDocBytes}},
    // Drops: other.txt, doc.txt and saved.txt, in this order
    {"DropOpensOnlyTheFirst", kNewDoc, Command::Drop, {}, {}, kOtherOpened, kNothingWritten},
    {"DropModifiedAsksFirst",
     kDocEdited,
     Command::Drop,
     {Ask(kSaveQuestion, Reply::No)},
     {"question"},
     kOtherOpened,
     {"doc.txt", kDocBytes}},
    {"DropModifiedCancelledAbandons",
     kDocEdited,
     Command::Drop,
     {Ask(kSaveQuestion, Reply::Yes), Overwrite(Reply::No), File("")},
     {"question", "question", "save"},
     kDocUnsaved,
     kNothingWritten},
    // Closing
    {"CloseUnmodifiedAsksNothing",
     kDocOpen,
     Command::CloseBox,
     {},
     {},
     kDocSaved,
     kNothingWritten,
     false},
    {"CloseModifiedNoStaysOpen",
     kDocEdited,
     Command::CloseBox,
     {Ask(kCloseQuestion, Reply::No)},
     {"question"},
     kDocUnsaved,
     {"doc.txt", kDocBytes}},
    {"CloseModifiedQuestionClosedStaysOpen",
     kDocEdited,
     Command::CloseBox,
     {Ask(kCloseQuestion, Reply::CloseBox)},
     {"question"},
     kDocUnsaved,
     kNothingWritten},
    {"CloseModifiedYesCloses",
     kDocEdited,
     Command::CloseBox,
     {Ask(kCloseQuestion, Reply::Yes)},
     {"question"},
     kDocUnsaved,
     {"doc.txt", kDocBytes},
     false},
    {"ExitMenuRunsTheCloseQuery",
     kDocEdited,
     Command::ExitMenu,
     {Ask(kCloseQuestion, Reply::No)},
     {"question"},
     kDocUnsaved,
     kNothingWritten},
};

// Writes a one-entry extension list with a Count and a subkey Extension_0 holding three string
// values. The codes text splits at its first blank, so "SJIS CR LF" gives "SJIS" and "CR LF".
void StoreTxtSetting(const std::string& codes) {
    const auto blank = codes.find(' ');
    TRegistry registry;
    // The manager's key spelling; the defaults test opens the same key as "BryApp", since key
    // names compare without case.
    ASSERT_TRUE(registry.OpenKey("Software\\BRyApp\\ZuvEditorChan", true));
    registry.WriteInteger("Count", 1);
    ASSERT_TRUE(registry.OpenKey("Extension_0", true));
    registry.WriteString("Extension", "txt");
    registry.WriteString("KanjiCode", codes.substr(0, blank));
    registry.WriteString("NewlineType", codes.substr(blank + 1));
}

class CommandTest : public ::testing::Test {
protected:
    // Both files are written anew for every test, so each case starts from the same bytes.
    void SetUp() override {
        zuvtest::WriteBytes(Path("doc.txt"), kDocBytes);
        zuvtest::WriteBytes(Path("other.txt"), kOtherBytes);
    }
    // Empty names stay empty, so a cancelled file dialog and a new document's name both compare as
    // "".
    std::string Path(const std::string& name) const { return name.empty() ? "" : dir.File(name); }
    std::unique_ptr<ZuvEditor> Start(bool named) {
        const std::string doc = Path("doc.txt");
        // Without a name, the editor starts on a new document.
        return std::make_unique<ZuvEditor>(named ? zuvtest::ListOf({doc.c_str()}) : TStringList());
    }
    static TZuvViewForm& Form(const ZuvEditor& editor) { return *editor.View()->Form(); }

    // Queues the answers on the script in their order. Overwrite becomes a question naming
    // doc.txt, the only named file a flow starts with.
    void Script(zuvtest::DialogScript& script, const std::vector<Answer>& answers) {
        for (const Answer& answer : answers) {
            switch (answer.kind) {
            case Answer::Question:
                script.Question(answer.a, answer.reply);
                break;
            case Answer::Overwrite:
                script.Question(Path("doc.txt") + "\nに上書きするの？", answer.reply);
                break;
            case Answer::File:
                script.File(Path(answer.a));
                break;
            case Answer::Codes:
                script.Codes(answer.a, answer.b);
                break;
            case Answer::SaveFailure:
                // The save dialog gives a path in a missing folder relative to where the
                // test runs: only how the text ends is known.
                script.Then([answer](QWidget* dialog, std::string& record) {
                    const std::string text = zuvtest::DialogText(dialog);
                    const std::string told =
                        zuvtest::SaveFailure("/" + answer.a, zuvtest::SystemReason(answer.error));
                    // The expected text is built with a leading slash so that it splits there.
                    // head is the wording before the path, and tail is the path's end with the
                    // reason; the dialog's full path differs only between the two.
                    const std::string head = told.substr(0, told.find('/'));
                    const std::string tail = told.substr(told.find('/'));
                    const bool matches = text.starts_with(head) && text.ends_with(tail);
                    // Records "told" only when the text fits and the button could be clicked.
                    // Otherwise the dialog's own text lands in the records, so a mismatch shows in
                    // the failure.
                    record = matches && zuvtest::ClickButton(dialog, "うん") ? "told" : text;
                });
                break;
            }
        }
    }

    // Triggers the same actions the menus use. The drop goes to the edit control's viewport, with
    // doc.txt and saved.txt after other.txt, so the cases can check that only the first one opens.
    void Run(ZuvEditor& editor, Command command) {
        TZuvViewForm& form = Form(editor);
        switch (command) {
        case Command::Open:
            return form.MainMenu_File_Open->trigger();
        case Command::OpenAs:
            return form.MainMenu_File_OpenAs->trigger();
        case Command::Save:
            return form.MainMenu_File_Save->trigger();
        case Command::SaveAs:
            return form.MainMenu_File_SaveAs->trigger();
        case Command::Drop:
            return zuvtest::DropFiles(form.ViewEdit->viewport(),
                                      {Path("other.txt"), Path("doc.txt"), Path("saved.txt")});
        case Command::CloseBox:
            // close() goes through the window's close query, which may keep the window open.
            form.close();
            return;
        case Command::ExitMenu:
            return form.MainMenu_File_Exit->trigger();
        }
    }

    zuvtest::ScopedConfigHome configHome;
    zuvtest::TempDir dir;
};

class CommandFlowTest : public CommandTest, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(CommandFlowTest, FollowsItsFlow) {
    const FlowCase& c = GetParam();
    // Stored before the editor starts, so the setting is in the registry for the first command.
    if (c.before.setting) {
        StoreTxtSetting(c.before.setting);
    }
    const auto editor = Start(c.before.named);
    if (c.before.modified) {
        // Types "x" at the caret, which is the start of the text, and so marks the document
        // modified.
        Form(*editor).ViewEdit->SendScintilla(QsciScintillaBase::SCI_ADDTEXT, 1, "x");
    }
    // The lines are converted back to SJIS from the view's line code, so texts in different codes
    // compare alike.
    const auto text = [&] {
        return zuvtest::AsSjis(*editor->View()->GetLines(), editor->View()->LineCode());
    };
    const TStringList before = text();
    {
        // The script lives only for this block, so it answers just the command's dialogs.
        zuvtest::DialogScript script;
        Script(script, c.answers);
        Run(*editor, c.command);
        EXPECT_TRUE(script.AllStepsRun());
        EXPECT_EQ(script.Records(), c.seen);
        EXPECT_TRUE(script.Unexpected().empty()) << script.Unexpected().front();
    }
    const After& after = c.after;
    EXPECT_EQ(editor->FileName(), Path(after.fileName));
    EXPECT_EQ(editor->GetKanjiCode(), after.kanjiCode);
    EXPECT_EQ(editor->GetNewlineType(), after.newlineType);
    EXPECT_EQ(editor->View()->IsModified(), after.modified);
    EXPECT_EQ(Form(*editor).isVisible(), c.windowOpen);
    if (c.written.file) {
        EXPECT_EQ(zuvtest::ReadBytes(Path(c.written.file)), c.written.bytes);
    }
    // Unless a case expects saved.txt, it must not exist, which catches a save to the wrong target
    // or a save after a cancel.
    if (!c.written.file || std::string(c.written.file) != "saved.txt") {
        EXPECT_FALSE(std::filesystem::exists(Path("saved.txt")));
    }
    // The title and status bar follow the document.
    const std::string shown = after.fileName[0] ? Path(after.fileName) : "(新規ファイル)";
    EXPECT_EQ(Form(*editor).Caption(), "Z.U.V.Editorちゃん  " + shown);
    EXPECT_EQ(Form(*editor).StatusText(0), BryKanjiFilter::CodeToName(after.kanjiCode));
    EXPECT_EQ(Form(*editor).StatusText(1), BryNewlineFilter::TypeToName(after.newlineType));
    // The text is the file opened, or else what it was.
    const TStringList opened = zuvtest::ListOf({zuvtest::kAsciiLine, zuvtest::kSjisLine});
    // After other.txt is opened, the text is its lines; in every other case, including a cancelled
    // open, the text is what it was.
    EXPECT_EQ(text(), editor->FileName() == Path("other.txt") ? opened : before);
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandFlowTest, ::testing::ValuesIn(kFlows),
                         zuvtest::CaseName());

TEST_F(CommandTest, FilesDroppedOnTheWindowOutsideTheEditOpenTheFirst) {
    const auto editor = Start(false);
    // Dropped on the form rather than the edit control; only the first file opens, as its EUC
    // status shows.
    zuvtest::DropFiles(&Form(*editor), {Path("other.txt"), Path("doc.txt")});
    EXPECT_EQ(editor->FileName(), Path("other.txt"));
    EXPECT_EQ(Form(*editor).StatusText(0), "EUC");
}

TEST_F(CommandTest, DroppedFileIsNotInsertedAsText) {
    const auto editor = Start(true);
    const TStringList before = *editor->View()->GetLines();
    zuvtest::DialogScript script;
    // The failed open is reported with the ENOENT reason, and the document stays as it was,
    // unmodified and still doc.txt.
    script.Told(zuvtest::OpenFailure(Path("missing.txt"), zuvtest::SystemReason(ENOENT)));
    zuvtest::DropFiles(Form(*editor).ViewEdit->viewport(), {Path("missing.txt")});
    EXPECT_EQ(script.Records(), std::vector<std::string>{"told"});
    EXPECT_EQ(*editor->View()->GetLines(), before);
    EXPECT_EQ(editor->FileName(), Path("doc.txt"));
    EXPECT_FALSE(editor->View()->IsModified());
}

class DefaultsTest : public CommandTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DefaultsTest, StoresWindowSizeAndFontOnlyOnYes) {
    const bool yes = GetParam();
    const auto editor = Start(false);
    Form(*editor).SetSize(600, 450);
    // The font's name, size, colour and bold flag, in the order the checks below read them back.
    Form(*editor).ViewEdit->SetFont(TFont{"IPAGothic", 12, 0xFF, true});
    {
        zuvtest::DialogScript script;
        script.Question(kDefaultsQuestion, yes ? Reply::Yes : Reply::No);
        Form(*editor).MainMenu_Option_Defaults->trigger();
        EXPECT_EQ(script.Records(), std::vector<std::string>{"question"});
    }
    TRegistry registry;
    // The View key exists after either answer, but only Yes writes Width and the Font subkey.
    ASSERT_TRUE(registry.OpenKey("Software\\BryApp\\ZuvEditorChan\\View", false));
    if (!yes) {
        // A value that is missing throws ERegistryException instead of giving a default.
        EXPECT_THROW(registry.ReadInteger("Width"), ERegistryException);
        EXPECT_FALSE(registry.OpenKey("Font", false));
        return;
    }
    EXPECT_EQ(registry.ReadInteger("Width"), 600);
    EXPECT_EQ(registry.ReadInteger("Height"), 450);
    ASSERT_TRUE(registry.OpenKey("Font", false));
    EXPECT_EQ(registry.ReadString("Name"), "IPAGothic");
    EXPECT_EQ(registry.ReadInteger("Size"), 12);
    EXPECT_EQ(registry.ReadInteger("Color"), 0xFF);
    EXPECT_EQ(registry.ReadInteger("Bold"), 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, DefaultsTest, ::testing::Bool(),
                         [](const auto& testCase) { return testCase.param ? "Yes" : "No"; });

TEST_F(CommandTest, ClosedExtensionDialogChangesNothing) {
    StoreTxtSetting("EUC LF");
    const auto editor = Start(true);
    // The whole hive file is read before the dialog, so the check after it can show that nothing
    // was written.
    const std::string hive = zuvtest::ReadBytes((configHome.Path() / "zuvedit/user.reg").string());
    {
        zuvtest::DialogScript script;
        script.Then([](QWidget* dialog, std::string& record) {
            record = "settings";
            // Closed without OK, so there is no confirmed list to save.
            dialog->close();
        });
        Form(*editor).MainMenu_Option_Extension->trigger();
        EXPECT_EQ(script.Records(), std::vector<std::string>{"settings"});
    }
    EXPECT_EQ(zuvtest::ReadBytes((configHome.Path() / "zuvedit/user.reg").string()), hive);
    // The document keeps its own SJIS code even though the stored setting for .txt is EUC LF.
    EXPECT_EQ(Form(*editor).StatusText(0), "SJIS");
}

TEST_F(CommandTest, EditMenuEnablesItsItemsWhenOpened) {
    const auto editor = Start(true);
    TZuvViewForm& form = Form(*editor);
    // Empty, text from another program, a copy made here (told without converting it).
    enum class Clipboard { Empty, Text, Copy };
    for (const Clipboard clipboard : {Clipboard::Empty, Clipboard::Text, Clipboard::Copy}) {
        // Clearing the clipboard first makes each round start empty, whatever the previous round
        // left.
        QGuiApplication::clipboard()->clear();
        if (clipboard == Clipboard::Text) {
            QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
        } else if (clipboard == Clipboard::Copy) {
            form.ViewEdit->setSelection(0, 0, 0, 3);
            form.MainMenu_Edit_Copy->trigger();
        }
        const bool withText = clipboard != Clipboard::Empty;
        for (const bool selected : {false, true}) {
            form.ViewEdit->setSelection(0, 0, 0, selected ? 3 : 0);
            // The states are checked after the menu has been popped up and hidden, since opening
            // the menu is when the test expects them to be set.
            form.MainMenu_Edit->popup(QPoint(0, 0));
            form.MainMenu_Edit->hide();
            EXPECT_EQ(form.MainMenu_Edit_Cut->isEnabled(), selected);
            EXPECT_EQ(form.MainMenu_Edit_Copy->isEnabled(), selected);
            EXPECT_EQ(form.MainMenu_Edit_Delete->isEnabled(), selected);
            // Paste follows only whether the clipboard holds text, a copy made in the editor
            // included.
            EXPECT_EQ(form.MainMenu_Edit_Paste->isEnabled(), withText);
            EXPECT_TRUE(form.MainMenu_Edit_Undo->isEnabled());
            EXPECT_TRUE(form.MainMenu_Edit_SelectAll->isEnabled());
        }
    }
}

TEST_F(CommandTest, EditingCommandsActOnTheEditControl) {
    const auto editor = Start(false);
    TZuvViewForm& form = Form(*editor);
    ZuvView& view = *editor->View();
    const auto text = [&] { return *view.GetLines(); };
    view.SetLines(zuvtest::ListOf({"hello world"}));
    form.MainMenu_Edit_SelectAll->trigger();
    // "hello world" has 11 characters, and the line break makes 12.
    EXPECT_EQ(form.ViewEdit->SelLength(), 12); // the line break included
    form.MainMenu_Edit_Copy->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("hello world\n"));
    form.ViewEdit->setSelection(0, 0, 0, 6);
    form.MainMenu_Edit_Cut->trigger();
    EXPECT_EQ(text(), zuvtest::ListOf({"world"}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("hello "));
    EXPECT_TRUE(view.IsModified());
    // An empty selection at column 5, the end of "world", so the paste goes there.
    form.ViewEdit->setSelection(0, 5, 0, 5);
    form.MainMenu_Edit_Paste->trigger();
    EXPECT_EQ(text(), zuvtest::ListOf({"worldhello "}));
    // Undo takes back only the paste, leaving the state after the cut.
    form.MainMenu_Edit_Undo->trigger();
    EXPECT_EQ(text(), zuvtest::ListOf({"world"}));
    // Deletes columns 1 to 3, "or", which leaves "wld".
    form.ViewEdit->setSelection(0, 1, 0, 3);
    form.MainMenu_Edit_Delete->trigger();
    EXPECT_EQ(text(), zuvtest::ListOf({"wld"}));
}

TEST_F(CommandTest, MenuBarHasItsCaptionsAndHidesTheFindMenu) {
    const auto editor = Start(false);
    std::vector<std::string> shown;
    for (const QAction* menu : Form(*editor).MainMenu->actions()) {
        if (menu->isVisible()) {
            shown.push_back(menu->text().toStdString());
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"ﾌｧｲﾙ(&F)", "編集(&E)", "表示(&V)", "ｵﾌﾟｼｮﾝ(&O)",
                                               "ﾍﾙﾌﾟ(&H)"}));
    // The find menu is built, as the next test lists its items, but it is not shown on the bar.
    EXPECT_FALSE(Form(*editor).MainMenu_Find->menuAction()->isVisible());
}

// Only the file commands have shortcut keys, shown after a tab.
TEST_F(CommandTest, MenusHoldTheirItemsInOrderWithTheirShortcutKeys) {
    const auto editor = Start(false);
    const TZuvViewForm& f = Form(*editor);
    const std::pair<QMenu*, std::vector<std::string>> menus[] = {
        {f.MainMenu_File,
         {"開く(&O)...\tCtrl+O", "コードを指定して開く(&C)...", "上書き保存(&S)\tCtrl+S",
          "名前を付けて保存(&A)...\tCtrl+Shift+S", "", "終了(&X)\tCtrl+Q"}},
        {f.MainMenu_Edit,
         {"元に戻す(&U)", "", "切り取り(&T)", "コピー(&C)", "張り付け(&P)", "削除(&D)", "",
          "すべて選択(&L)"}},
        {f.MainMenu_Find, {"検索(&F)...", "検索と置換(&R)..."}},
        {f.MainMenu_Show, {"フォント(&F)..."}},
        {f.MainMenu_Option, {"拡張子設定(&E)...", "デフォルト設定(&E)..."}},
        {f.MainMenu_Help, {"ﾊﾞｰｼﾞｮﾝ情報(&A)..."}},
    };
    for (const auto& [menu, captions] : menus) {
        std::vector<std::string> shown;
        for (const QAction* item : menu->actions()) {
            // PortableText gives names such as Ctrl+Shift+S, which compare as plain text.
            const QString shortcut = item->shortcut().toString(QKeySequence::PortableText);
            // A separator is listed as "", so the places of separators are checked too.
            shown.push_back(item->isSeparator()
                                ? ""
                                : item->text().toStdString() + (shortcut.isEmpty() ? "" : "\t") +
                                      shortcut.toStdString());
        }
        EXPECT_EQ(shown, captions);
    }
}

TEST_F(CommandTest, FontDialogAppliesOnOkOnly) {
    const auto editor = Start(false);
    TZuvViewForm& form = Form(*editor);
    // The font before any dialog, so the test can show that a cancel leaves it untouched.
    const TFont design = form.ViewEdit->Font();
    // The cancel pass runs first, so the OK pass also starts from the design font.
    for (const bool ok : {false, true}) {
        zuvtest::DialogScript script;
        script.Then([ok](QWidget* dialog, std::string& record) {
            // Any other dialog is closed and recorded as "other", which fails the record check
            // instead of leaving the dialog open.
            auto* fontDialog = dynamic_cast<TZuvFontDialog*>(dialog);
            record = fontDialog ? "font" : "other";
            if (!fontDialog) {
                dialog->close();
                return;
            }
            fontDialog->SizeEdit->setText("16");
            fontDialog->StrikeOutBox->setChecked(true);
            // The entry is picked by its displayed name.
            fontDialog->ColorBox->setCurrentIndex(fontDialog->ColorBox->findText("赤"));
            if (ok) {
                fontDialog->accept();
            } else {
                fontDialog->reject();
            }
        });
        form.MainMenu_Show_Font->trigger();
        EXPECT_EQ(script.Records(), std::vector<std::string>{"font"});
        if (!ok) {
            EXPECT_EQ(form.ViewEdit->Font(), design);
            continue;
        }
        EXPECT_EQ(form.ViewEdit->Font().Size, 16);
        EXPECT_TRUE(form.ViewEdit->Font().StrikeOut);
        // The colour chosen in the dialog comes back as the value 0x000000FF.
        EXPECT_EQ(form.ViewEdit->Font().Color, 0x000000FFu);
    }
}

} // namespace
