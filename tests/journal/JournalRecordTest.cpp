// The stored form of a journal record, and the rebuilding of a document from its hunks.
#include "journal/JournalRecord.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

FileIdentity SomeIdentity() {
    FileIdentity identity;
    identity.size = 123456789;
    identity.modifiedNs = 1'765'000'000'123'456'789;
    identity.changedNs = 1'765'000'001'000'000'001;
    identity.inode = 0xfedcba9876543210ULL; // above the largest signed value
    identity.device = 2049;
    identity.contentHash = 0x8000000000000001ULL;
    identity.takenNs = 1'765'000'002'000'000'000;
    return identity;
}

struct RecordCase {
    const char* name;
    JournalRecord record;
    friend void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }
};

const RecordCase kRecords[] = {
    {"new document", {"", std::nullopt, 1, 1, 42, {{0, 1, "first\nsecond"}}}},
    {"new empty document", {"", std::nullopt, 1, 2, 0, {{0, 1, ""}}}},
    {"opened file, unchanged", {"/home/u/a.txt", SomeIdentity(), 3, 3, 7, {}}},
    {"opened file, several hunks",
     {"/home/u/\x93\xfa\x96\x7b.txt",
      SomeIdentity(),
      2,
      2,
      1,
      {{0, 1, "top"}, {5, 3, "a\nb"}, {100, 1, ""}}}},
    // Text that looks like the record's own fields, and every byte value.
    {"text with field names and bytes",
     {"/p",
      SomeIdentity(),
      1,
      1,
      9,
      {{2, 1, std::string("end 0123\nhunks 9\ntext 99\n\0\xff\r", 28)}}}},
};

class JournalRecordTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(JournalRecordTest, ReadsBackAsWritten) {
    const JournalRecord& record = GetParam().record;
    EXPECT_EQ(ParseJournal(SerializeJournal(record)), record);
}

// A record cut short anywhere (a write that stopped) or with any byte changed is refused
// whole, never read as another document.
TEST_P(JournalRecordTest, RefusesEveryCutAndEveryChangedByte) {
    const std::string stored = SerializeJournal(GetParam().record);
    for (std::size_t length = 0; length < stored.size(); ++length) {
        ASSERT_FALSE(ParseJournal(stored.substr(0, length))) << "cut at " << length;
    }
    for (std::size_t at = 0; at < stored.size(); ++at) {
        std::string changed = stored;
        changed[at] = static_cast<char>(changed[at] ^ 0x20);
        ASSERT_FALSE(ParseJournal(changed)) << "byte " << at;
    }
    EXPECT_FALSE(ParseJournal(stored + "x"));
}

INSTANTIATE_TEST_SUITE_P(Records, JournalRecordTest, ::testing::ValuesIn(kRecords),
                         zuvtest::CaseName());

struct ApplyCase {
    const char* name;
    std::string original;
    std::vector<JournalHunk> hunks;
    std::optional<std::string> expected;
    friend void PrintTo(const ApplyCase& c, std::ostream* os) { *os << c.name; }
};

class ApplyHunksTest : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(ApplyHunksTest, RebuildsTheDocument) {
    const ApplyCase& c = GetParam();
    EXPECT_EQ(ApplyHunks(c.original, c.hunks), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, ApplyHunksTest,
    ::testing::Values(
        ApplyCase{"none", "a\nb\n", {}, "a\nb\n"},
        ApplyCase{"new document", "", {{0, 1, "x\ny"}}, "x\ny"},
        ApplyCase{"first line", "a\nb\nc", {{0, 1, "A"}}, "A\nb\nc"},
        ApplyCase{"last line", "a\nb\nc", {{2, 1, "C\nD"}}, "a\nb\nC\nD"},
        ApplyCase{"empty place after the last break", "a\nb\n", {{2, 1, "c"}}, "a\nb\nc"},
        ApplyCase{"lines joined", "a\nb\nc\nd", {{1, 2, "bc"}}, "a\nbc\nd"},
        ApplyCase{"two hunks", "a\nb\nc\nd\ne", {{0, 1, "A"}, {3, 2, "DE"}}, "A\nb\nc\nDE"},
        ApplyCase{"adjacent hunks", "a\nb\nc", {{0, 1, "A"}, {1, 1, "B"}}, "A\nB\nc"},
        ApplyCase{"beyond the end", "a\nb", {{2, 1, "x"}}, std::nullopt},
        ApplyCase{"reaching beyond the end", "a\nb", {{1, 2, "x"}}, std::nullopt},
        ApplyCase{"out of order", "a\nb\nc", {{2, 1, "C"}, {0, 1, "A"}}, std::nullopt},
        ApplyCase{"overlapping", "a\nb\nc", {{0, 2, "A"}, {1, 1, "B"}}, std::nullopt}),
    zuvtest::CaseName());

} // namespace
