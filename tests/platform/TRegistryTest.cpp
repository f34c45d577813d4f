/*
 * Tests TRegistry, a store of keys and typed values kept as REGEDIT4 text in a hive file, together
 * with TRegistryTransaction. Each test creates a zuvtest::ScopedConfigHome, and HivePath finds the
 * hive under its Path(); expected hive bytes are compared exactly. Some tests start this same
 * binary again as a helper process. StartChild sets ZUV_REGISTRY_CHILD to a job name, the static
 * initializer kNotAChild runs that job before the gtest main and exits with its result, and
 * WaitForChild returns that result. When run as root, permission tests fork a child that runs as
 * uid 65534, because permission bits do not stop root.
 */
#include "platform/TRegistry.h"
#include "app/ProductNames.h"
#include "platform/RegistryHive.h"

#include "platform/TRegistryTransaction.h"
#include "tests/support/CaseName.h"
#include "tests/support/StopAtCall.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX does not require any header to declare environ, so StartChild needs this declaration to
// copy the current environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Spelled "BRyApp", unlike "BryApp" in the other paths.
// KeyAndValueNamesIgnoreCaseAndKeepTheFirstSpelling depends on this difference.
const char* const kAppKey = "Software\\BRyApp\\ZuvEditorChan";

// One named string value. name is both the value name in the hive and a readable label.
struct TextCase {
    const char* name;
    std::string text;
};

// WriteTable and CountTableMismatches share these rows, so a writer and a checker in different
// processes agree on what was stored. The rows cover text that a naive REGEDIT4 writer would
// break: quotes, backslashes, line ends, and bytes that look like hive syntax.
const std::vector<TextCase> kTexts = {
    {"Plain", "txt"},
    {"Empty", ""},
    {"Quotes", "say \"hi\""},
    {"Backslashes", "C:\\dir\\\\x\\"},
    {"Lines", "one\ntwo\r\nthree\r"},
    {"Japanese", "Ｚ.Ｕ.Ｖ.Editorちゃん ｶﾀｶﾅ"},
    {"Not UTF-8", "\x82\xa0\xff"},
    {"Looks like syntax", "\"=dword:1\n[HKEY_CURRENT_USER\\X]"},
};

// Stored under names like "Int 524" (0x20c is 524). -1 and INT_MIN check that negative numbers
// survive the 32-bit dword form; AFreshProcessReadsWhatWasWritten expects -1 to appear as
// ffffffff.
const std::vector<int> kIntegers = {0, 1, -1, 0x20c, INT_MAX, INT_MIN};

std::string HivePath(const zuvtest::ScopedConfigHome& home) {
    // The hive lives at <home>/zuvedit/user.reg. Tests derive the lock, .tmp and corrupt-copy
    // names from this path.
    return (home.Path() / "zuvedit" / "user.reg").string();
}

// A registry with the given path open, created when missing.
std::unique_ptr<TRegistry> OpenedAt(const char* path) {
    // Failure is only an EXPECT, so the registry is returned even then, and later writes through
    // it throw ERegistryException.
    auto registry = std::make_unique<TRegistry>();
    EXPECT_TRUE(registry->OpenKey(path, true)) << path;
    return registry;
}

// --- Helper processes: the test binary started again with ZUV_REGISTRY_CHILD set. ---

void WriteTable() {
    // Writes every kTexts and kIntegers row into kAppKey, creating the key path if needed. It runs
    // in the test process or as the "write-table" helper job.
    auto registry = OpenedAt(kAppKey);
    for (const TextCase& entry : kTexts) {
        registry->WriteString(entry.name, entry.text);
    }
    for (int value : kIntegers) {
        registry->WriteInteger("Int " + std::to_string(value), value);
    }
}

// Returns 0 when every row reads back equal. Each differing row adds 1, so the largest count is 14
// (8 texts plus 6 integers). 100 is kept for a missing key, so the two cases stay apart in a
// child's exit status.
int CountTableMismatches() {
    TRegistry registry;
    if (!registry.OpenKey(kAppKey, false)) {
        return 100;
    }
    int mismatches = 0;
    for (const TextCase& entry : kTexts) {
        // A comparison converts to 0 or 1, so each row adds at most one mismatch.
        mismatches += registry.ReadString(entry.name) != entry.text;
    }
    for (int value : kIntegers) {
        mismatches += registry.ReadInteger("Int " + std::to_string(value)) != value;
    }
    return mismatches;
}

// Each WriteInteger is a separate change to the hive, so two processes running this at once
// exercise concurrent updates to the file.
void WriteMany(const std::string& prefix, int count) {
    auto registry = OpenedAt(kAppKey);
    for (int i = 0; i < count; ++i) {
        registry->WriteInteger(prefix + std::to_string(i), i);
    }
}

// Maps a job string to work. A job that is neither table job must have the form "prefix:count",
// for example "A:300", which writes A0 to A299. Without a colon, npos + 1 wraps to 0, stoi parses
// the whole job and throws, and the catch in kNotAChild exits with 99.
int RunChild(const std::string& job) {
    if (job == "write-table") {
        WriteTable();
        return 0;
    }
    if (job == "check-table") {
        return CountTableMismatches();
    }
    const auto colon = job.find(':');
    WriteMany(job.substr(0, colon), std::stoi(job.substr(colon + 1)));
    return 0;
}

// Runs before the test main when this binary was started as a helper.
const bool kNotAChild = [] {
    if (const char* job = std::getenv("ZUV_REGISTRY_CHILD")) {
        SetProgramIdentity(ProductIdentity()); // as the test main would
        try {
            // std::_Exit ends the helper with the job's result. It runs no atexit handlers and no
            // destructors of statics, so nothing from the test framework runs in the helper.
            std::_Exit(RunChild(job));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
            // 99 marks an exception and cannot collide with a mismatch count, which is at most 14.
            std::_Exit(99);
        }
    }
    return true;
}();

