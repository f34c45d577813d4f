// Where a file is cut into chunks converted apart: after whole lines only, never between
// CR and LF, a long line moving the cut on, and the JIS shift state each chunk starts in.
#include "codec/ChunkPlanner.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using enum BryKanjiFilter::JisMode;

// One file for the planner: its bytes, its code, the chunk size, and the chunks expected in the
// order Next hands them out. In every case the last expected chunk has length -1, and a jisStart
// of std::nullopt means the start state is unknown.
struct PlanCase {
    const char* name;
    std::string bytes;
    KanjiCode code;
    std::size_t chunkSize;
    std::vector<DocumentChunk> chunks;

    // This lets gtest print only the case name when a case fails, not the raw bytes.
    friend void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }
};

class Planning : public testing::TestWithParam<PlanCase> {};

TEST_P(Planning, CutsAfterWholeLines) {
    const PlanCase& c = GetParam();
    // The memfd gives the planner a real descriptor holding the file's bytes without touching the
    // disk.
    const int fd = memfd_create("zuv-chunks", 0);
    ASSERT_EQ(write(fd, c.bytes.data(), c.bytes.size()), static_cast<ssize_t>(c.bytes.size()));
    ChunkPlanner planner(fd, 0, c.code, c.chunkSize);
    std::vector<DocumentChunk> chunks;
    // Next fills the chunk it is given and ends the loop by returning false. The "empty" case
    // still expects one chunk, so an empty file yields one chunk, not none.
    for (DocumentChunk chunk; planner.Next(chunk);) {
        chunks.push_back(chunk);
    }
    close(fd);
    // This stops on a count mismatch before the loop below indexes past the shorter vector.
    ASSERT_EQ(chunks.size(), c.chunks.size());
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        EXPECT_EQ(chunks[i].offset, c.chunks[i].offset) << "chunk " << i;
        EXPECT_EQ(chunks[i].length, c.chunks[i].length) << "chunk " << i;
        // jisStart is compared as an optional, so an unknown state (std::nullopt) differs from a
        // known JisAscii.
        EXPECT_EQ(chunks[i].jisStart, c.chunks[i].jisStart) << "chunk " << i;
    }
}

// At 200000 bytes with a chunk size of 1, the cut cannot fall before this line's LF. Its chunk is
// 200000 + 1 = 200001 bytes long, and the next starts right there.
const std::string kLongLine(200000, 'x');

INSTANTIATE_TEST_SUITE_P(
    Files, Planning,
    testing::Values(
        PlanCase{"after the first line end past each step",
                 "ab\ncd\nef\n",
                 KanjiCode::SJIS,
                 2,
                 {{0, 3, JisAscii}, {3, 3, JisAscii}, {6, -1, JisAscii}}},
        PlanCase{"never between cr and lf",
                 "a\r\nb\r\nc",
                 KanjiCode::EUC,
                 1,
                 {{0, 3, JisAscii}, {3, 3, JisAscii}, {6, -1, JisAscii}}},
        PlanCase{"after a cr alone",
                 "a\rb\rc",
                 KanjiCode::SJIS,
                 1,
                 {{0, 2, JisAscii}, {2, 2, JisAscii}, {4, -1, JisAscii}}},
        PlanCase{"smaller than a chunk", "ab\ncd\n", KanjiCode::SJIS, 100, {{0, -1, JisAscii}}},
        PlanCase{"a chunk size beyond any file",
                 "ab\ncd\n",
                 KanjiCode::SJIS,
                 SIZE_MAX,
                 {{0, -1, JisAscii}}},
        PlanCase{"empty", "", KanjiCode::JIS, 1, {{0, -1, JisAscii}}},
        PlanCase{"a long line moves the cut on",
                 kLongLine + "\nab\n",
                 KanjiCode::SJIS,
                 1,
                 {{0, 200001, JisAscii}, {200001, -1, JisAscii}}},
        PlanCase{"jis chunks start in the state the lines before leave",
                 "\x1b$B0!\n0\"\x1b(B\nab\n",
                 KanjiCode::JIS,
                 1,
                 {{0, 6, JisAscii}, {6, 6, JisKanji}, {12, -1, JisAscii}}},
        PlanCase{"jis lines without shifts leave the state unknown",
                 "ab\ncd\n",
                 KanjiCode::JIS,
                 1,
                 {{0, 3, JisAscii}, {3, -1, std::nullopt}}}),
    zuvtest::CaseName());

} // namespace
