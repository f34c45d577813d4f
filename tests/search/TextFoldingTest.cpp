// The forms of Japanese characters a search takes as one, character by character.
#include "search/TextFolding.h"
#include "search/LiteralSearch.h"
#include "tests/support/CaseName.h"

#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using search::FoldOptions;
using search::LiteralSearch;

// kWidth folds only width, keeping case and kana apart, while kExact folds nothing at all.
constexpr FoldOptions kWidth{.matchCase = true, .ignoreWidth = true, .ignoreKana = false};
constexpr FoldOptions kExact{.matchCase = true, .ignoreWidth = false, .ignoreKana = false};

// The characters of a UTF-8 text, each as its own text.
std::vector<std::string> Characters(std::string_view text) {
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        // Moves i past one whole character, so each piece holds all of that character's bytes.
        utf8::Next(text, i);
        characters.emplace_back(text.substr(start, i - start));
    }
    return characters;
}

// Searches the whole text from its first byte and only reports whether anything was found.
bool Finds(std::string_view pattern, std::string_view text, const FoldOptions& options) {
    return LiteralSearch(pattern, options).FindForward(text, 0, text.size()).has_value();
}

// Each character of one text against the one at the same place of the other, which may be
// two characters on the half-width side when every half-width form is a pair.
struct PairRow {
    const char* name;
    const char* halfWidth;
    const char* fullWidth;
    bool halfPairs; // each half-width form is a katakana and its sound mark
    friend void PrintTo(const PairRow& row, std::ostream* os) { *os << row.name; }
};

// Each row lists its forms in the same order on both sides, so the entry at one index on one side
// belongs with the entry at the same index on the other; the first row pairs the lone half-width
// marks with ゛ and ゜ this way.
const PairRow kPairRows[] = {
    {"half-width katakana and signs",
     "｡｢｣､･ｦｧｨｩｪｫｬｭｮｯｰｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝﾞﾟ",
     "。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホ"
     "マミ"
     "ムメモヤユヨラリルレロワン゛゜",
     false},
    {"voiced marks", "ｶﾞｷﾞｸﾞｹﾞｺﾞｻﾞｼﾞｽﾞｾﾞｿﾞﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞﾊﾞﾋﾞﾌﾞﾍﾞﾎﾞｳﾞﾜﾞｦﾞ",
     "ガギグゲゴザジズゼゾダヂヅデドバビブベボヴヷヺ", true},
    {"semi-voiced marks", "ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ", "パピプペポ", true},
    {"ASCII symbols and digits", "!\"#$%&'()*+,-./0123456789:;<=>?@[\\]^_`{|}~ ",
     "！＂＃＄％＆＇（）＊＋，－．／０１２３４５６７８９：；＜＝＞？＠［＼］＾＿｀｛｜｝～　",
     false},
    {"ASCII letters", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz",
     "ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔ"
     "ｕｖｗｘｙｚ",
     false},
};

class WidthPairTest : public ::testing::TestWithParam<PairRow> {
protected:
    // With halfPairs, every two characters are joined into one form; if the count were odd, the
    // last character would be dropped by the loop bound.
    std::vector<std::string> HalfForms() const {
        std::vector<std::string> forms = Characters(GetParam().halfWidth);
        if (!GetParam().halfPairs) {
            return forms;
        }
        std::vector<std::string> pairs;
        for (std::size_t i = 0; i + 1 < forms.size(); i += 2) {
            pairs.push_back(forms[i] + forms[i + 1]);
        }
        return pairs;
    }
};

TEST_P(WidthPairTest, EachFormFindsTheOtherOnlyWhenWidthIsIgnored) {
    const std::vector<std::string> half = HalfForms();
    const std::vector<std::string> full = Characters(GetParam().fullWidth);
    ASSERT_EQ(half.size(), full.size());
    for (std::size_t i = 0; i < half.size(); ++i) {
        SCOPED_TRACE(half[i] + " / " + full[i]);
        // The 〇 on each side means the form has to be found inside other text, and only width
        // folding links the two forms, which is why the exact search must find neither.
        EXPECT_TRUE(Finds(half[i], "〇" + full[i] + "〇", kWidth));
        EXPECT_TRUE(Finds(full[i], "〇" + half[i] + "〇", kWidth));
        EXPECT_FALSE(Finds(half[i], "〇" + full[i] + "〇", kExact));
        EXPECT_FALSE(Finds(full[i], "〇" + half[i] + "〇", kExact));
    }
}

