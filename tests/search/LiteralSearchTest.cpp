// Searching forwards and backwards from a place, going round the end, and candidates found
// sixteen bytes at a time agreeing with a plain comparison at every place.
#include "search/LiteralSearch.h"
#include "tests/support/CaseName.h"
#include "tests/support/ShuffledText.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using search::FoldOptions;
using search::LiteralSearch;
using search::Match;

// place and start are byte offsets; wrapped tells whether the search had to pass the end, or the
// start when going backward, to find the match.
struct WrapRow {
    const char* name;
    const char* text;
    std::size_t place;
    bool forward;
    std::size_t start; // of the match found
    bool wrapped;
    friend void PrintTo(const WrapRow& row, std::ostream* os) { *os << row.name; }
};

// "ｶﾞ" at 0, "ガ" at 10 and "が" at 20 (kana ignored): the text is "ｶﾞ--ガ-----が--".
constexpr char kThree[] = "ｶﾞ--ガ-----が--";

// The half-width pair takes six bytes, so the three matches start at bytes 0, 8 and 16, and the
// text is 21 bytes long. Going forward from 1 finds 8, and from 20 wraps round to 0, so a forward
// match must start at or after the place. Going backward from 16 finds 8, and from 0 wraps round
// to 16, so a backward match must start before the place. In "..ガ..", starting at 3 inside the
// only match wraps round and finds it again at 2.
const WrapRow kWrapRows[] = {
    {"forward from the start", kThree, 0, true, 0, false},
    {"forward from inside the first", kThree, 1, true, 8, false},
    {"forward past the last wraps to the first", kThree, 20, true, 0, true},
    {"forward from the end wraps", kThree, sizeof kThree - 1, true, 0, true},
    {"backward from the end", kThree, sizeof kThree - 1, false, 16, false},
    {"backward from the last match's start", kThree, 16, false, 8, false},
    {"backward from the start wraps to the last", kThree, 0, false, 16, true},
    {"only match found again after wrapping", "..ガ..", 3, true, 2, true},
};

class WrapTest : public ::testing::TestWithParam<WrapRow> {};

TEST_P(WrapTest, FindsAndTellsWrapping) {
    const WrapRow& row = GetParam();
    // ignoreKana lets ガ find が as well, and the default width folding lets it find the half-width
    // pair.
    const LiteralSearch search("ガ", FoldOptions{.ignoreKana = true});
    const auto found = search.Find(row.text, row.place, row.forward);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->match.start, row.start);
    EXPECT_EQ(found->wrapped, row.wrapped);
}

INSTANTIATE_TEST_SUITE_P(Rows, WrapTest, ::testing::ValuesIn(kWrapRows), zuvtest::CaseName());

// パンダ differs from both forms of ハンダ by its semi-voiced mark, so the search finds nothing even
// after wrapping, in either direction.
TEST(LiteralSearch, NothingFoundEitherWay) {
    const LiteralSearch search("パンダ", FoldOptions{});
    EXPECT_FALSE(search.Find("ハンダ ﾊﾝﾀﾞ", 3, true).has_value());
    EXPECT_FALSE(search.Find("ハンダ ﾊﾝﾀﾞ", 3, false).has_value());
}

TEST(LiteralSearch, EmptyPatternFindsNothing) {
    const LiteralSearch search("", FoldOptions{});
    EXPECT_TRUE(search.Empty());
    EXPECT_FALSE(search.Find("abc", 0, true).has_value());
}

// Every match a plain comparison at each place finds, in order.
std::vector<Match> AllByComparison(const LiteralSearch& search, std::string_view text) {
    std::vector<Match> matches;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const std::size_t end = search.MatchAt(text, at);
        if (end != std::string_view::npos) {
            matches.push_back({at, end});
        }
    }
    return matches;
}

struct ScanRow {
    const char* name;
    const char* pattern;
    FoldOptions options;
    friend void PrintTo(const ScanRow& row, std::ostream* os) { *os << row.name; }
};

const ScanRow kScanRows[] = {
    {"exact", "aガ", FoldOptions{.matchCase = true, .ignoreWidth = false}},
    {"width and case", "Aガ", FoldOptions{}},
    {"width, case and kana", "aが", FoldOptions{.ignoreKana = true}},
    {"one character", "ガ", FoldOptions{}},
    {"anchored past the start", "aAaガ", FoldOptions{}},
    {"anchored past the start, kana folded", "ａaaが", FoldOptions{.ignoreKana = true}},
    {"anchored on the character of fewest forms", "aガ漢", FoldOptions{}},
};

class ScanTest : public ::testing::TestWithParam<ScanRow> {};

TEST_P(ScanTest, ForwardAndBackwardAgreeWithComparison) {
    // The pieces mix every width, case and kana form of the pattern characters, along with the
    // half-width katakana and its mark on their own, so folded matches, unfolded matches and split
    // pairs all occur.
    const std::string text = zuvtest::Shuffled(
        {"a", "A", "ａ", "Ａ", "ガ", "が", "ｶﾞ", "ｶ", "ﾞ", "x", "漢", "\n"}, 8000, 28);
    const LiteralSearch search(GetParam().pattern, GetParam().options);
    const std::vector<Match> expected = AllByComparison(search, text);
    // Makes sure there are enough matches for the agreement to mean something.
    ASSERT_GT(expected.size(), 10U);

    std::vector<Match> forward;
    std::size_t at = 0;
    while (const auto match = search.FindForward(text, at, text.size())) {
        forward.push_back(*match);
        // Starting again one byte after the match start also finds matches that overlap it, as the
        // byte-by-byte comparison does.
        at = match->start + 1;
    }
    EXPECT_EQ(forward, expected);

    std::vector<Match> backward;
    std::size_t to = text.size();
    while (const auto match = search.FindBackward(text, 0, to)) {
        backward.insert(backward.begin(), *match);
        // The next backward search only allows starts before this match, so putting each match at
        // the front keeps the list in ascending order.
        to = match->start;
    }
    EXPECT_EQ(backward, expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, ScanTest, ::testing::ValuesIn(kScanRows), zuvtest::CaseName());

// The bounds limit where a match may start, not where it ends: "ab" at 40 is found with an end of
// 41 though it runs to 42, and it is missed with an end of 40 or a start of 41, in both
// directions.
TEST(LiteralSearch, BoundsAreKept) {
    const std::string text = std::string(40, '-') + "ab" + std::string(40, '-');
    const LiteralSearch search("ab", FoldOptions{});
    EXPECT_FALSE(search.FindForward(text, 0, 40).has_value());
    EXPECT_TRUE(search.FindForward(text, 0, 41).has_value());
    EXPECT_FALSE(search.FindForward(text, 41, text.size()).has_value());
    EXPECT_FALSE(search.FindBackward(text, 41, text.size()).has_value());
    EXPECT_FALSE(search.FindBackward(text, 0, 40).has_value());
    EXPECT_TRUE(search.FindBackward(text, 40, 41).has_value());
}

} // namespace