pid_t StartChild(const std::string& job) {
    // Owns the copied "NAME=value" strings. Every push_back happens before any pointer into them
    // is taken, so the char* entries below stay valid.
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable) {
        variables.emplace_back(*variable);
    }
    variables.push_back("ZUV_REGISTRY_CHILD=" + job);
    std::vector<char*> environment;
    for (std::string& variable : variables) {
        environment.push_back(variable.data());
    }
    // posix_spawn expects a null-terminated envp array.
    environment.push_back(nullptr);
    // Starts the same test executable again; /proc/self/exe is a Linux path. The only argument is
    // the program path, so the child's gtest would run no filtered tests even if it got that far.
    std::string self = fs::read_symlink("/proc/self/exe").string();
    char* arguments[] = {self.data(), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, arguments, environment.data()), 0);
    return pid;
}

int WaitForChild(pid_t pid) {
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    // A child killed by a signal, for example SIGXFSZ or a crash, returns -1, so it can never pass
    // as exit code 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// --- Keys ---

TEST(TRegistryTest, StartsWithNoKeyOpen) {
    // Nothing changes the hive here, so no hive file may appear (checked at the end).
    zuvtest::ScopedConfigHome home;
    TRegistry registry;
    // With no key open, ReadString returns "" while ReadInteger throws. Reads of missing text and
    // missing integers behave differently throughout.
    EXPECT_EQ(registry.ReadString("Name"), "");
    EXPECT_THROW(registry.ReadInteger("Width"), ERegistryException);
    EXPECT_THROW(registry.WriteString("Name", "x"), ERegistryException);
    EXPECT_THROW(registry.WriteInteger("Width", 1), ERegistryException);
    EXPECT_FALSE(fs::exists(HivePath(home)));
}

TEST(TRegistryTest, OpenKeyTakesNamesBelowTheOpenKeyOrFromTheRoot) {
    zuvtest::ScopedConfigHome home;
    TRegistry registry;
    // A name without a leading backslash is taken below the open key, so the second OpenKey opens
    // Software\BryApp\Zuv. A leading backslash starts again from the root.
    ASSERT_TRUE(registry.OpenKey("Software", true));
    ASSERT_TRUE(registry.OpenKey("BryApp\\Zuv", true));
    registry.WriteInteger("Depth", 3);
    ASSERT_TRUE(registry.OpenKey("\\Software", false));
    registry.WriteInteger("Depth", 1);

    TRegistry reader;
    ASSERT_TRUE(reader.OpenKey("Software\\BryApp\\Zuv", false));
    EXPECT_EQ(reader.ReadInteger("Depth"), 3);
    ASSERT_TRUE(reader.OpenKey("\\Software", false));
    EXPECT_EQ(reader.ReadInteger("Depth"), 1);
    reader.CloseKey();
    // After CloseKey no key is open, so the read returns "", as at the start of
    // StartsWithNoKeyOpen.
    EXPECT_EQ(reader.ReadString("Depth"), "");
}

TEST(TRegistryTest, FailedOpenKeyKeepsTheOpenKey) {
    zuvtest::ScopedConfigHome home;
    auto registry = OpenedAt("Software\\App");
    registry->WriteInteger("Here", 1);
    // Names that are empty, only a separator, have an empty part or a trailing separator, are 256
    // characters long, or hold control or raw high bytes. Every one is tried with create set,
    // except "Missing".
    const std::vector<std::string> failing = {
        "Missing",   "",         "\\",          "a\\\\b", "a\\", std::string(256, 'k'),
        "bad\tname", "\xff\xfe", "line\nbreak",
    };
    for (const std::string& name : failing) {
        EXPECT_FALSE(registry->OpenKey(name, name != "Missing")) << name;
        // The earlier open key must still be in effect after each refused name.
        EXPECT_EQ(registry->ReadInteger("Here"), 1) << name;
    }
    EXPECT_FALSE(registry->OpenKey("Missing", false));
    TRegistry probe;
    // Even after all those failures, "Missing" must not have been created below Software\App.
    EXPECT_FALSE(probe.OpenKey("Software\\App\\Missing", false));
}

TEST(TRegistryTest, KeysNestNoDeeperThanTheHiveCanHold) {
    zuvtest::ScopedConfigHome home;
    TRegistry registry;
    std::string path = "k";
    // Builds a path of kMaxKeyDepth - 1 parts: "k" plus kMaxKeyDepth - 2 more "\k". If
    // kMaxKeyDepth were 4, this gives k\k\k, "last" makes the fourth level, and "deeper" would be
    // the fifth.
    for (std::size_t depth = 1; depth < kMaxKeyDepth - 1; ++depth) {
        path += "\\k";
    }
    ASSERT_TRUE(registry.OpenKey(path, true));
    ASSERT_TRUE(registry.OpenKey("last", true));
    registry.WriteInteger("Deepest", 1);
    EXPECT_FALSE(registry.OpenKey("deeper", true));
    // The same limit applies to an absolute path, and the refusal keeps "last" as the open key
    // (checked by the next read).
    EXPECT_FALSE(registry.OpenKey("\\" + path + "\\a\\b", true));
    EXPECT_EQ(registry.ReadInteger("Deepest"), 1);
    TRegistry reader;
    ASSERT_TRUE(reader.OpenKey(path + "\\last", false));
    EXPECT_EQ(reader.ReadInteger("Deepest"), 1);
}

TEST(TRegistryTest, CreatesTheFolderAndHiveOnFirstChange) {
    zuvtest::ScopedConfigHome home;
    TRegistry registry;
    // Opening without create does not make the folder.
    EXPECT_FALSE(registry.OpenKey("Software", false));
    EXPECT_FALSE(fs::exists(home.Path() / "zuvedit"));
    ASSERT_TRUE(registry.OpenKey("Software\\View", true));
    // Creating a key writes one section for each ancestor, including the root, with a blank line
    // before each.
    EXPECT_EQ(zuvtest::ReadBytes(HivePath(home)),
              "REGEDIT4\n\n[HKEY_CURRENT_USER]\n\n[HKEY_CURRENT_USER\\Software]\n"
              "\n[HKEY_CURRENT_USER\\Software\\View]\n");
    // No leftover .tmp file sits next to the hive once the write has finished.
    EXPECT_FALSE(fs::exists(HivePath(home) + ".tmp"));
}

TEST(TRegistryTest, KeyAndValueNamesIgnoreCaseAndKeepTheFirstSpelling) {
    zuvtest::ScopedConfigHome home;
    // This write stores the first spelling, "BryApp"; kAppKey's "BRyApp" then finds the same key.
    OpenedAt("Software\\BryApp\\ZuvEditorChan\\View")->WriteInteger("Width", 524);
    auto app = OpenedAt(kAppKey);
    app->WriteInteger("Count", 2);
    // "COUNT" replaces the value of "Count" but keeps the stored name "Count".
    app->WriteInteger("COUNT", 3);

    TRegistry view;
    ASSERT_TRUE(view.OpenKey("SOFTWARE\\bryapp\\ZUVEDITORCHAN\\view", false));
    EXPECT_EQ(view.ReadInteger("width"), 524);
    EXPECT_EQ(app->ReadInteger("count"), 3);
    const std::string hive = zuvtest::ReadBytes(HivePath(home));
    EXPECT_THAT(hive, HasSubstr("[HKEY_CURRENT_USER\\Software\\BryApp\\ZuvEditorChan]\n"
                                "\"Count\"=dword:00000003\n"));
    EXPECT_THAT(hive, Not(HasSubstr("BRyApp")));
    EXPECT_THAT(hive, Not(HasSubstr("COUNT")));
}

TEST(TRegistryTest, KeyExistsLooksBelowTheOpenKeyAndKeepsIt) {
    zuvtest::ScopedConfigHome home;
    // The temporary returned here is discarded; creating A\B\C in the hive is all that is needed.
    OpenedAt("A\\B\\C");
    TRegistry registry;
    // With no key open, "B" is looked up from the root, where only A exists.
    EXPECT_FALSE(registry.KeyExists("B"));
    ASSERT_TRUE(registry.OpenKey("a", false));
    EXPECT_TRUE(registry.KeyExists("b"));
    EXPECT_TRUE(registry.KeyExists("B\\C"));
    EXPECT_TRUE(registry.KeyExists("\\A\\B"));
    EXPECT_FALSE(registry.KeyExists("C"));
    EXPECT_FALSE(registry.KeyExists(""));
    EXPECT_FALSE(registry.KeyExists("B\\\\C"));
    // KeyExists never moves the open key: "B" still opens relative to A.
    EXPECT_TRUE(registry.OpenKey("B", false)) << "the open key is still A";
}

// One row of OpenSubkeyOfTest: the key the parent opens, the name asked for, and whether the child
// should end up on A\B\C.
struct SubkeyOfCase {
    const char* name;
    const char* parentKey; // null: the parent has no key open
    const char* subkey;
    bool opened;
};

const std::vector<SubkeyOfCase> kSubkeyOfCases = {
    {"Stored", "A\\B", "C", true},   {"OtherSpelling", "a\\b", "c", true},
    {"Missing", "A\\B", "D", false}, {"Path", "A", "B\\C", false},
    {"Empty", "A\\B", "", false},    {"ParentWithoutKey", nullptr, "A", false},
};

class OpenSubkeyOfTest : public ::testing::TestWithParam<SubkeyOfCase> {};

TEST_P(OpenSubkeyOfTest, OpensOnlyAStoredSubkeyOfTheParentsKey) {
    const SubkeyOfCase& row = GetParam();
    zuvtest::ScopedConfigHome home;
    OpenedAt("A\\B\\C")->WriteString("Name", "in C");
    OpenedAt("X")->WriteString("Name", "in X");
    TRegistry parent;
    // With a null parentKey, the || short-circuits and the parent keeps no key open.
    ASSERT_TRUE(!row.parentKey || parent.OpenKey(row.parentKey, false));
    TRegistry child;
    ASSERT_TRUE(child.OpenKey("X", false));
    // Only a single stored name directly below the parent's key succeeds, matched ignoring case. A
    // path, an empty name or a parent with no key fails.
    EXPECT_EQ(child.OpenSubkeyOf(parent, row.subkey), row.opened);
    EXPECT_EQ(child.ReadString("Name"), row.opened ? "in C" : "in X") << "a failure keeps the key";
    // OpenSubkeyOf never creates a key, not even for the "Missing" row's D.
    EXPECT_FALSE(TRegistry().KeyExists("A\\B\\D")) << "nothing is created";
}

INSTANTIATE_TEST_SUITE_P(Rows, OpenSubkeyOfTest, ::testing::ValuesIn(kSubkeyOfCases),
                         zuvtest::CaseName());

// An open key is looked up once per state of the hive: a value read again after a change, by
// another accessor or in the same transaction, is the new one.
struct RereadCase {
    const char* name;
    bool inTransaction;
    bool deleteKey;
};

const std::vector<RereadCase> kRereadCases = {
    {"Changed", false, false},
    {"ChangedInTransaction", true, false},
    {"Deleted", false, true},
    {"DeletedInTransaction", true, true},
};

class RereadTest : public ::testing::TestWithParam<RereadCase> {};

TEST_P(RereadTest, ReadsSeeChangesMadeSinceTheKeyWasFound) {
    const RereadCase& row = GetParam();
    zuvtest::ScopedConfigHome home;
    // Stores the starting value and finishes the write before a transaction begins, so "before" is
    // already in the hive.
    OpenedAt(kAppKey)->WriteString("Name", "before");
    std::optional<TRegistryTransaction> transaction;
    if (row.inTransaction) {
        // In the transaction rows, the changes below stay pending, yet reader must still see them.
        transaction.emplace();
    }
    TRegistry reader;
    ASSERT_TRUE(reader.OpenKey(kAppKey, false));
    EXPECT_EQ(reader.ReadString("Name"), "before");
    for (const char* after : {"after", "again"}) {
        if (row.deleteKey) {
            // Deleting through a separate accessor; reader's open key now names a key that is
            // gone, so its read returns "".
            ASSERT_TRUE(TRegistry().DeleteKey(kAppKey));
            EXPECT_EQ(reader.ReadString("Name"), "");
            break;
        }
        // A second accessor writes each time, so a reader that kept an old lookup would still see
        // "before" or "after".
        OpenedAt(kAppKey)->WriteString("Name", after);
        EXPECT_EQ(reader.ReadString("Name"), after);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, RereadTest, ::testing::ValuesIn(kRereadCases), zuvtest::CaseName());

TEST(TRegistryTest, DeleteKeyRemovesTheWholeSubtree) {
    zuvtest::ScopedConfigHome home;
    OpenedAt("App\\Extension_1\\Deep\\Deeper")->WriteString("v", "x");
    OpenedAt("App\\Extension_2")->WriteString("v", "y");
    auto app = OpenedAt("App");
    // The name matches ignoring case, and the whole subtree under Extension_1, down to Deeper,
    // goes with it.
    EXPECT_TRUE(app->DeleteKey("extension_1"));
    // Already gone, so the second delete reports false.
    EXPECT_FALSE(app->DeleteKey("Extension_1"));
    EXPECT_FALSE(app->DeleteKey(""));
    EXPECT_FALSE(app->DeleteKey("bad\\\\name"));
    TRegistry probe;
    EXPECT_FALSE(probe.OpenKey("App\\Extension_1", false));
    EXPECT_TRUE(probe.OpenKey("App\\Extension_2", false));
    EXPECT_EQ(probe.ReadString("v"), "y");
    // The leading backslash names App from the root, even though probe's open key is
    // App\Extension_2.
    EXPECT_TRUE(probe.DeleteKey("\\App"));
    EXPECT_FALSE(TRegistry().OpenKey("App", false));
}

TEST(TRegistryTest, WritingIntoAKeyDeletedMeanwhileThrows) {
    zuvtest::ScopedConfigHome home;
    auto item = OpenedAt("App\\Item");
    EXPECT_TRUE(OpenedAt("App")->DeleteKey("Item"));
    // The write must throw rather than quietly re-create App\Item, as the final check confirms.
    EXPECT_THROW(item->WriteString("v", "x"), ERegistryException);
    EXPECT_EQ(item->ReadString("v"), "");
    EXPECT_FALSE(TRegistry().OpenKey("App\\Item", false));
}

// --- Values ---

TEST(TRegistryTest, ValuesRoundTripExactly) {
    zuvtest::ScopedConfigHome home;
    WriteTable();
    // Both steps run in one process, so this is the in-process counterpart of
    // AFreshProcessReadsWhatWasWritten.
    EXPECT_EQ(CountTableMismatches(), 0);
}

TEST(TRegistryTest, ReadsCheckTheValueType) {
    zuvtest::ScopedConfigHome home;
    auto registry = OpenedAt(kAppKey);
    registry->WriteString("Text", "12");
    registry->WriteInteger("Number", 12);
    EXPECT_THROW(registry->ReadInteger("Text"), ERegistryException);
    // A missing value throws for ReadInteger but gives "" for ReadString (next lines).
    EXPECT_THROW(registry->ReadInteger("Missing"), ERegistryException);
    EXPECT_THROW(registry->ReadBool("Text"), ERegistryException);
    EXPECT_THROW(registry->ReadString("Number"), ERegistryException);
    EXPECT_EQ(registry->ReadString("Missing"), "");
    registry->WriteInteger("Text", 5); // a write replaces the type too
    EXPECT_EQ(registry->ReadInteger("Text"), 5);
}

TEST(TRegistryTest, ReadsTextTypesUpToTheFirstZeroByte) {
    zuvtest::ScopedConfigHome home;
    fs::create_directories(home.Path() / "zuvedit");
    // Writes the hive by hand to reach value types TRegistry itself never writes: hex(1) and
    // hex(2) text given as bytes, raw binary, and a dword only two bytes long.
    zuvtest::WriteBytes(HivePath(home), "REGEDIT4\n[HKEY_CURRENT_USER\\App]\n"
                                        "\"Zero\"=hex(1):41,00,42\n"
                                        "\"Expand\"=hex(2):24,48,00,00\n"
                                        "\"Binary\"=hex:41\n"
                                        "\"Short\"=hex(4):01,00\n");
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("App", false));
    // Reading stops at the first 00 byte, so the 42 that follows it is dropped.
    EXPECT_EQ(registry.ReadString("Zero"), "A");
    EXPECT_EQ(registry.ReadString("Expand"), "$H");
    EXPECT_THROW(registry.ReadString("Binary"), ERegistryException);
    // A dword must have exactly four bytes; two are refused.
    EXPECT_THROW(registry.ReadInteger("Short"), ERegistryException);
}

TEST(TRegistryTest, BoolsAreDwordsReadAsNotZero) {
    zuvtest::ScopedConfigHome home;
    auto registry = OpenedAt("App");
    registry->WriteBool("On", true);
    registry->WriteBool("Off", false);
    registry->WriteInteger("Five", 5);
    // WriteBool stores a dword of 1 or 0, so ReadInteger reads it back.
    EXPECT_EQ(registry->ReadInteger("On"), 1);
    EXPECT_EQ(registry->ReadInteger("Off"), 0);
    // Any non-zero dword reads as true, not just 1.
    EXPECT_TRUE(registry->ReadBool("Five"));
    EXPECT_FALSE(registry->ReadBool("Off"));
}

// --- The hive file between processes ---

TEST(TRegistryTest, AFreshProcessReadsWhatWasWritten) {
    zuvtest::ScopedConfigHome home;
    WriteTable();
    // The check runs in a new process, so it reads only what reached the file.
    EXPECT_EQ(WaitForChild(StartChild("check-table")), 0);
    EXPECT_THAT(zuvtest::ReadBytes(HivePath(home)),
                HasSubstr("\"Int -1\"=dword:ffffffff\n\"Int 524\"=dword:0000020c\n"));
}

TEST(TRegistryTest, EveryReadSeesChangesOfAnotherProcess) {
    zuvtest::ScopedConfigHome home;
    TRegistry registry;
    // The key is opened and read before the child exists; the later read must re-read the file
    // rather than reuse what was loaded here.
    ASSERT_TRUE(registry.OpenKey(kAppKey, true));
    EXPECT_EQ(registry.ReadString("Plain"), "");
    ASSERT_EQ(WaitForChild(StartChild("write-table")), 0);
    EXPECT_EQ(registry.ReadString("Plain"), "txt");
    EXPECT_EQ(CountTableMismatches(), 0);
}

// A hive kept elsewhere and linked in (a dotfiles checkout): changes go to the link's target.
TEST(TRegistryTest, AHiveThatIsASymlinkStaysOneAndItsTargetChanges) {
    zuvtest::ScopedConfigHome home;
    const fs::path dotfiles = home.Path() / "dotfiles";
    fs::create_directories(dotfiles);
    fs::create_directories(home.Path() / "zuvedit");
    OpenedAt(kAppKey)->WriteString("Name", "before");
    // Moves the real hive into dotfiles and links it back. The link target is relative, so it
    // resolves from the zuvedit folder.
    fs::rename(HivePath(home), dotfiles / "user.reg");
    fs::create_symlink("../dotfiles/user.reg", HivePath(home));
    // Mode 0600 on the target; the write must keep it rather than give a fresh file default modes.
    fs::permissions(dotfiles / "user.reg", fs::perms::owner_read | fs::perms::owner_write);
    OpenedAt(kAppKey)->WriteString("Name", "after");
    EXPECT_TRUE(fs::is_symlink(HivePath(home)));
    EXPECT_THAT(zuvtest::ReadBytes((dotfiles / "user.reg").string()), HasSubstr("\"after\""));
    EXPECT_EQ(fs::status(dotfiles / "user.reg").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    // Exactly one entry is left in dotfiles: the write left no temporary or backup file beside the
    // target.
    EXPECT_EQ(std::distance(fs::directory_iterator(dotfiles), fs::directory_iterator()), 1);
}

TEST(TRegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
    zuvtest::ScopedConfigHome home;
    // Two helpers each write this many values, one change at a time, so their updates of the hive
    // overlap. A lost update shows up as a missing or wrong value.
    constexpr int kWrites = 300;
    const pid_t first = StartChild("A:" + std::to_string(kWrites));
    const pid_t second = StartChild("B:" + std::to_string(kWrites));
    ASSERT_EQ(WaitForChild(first), 0);
    ASSERT_EQ(WaitForChild(second), 0);
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(kAppKey, false));
    int missing = 0;
    for (const char* prefix : {"A", "B"}) {
        for (int i = 0; i < kWrites; ++i) {
            try {
                missing += registry.ReadInteger(prefix + std::to_string(i)) != i;
            } catch (const ERegistryException&) {
                ++missing;
            }
        }
    }
    EXPECT_EQ(missing, 0);
}

// --- Broken and unwritable hives ---

std::vector<fs::path> CorruptCopies(const zuvtest::ScopedConfigHome& home) {
    // Collects the files the corrupt hive was moved to; they are named user.reg.corrupt-*.
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(home.Path() / "zuvedit")) {
        if (entry.path().filename().string().starts_with("user.reg.corrupt-")) {
            copies.push_back(entry.path());
        }
    }
    return copies;
}

