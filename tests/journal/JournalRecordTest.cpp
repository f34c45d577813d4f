// The stored form of a journal record, and the rebuilding of a document from its hunks.
#include "journal/JournalRecord.h"
#include "platform/ContentHash.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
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
    {"opened file, fingerprints",
     {"/a", SomeIdentity(), 1, 1, 5, {{0, 1, "top", 0xfedcba9876543210ULL}, {4, 2, "", 0}}}},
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

// The record as the first format stored it: its own heading, no fingerprints, its own hash.
std::string InFirstFormat(const JournalRecord& record) {
    const std::string stored = SerializeJournal(record);
    std::string body = "ZUVJOURNAL 1\n" + stored.substr(stored.find('\n') + 1);
    body.resize(body.rfind("end ") + 4);
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016" PRIx64, ContentHash::Of(body));
    return body + hash + "\n";
}

// Journals the first format wrote are read, without fingerprints; one that claims to be of it
// but holds a fingerprint is refused.
TEST(JournalRecordFormats, ReadsTheFirstFormat) {
    const JournalRecord& record = kRecords[4].record;
    ASSERT_FALSE(record.hunks.front().fingerprint);
    EXPECT_EQ(ParseJournal(InFirstFormat(record)), record);
    EXPECT_FALSE(ParseJournal(InFirstFormat(kRecords[3].record)));
}

// A line's part depends on its text and its number, and not on when it is added.
TEST(LinesFingerprint, TellsLinesChangedOrMovedAndNotTheOrderOfAdding) {
    const auto of = [](std::initializer_list<std::pair<std::int64_t, std::uint64_t>> lines) {
        LinesFingerprint fingerprint;
        for (const auto& [line, hash] : lines) {
            fingerprint.Add(line, hash);
        }
        return fingerprint.Value();
    };
    const std::uint64_t base = of({{4, 11}, {5, 12}, {6, 13}});
    EXPECT_EQ(of({{6, 13}, {4, 11}, {5, 12}}), base);
    LinesFingerprint parts;
    LinesFingerprint some;
    some.Add(5, 12);
    parts.Add(4, 11);
    parts.Add(some);
    parts.Add(6, 13);
    EXPECT_EQ(parts.Value(), base);
    EXPECT_NE(of({{4, 11}, {5, 12}, {6, 14}}), base);
    EXPECT_NE(of({{4, 12}, {5, 11}, {6, 13}}), base);
    EXPECT_NE(of({{5, 11}, {6, 12}, {7, 13}}), base);
    LinesFingerprint absent;
    absent.Add(4, 11);
    absent.Add(5, 12);
    absent.AddAbsent(6);
    EXPECT_NE(absent.Value(), base);
}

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
