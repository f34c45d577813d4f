// zuvconv --in-place -r: the regular files of each tree named, each once, in name order.
#include "ZuvconvProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using zuvtest::Outcome;
using zuvtest::ReadBytes;
using zuvtest::RunZuvconv;
using zuvtest::TempDir;
using zuvtest::WriteBytes;

namespace {

// The same line in Shift_JIS and in EUC: each converted file must end up as kEuc, and each file
// left alone must still read kSjis.
const std::string kSjis = "a\x82\xA0\r\n";
const std::string kEuc = "a\xA4\xA2\r\n";
// The user and group id that the root run hands the tree to and switches to.
constexpr uid_t kNobody = 65534;

// tree/ holds nested folders, a file already in EUC, a link to one of its files, a link to a
// folder beside it and what saves leave beside a file; b.txt is named on its own too.
class TreeBatch : public testing::Test {
protected:
    TreeBatch() {
        fs::create_directories(dir.Path() / "tree/a/deep");
        fs::create_directories(dir.Path() / "outside");
        for (const char* name : {"tree/b.txt", "tree/a/z.txt", "tree/a/deep/x.txt", "outside/o.txt",
                                 "tree/.b.txt.zuv-Ab12Cd", "tree/b.txt.zuv-backup"}) {
            WriteBytes(dir.File(name), kSjis);
        }
        WriteBytes(dir.File("tree/c.txt"), kEuc);
        fs::create_symlink("a/z.txt", dir.Path() / "tree/link.txt");
        fs::create_directory_symlink("../outside", dir.Path() / "tree/out");
    }

    // tree/b.txt is named directly and again through -r tree, so the expected output checks that
    // it is taken only once.
    Outcome Run(const std::string& option) const {
        return RunZuvconv(dir.Path(),
                          {"--in-place", option, "--to", "euc", "tree/b.txt", "-r", "tree"});
    }

    TempDir dir;
};

TEST_F(TreeBatch, TakesEachFileOnceInNameOrder) {
    const Outcome run = Run("--dry-run");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "tree/b.txt: SJIS CR LF, would change, 0 〓\n"
                       "tree/a/deep/x.txt: SJIS CR LF, would change, 0 〓\n"
                       "tree/a/z.txt: SJIS CR LF, would change, 0 〓\n"
                       "tree/c.txt: EUC CR LF, unchanged, 0 〓\n");
    EXPECT_EQ(run.err, "zuvconv: dry run: 3 would change, 1 unchanged, 0 failed, "
                       "0 〓 would be written\n");
}

// Only contents are checked: the four files are EUC, the linked folder's file and the backup keep
// Shift_JIS, and both links are still links.
TEST_F(TreeBatch, ConvertsTheTreeAndNothingALinkedFolderHolds) {
    const Outcome run = Run("--keep-mtime");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "zuvconv: 3 converted, 1 unchanged, 0 failed, 0 〓 written\n");
    for (const char* name : {"tree/b.txt", "tree/a/z.txt", "tree/a/deep/x.txt", "tree/c.txt"}) {
        EXPECT_EQ(ReadBytes(dir.File(name)), kEuc) << name;
    }
    for (const char* name : {"outside/o.txt", "tree/b.txt.zuv-backup"}) {
        EXPECT_EQ(ReadBytes(dir.File(name)), kSjis) << name;
    }
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "tree/link.txt"));
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "tree/out"));
}

// Permission bits do not stop root: root runs zuvconv as nobody, on a tree nobody owns.
TEST_F(TreeBatch, AnUnreadableFolderFailsAndTheRestGoesOn) {
    fs::create_directory(dir.Path() / "tree/locked");
    WriteBytes(dir.File("tree/locked/in.txt"), kSjis);
    const bool asRoot = geteuid() == 0;
    if (asRoot) {
        // others_exec lets nobody enter the top folder, which the iterator does not visit and
        // which so stays root's. lchown changes the links themselves rather than their targets.
        fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::others_exec);
        for (const auto& entry : fs::recursive_directory_iterator(dir.Path())) {
            ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
        }
    }
    fs::permissions(dir.Path() / "tree/locked", fs::perms::none);
    const Outcome run = RunZuvconv(dir.Path(), {"--in-place", "--to", "euc", "-r", "tree"}, [&] {
        // setgid must come first, because a process that has left root can no longer change its
        // group. A failed switch exits 121, which then fails the status check.
        if (asRoot && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
            std::_Exit(121);
        }
    });
    fs::permissions(dir.Path() / "tree/locked", fs::perms::owner_all);
    // b.txt, x.txt and z.txt are converted, c.txt is unchanged and the locked folder is the one
    // failure, so the run exits 1 while its file keeps kSjis.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "zuvconv: tree/locked: Permission denied\n"
                       "zuvconv: 3 converted, 1 unchanged, 1 failed, 0 〓 written\n");
    EXPECT_EQ(ReadBytes(dir.File("tree/a/z.txt")), kEuc);
    EXPECT_EQ(ReadBytes(dir.File("tree/locked/in.txt")), kSjis);
}

} // namespace
