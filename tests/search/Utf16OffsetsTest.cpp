// UTF-8 places counted in UTF-16 code units.
#include "search/Utf16Offsets.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct OffsetRow {
    const char* name;
    const char* text;
    std::size_t from;
    std::size_t units;
    std::size_t place; // the byte place units after from
    friend void PrintTo(const OffsetRow& row, std::ostream* os) { *os << row.name; }
};

// "aア😀b": a at 0, ア at 1 (3 bytes, 1 unit), the emoji at 4 (4 bytes, 2 units), b at 8.
constexpr char kMixed[] = "aア\xF0\x9F\x98\x80"
                          "b";

const OffsetRow kOffsetRows[] = {
    {"no units", kMixed, 1, 0, 1},
    {"over ASCII", kMixed, 0, 1, 1},
    {"over a kana", kMixed, 1, 1, 4},
    {"over a pair of code units", kMixed, 4, 2, 8},
    {"half a pair stops before it", kMixed, 4, 1, 4},
    {"past the end stops at the end", kMixed, 0, 99, 9},
};

class OffsetTest : public ::testing::TestWithParam<OffsetRow> {};

TEST_P(OffsetTest, Advance) {
    EXPECT_EQ(search::Utf8Advance(GetParam().text, GetParam().from, GetParam().units),
              GetParam().place);
}

INSTANTIATE_TEST_SUITE_P(Rows, OffsetTest, ::testing::ValuesIn(kOffsetRows), zuvtest::CaseName());

TEST(Utf16Length, CountsPairsTwice) {
    EXPECT_EQ(search::Utf16Length(kMixed), 5U);
    EXPECT_EQ(search::Utf16Length(""), 0U);
}

} // namespace
