// zuvconv killed, interrupted, limited and starved while it writes: the output file keeps its
// old content or gets the whole new one, and nothing else is left beside it.
#include "ZuvconvProcess.h"
#include "tests/support/BuildPaths.h"
#include "tests/support/CaseName.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <set>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using zuvtest::ReadBytes;
using zuvtest::TempDir;
using zuvtest::WriteBytes;

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// Shift_JIS lines with kana, so converting to EUC changes every line.
std::string SjisText(std::size_t size) {
    std::string text;
    for (std::size_t line = 0; text.size() < size; ++line) {
        text += "line " + std::to_string(line) + " \x82\xA0\x82\xA2\x82\xA4 text text text\r\n";
    }
    return text;
}

const std::string kOldContent = "old content\r\n";

// How the output file is found before the conversion.
struct Target {
    const char* name;
    bool hardLinked; // written in place
};

const Target kTargets[] = {{"Replaced", false}, {"HardLinkedInPlace", true}};

void PrintTo(const Target& target, std::ostream* out) {
    *out << target.name;
}

// A folder with in.txt and out.txt (old content, perhaps with a second link).
class Workspace {
public:
    Workspace(const Target& kind, const std::string& input, const fs::path& parent)
        : dir(parent), target(kind) {
        WriteBytes(dir.File("in.txt"), input);
        Reset();
        if (target.hardLinked) {
            fs::create_hard_link(Out(), dir.File("link.txt"));
        }
    }

    std::string Out() const { return dir.File("out.txt"); }

    // The old content again, in the same file, and no copy of it.
    void Reset() {
        WriteBytes(Out(), kOldContent);
        fs::remove(Backup());
    }

    std::string Backup() const { return dir.File("out.txt.zuv-backup"); }

    std::set<std::string> Entries() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.Path())) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    std::set<std::string> Expected() const {
        std::set<std::string> names = {"in.txt", "out.txt", "err.txt"};
        if (target.hardLinked) {
            names.insert("link.txt");
        }
        return names;
    }

    TempDir dir;
    const Target& target;
};

// Standard output left alone: out.txt is what zuvconv writes.
pid_t Start(const TempDir& dir, std::vector<std::string> args,
            const std::function<void()>& prepare = {}) {
    return zuvtest::StartZuvconv(dir.Path(), std::move(args), nullptr, prepare);
}

int Wait(pid_t pid) {
    return zuvtest::WaitStatus(pid);
}

// The new content and how long a whole conversion to out.txt takes here at most (the
// longest of three: a conversion takes a few tens of milliseconds, so the start of a
// process varies it a lot); then the old content again.
std::pair<std::string, std::chrono::nanoseconds> Baseline(Workspace& work) {
    std::chrono::nanoseconds longest{0};
    for (int run = 0; run < 3; ++run) {
        work.Reset();
        const auto start = std::chrono::steady_clock::now();
        const int status = Wait(Start(work.dir, {"--to", "euc", "-o", "out.txt", "in.txt"}));
        longest =
            std::max<std::chrono::nanoseconds>(longest, std::chrono::steady_clock::now() - start);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::string content = ReadBytes(work.Out());
    work.Reset();
    return {std::move(content), longest};
}

class KillNine : public testing::TestWithParam<Target> {};

// kill -9 at moments spread over a whole conversion, from before it starts to after it ended.
TEST_P(KillNine, LeavesOldOrNewContentAndNothingBeside) {
    constexpr int kTrials = 30;
    Workspace work(GetParam(), SjisText(8 * kMiB), fs::temp_directory_path());
    const auto [newContent, took] = Baseline(work);
    ASSERT_FALSE(newContent.empty());
    int oldSeen = 0, newSeen = 0, copySeen = 0, tempSeen = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        work.Reset();
        const pid_t pid = Start(work.dir, {"--to", "euc", "-o", "out.txt", "in.txt"});
        std::this_thread::sleep_for(took * trial * 2 / kTrials);
        kill(pid, SIGKILL);
        Wait(pid);
        const std::string out = ReadBytes(work.Out());
        std::set<std::string> entries = work.Entries();
        if (entries.erase("out.txt.zuv-backup")) {
            // killed while writing in place: the whole old content is kept beside it
            EXPECT_TRUE(GetParam().hardLinked);
            EXPECT_EQ(ReadBytes(work.Backup()), kOldContent);
            ++copySeen;
        } else if (out == kOldContent) {
            ++oldSeen;
        } else {
            EXPECT_EQ(out.size(), newContent.size());
            EXPECT_TRUE(out == newContent) << "neither old nor new content";
            ++newSeen;
        }
        // killed between naming the new file and renaming it: the next save removes it
        if (std::erase_if(entries, [](const std::string& name) {
                return name.starts_with(".out.txt.zuv-") && name.size() == 19;
            })) {
            ++tempSeen;
        }
        EXPECT_EQ(entries, work.Expected());
    }
    std::printf("%d kills: old content %d, new content %d, old content kept in the copy %d, "
                "a temporary file left for the next save %d\n",
                kTrials, oldSeen, newSeen, copySeen, tempSeen);
    EXPECT_GT(oldSeen, 0);
    EXPECT_GT(newSeen, 0);
    work.Reset();
    EXPECT_EQ(Wait(Start(work.dir, {"--to", "euc", "-o", "out.txt", "in.txt"})), 0);
    EXPECT_EQ(work.Entries(), work.Expected()) << "the next save removes what kills left";
}