class CorruptHiveTest : public ::testing::TestWithParam<bool> {};

TEST_P(CorruptHiveTest, IsMovedAsideAndWorkGoesOnWithAnEmptyHive) {
    const bool firstCallWrites = GetParam();
    zuvtest::ScopedConfigHome home;
    fs::create_directories(home.Path() / "zuvedit");
    // The header and the section parse, but the last line is not valid hive text, so the whole
    // file counts as corrupt.
    const std::string garbage = "REGEDIT4\n[HKEY_CURRENT_USER\\App]\n\"Count\"=dword:2\ngarbage\n";
    zuvtest::WriteBytes(HivePath(home), garbage);

    TRegistry registry;
    if (firstCallWrites) {
        ASSERT_TRUE(registry.OpenKey("App", true));
        registry.WriteInteger("Count", 7);
        EXPECT_EQ(registry.ReadInteger("Count"), 7);
    } else {
        // The read path finds no App, and the file is gone: it was moved aside and nothing new was
        // written.
        EXPECT_FALSE(registry.OpenKey("App", false));
        EXPECT_FALSE(fs::exists(HivePath(home)));
    }
    const std::vector<fs::path> copies = CorruptCopies(home);
    ASSERT_EQ(copies.size(), 1u);
    // The copy holds the corrupt bytes unchanged.
    EXPECT_EQ(zuvtest::ReadBytes(copies[0].string()), garbage);
}

