/*
 * Checks the built zuvconv end to end: each test writes bytes into a fresh temporary folder, runs
 * the program through the shell with one argument string, and compares its exit status, standard
 * output, standard error and any written file with exact bytes. Parameterised suites cover
 * conversion between codes and line ends, files refused as no text, usage errors, same-code round
 * trips, UTF-8 round trips of EUC's JIS X 0212 characters and the 〓 warnings. Plain tests cover
 * --guess, failures to read or write, --help, --version and --strict. The byte constants are
 * shared by several suites, so changing one changes many expectations.
 */
#include "tests/support/BuildPaths.h"
#include "tests/support/CaseName.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

using zuvtest::ReadBytes;
using zuvtest::TempDir;
using zuvtest::WriteBytes;

namespace {

// Filled by Zuvconv below: status is the exit status, or -1 when the shell did not exit normally;
// out and err are the captured bytes.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs this build's zuvconv with the given arguments through the shell.
Outcome Zuvconv(const TempDir& dir, const std::string& args, const std::string& stdinFile = "") {
    // args is pasted into the command unquoted, so the shell splits it into words and a test can
    // pass several options in one string, while paths are put in single quotes. Standard input
    // defaults to /dev/null, so a run that reads it gets end of file at once instead of waiting on
    // the terminal.
    const std::string bin = zuvtest::BinDir() + "/zuvconv";
    const std::string command = "cd '" + dir.Path().string() + "' && '" + bin + "' " + args +
                                " < '" + (stdinFile.empty() ? "/dev/null" : stdinFile) +
                                "' > stdout.out 2> stderr.out";
    // On POSIX std::system gives a wait status, decoded with the same macros as waitpid's.
    const int raw = std::system(command.c_str());
    Outcome run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadBytes(dir.File("stdout.out")),
                ReadBytes(dir.File("stderr.out"))};
    // The capture files sit in the test's own folder; removing them after reading leaves the
    // folder holding only what the test and zuvconv wrote.
    std::filesystem::remove(dir.File("stdout.out"));
    std::filesystem::remove(dir.File("stderr.out"));
    return run;
}

// kSjisText, kEucText and kJisText hold one text in three codes with different line ends:
// Shift_JIS with CR LF, EUC with LF and JIS with CR, as the Converting cases that map one onto
// another require.
const std::string kSjisText = "a\x82\xA0\r\n\xB1\r\n";
const std::string kEucText = "a\xA4\xA2\n\x8E\xB1\n";
const std::string kJisText = "a\x1B$B$\"\x1B(J\r\x0E\x31\x0F\r";
// The same text in UTF-8, with kanji: "aあ漢", "ｱ".
const std::string kUtf8Text = "a\xE3\x81\x82\xE6\xBC\xA2\r\n\xEF\xBD\xB1\r\n";
// kSjisKanji is the Shift_JIS form of kUtf8Text, as the sjis to utf-8 and utf-8 to sjis cases
// require.
const std::string kSjisKanji = "a\x82\xA0\x8A\xBF\r\n\xB1\r\n";
// Prefixed to kUtf8Text, or written alone, in the --bom cases and the guessing test.
const std::string kBom = "\xEF\xBB\xBF";

// One conversion: input is written to in.txt, args are the options before the input name, and
// output is the exact expected bytes. PrintTo makes gtest show the case name rather than the raw
// bytes when it prints a parameter.
struct ConvertCase {
    const char* name;
    std::string input;
    std::string args;
    std::string output;
    friend void PrintTo(const ConvertCase& c, std::ostream* os) { *os << c.name; }
};

class Converting : public testing::TestWithParam<ConvertCase> {};

