// A file that cannot be opened or saved is told of once, in the editor's own box with "うん"
// only, with the system's reason; the document, its file and its state stay as they were.
#include "Fixtures.h"
#include "GuiTestSupport.h"
#include "app/ZuvEditor.h"
#include "platform/FileDescriptor.h"
#include "platform/SystemCalls.h"
#include "tests/support/CaseName.h"
#include "tests/support/LineList.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TempDir.h"
#include "ui/ZuvView.h"

#include <QApplication>
#include <QClipboard>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace {

using zuvtest::DocumentBytes;
using zuvtest::SystemReason;

constexpr char kSaveQuestion[] = "更新されてるよ。\n保存する？";
constexpr char kDefaultsQuestion[] = "今のウインドウサイズとフォントを\nデフォルトとして保存する？";
constexpr char kNotARegularFile[] = "普通のファイルじゃないよ";
constexpr char kLineTooLong[] = "1行が長すぎて表示できないよ（64MBまで）";
// Bytes of UTF-8 in the longest line a document may have.
constexpr off_t kLongestLine = off_t{64} << 20;

// Fails the calls of the kinds given that name a path starting with prefix (any path when it
// is empty) and those on descriptors, with an error number or by running out of memory.
class FailCalls : public SystemCallFaults {
public:
    static constexpr int kNoMemory = -1;

    FailCalls(std::vector<SystemCall> failing, int errorNumber, std::string prefix = "")
        : calls(std::move(failing)), error(errorNumber), under(std::move(prefix)) {}

    int Before(SystemCall made, const char* path, std::size_t&) override {
        if (std::find(calls.begin(), calls.end(), made) == calls.end()) {
            return 0;
        }
        if (path != nullptr && !std::string_view(path).starts_with(under)) {
            return 0;
        }
        if (error == kNoMemory) {
            throw std::bad_alloc();
        }
        return error;
    }

private:
    std::vector<SystemCall> calls;
    int error;
    std::string under;
};

// doc.txt, in EUC with CR line ends, open and edited.
class ToldFailureTest : public ::testing::Test {
protected:
    void SetUp() override {
        zuvtest::WriteBytes(doc, kDocBytes);
        editor = std::make_unique<ZuvEditor>(zuvtest::ListOf({doc.c_str()}));
        Form().ViewEdit->SendScintilla(QsciScintillaBase::SCI_ADDTEXT, 1, "x");
        before = *editor->View()->GetLines();
        title = Form().Caption();
    }

    TZuvViewForm& Form() const { return *editor->View()->Form(); }

    void ExpectDocumentUnchanged() const {
        EXPECT_EQ(*editor->View()->GetLines(), before);
        EXPECT_TRUE(editor->View()->IsModified());
        EXPECT_EQ(editor->FileName(), doc);
        EXPECT_EQ(editor->GetKanjiCode(), KanjiCode::EUC);
        EXPECT_EQ(editor->GetNewlineType(), NewlineType::CR);
        EXPECT_EQ(Form().Caption(), title);
        EXPECT_EQ(zuvtest::ReadBytes(doc), kDocBytes);
    }

    // The file names in the test folder.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    const std::string kDocBytes = DocumentBytes(KanjiCode::EUC, NewlineType::CR);
    zuvtest::ScopedConfigHome configHome;
    zuvtest::ScopedStateHome stateHome;
    zuvtest::TempDir dir;
    const std::string doc = dir.File("doc.txt");
    std::unique_ptr<ZuvEditor> editor;
    TStringList before;
    std::string title;
};

struct OpenCase {
    const char* name;
    // Makes the file to open in the folder and gives its path.
    std::function<std::string(const zuvtest::TempDir&)> make;
    std::vector<SystemCall> failing; // none: the file itself fails
    int error;
    std::string reason;
    friend void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }
};