INSTANTIATE_TEST_SUITE_P(FirstCall, CorruptHiveTest, ::testing::Values(false, true),
                         [](const auto& testCase) { return testCase.param ? "Writes" : "Reads"; });

TEST(TRegistryTest, ASecondCorruptHiveGetsItsOwnName) {
    zuvtest::ScopedConfigHome home;
    fs::create_directories(home.Path() / "zuvedit");
    for (const char* garbage : {"first", "second"}) {
        // Neither text starts with REGEDIT4, so each round finds a corrupt hive. The second copy
        // must not overwrite the first.
        zuvtest::WriteBytes(HivePath(home), garbage);
        EXPECT_TRUE(TRegistry().OpenKey("App", true));
    }
    EXPECT_EQ(CorruptCopies(home).size(), 2u);
}

TEST(TRegistryTest, AFolderThatCannotBeMadeFailsEveryChange) {
    zuvtest::ScopedConfigHome home;
    // A regular file named zuvedit stands where the hive's folder must go, so the folder cannot be
    // made.
    zuvtest::WriteBytes((home.Path() / "zuvedit").string(), "a file, not a folder");
    TRegistry registry;
    EXPECT_FALSE(registry.OpenKey("App", true));
    EXPECT_FALSE(registry.DeleteKey("App"));
    EXPECT_THROW(registry.WriteString("Name", "x"), ERegistryException);
}