// Each case runs twice, once from a named file to standard output and once from standard input,
// named -, to -o out.txt. Both runs must give the same bytes, and the second must print nothing.
TEST_P(Converting, WritesStandardOutputAndFiles) {
    TempDir dir;
    WriteBytes(dir.File("in.txt"), GetParam().input);
    const Outcome toStdout = Zuvconv(dir, GetParam().args + " in.txt");
    EXPECT_EQ(toStdout.status, 0) << toStdout.err;
    EXPECT_EQ(toStdout.out, GetParam().output);
    const Outcome fromStdin = Zuvconv(dir, GetParam().args + " -o out.txt -", dir.File("in.txt"));
    EXPECT_EQ(fromStdin.status, 0) << fromStdin.err;
    EXPECT_EQ(fromStdin.out, "");
    EXPECT_EQ(ReadBytes(dir.File("out.txt")), GetParam().output);
}

// With no --to the target is Shift_JIS: kEucText comes out as Shift_JIS bytes and kUtf8Text as
// kSjisKanji. Code names are matched regardless of case, and utf8 and utf-8 both name UTF-8, as
// the mixed spellings in args show. CaseName builds each instance's test name.
INSTANTIATE_TEST_SUITE_P(
    Options, Converting,
    testing::Values(
        ConvertCase{"sjis to euc", kSjisText, "--to euc --newline lf", kEucText},
        ConvertCase{"names in capitals", kSjisText, "--to EUC --newline LF --from SJIS", kEucText},
        ConvertCase{"defaults keep the line end", kEucText, "", "a\x82\xA0\n\xB1\n"},
        ConvertCase{"euc to sjis with CR LF", kEucText, "--newline crlf", kSjisText},
        ConvertCase{"sjis to jis with CR", kSjisText, "--to jis --newline cr", kJisText},
        ConvertCase{"jis to sjis keeping CR", kJisText, "--to sjis --newline keep",
                    "a\x82\xA0\r\xB1\r"},
        // half-width katakana designated by ESC ( I, as other tools write them
        ConvertCase{"jis katakana designated to sjis", "\x1B(I1234\x1B(B\n", "--from jis --to sjis",
                    "\xB1\xB2\xB3\xB4\n"},
        ConvertCase{"detected jis katakana designated to euc", "\x1B(I1\x1B(B\n\x1B(I2\n3\n",
                    "--to euc", "\x8E\xB1\n\x8E\xB2\n\x8E\xB3\n"},
        // a stated code wins over the content
        ConvertCase{"stated code wins", kEucText, "--from sjis --to sjis", kEucText},
        // no line end: CR LF, and the last line gets one too
        ConvertCase{"no line end", "abc", "", "abc\r\n"},
        ConvertCase{"empty input", "", "--to jis", ""},
        ConvertCase{"sjis to utf-8", kSjisKanji, "--to utf8", kUtf8Text},
        ConvertCase{"utf-8 to sjis", kUtf8Text, "--from utf-8", kSjisKanji},
        ConvertCase{"detected utf-8 to euc", kUtf8Text, "--to euc --newline lf",
                    "a\xA4\xA2\xB4\xC1\n\x8E\xB1\n"},
        ConvertCase{"euc to utf-8", "a\xA4\xA2\xB4\xC1\r\n\x8E\xB1\r\n", "--to UTF-8", kUtf8Text},
        ConvertCase{"jis to utf-8", kJisText, "--to Utf8 --newline crlf",
                    "a\xE3\x81\x82\r\n\xEF\xBD\xB1\r\n"},
        ConvertCase{"utf-8 to jis", kUtf8Text, "--to jis --newline cr",
                    "a\x1B$B$\"4A\x1B(J\r\x0E\x31\x0F\r"},
        // The byte order mark is no text: dropped, and written only when asked for.
        ConvertCase{"a byte order mark read is dropped", kBom + kUtf8Text, "", kSjisKanji},
        ConvertCase{"utf-8 without --bom has none", kBom + kUtf8Text, "--to utf8", kUtf8Text},
        ConvertCase{"--bom writes one into utf-8", kSjisKanji, "--to utf8 --bom", kBom + kUtf8Text},
        ConvertCase{"--bom keeps the one read", kBom + kUtf8Text, "--bom --to utf-8",
                    kBom + kUtf8Text},
        ConvertCase{"--bom writes none into sjis", kUtf8Text, "--bom", kSjisKanji},
        ConvertCase{"--bom into an empty utf-8 file", "", "--bom --to utf8", kBom}),
    zuvtest::CaseName());

