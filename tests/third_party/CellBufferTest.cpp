// The edit control's text and where its lines start must follow insertions and deletions of
// any size: a deletion of many lines where only LF ends them removes the lines at once, any
// other goes a byte at a time. Checked against the line starts of the text itself through
// random edits of text with LF, CR and CR LF.
// Covers third_party/qscintilla/patches/0019-delete-lines-in-blocks.patch, and the insertions of
// 0006-insert-finds-lf-with-memchr.patch and 0007-insert-lines-in-blocks.patch.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <vector>

// The control's own headers, in the order its sources include them.
// clang-format off
#include "Platform.h"
#include "Position.h"
#include "SplitVector.h"
#include "CellBuffer.h"
// clang-format on

#include <gtest/gtest.h>

namespace {

// Where the lines of text start: after each LF, and after each CR not followed by LF.
std::vector<Sci::Position> LineStartsOf(const std::string& text) {
    std::vector<Sci::Position> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool crAlone = text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n');
        if (text[i] == '\n' || crAlone) {
            starts.push_back(static_cast<Sci::Position>(i + 1));
        }
    }
    return starts;
}

struct LineEnds {
    const char* name;
    std::vector<std::string> pieces; // what random text is made of
};

class CellBufferTest : public ::testing::TestWithParam<LineEnds> {
protected:
    CellBufferTest() { buffer.SetUTF8Substance(true); }

    std::size_t Pick(std::size_t below) {
        return std::uniform_int_distribution<std::size_t>(0, below - 1)(random);
    }

    // Mostly a few pieces, sometimes hundreds of lines' worth.
    std::string RandomText() {
        const std::size_t count = Pick(4) == 0 ? 1 + Pick(2000) : 1 + Pick(8);
        std::string piece;
        for (std::size_t i = 0; i < count; ++i) {
            piece += GetParam().pieces[Pick(GetParam().pieces.size())];
        }
        return piece;
    }

    void ExpectSameAsText(const std::string& step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(buffer.Length(), static_cast<Sci::Position>(text.size()));
        const std::vector<Sci::Position> starts = LineStartsOf(text);
        ASSERT_EQ(buffer.Lines(), static_cast<Sci::Line>(starts.size()));
        for (std::size_t line = 0; line < starts.size(); ++line) {
            ASSERT_EQ(buffer.LineStart(static_cast<Sci::Line>(line)), starts[line])
                << "line " << line;
        }
    }

    Scintilla::CellBuffer buffer{false, false};
    std::string text;
    std::mt19937 random{20261213};
};

TEST_P(CellBufferTest, LinesFollowInsertionsAndDeletionsOfAnySize) {
    bool startSequence = false;
    for (int step = 0; step < 600 && !HasFatalFailure(); ++step) {
        if (text.empty() || Pick(5) < 2) {
            const std::size_t at = Pick(text.size() + 1);
            const std::string inserted = RandomText();
            buffer.InsertString(static_cast<Sci::Position>(at), inserted.data(),
                                static_cast<Sci::Position>(inserted.size()), startSequence);
            text.insert(at, inserted);
        } else {
            // Sometimes most of the text, sometimes a few bytes, cutting a CR LF or not.
            const std::size_t at = Pick(text.size());
            const std::size_t most = text.size() - at;
            const std::size_t length =
                1 + (Pick(3) == 0 ? Pick(most) : Pick(std::min<std::size_t>(most, 12)));
            buffer.DeleteChars(static_cast<Sci::Position>(at), static_cast<Sci::Position>(length),
                               startSequence);
            text.erase(at, length);
        }
        ExpectSameAsText("step " + std::to_string(step));
    }
}

INSTANTIATE_TEST_SUITE_P(Text, CellBufferTest,
                         ::testing::Values(LineEnds{"Lf", {"a", "bc", "\n", "日本", "\n\n"}},
                                           LineEnds{"CrLf", {"a", "bc", "\r\n", "日本"}},
                                           LineEnds{"Cr", {"a", "bc", "\r", "日本"}},
                                           LineEnds{"Mixed", {"a", "\n", "\r", "\r\n", "日本"}}),
                         [](const ::testing::TestParamInfo<LineEnds>& param) {
                             return std::string(param.param.name);
                         });

} // namespace
