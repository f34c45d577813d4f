// Unsaved changes survive the editor: a journal written while they are unsaved rebuilds the
// document at the next start (or opening of the file), and goes when the changes are saved or
// knowingly discarded.
#include "GuiTestSupport.h"
#include "app/ZuvEditor.h"
#include "app/ZuvRecovery.h"
#include "tests/codec/Hex.h"
#include "tests/support/CaseName.h"
#include "tests/support/LineList.h"
#include "tests/support/TempDir.h"
#include "ui/ZuvView.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using zuvtest::DialogScript;
using zuvtest::Hex;

constexpr char kRestoreQuestion[] = "前回保存してない変更が残ってるよ。\n元に戻す？";
constexpr char kCloseQuestion[] = "まだ保存してないよ。\n本当に終了していいの？";
constexpr char kSaveQuestion[] = "更新されてるよ。\n保存する？";

struct Document {
    const char* name;
    std::string bytes; // "" for a new document
    KanjiCode code;
    NewlineType newline;
    // Typed at the end, on a new line.
    const char* typed = "\xe6\x97\xa5\xe6\x9c\xac end"; // 日本
};

// Each with a kept line: bytes that the text shown would not write back.
const Document kDocuments[] = {
    {"new document", "", KanjiCode::SJIS, NewlineType::CR_LF},
    // a duplicate code (NEC-selected IBM) kept as read
    {"SJIS", Hex("61 62 0D 0A ED 40 61 0D 0A 82 A0 0D 0A 63 0D 0A"), KanjiCode::SJIS,
     NewlineType::CR_LF},
    // a JIS X 0212 character, shown as 〓
    {"EUC", Hex("A4 A2 0D 8F B0 A1 33 0D 61 0D"), KanjiCode::EUC, NewlineType::CR},
    // ESC $ @ of other tools
    {"JIS", Hex("1B 24 42 24 22 1B 28 42 0A 1B 24 40 24 24 1B 28 4A 0A 61 0A"), KanjiCode::JIS,
     NewlineType::LF},
    // a byte order mark and a character CP932 cannot hold
    {"UTF-8", Hex("EF BB BF E3 81 82 0A F0 9F 98 80 0A 61 0A"), KanjiCode::UTF8, NewlineType::LF},
    // a byte order mark, an invalid byte, and typed: characters CP932 cannot hold
    {"UTF-8 typed", Hex("EF BB BF C3 A9 0D 0A E3 81 0D 0A"), KanjiCode::UTF8, NewlineType::CR_LF,
     "\xf0\x9f\x98\x80 \xed\x95\x9c\xea\xb5\xad\xec\x96\xb4 caf\xc3\xa9"},
};

class RecoveryTest : public ::testing::Test {
protected:
    std::unique_ptr<ZuvEditor> Start(const std::string& path) const {
        return std::make_unique<ZuvEditor>(path.empty() ? TStringList{} : zuvtest::ListOf({path}));
    }
    static TScintillaEdit& Edit(const ZuvEditor& editor) {
        return *editor.View()->Form()->ViewEdit;
    }
    // Types at the start of a line, and a new line with Japanese at the end.
    static void Type(ZuvEditor& editor, int line, const char* utf8) {
        Edit(editor).SendScintilla(QsciScintillaBase::SCI_GOTOLINE,
                                   static_cast<unsigned long>(line));
        Edit(editor).SendScintilla(QsciScintillaBase::SCI_ADDTEXT, std::strlen(utf8), utf8);
    }
    static void TypeSome(ZuvEditor& editor, const char* typed = kDocuments[0].typed) {
        Type(editor, 0, "x");
        Edit(editor).SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        const std::string added = std::string("\n") + typed;
        Edit(editor).SendScintilla(QsciScintillaBase::SCI_ADDTEXT, added.size(), added.c_str());
    }
    std::vector<std::string> Journals() const {
        std::vector<std::string> names;
        const fs::path folder = stateHome.Path() / "zuvedit" / "recovery";
        if (fs::is_directory(folder)) {
            for (const auto& entry : fs::directory_iterator(folder)) {
                if (entry.path().extension() == ".journal") {
                    names.push_back(entry.path().filename().string());
                }
            }
        }
        return names;
    }
    std::string Write(const Document& doc) const {
        if (doc.bytes.empty()) {
            return "";
        }
        const std::string path = dir.File("doc.txt");
        zuvtest::WriteBytes(path, doc.bytes);
        return path;
    }

    zuvtest::ScopedConfigHome configHome;
    zuvtest::ScopedStateHome stateHome;
    zuvtest::TempDir dir;
};

struct RestoreCase {
    const char* name;
    const Document& doc;
    bool restore;
    friend void PrintTo(const RestoreCase& c, std::ostream* os) { *os << c.name; }
};

