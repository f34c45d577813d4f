// The editor never damages a file: opened and saved in its code, unchanged lines keep their
// bytes; a save that would write 〓 for characters the code cannot hold asks first.
#include "GuiTestSupport.h"
#include "app/ZuvEditor.h"
#include "platform/TRegistry.h"
#include "tests/codec/Hex.h"
#include "tests/support/LineList.h"
#include "tests/support/TempDir.h"
#include "ui/ZuvView.h"

#include <QApplication>
#include <QClipboard>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

namespace {

using zuvtest::Hex;
using Reply = zuvtest::DialogScript::Reply;

// Lines in hexadecimal, each followed by CR LF.
std::string File(std::initializer_list<const char*> lines) {
    std::string bytes;
    for (const char* line : lines) {
        bytes += Hex(line) + "\r\n";
    }
    return bytes;
}

class NeverDamaged : public ::testing::Test {
protected:
    std::unique_ptr<ZuvEditor> Open(const std::string& bytes) {
        zuvtest::WriteBytes(dir.File("doc.txt"), bytes);
        const std::string path = dir.File("doc.txt");
        return std::make_unique<ZuvEditor>(zuvtest::ListOf({path.c_str()}));
    }
    static TZuvViewForm& Form(const ZuvEditor& editor) { return *editor.View()->Form(); }
    // Types text at the start of a line, as the user would.
    static void TypeAt(ZuvEditor& editor, int line, const char* utf8) {
        TScintillaEdit& edit = *Form(editor).ViewEdit;
        edit.SendScintilla(QsciScintillaBase::SCI_GOTOLINE, static_cast<unsigned long>(line));
        edit.SendScintilla(QsciScintillaBase::SCI_ADDTEXT, std::strlen(utf8), utf8);
    }
    static void DeleteLine(ZuvEditor& editor, int line) {
        TScintillaEdit& edit = *Form(editor).ViewEdit;
        edit.SendScintilla(QsciScintillaBase::SCI_GOTOLINE, static_cast<unsigned long>(line));
        edit.SendScintilla(QsciScintillaBase::SCI_LINEDELETE);
    }
    std::string Saved() const { return zuvtest::ReadBytes(dir.File("doc.txt")); }

