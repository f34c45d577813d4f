// zuvconv --in-place over many files: each converted, left alone or reported, a summary at the
// end, and under kills and signals every file old or new with nothing left beside it.
#include "ZuvconvProcess.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/CaseName.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using zuvtest::Outcome;
using zuvtest::ReadBytes;
using zuvtest::RunZuvconv;
using zuvtest::TempDir;
using zuvtest::WriteBytes;

namespace {

// In the cases below, kSjis converted to EUC must equal kEuc, and kSjisGeta converted to EUC must
// equal kEucGeta, with one 〓 counted per line.
const std::string kSjis = "a\x82\xA0\r\n";
const std::string kEuc = "a\xA4\xA2\r\n";
const std::string kSjisGeta = "b\xFA\x40\r\n"; // an IBM extension kanji: no EUC form
const std::string kEucGeta = "b\xA2\xAE\r\n";

// The name a save gives a replacement of fNNN.txt for the moment before its rename:
// .fNNN.txt.zuv- and six letters or digits.
bool IsTemporaryName(std::string_view name) {
    // A match has exactly 20 characters: ".f", three digits, the mark and six letters or digits,
    // as in ".f042.txt.zuv-a1B2c3". This matches only the tree's fNNN.txt files.
    constexpr std::string_view kMark = ".txt.zuv-";
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const auto alnum = [&](char c) {
        return digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    };
    return name.size() == 2 + 3 + kMark.size() + 6 && name.starts_with(".f") &&
           std::all_of(name.begin() + 2, name.begin() + 5, digit) &&
           name.substr(5, kMark.size()) == kMark && std::all_of(name.end() - 6, name.end(), alnum);
}

// Standard output to out.txt in dir.
pid_t Start(const fs::path& dir, std::vector<std::string> args,
            const std::function<void()>& prepare = {}) {
    // Starts zuvconv in dir without waiting and returns its pid. prepare is passed on; the tree
    // tests use it to lower the descriptor limit.
    return zuvtest::StartZuvconv(dir, std::move(args), "out.txt", prepare);
}

int Wait(pid_t pid) {
    return zuvtest::WaitStatus(pid);
}

std::vector<std::string> Args(const std::string& line) {
    // Splits on whitespace, so no argument can hold a space; an empty line gives no arguments.
    std::istringstream words(line);
    std::vector<std::string> args;
    for (std::string word; words >> word;) {
        args.push_back(word);
    }
    return args;
}

// The last line of a text.
std::string LastLine(std::string text) {
    // One trailing LF is dropped first, so "a\nb\n" gives "b". A text without an LF is returned
    // whole.
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    const std::size_t start = text.rfind('\n');
    return start == std::string::npos ? text : text.substr(start + 1);
}

// One run over written files: args get "--in-place" in front and the files after them. Standard
// output must stay empty, and standard error must be messages, then summary, then an LF. after
// lists only the files that are checked.
struct BatchCase {
    const char* name;
    std::map<std::string, std::string> before; // file name -> content
    std::string args;                          // the files follow
    std::vector<std::string> files;
    int status;
    std::string messages; // standard error without the summary
    std::string summary;
    std::map<std::string, std::string> after;
    friend void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.name; }
};

class Batches : public testing::TestWithParam<BatchCase> {};

TEST_P(Batches, ConvertReportAndSummarize) {
    TempDir dir;
    for (const auto& [name, content] : GetParam().before) {
        WriteBytes(dir.File(name), content);
    }
    std::vector<std::string> args = Args("--in-place " + GetParam().args);
    args.insert(args.end(), GetParam().files.begin(), GetParam().files.end());
    const Outcome run = RunZuvconv(dir.Path(), args);
    EXPECT_EQ(run.status, GetParam().status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, GetParam().messages + GetParam().summary + "\n");
    for (const auto& [name, content] : GetParam().after) {
        EXPECT_EQ(ReadBytes(dir.File(name)), content) << name;
    }
}