std::string OtherFile(const zuvtest::TempDir& dir) {
    const std::string path = dir.File("other.txt");
    zuvtest::WriteBytes(path, DocumentBytes(KanjiCode::JIS, NewlineType::LF));
    return path;
}

class OpenFailureTest : public ToldFailureTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenFailureTest, IsToldOnceAndKeepsTheDocument) {
    const OpenCase& c = GetParam();
    const std::string path = c.make(dir);
    FailCalls faults(c.failing, c.error, path);
    const ScopedSystemCallFaults installed(faults);
    zuvtest::DialogScript script;
    script.Question(kSaveQuestion, zuvtest::DialogScript::Reply::No)
        .Told(zuvtest::OpenFailure(path, c.reason));
    zuvtest::DropFiles(Form().ViewEdit->viewport(), {path});
    EXPECT_EQ(script.Records(), (std::vector<std::string>{"question", "told"}));
    EXPECT_TRUE(script.Unexpected().empty()) << script.Unexpected().front();
    ExpectDocumentUnchanged();
}

// A sparse file of one line of NUL bytes, one byte longer than a line may be.
std::string OverlongLine(const zuvtest::TempDir& dir) {
    const std::string path = dir.File("long.txt");
    zuvtest::WriteBytes(path, "");
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(kLongestLine + 1));
    return path;
}

INSTANTIATE_TEST_SUITE_P(
    Opens, OpenFailureTest,
    ::testing::Values(
        OpenCase{"Missing",
                 [](const zuvtest::TempDir& d) { return d.File("missing.txt"); },
                 {},
                 0,
                 SystemReason(ENOENT)},
        OpenCase{"NoPermission", OtherFile, {SystemCall::Open}, EACCES, SystemReason(EACCES)},
        OpenCase{"Directory",
                 [](const zuvtest::TempDir& d) {
                     std::filesystem::create_directory(d.File("folder"));
                     return d.File("folder");
                 },
                 {},
                 0,
                 SystemReason(EISDIR)},
        // Endless: read, it filled the disk before anything showed.
        OpenCase{"Device",
                 [](const zuvtest::TempDir&) { return std::string("/dev/zero"); },
                 {},
                 0,
                 kNotARegularFile},
        OpenCase{"ReadError", OtherFile, {SystemCall::Read}, EIO, SystemReason(EIO)},
        OpenCase{"OutOfMemory",
                 OtherFile,
                 {SystemCall::Read},
                 FailCalls::kNoMemory,
                 SystemReason(ENOMEM)},
        // Painted, it asked for gigabytes and ended the editor.
        OpenCase{"LineTooLong", OverlongLine, {}, 0, kLineTooLong}),
    zuvtest::CaseName());

// A line of the longest length still opens.
TEST_F(ToldFailureTest, LineOfTheLongestLengthOpens) {
    const std::string path = dir.File("long.txt");
    // Text: a line of NUL bytes would be asked about as no text.
    zuvtest::WriteBytes(path, std::string(static_cast<std::size_t>(kLongestLine), 'a'));
    EXPECT_TRUE(editor->LoadFile(path, KanjiCode::UNKNOWN));
    EXPECT_EQ(editor->View()->GetLines()->Count(), 1);
}

// A pipe is read until its writer closes it, while the window waits with "キャンセル": the
// text becomes a new document, not saved and with no file name, so that a save does not write
// into the pipe. A wait cancelled, for a writer that never closes or for none at all (opened
// as usual, it held the window until a writer came), tells nothing and keeps the document.
struct PipeCase {
    const char* name;
    bool writer;       // one holds the pipe open when the editor opens it
    bool writerCloses; // it writes the lines and closes the pipe while the window waits
    friend void PrintTo(const PipeCase& c, std::ostream* os) { *os << c.name; }
};

class PipeTest : public ToldFailureTest, public ::testing::WithParamInterface<PipeCase> {};

// After the pipe's path, as the window shows it while nothing came yet.
constexpr char kPipeWait[] = "\nを、パイプから読み込み中で～す（0KB）";

