// The journals' store: durable whole replacement through any crash, the user's alone whatever
// the umask, and held by one editor at a time.
#include "journal/RecoveryJournal.h"
#include "platform/FileWriteError.h"
#include "tests/support/CaseName.h"
#include "tests/support/StopAtCall.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr char kPath[] = "/home/u/doc.txt";

JournalRecord Record(const std::string& path, std::int64_t written, const std::string& text) {
    JournalRecord record;
    record.path = path;
    if (!path.empty()) {
        record.base = FileIdentity{};
        record.base->size = 1000;
        record.base->inode = 77;
    }
    record.kanjiCode = 3;
    record.newlineType = 2;
    record.writtenNs = written;
    record.hunks = {{path.empty() ? 0 : 12, 1, text, std::nullopt}};
    return record;
}

std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

mode_t Mode(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

struct CrashCase {
    const char* name;
    std::string path;
    bool previous; // a record was written before
    friend void PrintTo(const CrashCase& c, std::ostream* os) { *os << c.name; }
};

class JournalCrashTest : public ::testing::TestWithParam<CrashCase> {};

// The write is cut at each of its system calls in turn, as by a kill: the next run finds the
// previous record (or none, if there was none) or the new one, never a broken one, and the
// next write leaves nothing of the cut one behind.
TEST_P(JournalCrashTest, LeavesThePreviousOrTheNewRecord) {
    const CrashCase& c = GetParam();
    const JournalRecord previous = Record(c.path, 1, "before");
    const JournalRecord next = Record(c.path, 2, "after\nthe crash");
    for (int step = 1;; ++step) {
        SCOPED_TRACE("cut at call " + std::to_string(step));
        const zuvtest::TempDir state;
        const std::string folder = (state.Path() / "recovery").string();
        zuvtest::StopAtCall stop(step, zuvtest::StopAtCall::Mode::kFromThenOn);
        {
            RecoveryJournal journal = RecoveryJournal::Claim(folder, c.path);
            if (c.previous) {
                journal.Write(previous);
            }
            const ScopedSystemCallFaults cut(stop);
            try {
                journal.Write(next);
            } catch (const FileWriteError&) {
            }
        }
        const std::vector<RecoveryJournal::Found> found =
            RecoveryJournal::FindUnheld(folder, c.path);
        ASSERT_LE(found.size(), 1u);
        if (found.empty()) {
            EXPECT_FALSE(c.previous);
        } else if (found[0].record != next) {
            EXPECT_TRUE(c.previous);
            EXPECT_EQ(found[0].record, previous);
        }
        if (!stop.Reached()) {
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0].record, next);
            break;
        }
        if (!found.empty()) {
            std::optional<RecoveryJournal> adopted = RecoveryJournal::Adopt(found[0]);
            ASSERT_TRUE(adopted);
            adopted->Write(next);
            EXPECT_EQ(Entries(folder).size(), 2u) << "the journal and its lock only";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Writes, JournalCrashTest,
                         ::testing::Values(CrashCase{"first of an opened file", kPath, false},
                                           CrashCase{"over a record of an opened file", kPath,
                                                     true},
                                           CrashCase{"first of a new document", "", false},
                                           CrashCase{"over a record of a new document", "", true}),
                         zuvtest::CaseName());

struct ModeCase {
    const char* name;
    mode_t umask;
    bool folderExisted; // made by someone else, open to all
    friend void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }
};

class JournalModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(JournalModeTest, IsTheUsersAlone) {
    const ModeCase& c = GetParam();
    const zuvtest::TempDir state;
    const fs::path folder = state.Path() / "zuvedit" / "recovery";
    if (c.folderExisted) {
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::all);
    }
    const mode_t previous = umask(c.umask);
    std::string written;
    try {
        RecoveryJournal journal = RecoveryJournal::Claim(folder.string(), kPath);
        journal.Write(Record(kPath, 1, "one"));
        fs::permissions(journal.File(), fs::perms::owner_read | fs::perms::others_read);
        journal.Write(Record(kPath, 2, "two"));
        written = journal.File();
    } catch (...) {
        umask(previous);
        throw;
    }
    umask(previous);
    EXPECT_EQ(Mode(folder), 0700u);
    EXPECT_EQ(Mode(written), 0600u);
    EXPECT_EQ(RecoveryJournal::FindUnheld(folder.string(), kPath).at(0).record,
              Record(kPath, 2, "two"));
}

INSTANTIATE_TEST_SUITE_P(Umasks, JournalModeTest,
                         ::testing::Values(ModeCase{"usual umask", 022, false},
                                           ModeCase{"no umask", 0, false},
                                           ModeCase{"strict umask", 0377, false},
                                           ModeCase{"folder open to all", 0, true}),
                         zuvtest::CaseName());

class JournalStoreTest : public ::testing::Test {
protected:
    zuvtest::TempDir state;
    const std::string folder = (state.Path() / "recovery").string();
};

