/*
 * Tests the byte-level line-end helpers in lineends. FindLineEndByte finds the first CR or LF from
 * an offset. EndOfLineEnd says where that line end stops, or nullopt while a trailing CR might
 * still pair with an LF. TypeOf names the bytes of a line end, EndsLineAt says whether a byte
 * closes a line, and TextOf gives the bytes each type is written as.
 */
#include "codec/LineEnds.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string_view>

namespace {

// Each case is a buffer whose line end starts at at; end is one past the line end's last byte, or
// nullopt when it cannot be decided yet.
struct LineEndCase {
    const char* name;
    std::string_view bytes;
    std::size_t at;
    // Only a CR as the very last byte depends on this: with more to come it may still become a CR
    // LF, so no end is given.
    bool moreMayFollow;
    std::optional<std::size_t> end;
    NewlineType type;
    friend void PrintTo(const LineEndCase& c, std::ostream* os) { *os << c.name; }
};

class LineEndsTest : public testing::TestWithParam<LineEndCase> {};

// Traced for "cr lf": the end byte is found at 1, the line end runs to 3, the two bytes "\r\n"
// read as CR_LF, and byte 2, the LF, ends the line.
TEST_P(LineEndsTest, EndsWhereItsBytesEnd) {
    const LineEndCase& c = GetParam();
    EXPECT_EQ(lineends::FindLineEndByte(c.bytes, 0), c.at);
    const std::optional<std::size_t> end = lineends::EndOfLineEnd(c.bytes, c.at, c.moreMayFollow);
    ASSERT_EQ(end, c.end);
    if (end) {
        EXPECT_EQ(lineends::TypeOf(c.bytes.substr(c.at, *end - c.at)), c.type);
        EXPECT_EQ(lineends::EndsLineAt(c.bytes, *end - 1), true);
    }
}

// "cr then cr lf" shows that a CR followed by another CR is a one-byte line end of its own; "lf
// then cr" shows that LF CR is no pair.
INSTANTIATE_TEST_SUITE_P(
    Bytes, LineEndsTest,
    testing::Values(LineEndCase{"lf", "a\nb", 1, true, 2, NewlineType::LF},
                    LineEndCase{"cr lf", "a\r\nb", 1, true, 3, NewlineType::CR_LF},
                    LineEndCase{"cr alone", "a\rb", 1, true, 2, NewlineType::CR},
                    LineEndCase{"cr then cr lf", "a\r\r\n", 1, true, 2, NewlineType::CR},
                    LineEndCase{"lf then cr", "a\n\r", 1, true, 2, NewlineType::LF},
                    LineEndCase{"cr last, more to come", "a\r", 1, true, std::nullopt,
                                NewlineType::UNKNOWN},
                    LineEndCase{"cr last at the end", "a\r", 1, false, 2, NewlineType::CR},
                    LineEndCase{"lf last, more to come", "a\n", 1, true, 2, NewlineType::LF}),
    zuvtest::CaseName());

// In "a\r\n" only the LF at 2 ends the line; the CR at 1 belongs to the pair.
TEST(LineEndsTest, TheCrOfACrLfEndsNoLine) {
    EXPECT_FALSE(lineends::EndsLineAt("a\r\n", 1));
    EXPECT_TRUE(lineends::EndsLineAt("a\r\n", 2));
    EXPECT_FALSE(lineends::EndsLineAt("a\r\n", 0));
    EXPECT_EQ(lineends::FindLineEndByte("abc", 0), std::string_view::npos);
}

TEST(LineEndsTest, EachTypeIsWrittenAsItReads) {
    for (const NewlineType type : {NewlineType::CR_LF, NewlineType::LF, NewlineType::CR}) {
        EXPECT_EQ(lineends::TypeOf(lineends::TextOf(type)), type);
    }
    // UNKNOWN is written as CR LF, which reads back as CR_LF, so it is left out of the round trip
    // above.
    EXPECT_EQ(lineends::TextOf(NewlineType::UNKNOWN), "\r\n");
}

} // namespace