// A hive that was written before the disk filled up or the folder became read-only.
class UnwritableHiveTest : public ::testing::Test {
protected:
    // Writes "kept" and records the hive bytes before any write is made impossible. registry is
    // left open on kAppKey for the checks.
    void SetUp() override {
        OpenedAt(kAppKey)->WriteString("Name", "kept");
        before = zuvtest::ReadBytes(HivePath(home));
        ASSERT_TRUE(registry.OpenKey(kAppKey, false));
    }

    void ExpectWritesFailAndTheHiveStays() {
        // 100000 bytes is far beyond the 64-byte file-size limit of FullDiskMakesWritesThrow.
        EXPECT_THROW(registry.WriteString("Name", std::string(100000, 'x')), ERegistryException);
        EXPECT_THROW(registry.WriteInteger("Count", 1), ERegistryException);
        EXPECT_FALSE(registry.OpenKey("New", true));
        EXPECT_EQ(registry.ReadString("Name"), "kept");
        // A failed write must leave the old hive byte for byte, and remove its .tmp file.
        EXPECT_EQ(zuvtest::ReadBytes(HivePath(home)), before);
        EXPECT_FALSE(fs::exists(HivePath(home) + ".tmp"));
    }

    // Runs check with the hive's folder read-only. Permission bits do not stop root, so root
    // runs it in a child as nobody, on a folder and hive that nobody owns.
    void InReadOnlyFolder(const std::function<void()>& check) {
        constexpr uid_t kNobody = 65534;
        const bool asRoot = geteuid() == 0;
        const fs::path folder = home.Path() / "zuvedit";
        if (asRoot) {
            // Root keeps the home; others_exec lets uid 65534 pass through it to the folder.
            fs::permissions(home.Path(), fs::perms::owner_all | fs::perms::others_exec);
            // user.reg.lock is chowned too. The write in SetUp must already have made it, or this
            // ASSERT fails.
            for (const fs::path& path : {folder, folder / "user.reg", folder / "user.reg.lock"}) {
                ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0) << path;
            }
        }
        // Read and search only, no write: no file can be created, renamed or removed in the
        // folder.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        if (!asRoot) {
            check();
        } else if (const pid_t child = fork(); child == 0) {
            if (setgid(kNobody) != 0 || setuid(kNobody) != 0) {
                std::_Exit(2);
            }
            check();
            // HasFailure reports the child's EXPECT failures to the parent through the exit code.
            // _Exit keeps the forked copy from running gtest's shutdown.
            std::_Exit(HasFailure() ? 1 : 0);
        } else {
            EXPECT_EQ(WaitForChild(child), 0);
        }
        // Gives the owner write permission again so the test's later steps can change the folder.
        fs::permissions(folder, fs::perms::owner_all);
    }

    // Declared before registry, so the home exists before the TRegistry is built and outlives it.
    zuvtest::ScopedConfigHome home;
    TRegistry registry;
    std::string before;
};