    zuvtest::ScopedConfigHome configHome;
    zuvtest::TempDir dir;
};

// EUC: a JIS X 0212 character before ASCII, a NEC-selected row, an invalid byte (the first
// line decides the code).
const std::string kEuc = File({"A4 A2", "61 8F B0 A1 33", "F9 A1", "80 41", "61 62 63"});
// EUC pairs that CP932 leaves unassigned (row 9, the end of row 47) and a user-defined one;
// the hiragana of the last line tells EUC from Shift_JIS half-width katakana.
const std::string kEucUnassigned = File({"61 A9 A1 62", "F5 A1 CF D4", "A4 A2"});
// JIS of other tools: ESC ( B returns, ESC $ @, a kanji mode that runs across a line end.
const std::string kJis =
    File({"1B 24 42 24 22 1B 28 42", "1B 24 40 24 24 1B 28 4A", "61 1B 24 42 24 26",
          "24 28 1B 28 42 62", "1B 24 42 24 2A 1B 28 42"});
// JIS whose kanji mode runs across line ends over row 89, row 92 and an invalid byte, and
// half-width katakana designated by ESC ( I.
const std::string kJisAcross =
    File({"1B 24 42 24 22 1B 28 4A", "61 1B 24 42 79 21", "7C 7E 80 1B 28 42 62",
          "1B 28 49 31 32 33 34 1B 28 42", "63"});
// Shift_JIS: a duplicate code (NEC-selected IBM), an invalid byte, a user-defined character.
const std::string kSjis = File({"ED 40 61", "80 41", "F0 40", "82 A0"});
// UTF-8 with the byte order mark: the other form of the wave dash, characters Shift_JIS
// cannot hold (é, 😀), an invalid byte.
const std::string kUtf8 =
    File({"EF BB BF E3 81 82", "E3 80 9C 61", "C3 A9 F0 9F 98 80", "E3 81 61", "61 62 63"});
// UTF-8 with LF and no mark.
const std::string kUtf8Lf = Hex("E6 BC A2 0A E3 80 9C 61 0A EF BD B1 0A");
// UTF-8 with the mark: é, 😀, 한 and an invalid byte on one line, 汉.
const std::string kUtf8Wide =
    File({"EF BB BF 61", "C3 A9 F0 9F 98 80 ED 95 9C E3 81 61", "E6 B1 89"});

struct RoundTripCase {
    const char* name;
    const std::string* file;
    const char* code;
    std::string unchanged; // saved without a change
    int changedLine;
    std::string changed; // saved after "x" was typed at the start of changedLine
};

const RoundTripCase kRoundTrips[] = {
    {"Euc", &kEuc, "EUC", kEuc, 0,
     File({"78 A4 A2", "61 8F B0 A1 33", "F9 A1", "80 41", "61 62 63"})},
    {"EucTheChangedLineKeepsItsJisX0212Character", &kEuc, "EUC", kEuc, 1,
     File({"A4 A2", "78 61 8F B0 A1 33", "F9 A1", "80 41", "61 62 63"})},
    {"EucUnassignedPairs", &kEucUnassigned, "EUC", kEucUnassigned, 0,
     File({"78 61 A9 A1 62", "F5 A1 CF D4", "A4 A2"})},
    {"EucUnassignedPairsOfAnotherLine", &kEucUnassigned, "EUC", kEucUnassigned, 1,
     File({"61 A9 A1 62", "78 F5 A1 CF D4", "A4 A2"})},
    // Kanji mode that runs across a line end comes back as it was; changed, in this
    // program's form.
    {"Jis", &kJis, "JIS", kJis, 2,
     File({"1B 24 42 24 22 1B 28 42", "1B 24 40 24 24 1B 28 4A", "78 61 1B 24 42 24 26 1B 28 4A",
           "1B 24 42 24 28 1B 28 42 62", "1B 24 42 24 2A 1B 28 42"})},
    {"JisAcrossLineEnds", &kJisAcross, "JIS", kJisAcross, 3,
     File({"1B 24 42 24 22 1B 28 4A", "61 1B 24 42 79 21", "7C 7E 80 1B 28 42 62",
           "78 0E 31 32 33 34 0F", "63"})},
    {"Sjis", &kSjis, "SJIS", kSjis, 1, File({"ED 40 61", "78 80 41", "F0 40", "82 A0"})},
    // The mark is no text: a change on the first line keeps it before the line.
    {"Utf8", &kUtf8, "UTF-8", kUtf8, 0,
     File({"EF BB BF 78 E3 81 82", "E3 80 9C 61", "C3 A9 F0 9F 98 80", "E3 81 61", "61 62 63"})},
    // Changed, a line is written as its text: the wave dash keeps its form.
    {"Utf8Lf", &kUtf8Lf, "UTF-8", kUtf8Lf, 1, Hex("E6 BC A2 0A 78 E3 80 9C 61 0A EF BD B1 0A")},
    // Characters Shift_JIS has not and the invalid byte stay in the line changed.
    {"Utf8EveryCharacter", &kUtf8Wide, "UTF-8", kUtf8Wide, 1,
     File({"EF BB BF 61", "78 C3 A9 F0 9F 98 80 ED 95 9C E3 81 61", "E6 B1 89"})},
};

class RoundTrip : public NeverDamaged, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTrip, UnchangedLinesKeepTheirBytes) {
    const RoundTripCase& c = GetParam();
    const auto editor = Open(*c.file);
    EXPECT_EQ(Form(*editor).StatusText(0), c.code);
    {
        zuvtest::DialogScript script;
        Form(*editor).MainMenu_File_Save->trigger();
        EXPECT_TRUE(script.Records().empty());
    }
    EXPECT_EQ(Saved(), c.unchanged);
    TypeAt(*editor, c.changedLine, "x");
    {
        zuvtest::DialogScript script;
        Form(*editor).MainMenu_File_Save->trigger();
        EXPECT_TRUE(script.Records().empty()) << "no question: nothing becomes 〓";
    }
    EXPECT_EQ(Saved(), c.changed);
}