// One --guess run prints a line per file in argument order, giving the code and the last line end
// found. euc.txt ends with LF and then CR, so CR is reported. ASCII alone with no line end gives
// UNKNOWN for both fields, and bom.txt shows that the byte order mark before plain ASCII is enough
// for UTF-8.
TEST(Guessing, PrintsCodeAndLastLineEnd) {
    TempDir dir;
    WriteBytes(dir.File("euc.txt"), "x\n\xA4\xA2\r");
    WriteBytes(dir.File("ascii.txt"), "plain");
    WriteBytes(dir.File("jis.txt"), kJisText);
    WriteBytes(dir.File("utf8.txt"), kUtf8Text);
    WriteBytes(dir.File("bom.txt"), kBom + "abc\n");
    // Valid two-byte UTF-8 that neither Shift_JIS nor EUC can read.
    WriteBytes(dir.File("kana.txt"), "\xC3\xBD\xC4\x80\n");
    // A Shift_JIS line after valid UTF-8 makes the file Shift_JIS.
    WriteBytes(dir.File("mixed.txt"), "\xE3\x81\x82\n\x82\xA0\n");
    const Outcome run =
        Zuvconv(dir, "--guess euc.txt ascii.txt jis.txt utf8.txt bom.txt kana.txt mixed.txt");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "euc.txt: EUC CR\nascii.txt: UNKNOWN UNKNOWN\njis.txt: JIS CR\n"
                       "utf8.txt: UTF-8 CR LF\nbom.txt: UTF-8 LF\nkana.txt: UTF-8 LF\n"
                       "mixed.txt: SJIS LF\n");
}

// Binary and UTF-16 files are reported with no line-end field, and be.txt, which has no byte order
// mark, is named UTF-16BE from its bytes alone. The ELF literal is split after \x7f because the
// hex escape would otherwise take in the hex digit E, and the explicit length keeps the embedded
// NULs.
TEST(Guessing, TellsWhatIsNoTextAndUtf16) {
    TempDir dir;
    WriteBytes(dir.File("elf"), std::string("\x7f"
                                            "ELF\x02\x01\x01\0\0\0",
                                            10));
    WriteBytes(dir.File("le.txt"), std::string("\xff\xfe\xe5\x65\r\0\n\0", 8));
    WriteBytes(dir.File("be.txt"), std::string("\0a\0\n\0b\0\n", 8));
    const Outcome run = Zuvconv(dir, "--guess elf le.txt be.txt");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "elf: BINARY\nle.txt: UTF-16LE\nbe.txt: UTF-16BE\n");
}

// reason is the exact text expected after "zuvconv: in: " on standard error.
struct RefusalCase {
    const char* name;
    std::string bytes;
    std::string args;
    std::string reason;
    friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

class NotText : public testing::TestWithParam<RefusalCase> {};

// Refused without a word written, whatever code is stated; --force converts it as read.
TEST_P(NotText, IsRefusedUnlessForced) {
    // The refused run must exit 1 and create no out.txt; the forced run must exit 0 and create it,
    // though its bytes are not compared.
    TempDir dir;
    WriteBytes(dir.File("in"), GetParam().bytes);
    const Outcome run = Zuvconv(dir, GetParam().args + " -o out.txt in");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "zuvconv: in: " + GetParam().reason + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.txt")));
    const Outcome forced = Zuvconv(dir, GetParam().args + " --force -o out.txt in");
    EXPECT_EQ(forced.status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.File("out.txt")));
}

