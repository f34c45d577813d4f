// Start-up, the load and save pipelines and long-path expansion of the controller.
#include "app/ZuvEditor.h"
#include "Fixtures.h"
#include "GuiTestSupport.h"
#include "tests/support/CaseName.h"
#include "tests/support/LineList.h"
#include "tests/support/TempDir.h"
#include "ui/ZuvView.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using zuvtest::DocumentBytes;
using zuvtest::kAsciiLine;
using zuvtest::kSjisLine;

// The path, or "(新規ファイル)" for a new document, follows the two spaces.
constexpr char kTitlePrefix[] = "Z.U.V.Editorちゃん  ";

class EditorTest : public ::testing::Test {
protected:
    std::unique_ptr<ZuvEditor> Start(std::initializer_list<const char*> arguments = {}) {
        // The arguments stand for a command line: the editor opens its file from the list as it is
        // built.
        return std::make_unique<ZuvEditor>(zuvtest::ListOf({arguments.begin(), arguments.end()}));
    }
    static TZuvViewForm& Form(const ZuvEditor& editor) { return *editor.View()->Form(); }
    static TStringList Text(const ZuvEditor& editor) {
        // The view's lines are converted according to its LineCode, so every code is compared
        // against the same Shift_JIS constants. For example, an EUC file is checked against
        // kSjisLine.
        return zuvtest::AsSjis(*editor.View()->GetLines(), editor.View()->LineCode());
    }
    // Types a character, as a user edit that sets the modified flag.
    static void Edit(ZuvEditor& editor) {
        // The "x" goes in at the caret, which is at the start of a freshly opened document. That
        // is why the saved target below begins with "x".
        Form(editor).ViewEdit->SendScintilla(QsciScintillaBase::SCI_ADDTEXT, 1, "x");
    }

    zuvtest::ScopedConfigHome configHome;
    zuvtest::TempDir dir;
};

TEST_F(EditorTest, StartsWithoutArgumentAsEmptyNewDocument) {
    const auto editor = Start();
    // A new document defaults to SJIS with CR LF, and the third status field is empty.
    EXPECT_EQ(Form(*editor).Caption(), std::string(kTitlePrefix) + "(新規ファイル)");
    EXPECT_EQ(Form(*editor).StatusText(0), "SJIS");
    EXPECT_EQ(Form(*editor).StatusText(1), "CR LF");
    EXPECT_EQ(Form(*editor).StatusText(2), "");
    EXPECT_FALSE(editor->View()->IsModified());
    EXPECT_TRUE(Form(*editor).isVisible());
    EXPECT_EQ(editor->FileName(), "");
    EXPECT_EQ(Text(*editor).Count(), 0);
}

TEST_F(EditorTest, StartsWithMissingFileAsNewDocumentAndSaysSo) {
    const std::string missing = dir.File("missing.txt");
    zuvtest::DialogScript script;
    // The missing file is told of once. After that the editor carries on as if it had started
    // without arguments.
    script.Told(zuvtest::OpenFailure(missing, zuvtest::SystemReason(ENOENT)));
    const auto editor = Start({missing.c_str()});
    EXPECT_EQ(script.Records(), std::vector<std::string>{"told"});
    EXPECT_EQ(Form(*editor).Caption(), std::string(kTitlePrefix) + "(新規ファイル)");
    EXPECT_EQ(editor->FileName(), "");
    EXPECT_EQ(Form(*editor).StatusText(0), "SJIS");
    EXPECT_EQ(Text(*editor).Count(), 0);
}

TEST_F(EditorTest, OnlyTheFirstArgumentIsOpened) {
    const std::string first = dir.File("first.txt");
    const std::string second = dir.File("second.txt");
    zuvtest::WriteBytes(first, "first\n");
    zuvtest::WriteBytes(second, "second\n");
    // The second argument is ignored. Only first.txt is read and named.
    const auto editor = Start({first.c_str(), second.c_str()});
    EXPECT_EQ(editor->FileName(), first);
    EXPECT_EQ(Text(*editor), zuvtest::ListOf({"first"}));
}

struct CodeCase {
    const char* name;
    KanjiCode code;
    NewlineType type;
    const char* codeName;
    const char* typeName;
    friend void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.name; }
};

