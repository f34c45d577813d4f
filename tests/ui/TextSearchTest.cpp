// A find in a copy of the part of the text it reads, and nothing more, finds what a find in
// the whole text finds, for literal text folded and not, at sound marks and line ends, and
// for regular expressions, at every place a part may start and end.
#include "ui/TextSearch.h"
#include "tests/support/CaseName.h"
#include "tests/support/ShuffledText.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Sound marks after katakana and alone, line ends, ASCII.
std::string Shuffled(std::size_t count) {
    return zuvtest::Shuffled({"ｶﾞ", "ｶ", "ﾞ", "ガ", "が", "a", "A", "漢", "\n", "x"}, count, 7);
}

struct RangeRow {
    const char* name;
    const char* pattern;
    SearchOptions options;
    friend void PrintTo(const RangeRow& row, std::ostream* os) { *os << row.name; }
};

const RangeRow kRangeRows[] = {
    {"exact",
     "ガa",
     {.fold = {.matchCase = true, .ignoreWidth = false}, .regularExpression = false}},
    {"width folded", "ガ", {}},
    {"a sound mark alone", "ﾞ", {}},
    {"ending before a sound mark", "aｶ", {}},
    {"kana folded", "がガ", {.fold = {.ignoreKana = true}, .regularExpression = false}},
    {"expression over a line end", "ガ\\n.", {.fold = {}, .regularExpression = true}},
    {"expression at a line start", "^a+", {.fold = {}, .regularExpression = true}},
    {"expression at a line end", "漢$", {.fold = {}, .regularExpression = true}},
};

class ReadRangeTest : public ::testing::TestWithParam<RangeRow> {};

std::optional<search::Match> InCopy(const TextSearch& search, std::string_view text,
                                    std::size_t from, std::size_t to, bool forward) {
    const search::Match read = search.ReadRange(text, from, to);
    const std::string copy(text.substr(read.start, read.end - read.start));
    const auto match = search.FindIn(copy, from - read.start, to - read.start, forward);
    if (!match) {
        return std::nullopt;
    }
    return search::Match{match->start + read.start, match->end + read.start};
}

TEST_P(ReadRangeTest, CopyFindsWhatTheWholeTextDoes) {
    const std::string text = Shuffled(3000);
    const TextSearch search(QString::fromUtf8(GetParam().pattern), GetParam().options);
    std::mt19937 random(11);
    std::uniform_int_distribution<std::size_t> place(0, text.size());
    int found = 0;
    for (int i = 0; i < 400; ++i) {
        const std::size_t from = place(random);
        const std::size_t to = std::min(text.size(), from + place(random) % 24);
        for (const bool forward : {true, false}) {
            SCOPED_TRACE(testing::Message() << from << "-" << to << (forward ? " forward" : ""));
            const auto whole = search.FindIn(text, from, to, forward);
            EXPECT_EQ(InCopy(search, text, from, to, forward), whole);
            found += whole ? 1 : 0;
        }
    }
    EXPECT_GT(found, 20);
}

INSTANTIATE_TEST_SUITE_P(Rows, ReadRangeTest, ::testing::ValuesIn(kRangeRows), zuvtest::CaseName());

} // namespace