INSTANTIATE_TEST_SUITE_P(EveryCode, RoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(NeverDamaged, KeptLinesSurviveDeletingTheLineAboveAndItsUndo) {
    const auto editor = Open(kEuc);
    DeleteLine(*editor, 0);
    Form(*editor).MainMenu_File_Save->trigger();
    EXPECT_EQ(Saved(), File({"61 8F B0 A1 33", "F9 A1", "80 41", "61 62 63"}));
    Form(*editor).MainMenu_Edit_Undo->trigger();
    Form(*editor).MainMenu_File_Save->trigger();
    EXPECT_EQ(Saved(), kEuc);
}

// すべて置換 changes only the lines that hold a match, through the control's own insertion:
// the kept lines between two matches keep their bytes.
TEST_F(NeverDamaged, KeptLinesSurviveReplaceAllAndItsUndo) {
    const std::string euc =
        File({"A4 A2", "61 62 63", "61 8F B0 A1 33", "F9 A1", "80 41", "61 62 63"});
    const auto editor = Open(euc);
    EXPECT_EQ(Form(*editor).StatusText(0), "EUC");
    TZuvFindBar& bar = *Form(*editor).FindBar;
    bar.OpenReplace();
    bar.FindField->setText(QStringLiteral("ＡＢＣ"));
    bar.ReplaceField->setText(QStringLiteral("ｘｙ"));
    EXPECT_EQ(bar.ReplaceAll(), 2);
    Form(*editor).MainMenu_File_Save->trigger();
    EXPECT_EQ(Saved(),
              File({"A4 A2", "A3 F8 A3 F9", "61 8F B0 A1 33", "F9 A1", "80 41", "A3 F8 A3 F9"}));
    Form(*editor).MainMenu_Edit_Undo->trigger();
    Form(*editor).MainMenu_File_Save->trigger();
    EXPECT_EQ(Saved(), euc);
}

// A kept JIS line that starts in kanji mode is shifted to it where the line before it is gone.
TEST_F(NeverDamaged, KeptJisLineShiftsToItsModeAfterTheLineAboveIsDeleted) {
    const auto editor = Open(kJisAcross);
    DeleteLine(*editor, 1);
    Form(*editor).MainMenu_File_Save->trigger();
    EXPECT_EQ(Saved(), File({"1B 24 42 24 22 1B 28 4A", "1B 24 42 7C 7E 80 1B 28 42 62",
                             "1B 28 49 31 32 33 34 1B 28 42", "63"}));
    Form(*editor).MainMenu_Edit_Undo->trigger();
    Form(*editor).MainMenu_File_Save->trigger();
    EXPECT_EQ(Saved(), kJisAcross);
}

// 髙 (an IBM extension) twice on line 2 and a user-defined character on line 3.
const std::string kUnmappable = File({"61", "FB FC 82 A0 FB FC", "F0 40"});
// The same in UTF-8: the user-defined character is U+E000.
const std::string kUnmappableUtf8 = File({"61", "E9 AB 99 E3 81 82 E9 AB 99", "EE 80 80"});
// 😀 and 한 on line 2, é on line 3: no Shift_JIS form.
const std::string kWideUtf8 = File({"61", "F0 9F 98 80 E3 81 82 ED 95 9C", "C3 A9"});
// EUC: JIS X 0212 characters, 丂 twice on line 2 and 丄 on line 3, no Shift_JIS form.
const std::string kX0212 = File({"A4 A2", "8F B0 A1 61 8F B0 A1", "8F B0 A2"});
// UTF-8 with the byte order mark: 丂 and ò, which EUC holds as JIS X 0212 characters, among
// invalid bytes, two on line 2 and one on line 3.
const std::string kX0212AndInvalidUtf8 = File({"EF BB BF 61", "E4 B8 82 FF 61 FF C3 B2", "FF"});
const char kGetaQuestion[] = "3個の文字は〓になっちゃうよ（最初は2行目）。\n保存する？";

void StoreTxtSetting(const char* kanji, const char* newline) {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("Software\\BRyApp\\ZuvEditorChan", true));
    registry.WriteInteger("Count", 1);
    ASSERT_TRUE(registry.OpenKey("Extension_0", true));
    registry.WriteString("Extension", "txt");
    registry.WriteString("KanjiCode", kanji);
    registry.WriteString("NewlineType", newline);
}

struct QuestionCase {
    const char* name;
    const char* code;
    Reply reply;
    std::string written; // saved.txt, empty: not written
    const std::string* file = &kUnmappable;
    const char* opened = "SJIS"; // the code the file is read in
};