// A second editor on the same file gets a journal of its own and never sees the first one's
// while the first one runs; once it is gone, its journal is found and can be taken over.
TEST_F(JournalStoreTest, TwoEditorsOnOneFileKeepTheirOwn) {
    std::optional<RecoveryJournal> first = RecoveryJournal::Claim(folder, kPath);
    first->Write(Record(kPath, 1, "first"));
    RecoveryJournal second = RecoveryJournal::Claim(folder, kPath);
    EXPECT_NE(second.File(), first->File());
    second.Write(Record(kPath, 2, "second"));
    EXPECT_TRUE(RecoveryJournal::FindUnheld(folder, kPath).empty());
    EXPECT_FALSE(RecoveryJournal::Adopt({first->File(), Record(kPath, 1, "first")}));
    const std::string firstFile = first->File();
    first.reset();
    const std::vector<RecoveryJournal::Found> found = RecoveryJournal::FindUnheld(folder, kPath);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].file, firstFile);
    EXPECT_EQ(found[0].record, Record(kPath, 1, "first"));
    EXPECT_TRUE(RecoveryJournal::Adopt(found[0]));
}

// A journal the user chose not to restore stays as it is for later: a new claim takes
// another one.
TEST_F(JournalStoreTest, AJournalKeptAsideIsNotOverwritten) {
    std::string kept;
    {
        RecoveryJournal journal = RecoveryJournal::Claim(folder, kPath);
        journal.Write(Record(kPath, 1, "kept"));
        kept = journal.File();
    }
    RecoveryJournal next = RecoveryJournal::Claim(folder, kPath);
    EXPECT_NE(next.File(), kept);
    next.Write(Record(kPath, 2, "new"));
    const std::vector<RecoveryJournal::Found> found = RecoveryJournal::FindUnheld(folder, kPath);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].record, Record(kPath, 1, "kept"));
}

// New documents' journals come most recent first; a file's and a new document's never mix.
TEST_F(JournalStoreTest, NewDocumentsMostRecentFirst) {
    for (const std::int64_t written : {1, 3, 2}) {
        RecoveryJournal journal = RecoveryJournal::Claim(folder, "");
        journal.Write(Record("", written, std::to_string(written)));
    }
    RecoveryJournal::Claim(folder, kPath).Write(Record(kPath, 9, "file"));
    std::vector<std::int64_t> order;
    for (const RecoveryJournal::Found& found : RecoveryJournal::FindUnheld(folder, "")) {
        order.push_back(found.record.writtenNs);
    }
    EXPECT_EQ(order, (std::vector<std::int64_t>{3, 2, 1}));
    EXPECT_EQ(RecoveryJournal::FindUnheld(folder, "/home/u/other.txt").size(), 0u);
    EXPECT_EQ(RecoveryJournal::FindUnheld(folder, kPath).size(), 1u);
}

TEST_F(JournalStoreTest, RemovedOnSaveLeavesNothing) {
    RecoveryJournal journal = RecoveryJournal::Claim(folder, kPath);
    journal.Write(Record(kPath, 1, "text"));
    journal.Remove();
    EXPECT_TRUE(Entries(folder).empty());
    EXPECT_TRUE(RecoveryJournal::FindUnheld(folder, kPath).empty());
}

// A broken journal (written by something else, or cut by a disk fault) is not offered.
TEST_F(JournalStoreTest, BrokenJournalIsNotOffered) {
    std::string file;
    {
        RecoveryJournal journal = RecoveryJournal::Claim(folder, kPath);
        journal.Write(Record(kPath, 1, "text"));
        file = journal.File();
    }
    const std::string whole = zuvtest::ReadBytes(file);
    zuvtest::WriteBytes(file, whole.substr(0, whole.size() / 2));
    EXPECT_TRUE(RecoveryJournal::FindUnheld(folder, kPath).empty());
}

// The journals of files that no longer exist are found, the latest first, those of files that
// exist or are held by a running editor are not.
TEST_F(JournalStoreTest, JournalsOfGoneFilesAreFound) {
    const std::string present = (state.Path() / "present.txt").string();
    zuvtest::WriteBytes(present, "here\n");
    const std::string gone = (state.Path() / "gone.txt").string();
    const std::string goneToo = (state.Path() / "gone too.txt").string();
    RecoveryJournal::Claim(folder, present).Write(Record(present, 5, "present"));
    RecoveryJournal::Claim(folder, gone).Write(Record(gone, 1, "gone"));
    RecoveryJournal::Claim(folder, goneToo).Write(Record(goneToo, 3, "gone too"));
    RecoveryJournal::Claim(folder, "").Write(Record("", 4, "new"));
    RecoveryJournal held = RecoveryJournal::Claim(folder, gone);
    held.Write(Record(gone, 9, "held"));
    std::vector<std::string> texts;
    for (const RecoveryJournal::Found& found : RecoveryJournal::FindUnheldOfGoneFiles(folder)) {
        texts.push_back(found.record.hunks.at(0).text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"gone too", "gone"}));
}

} // namespace