TEST_P(PipeTest, IsReadInTheBackgroundOrCancelled) {
    const PipeCase& c = GetParam();
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    FileDescriptor writer;
    if (c.writer) {
        // A writer opens without waiting only while someone reads.
        const FileDescriptor holder(sys::Open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
        writer = FileDescriptor(sys::Open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
        ASSERT_TRUE(writer.IsOpen());
    }
    // The wait stays up until the copy has ended: it is answered once, then let be.
    std::vector<std::string> seen;
    zuvtest::ModalDriver driver;
    driver.Otherwise([&](QWidget* dialog) {
        const std::string text = zuvtest::DialogText(dialog);
        if (text == kSaveQuestion) {
            seen.emplace_back("question");
            zuvtest::ClickButton(dialog, "ううん");
        } else if (text == fifo + kPipeWait && (seen.empty() || seen.back() != "wait")) {
            seen.emplace_back("wait");
            if (c.writerCloses) {
                EXPECT_EQ(sys::Write(writer.Get(), "first\nsecond\n", 13), 13);
                writer.Close();
            } else {
                EXPECT_TRUE(zuvtest::ClickButton(dialog, "キャンセル"));
            }
        } else if (text != fifo + kPipeWait) {
            seen.push_back(text);
            dialog->close();
        }
    });
    zuvtest::DropFiles(Form().ViewEdit->viewport(), {fifo});
    EXPECT_EQ(seen, (std::vector<std::string>{"question", "wait"}));
    if (!c.writerCloses) {
        ExpectDocumentUnchanged();
        return;
    }
    EXPECT_EQ(*editor->View()->GetLines(), zuvtest::ListOf({"first", "second"}));
    EXPECT_EQ(editor->FileName(), "");
    EXPECT_TRUE(editor->View()->IsModified());
    EXPECT_EQ(editor->GetNewlineType(), NewlineType::LF);
}

INSTANTIATE_TEST_SUITE_P(Pipes, PipeTest,
                         ::testing::Values(PipeCase{"WriterWritesAndCloses", true, true},
                                           PipeCase{"WriterNeverCloses", true, false},
                                           PipeCase{"NoWriter", false, false}),
                         zuvtest::CaseName());

// A paste that would make a line longer than the control lays out is told, and changes nothing.
TEST_F(ToldFailureTest, PasteMakingALineTooLongIsToldAndChangesNothing) {
    const std::string path = dir.File("long.txt");
    zuvtest::WriteBytes(path, std::string(static_cast<std::size_t>(kLongestLine) - 2, 'a'));
    ASSERT_TRUE(editor->LoadFile(path, KanjiCode::UNKNOWN));
    editor->View()->SetModified(false);
    // At the end of the line, before the line end the control holds after it.
    Form().ViewEdit->SendScintilla(QsciScintillaBase::SCI_GOTOPOS,
                                   static_cast<unsigned long>(kLongestLine - 2));
    QApplication::clipboard()->setText(QStringLiteral("xyz"));
    zuvtest::DialogScript script;
    script.Told("1行が長すぎて表示できなくなっちゃうよ（64MBまで）。\n変更しなかったよ。");
    Form().MainMenu_Edit_Paste->trigger();
    EXPECT_EQ(script.Records(), std::vector<std::string>{"told"});
    EXPECT_EQ(Form().ViewEdit->SendScintilla(QsciScintillaBase::SCI_GETLENGTH),
              static_cast<long>(kLongestLine - 1));
    EXPECT_FALSE(editor->View()->IsModified());
}

struct SaveCase {
    const char* name;
    bool saveAs; // into locked/new.txt, else over doc.txt
    std::vector<SystemCall> failing;
    const char* failingUnder; // a file or folder of the test folder; "" for all of it
    int error;
    friend void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }
};

class SaveFailureTest : public ToldFailureTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveFailureTest, IsToldOnceAndKeepsTheDocumentAndTheFile) {
    const SaveCase& c = GetParam();
    std::filesystem::create_directory(dir.File("locked"));
    const std::string target = c.saveAs ? dir.File("locked/new.txt") : doc;
    const std::vector<std::string> files = Files();
    FailCalls faults(c.failing, c.error,
                     c.failingUnder[0] ? dir.File(c.failingUnder) : dir.Path().string());
    const ScopedSystemCallFaults installed(faults);
    zuvtest::DialogScript script;
    if (c.saveAs) {
        script.File(target).Codes("EUC", "CR");
    }
    script.Told(zuvtest::SaveFailure(target, SystemReason(c.error)));
    (c.saveAs ? Form().MainMenu_File_SaveAs : Form().MainMenu_File_Save)->trigger();
    EXPECT_EQ(script.Records().back(), "told");
    EXPECT_TRUE(script.AllStepsRun());
    EXPECT_TRUE(script.Unexpected().empty()) << script.Unexpected().front();
    ExpectDocumentUnchanged();
    EXPECT_EQ(Files(), files);
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("locked")));
}