TEST_F(UnwritableHiveTest, FullDiskMakesWritesThrow) {
    // A file-size limit fails writes as a full disk does, for root as well.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing the
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ExpectWritesFailAndTheHiveStays();
    // The checks above are EXPECTs, which do not return early, so the limit and handler are always
    // restored here.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
}

TEST_F(UnwritableHiveTest, ReadOnlyFolderMakesWritesThrow) {
    // Nowhere to keep a copy of the old hive either, so it cannot be written in place.
    setenv("XDG_STATE_HOME", (home.Path() / "zuvedit").c_str(), 1);
    InReadOnlyFolder([&] { ExpectWritesFailAndTheHiveStays(); });
    unsetenv("XDG_STATE_HOME");
}

// A writable hive in a read-only folder is written in place, its old content kept in the
// state folder meanwhile and removed afterwards.
TEST_F(UnwritableHiveTest, ReadOnlyFolderWithAStateFolderIsWrittenInPlace) {
    const zuvtest::TempDir state;
    // Anyone may write there, including uid 65534 when running as root.
    fs::permissions(state.Path(), fs::perms::all);
    setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
    InReadOnlyFolder([&] {
        registry.WriteString("Name", "changed");
        EXPECT_EQ(registry.ReadString("Name"), "changed");
    });
    unsetenv("XDG_STATE_HOME");
    EXPECT_THAT(zuvtest::ReadBytes(HivePath(home)), HasSubstr("\"changed\""));
    // The zuvedit folder made inside the state folder exists but is empty: the copy of the old
    // hive was removed after the write.
    EXPECT_TRUE(fs::is_empty(state.Path() / "zuvedit"));
}

