/*
 * Tests BryNewlineFilter, which splits files into lines, records the last line end it read, and
 * writes lines ending with a chosen line end. Failures come as BryNewlineFilterIOException, and
 * the filter keeps the errno and text too. Reads are tested whole, from a pipe, line by line and
 * over parts of a descriptor, with line ends placed across kBlock-sized read blocks. Writes are
 * tested for how the target is replaced: only at Close, keeping mode, owner, symlinks, hard links
 * and pipes, and leaving the original as it was when writing fails. Tests that need another user
 * or a resource limit fork through InChild and report each check as an exit code.
 */
#include "codec/BryNewlineFilter.h"
#include "platform/ContentHash.h"
#include "tests/codec/Hex.h"
#include "tests/support/CaseName.h"
#include "tests/support/LineList.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using zuvtest::Hex;
using zuvtest::ListOf;
using zuvtest::ReadBytes;
using zuvtest::TempDir;
using zuvtest::WriteBytes;

namespace {

// One MiB, taken in the cases as the filter's read block, so lengths near its multiples put lines
// and line ends across block boundaries.
constexpr std::size_t kBlock = std::size_t{1} << 20;
// The uid and gid the tests switch to in a child, and give files to, when run as root.
constexpr uid_t kNobody = 65534;

// Copies the list into a vector so gtest can compare and print the lines.
std::vector<std::string> Lines(const TStringList& list) {
    return {list.begin(), list.end()};
}

// lstat describes a symlink itself, not its target; a failed call is recorded as a failed
// expectation naming the path.
struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

// Counts a folder's entries; the tests use it to check that no temporary file is left beside a
// target.
std::size_t EntriesIn(const std::filesystem::path& dir) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

// Runs body in a forked child, as the unprivileged user when asked and we are root, and
// returns its exit status. Gtest expectations in the child do not count: body returns 0
// for success and a distinct number for each failed check.
int InChild(const std::function<int()>& body, bool unprivileged) {
    const pid_t pid = fork();
    if (pid == 0) {
        // Privileges are dropped only when running as root; the group is changed before the user,
        // since after setuid the process could no longer change its group. Exit 100 means the drop
        // failed.
        if (unprivileged && geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
            _exit(100);
        }
        // _exit leaves the child without running atexit handlers or gtest's teardown, so only the
        // parent reports results.
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal gives 200 plus the signal number, apart from the small codes the
    // bodies return.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

// A folder the unprivileged user may work in.
void OpenToAll(const TempDir& dir) {
    // Mode 0777 lets the unprivileged child create and remove files there.
    chmod(dir.Path().c_str(), 0777);
}

// Names match without regard to case ("cr lf", "Lf") but need the space: "CRLF", a leading space,
// "UNKNOWN" and "" all give UNKNOWN. A value past CR prints as "UNKNOWN".
TEST(NewlineTypeNames, TypeToNameAndBack) {
    EXPECT_EQ(BryNewlineFilter::TypeToName(NewlineType::CR_LF), "CR LF");
    EXPECT_EQ(BryNewlineFilter::TypeToName(NewlineType::LF), "LF");
    EXPECT_EQ(BryNewlineFilter::TypeToName(NewlineType::CR), "CR");
    EXPECT_EQ(BryNewlineFilter::TypeToName(NewlineType::UNKNOWN), "UNKNOWN");
    EXPECT_EQ(BryNewlineFilter::TypeToName(static_cast<NewlineType>(4)), "UNKNOWN");
    EXPECT_EQ(BryNewlineFilter::NameToType("cr lf"), NewlineType::CR_LF);
    EXPECT_EQ(BryNewlineFilter::NameToType("Lf"), NewlineType::LF);
    EXPECT_EQ(BryNewlineFilter::NameToType("CR"), NewlineType::CR);
    for (const char* other : {"CRLF", "UNKNOWN", "", " LF"}) {
        EXPECT_EQ(BryNewlineFilter::NameToType(other), NewlineType::UNKNOWN) << other;
    }
}

// The dialogs and zuvconv offer exactly what the table holds: every line end once.
TEST(NewlineTypeNames, TableHoldsEveryLineEndOnce) {
    // Each entry's long name must read back as its own value, and together the entries must cover
    // CR LF, LF and CR with their short names.
    std::set<NewlineType> values;
    std::set<std::string> shortNames;
    for (const NewlineTypeName& entry : kNewlineTypeNames) {
        values.insert(entry.value);
        shortNames.insert(entry.shortName);
        EXPECT_EQ(BryNewlineFilter::NameToType(entry.name), entry.value) << entry.name;
    }
    EXPECT_EQ(values, (std::set{NewlineType::CR_LF, NewlineType::LF, NewlineType::CR}));
    EXPECT_EQ(shortNames, (std::set<std::string>{"CRLF", "LF", "CR"}));
}

// A refused value leaves the previous type in place; UNKNOWN is below the limit and is accepted.
TEST(NewlineType, SetRefusesValuesAboveCr) {
    BryNewlineFilter filter;
    EXPECT_TRUE(filter.SetNewlineType(NewlineType::LF));
    EXPECT_FALSE(filter.SetNewlineType(static_cast<NewlineType>(4)));
    EXPECT_EQ(filter.GetNewlineType(), NewlineType::LF);
    EXPECT_TRUE(filter.SetNewlineType(NewlineType::UNKNOWN));
    EXPECT_EQ(filter.GetNewlineType(), NewlineType::UNKNOWN);
}

TEST(IOException, CarriesCodeAndMessage) {
    // A default-constructed exception has code 0 and an empty message; copying, assigning and
    // assigning to itself must keep both.
    BryNewlineFilterIOException empty;
    EXPECT_EQ(empty.GetErrorCode(), 0);
    EXPECT_EQ(empty.GetErrorMessage(), "");
    BryNewlineFilterIOException e(ENOENT, "gone");
    BryNewlineFilterIOException copy(e);
    const BryNewlineFilterIOException& same = copy;
    copy = same; // assignment to itself
    EXPECT_EQ(copy.GetErrorCode(), ENOENT);
    EXPECT_EQ(copy.GetErrorMessage(), "gone");
    copy.SetErrorCode(5);
    copy.SetErrorMessage("x");
    empty = copy;
    EXPECT_EQ(empty.GetErrorCode(), 5);
    EXPECT_EQ(empty.GetErrorMessage(), "x");
}

struct ReadCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
    NewlineType type; // the filter starts at CR, so CR here may also mean "unchanged"
    friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
};

class Reading : public testing::TestWithParam<ReadCase> {};

// The filter is set to CR first, so a file with no line end shows the type left as it was.
TEST_P(Reading, SplitsLinesAndRecordsLastLineEnd) {
    TempDir dir;
    WriteBytes(dir.File("in.txt"), GetParam().bytes);
    BryNewlineFilter filter;
    filter.SetNewlineType(NewlineType::CR);
    const auto lines = filter.ReadFile(dir.File("in.txt"));
    EXPECT_EQ(Lines(*lines), GetParam().lines);
    EXPECT_EQ(filter.GetNewlineType(), GetParam().type);
}

std::string Repeat(char c, std::size_t n) {
    return std::string(n, c);
}

// "LF CR is two ends": the LF ends "a", the lone CR ends an empty line, then "b" has no end, and
// the type is CR, the last one read. "one CR line" shows that a final CR adds no empty line after
// it.
INSTANTIATE_TEST_SUITE_P(
    Bytes, Reading,
    testing::Values(
        ReadCase{"empty", "", {}, NewlineType::CR},
        ReadCase{"no line end", "abc", {"abc"}, NewlineType::CR},
        ReadCase{"one CR LF line", "abc\r\n", {"abc"}, NewlineType::CR_LF},
        ReadCase{"LF lines", "a\nb\n", {"a", "b"}, NewlineType::LF},
        ReadCase{"LF then CR LF", "a\nb\r\n", {"a", "b"}, NewlineType::CR_LF},
        ReadCase{"CR LF then LF", "a\r\nb\n", {"a", "b"}, NewlineType::LF},
        ReadCase{"CR LF then no end", "a\r\nb", {"a", "b"}, NewlineType::CR_LF},
        ReadCase{"CR then no end", "a\rb", {"a", "b"}, NewlineType::CR},
        ReadCase{"one CR line", "a\r", {"a"}, NewlineType::CR},
        ReadCase{"two empty CR LF lines", "\r\n\r\n", {"", ""}, NewlineType::CR_LF},
        ReadCase{"LF CR is two ends", "a\n\rb", {"a", "", "b"}, NewlineType::CR},
        ReadCase{"one empty LF line", "\n", {""}, NewlineType::LF},
        // NUL and 0x1A are data
        ReadCase{"NUL inside a line",
                 Hex("61 62 00 63 64 0A 65 66 0A"),
                 {Hex("61 62 00 63 64"), "ef"},
                 NewlineType::LF},
        ReadCase{
            "end of file mark and NUL", Hex("1A 0A 00"), {Hex("1A"), Hex("00")}, NewlineType::LF},
        // lines of any length are read whole
        ReadCase{
            "long line without end", Repeat('x', 25000), {Repeat('x', 25000)}, NewlineType::CR},
        ReadCase{"long CR LF line",
                 Repeat('x', 9999) + "\r\nb",
                 {Repeat('x', 9999), "b"},
                 NewlineType::CR_LF},
        ReadCase{"line over three blocks",
                 Repeat('y', 3 * kBlock + 5) + "\nz\n",
                 {Repeat('y', 3 * kBlock + 5), "z"},
                 NewlineType::LF},
        // a CR LF pair split across the first read block
        ReadCase{"CR LF across blocks",
                 Repeat('w', kBlock - 1) + "\r\nv",
                 {Repeat('w', kBlock - 1), "v"},
                 NewlineType::CR_LF},
        ReadCase{"CR at the end of a block",
                 Repeat('w', kBlock - 1) + "\rv",
                 {Repeat('w', kBlock - 1), "v"},
                 NewlineType::CR}),
    zuvtest::CaseName());

// The lines end in CR, LF and CR LF in turn, and run past three blocks, so every kind of end is
// met many times in later blocks.
TEST(Reading, ManyShortLinesAcrossBlocks) {
    TempDir dir;
    std::string bytes;
    std::vector<std::string> expected;
    // i % 3 picks the end: 0 gives CR, 1 LF, 2 CR LF; the loop stops once the bytes reach three
    // blocks.
    for (int i = 0; bytes.size() < 3 * kBlock; ++i) {
        expected.push_back(std::to_string(i));
        bytes += expected.back() + (i % 3 == 0 ? "\r" : i % 3 == 1 ? "\n" : "\r\n");
    }
    WriteBytes(dir.File("in.txt"), bytes);
    BryNewlineFilter filter;
    EXPECT_EQ(Lines(*filter.ReadFile(dir.File("in.txt"))), expected);
}

// The list is sized from the first block: files whose lines get much longer or much shorter
// after it still come back whole.
TEST(Reading, LineLengthChangingAfterTheFirstBlock) {
    // kBlock one-byte lines followed by one line of two blocks, and then the reverse order.
    std::vector<std::string> shortThenLong(kBlock, "s");
    shortThenLong.push_back(Repeat('l', 2 * kBlock));
    std::vector<std::string> longThenShort = {Repeat('l', 2 * kBlock)};
    longThenShort.insert(longThenShort.end(), kBlock, "s");
    for (const auto& expected : {shortThenLong, longThenShort}) {
        TempDir dir;
        std::string bytes;
        for (const std::string& line : expected) {
            bytes += line + "\n";
        }
        WriteBytes(dir.File("in.txt"), bytes);
        BryNewlineFilter filter;
        EXPECT_EQ(Lines(*filter.ReadFile(dir.File("in.txt"))), expected);
    }
}

// The child writes "a\r", pauses, then "\nb\r", and the pauses are there so the reader gets the
// bytes in separate reads. The CR at the end of the first read must wait for the LF of the next,
// so "a" is one line with no empty line after it. The type ends as CR, from the lone CR after "b"
// at the end of input.
TEST(Reading, CrAtTheEndOfOneReadPairsWithLfOfTheNext) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t writer = fork();
    if (writer == 0) {
        close(fds[0]);
        const bool ok = write(fds[1], "a\r", 2) == 2 && usleep(100000) == 0 &&
                        write(fds[1], "\nb\r", 3) == 3 && usleep(100000) == 0;
        _exit(ok ? 0 : 1);
    }
    close(fds[1]);
    BryNewlineFilter filter;
    const auto lines = filter.ReadFrom(fds[0]);
    close(fds[0]);
    int status = 0;
    waitpid(writer, &status, 0);
    EXPECT_EQ(Lines(*lines), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(filter.GetNewlineType(), NewlineType::CR);
}

// After the last line, IsEndOfFile is true, and a further ReadLine gives an empty string instead
// of throwing.
TEST(Reading, LowLevelCallsAndEndOfFile) {
    TempDir dir;
    WriteBytes(dir.File("in.txt"), "a\nb\n");
    BryNewlineFilter filter;
    filter.OpenForRead(dir.File("in.txt"));
    EXPECT_FALSE(filter.IsEndOfFile());
    EXPECT_EQ(filter.ReadLine(), "a");
    EXPECT_EQ(filter.ReadLine(), "b");
    EXPECT_TRUE(filter.IsEndOfFile());
    EXPECT_EQ(filter.ReadLine(), "");
    filter.Close();
}

// A converter reads one file line by line and writes another with the filter's line end:
// the lines read must not change it. A whole file read still takes the file's.
TEST(Reading, LinesReadOneByOneLeaveTheLineEndOfWrites) {
    // The descriptor belongs to the test: it is closed here after the filter's Close.
    TempDir dir;
    WriteBytes(dir.File("in.txt"), "a\nb\r\n");
    const int fd = open(dir.File("in.txt").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    BryNewlineFilter filter;
    filter.SetNewlineType(NewlineType::CR);
    filter.AttachForRead(fd);
    EXPECT_EQ(filter.ReadLine(), "a");
    EXPECT_EQ(filter.ReadLine(), "b");
    filter.Close();
    close(fd);
    // ReadLine leaves CR in place although the file's ends were LF and CR LF; ReadFile takes the
    // last one, CR LF.
    EXPECT_EQ(filter.GetNewlineType(), NewlineType::CR);
    filter.ReadFile(dir.File("in.txt"));
    EXPECT_EQ(filter.GetNewlineType(), NewlineType::CR_LF);
}

// AttachForRead(fd, offset, length) reads only that part. Bytes 2 to 5 are "bc\r\n", one line,
// then end of file. From 6 the part asks for 4 bytes, but only "d\n" remains, so after "d"
// IsEndOfFile throws EIO.
TEST(Reading, APartOfAFileAndOneThatEndsBeforeIt) {
    TempDir dir;
    WriteBytes(dir.File("in.txt"), "a\nbc\r\nd\n");
    const int fd = open(dir.File("in.txt").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    BryNewlineFilter filter;
    filter.AttachForRead(fd, 2, 4);
    EXPECT_EQ(filter.ReadLine(), "bc");
    EXPECT_TRUE(filter.IsEndOfFile());
    filter.Close();
    filter.AttachForRead(fd, 6, 4);
    EXPECT_EQ(filter.ReadLine(), "d");
    try {
        filter.IsEndOfFile();
        ADD_FAILURE() << "a file that ends before the part read is no end of file";
    } catch (const BryNewlineFilterIOException& e) {
        EXPECT_EQ(e.GetErrorCode(), EIO);
    }
    close(fd);
}

// A line of the longest length is read; a longer one fails as soon as that much of it is
// held, long before it ends.
TEST(Reading, LineLongerThanTheLongestFailsEarly) {
    // The file is "a\r\n", a line of exactly kLongest bytes, then 32 MiB of 'y' with no end. The
    // first long line is allowed; the 'y' line throws EFBIG. The lseek check shows that reading
    // stopped before 8 MiB into the file, not at the end of the 'y' line.
    constexpr std::size_t kLongest = std::size_t{1} << 20;
    TempDir dir;
    WriteBytes(dir.File("in.txt"), "a\r\n" + std::string(kLongest, 'x') + "\n" +
                                       std::string(std::size_t{32} << 20, 'y'));
    const int fd = open(dir.File("in.txt").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    BryNewlineFilter filter;
    filter.SetLongestLine(kLongest);
    filter.AttachForRead(fd);
    EXPECT_EQ(filter.ReadLineView(), "a");
    EXPECT_EQ(filter.ReadLineView().size(), kLongest);
    try {
        filter.ReadLineView();
        ADD_FAILURE() << "a line longer than the longest was read";
    } catch (const BryNewlineFilterIOException& e) {
        EXPECT_EQ(e.GetErrorCode(), EFBIG);
    }
    EXPECT_LT(lseek(fd, 0, SEEK_CUR), off_t{8} << 20);
    filter.Close();
    close(fd);
}

// The rest of a part, after a line, whole though it is longer than the blocks read.
TEST(Reading, TheRestOfAPartAtOnce) {
    // Offset 5 skips "skip\n"; the length covers "a\r\n" and rest, so "after" is outside the part.
    TempDir dir;
    const std::string rest = std::string(3 << 20, 'x') + "\r\ny\n";
    WriteBytes(dir.File("in.txt"), "skip\na\r\n" + rest + "after");
    const int fd = open(dir.File("in.txt").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    BryNewlineFilter filter;
    filter.AttachForRead(fd, 5, static_cast<off_t>(3 + rest.size()));
    EXPECT_EQ(filter.ReadLineView(), "a");
    // ReadRestView hands back rest unsplit, its CR LF and LF included. EXPECT_TRUE keeps a failure
    // from printing the 3 MiB strings.
    EXPECT_TRUE(filter.ReadRestView() == rest);
    EXPECT_TRUE(filter.IsEndOfFile());
    // Once the part is used up, the rest is empty.
    EXPECT_EQ(filter.ReadRestView(), "");
    filter.Close();
    close(fd);
}

// Lines and blocks come out in the order given. A block is written as it stands, with its own line
// ends, and the string handed over is emptied; each line gets the filter's CR.
TEST(Writing, BlocksOfLinesGoOutBetweenLines) {
    TempDir dir;
    BryNewlineFilter filter;
    filter.SetNewlineType(NewlineType::CR);
    EXPECT_EQ(filter.LineEnd(), "\r");
    filter.OpenForWrite(dir.File("out.txt"));
    std::string block = "b\rc\r";
    filter.WriteLine("a");
    filter.WriteBlock(block);
    EXPECT_TRUE(block.empty());
    block = "d\r";
    filter.WriteBlock(block);
    filter.WriteLine("e");
    filter.Close();
    EXPECT_EQ(ReadBytes(dir.File("out.txt")), "a\rb\rc\rd\re\r");
}

// What a write hashes is what the file holds, line ends and blocks handed over whole included;
// nothing before or after the hashing counts.
TEST(Writing, HashesTheBytesItWrites) {
    // Only what is written while the BlockHashing object lives goes into hash. A block of over
    // three kBlock and a line of a whole kBlock check that large pieces are hashed whole.
    TempDir dir;
    BryNewlineFilter filter;
    filter.SetNewlineType(NewlineType::CR_LF);
    ContentHash hash;
    filter.OpenForWrite(dir.File("before.txt"));
    filter.WriteLine("not hashed");
    filter.Close();
    {
        const BryNewlineFilter::BlockHashing hashing(filter, &hash);
        filter.OpenForWrite(dir.File("out.txt"));
        std::string block(3 * kBlock + 5, 'b');
        block += "\r\n";
        filter.WriteLine("a");
        filter.WriteBlock(block);
        filter.WriteLine(std::string(kBlock, 'c'));
        filter.Close();
    }
    filter.OpenForWrite(dir.File("after.txt"));
    filter.WriteLine("not hashed either");
    filter.Close();
    EXPECT_EQ(hash.Digest(), ContentHash::Of(ReadBytes(dir.File("out.txt"))));
}

struct WriteCase {
    const char* name;
    NewlineType type;
    std::string bytes;
    friend void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }
};

class Writing : public testing::TestWithParam<WriteCase> {};

// "a" and "b" written with the type set, as the cases below list.
TEST_P(Writing, EndsEveryLineWithTheChosenEnd) {
    TempDir dir;
    BryNewlineFilter filter;
    ASSERT_TRUE(filter.SetNewlineType(GetParam().type));
    filter.WriteFile(dir.File("out.txt"), ListOf({"a", "b"}));
    EXPECT_EQ(ReadBytes(dir.File("out.txt")), GetParam().bytes);
}

// UNKNOWN writes CR LF, like CR_LF.
INSTANTIATE_TEST_SUITE_P(Types, Writing,
                         testing::Values(WriteCase{"CrLf", NewlineType::CR_LF, "a\r\nb\r\n"},
                                         WriteCase{"Unknown", NewlineType::UNKNOWN, "a\r\nb\r\n"},
                                         WriteCase{"Lf", NewlineType::LF, "a\nb\n"},
                                         WriteCase{"Cr", NewlineType::CR, "a\rb\r"}),
                         zuvtest::CaseName());

// WriteFile with no lines creates an empty file, or truncates one that has text.
TEST(Writing, EmptyListGivesEmptyFileCreatedOrTruncated) {
    TempDir dir;
    BryNewlineFilter filter;
    filter.WriteFile(dir.File("new.txt"), TStringList());
    EXPECT_EQ(ReadBytes(dir.File("new.txt")), "");
    WriteBytes(dir.File("old.txt"), "old\n");
    filter.WriteFile(dir.File("old.txt"), TStringList());
    EXPECT_EQ(ReadBytes(dir.File("old.txt")), "");
}

// NUL bytes, Shift_JIS bytes, a line longer than two blocks and an empty line survive the round
// trip. ReadFile set the type to CR LF, so the write uses it without setting it again.
TEST(Writing, RoundTripKeepsLinesNulAndLongLines) {
    TempDir dir;
    const std::string original =
        "a\r\n" + Hex("00 82 A0 00") + "\r\n" + Repeat('q', 2 * kBlock + 3) + "\r\n\r\nend\r\n";
    WriteBytes(dir.File("in.txt"), original);
    BryNewlineFilter filter;
    const auto lines = filter.ReadFile(dir.File("in.txt"));
    filter.WriteFile(dir.File("out.txt"), *lines);
    EXPECT_EQ(ReadBytes(dir.File("out.txt")), original);
    EXPECT_EQ(*filter.ReadFile(dir.File("out.txt")), *lines);
}

// The transform appends its output for each line, and the filter adds the line end after it: line
// "0" is written as "<0>\r". Lines go on until the output passes two blocks.
TEST(Writing, TransformAppendsEachLineBeforeItsEnd) {
    TempDir dir;
    TStringList lines;
    std::string expected;
    for (int i = 0; expected.size() < 2 * kBlock; ++i) {
        lines.Add(std::to_string(i));
        expected += "<" + std::to_string(i) + ">\r";
    }
    BryNewlineFilter filter;
    filter.SetNewlineType(NewlineType::CR);
    filter.WriteFile(dir.File("out.txt"), lines, [](std::string_view line, std::string& out) {
        out.append("<").append(line) += ">";
    });
    EXPECT_EQ(ReadBytes(dir.File("out.txt")), expected);
}

// Until Close the target keeps its old text, even after more than a block was written; after Close
// it holds the new text, and the folder holds only that file.
TEST(Writing, TargetChangesOnlyAtClose) {
    TempDir dir;
    WriteBytes(dir.File("t.txt"), "old\n");
    BryNewlineFilter filter;
    filter.SetNewlineType(NewlineType::LF);
    filter.OpenForWrite(dir.File("t.txt"));
    filter.WriteLine(Repeat('n', 2 * kBlock));
    EXPECT_EQ(ReadBytes(dir.File("t.txt")), "old\n");
    filter.Close();
    EXPECT_EQ(ReadBytes(dir.File("t.txt")), Repeat('n', 2 * kBlock) + "\n");
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

// An existing file keeps mode 0751; with umask 022 a new file gets 0644, read and write for its
// owner.
TEST(Writing, KeepsPermissionBitsAndGivesNewFilesReadWrite) {
    TempDir dir;
    WriteBytes(dir.File("t.txt"), "old\n");
    chmod(dir.File("t.txt").c_str(), 0751);
    BryNewlineFilter filter;
    filter.WriteFile(dir.File("t.txt"), ListOf({"new"}));
    EXPECT_EQ(StatOf(dir.File("t.txt")).st_mode & 07777, 0751u);
    const mode_t mask = umask(022);
    filter.WriteFile(dir.File("fresh.txt"), ListOf({"new"}));
    umask(mask);
    EXPECT_EQ(StatOf(dir.File("fresh.txt")).st_mode & 07777, 0644u);
}

// The links stay links: the text goes to real.txt, and the dangling link's missing target is
// created.
TEST(Writing, ThroughSymlinkReplacesTheTarget) {
    TempDir dir;
    WriteBytes(dir.File("real.txt"), "old\n");
    std::filesystem::create_symlink("real.txt", dir.File("link.txt"));
    std::filesystem::create_symlink(dir.File("missing.txt"), dir.File("dangling.txt"));
    BryNewlineFilter filter;
    filter.SetNewlineType(NewlineType::LF);
    filter.WriteFile(dir.File("link.txt"), ListOf({"new"}));
    filter.WriteFile(dir.File("dangling.txt"), ListOf({"made"}));
    EXPECT_TRUE(S_ISLNK(StatOf(dir.File("link.txt")).st_mode));
    EXPECT_EQ(ReadBytes(dir.File("real.txt")), "new\n");
    EXPECT_TRUE(S_ISLNK(StatOf(dir.File("dangling.txt")).st_mode));
    EXPECT_EQ(ReadBytes(dir.File("missing.txt")), "made\n");
}

// b.txt sees the new text and a.txt keeps its inode, so the shared file was written in place and
// not replaced.
TEST(Writing, HardLinkedFileIsWrittenInPlace) {
    TempDir dir;
    WriteBytes(dir.File("a.txt"), "old old old\n");
    std::filesystem::create_hard_link(dir.File("a.txt"), dir.File("b.txt"));
    const ino_t inode = StatOf(dir.File("a.txt")).st_ino;
    BryNewlineFilter filter;
    filter.SetNewlineType(NewlineType::LF);
    filter.WriteFile(dir.File("a.txt"), ListOf({"new"}));
    EXPECT_EQ(ReadBytes(dir.File("b.txt")), "new\n");
    EXPECT_EQ(StatOf(dir.File("a.txt")).st_ino, inode);
}

// Everything a pipe's writer sends, read from a thread until the writer closes it. The read
// end is open before the writer comes, so the writer never waits for a reader.
class FifoReader {
public:
    // fd is declared before reader, so it is opened before the thread starts. O_NONBLOCK lets open
    // return with no writer yet.
    explicit FifoReader(const std::string& path)
        : fd(open(path.c_str(), O_RDONLY | O_NONBLOCK)), reader([this] { ReadAll(); }) {}
    // Joining before close keeps the thread from reading a descriptor that is already closed.
    ~FifoReader() {
        if (reader.joinable()) {
            reader.join();
        }
        close(fd);
    }
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;

    // Waits for the writer to close the pipe, or for the patience to run out. It can be called
    // only once, since joining a thread twice throws.
    std::string Received() {
        reader.join();
        return received;
    }

private:
    void ReadAll() {
        // Until a writer has come, the read end sees neither data nor a hang-up; a writer
        // that never comes (the pipe replaced by a file) ends the wait after a while.
        pollfd wait{fd, POLLIN, 0};
        char buffer[4096];
        // poll returns 0 when kPatience passes with nothing to read, which ends the loop.
        while (poll(&wait, 1, kPatience) > 0) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0) {
                received.append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EAGAIN) {
                return; // the writer has closed it
            }
        }
    }

    // Ten seconds.
    static constexpr int kPatience = 10000; // milliseconds

    int fd;
    std::string received;
    std::thread reader;
};

// A pipe or a device is written in place: what was written arrives, the pipe stays one, and
// no file is left beside it.
TEST(Writing, PipeIsWrittenInPlace) {
    // Nothing sets the type, so the bytes show the filter's default, CR LF. The folder holds only
    // the pipe.
    TempDir dir;
    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    FifoReader reader(fifo);
    BryNewlineFilter filter;
    filter.WriteFile(fifo, ListOf({"x", "y"}));
    EXPECT_EQ(reader.Received(), "x\r\ny\r\n");
    EXPECT_TRUE(S_ISFIFO(StatOf(fifo).st_mode));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(Writing, KeepsOwnerWhenAllowed) {
    // Running as root lets the filter give a new file back its old owner kNobody; the text ends in
    // the default CR LF.
    if (geteuid() != 0) {
        GTEST_SKIP() << "changing a file's owner needs root";
    }
    TempDir dir;
    WriteBytes(dir.File("t.txt"), "old\n");
    ASSERT_EQ(chown(dir.File("t.txt").c_str(), kNobody, kNobody), 0);
    BryNewlineFilter filter;
    filter.WriteFile(dir.File("t.txt"), ListOf({"new"}));
    EXPECT_EQ(StatOf(dir.File("t.txt")).st_uid, kNobody);
    EXPECT_EQ(StatOf(dir.File("t.txt")).st_gid, kNobody);
    EXPECT_EQ(ReadBytes(dir.File("t.txt")), "new\r\n");
}

// Someone else's writable file: a replacement could not keep its owner, so it is
// overwritten in place; a writable file in a read-only folder likewise.
TEST(Writing, InPlaceWhereNoReplacementCanKeepTheFile) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs a file owned by another user";
    }
    TempDir dir;
    // The child runs as kNobody. root.txt belongs to root but is writable by all; ro/t.txt is
    // writable, but its 0555 folder admits no new file.
    OpenToAll(dir);
    WriteBytes(dir.File("root.txt"), "old old\n");
    chmod(dir.File("root.txt").c_str(), 0666);
    std::filesystem::create_directory(dir.File("ro"));
    WriteBytes(dir.File("ro/t.txt"), "old old\n");
    chmod(dir.File("ro/t.txt").c_str(), 0666);
    chmod(dir.File("ro").c_str(), 0555);
    const ino_t inode = StatOf(dir.File("root.txt")).st_ino;
    TempDir state; // where the copy of the read-only folder's file is kept meanwhile
    OpenToAll(state);
    const int status = InChild(
        [&] {
            // XDG_STATE_HOME points the filter's saved copy into state, where the unprivileged
            // user may write.
            setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
            BryNewlineFilter filter;
            filter.SetNewlineType(NewlineType::LF);
            filter.WriteFile(dir.File("root.txt"), ListOf({"new"}));
            filter.WriteFile(dir.File("ro/t.txt"), ListOf({"new"}));
            return 0;
        },
        true);
    // root.txt keeps owner 0 and its inode, so it was written in place. The top folder holds
    // root.txt and ro, ro holds only t.txt, and state/zuvedit is left empty.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadBytes(dir.File("root.txt")), "new\n");
    EXPECT_EQ(StatOf(dir.File("root.txt")).st_uid, 0u);
    EXPECT_EQ(StatOf(dir.File("root.txt")).st_ino, inode);
    EXPECT_EQ(ReadBytes(dir.File("ro/t.txt")), "new\n");
    EXPECT_EQ(EntriesIn(dir.Path()), 2u);
    EXPECT_EQ(EntriesIn(dir.File("ro")), 1u);
    EXPECT_EQ(EntriesIn(state.Path() / "zuvedit"), 0u) << "the copy is removed after the save";
}

// A failed write leaves the original as it was and no temporary file behind.
TEST(Writing, FailedWriteLeavesOriginalUntouched) {
    TempDir dir;
    const std::string original = "original\r\n";
    WriteBytes(dir.File("t.txt"), original);
    // The file size limit is set only in the child. With SIGXFSZ ignored, a write past the limit
    // fails with EFBIG instead of killing the child.
    const int status = InChild(
        [&] {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{kBlock / 2, kBlock / 2};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                return 1;
            }
            BryNewlineFilter filter;
            try {
                // The 3 * kBlock line is far beyond the kBlock / 2 limit.
                filter.WriteFile(dir.File("t.txt"), ListOf({Repeat('z', 3 * kBlock)}));
            } catch (const BryNewlineFilterIOException& e) {
                // The exception and the filter must both carry EFBIG, with strerror's text. Exit 1
                // means the limit could not be set, 2 a wrong report, 3 that nothing was thrown.
                const bool reported = e.GetErrorCode() == EFBIG &&
                                      e.GetErrorMessage() == std::strerror(EFBIG) &&
                                      filter.GetErrorCode() == EFBIG;
                return reported ? 0 : 2;
            }
            return 3;
        },
        false);
    // The original text is still there, and no temporary file is left beside it.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadBytes(dir.File("t.txt")), original);
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

// An exception of any kind from the caller's transform (a failed allocation, say) abandons
// the replacement: neither the filter's destruction nor its next use may put it in place.
TEST(Writing, TransformThatThrowsLeavesOriginalUntouched) {
    TempDir dir;
    WriteBytes(dir.File("t.txt"), "original\r\n");
    TStringList lines;
    // 3 * kBlock / 8 lines of "line", each six bytes with CR LF: about 2.25 blocks of output come
    // before the last line throws.
    for (int i = 0; i < 3 * static_cast<int>(kBlock) / 8; ++i) {
        lines.Add("line");
    }
    int seen = 0;
    const auto throwLate = [&](std::string_view line, std::string& out) {
        if (++seen == lines.Count()) {
            throw std::runtime_error("out of memory");
        }
        out += line;
    };
    // Without reuse the filter is just destroyed after the throw; with reuse it first fails a
    // ReadFile. In both cases the original and the single entry must remain.
    for (const bool reuse : {false, true}) {
        seen = 0;
        {
            BryNewlineFilter filter;
            EXPECT_THROW(filter.WriteFile(dir.File("t.txt"), lines, throwLate), std::runtime_error);
            if (reuse) {
                EXPECT_THROW(filter.ReadFile(dir.File("none.txt")), BryNewlineFilterIOException);
            }
        }
        EXPECT_EQ(ReadBytes(dir.File("t.txt")), "original\r\n") << reuse;
        EXPECT_EQ(EntriesIn(dir.Path()), 1u) << reuse;
    }
}

// action makes the failing call; code is the errno expected, 0 for calls made with no file open;
// unprivileged runs the action as kNobody, so permission bits apply even to root.
struct FailureCase {
    const char* name;
    std::function<void(const TempDir&, BryNewlineFilter&)> action;
    int code;
    bool unprivileged;
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class Failures : public testing::TestWithParam<FailureCase> {};

// Each failure is thrown with its errno and text, and the filter keeps both.
TEST_P(Failures, ThrowCodeAndMessage) {
    const FailureCase& c = GetParam();
    TempDir dir;
    OpenToAll(dir);
    // The folder holds ro.txt (0444), secret.txt (no permissions) and sub: three entries that the
    // checks below expect to find unchanged.
    WriteBytes(dir.File("ro.txt"), "keep\n");
    chmod(dir.File("ro.txt").c_str(), 0444);
    WriteBytes(dir.File("secret.txt"), "keep\n");
    chmod(dir.File("secret.txt").c_str(), 0);
    std::filesystem::create_directory(dir.File("sub"));
    // A call with no file open carries code 0 and the text "File isn't opened"; other failures
    // carry strerror's text.
    const std::string message = c.code == 0 ? "File isn't opened" : std::strerror(c.code);
    const int status = InChild(
        [&] {
            BryNewlineFilter filter;
            try {
                c.action(dir, filter);
            } catch (const BryNewlineFilterIOException& e) {
                if (e.GetErrorCode() != c.code) {
                    // A wrong errno exits as 10 plus its low six bits, so the child's status shows
                    // which code came. Exit 2 means a wrong message, 3 that the filter kept
                    // something else, 1 that nothing was thrown.
                    return 10 + (e.GetErrorCode() & 0x3F);
                }
                if (e.GetErrorMessage() != message) {
                    return 2;
                }
                if (filter.GetErrorCode() != c.code || filter.GetErrorMessage() != message) {
                    return 3;
                }
                return 0;
            }
            return 1;
        },
        c.unprivileged);
    EXPECT_EQ(status, 0) << c.name;
    EXPECT_EQ(EntriesIn(dir.Path()), 3u) << "no file is left behind";
    EXPECT_EQ(ReadBytes(dir.File("ro.txt")), "keep\n");
}

// One line shared by the write cases below.
const TStringList kOneLine = ListOf({"x"});

// "write while reading" fails with EBADF on a file opened for reading; /dev/full gives ENOSPC. The
// case for a closed descriptor takes 99 to be one the child has not opened.
INSTANTIATE_TEST_SUITE_P(
    Cases, Failures,
    testing::Values(
        FailureCase{"read before open", [](auto&, auto& f) { f.ReadLine(); }, 0, false},
        FailureCase{"write after close",
                    [](auto& d, auto& f) {
                        f.OpenForWrite(d.File("sub/w.txt"));
                        f.Close();
                        f.WriteLine("x");
                    },
                    0, false},
        FailureCase{"end of file before open", [](auto&, auto& f) { f.IsEndOfFile(); }, 0, false},
        FailureCase{"write while reading",
                    [](auto& d, auto& f) {
                        f.OpenForRead(d.File("ro.txt"));
                        f.WriteLine("x");
                    },
                    EBADF, false},
        FailureCase{"missing file", [](auto& d, auto& f) { f.ReadFile(d.File("none.txt")); },
                    ENOENT, false},
        FailureCase{"read a folder", [](auto& d, auto& f) { f.ReadFile(d.File("sub")); }, EISDIR,
                    false},
        FailureCase{"write a folder",
                    [](auto& d, auto& f) { f.WriteFile(d.File("sub"), kOneLine); }, EISDIR, false},
        FailureCase{"write into a missing folder",
                    [](auto& d, auto& f) { f.WriteFile(d.File("none/x.txt"), kOneLine); }, ENOENT,
                    false},
        FailureCase{"disk full", [](auto&, auto& f) { f.WriteFile("/dev/full", kOneLine); }, ENOSPC,
                    false},
        FailureCase{"write to a closed descriptor", [](auto&, auto& f) { f.WriteTo(99, kOneLine); },
                    EBADF, false},
        FailureCase{"read a file without permission",
                    [](auto& d, auto& f) { f.ReadFile(d.File("secret.txt")); }, EACCES, true},
        FailureCase{"write a read-only file",
                    [](auto& d, auto& f) { f.WriteFile(d.File("ro.txt"), kOneLine); }, EACCES,
                    true}),
    zuvtest::CaseName());

// A failed read leaves its ENOENT in the filter; the next successful read sets the code back to 0
// and reads normally.
TEST(Failures, FilterWorksAgainAfterAFailedRead) {
    TempDir dir;
    WriteBytes(dir.File("in.txt"), "a\n");
    BryNewlineFilter filter;
    EXPECT_THROW(filter.ReadFile(dir.File("none.txt")), BryNewlineFilterIOException);
    EXPECT_EQ(filter.GetErrorCode(), ENOENT);
    EXPECT_EQ(Lines(*filter.ReadFile(dir.File("in.txt"))), std::vector<std::string>{"a"});
    EXPECT_EQ(filter.GetErrorCode(), 0);
}

} // namespace