INSTANTIATE_TEST_SUITE_P(Targets, KillNine, testing::ValuesIn(kTargets), zuvtest::CaseName());

struct SignalCase {
    int signal;
    Target target;
};

void PrintTo(const SignalCase& c, std::ostream* out) {
    *out << sigabbrev_np(c.signal) << " " << c.target.name;
}

class Signals : public testing::TestWithParam<SignalCase> {};

// The signal ends zuvconv as it would without a handler (status 128 + signal in a shell),
// after the write it stopped was undone; one that comes once the new content is in place
// ends it too.
TEST_P(Signals, UndoTheWriteAndEndWithTheSignal) {
    Workspace work(GetParam().target, SjisText(12 * kMiB), fs::temp_directory_path());
    const auto [newContent, took] = Baseline(work);
    const pid_t pid = Start(work.dir, {"--to", "euc", "-o", "out.txt", "in.txt"});
    std::this_thread::sleep_for(took / 2);
    kill(pid, GetParam().signal);
    const int status = Wait(pid);
    const std::string out = ReadBytes(work.Out());
    if (WIFEXITED(status)) { // it finished first on a slow machine
        EXPECT_EQ(WEXITSTATUS(status), 0);
    } else {
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), GetParam().signal);
    }
    EXPECT_TRUE(out == kOldContent || out == newContent) << "neither old nor new content";
    EXPECT_TRUE(WIFSIGNALED(status) || out == newContent);
    EXPECT_EQ(work.Entries(), work.Expected());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Signals,
    testing::Values(SignalCase{SIGINT, kTargets[0]}, SignalCase{SIGTERM, kTargets[0]},
                    SignalCase{SIGHUP, kTargets[0]}, SignalCase{SIGINT, kTargets[1]},
                    SignalCase{SIGTERM, kTargets[1]}, SignalCase{SIGHUP, kTargets[1]}),
    [](const testing::TestParamInfo<SignalCase>& testCase) {
        return std::string(sigabbrev_np(testCase.param.signal)) + "_" + testCase.param.target.name;
    });

class FileSizeLimit : public testing::TestWithParam<Target> {};

// A limit below the new size is a write error like any other, not a fatal signal.
TEST_P(FileSizeLimit, IsReportedAsFileTooLarge) {
    Workspace work(GetParam(), SjisText(4 * kMiB), fs::temp_directory_path());
    const int status = Wait(Start(work.dir, {"--to", "euc", "-o", "out.txt", "in.txt"}, [] {
        const rlimit limit{2 * kMiB, 2 * kMiB};
        setrlimit(RLIMIT_FSIZE, &limit);
    }));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(ReadBytes(work.dir.File("err.txt")), "zuvconv: out.txt: File too large\n");
    EXPECT_EQ(ReadBytes(work.Out()), kOldContent);
    EXPECT_EQ(work.Entries(), work.Expected());
}