// NUL positions count from 0 across the whole file. In the ELF header the first NUL is the eighth
// byte, so it is byte 7. In the second case it follows eight bytes spread over two lines, so it is
// byte 8, not a place within the third line.
INSTANTIATE_TEST_SUITE_P(
    Files, NotText,
    testing::Values(RefusalCase{"elf",
                                std::string("\x7f"
                                            "ELF\x02\x01\x01\0\0\0",
                                            10),
                                "--to euc", "not a text file (NUL at byte 7)"},
                    RefusalCase{"nul on a later line", std::string("a\r\nb\r\n\x82\xa0\0", 9),
                                "--from sjis --to euc", "not a text file (NUL at byte 8)"},
                    RefusalCase{"control bytes", "\x1f\x8b\x08\x08\x12\x34\x56\x78", "--to utf8",
                                "not a text file (control bytes from byte 0)"},
                    RefusalCase{"utf-16", std::string("\xff\xfe\xe5\x65\r\0\n\0", 8), "--to utf8",
                                "UTF-16 text, which zuvconv does not convert yet"}),
    zuvtest::CaseName());

// A missing file costs exit status 1 and a message with the system's error text, but the files
// after it are still guessed.
TEST(Guessing, ReportsUnreadableInputAndGoesOn) {
    TempDir dir;
    WriteBytes(dir.File("a.txt"), "\x82\xA0\r\n");
    const Outcome run = Zuvconv(dir, "--guess none.txt a.txt");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "a.txt: SJIS CR LF\n");
    EXPECT_EQ(run.err, "zuvconv: none.txt: No such file or directory\n");
}

// An input that cannot be opened must leave no output file behind.
TEST(Failing, UnreadableInputCreatesNoOutput) {
    TempDir dir;
    const Outcome run = Zuvconv(dir, "-o out.txt none.txt");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "zuvconv: none.txt: No such file or directory\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.txt")));
}

// Each message starts with the output's name. /dev/full makes every write fail with no space left,
// so an error that shows only on writing is reported too.
TEST(Failing, UnwritableOutputIsReported) {
    TempDir dir;
    WriteBytes(dir.File("in.txt"), "a\n");
    const Outcome run = Zuvconv(dir, "-o missing/out.txt in.txt");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "zuvconv: missing/out.txt: No such file or directory\n");
    const Outcome full = Zuvconv(dir, "-o /dev/full in.txt");
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "zuvconv: /dev/full: No space left on device\n");
}

// There is no expected text: each case only has to end in a usage error.
struct UsageCase {
    const char* name;
    const char* args;
    friend void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }
};

class UsageErrors : public testing::TestWithParam<UsageCase> {};

// a.txt exists, so each failure can come only from the arguments. A usage error exits 2, prints
// nothing on standard output and shows the usage on standard error.
TEST_P(UsageErrors, ExitTwoWithUsageOnStandardError) {
    TempDir dir;
    WriteBytes(dir.File("a.txt"), "a\n");
    const Outcome run = Zuvconv(dir, GetParam().args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("usage: zuvconv"), std::string::npos) << run.err;
}

// --guess accepts none of --to, --bom or --strict and needs at least one input, while without it a
// second input is refused.
INSTANTIATE_TEST_SUITE_P(Arguments, UsageErrors,
                         testing::Values(UsageCase{"unknown option", "--bogus a.txt"},
                                         UsageCase{"auto as target", "--to auto a.txt"},
                                         UsageCase{"unknown source code", "--from utf16 a.txt"},
                                         UsageCase{"guess with bom", "--guess --bom a.txt"},
                                         UsageCase{"target without value", "--to"},
                                         UsageCase{"unknown line end", "--newline crlf2 a.txt"},
                                         UsageCase{"output without value", "-o"},
                                         UsageCase{"two inputs", "a.txt a.txt"},
                                         UsageCase{"guess without input", "--guess"},
                                         UsageCase{"guess with target", "--guess --to euc a.txt"},
                                         UsageCase{"unknown short option", "-x"},
                                         UsageCase{"guess with strict", "--guess --strict a.txt"}),
                         zuvtest::CaseName());

// rfind from position 0 matches only at the start, so the usage must be the very first text. The
// other checks pin phrases of the help, among them the 〓 wording.
TEST(Help, PrintsUsageOnStandardOutput) {
    TempDir dir;
    const Outcome run = Zuvconv(dir, "--help");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind("usage: zuvconv", 0), 0u);
    EXPECT_NE(run.out.find("--guess INPUT..."), std::string::npos);
    EXPECT_NE(run.out.find("--strict"), std::string::npos);
    EXPECT_NE(run.out.find("--to sjis|jis|euc|utf8"), std::string::npos);
    EXPECT_NE(run.out.find("--bom"), std::string::npos);
    EXPECT_NE(run.out.find("characters have no CODE form, written as 〓"), std::string::npos);
}