// These nine cases cover each pairing of the three kanji codes with the three line ends.
constexpr CodeCase kCodeCases[] = {
    {"SjisCrLf", KanjiCode::SJIS, NewlineType::CR_LF, "SJIS", "CR LF"},
    {"SjisLf", KanjiCode::SJIS, NewlineType::LF, "SJIS", "LF"},
    {"SjisCr", KanjiCode::SJIS, NewlineType::CR, "SJIS", "CR"},
    {"JisCrLf", KanjiCode::JIS, NewlineType::CR_LF, "JIS", "CR LF"},
    {"JisLf", KanjiCode::JIS, NewlineType::LF, "JIS", "LF"},
    {"JisCr", KanjiCode::JIS, NewlineType::CR, "JIS", "CR"},
    {"EucCrLf", KanjiCode::EUC, NewlineType::CR_LF, "EUC", "CR LF"},
    {"EucLf", KanjiCode::EUC, NewlineType::LF, "EUC", "LF"},
    {"EucCr", KanjiCode::EUC, NewlineType::CR, "EUC", "CR"},
};

class EditorCodeTest : public EditorTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(EditorCodeTest, StartsWithFileInItsDetectedCodes) {
    const CodeCase& c = GetParam();
    // The non-ASCII file name also checks that the caption shows such a path as it was given.
    const std::string path = dir.File("日本語.txt");
    zuvtest::WriteBytes(path, DocumentBytes(c.code, c.type));
    const auto editor = Start({path.c_str()});
    EXPECT_EQ(editor->FileName(), path);
    EXPECT_EQ(Form(*editor).Caption(), kTitlePrefix + path);
    EXPECT_EQ(Form(*editor).StatusText(0), c.codeName);
    EXPECT_EQ(Form(*editor).StatusText(1), c.typeName);
    EXPECT_EQ(editor->GetKanjiCode(), c.code);
    EXPECT_EQ(editor->GetNewlineType(), c.type);
    EXPECT_EQ(Text(*editor), zuvtest::ListOf({kAsciiLine, kSjisLine}));
    EXPECT_FALSE(editor->View()->IsModified());
}

TEST_P(EditorCodeTest, SaveFileWritesInTheGivenCodesAndKeepsTheState) {
    const CodeCase& c = GetParam();
    const std::string source = dir.File("source.txt");
    const std::string target = dir.File("target.txt");
    zuvtest::WriteBytes(source, DocumentBytes(KanjiCode::SJIS, NewlineType::CR_LF));
    const auto editor = Start({source.c_str()});
    Edit(*editor);
    // The source is SJIS/CR LF, and the target takes the case's codes.
    ASSERT_TRUE(editor->SaveFile(target, c.code, c.type));
    EXPECT_EQ(zuvtest::ReadBytes(target), "x" + DocumentBytes(c.code, c.type));
    // The callers do the bookkeeping, not the pipeline.
    EXPECT_EQ(editor->FileName(), source);
    EXPECT_EQ(editor->GetKanjiCode(), KanjiCode::SJIS);
    EXPECT_EQ(editor->GetNewlineType(), NewlineType::CR_LF);
    EXPECT_TRUE(editor->View()->IsModified());
}

INSTANTIATE_TEST_SUITE_P(AllCodes, EditorCodeTest, ::testing::ValuesIn(kCodeCases),
                         zuvtest::CaseName());

TEST_F(EditorTest, LoadFileDetectsFromTheFirstDecidingLineAndConvertsAllLines) {
    std::string bytes;
    for (int i = 0; i < 9; ++i) {
        bytes += "ascii line\n";
    }
    bytes += std::string(zuvtest::kEucLine) + "\n" + zuvtest::kEucLine + "\n";
    const std::string path = dir.File("late.txt");
    zuvtest::WriteBytes(path, bytes);
    const auto editor = Start();
    ASSERT_TRUE(editor->LoadFile(path, KanjiCode::UNKNOWN));
    const TStringList text = Text(*editor);
    ASSERT_EQ(text.Count(), 11);
    EXPECT_EQ(text.Strings(0), "ascii line");
    EXPECT_EQ(text.Strings(9), kSjisLine);
    EXPECT_EQ(text.Strings(10), kSjisLine);
    EXPECT_EQ(editor->GetKanjiCode(), KanjiCode::EUC);
    EXPECT_EQ(editor->GetNewlineType(), NewlineType::LF);
    // LoadFile leaves the file name and the flag to its callers.
    EXPECT_EQ(editor->FileName(), "");
}