class RestoreTest : public RecoveryTest, public ::testing::WithParamInterface<RestoreCase> {};

// The editor goes without a word (as when killed) after its journal was written; the next
// one offers it. うん gives the document as it was on screen, marked modified, in its codes,
// and saved it writes what the first editor would have, kept lines with their bytes; ううん
// shows the file as it is and keeps the journal for a later run.
TEST_P(RestoreTest, RebuildsTheDocumentOrKeepsTheJournalAside) {
    const RestoreCase& c = GetParam();
    const std::string path = Write(c.doc);
    TStringList onScreen;
    {
        const auto first = Start(path);
        TypeSome(*first, c.doc.typed);
        first->Recovery().Flush();
        onScreen = *first->View()->GetLines();
        ASSERT_TRUE(first->SaveFile(dir.File("expected.txt"), c.doc.code, c.doc.newline));
    }
    ASSERT_EQ(Journals().size(), 1u);
    DialogScript script;
    script.Question(kRestoreQuestion,
                    c.restore ? DialogScript::Reply::Yes : DialogScript::Reply::No);
    const auto second = Start(path);
    EXPECT_EQ(script.Records(), std::vector<std::string>{"question"});
    EXPECT_TRUE(script.Unexpected().empty()) << script.Unexpected().front();
    EXPECT_EQ(second->GetKanjiCode(), c.doc.code);
    EXPECT_EQ(second->GetNewlineType(), c.doc.newline);
    if (c.restore) {
        EXPECT_EQ(*second->View()->GetLines(), onScreen);
        EXPECT_TRUE(second->View()->IsModified());
        ASSERT_TRUE(second->SaveFile(dir.File("actual.txt"), c.doc.code, c.doc.newline));
        EXPECT_EQ(zuvtest::ReadBytes(dir.File("actual.txt")),
                  zuvtest::ReadBytes(dir.File("expected.txt")));
        if (c.doc.code == KanjiCode::UTF8) { // which holds every character as it is
            EXPECT_NE(zuvtest::ReadBytes(dir.File("actual.txt")).find(c.doc.typed),
                      std::string::npos);
        }
    } else {
        EXPECT_FALSE(second->View()->IsModified());
        ASSERT_TRUE(second->SaveFile(dir.File("actual.txt"), c.doc.code, c.doc.newline));
        EXPECT_EQ(zuvtest::ReadBytes(dir.File("actual.txt")), c.doc.bytes);
        EXPECT_EQ(Journals().size(), 1u) << "kept aside";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Documents, RestoreTest,
    ::testing::Values(RestoreCase{"new document restored", kDocuments[0], true},
                      RestoreCase{"new document kept aside", kDocuments[0], false},
                      RestoreCase{"SJIS restored", kDocuments[1], true},
                      RestoreCase{"SJIS kept aside", kDocuments[1], false},
                      RestoreCase{"EUC restored", kDocuments[2], true},
                      RestoreCase{"EUC kept aside", kDocuments[2], false},
                      RestoreCase{"JIS restored", kDocuments[3], true},
                      RestoreCase{"JIS kept aside", kDocuments[3], false},
                      RestoreCase{"UTF-8 restored", kDocuments[4], true},
                      RestoreCase{"UTF-8 kept aside", kDocuments[4], false},
                      RestoreCase{"UTF-8 typed restored", kDocuments[5], true},
                      RestoreCase{"UTF-8 typed kept aside", kDocuments[5], false}),
    zuvtest::CaseName());

// A restored document saved is done with: no journal is left, and nothing is offered again.
TEST_F(RecoveryTest, RestoredAndSavedLeavesNothing) {
    const std::string path = Write(kDocuments[1]);
    {
        const auto first = Start(path);
        TypeSome(*first);
        first->Recovery().Flush();
    }
    {
        DialogScript script;
        script.Question(kRestoreQuestion, DialogScript::Reply::Yes);
        const auto second = Start(path);
        EXPECT_TRUE(second->Save());
        EXPECT_TRUE(script.AllStepsRun());
    }
    EXPECT_TRUE(Journals().empty());
    DialogScript none;
    const auto third = Start(path);
    EXPECT_TRUE(none.Records().empty());
    EXPECT_TRUE(none.Unexpected().empty()) << none.Unexpected().front();
}

// A journal whose file changed on disk since is still offered, and the question says so.
TEST_F(RecoveryTest, AJournalOfAFileChangedSinceSaysSo) {
    const std::string path = Write(kDocuments[1]);
    {
        const auto first = Start(path);
        Type(*first, 0, "x");
        first->Recovery().Flush();
    }
    zuvtest::WriteBytes(path, kDocuments[1].bytes + "added\r\n");
    DialogScript script;
    script.Question("前回保存してない変更が残ってるよ。\nファイルは書き換えられてるけど元に戻す？",
                    DialogScript::Reply::Yes);
    const auto second = Start(path);
    EXPECT_EQ(script.Records(), std::vector<std::string>{"question"});
    EXPECT_TRUE(second->View()->IsModified());
    const TStringList lines = *second->View()->GetLines();
    ASSERT_EQ(lines.Count(), 5);
    EXPECT_EQ(lines.Strings(0), "xab");
    EXPECT_EQ(lines.Strings(4), "added");
}

// ううん keeps the journal aside for this run: opening the file again asks nothing more.
TEST_F(RecoveryTest, AJournalKeptAsideIsNotOfferedAgainThisRun) {
    const std::string path = Write(kDocuments[1]);
    {
        const auto first = Start(path);
        TypeSome(*first);
        first->Recovery().Flush();
    }
    DialogScript script;
    script.Question(kRestoreQuestion, DialogScript::Reply::No).File(path);
    const auto second = Start(path);
    EXPECT_TRUE(second->Open());
    EXPECT_EQ(script.Records(), (std::vector<std::string>{"question", "open"}));
    EXPECT_TRUE(script.Unexpected().empty()) << script.Unexpected().front();
    EXPECT_EQ(Journals().size(), 1u);
}

struct EndCase {
    const char* name;
    std::function<void(ZuvEditor&, const zuvtest::TempDir&)> act;
    std::size_t journalsLeft;
    friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
};

class JournalEndTest : public RecoveryTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(JournalEndTest, GoesWhenTheChangesAreSavedOrDiscardedKnowingly) {
    const auto editor = Start(Write(kDocuments[2]));
    TypeSome(*editor);
    editor->Recovery().Flush();
    ASSERT_EQ(Journals().size(), 1u);
    GetParam().act(*editor, dir);
    editor->Recovery().Flush();
    EXPECT_EQ(Journals().size(), GetParam().journalsLeft);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, JournalEndTest,
    ::testing::Values(
        EndCase{"saved", [](ZuvEditor& e, const zuvtest::TempDir&) { EXPECT_TRUE(e.Save()); }, 0},
        EndCase{"closed, answered yes",
                [](ZuvEditor& e, const zuvtest::TempDir&) {
                    DialogScript script;
                    script.Question(kCloseQuestion, DialogScript::Reply::Yes);
                    EXPECT_TRUE(e.CanClose());
                },
                0},
        EndCase{"closed, answered no",
                [](ZuvEditor& e, const zuvtest::TempDir&) {
                    DialogScript script;
                    script.Question(kCloseQuestion, DialogScript::Reply::No);
                    EXPECT_FALSE(e.CanClose());
                },
                1},
        EndCase{"replaced by another file without saving",
                [](ZuvEditor& e, const zuvtest::TempDir& d) {
                    const std::string other = d.File("other.txt");
                    zuvtest::WriteBytes(other, "other\r\n");
                    DialogScript script;
                    script.Question(kSaveQuestion, DialogScript::Reply::No).File(other);
                    EXPECT_TRUE(e.Open());
                },
                0},
        EndCase{"open cancelled",
                [](ZuvEditor& e, const zuvtest::TempDir&) {
                    DialogScript script;
                    script.Question(kSaveQuestion, DialogScript::Reply::No).File("");
                    EXPECT_FALSE(e.Open());
                },
                1},
        EndCase{"undone to the text as read",
                [](ZuvEditor& e, const zuvtest::TempDir&) {
                    while (e.View()->IsModified()) {
                        e.View()->Form()->ViewEdit->SendScintilla(QsciScintillaBase::SCI_UNDO);
                    }
                },
                0}),
    zuvtest::CaseName());

// A second editor on the same file is not offered the first one's journal and keeps its own.
TEST_F(RecoveryTest, TwoEditorsOnOneFileKeepTheirOwnJournals) {
    const std::string path = Write(kDocuments[1]);
    const auto first = Start(path);
    TypeSome(*first);
    first->Recovery().Flush();
    DialogScript none;
    const auto second = Start(path);
    EXPECT_TRUE(none.Records().empty());
    EXPECT_TRUE(none.Unexpected().empty()) << none.Unexpected().front();
    Type(*second, 1, "z");
    second->Recovery().Flush();
    EXPECT_EQ(Journals().size(), 2u);
}

// A journal that cannot be written is told once; editing and saving go on.
TEST_F(RecoveryTest, AJournalThatCannotBeWrittenIsToldOnce) {
    const fs::path folder = stateHome.Path() / "zuvedit" / "recovery";
    fs::create_directories(folder.parent_path());
    zuvtest::WriteBytes(folder.string(), "a file where the folder goes");
    const auto editor = Start(Write(kDocuments[1]));
    DialogScript script;
    script.Told("保存してない変更の控えを書けなかったよ。\n（" + folder.string() + ": " +
                std::strerror(ENOTDIR) + "）");
    TypeSome(*editor);
    editor->Recovery().Flush();
    Type(*editor, 1, "more");
    editor->Recovery().Flush();
    EXPECT_EQ(script.Records(), std::vector<std::string>{"told"});
    EXPECT_TRUE(script.Unexpected().empty()) << script.Unexpected().front();
    EXPECT_TRUE(editor->Save());
}

constexpr char kRestoreChangedQuestion[] =
    "前回保存してない変更が残ってるよ。\nファイルは書き換えられてるけど元に戻す？";
constexpr char kRestoredAside[] = "元のファイルが変わってて元の場所に戻せなかったから、\n"
                                  "変えたところだけ新しいファイルに戻したよ。";

// Five lines; "x" is typed into the third, the journal kept, and then the file changes.
const std::string kFiveLines = "a0\r\nb1\r\nc2\r\nd3\r\ne4\r\n";

struct FitCase {
    const char* name;
    std::string changedTo; // the file's bytes then; "" for a file deleted
    bool fits;             // restored in place; else into a new document
    std::vector<std::string> lines;
    friend void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }
};