// With other options too it only prints the version: nothing is converted.
TEST(Version, PrintsTheProjectsVersion) {
    TempDir dir;
    WriteBytes(dir.File("a.txt"), "\x82\xA0\n");
    for (const char* args : {"--version", "--to euc --version -o b.txt a.txt"}) {
        const Outcome run = Zuvconv(dir, args);
        EXPECT_EQ(run.status, 0) << args;
        EXPECT_EQ(run.out, "zuvconv " ZUV_VERSION "\n") << args;
        EXPECT_EQ(run.err, "") << args;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("b.txt")));
}

// EUC with a JIS X 0212 character before ASCII, a NEC-selected row and an invalid byte;
// JIS with other tools' escape sequences.
const std::string kEucKept = "abc\na\x8F\xB0\xA1"
                             "3\n\xF9\xA1\n\x80"
                             "A\n\xA4\xA2\n";
// kEucKept and kJisKept must come back byte for byte when the source and target codes match.
// kEucKept also feeds the warning and --strict tests, where its invalid byte and JIS X 0212
// character become 〓.
const std::string kJisKept = "\x1B$B$\"\x1B(B\r\n\x1B$@$$\x1B(J\r\nabc\r\n";

// There is no expected output field: the input itself is what must come back.
struct SameCodeCase {
    const char* name;
    std::string input;
    std::string args;
    friend void PrintTo(const SameCodeCase& c, std::ostream* os) { *os << c.name; }
};

class SameCode : public testing::TestWithParam<SameCodeCase> {};

// Standard error must stay empty as well, so a same-code run gives no 〓 warning even for
// kEucKept's invalid byte.
TEST_P(SameCode, GivesTheBytesBack) {
    TempDir dir;
    WriteBytes(dir.File("in.txt"), GetParam().input);
    const Outcome run = Zuvconv(dir, GetParam().args + " -o out.txt in.txt");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadBytes(dir.File("out.txt")), GetParam().input);
}

// The sjis case states only --from because Shift_JIS is the default target.
INSTANTIATE_TEST_SUITE_P(
    Codes, SameCode,
    testing::Values(SameCodeCase{"euc", kEucKept, "--from euc --to euc"},
                    SameCodeCase{"jis", kJisKept, "--from jis --to jis"},
                    SameCodeCase{"detected jis", kJisKept, "--to jis"},
                    // kanji mode across a line end, over rows 89-92 and
                    // an invalid byte; katakana designated by ESC ( I
                    SameCodeCase{"jis row 89 across a line end", "\x1B$By!\n$\"\x1B(B\n",
                                 "--from jis --to jis"},
                    SameCodeCase{"jis invalid byte across a line end",
                                 "a\x1B$B$\"\n|~\x80\x1B(Bb\n\n", "--to jis"},
                    SameCodeCase{"jis katakana designated", "\x1B(I12\n34\x1B(B\n\x1B(I5\x1B(B\n",
                                 "--from jis --to jis"},
                    SameCodeCase{"sjis", "\xED\x40\x80\xF0\x40\n", "--from sjis"},
                    // invalid bytes, characters Shift_JIS cannot hold, the other wave dash
                    SameCodeCase{"utf-8", "\xE3\x80\x9C\xC3\xA9\xF0\x9F\x98\x80\r\n\x82\xA0\r\n",
                                 "--from utf8 --to utf8 --newline crlf"},
                    SameCodeCase{"utf-8 with its mark", kBom + kUtf8Text, "--to utf8 --bom"}),
    zuvtest::CaseName());