class GetaQuestion : public NeverDamaged, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(GetaQuestion, SaveAsAsksBeforeWritingGeta) {
    const QuestionCase& c = GetParam();
    const auto editor = Open(*c.file);
    TypeAt(*editor, 0, "x");
    const TStringList before = *editor->View()->GetLines();
    {
        zuvtest::DialogScript script;
        script.File(dir.File("saved.txt"));
        script.Codes(c.code, "LF");
        script.Question(kGetaQuestion, c.reply);
        Form(*editor).MainMenu_File_SaveAs->trigger();
        EXPECT_TRUE(script.AllStepsRun());
        EXPECT_TRUE(script.Unexpected().empty());
    }
    const bool yes = c.reply == Reply::Yes;
    EXPECT_EQ(std::filesystem::exists(dir.File("saved.txt")), yes);
    if (yes) {
        EXPECT_EQ(zuvtest::ReadBytes(dir.File("saved.txt")), c.written);
    }
    // No keeps the document, its name, its codes and its modified flag as they were.
    EXPECT_EQ(editor->FileName(), dir.File(yes ? "saved.txt" : "doc.txt"));
    EXPECT_EQ(Form(*editor).StatusText(0), yes ? c.code : c.opened);
    EXPECT_EQ(Form(*editor).StatusText(1), yes ? "LF" : "CR LF");
    EXPECT_EQ(editor->View()->IsModified(), !yes);
    EXPECT_EQ(*editor->View()->GetLines(), before);
    // The lines were written beside the file before the question: a refused write stays
    // dropped when the next one starts.
    ASSERT_TRUE(editor->SaveFile(dir.File("other.txt"), KanjiCode::SJIS, NewlineType::LF));
    EXPECT_EQ(std::filesystem::exists(dir.File("saved.txt")), yes);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, GetaQuestion,
    ::testing::Values(
        QuestionCase{"EucYes", "EUC", Reply::Yes, Hex("78 61 0A A2 AE A4 A2 A2 AE 0A A2 AE 0A")},
        QuestionCase{"EucNo", "EUC", Reply::No, ""},
        QuestionCase{"JisYes", "JIS", Reply::Yes,
                     Hex("78 61 0A 1B 24 42 22 2E 24 22 22 2E 1B 28 4A 0A 1B 24 42 "
                         "22 2E 1B 28 4A 0A")},
        QuestionCase{"JisCloseBox", "JIS", Reply::CloseBox, ""},
        QuestionCase{"Utf8ToEucYes", "EUC", Reply::Yes,
                     Hex("78 61 0A A2 AE A4 A2 A2 AE 0A A2 AE 0A"), &kUnmappableUtf8, "UTF-8"},
        QuestionCase{"Utf8ToJisNo", "JIS", Reply::No, "", &kUnmappableUtf8, "UTF-8"},
        // Only the invalid bytes are 〓: no pair of a document read from EUC.
        QuestionCase{"Utf8X0212AndInvalidBytesToEucYes", "EUC", Reply::Yes,
                     Hex("78 61 0A 8F B0 A1 A2 AE 61 A2 AE 8F AB D2 0A A2 AE 0A"),
                     &kX0212AndInvalidUtf8, "UTF-8"},
        QuestionCase{"Utf8ToSjisYes", "SJIS", Reply::Yes,
                     Hex("78 61 0A 81 AC 82 A0 81 AC 0A 81 AC 0A"), &kWideUtf8, "UTF-8"},
        QuestionCase{"Utf8ToSjisNo", "SJIS", Reply::No, "", &kWideUtf8, "UTF-8"},
        QuestionCase{"EucX0212ToSjisYes", "SJIS", Reply::Yes,
                     Hex("78 82 A0 0A 81 AC 61 81 AC 0A 81 AC 0A"), &kX0212, "EUC"},
        QuestionCase{"EucX0212ToSjisNo", "SJIS", Reply::No, "", &kX0212, "EUC"},
        QuestionCase{"EucX0212ToJisYes", "JIS", Reply::Yes,
                     Hex("78 1B 24 42 24 22 1B 28 4A 0A 1B 24 42 22 2E 1B 28 42 61 1B 24 42 22 "
                         "2E 1B 28 4A 0A 1B 24 42 22 2E 1B 28 4A 0A"),
                     &kX0212, "EUC"},
        QuestionCase{"EucX0212ToJisNo", "JIS", Reply::No, "", &kX0212, "EUC"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Saving in Shift_JIS writes every character as it is: no question.
TEST_F(NeverDamaged, SjisSaveAsksNothing) {
    const auto editor = Open(kUnmappable);
    TypeAt(*editor, 0, "x");
    zuvtest::DialogScript script;
    Form(*editor).MainMenu_File_Save->trigger();
    EXPECT_TRUE(script.Records().empty());
    EXPECT_EQ(Saved(), "x" + kUnmappable);
}

// The question stands in every save: here the one that an extension setting leads to,
// before a document is replaced; refused, the new file is not opened either.
TEST_F(NeverDamaged, SaveBeforeOpeningAsksToo) {
    StoreTxtSetting("EUC", "LF");
    zuvtest::WriteBytes(dir.File("other.txt"), "other\n");
    const auto editor = Open(kUnmappable);
    TypeAt(*editor, 0, "x");
    {
        zuvtest::DialogScript script;
        script.Question("更新されてるよ。\n保存する？", Reply::Yes);
        script.Question(dir.File("doc.txt") + "\nに上書きするの？", Reply::Yes);
        script.Codes("EUC", "LF");
        script.Question(kGetaQuestion, Reply::No);
        Form(*editor).MainMenu_File_Open->trigger();
        EXPECT_TRUE(script.AllStepsRun());
        EXPECT_TRUE(script.Unexpected().empty());
    }
    EXPECT_EQ(Saved(), kUnmappable);
    EXPECT_EQ(editor->FileName(), dir.File("doc.txt"));
    EXPECT_EQ(editor->GetKanjiCode(), KanjiCode::SJIS);
    EXPECT_TRUE(editor->View()->IsModified());
}

// The byte order mark goes with the document read with it while it stays in UTF-8; saved in
// another code first, it is gone.
TEST_F(NeverDamaged, TheByteOrderMarkStaysWhileTheDocumentStaysUtf8) {
    const auto editor = Open(Hex("EF BB BF E3 81 82 0D 0A"));
    const auto saveAs = [&](const char* name, const char* code) {
        zuvtest::DialogScript script;
        script.File(dir.File(name));
        script.Codes(code, "CRLF");
        Form(*editor).MainMenu_File_SaveAs->trigger();
        EXPECT_TRUE(script.AllStepsRun()) << name;
        EXPECT_TRUE(script.Unexpected().empty()) << name;
        return zuvtest::ReadBytes(dir.File(name));
    };
    EXPECT_EQ(saveAs("a.txt", "UTF-8"), Hex("EF BB BF E3 81 82 0D 0A"));
    EXPECT_EQ(saveAs("b.txt", "SJIS"), Hex("82 A0 0D 0A"));
    EXPECT_EQ(saveAs("c.txt", "UTF-8"), Hex("E3 81 82 0D 0A"));
}

// A UTF-8 document saved in Shift_JIS writes 〓 where asked to, yet still holds what it
// showed: saved in UTF-8 again, every character is there.
TEST_F(NeverDamaged, AUtf8DocumentSavedInSjisKeepsItsCharacters) {
    const auto editor = Open(kWideUtf8);
    const auto saveAs = [&](const char* name, const char* code, bool asked) {
        zuvtest::DialogScript script;
        script.File(dir.File(name));
        script.Codes(code, "CRLF");
        if (asked) {
            script.Question(kGetaQuestion, Reply::Yes);
        }
        Form(*editor).MainMenu_File_SaveAs->trigger();
        EXPECT_TRUE(script.AllStepsRun()) << name;
        EXPECT_TRUE(script.Unexpected().empty()) << name;
        return zuvtest::ReadBytes(dir.File(name));
    };
    EXPECT_EQ(saveAs("a.txt", "SJIS", true), File({"61", "81 AC 82 A0 81 AC", "81 AC"}));
    EXPECT_EQ(saveAs("b.txt", "UTF-8", false), kWideUtf8);
}

// すべて置換 in a UTF-8 document writes the replacement as it is typed.
TEST_F(NeverDamaged, ReplacedTextInAUtf8DocumentKeepsEveryCharacter) {
    const auto editor = Open(kWideUtf8);
    TZuvFindBar& bar = *Form(*editor).FindBar;
    bar.OpenReplace();
    bar.FindField->setText(QStringLiteral("あ"));
    bar.ReplaceField->setText(QStringLiteral("한😀"));
    EXPECT_EQ(bar.ReplaceAll(), 1);
    Form(*editor).MainMenu_File_Save->trigger();
    EXPECT_EQ(Saved(), File({"61", "F0 9F 98 80 ED 95 9C F0 9F 98 80 ED 95 9C", "C3 A9"}));
}

// Saved as UTF-8, a Shift_JIS document takes what is pasted as it is.
TEST_F(NeverDamaged, ASjisDocumentSavedAsUtf8TakesEveryCharacter) {
    const auto editor = Open(File({"82 A0"}));
    {
        zuvtest::DialogScript script;
        script.File(dir.File("doc.txt"));
        script.Codes("UTF-8", "CRLF");
        Form(*editor).MainMenu_File_SaveAs->trigger();
        EXPECT_TRUE(script.AllStepsRun());
    }
    QApplication::clipboard()->setText(QStringLiteral("😀한"));
    Form(*editor).ViewEdit->PasteFromClipboard();
    Form(*editor).MainMenu_File_Save->trigger();
    EXPECT_EQ(Saved(), File({"F0 9F 98 80 ED 95 9C E3 81 82"}));
}

// A JIS X 0212 character of an EUC file (丂) is shown as itself, saved as itself in UTF-8
// without a question, and, in EUC again, as its three bytes, its line changed or not.
TEST_F(NeverDamaged, AJisX0212CharacterIsShownAndKeptInEveryCodeThatHoldsIt) {
    const auto editor = Open(File({"A4 A2", "61 8F B0 A1 33"}));
    EXPECT_EQ(Form(*editor).ViewEdit->text(1), QStringLiteral("a丂3\n"));
    const auto saveAs = [&](const char* code) {
        zuvtest::DialogScript script;
        script.File(dir.File("saved.txt"));
        script.Codes(code, "CRLF");
        Form(*editor).MainMenu_File_SaveAs->trigger();
        EXPECT_TRUE(script.AllStepsRun()) << code;
        EXPECT_TRUE(script.Unexpected().empty()) << code;
        return zuvtest::ReadBytes(dir.File("saved.txt"));
    };
    EXPECT_EQ(saveAs("UTF-8"), File({"E3 81 82", "61 E4 B8 82 33"}));
    EXPECT_EQ(saveAs("EUC"), File({"A4 A2", "61 8F B0 A1 33"}));
    TypeAt(*editor, 1, "x");
    EXPECT_EQ(saveAs("UTF-8"), File({"E3 81 82", "78 61 E4 B8 82 33"}));
    EXPECT_EQ(saveAs("EUC"), File({"A4 A2", "78 61 8F B0 A1 33"}));
}

// A UTF-8 document's JIS X 0212 characters (丂, ò) are saved in EUC as their three bytes
// without a question, and so again once a line is changed.
TEST_F(NeverDamaged, AUtf8DocumentSavedInEucKeepsItsJisX0212Characters) {
    const auto editor = Open(File({"E4 B8 82 E3 81 82", "C3 B2"}));
    EXPECT_EQ(Form(*editor).StatusText(0), "UTF-8");
    {
        zuvtest::DialogScript script;
        script.File(dir.File("doc.txt"));
        script.Codes("EUC", "CRLF");
        Form(*editor).MainMenu_File_SaveAs->trigger();
        EXPECT_TRUE(script.AllStepsRun());
        EXPECT_TRUE(script.Unexpected().empty()) << "no question: nothing becomes 〓";
    }
    EXPECT_EQ(Saved(), File({"8F B0 A1 A4 A2", "8F AB D2"}));
    TypeAt(*editor, 1, "x");
    zuvtest::DialogScript script;
    Form(*editor).MainMenu_File_Save->trigger();
    EXPECT_TRUE(script.Records().empty());
    EXPECT_EQ(Saved(), File({"8F B0 A1 A4 A2", "78 8F AB D2"}));
}

// What is typed into an EUC document is cut to CP932 as ever: a character of JIS X 0212
// typed there is 〓, and so written.
TEST_F(NeverDamaged, TypedTextInAnEucDocumentIsCutToCp932) {
    const auto editor = Open(File({"A4 A2", "61"}));
    QApplication::clipboard()->setText(QStringLiteral("丂é"));
    Form(*editor).ViewEdit->PasteFromClipboard();
    EXPECT_EQ(Form(*editor).ViewEdit->text(0), QStringLiteral("〓〓あ\n"));
    zuvtest::DialogScript script;
    Form(*editor).MainMenu_File_Save->trigger();
    EXPECT_TRUE(script.Records().empty());
    EXPECT_EQ(Saved(), File({"A2 AE A2 AE A4 A2", "61"}));
}

} // namespace