class FitTest : public RecoveryTest, public ::testing::WithParamInterface<FitCase> {};

// The changes go back where they were while the lines they replaced and their neighbours are
// as they were; else they go into a new document, each after where it stood, and the user is
// told. Nothing typed is lost, nothing put where it may not belong.
TEST_P(FitTest, ChangesGoBackOnlyWhereTheyStillFit) {
    const FitCase& c = GetParam();
    const std::string path = dir.File("doc.txt");
    zuvtest::WriteBytes(path, kFiveLines);
    {
        const auto first = Start(path);
        Type(*first, 2, "x");
        first->Recovery().Flush();
    }
    if (c.changedTo.empty()) {
        fs::remove(path);
    } else {
        zuvtest::WriteBytes(path, c.changedTo);
    }
    DialogScript script;
    const std::string question = c.changedTo.empty() ? path + "\n前回保存してない変更が残ってるよ。"
                                                              "\nファイルは消えてるけど元に戻す？"
                                 : c.changedTo == kFiveLines ? kRestoreQuestion
                                                             : kRestoreChangedQuestion;
    script.Question(question, DialogScript::Reply::Yes);
    if (!c.fits) {
        script.Told(std::string(kRestoredAside) + "\n（" + path + "）");
    }
    const auto second = Start(c.changedTo.empty() ? "" : path);
    EXPECT_TRUE(script.AllStepsRun());
    EXPECT_TRUE(script.Unexpected().empty()) << script.Unexpected().front();
    const auto shown = second->View()->GetLines();
    EXPECT_EQ(std::vector<std::string>(shown->begin(), shown->end()), c.lines);
    EXPECT_TRUE(second->View()->IsModified());
    EXPECT_EQ(second->FileName(), c.fits ? path : "");
    if (!c.fits) { // the new document's journal stands in for the old one
        second->Recovery().Flush();
        EXPECT_EQ(Journals().size(), 1u);
        EXPECT_TRUE(Journals()[0].starts_with("new-"));
        if (!c.changedTo.empty()) {
            EXPECT_EQ(zuvtest::ReadBytes(path), c.changedTo) << "the file is left alone";
        }
    }
}

