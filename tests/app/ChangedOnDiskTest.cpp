// A file that another program changed since the editor read or wrote it is never replaced
// without asking, and an unchanged document offers to read it again when the window comes
// back; the editor's own saves never ask.
#include "Fixtures.h"
#include "GuiTestSupport.h"
#include "app/ZuvEditor.h"
#include "platform/SystemCalls.h"
#include "tests/support/CaseName.h"
#include "tests/support/LineList.h"
#include "tests/support/TempDir.h"
#include "ui/ZuvView.h"

#include <QApplication>
#include <QEvent>
#include <gtest/gtest.h>

#include <unistd.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using zuvtest::DialogScript;
using zuvtest::DocumentBytes;

constexpr char kOverwriteQuestion[] =
    "ほかのプログラムがこのファイルを書き換えたよ。\n上書きする？";
constexpr char kReloadQuestion[] = "ファイルが書き換えられたよ。\n読み込み直す？";

// The EUC document, with CR line ends, as written by the editor after "x" was typed first.
const std::string kDocBytes = DocumentBytes(KanjiCode::EUC, NewlineType::CR);
const std::string kEditedBytes = "x" + kDocBytes;
// What the other program writes: the Japanese line first, EUC still.
const std::string kOtherBytes = std::string(zuvtest::kEucLine) + "\r" + zuvtest::kAsciiLine + "\r";

timespec ModifiedTime(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    return st.st_mtim;
}

void SetModifiedTime(const std::string& path, timespec time) {
    const timespec times[2] = {{0, UTIME_OMIT}, time};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// What another program does to the file.
using Change = std::function<void(const std::string& path)>;

void Rewrite(const std::string& path) {
    zuvtest::WriteBytes(path, kOtherBytes);
}

// Same size and the old modification time, so only the content tells.
void RewriteKeepingSizeAndTime(const std::string& path) {
    const timespec before = ModifiedTime(path);
    std::string same = kDocBytes;
    same[0] = 'P';
    zuvtest::WriteBytes(path, same);
    SetModifiedTime(path, before);
}

void Delete(const std::string& path) {
    std::filesystem::remove(path);
}

void Touch(const std::string& path) {
    timespec later = ModifiedTime(path);
    later.tv_sec += 60;
    SetModifiedTime(path, later);
}

// Written anew with the same text: a new inode and new times, the same content.
void ReplaceWithSameText(const std::string& path) {
    const std::string copy = path + ".new";
    zuvtest::WriteBytes(copy, zuvtest::ReadBytes(path));
    std::filesystem::rename(copy, path);
}

// doc.txt, in EUC with CR line ends, open in the editor.
class ChangedOnDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        zuvtest::WriteBytes(doc, kDocBytes);
        editor = std::make_unique<ZuvEditor>(zuvtest::ListOf({doc}));
        ASSERT_EQ(editor->FileName(), doc);
    }

    TZuvViewForm& Form() const { return *editor->View()->Form(); }

    void Type() { Form().ViewEdit->SendScintilla(QsciScintillaBase::SCI_ADDTEXT, 1, "x"); }

    void Activate() {
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&Form(), &activate);
    }

    void ExpectNoDialog(const DialogScript& script) const {
        EXPECT_TRUE(script.Records().empty());
        EXPECT_TRUE(script.Unexpected().empty()) << script.Unexpected().front();
    }

    zuvtest::ScopedConfigHome configHome;
    zuvtest::ScopedStateHome stateHome;
    zuvtest::TempDir dir;
    const std::string doc = dir.File("doc.txt");
    std::unique_ptr<ZuvEditor> editor;
};

enum class Asked { Not, Yes, No };

struct SaveCase {
    const char* name;
    Change change;
    Asked asked; // whether the question comes, and the answer
    bool written;
    friend void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }
};