// Lines of ASCII longer than what a read takes at once.
std::string LongAsciiHead() {
    std::string head;
    // The loop stops at the first size of at least 2 MB (2 << 20 bytes).
    while (head.size() < (std::size_t{2} << 20)) {
        head += "ascii line\n";
    }
    return head;
}

struct DetectedCase {
    const char* name;
    std::string bytes;
    KanjiCode code;
    const char* codeName;
    friend void PrintTo(const DetectedCase& c, std::ostream* os) { *os << c.name; }
};

// A file that starts to look like UTF-8 is read as UTF-8 with the rest checked on the way;
// one that turns out otherwise is read again in the code detected from its first line.
const DetectedCase kDetectedCases[] = {
    {"Utf8Kana", "abc\n\xe6\x97\xa5\xe6\x9c\xac\n", KanjiCode::UTF8, "UTF-8"},
    {"Utf8WithAByteOrderMark", "\xef\xbb\xbf\xe3\x81\x82\r\n", KanjiCode::UTF8, "UTF-8"},
    {"Utf8KanaBeforeJisEscapes", "\xe3\x81\x82\n" + std::string(zuvtest::kJisLine) + "\n",
     KanjiCode::UTF8, "UTF-8"},
    // ア in UTF-8 is a kanji and a half-width katakana in Shift_JIS.
    {"SjisAfterAKanaValidAsUtf8", "\xe3\x82\xa2\n" + LongAsciiHead() + zuvtest::kSjisLine + "\n",
     KanjiCode::SJIS, "SJIS"},
    {"SjisAfterALongAsciiHead", LongAsciiHead() + zuvtest::kSjisLine + "\n", KanjiCode::SJIS,
     "SJIS"},
    {"JisAfterALongAsciiHead", LongAsciiHead() + zuvtest::kJisLine + "\n", KanjiCode::JIS, "JIS"},
    {"TwoByteUtf8Only", "caf\xc3\xa9\n", KanjiCode::UTF8, "UTF-8"},
};

class DetectedCodeTest : public EditorTest, public ::testing::WithParamInterface<DetectedCase> {};

// The same bytes are opened twice: once with the code stated to LoadFile, and once by detection at
// start-up. The texts and codes must match.
TEST_P(DetectedCodeTest, OpensAsWithTheCodeStated) {
    const DetectedCase& c = GetParam();
    const std::string path = dir.File("doc.txt");
    zuvtest::WriteBytes(path, c.bytes);
    const auto stated = Start();
    ASSERT_TRUE(stated->LoadFile(path, c.code));
    const auto editor = Start({path.c_str()});
    EXPECT_EQ(Form(*editor).StatusText(0), c.codeName);
    EXPECT_EQ(editor->GetKanjiCode(), c.code);
    EXPECT_EQ(Text(*editor), Text(*stated));
    EXPECT_FALSE(editor->View()->IsModified());
}

INSTANTIATE_TEST_SUITE_P(Files, DetectedCodeTest, ::testing::ValuesIn(kDetectedCases),
                         zuvtest::CaseName());

// A file with NUL in it is asked about; declined, the editor stays with a new document.
TEST_F(EditorTest, AsksBeforeOpeningAFileThatIsNoText) {
    const std::string path = dir.File("program");
    // The length of 14 is given explicitly, because the embedded NUL bytes would otherwise end the
    // string early.
    const std::string bytes("\x7f"
                            "ELF\x02\x01\x01\0\0\0\n\x82\xa0\n",
                            14);
    zuvtest::WriteBytes(path, bytes);
    {
        // This scope closes the declining editor and its script before the second start is made
        // with "Yes".
        zuvtest::DialogScript script;
        script.Question("テキストファイルじゃないみたいだよ。\n開く？",
                        zuvtest::DialogScript::Reply::No);
        const auto editor = Start({path.c_str()});
        EXPECT_TRUE(script.AllStepsRun());
        EXPECT_TRUE(script.Unexpected().empty());
        EXPECT_EQ(editor->FileName(), "");
        EXPECT_EQ(Text(*editor).Count(), 0);
    }
    zuvtest::DialogScript script;
    script.Question("テキストファイルじゃないみたいだよ。\n開く？",
                    zuvtest::DialogScript::Reply::Yes);
    const auto editor = Start({path.c_str()});
    EXPECT_TRUE(script.AllStepsRun());
    EXPECT_EQ(editor->FileName(), path);
    // Saving the accepted file unchanged must write back exactly the bytes that were read.
    Form(*editor).MainMenu_File_Save->trigger();
    EXPECT_TRUE(script.Unexpected().empty());
    EXPECT_EQ(zuvtest::ReadBytes(path), bytes) << "opened and saved, every byte kept";
}