// Every call that makes, names or renames a file fails as in a folder that is not the user's.
const std::vector<SystemCall> kMakingFiles = {
    SystemCall::Open,  SystemCall::OpenAnonymous, SystemCall::Link,  SystemCall::Rename,
    SystemCall::Mkdir, SystemCall::Access,        SystemCall::Unlink};

INSTANTIATE_TEST_SUITE_P(
    Saves, SaveFailureTest,
    ::testing::Values(
        SaveCase{"OverAFileInAFolderNotWritable", false, kMakingFiles, "", EACCES},
        SaveCase{"AsIntoAFolderNotWritable", true, kMakingFiles, "locked", EACCES},
        SaveCase{"DiskFull", false, {SystemCall::Write, SystemCall::Fallocate}, "", ENOSPC}),
    zuvtest::CaseName());

// Where the Japanese locale is installed, the system's reason comes in Japanese.
TEST_F(ToldFailureTest, ReasonIsInTheUsersLanguage) {
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "ja_JP.UTF-8")) {
        GTEST_SKIP() << "no ja_JP.UTF-8 locale (locale -a)";
    }
    {
        FailCalls faults({SystemCall::Write}, EACCES);
        const ScopedSystemCallFaults installed(faults);
        zuvtest::DialogScript script;
        script.Told(zuvtest::SaveFailure(doc, "許可がありません"));
        Form().MainMenu_File_Save->trigger();
        EXPECT_EQ(script.Records(), std::vector<std::string>{"told"});
    }
    std::setlocale(LC_ALL, previous.c_str());
    ExpectDocumentUnchanged();
}

} // namespace

// Settings that cannot be stored (here the settings file is a folder) are told once, with the
// reason; asking again tells nothing more, and the document stays as it was.
TEST_F(ToldFailureTest, SettingsThatCannotBeStoredAreToldOnce) {
    const std::string hive = (configHome.Path() / "zuvedit" / "user.reg").string();
    std::filesystem::remove(hive);
    std::filesystem::create_directories(hive);
    zuvtest::DialogScript script;
    script.Question(kDefaultsQuestion, zuvtest::DialogScript::Reply::Yes)
        .Told("設定を保存できなかったよ。\n（" + hive + ": " + SystemReason(EISDIR) + "）")
        .Question(kDefaultsQuestion, zuvtest::DialogScript::Reply::Yes);
    editor->SaveDefaults();
    editor->SaveDefaults();
    EXPECT_EQ(script.Records(), (std::vector<std::string>{"question", "told", "question"}));
    EXPECT_TRUE(script.Unexpected().empty()) << script.Unexpected().front();
    EXPECT_TRUE(std::filesystem::is_directory(hive));
    ExpectDocumentUnchanged();
}