// "―― 元の3行目から ――" in Shift_JIS, as the view gives its lines
const std::vector<std::string> kAside = {
    Hex("81 5C 81 5C 20 8C B3 82 CC 33 8D 73 96 DA 82 A9 82 E7 20 81 5C 81 5C"), "xc2"};

INSTANTIATE_TEST_SUITE_P(
    Changes, FitTest,
    ::testing::Values(FitCase{"unchanged", kFiveLines, true, {"a0", "b1", "xc2", "d3", "e4"}},
                      FitCase{"changed after",
                              "a0\r\nb1\r\nc2\r\nd3\r\nE4\r\nf5\r\n",
                              true,
                              {"a0", "b1", "xc2", "d3", "E4", "f5"}},
                      FitCase{"changed before, as many lines",
                              "A0\r\nb1\r\nc2\r\nd3\r\ne4\r\n",
                              true,
                              {"A0", "b1", "xc2", "d3", "e4"}},
                      FitCase{"changed before, a line more",
                              "new\r\na0\r\nb1\r\nc2\r\nd3\r\ne4\r\n", false, kAside},
                      FitCase{"changed inside", "a0\r\nb1\r\nC2\r\nd3\r\ne4\r\n", false, kAside},
                      FitCase{"changed next to it", "a0\r\nb1\r\nc2\r\nD3\r\ne4\r\n", false,
                              kAside},
                      FitCase{"deleted", "", false, kAside}),
    zuvtest::CaseName());

} // namespace