TEST_F(EditorTest, RefusesUtf16ForNow) {
    const std::string path = dir.File("u16.txt");
    // The length of 8 is needed here too, because of the NUL bytes.
    zuvtest::WriteBytes(path, std::string("\xff\xfe\xe5\x65\r\0\n\0", 8));
    zuvtest::DialogScript script;
    script.Told(zuvtest::OpenFailure(path, "UTF-16のファイルにはまだ対応してないよ"));
    const auto editor = Start({path.c_str()});
    EXPECT_TRUE(script.AllStepsRun());
    EXPECT_EQ(editor->FileName(), "");
}

TEST_F(EditorTest, LoadFileWithStatedCodeIgnoresTheContent) {
    const std::string path = dir.File("euc.txt");
    zuvtest::WriteBytes(path, DocumentBytes(KanjiCode::EUC, NewlineType::LF));
    const auto editor = Start();
    // Stated as SJIS, the EUC bytes are kept as they are, so the line equals kEucLine. Stated as
    // EUC, the same bytes convert to kSjisLine.
    ASSERT_TRUE(editor->LoadFile(path, KanjiCode::SJIS));
    EXPECT_EQ(Text(*editor), zuvtest::ListOf({kAsciiLine, zuvtest::kEucLine}));
    EXPECT_EQ(editor->GetKanjiCode(), KanjiCode::SJIS);
    ASSERT_TRUE(editor->LoadFile(path, KanjiCode::EUC));
    EXPECT_EQ(Text(*editor), zuvtest::ListOf({kAsciiLine, kSjisLine}));
    EXPECT_EQ(editor->GetKanjiCode(), KanjiCode::EUC);
}

TEST_F(EditorTest, UndecidedFilesReadAsSjisAndKeepThePreviousNewlineWithoutLineEnds) {
    const std::string ascii = dir.File("ascii.txt");
    const std::string empty = dir.File("empty.txt");
    const std::string lf = dir.File("lf.txt");
    zuvtest::WriteBytes(ascii, "no line end");
    zuvtest::WriteBytes(empty, "");
    zuvtest::WriteBytes(lf, DocumentBytes(KanjiCode::JIS, NewlineType::LF));
    // A file with no line end and nothing but ASCII decides nothing, so the defaults SJIS and CR
    // LF apply.
    const auto editor = Start({ascii.c_str()});
    EXPECT_EQ(editor->GetKanjiCode(), KanjiCode::SJIS);
    EXPECT_EQ(editor->GetNewlineType(), NewlineType::CR_LF);
    EXPECT_EQ(Text(*editor), zuvtest::ListOf({"no line end"}));
    ASSERT_TRUE(editor->LoadFile(lf, KanjiCode::UNKNOWN));
    // After the LF file, the empty file leaves the code at SJIS but keeps LF from the previous
    // load.
    ASSERT_TRUE(editor->LoadFile(empty, KanjiCode::UNKNOWN));
    EXPECT_EQ(editor->GetKanjiCode(), KanjiCode::SJIS);
    EXPECT_EQ(editor->GetNewlineType(), NewlineType::LF);
    EXPECT_EQ(Text(*editor).Count(), 0);
}

