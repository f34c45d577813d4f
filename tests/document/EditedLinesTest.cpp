#include "document/EditedLines.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using edited_lines::Replacement;

struct ChangeCase {
    const char* name;
    std::string text;
    std::vector<Replacement> replacements;
    std::size_t longest;
    friend void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }
};

class EditedLinesTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(EditedLinesTest, LongestChangedLineIsCounted) {
    const ChangeCase& c = GetParam();
    EXPECT_EQ(edited_lines::Longest(c.text, c.replacements), c.longest);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, EditedLinesTest,
    ::testing::Values(
        // The line "ab" + "XYZ" + "cd"; the longer lines around it are not changed.
        ChangeCase{"InsertionInTheMiddle", "0123456789\nabcd\n0123456789", {{13, 13, "XYZ"}}, 7},
        ChangeCase{"InsertionAtTheEnd", "abcd", {{4, 4, "XYZ"}}, 7},
        ChangeCase{"InsertionAtTheStart", "abcd\nlonger line", {{0, 0, "XYZ"}}, 7},
        ChangeCase{"ReplacedSelection", "abcdef", {{1, 5, "XY"}}, 4},
        // "ab" + "12" ends a line, "3" alone, "45" + "cd" the last.
        ChangeCase{"TextWithLineEnds", "abcd", {{2, 2, "12\n3\r\n45"}}, 4},
        ChangeCase{"LongLineInsideThePastedText", "abcd", {{2, 2, "1\n123456789\n1"}}, 9},
        ChangeCase{"LineEndsJoinedByADeletion", "abc\ndef\r\nghi", {{2, 9, ""}}, 5},
        ChangeCase{"DeletionJoiningTwoLines", "abc\ndef", {{3, 4, ""}}, 6},
        // Two replacements in one line add up; the line of the third is apart.
        ChangeCase{"ReplacementsInOneLine",
                   "a-b-c\nlong untouched line\nx-y",
                   {{1, 2, "123"}, {3, 4, "123"}, {27, 28, "+"}},
                   9},
        ChangeCase{"CrEndsALine", "abc\rdef", {{1, 1, "XY"}}, 5},
        ChangeCase{"NothingChanged", "abc\ndef", {}, 0}),
    zuvtest::CaseName());

} // namespace