// A missing file or a folder counts as failed and gives exit 1 while the rest convert. A file
// already in the target form counts as unchanged. A file named three ways is converted once.
// --strict leaves its file byte for byte and counts it failed. --newline cr turns "abc\r\n" into
// "abc\r".
INSTANTIATE_TEST_SUITE_P(
    InPlace, Batches,
    testing::Values(
        BatchCase{"converted unchanged and failed",
                  {{"s.txt", kSjis}, {"e.txt", kEuc}},
                  "--to euc",
                  {"s.txt", "none.txt", "e.txt"},
                  1,
                  "zuvconv: none.txt: No such file or directory\n",
                  "zuvconv: 1 converted, 1 unchanged, 1 failed, 0 〓 written",
                  {{"s.txt", kEuc}, {"e.txt", kEuc}}},
        BatchCase{"all converted",
                  {{"a.txt", kSjis}, {"b.txt", kSjis}, {"c.txt", kEuc}},
                  "--to sjis --newline lf -j 1",
                  {"a.txt", "b.txt", "c.txt"},
                  0,
                  "",
                  "zuvconv: 3 converted, 0 unchanged, 0 failed, 0 〓 written",
                  {{"a.txt", "a\x82\xA0\n"}, {"b.txt", "a\x82\xA0\n"}, {"c.txt", "a\x82\xA0\n"}}},
        BatchCase{"geta written and counted",
                  {{"g.txt", kSjisGeta + kSjisGeta}},
                  "--to euc",
                  {"g.txt"},
                  0,
                  "zuvconv: g.txt:1: 1 character has no EUC form, written as 〓\n"
                  "zuvconv: g.txt:2: 1 character has no EUC form, written as 〓\n",
                  "zuvconv: 1 converted, 0 unchanged, 0 failed, 2 〓 written",
                  {{"g.txt", kEucGeta + kEucGeta}}},
        BatchCase{"strict refuses one file and converts the others",
                  {{"g.txt", kSjisGeta}, {"s.txt", kSjis}},
                  "--to euc --strict",
                  {"g.txt", "s.txt"},
                  1,
                  "zuvconv: g.txt:1: 1 character has no EUC form, written as 〓\n"
                  "zuvconv: g.txt: not converted: 1 character would be written as 〓\n",
                  "zuvconv: 1 converted, 0 unchanged, 1 failed, 0 〓 written",
                  {{"g.txt", kSjisGeta}, {"s.txt", kEuc}}},
        BatchCase{"a folder fails",
                  {{"s.txt", kSjis}},
                  "--to euc",
                  {".", "s.txt"},
                  1,
                  "zuvconv: .: Is a directory\n",
                  "zuvconv: 1 converted, 0 unchanged, 1 failed, 0 〓 written",
                  {{"s.txt", kEuc}}},
        BatchCase{"a file named twice is converted once",
                  {{"s.txt", kSjis}},
                  "--to euc",
                  {"s.txt", "./s.txt", "s.txt"},
                  0,
                  "",
                  "zuvconv: 1 converted, 0 unchanged, 0 failed, 0 〓 written",
                  {{"s.txt", kEuc}}},
        // only the last line end is missing: the content differs from its end on
        BatchCase{"a line end added",
                  {{"e.txt", "a\xA4\xA2\r\nb"}},
                  "--from euc --to euc",
                  {"e.txt"},
                  0,
                  "",
                  "zuvconv: 1 converted, 0 unchanged, 0 failed, 0 〓 written",
                  {{"e.txt", "a\xA4\xA2\r\nb\r\n"}}},
        // UTF-8 both ways; one already in UTF-8 with its mark stays as it is with --bom
        BatchCase{"into and out of utf-8",
                  {{"s.txt", kSjis},
                   {"u.txt", "\xEF\xBB\xBF"
                             "a\xE3\x81\x82\r\n"},
                   {"x.txt", "\xF0\x9F\x98\x80\r\n"}},
                  "--to utf8 --bom",
                  {"s.txt", "u.txt", "x.txt"},
                  0,
                  "",
                  "zuvconv: 2 converted, 1 unchanged, 0 failed, 0 〓 written",
                  {{"s.txt", "\xEF\xBB\xBF"
                             "a\xE3\x81\x82\r\n"},
                   {"u.txt", "\xEF\xBB\xBF"
                             "a\xE3\x81\x82\r\n"},
                   {"x.txt", "\xEF\xBB\xBF\xF0\x9F\x98\x80\r\n"}}},
        // EUC holds é as a JIS X 0212 character, but no emoji
        BatchCase{"utf-8 strict into euc",
                  {{"u.txt", "a\xE3\x81\x82\r\n"}, {"x.txt", "\xE3\x81\x82\xF0\x9F\x98\x80\r\n"}},
                  "--to euc --strict",
                  {"u.txt", "x.txt"},
                  1,
                  "zuvconv: x.txt:1: 1 character has no EUC form, written as 〓\n"
                  "zuvconv: x.txt: not converted: 1 character would be written as 〓\n",
                  "zuvconv: 1 converted, 0 unchanged, 1 failed, 0 〓 written",
                  {{"u.txt", kEuc}, {"x.txt", "\xE3\x81\x82\xF0\x9F\x98\x80\r\n"}}},
        // the content is the file's first bytes
        BatchCase{"shorter content",
                  {{"e.txt", "abc\r\n"}},
                  "--newline cr",
                  {"e.txt"},
                  0,
                  "",
                  "zuvconv: 1 converted, 0 unchanged, 0 failed, 0 〓 written",
                  {{"e.txt", "abc\r"}}}),
    zuvtest::CaseName());