// Compares each half-width form with the next full-width entry in its row, so folding cannot map a
// form onto its neighbour; for example ｶﾞ must not find ギ. Here the whole form is the text being
// searched.
TEST_P(WidthPairTest, NoFormFindsAnotherOfItsRow) {
    const std::vector<std::string> half = HalfForms();
    const std::vector<std::string> full = Characters(GetParam().fullWidth);
    for (std::size_t i = 0; i + 1 < full.size(); ++i) {
        SCOPED_TRACE(half[i] + " / " + full[i + 1]);
        EXPECT_FALSE(Finds(half[i], full[i + 1], kWidth));
        EXPECT_FALSE(Finds(full[i + 1], half[i], kWidth));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, WidthPairTest, ::testing::ValuesIn(kPairRows), zuvtest::CaseName());

// Whole searches: the pattern, the text, and what the first match covers ("" for none).
struct FoldRow {
    const char* name;
    const char* pattern;
    const char* text;
    FoldOptions options;
    const char* matched;
    friend void PrintTo(const FoldRow& row, std::ostream* os) { *os << row.name; }
};

// kDefault folds case and width but not kana, as the hiragana row shows; the other three sets each
// fold only what their names say.
constexpr FoldOptions kDefault{};
constexpr FoldOptions kKana{.matchCase = false, .ignoreWidth = true, .ignoreKana = true};
constexpr FoldOptions kKanaOnly{.matchCase = true, .ignoreWidth = false, .ignoreKana = true};
constexpr FoldOptions kCaseOnly{.matchCase = false, .ignoreWidth = false, .ignoreKana = false};

// The rows check each option on its own: with kCaseOnly, abc skips ＡＢＣ and ａｂｃ and finds ABC, yet
// ａｂｃ still finds ＡＢＣ. With kKanaOnly, かな skips ｶﾅ and finds カナ. In the default set, ﾊﾟﾝﾀﾞ finds
// just the パンダ at the end of ジャイアントパンダ.
const FoldRow kFoldRows[] = {
    {"ASCII finds full-width", "ABC", "xｘＡＢＣy", kDefault, "ＡＢＣ"},
    {"small finds capital full-width", "abc", "xＡＢＣ", kDefault, "ＡＢＣ"},
    {"matching case keeps capitals apart", "abc", "ＡＢＣ abc", kWidth, "abc"},
    {"case alone keeps widths apart", "abc", "ＡＢＣ ａｂｃ ABC", kCaseOnly, "ABC"},
    {"case alone folds full-width letters", "ａｂｃ", "ＡＢＣ", kCaseOnly, "ＡＢＣ"},
    {"Greek letters in both cases", "αβγ", "ΑΒΓ", kDefault, "ΑΒΓ"},
    {"Cyrillic letters in both cases", "ёжик", "ЁЖИК", kDefault, "ЁЖИК"},
    {"katakana finds half-width with marks", "ガイドブック", "「ｶﾞｲﾄﾞﾌﾞｯｸ」", kDefault,
     "ｶﾞｲﾄﾞﾌﾞｯｸ"},
    {"half-width with marks finds katakana", "ﾊﾟﾝﾀﾞ", "ジャイアントパンダ", kDefault, "パンダ"},
    {"unvoiced does not find voiced half-width", "カ", "ｶﾞ", kDefault, ""},
    {"match ends before a taken mark", "ｶ", "ｶﾞｶ", kDefault, "ｶ"},
    {"lone mark does not start inside a pair", "゛", "ｶﾞ ﾞ", kDefault, "ﾞ"},
    {"hiragana kept apart by default", "かな", "カナ", kDefault, ""},
    {"hiragana finds katakana", "かな", "カナ", kKana, "カナ"},
    {"katakana finds hiragana", "ガッコウ", "がっこう", kKana, "がっこう"},
    {"hiragana finds half-width katakana", "がっこう", "ｶﾞｯｺｳ", kKana, "ｶﾞｯｺｳ"},
    {"kana alone keeps widths apart", "かな", "ｶﾅ カナ", kKanaOnly, "カナ"},
    {"iteration marks fold with kana", "ゝゞ", "ヽヾ", kKana, "ヽヾ"},
    {"ideographic space finds space", "a b", "Ａ　Ｂ", kDefault, "Ａ　Ｂ"},
    {"kanji only matches itself", "漢字", "漢 字漢字", kKana, "漢字"},
    {"nothing folds when exact", "ABC", "ＡＢＣ abc ABC", kExact, "ABC"},
};

class FoldTest : public ::testing::TestWithParam<FoldRow> {};

TEST_P(FoldTest, FirstMatch) {
    const FoldRow& row = GetParam();
    const std::string_view text = row.text;
    const auto match = LiteralSearch(row.pattern, row.options).FindForward(text, 0, text.size());
    // A missing match becomes an empty view, so it compares equal to the "" rows.
    const std::string_view matched =
        match ? text.substr(match->start, match->end - match->start) : "";
    EXPECT_EQ(matched, row.matched);
}

INSTANTIATE_TEST_SUITE_P(Rows, FoldTest, ::testing::ValuesIn(kFoldRows), zuvtest::CaseName());

} // namespace