// EUC with JIS X 0212 characters (丂, ò) beside kana, and the same in UTF-8.
const std::string kEucX0212 = "\xA4\xB3\xA4\xF3\x8F\xB0\xA1\n\x8F\xAB\xD2 a\n";
// kUtf8X0212 must match the file the UTF-8 run writes byte for byte, and that file is the input to
// the run back.
const std::string kUtf8X0212 = "\xE3\x81\x93\xE3\x82\x93\xE4\xB8\x82\n\xC3\xB2 a\n";

struct ThroughCase {
    const char* name;
    std::string there; // the arguments that convert into UTF-8
    std::string back;  // and back into EUC
    friend void PrintTo(const ThroughCase& c, std::ostream* os) { *os << c.name; }
};

class ThroughUtf8 : public testing::TestWithParam<ThroughCase> {};

// EUC to UTF-8 and back must give kEucX0212 unchanged with no warnings, so its JIS X 0212
// characters map both ways, whether the codes are stated or detected and with --strict too.
TEST_P(ThroughUtf8, EucComesBackWithItsJisX0212Characters) {
    TempDir dir;
    WriteBytes(dir.File("in.txt"), kEucX0212);
    const Outcome there = Zuvconv(dir, GetParam().there + " -o utf8.txt in.txt");
    EXPECT_EQ(there.status, 0);
    EXPECT_EQ(there.err, "");
    EXPECT_EQ(ReadBytes(dir.File("utf8.txt")), kUtf8X0212);
    const Outcome back = Zuvconv(dir, GetParam().back + " -o euc.txt utf8.txt");
    EXPECT_EQ(back.status, 0);
    EXPECT_EQ(back.err, "");
    EXPECT_EQ(ReadBytes(dir.File("euc.txt")), kEucX0212);
}

// --strict counts the 〓 before it writes, a line at a time.
INSTANTIATE_TEST_SUITE_P(Codes, ThroughUtf8,
                         testing::Values(ThroughCase{"stated", "--from euc --to utf8",
                                                     "--from utf8 --to euc"},
                                         ThroughCase{"detected", "--to utf8", "--to euc"},
                                         ThroughCase{"strict", "--strict --from euc --to utf8",
                                                     "--strict --from utf8 --to euc"}),
                         zuvtest::CaseName());

// warnings is the whole expected standard error: one line per input line and kind of loss, with a
// line number counted from 1 and singular or plural wording by count.
struct GetaCase {
    const char* name;
    std::string input;
    std::string args;
    std::string output;
    std::string warnings;
    friend void PrintTo(const GetaCase& c, std::ostream* os) { *os << c.name; }
};

class GetaWarnings : public testing::TestWithParam<GetaCase> {};

// Written all the same, one warning a line, exit status 0.
TEST_P(GetaWarnings, WarnPerLineAndWrite) {
    // Output goes to standard output, so out holds only the converted bytes and err only the
    // warnings.
    TempDir dir;
    WriteBytes(dir.File("in.txt"), GetParam().input);
    const Outcome run = Zuvconv(dir, GetParam().args + " in.txt");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, GetParam().output);
    EXPECT_EQ(run.err, GetParam().warnings);
}