// --- Transactions ---

TEST(TRegistryTransactionTest, ChangesReachTheHiveTogetherAtCommit) {
    zuvtest::ScopedConfigHome home;
    OpenedAt(kAppKey)->WriteString("Name", "before");
    const std::string before = zuvtest::ReadBytes(HivePath(home));
    // The outer transaction decides when the hive file is written.
    TRegistryTransaction transaction;
    {
        TRegistryTransaction inner; // joins: its Commit writes nothing
        OpenedAt(kAppKey)->WriteString("Name", "after");
        OpenedAt("Software\\BryApp\\ZuvEditorChan\\View")->WriteInteger("Width", 524);
        // Inside a transaction, deleting a missing key still reports false.
        EXPECT_FALSE(TRegistry().DeleteKey(std::string(kAppKey) + "\\Missing"));
        inner.Commit();
    }
    EXPECT_EQ(OpenedAt(kAppKey)->ReadString("Name"), "after") << "reads see the changes";
    // Reads already see the pending changes, but the file holds only the earlier write until the
    // outer Commit.
    EXPECT_EQ(zuvtest::ReadBytes(HivePath(home)), before);
    transaction.Commit();
    EXPECT_THAT(zuvtest::ReadBytes(HivePath(home)), HasSubstr("\"Name\"=\"after\""));
    EXPECT_THAT(zuvtest::ReadBytes(HivePath(home)), HasSubstr("\"Width\"=dword:0000020c"));
}

TEST(TRegistryTransactionTest, WithoutCommitNothingIsWritten) {
    zuvtest::ScopedConfigHome home;
    OpenedAt(kAppKey)->WriteString("Name", "before");
    const std::string before = zuvtest::ReadBytes(HivePath(home));
    {
        TRegistryTransaction transaction;
        OpenedAt(kAppKey)->WriteString("Name", "after");
        // The delete succeeds inside the transaction, yet without a Commit neither it nor the
        // write reaches the hive.
        EXPECT_TRUE(TRegistry().DeleteKey(kAppKey));
    }
    EXPECT_EQ(zuvtest::ReadBytes(HivePath(home)), before);
    EXPECT_EQ(OpenedAt(kAppKey)->ReadString("Name"), "before");
}

// The window settings' save: two keys, values of three types, in one transaction.
void SaveWindowLikeSettings(int width) {
    // With 101 the values are Height 50, Bold false and "Font 101"; with 524 they are 262, true
    // and "Font 524". Every value differs between the two saves, so a partly written hive matches
    // neither.
    TRegistryTransaction transaction;
    auto view = OpenedAt("Software\\BryApp\\ZuvEditorChan\\View");
    view->WriteInteger("Width", width);
    view->WriteInteger("Height", width / 2);
    auto font = OpenedAt("Software\\BryApp\\ZuvEditorChan\\View\\Font");
    font->WriteBool("Bold", width % 2 == 0);
    font->WriteString("Name", "Font " + std::to_string(width));
    transaction.Commit();
}

class StoppedTransactionTest : public ::testing::TestWithParam<zuvtest::StopAtCall::Mode> {};