INSTANTIATE_TEST_SUITE_P(Targets, FileSizeLimit, testing::ValuesIn(kTargets), zuvtest::CaseName());

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// An endless input held in memory, where no temporary copy can be made.
TEST(OutOfMemory, IsReportedAndWritesNothing) {
    if (kAddressSanitizer) {
        GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
    }
    TempDir dir;
    const pid_t pid = Start(dir, {"-o", "out.txt", "/dev/zero"}, [] {
        const rlimit limit{512 * kMiB, 512 * kMiB};
        setrlimit(RLIMIT_AS, &limit);
        setenv("TMPDIR", "/nonexistent-zuv-temporary-folder", 1);
    });
    const int status = Wait(pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(ReadBytes(dir.File("err.txt")), "zuvconv: /dev/zero: out of memory\n");
    EXPECT_FALSE(fs::exists(dir.File("out.txt")));
}

// A 20 MB tmpfs mounted for the test, where the machine lets us mount one.
class SmallDisk {
public:
    SmallDisk() {
        if (mount("tmpfs", mountPoint.Path().c_str(), "tmpfs", 0, "size=20m") == 0) {
            mounted = true;
        } else {
            why = std::strerror(errno);
        }
    }
    ~SmallDisk() {
        if (mounted) {
            umount2(mountPoint.Path().c_str(), MNT_DETACH);
        }
    }

    TempDir mountPoint;
    bool mounted = false;
    std::string why;
};

class FullDisk : public testing::TestWithParam<Target> {};

// 30 MB of new text for a 20 MB disk: the save is refused and the old file stays whole.
TEST_P(FullDisk, LeavesTheOldFileWhole) {
    SmallDisk disk;
    if (!disk.mounted) {
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << disk.why
                     << "); needs root or CAP_SYS_ADMIN";
    }
    TempDir inputs;
    WriteBytes(inputs.File("big.txt"), SjisText(30 * kMiB));
    Workspace work(GetParam(), "", disk.mountPoint.Path());
    WriteBytes(work.Out(), SjisText(kMiB)); // the old megabyte of the report
    const std::string old = ReadBytes(work.Out());
    const int status =
        Wait(Start(work.dir, {"--to", "euc", "-o", "out.txt", inputs.File("big.txt")}));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(ReadBytes(work.dir.File("err.txt")), "zuvconv: out.txt: No space left on device\n");
    EXPECT_TRUE(ReadBytes(work.Out()) == old) << "the old content is gone";
    EXPECT_EQ(work.Entries(), work.Expected());
}

INSTANTIATE_TEST_SUITE_P(Targets, FullDisk, testing::ValuesIn(kTargets), zuvtest::CaseName());

// An endless input copied into the temporary folder stops while a tenth of its disk is
// still free, and writes nothing.
TEST(EndlessInput, StopsBeforeTheTemporaryFolderIsFull) {
    SmallDisk disk;
    if (!disk.mounted) {
        GTEST_SKIP() << "cannot mount a small tmpfs here (" << disk.why
                     << "); needs root or CAP_SYS_ADMIN";
    }
    TempDir dir;
    const std::string folder = disk.mountPoint.Path().string();
    const int status = Wait(Start(dir, {"-o", "out.txt", "/dev/zero"},
                                  [&folder] { setenv("TMPDIR", folder.c_str(), 1); }));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(ReadBytes(dir.File("err.txt")),
              "zuvconv: /dev/zero: No space left on device (a temporary copy of the input in " +
                  folder + ")\n");
    EXPECT_FALSE(fs::exists(dir.File("out.txt")));
    EXPECT_TRUE(fs::is_empty(disk.mountPoint.Path())) << "the copy was left behind";
}

} // namespace