// Each bad byte becomes its own 〓, so the three bytes of a UTF-8 character read as EUC give three.
// Within one line the bad-byte warning comes before the no-form one, as the last case shows, and a
// line that loses nothing gives no warning.
INSTANTIATE_TEST_SUITE_P(
    Codes, GetaWarnings,
    testing::Values(
        // IBM extension kanji (髙 FB FC), a user-defined character, an invalid byte
        GetaCase{"sjis to euc",
                 "a\n\xFB\xFC\xF0\x40\n\x80"
                 "b\n",
                 "--from sjis --to euc --newline lf",
                 "a\n\xA2\xAE\xA2\xAE\n\xA2\xAE"
                 "b\n",
                 "zuvconv: in.txt:2: 2 characters have no EUC form, written as 〓\n"
                 "zuvconv: in.txt:3: 1 byte is not valid SJIS, written as 〓\n"},
        GetaCase{"sjis to jis", "\xED\x40\n", "--from sjis --to jis --newline lf",
                 "\x1B$B\"\x2E\x1B(J\n",
                 "zuvconv: in.txt:1: 1 character has no JIS form, written as 〓\n"},
        // JIS X 0212 has no Shift_JIS form; the ASCII after it stays
        GetaCase{"euc to sjis", kEucKept, "--from euc --to sjis --newline lf",
                 "abc\na\x81\xAC"
                 "3\n\xED\x40\n\x81\xAC"
                 "A\n\x82\xA0\n",
                 "zuvconv: in.txt:2: 1 character has no SJIS form, written as 〓\n"
                 "zuvconv: in.txt:4: 1 byte is not valid EUC, written as 〓\n"},
        // into JIS the NEC-selected row read from EUC is a 〓 too
        GetaCase{"euc to jis", kEucKept, "--from euc --to jis --newline lf",
                 "abc\na\x1B$B\"\x2E\x1B(B3\n\x1B$B\"\x2E\x1B(J\n"
                 "\x1B$B\"\x2E\x1B(BA\n\x1B$B$\"\x1B(J\n",
                 "zuvconv: in.txt:2: 1 character has no JIS form, written as 〓\n"
                 "zuvconv: in.txt:3: 1 character has no JIS form, written as 〓\n"
                 "zuvconv: in.txt:4: 1 byte is not valid EUC, written as 〓\n"},
        // é, 😀 and 한 have no Shift_JIS code; the wave dash's other form has one
        GetaCase{"utf-8 to sjis", "\xE3\x80\x9C\n\xC3\xA9\xF0\x9F\x98\x80\n\xED\x95\x9C\n",
                 "--from utf8 --to sjis", "\x81\x60\n\x81\xAC\x81\xAC\n\x81\xAC\n",
                 "zuvconv: in.txt:2: 2 characters have no SJIS form, written as 〓\n"
                 "zuvconv: in.txt:3: 1 character has no SJIS form, written as 〓\n"},
        GetaCase{"utf-8 to euc", "\xE9\xAB\x99\n", "--to euc", "\xA2\xAE\n",
                 "zuvconv: in.txt:1: 1 character has no EUC form, written as 〓\n"},
        // 丂 and ò are JIS X 0212 characters, which only EUC holds
        GetaCase{"utf-8 jis x 0212 to euc", "\xE4\xB8\x82 \xC3\xB2\n", "--to euc",
                 "\x8F\xB0\xA1 \x8F\xAB\xD2\n", ""},
        GetaCase{"utf-8 jis x 0212 to sjis", "\xE4\xB8\x82 \xC3\xB2\n", "--to sjis",
                 "\x81\xAC \x81\xAC\n",
                 "zuvconv: in.txt:1: 2 characters have no SJIS form, written as 〓\n"},
        GetaCase{"utf-8 jis x 0212 to jis", "\xE4\xB8\x82 \xC3\xB2\n", "--to jis",
                 "\x1B$B\"\x2E\x1B(B \x1B$B\"\x2E\x1B(J\n",
                 "zuvconv: in.txt:1: 2 characters have no JIS form, written as 〓\n"},
        // JIS X 0212 is written as the character it is; an invalid byte is a 〓
        GetaCase{"euc to utf-8", "a\x8F\xB0\xA1\n\x80\n", "--from euc --to utf8",
                 "a\xE4\xB8\x82\n\xE3\x80\x93\n",
                 "zuvconv: in.txt:2: 1 byte is not valid EUC, written as 〓\n"},
        // the bytes of あ in UTF-8 start no EUC character
        GetaCase{"utf-8 read as euc", "\xE3\x81\x82\n", "--from euc --to utf8",
                 "\xE3\x80\x93\xE3\x80\x93\xE3\x80\x93\n",
                 "zuvconv: in.txt:1: 3 bytes are not valid EUC, written as 〓\n"},
        GetaCase{"jis with eight-bit bytes", "a\xB1\n", "--from jis --to sjis", "a\x81\xAC\n",
                 "zuvconv: in.txt:1: 1 byte is not valid JIS, written as 〓\n"},
        // 髙 has no EUC form; a byte of no character and a lead byte that the line end cuts
        // off are bad
        GetaCase{"both in one line", "\xFB\xFC\x80\x82\n", "--from sjis --to euc",
                 "\xA2\xAE\xA2\xAE\xA2\xAE\n",
                 "zuvconv: in.txt:1: 2 bytes are not valid SJIS, written as 〓\n"
                 "zuvconv: in.txt:1: 1 character has no EUC form, written as 〓\n"}),
    zuvtest::CaseName());