TEST_F(EditorTest, ReadFailureLeavesTheOpenDocumentUntouched) {
    const std::string path = dir.File("open.txt");
    zuvtest::WriteBytes(path, DocumentBytes(KanjiCode::EUC, NewlineType::CR));
    const auto editor = Start({path.c_str()});
    Edit(*editor);
    const TStringList before = Text(*editor);
    const std::string title = Form(*editor).Caption();
    // Each case is a file that cannot be read: a missing file, and the test folder itself as a
    // directory.
    for (const std::string& unreadable : {dir.File("missing.txt"), dir.Path().string()}) {
        EXPECT_FALSE(editor->LoadFile(unreadable, KanjiCode::UNKNOWN)) << unreadable;
        // UpdateStatus recomputes the caption and status bar from the editor's state, so the
        // caption check also catches state that a failed load changed.
        editor->UpdateStatus();
        EXPECT_EQ(Text(*editor), before);
        EXPECT_TRUE(editor->View()->IsModified());
        EXPECT_EQ(editor->FileName(), path);
        EXPECT_EQ(editor->GetKanjiCode(), KanjiCode::EUC);
        EXPECT_EQ(editor->GetNewlineType(), NewlineType::CR);
        EXPECT_EQ(Form(*editor).Caption(), title);
    }
}

TEST_F(EditorTest, WriteFailureReturnsFalseAndKeepsTheTarget) {
    const auto editor = Start();
    editor->View()->SetLines(zuvtest::ListOf({"text"}));
    EXPECT_FALSE(
        editor->SaveFile(dir.File("no/such/folder.txt"), KanjiCode::SJIS, NewlineType::LF));
    // Saving over a directory must fail and leave the directory in place.
    EXPECT_FALSE(editor->SaveFile(dir.Path().string(), KanjiCode::EUC, NewlineType::LF));
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path()));
}

TEST_F(EditorTest, SavedFileReadsBackToTheSameLines) {
    const auto editor = Start();
    // These lines include an empty line, a tab and a line of pure ASCII. Each must survive a save
    // and a detected load in all three codes.
    const TStringList lines = zuvtest::ListOf({kSjisLine, "", "\x81\x60 tab\tend", kAsciiLine});
    editor->View()->SetLines(lines);
    const std::string path = dir.File("round.txt");
    for (KanjiCode code : {KanjiCode::SJIS, KanjiCode::JIS, KanjiCode::EUC}) {
        ASSERT_TRUE(editor->SaveFile(path, code, NewlineType::CR));
        ASSERT_TRUE(editor->LoadFile(path, KanjiCode::UNKNOWN));
        EXPECT_EQ(Text(*editor), lines);
        EXPECT_EQ(editor->GetKanjiCode(), code);
        EXPECT_EQ(editor->GetNewlineType(), NewlineType::CR);
    }
}

TEST_F(EditorTest, ExpandLongPathKeepsExistingPathsAndRelativeForm) {
    std::filesystem::create_directories(dir.Path() / "sub");
    const std::string file = dir.File("sub/a.txt");
    zuvtest::WriteBytes(file, "");
    // For existing files, missing files and "/", the path comes back exactly as given.
    EXPECT_EQ(ZuvEditor::ExpandLongPath(file), file);
    EXPECT_EQ(ZuvEditor::ExpandLongPath(dir.File("sub/missing.txt")), dir.File("sub/missing.txt"));
    EXPECT_EQ(ZuvEditor::ExpandLongPath("/"), "/");

    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    // Relative forms, including a doubled slash, are not made absolute or normalised.
    EXPECT_EQ(ZuvEditor::ExpandLongPath("sub/a.txt"), "sub/a.txt");
    EXPECT_EQ(ZuvEditor::ExpandLongPath("a.txt"), "a.txt");
    EXPECT_EQ(ZuvEditor::ExpandLongPath("sub//a.txt"), "sub//a.txt");
    // EXPECT failures do not end the test, so this line always restores the working directory.
    std::filesystem::current_path(previous);
}

TEST_F(EditorTest, ExpandLongPathPrefersTheGivenNameOfAHardLink) {
    const std::string original = dir.File("original.txt");
    const std::string link = dir.File("link.txt");
    zuvtest::WriteBytes(original, "");
    ASSERT_EQ(::link(original.c_str(), link.c_str()), 0);
    // Both names of one file come back as given, not swapped for the other name.
    EXPECT_EQ(ZuvEditor::ExpandLongPath(link), link);
    EXPECT_EQ(ZuvEditor::ExpandLongPath(original), original);
}

} // namespace