// Mode keeps only the permission bits (07777), so the file-type bits never differ. The inode tells
// a write in place (same) from a replacement by rename (new).
struct FileState {
    ino_t inode;
    timespec mtime;
    mode_t mode;
};

FileState StateOf(const std::string& path) {
    struct stat st {};
    // EXPECT, not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return {st.st_ino, st.st_mtim, st.st_mode & 07777};
}

// Both fields are compared, so the nanoseconds set by MakeOld count.
bool operator==(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// An old modification time, far from now.
constexpr time_t kOldTime = 1'000'000'000;

void MakeOld(const std::string& path) {
    // Sets the access time to kOldTime and the modification time to kOldTime plus 123 ns. Any
    // rewrite sets a current time, so equality shows the time was kept.
    const timespec times[2] = {{kOldTime, 0}, {kOldTime, 123}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Expected results of one in-place run on f.txt. sameInode and oldMtime say whether the inode and
// modification time survive.
struct KeepCase {
    const char* name;
    std::string content;
    std::string args;
    bool hardLinked;
    std::string after;
    bool sameInode;
    bool oldMtime;
    friend void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.name; }
};

class WhatIsKept : public testing::TestWithParam<KeepCase> {};

// The file's inode, modification time and permission bits after the batch.
TEST_P(WhatIsKept, InodeTimeAndMode) {
    TempDir dir;
    const std::string file = dir.File("f.txt");
    WriteBytes(file, GetParam().content);
    // A non-default mode, 0640, so the check after the run shows the mode was carried over and not
    // just created by default.
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    if (GetParam().hardLinked) {
        fs::create_hard_link(file, dir.File("link.txt"));
    }
    // MakeOld comes after the link is made, and the link shares the inode, so both names see the
    // old times.
    MakeOld(file);
    const FileState before = StateOf(file);
    const Outcome run = RunZuvconv(dir.Path(), Args("--in-place " + GetParam().args + " f.txt"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(file), GetParam().after);
    const FileState after = StateOf(file);
    EXPECT_EQ(after.inode == before.inode, GetParam().sameInode);
    EXPECT_EQ(after.mtime == before.mtime, GetParam().oldMtime);
    EXPECT_EQ(after.mode, 0640u);
    // A hard-linked file is written in place, so the other name must show the new bytes too.
    if (GetParam().hardLinked) {
        EXPECT_EQ(ReadBytes(dir.File("link.txt")), GetParam().after);
    }
    // Besides f.txt, the link and the out.txt and err.txt the run leaves, nothing may remain,
    // temporary files included.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
        names.insert(entry.path().filename().string());
    }
    std::set<std::string> expected = {"f.txt", "out.txt", "err.txt"};
    if (GetParam().hardLinked) {
        expected.insert("link.txt");
    }
    EXPECT_EQ(names, expected);
}

// Unchanged files keep inode and time. A converted single file gets a new inode unless
// --keep-mtime keeps its time. A hard-linked file keeps its inode and gets a new time unless
// --keep-mtime.
INSTANTIATE_TEST_SUITE_P(
    InPlace, WhatIsKept,
    testing::Values(
        KeepCase{"unchanged is not rewritten", kEuc, "--to euc", false, kEuc, true, true},
        KeepCase{"unchanged keeps a hard link", kEuc, "--to euc", true, kEuc, true, true},
        KeepCase{"converted is replaced", kSjis, "--to euc", false, kEuc, false, false},
        KeepCase{"keep mtime", kSjis, "--to euc --keep-mtime", false, kEuc, false, true},
        KeepCase{"hard linked is written in place", kSjis, "--to euc", true, kEuc, true, false},
        KeepCase{"hard linked keeps mtime", kSjis, "--to euc --keep-mtime", true, kEuc, true,
                 true}),
    zuvtest::CaseName());

// A dry run reports each file on standard output and the summary with "would" on standard error.
// It exits 1 only because none.txt is missing. Content, inode and time of every file stay as they
// were.
TEST(DryRun, ChangesNothingAndTellsWhatWouldHappen) {
    TempDir dir;
    const std::map<std::string, std::string> files = {
        {"s.txt", kSjis}, {"e.txt", "x\n\xA4\xA2\n"}, {"g.txt", kSjisGeta + kSjisGeta}};
    for (const auto& [name, content] : files) {
        WriteBytes(dir.File(name), content);
        MakeOld(dir.File(name));
    }
    std::map<std::string, FileState> before;
    for (const auto& [name, content] : files) {
        before[name] = StateOf(dir.File(name));
    }
    const Outcome run = RunZuvconv(dir.Path(), Args("--in-place --dry-run --to euc --newline lf "
                                                    "s.txt e.txt g.txt none.txt"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "s.txt: SJIS CR LF, would change, 0 〓\n"
                       "e.txt: EUC LF, unchanged, 0 〓\n"
                       "g.txt: SJIS CR LF, would change, 2 〓\n");
    EXPECT_EQ(run.err, "zuvconv: none.txt: No such file or directory\n"
                       "zuvconv: dry run: 2 would change, 1 unchanged, 1 failed, "
                       "2 〓 would be written\n");
    for (const auto& [name, content] : files) {
        EXPECT_EQ(ReadBytes(dir.File(name)), content) << name;
        const FileState after = StateOf(dir.File(name));
        EXPECT_EQ(after.inode, before[name].inode) << name;
        EXPECT_TRUE(after.mtime == before[name].mtime) << name;
    }
    // With --strict the dry run reports g.txt as refused, exits 1 and leaves it as it was.
    const Outcome strict =
        RunZuvconv(dir.Path(), Args("--in-place --dry-run --strict --to euc g.txt"));
    EXPECT_EQ(strict.status, 1);
    EXPECT_EQ(strict.out, "g.txt: SJIS CR LF, refused by --strict, 2 〓\n");
    EXPECT_EQ(ReadBytes(dir.File("g.txt")), kSjisGeta + kSjisGeta);
}

// Over a folder of mixed files, the text files are converted; a binary, a UTF-16 file and
// a European UTF-8 text that the old detection took for EUC are left byte for byte.
TEST(NotText, IsLeftAsItIsAndCountedAsSkipped) {
    TempDir dir;
    // The lengths are given because the bytes hold NULs, which would end a string built from a
    // plain literal. In elf the first NUL is at index 7, as the report says.
    const std::string elf("\x7f"
                          "ELF\x02\x01\x01\0\0\0",
                          10);
    const std::string utf16("\xff\xfe\xe5\x65\r\0\n\0", 8);
    const std::string latin = "Caf\xc3\xa9 cr\xc3\xa8me\n";
    const std::map<std::string, std::string> files = {
        {"bin", elf}, {"u16.txt", utf16}, {"latin.txt", latin}, {"s.txt", kSjis}};
    for (const auto& [name, content] : files) {
        WriteBytes(dir.File(name), content);
    }
    // The skipped files are named on standard output with "would skip" and do not make the exit
    // status nonzero.
    const Outcome dry =
        RunZuvconv(dir.Path(), Args("--in-place --dry-run --to utf8 bin u16.txt latin.txt s.txt"));
    EXPECT_EQ(dry.status, 0);
    EXPECT_EQ(dry.out, "bin: not a text file (NUL at byte 7), would skip\n"
                       "u16.txt: UTF-16 text, which zuvconv does not convert yet, would skip\n"
                       "latin.txt: UTF-8 LF, unchanged, 0 〓\n"
                       "s.txt: SJIS CR LF, would change, 0 〓\n");
    const Outcome run =
        RunZuvconv(dir.Path(), Args("--in-place -j 1 --to utf8 bin u16.txt latin.txt s.txt"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err,
              "zuvconv: bin: not a text file (NUL at byte 7), left as it is\n"
              "zuvconv: u16.txt: UTF-16 text, which zuvconv does not convert yet, left as it is\n"
              "zuvconv: 1 converted, 1 unchanged, 0 failed, 0 〓 written, 2 skipped\n");
    EXPECT_EQ(ReadBytes(dir.File("bin")), elf);
    EXPECT_EQ(ReadBytes(dir.File("u16.txt")), utf16);
    EXPECT_EQ(ReadBytes(dir.File("latin.txt")), latin);
    EXPECT_EQ(ReadBytes(dir.File("s.txt")), "a\xe3\x81\x82\r\n");
}

// 漢字 in EUC read as Shift_JIS: its last byte starts a pair that the line end cuts off. The
// file is left byte for byte unless forced; a character without a form is no reason to.
TEST(BadBytes, LeaveAFileReadInTheWrongCodeAsItIs) {
    TempDir dir;
    const std::string eucKanji = "\xB4\xC1\xBB\xFA\r\n";
    WriteBytes(dir.File("euc.txt"), eucKanji);
    WriteBytes(dir.File("s.txt"), kSjis);
    WriteBytes(dir.File("g.txt"), kSjisGeta);
    // The file read in the wrong code is only skipped, while g.txt, whose character has no EUC
    // form, is still converted with one 〓.
    const Outcome dry = RunZuvconv(
        dir.Path(), Args("--in-place --dry-run --from sjis --to euc euc.txt s.txt g.txt"));
    EXPECT_EQ(dry.status, 0);
    EXPECT_EQ(dry.out, "euc.txt: 1 byte is not valid SJIS, would skip\n"
                       "s.txt: SJIS CR LF, would change, 0 〓\n"
                       "g.txt: SJIS CR LF, would change, 1 〓\n");
    EXPECT_EQ(dry.err, "zuvconv: dry run: 2 would change, 0 unchanged, 0 failed, "
                       "1 〓 would be written, 1 would skip\n");
    const Outcome run =
        RunZuvconv(dir.Path(), Args("--in-place -j 1 --from sjis --to euc euc.txt s.txt g.txt"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "zuvconv: euc.txt: 1 byte is not valid SJIS, left as it is\n"
                       "zuvconv: g.txt:1: 1 character has no EUC form, written as 〓\n"
                       "zuvconv: 2 converted, 0 unchanged, 0 failed, 1 〓 written, 1 skipped\n");
    EXPECT_EQ(ReadBytes(dir.File("euc.txt")), eucKanji);
    EXPECT_EQ(ReadBytes(dir.File("s.txt")), kEuc);
    EXPECT_EQ(ReadBytes(dir.File("g.txt")), kEucGeta);
    // With --force the bad byte is written as one 〓 and counted in the summary like a character
    // without a form.
    const Outcome forced =
        RunZuvconv(dir.Path(), Args("--in-place --force --from sjis --to euc euc.txt"));
    EXPECT_EQ(forced.status, 0);
    EXPECT_EQ(forced.err, "zuvconv: euc.txt:1: 1 byte is not valid SJIS, written as 〓\n"
                          "zuvconv: 1 converted, 0 unchanged, 0 failed, 1 〓 written\n");
    EXPECT_EQ(ReadBytes(dir.File("euc.txt")), "\x8E\xB4\x8E\xC1\x8E\xBB\xA2\xAE\r\n");
}

// What killed saves left in a folder goes before its files are converted, whichever file
// it was of; other names stay.
TEST(StaleTemporaries, GoBeforeTheBatch) {
    TempDir dir;
    WriteBytes(dir.File("s.txt"), kSjis);
    // Stale names are removed even when their file, like gone.txt, is not in the batch. The three
    // other names must survive, so removal is not done by the ".zuv-" mark alone.
    const std::vector<std::string> stale = {".s.txt.zuv-AbC123", ".gone.txt.zuv-Zz9876"};
    const std::vector<std::string> others = {"keep.zuv-123456", ".short.zuv-12345",
                                             ".s.txt.zuv-backup"};
    for (const std::string& name : stale) {
        WriteBytes(dir.File(name), "left by a kill");
    }
    for (const std::string& name : others) {
        WriteBytes(dir.File(name), "not a temporary file");
    }
    const Outcome run = RunZuvconv(dir.Path(), Args("--in-place --to euc s.txt"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(dir.File("s.txt")), kEuc);
    for (const std::string& name : stale) {
        EXPECT_FALSE(fs::exists(dir.File(name))) << name;
    }
    for (const std::string& name : others) {
        EXPECT_TRUE(fs::exists(dir.File(name))) << name;
    }
}

struct UsageCase {
    const char* name;
    const char* args;
    friend void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }
};

class BatchUsage : public testing::TestWithParam<UsageCase> {};

// Each wrong combination exits 2 with the usage text and leaves a.txt as it was.
TEST_P(BatchUsage, ExitTwoAndTouchNothing) {
    TempDir dir;
    WriteBytes(dir.File("a.txt"), kSjis);
    const Outcome run = RunZuvconv(dir.Path(), Args(GetParam().args));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("usage: zuvconv"), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(dir.File("a.txt")), kSjis);
}

// --keep-mtime, --dry-run, -j and -r are refused without --in-place. -j must be a positive number
// with a value.
INSTANTIATE_TEST_SUITE_P(
    Arguments, BatchUsage,
    testing::Values(UsageCase{"in place with output", "--in-place --to euc -o b.txt a.txt"},
                    UsageCase{"in place without files", "--in-place --to euc"},
                    UsageCase{"in place of standard input", "--in-place --to euc -"},
                    UsageCase{"keep mtime alone", "--keep-mtime --to euc a.txt"},
                    UsageCase{"dry run alone", "--dry-run a.txt"},
                    UsageCase{"jobs alone", "-j 2 a.txt"},
                    UsageCase{"recursive alone", "-r --to euc a.txt"},
                    UsageCase{"recursive long alone", "--recursive a.txt"},
                    UsageCase{"no jobs", "--in-place -j 0 a.txt"},
                    UsageCase{"jobs not a number", "--in-place -j x a.txt"},
                    UsageCase{"jobs without a value", "--in-place a.txt -j"},
                    UsageCase{"guess in place", "--guess --in-place a.txt"}),
    zuvtest::CaseName());

// --help exits 0 and names every batch option on standard output.
TEST(BatchHelp, TellsTheBatchOptions) {
    TempDir dir;
    const Outcome run = RunZuvconv(dir.Path(), {"--help"});
    EXPECT_EQ(run.status, 0);
    for (const char* option :
         {"--in-place", "--dry-run", "--keep-mtime", "-j N", "-r, --recursive"}) {
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    }
}

// A tree of a few hundred Shift_JIS files in three folders, converted to EUC.
class Tree {
public:
    // 300 files of 200 lines each; file i goes into folder a, b or c by i modulo 3.
    static constexpr int kFiles = 300;

    Tree() {
        for (int i = 0; i < kFiles; ++i) {
            std::string text;
            for (int line = 0; line < 200; ++line) {
                text += "file " + std::to_string(i) + " line " + std::to_string(line) +
                        " \x82\xA0\x82\xA2\x82\xA4\r\n";
            }
            const std::string path = Path(i);
            fs::create_directories(fs::path(path).parent_path());
            old[path] = text;
            // The expected EUC content comes from replacing each six-byte run, so old and
            // converted bytes are known for every path.
            std::string euc = text;
            for (std::size_t at = 0;
                 (at = euc.find("\x82\xA0\x82\xA2\x82\xA4", at)) != std::string::npos;) {
                euc.replace(at, 6, "\xA4\xA2\xA4\xA4\xA4\xA6");
            }
            converted[path] = euc;
        }
    }

    std::string Path(int i) const {
        char name[32];
        // The longest name, "tree/c/f299.txt", fits the 32-byte buffer with room to spare.
        std::snprintf(name, sizeof name, "tree/%c/f%03d.txt", "abc"[i % 3], i);
        return dir.File(name);
    }

    // Puts the old bytes back into every file. It removes nothing, so files left by an earlier
    // kill stay for Check to count.
    void Reset() const {
        for (const auto& [path, text] : old) {
            WriteBytes(path, text);
        }
    }

    std::vector<std::string> Args() const {
        std::vector<std::string> args = {"--in-place", "--to", "euc"};
        for (int i = 0; i < kFiles; ++i) {
            // Relative paths, because zuvconv runs in dir. This is also the form NamedConverted
            // reads back from its messages.
            args.push_back(fs::relative(Path(i), dir.Path()).string());
        }
        return args;
    }

    // Checks that every file is old or new and nothing else is in the tree but temporary
    // files of the one moment a replacement has a name; the files that are new.
    std::set<std::string> Check(int& temporaries) const {
        std::set<std::string> fresh;
        temporaries = 0;
        for (const auto& entry : fs::recursive_directory_iterator(dir.File("tree"))) {
            const std::string path = entry.path().string();
            if (entry.is_directory()) {
                continue;
            }
            if (IsTemporaryName(entry.path().filename().string())) {
                ++temporaries;
                continue;
            }
            const auto found = old.find(path);
            if (found == old.end()) {
                ADD_FAILURE() << "left beside the files: " << path;
                continue;
            }
            const std::string content = ReadBytes(path);
            if (content == converted.at(path)) {
                fresh.insert(fs::relative(path, dir.Path()).string());
            } else {
                EXPECT_TRUE(content == found->second) << "neither old nor new: " << path;
            }
        }
        return fresh;
    }

    TempDir dir;
    std::map<std::string, std::string> old;
    std::map<std::string, std::string> converted;
};

// A descriptor limit that makes replacements go in several groups.
void FewDescriptors() {
    // A soft and hard limit of 128, under the 300 files, so the tool cannot hold every file open
    // at once. The result of setrlimit is not checked.
    const rlimit limit{128, 128};
    setrlimit(RLIMIT_NOFILE, &limit);
}

// How long a whole batch over the tree takes here at most (the longest of three).
std::chrono::nanoseconds Baseline(const Tree& tree) {
    // Three whole runs, each of which must convert all 300 files. The longest one sets the time
    // scale for the kills, so the test adapts to the machine's speed.
    std::chrono::nanoseconds longest{0};
    for (int run = 0; run < 3; ++run) {
        tree.Reset();
        const auto start = std::chrono::steady_clock::now();
        const int status = Wait(Start(tree.dir.Path(), tree.Args(), FewDescriptors));
        longest =
            std::max<std::chrono::nanoseconds>(longest, std::chrono::steady_clock::now() - start);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        int temporaries = 0;
        EXPECT_EQ(tree.Check(temporaries).size(), static_cast<std::size_t>(Tree::kFiles));
    }
    return longest;
}

// kill -9 at random moments from before the batch starts to after it ended.
TEST(BatchKillNine, LeavesEveryFileOldOrNew) {
    constexpr int kTrials = 25;
    const Tree tree;
    const auto took = Baseline(tree);
    std::mt19937 random(std::random_device{}());
    // Moments run from 0 to twice the longest baseline run, so at least the upper half of the
    // range falls after the batch ended.
    std::uniform_int_distribution<long long> moment(0, 2 * took.count());
    int untouched = 0, partly = 0, whole = 0, temporariesSeen = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        tree.Reset();
        const pid_t pid = Start(tree.dir.Path(), tree.Args(), FewDescriptors);
        std::this_thread::sleep_for(std::chrono::nanoseconds(moment(random)));
        kill(pid, SIGKILL);
        Wait(pid);
        int temporaries = 0;
        const std::size_t fresh = tree.Check(temporaries).size();
        temporariesSeen += temporaries;
        // The tallies are only printed. Across the 25 trials, the checks below require at least
        // one kill before the batch ended and at least one after some file was converted.
        untouched += fresh == 0;
        whole += fresh == static_cast<std::size_t>(Tree::kFiles);
        partly += fresh > 0 && fresh < static_cast<std::size_t>(Tree::kFiles);
    }
    std::printf("%d kills: no file converted %d, some %d, all %d; temporary files left %d\n",
                kTrials, untouched, partly, whole, temporariesSeen);
    EXPECT_GT(untouched + partly, 0);
    EXPECT_GT(whole + partly, 0);
    // the next batch converts the rest and removes what the kills left
    const int status = Wait(Start(tree.dir.Path(), tree.Args(), FewDescriptors));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    int temporaries = 0;
    EXPECT_EQ(tree.Check(temporaries).size(), static_cast<std::size_t>(Tree::kFiles));
    EXPECT_EQ(temporaries, 0);
}

// The files named as converted are exactly those that are new.
std::set<std::string> NamedConverted(const std::string& err) {
    // Reads lines of the form "zuvconv: NAME: converted". The size check rules out an empty name.
    std::set<std::string> named;
    constexpr std::string_view kStart = "zuvconv: ";
    constexpr std::string_view kEnd = ": converted";
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() > kStart.size() + kEnd.size() && line.starts_with(kStart) &&
            line.ends_with(kEnd)) {
            named.insert(line.substr(kStart.size(), line.size() - kStart.size() - kEnd.size()));
        }
    }
    return named;
}

class BatchSignals : public testing::TestWithParam<int> {};

// The signal ends the batch: each file is old or new, nothing is left beside them, the
// summary names the files converted and the process ends with the signal.
TEST_P(BatchSignals, FinishOrUndoEveryFileAndSayWhichAreDone) {
    // The signal is sent at half the longest baseline run, while files are likely still being
    // converted.
    const Tree tree;
    const auto took = Baseline(tree);
    tree.Reset();
    const pid_t pid = Start(tree.dir.Path(), tree.Args(), FewDescriptors);
    std::this_thread::sleep_for(took / 2);
    kill(pid, GetParam());
    const int status = Wait(pid);
    int temporaries = 0;
    const std::set<std::string> fresh = tree.Check(temporaries);
    EXPECT_EQ(temporaries, 0);
    const std::string err = ReadBytes(tree.dir.File("err.txt"));
    // A normal exit means the batch ended before the signal, and then every file must be new.
    if (WIFEXITED(status)) { // it finished first on a slow machine
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(fresh.size(), static_cast<std::size_t>(Tree::kFiles));
        return;
    }
    // The process must end by the signal it was sent, not exit with a status. The files it names
    // as converted must be exactly those that are new.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), GetParam());
    EXPECT_EQ(NamedConverted(err), fresh);
    // For example, SIGINT with 120 files new gives "zuvconv: interrupted by SIGINT: 120 converted,
    // 0 unchanged, 0 failed, 180 not converted, 0 〓 written".
    const std::string summary =
        "zuvconv: interrupted by SIG" + std::string(sigabbrev_np(GetParam())) + ": " +
        std::to_string(fresh.size()) + " converted, 0 unchanged, 0 failed, " +
        std::to_string(Tree::kFiles - fresh.size()) + " not converted, 0 〓 written";
    EXPECT_EQ(LastLine(err), summary);
}

INSTANTIATE_TEST_SUITE_P(Signals, BatchSignals, testing::Values(SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int>& signal) {
                             // sigabbrev_np gives the name without its "SIG" prefix, so the cases
                             // are named INT and TERM.
                             return std::string(sigabbrev_np(signal.param));
                         });

} // namespace