class SaveOverChangeTest : public ChangedOnDiskTest,
                           public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveOverChangeTest, AsksBeforeReplacingAnotherProgramsWork) {
    const SaveCase& c = GetParam();
    Type();
    c.change(doc);
    const std::string onDisk = std::filesystem::exists(doc) ? zuvtest::ReadBytes(doc) : "";
    DialogScript script;
    if (c.asked != Asked::Not) {
        script.Question(kOverwriteQuestion,
                        c.asked == Asked::Yes ? DialogScript::Reply::Yes : DialogScript::Reply::No);
    }
    const bool saved = editor->Save();
    EXPECT_EQ(script.Records(),
              std::vector<std::string>(c.asked == Asked::Not ? 0 : 1, "question"));
    EXPECT_TRUE(script.Unexpected().empty()) << script.Unexpected().front();
    EXPECT_EQ(saved, c.written);
    EXPECT_EQ(zuvtest::ReadBytes(doc), c.written ? kEditedBytes : onDisk);
    EXPECT_EQ(editor->View()->IsModified(), !c.written);
    EXPECT_EQ(editor->FileName(), doc);
    EXPECT_EQ(editor->GetKanjiCode(), KanjiCode::EUC);
    EXPECT_EQ(editor->GetNewlineType(), NewlineType::CR);
    // Once written, the file is the editor's own: the next save asks nothing.
    if (c.written) {
        DialogScript quiet;
        Type();
        EXPECT_TRUE(editor->Save());
        ExpectNoDialog(quiet);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SaveOverChangeTest,
    ::testing::Values(
        SaveCase{"changed, kept", Rewrite, Asked::No, false},
        SaveCase{"changed, overwritten", Rewrite, Asked::Yes, true},
        SaveCase{"same size and time, kept", RewriteKeepingSizeAndTime, Asked::No, false},
        SaveCase{"deleted", Delete, Asked::Not, true},
        // Nothing of the other program's would be lost.
        SaveCase{"touched only", Touch, Asked::Not, true},
        SaveCase{"written anew with the same text", ReplaceWithSameText, Asked::Not, true},
        SaveCase{"unchanged", [](const std::string&) {}, Asked::Not, true}),
    zuvtest::CaseName());

// The atomic rename gives the file a new inode each time: neither save, nor coming back to
// the window after them, asks anything.
TEST_F(ChangedOnDiskTest, OwnSavesAskNothing) {
    DialogScript script;
    for (int i = 0; i < 2; ++i) {
        Type();
        EXPECT_TRUE(editor->Save());
        Activate();
    }
    ExpectNoDialog(script);
    EXPECT_EQ(zuvtest::ReadBytes(doc), "xx" + kDocBytes);
}

TEST_F(ChangedOnDiskTest, SaveAsIntoItsOwnNameAsksLikeSave) {
    Type();
    Rewrite(doc);
    DialogScript script;
    script.File(doc).Codes("EUC", "CR").Question(kOverwriteQuestion, DialogScript::Reply::No);
    EXPECT_FALSE(editor->SaveAs());
    EXPECT_TRUE(script.AllStepsRun());
    EXPECT_EQ(zuvtest::ReadBytes(doc), kOtherBytes);
    EXPECT_TRUE(editor->View()->IsModified());
}

struct ReloadCase {
    const char* name;
    bool modified;
    Change change;
    Asked asked;
    friend void PrintTo(const ReloadCase& c, std::ostream* os) { *os << c.name; }
};

class ReloadTest : public ChangedOnDiskTest, public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(ReloadTest, OffersToReadAgainAnUnchangedDocument) {
    const ReloadCase& c = GetParam();
    if (c.modified) {
        Type();
    }
    const TStringList before = *editor->View()->GetLines();
    c.change(doc);
    {
        DialogScript script;
        if (c.asked != Asked::Not) {
            script.Question(kReloadQuestion, c.asked == Asked::Yes ? DialogScript::Reply::Yes
                                                                   : DialogScript::Reply::No);
        }
        Activate();
        EXPECT_EQ(script.Records(),
                  std::vector<std::string>(c.asked == Asked::Not ? 0 : 1, "question"));
        EXPECT_TRUE(script.Unexpected().empty()) << script.Unexpected().front();
    }
    if (c.asked == Asked::Yes) {
        TStringList reread;
        reread.Add(std::string(zuvtest::kSjisLine));
        reread.Add(zuvtest::kAsciiLine);
        EXPECT_EQ(zuvtest::AsSjis(*editor->View()->GetLines(), editor->View()->LineCode()), reread);
        EXPECT_FALSE(editor->View()->IsModified());
    } else {
        EXPECT_EQ(*editor->View()->GetLines(), before);
        EXPECT_EQ(editor->View()->IsModified(), c.modified);
    }
    EXPECT_EQ(editor->GetKanjiCode(), KanjiCode::EUC);
    EXPECT_EQ(editor->FileName(), doc);
    // Asked once for each state of the file.
    DialogScript again;
    Activate();
    ExpectNoDialog(again);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ReloadTest,
    ::testing::Values(ReloadCase{"changed, read again", false, Rewrite, Asked::Yes},
                      ReloadCase{"changed, kept", false, Rewrite, Asked::No},
                      ReloadCase{"same size and time, kept", false, RewriteKeepingSizeAndTime,
                                 Asked::No},
                      // The save's check asks later.
                      ReloadCase{"changed under a modified document", true, Rewrite, Asked::Not},
                      ReloadCase{"deleted", false, Delete, Asked::Not},
                      ReloadCase{"touched only", false, Touch, Asked::Not},
                      ReloadCase{"unchanged", false, [](const std::string&) {}, Asked::Not}),
    zuvtest::CaseName());

// Another program writes into the file while the editor reads it: once the load's own pass
// has read its first block, the first byte becomes 'Z'.
class WriteWhileRead : public SystemCallFaults {
public:
    explicit WriteWhileRead(std::string file) : path(std::move(file)) {}

    int Before(SystemCall call, const char* named, std::size_t&) override {
        if (call == SystemCall::Read && named == nullptr && !done && Loading() && ++reads == 2) {
            const int fd = ::open(path.c_str(), O_WRONLY);
            done = fd >= 0 && ::pwrite(fd, "Z", 1, 0) == 1;
            ::close(fd);
        }
        return 0;
    }
    bool Done() const { return done; }

private:
    static bool Loading() {
        for (const QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() &&
                zuvtest::DialogText(widget).find("読み込み中") != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    const std::string path;
    int reads = 0;
    bool done = false;
};

// A file read as UTF-8 at first and then again in its own code is known by the bytes of the
// second reading: touched only, it is not taken for another program's work.
TEST(ReadTwice, IsKnownByTheBytesOfTheLastReading) {
    zuvtest::ScopedConfigHome configHome;
    zuvtest::ScopedStateHome stateHome;
    zuvtest::TempDir dir;
    const std::string doc = dir.File("doc.txt");
    const std::string bytes =
        "\xe3\x82\xa2\n" + std::string(3 << 20, 'a') + "\n" + zuvtest::kSjisLine + "\n";
    zuvtest::WriteBytes(doc, bytes);
    const auto editor = std::make_unique<ZuvEditor>(zuvtest::ListOf({doc}));
    ASSERT_EQ(editor->GetKanjiCode(), KanjiCode::SJIS);
    Touch(doc);
    editor->View()->Form()->ViewEdit->SendScintilla(QsciScintillaBase::SCI_ADDTEXT, 1, "x");
    DialogScript script;
    EXPECT_TRUE(editor->Save());
    EXPECT_TRUE(script.Records().empty());
    EXPECT_TRUE(zuvtest::ReadBytes(doc) == "x" + bytes); // megabytes: not printed
}

// The document holds the bytes read before the write, the file those after it: the save
// asks, however soon after the load the file was looked at.
TEST(ChangedWhileRead, IsAskedAboutAtSave) {
    zuvtest::ScopedConfigHome configHome;
    zuvtest::ScopedStateHome stateHome;
    zuvtest::TempDir dir;
    const std::string doc = dir.File("big.txt");
    std::string bytes;
    for (int i = 0; bytes.size() < (std::size_t{3} << 20); ++i) {
        bytes += "line " + std::to_string(i) + "\r\n";
    }
    zuvtest::WriteBytes(doc, bytes);
    WriteWhileRead other(doc);
    std::unique_ptr<ZuvEditor> editor;
    {
        ScopedSystemCallFaults faults(other);
        editor = std::make_unique<ZuvEditor>(zuvtest::ListOf({doc}));
    }
    ASSERT_TRUE(other.Done());
    ASSERT_EQ(editor->View()->GetLines()->Strings(0), "line 0");
    const std::string onDisk = zuvtest::ReadBytes(doc);
    ASSERT_EQ(onDisk[0], 'Z');
    editor->View()->Form()->ViewEdit->SendScintilla(QsciScintillaBase::SCI_ADDTEXT, 1, "x");
    DialogScript script;
    script.Question(kOverwriteQuestion, DialogScript::Reply::No);
    EXPECT_FALSE(editor->Save());
    EXPECT_EQ(script.Records(), std::vector<std::string>{"question"});
    EXPECT_EQ(zuvtest::ReadBytes(doc), onDisk);
}

} // namespace
