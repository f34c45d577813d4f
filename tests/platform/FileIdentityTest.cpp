// The content hash and the decision whether a file is still the one the editor knows.
#include "platform/FileIdentity.h"
#include "platform/ContentHash.h"
#include "tests/support/CaseName.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>

namespace {

struct HashCase {
    const char* name;
    std::string bytes;
    std::uint64_t xxh64; // the reference implementation's value, seed 0
    friend void PrintTo(const HashCase& c, std::ostream* os) { *os << c.name; }
};

std::string AllBytesThriceAndXyz() {
    std::string bytes;
    for (int round = 0; round < 3; ++round) {
        for (int b = 0; b < 256; ++b) {
            bytes += static_cast<char>(b);
        }
    }
    return bytes + "xyz";
}

class ContentHashTest : public ::testing::TestWithParam<HashCase> {};

// Stored hashes must mean the same in every build, however the bytes came in.
TEST_P(ContentHashTest, IsXxh64InAnyPieces) {
    const HashCase& c = GetParam();
    EXPECT_EQ(ContentHash::Of(c.bytes), c.xxh64);
    const std::string_view bytes = c.bytes;
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        ContentHash pieces;
        pieces.Update(bytes.substr(0, cut));
        pieces.Update(bytes.substr(cut));
        ASSERT_EQ(pieces.Digest(), c.xxh64) << "cut at " << cut;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Vectors, ContentHashTest,
    ::testing::Values(HashCase{"empty", "", 0xef46db3751d8e999ULL},
                      HashCase{"one byte", "a", 0xd24ec4f1a98c6e5bULL},
                      HashCase{"three bytes", "abc", 0x44bc2cf5ad770999ULL},
                      HashCase{"one stripe", "0123456789abcdef0123456789abcdef",
                               0x642a94958e71e6c5ULL},
                      HashCase{"every byte value", AllBytesThriceAndXyz(), 0xe921a1b45bd779f8ULL}),
    zuvtest::CaseName());

constexpr char kText[] = "first line\nsecond line\n";
constexpr std::int64_t kSecond = 1'000'000'000;

void SetModifiedTime(const std::string& path, std::int64_t ns) {
    const timespec times[2] = {{0, UTIME_OMIT}, {ns / kSecond, ns % kSecond}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

struct CompareCase {
    const char* name;
    // Changes the file, the identity known of it, or both.
    std::function<void(const std::string& path, FileIdentity& known)> change;
    FileChange expected;
    bool renewed; // the identity known is taken again
    friend void PrintTo(const CompareCase& c, std::ostream* os) { *os << c.name; }
};

class CompareWithDiskTest : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareWithDiskTest, TellsAChangeFromATouch) {
    const CompareCase& c = GetParam();
    const zuvtest::TempDir dir;
    const std::string path = dir.File("t.txt");
    zuvtest::WriteBytes(path, kText);
    std::optional<FileIdentity> known = FileIdentity::OfPath(path);
    ASSERT_TRUE(known);
    EXPECT_EQ(known->size, static_cast<std::int64_t>(sizeof kText - 1));
    EXPECT_EQ(known->contentHash, ContentHash::Of(kText));
    c.change(path, *known);
    const FileIdentity before = *known;
    EXPECT_EQ(CompareWithDisk(path, *known), c.expected);
    if (c.renewed) {
        EXPECT_EQ(known->modifiedNs, FileIdentity::OfPath(path)->modifiedNs);
    } else {
        EXPECT_EQ(*known, before);
    }
}

// An identity taken long after the file's last change: its times can be trusted.
void TakenLongAfter(const std::string& path, FileIdentity& known) {
    SetModifiedTime(path, known.takenNs - 60 * kSecond);
    known = *FileIdentity::OfPath(path);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CompareWithDiskTest,
    ::testing::Values(
        // Read again to be sure, as it was written just now: known from then on.
        CompareCase{"unchanged", [](const std::string&, FileIdentity&) {}, FileChange::None, true},
        CompareCase{"longer",
                    [](const std::string& path, FileIdentity&) {
                        zuvtest::WriteBytes(path, std::string(kText) + "third\n");
                    },
                    FileChange::Changed, false},
        CompareCase{"same size, other text",
                    [](const std::string& path, FileIdentity&) {
                        zuvtest::WriteBytes(path, "FIRST line\nsecond line\n");
                    },
                    FileChange::Changed, false},
        CompareCase{"deleted",
                    [](const std::string& path, FileIdentity&) { std::filesystem::remove(path); },
                    FileChange::Deleted, false},
        CompareCase{"touched",
                    [](const std::string& path, FileIdentity& known) {
                        SetModifiedTime(path, known.modifiedNs + 60 * kSecond);
                    },
                    FileChange::None, true},
        // Written within the times' granularity of being read: the times and size agree, the
        // content read then was another (as if changed in the same tick).
        CompareCase{"changed in the same tick",
                    [](const std::string&, FileIdentity& known) { known.contentHash ^= 1; },
                    FileChange::Changed, false},
        // Times that can be trusted are not second-guessed by reading the file.
        CompareCase{"trusted times",
                    [](const std::string& path, FileIdentity& known) {
                        TakenLongAfter(path, known);
                        known.contentHash ^= 1;
                    },
                    FileChange::None, false}),
    zuvtest::CaseName());

// Checked only when its status moved, a file is read for a change its status shows, and an
// untouched one is never read: a change in the same tick as the last read goes unseen there.
TEST(CompareWithDisk, WhenStatusMovedReadsOnlyAFileWhoseStatusMoved) {
    const zuvtest::TempDir dir;
    const std::string path = dir.File("t.txt");
    zuvtest::WriteBytes(path, kText);
    FileIdentity sameTick = *FileIdentity::OfPath(path);
    sameTick.contentHash ^= 1;
    const FileIdentity before = sameTick;
    EXPECT_EQ(CompareWithDisk(path, sameTick, ContentCheck::WhenStatusMoved), FileChange::None);
    EXPECT_EQ(sameTick, before);
    EXPECT_EQ(CompareWithDisk(path, sameTick), FileChange::Changed);
    FileIdentity rewritten = *FileIdentity::OfPath(path);
    zuvtest::WriteBytes(path, "FIRST line\nsecond line\n");
    EXPECT_EQ(CompareWithDisk(path, rewritten, ContentCheck::WhenStatusMoved), FileChange::Changed);
}

TEST(FileIdentity, OfAMissingFileIsNothing) {
    const zuvtest::TempDir dir;
    EXPECT_FALSE(FileIdentity::OfPath(dir.File("missing")));
}

} // namespace