// Warnings for standard input use - as the file name, followed by the line number as usual.
TEST(GetaWarnings, StandardInputIsNamedDash) {
    TempDir dir;
    WriteBytes(dir.File("in.txt"), "\xFA\x40\n");
    const Outcome run = Zuvconv(dir, "--to euc -", dir.File("in.txt"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "zuvconv: -:1: 1 character has no EUC form, written as 〓\n");
}

// --strict still prints the warning but exits 1 and writes no out.txt. Without -o it writes
// nothing to standard output, and an output file that already exists keeps its old bytes.
TEST(Strict, WritesNothingAndFails) {
    TempDir dir;
    WriteBytes(dir.File("in.txt"), "a\n\xFA\x40\n");
    const Outcome toFile = Zuvconv(dir, "--strict --to euc -o out.txt in.txt");
    EXPECT_EQ(toFile.status, 1);
    EXPECT_EQ(toFile.err, "zuvconv: in.txt:2: 1 character has no EUC form, written as 〓\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.txt")));
    const Outcome toStdout = Zuvconv(dir, "--strict --to jis in.txt");
    EXPECT_EQ(toStdout.status, 1);
    EXPECT_EQ(toStdout.out, "");
    // An existing output stays as it was.
    WriteBytes(dir.File("old.txt"), "old");
    EXPECT_EQ(Zuvconv(dir, "--strict --to euc -o old.txt in.txt").status, 1);
    EXPECT_EQ(ReadBytes(dir.File("old.txt")), "old");
}

TEST(Strict, RefusesUtf8ThatShiftJisCannotHold) {
    TempDir dir;
    WriteBytes(dir.File("in.txt"), "\xE3\x81\x82\n\xF0\x9F\x98\x80\n");
    const Outcome run = Zuvconv(dir, "--strict --to euc -o out.txt in.txt");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "zuvconv: in.txt:2: 1 character has no EUC form, written as 〓\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.txt")));
    const Outcome same = Zuvconv(dir, "--strict --to utf8 -o out.txt in.txt");
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(ReadBytes(dir.File("out.txt")), "\xE3\x81\x82\n\xF0\x9F\x98\x80\n");
}

// --strict refuses bytes that are invalid in the stated source, as well as characters with no form
// in the target.
TEST(Strict, RefusesBadBytes) {
    TempDir dir;
    WriteBytes(dir.File("in.txt"), "a\n\xE3\x81\x82\n");
    const Outcome run = Zuvconv(dir, "--strict --from euc --to sjis -o out.txt in.txt");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "zuvconv: in.txt:2: 3 bytes are not valid EUC, written as 〓\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.txt")));
}

// A same-code strict run passes even with kEucKept's invalid byte, which matches the silent
// same-code round trip. A conversion in which every character has a form exits 0 too.
TEST(Strict, WritesWhenEveryCharacterHasAForm) {
    TempDir dir;
    WriteBytes(dir.File("in.txt"), kEucKept);
    const Outcome same = Zuvconv(dir, "--strict --from euc --to euc -o out.txt in.txt");
    EXPECT_EQ(same.status, 0);
    EXPECT_EQ(same.err, "");
    EXPECT_EQ(ReadBytes(dir.File("out.txt")), kEucKept);
    WriteBytes(dir.File("sjis.txt"), "a\x82\xA0\n");
    const Outcome other = Zuvconv(dir, "--strict --to jis --newline lf sjis.txt");
    EXPECT_EQ(other.status, 0);
    EXPECT_EQ(other.out, "a\x1B$B$\"\x1B(J\n");
}

} // namespace