TEST_P(StoppedTransactionTest, LeavesTheHiveBeforeOrAfterAllChanges) {
    zuvtest::ScopedConfigHome home;
    SaveWindowLikeSettings(101);
    const std::string before = zuvtest::ReadBytes(HivePath(home));
    SaveWindowLikeSettings(524);
    const std::string after = zuvtest::ReadBytes(HivePath(home));
    // For each n the hive is reset to the 101 state without faults, and the nth system call of the
    // 524 save is then stopped. In FromThenOn mode every later call is stopped too. The loop ends
    // once the save needs fewer than n calls.
    for (int n = 1;; ++n) {
        SaveWindowLikeSettings(101);
        zuvtest::StopAtCall stop(n, GetParam());
        {
            // The fault scope ends before the hive is read back, so the read itself is not
            // faulted.
            const ScopedSystemCallFaults faults(stop);
            try {
                SaveWindowLikeSettings(524);
            } catch (const ERegistryException&) {
            }
        }
        const std::string hive = zuvtest::ReadBytes(HivePath(home));
        // Whatever call fails, the file must hold the whole old save or the whole new one.
        EXPECT_TRUE(hive == before || hive == after) << "stopped at call " << n << ":\n" << hive;
        if (!stop.Reached()) {
            // With no call stopped, the save must have finished completely.
            EXPECT_EQ(hive, after);
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Calls, StoppedTransactionTest,
                         ::testing::Values(zuvtest::StopAtCall::Mode::kFromThenOn,
                                           zuvtest::StopAtCall::Mode::kOnlyThatOne),
                         [](const auto& testCase) {
                             return testCase.param == zuvtest::StopAtCall::Mode::kFromThenOn
                                        ? "FromThenOn"
                                        : "OnlyThatOne";
                         });

// --- Changes that cannot be written are told ---

// Runs check as nobody when running as root, whom permission bits do not stop, on a home and
// hive that nobody owns.
void AsUnprivileged(const fs::path& home, const std::function<void()>& check) {
    constexpr uid_t kNobody = 65534;
    if (geteuid() != 0) {
        check();
        return;
    }
    // The home itself stays with root; others_exec lets uid 65534 reach inside it.
    fs::permissions(home, fs::perms::owner_all | fs::perms::others_exec);
    for (const auto& entry : fs::recursive_directory_iterator(home)) {
        // lchown changes symlinks themselves rather than their targets, and dangling or looping
        // links have no target.
        ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
    }
    if (const pid_t child = fork(); child == 0) {
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0) {
            std::_Exit(2);
        }
        check();
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
    } else {
        EXPECT_EQ(WaitForChild(child), 0);
    }
}

// One way to make the hive unusable, with the errno whose message must appear in the reported
// reason.
struct FailingPlace {
    const char* name;
    // Makes the hive's place unusable; the folder holds a hive with the application key.
    std::function<void(const fs::path& folder)> spoil;
    int error;
    bool unprivileged; // permission bits are what stops the writes
};

// Lets gtest print a row by its name instead of by the bytes of the struct.
void PrintTo(const FailingPlace& place, std::ostream* os) {
    *os << place.name;
}

class FailingPlaceTest : public ::testing::TestWithParam<FailingPlace> {};

TEST_P(FailingPlaceTest, IsToldOnceWithTheReason) {
    const FailingPlace& place = GetParam();
    zuvtest::ScopedConfigHome home;
    OpenedAt(kAppKey)->WriteString("Name", "kept");
    const fs::path folder = home.Path() / "zuvedit";
    place.spoil(folder);
    const auto check = [&] {
        std::vector<std::string> reasons;
        // The handler is static, so the three fresh TRegistry objects below share it.
        TRegistry::SetFailureHandler([&](const AnsiString& reason) { reasons.push_back(reason); });
        for (int attempt = 0; attempt < 3; ++attempt) {
            TRegistry registry;
            // Depending on the place, the failure shows either as OpenKey returning false or as
            // the write throwing.
            if (registry.OpenKey(kAppKey, true)) {
                EXPECT_THROW(registry.WriteString("Name", "lost"), ERegistryException);
            }
        }
        // Cleared here, before the ASSERTs can return early, so no other test gets this handler.
        TRegistry::SetFailureHandler(nullptr);
        // Three failed attempts produce one report, not three.
        ASSERT_EQ(reasons.size(), 1u);
        EXPECT_THAT(reasons[0], HasSubstr(std::strerror(place.error)));
        EXPECT_THAT(reasons[0], HasSubstr((folder / "user.reg").string()));
    };
    if (place.unprivileged) {
        AsUnprivileged(home.Path(), check);
    } else {
        check();
    }
    // Undoes XDG_STATE_HOME from the UnwritableFolder row and restores write permission on the
    // folder.
    unsetenv("XDG_STATE_HOME");
    fs::permissions(folder, fs::perms::owner_all);
}

INSTANTIATE_TEST_SUITE_P(
    Places, FailingPlaceTest,
    ::testing::Values(FailingPlace{"DanglingSymlink",
                                   [](const fs::path& folder) {
                                       fs::remove(folder / "user.reg");
                                       // An absolute link into the missing folder "gone", so
                                       // opening the hive fails with ENOENT.
                                       fs::create_symlink(folder / "gone" / "user.reg",
                                                          folder / "user.reg");
                                   },
                                   ENOENT, false},
                      FailingPlace{"SymlinkLoop",
                                   [](const fs::path& folder) {
                                       fs::remove(folder / "user.reg");
                                       // The link points at its own name, so resolving it never
                                       // ends and gives ELOOP.
                                       fs::create_symlink("user.reg", folder / "user.reg");
                                   },
                                   ELOOP, false},
                      FailingPlace{"Directory",
                                   [](const fs::path& folder) {
                                       fs::remove(folder / "user.reg");
                                       fs::create_directory(folder / "user.reg");
                                   },
                                   EISDIR, false},
                      FailingPlace{"UnwritableFolder",
                                   [](const fs::path& folder) {
                                       // nor a state folder to keep the old hive in while writing
                                       // in place
                                       setenv("XDG_STATE_HOME", folder.c_str(), 1);
                                       fs::permissions(folder, fs::perms::owner_read |
                                                                   fs::perms::owner_exec);
                                   },
                                   EACCES, true},
                      FailingPlace{"ReadOnlyFile",
                                   [](const fs::path& folder) {
                                       fs::permissions(folder / "user.reg", fs::perms::owner_read);
                                   },
                                   EACCES, true}),
    zuvtest::CaseName());

TEST(TRegistryFailureTest, IsToldAgainAfterAChangeWasWritten) {
    zuvtest::ScopedConfigHome home;
    const fs::path hive = HivePath(home);
    int told = 0;
    TRegistry::SetFailureHandler([&](const AnsiString&) { ++told; });
    // A directory at the hive's path makes every change fail.
    fs::create_directories(hive);
    EXPECT_FALSE(TRegistry().OpenKey(kAppKey, true));
    // A second failure in a row is not reported again; told stays 1.
    EXPECT_FALSE(TRegistry().OpenKey(kAppKey, true));
    fs::remove(hive);
    // Removes the empty directory. This change is written, which allows the next failure to be
    // reported.
    EXPECT_TRUE(TRegistry().OpenKey(kAppKey, true));
    fs::remove(hive);
    fs::create_directories(hive);
    EXPECT_FALSE(TRegistry().OpenKey("Other", true));
    TRegistry::SetFailureHandler(nullptr);
    // One report for the first run of failures and one after the successful write.
    EXPECT_EQ(told, 2);
}

} // namespace
