#include "platform/SafeFileWriter.h"
#include "platform/DeferredSignals.h"
#include "platform/SystemCalls.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using zuvtest::ReadBytes;
using zuvtest::TempDir;
using zuvtest::WriteBytes;

namespace {

constexpr std::size_t kBlock = std::size_t{1} << 20;
constexpr int kShortWrite = -1; // a read or write takes one byte
constexpr int kEmptyWrite = -2; // a write takes nothing
constexpr uid_t kNobody = 65534;

// Records every attempt of a system call and fails or shortens the one at failAt.
class FaultPlan : public SystemCallFaults {
public:
    int Before(SystemCall call, const char* path, std::size_t& length) override {
        const std::size_t index = seen.size();
        seen.push_back(call);
        if (index == failAt && action == SIGTERM) {
            std::raise(SIGTERM);
        }
        if (const auto always = failAlways.find(call); always != failAlways.end()) {
            return always->second;
        }
        if (path && Refused(call, path)) {
            return EACCES;
        }
        if (index != failAt || action == SIGTERM) {
            return 0;
        }
        if (action == kShortWrite) {
            length = std::min<std::size_t>(length, 1);
        } else if (action == kEmptyWrite) {
            length = 0;
        } else {
            return action;
        }
        return 0;
    }

    std::vector<SystemCall> seen;
    std::map<SystemCall, int> failAlways;
    std::string refusedFolder; // no new file can be made there, as in a read-only folder
    std::size_t failAt = SIZE_MAX;
    int action = 0;

private:
    bool Refused(SystemCall call, std::string_view path) const {
        if (refusedFolder.empty()) {
            return false;
        }
        return (call == SystemCall::OpenAnonymous && path == refusedFolder) ||
               (call == SystemCall::Open && path.starts_with(refusedFolder + "/."));
    }
};

std::string Content(char fill, std::size_t size) {
    std::string text;
    for (std::size_t line = 0; text.size() < size; ++line) {
        text += std::string(60, fill) + std::to_string(line) + "\n";
    }
    return text;
}

const std::string kOldContent = Content('o', kBlock + kBlock / 2);
const std::string kNewContent = Content('n', 2 * kBlock + kBlock / 3);

// "old", "new", "none" or the size of anything else, so failures stay readable.
std::string Describe(const std::string& path) {
    if (!fs::exists(path)) {
        return "none";
    }
    const std::string content = ReadBytes(path);
    if (content == kOldContent) {
        return "old";
    }
    if (content == kNewContent) {
        return "new";
    }
    return "other content of " + std::to_string(content.size()) + " bytes";
}

// How a save finds its target.
struct Scenario {
    const char* name;
    bool exists;
    bool hardLinked;       // written in place, with a copy of the old content beside it
    bool noAnonymousFiles; // the file system has no O_TMPFILE
    bool folderRefuses;    // written in place, the copy in the state folder
    bool foreignOwner;     // owned by nobody: the replacement takes over owner and group
};

const Scenario kScenarios[] = {
    {"Replaced", true, false, false, false, false},
    {"ReplacedNamedTemp", true, false, true, false, false},
    {"ReplacedOwnedByNobody", true, false, false, false, true},
    {"Created", false, false, false, false, false},
    {"InPlace", true, true, false, false, false},
    {"InPlaceNamedTemp", true, true, true, false, false},
    {"InPlaceCopyInStateFolder", true, false, false, true, false},
};

// A target in a fresh folder on tmpfs where there is one (fsync is cheap there), and a state
// folder for copies that cannot go next to it.
class SaveUnderFaults {
public:
    explicit SaveUnderFaults(const Scenario& given)
        : dir(fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()),
          scenario(given) {
        setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
        if (scenario.exists) {
            WriteBytes(TargetPath(), kOldContent);
        }
        if (scenario.hardLinked) {
            fs::create_hard_link(TargetPath(), dir.File("link.txt"));
        }
        if (scenario.foreignOwner) { // as root; anyone else writes a file of its own in place
            chown(TargetPath().c_str(), kNobody, kNobody);
        }
        before = Entries();
        if (scenario.noAnonymousFiles) {
            plan.failAlways[SystemCall::OpenAnonymous] = EOPNOTSUPP;
        }
        if (scenario.folderRefuses) {
            plan.refusedFolder = dir.Path().string();
        }
    }
    ~SaveUnderFaults() { unsetenv("XDG_STATE_HOME"); }

    std::string TargetPath() const { return dir.File("t.txt"); }

    // The save's failure code, or 0.
    int Save() {
        const ScopedSystemCallFaults installed(plan);
        try {
            SafeFileWriter writer(TargetPath());
            const std::string_view content = kNewContent;
            for (std::size_t at = 0; at < content.size(); at += kBlock) {
                writer.Write(content.substr(at, kBlock));
            }
            writer.Commit();
        } catch (const FileWriteError& e) {
            return e.Code();
        }
        return 0;
    }

    std::string Target() const { return Describe(dir.File("t.txt")); }

    std::string OldOrNothing() const { return scenario.exists ? "old" : "none"; }

    std::set<std::string> Entries() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.Path())) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    // Copies of the old content in the state folder.
    std::vector<fs::path> CopiesKept() const {
        const fs::path copies = state.Path() / "zuvedit";
        if (!fs::exists(copies)) {
            return {};
        }
        return {fs::directory_iterator(copies), fs::directory_iterator()};
    }

    TempDir dir;
    TempDir state;
    const Scenario& scenario;
    std::set<std::string> before;
    FaultPlan plan;
};

// The calls a clean save makes, in order.
std::vector<SystemCall> CallsOfACleanSave(const Scenario& scenario) {
    SaveUnderFaults save(scenario);
    EXPECT_EQ(save.Save(), 0);
    EXPECT_EQ(save.Target(), "new");
    return save.plan.seen;
}

struct FaultRow {
    SystemCall call;
    int action; // errno, ShortWrite or EmptyWrite
};

std::string ActionName(int action) {
    if (action == kShortWrite) {
        return "Short";
    }
    if (action == kEmptyWrite) {
        return "Nothing";
    }
    return strerrorname_np(action);
}

void PrintTo(const FaultRow& row, std::ostream* out) {
    *out << SystemCallName(row.call) << " " << ActionName(row.action);
}

void PrintTo(const Scenario& scenario, std::ostream* out) {
    *out << scenario.name;
}

// Every call each save path makes, with the errors it can meet.
std::vector<FaultRow> FaultRows() {
    const std::map<SystemCall, std::vector<int>> errors = {
        {SystemCall::Open, {EACCES, ENOSPC, EMFILE}},
        {SystemCall::OpenAnonymous, {EOPNOTSUPP, ENOSPC, EACCES}},
        {SystemCall::Read, {EIO, kShortWrite}},
        {SystemCall::Write, {ENOSPC, EFBIG, EIO, kShortWrite, kEmptyWrite}},
        {SystemCall::Fsync, {EIO, ENOSPC}},
        {SystemCall::Close, {EIO}},
        {SystemCall::Fstat, {EIO}},
        {SystemCall::Stat, {EACCES, EIO}},
        {SystemCall::Access, {EACCES, EROFS}},
        {SystemCall::Fchown, {EPERM}},
        {SystemCall::Fchmod, {EPERM}},
        {SystemCall::Fallocate, {ENOSPC, EOPNOTSUPP}},
        {SystemCall::Ftruncate, {EIO, EFBIG}},
        {SystemCall::Link, {EPERM, ENOSPC, EEXIST}},
        {SystemCall::Rename, {EACCES, EXDEV, EIO}},
        {SystemCall::Unlink, {EACCES, EIO}},
        {SystemCall::Mkdir, {EACCES}},
        {SystemCall::Lock, {EWOULDBLOCK, ENOLCK}},
        {SystemCall::ReadFolder, {EACCES, ENOMEM}},
        {SystemCall::Writeback, {EIO}},
        {SystemCall::FileSizeLimit, {EINVAL}},
    };
    std::vector<FaultRow> rows;
    for (const auto& [call, codes] : errors) {
        rows.push_back({call, EINTR});
        for (const int code : codes) {
            rows.push_back({call, code});
        }
    }
    return rows;
}

class SaveFaults : public testing::TestWithParam<FaultRow> {};

// One save of the scenario with the attempt at of the row's call failed.
void CheckFaultAt(const Scenario& scenario, const FaultRow& row, std::size_t at, bool afterRename) {
    SaveUnderFaults save(scenario);
    save.plan.failAt = at;
    save.plan.action = row.action;
    const int failure = save.Save();
    SCOPED_TRACE(std::string(scenario.name) + ", attempt " + std::to_string(at));
    if (row.action == EINTR || row.action == kShortWrite) {
        EXPECT_EQ(failure, 0);
    }
    if (failure != 0) {
        EXPECT_EQ(failure, row.action == kEmptyWrite ? EIO : row.action);
    }
    if (failure != 0 && !afterRename) {
        EXPECT_EQ(save.Target(), save.OldOrNothing());
    } else {
        EXPECT_EQ(save.Target(), "new");
    }
    if (scenario.hardLinked) {
        EXPECT_EQ(Describe(save.dir.File("link.txt")), save.Target());
    }
    std::set<std::string> expected = save.before;
    if (save.Target() != "none") {
        expected.insert("t.txt");
    }
    std::set<std::string> left = save.Entries();
    std::vector<fs::path> copies = save.CopiesKept();
    if (left.erase("t.txt.zuv-backup")) {
        copies.push_back(save.dir.Path() / "t.txt.zuv-backup");
    }
    EXPECT_EQ(left, expected);
    // only a failed removal of the copy leaves it, and then it is whole
    EXPECT_LE(copies.size(), row.call == SystemCall::Unlink ? 1u : 0u);
    for (const fs::path& copy : copies) {
        EXPECT_EQ(Describe(copy.string()), "old") << copy;
    }
}

// Each attempt of the call fails in turn, on every path a save can take. A reported failure
// leaves the old content (or no file), except a failing sync of the folder after the rename;
// EINTR and short writes are retried; no file is left behind.
TEST_P(SaveFaults, LeaveTheOldOrTheNewContentAndNothingElse) {
    const FaultRow& row = GetParam();
    int tried = 0;
    for (const Scenario& scenario : kScenarios) {
        const std::vector<SystemCall> clean = CallsOfACleanSave(scenario);
        const auto rename = std::find(clean.begin(), clean.end(), SystemCall::Rename);
        for (std::size_t at = 0; at < clean.size(); ++at) {
            if (clean[at] != row.call) {
                continue;
            }
            ++tried;
            CheckFaultAt(scenario, row, at,
                         rename < clean.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
    EXPECT_GT(tried, 0) << "no save makes a " << SystemCallName(row.call) << " call";
}

std::string FaultRowName(const testing::TestParamInfo<FaultRow>& testCase) {
    std::string name =
        std::string(SystemCallName(testCase.param.call)) + "_" + ActionName(testCase.param.action);
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Table, SaveFaults, testing::ValuesIn(FaultRows()), FaultRowName);

// The paths the table relies on are the ones taken: a rename, an anonymous file, a copy.
TEST(SaveCalls, EachPathMakesItsOwnCalls) {
    const auto count = [](const std::vector<SystemCall>& calls, SystemCall call) {
        return std::count(calls.begin(), calls.end(), call);
    };
    const std::vector<SystemCall> replaced = CallsOfACleanSave(kScenarios[0]);
    EXPECT_EQ(count(replaced, SystemCall::Rename), 1);
    EXPECT_EQ(count(replaced, SystemCall::Fallocate), 0);
    const std::vector<SystemCall> inPlace = CallsOfACleanSave(kScenarios[4]);
    EXPECT_EQ(count(inPlace, SystemCall::Rename), 0);
    EXPECT_EQ(count(inPlace, SystemCall::Fallocate), 1);
    EXPECT_EQ(count(inPlace, SystemCall::Link), 1) << "the copy is linked in once whole";
    EXPECT_EQ(count(inPlace, SystemCall::Unlink), 1) << "and removed after the save";
}

// A file-size limit below the new content refuses an in-place save before it writes.
TEST(SaveCalls, InPlaceSaveOverTheSizeLimitIsRefusedUntouched) {
    SaveUnderFaults save(kScenarios[4]);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = kNewContent.size() - 1;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int failure = save.Save();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, handler);
    EXPECT_EQ(failure, EFBIG);
    EXPECT_EQ(save.Target(), "old");
    EXPECT_EQ(std::count(save.plan.seen.begin(), save.plan.seen.end(), SystemCall::Write), 0);
    EXPECT_EQ(save.Entries(), save.before);
}

// Temporary files that killed saves left (nobody holds their lock) go at the next save of
// the same file; those of a save in progress and of other files stay.
TEST(SaveCalls, TheNextSaveRemovesTemporaryFilesAKillLeft) {
    SaveUnderFaults save(kScenarios[0]);
    for (const char* name :
         {".t.txt.zuv-Stale1", ".t.txt.zuv-Alive1", ".u.txt.zuv-Other1", ".t.txt.zuv-TooLong1"}) {
        WriteBytes(save.dir.File(name), "left");
    }
    const FileDescriptor alive(open(save.dir.File(".t.txt.zuv-Alive1").c_str(), O_RDONLY));
    ASSERT_EQ(flock(alive.Get(), LOCK_EX), 0);
    EXPECT_EQ(save.Save(), 0);
    EXPECT_EQ(save.Target(), "new");
    EXPECT_EQ(save.Entries(), (std::set<std::string>{"t.txt", ".t.txt.zuv-Alive1",
                                                     ".u.txt.zuv-Other1", ".t.txt.zuv-TooLong1"}));
}

// The names a batch over a folder must leave alone: what saves of its files put beside them.
TEST(SaveFileNames, TemporariesAndCopiesAreTheSavesOwn) {
    const struct {
        const char* name;
        bool savesOwn;
    } kNames[] = {
        {".t.txt.zuv-Ab12Cd", true},   // a save's temporary file
        {".t.txt.zuv-backup", true},   // the copy of a hidden file's old content
        {"t.txt.zuv-backup", true},    // the copy of a file's old content
        {"t.txt", false},              // the file itself
        {"t.txt.zuv-Ab12Cd", false},   // no leading dot
        {".t.txt.zuv-Ab12C", false},   // a suffix too short
        {".t.txt.zuv-Ab12Cde", false}, // a suffix too long
        {".zuv-Ab12Cd", false},        // no file's name
        {"t.zuv-backup.txt", false},   // the mark inside the name
    };
    for (const auto& [name, savesOwn] : kNames) {
        EXPECT_EQ(SafeFileWriter::IsSaveFileName(name), savesOwn) << name;
    }
}

struct CopyModeCase {
    const char* name;
    const Scenario& scenario;
    mode_t umask;
    friend void PrintTo(const CopyModeCase& c, std::ostream* out) { *out << c.name; }
};

class CopyOfOldContent : public testing::TestWithParam<CopyModeCase> {};

// The copy holds the user's text: it is readable by the user alone whatever the umask, and a
// state folder made for it is the user's alone too. Its removal fails here, so it can be seen.
TEST_P(CopyOfOldContent, IsTheUsersAlone) {
    const CopyModeCase& c = GetParam();
    SaveUnderFaults save(c.scenario);
    save.plan.failAlways[SystemCall::Unlink] = EACCES;
    const mode_t previous = umask(c.umask);
    const int failure = save.Save();
    umask(previous);
    EXPECT_EQ(failure, 0);
    EXPECT_EQ(save.Target(), "new");
    std::vector<fs::path> copies = save.CopiesKept();
    if (fs::exists(save.dir.File("t.txt.zuv-backup"))) {
        copies.push_back(save.dir.File("t.txt.zuv-backup"));
    }
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(Describe(copies[0].string()), "old");
    struct stat st {};
    ASSERT_EQ(stat(copies[0].c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    if (c.scenario.folderRefuses) {
        ASSERT_EQ(stat(copies[0].parent_path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u);
    }
}

INSTANTIATE_TEST_SUITE_P(Umasks, CopyOfOldContent,
                         testing::Values(CopyModeCase{"BesideUsual", kScenarios[4], 022},
                                         CopyModeCase{"BesideNone", kScenarios[4], 0},
                                         CopyModeCase{"BesideStrict", kScenarios[4], 0377},
                                         CopyModeCase{"StateFolderNone", kScenarios[6], 0},
                                         CopyModeCase{"StateFolderStrict", kScenarios[6], 0377}),
                         [](const testing::TestParamInfo<CopyModeCase>& testCase) {
                             return std::string(testCase.param.name);
                         });

class SignalDuringSave : public testing::TestWithParam<Scenario> {};

// SIGTERM at any moment of a save under DeferredSignals: the save stops with EINTR and
// removes what it made, or had already put the new content in place.
TEST_P(SignalDuringSave, StopsAndUndoes) {
    const std::vector<SystemCall> clean = CallsOfACleanSave(GetParam());
    for (std::size_t at = 0; at < clean.size(); ++at) {
        SaveUnderFaults save(GetParam());
        save.plan.failAt = at;
        save.plan.action = SIGTERM;
        const DeferredSignals deferred;
        const int failure = save.Save();
        EXPECT_EQ(DeferredSignals::Pending(), SIGTERM) << at;
        if (failure != 0) {
            EXPECT_EQ(failure, EINTR) << at;
            EXPECT_EQ(save.Target(), save.OldOrNothing()) << at;
        } else {
            EXPECT_EQ(save.Target(), "new") << at;
        }
        std::set<std::string> left = save.Entries();
        left.erase("t.txt");
        save.before.erase("t.txt");
        EXPECT_EQ(left, save.before) << at;
        EXPECT_TRUE(save.CopiesKept().empty()) << at;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, SignalDuringSave, testing::ValuesIn(kScenarios),
                         [](const testing::TestParamInfo<Scenario>& testCase) {
                             return std::string(testCase.param.name);
                         });

TEST(WriteFully, AWriteOfNothingIsAnError) {
    FaultPlan plan;
    plan.failAt = 0;
    plan.action = kEmptyWrite;
    const ScopedSystemCallFaults installed(plan);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    try {
        SafeFileWriter::WriteFully(fds[1], "abc");
        ADD_FAILURE() << "no error";
    } catch (const FileWriteError& e) {
        EXPECT_EQ(e.Code(), EIO);
        EXPECT_STREQ(e.what(), std::strerror(EIO));
    }
    EXPECT_EQ(plan.seen.size(), 1u) << "no second attempt";
    close(fds[0]);
    close(fds[1]);
}

} // namespace
