// The changed line ranges follow any sequence of edits: the hunks they give rebuild the
// document from the document as read, and stay as small as the edits.
#include "journal/ChangedLines.h"
#include "journal/JournalRecord.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Joins lines [first, first + count) with "\n" between them and none after the last, so count 0
// gives "". For example, {"a", "b", "c"} with first 1 and count 2 gives "b\nc".
std::string Joined(const Lines& lines, std::size_t first, std::size_t count) {
    std::string text;
    for (std::size_t i = first; i < first + count; ++i) {
        text += (i == first ? "" : "\n") + lines[i];
    }
    return text;
}

// Each range becomes a hunk: originalCount lines at originalFirst of the document as read are
// replaced by the current text of currentCount lines at currentFirst. Hunks keep the order Ranges
// gives, and ApplyHunks refuses them out of order or overlapping.
std::vector<JournalHunk> Hunks(const ChangedLines& changed, const Lines& now) {
    std::vector<JournalHunk> hunks;
    for (const ChangedLines::Range& range : changed.Ranges()) {
        hunks.push_back({range.originalFirst, range.originalCount,
                         Joined(now, static_cast<std::size_t>(range.currentFirst),
                                static_cast<std::size_t>(range.currentCount))});
    }
    return hunks;
}

// A document and its tracker, edited alike.
class EditedDocument {
public:
    // Each line as read is "line i", so no two are alike, and a line taken from the wrong place is
    // caught by the checks below.
    explicit EditedDocument(std::size_t lines) {
        for (std::size_t i = 0; i < lines; ++i) {
            original.push_back("line " + std::to_string(i));
        }
        now = original;
    }

    // Lines [first, first + count) become newCount new lines.
    void Replace(std::size_t first, std::size_t count, std::size_t newCount) {
        const auto at = now.begin() + static_cast<std::ptrdiff_t>(first);
        now.erase(at, at + static_cast<std::ptrdiff_t>(count));
        Lines added;
        for (std::size_t i = 0; i < newCount; ++i) {
            // The counter counts new lines over all edits, not calls, so every added line is
            // unique: the first edit's first line is "edit 1".
            added.push_back("edit " + std::to_string(++edits));
        }
        now.insert(now.begin() + static_cast<std::ptrdiff_t>(first), added.begin(), added.end());
        // The tracker gets the same first, count and newCount as the edit made to now. Without
        // this, the hunks would not rebuild now.
        changed.Replace(static_cast<std::int64_t>(first), static_cast<std::int64_t>(count),
                        static_cast<std::int64_t>(newCount));
    }

    Lines original;
    Lines now;
    ChangedLines changed;
    int edits = 0;
};

struct EditCase {
    const char* name;
    std::size_t lines;
    std::function<void(EditedDocument&)> edit;
    std::size_t ranges; // how many changed ranges remain
    friend void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }
};

// Random edits anywhere, of one to three lines into one to three.
void RandomEdits(EditedDocument& doc, unsigned seed, int count) {
    std::mt19937 random(seed);
    for (int i = 0; i < count; ++i) {
        // Every edit replaces at least one line with at least one, so now never becomes empty and
        // size() - 1 cannot wrap. most keeps the range inside the document: with 3 lines and first
        // 2, most is 1.
        const std::size_t first =
            std::uniform_int_distribution<std::size_t>(0, doc.now.size() - 1)(random);
        const std::size_t most = std::min<std::size_t>(3, doc.now.size() - first);
        const std::size_t lines = std::uniform_int_distribution<std::size_t>(1, most)(random);
        doc.Replace(first, lines, std::uniform_int_distribution<std::size_t>(1, 3)(random));
    }
}

class ChangedLinesTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(ChangedLinesTest, HunksRebuildTheDocument) {
    const EditCase& c = GetParam();
    EditedDocument doc(c.lines);
    c.edit(doc);
    const std::vector<JournalHunk> hunks = Hunks(doc.changed, doc.now);
    EXPECT_EQ(ApplyHunks(Joined(doc.original, 0, doc.original.size()), hunks),
              Joined(doc.now, 0, doc.now.size()));
    // Random cases give 0, so their range count is not checked.
    if (c.ranges != 0) {
        EXPECT_EQ(doc.changed.Ranges().size(), c.ranges);
    }
    const auto& ranges = doc.changed.Ranges();
    // A range must end strictly before the next one starts. Ranges with no untouched line between
    // them must have been merged into one.
    for (std::size_t i = 1; i < ranges.size(); ++i) {
        EXPECT_LT(ranges[i - 1].currentFirst + ranges[i - 1].currentCount, ranges[i].currentFirst);
    }
    // A line outside every range is the line of the document as read that it says.
    for (std::size_t line = 0; line < doc.now.size(); ++line) {
        // OriginalOf gives the line number as read for an untouched line, and nothing for a line
        // inside a range. Here every such line must be an added one.
        const std::optional<std::int64_t> original =
            doc.changed.OriginalOf(static_cast<std::int64_t>(line));
        if (original) {
            EXPECT_EQ(doc.original.at(static_cast<std::size_t>(*original)), doc.now[line]) << line;
        } else {
            EXPECT_TRUE(doc.now[line].starts_with("edit ")) << line;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edits, ChangedLinesTest,
    ::testing::Values(
        // A typed character changes its line only, however often.
        EditCase{"typing in one line of many", 100000,
                 [](EditedDocument& d) {
                     // The same line is edited a thousand times, yet one range must remain, not a
                     // growing one.
                     for (int i = 0; i < 1000; ++i) {
                         d.Replace(50000, 1, 1);
                     }
                 },
                 1},
        EditCase{"new lines typed", 10,
                 [](EditedDocument& d) {
                     for (std::size_t i = 0; i < 5; ++i) {
                         d.Replace(3 + i, 1, 2);
                     }
                 },
                 1},
        EditCase{"lines joined by deleting", 10,
                 [](EditedDocument& d) {
                     d.Replace(2, 3, 1);
                     d.Replace(1, 2, 1);
                 },
                 1},
        EditCase{"two places apart", 20,
                 [](EditedDocument& d) {
                     d.Replace(15, 1, 3);
                     // This edit lies above the first one, so the first range moves up one line in
                     // the current document. Its line as read stays 15.
                     d.Replace(2, 2, 1);
                 },
                 2},
        EditCase{"places joined by an edit between", 20,
                 [](EditedDocument& d) {
                     d.Replace(2, 1, 1);
                     d.Replace(6, 1, 1);
                     d.Replace(3, 3, 1);
                 },
                 1},
        EditCase{"neighbours merge", 20,
                 [](EditedDocument& d) {
                     d.Replace(4, 1, 1);
                     d.Replace(5, 1, 1);
                 },
                 1},
        EditCase{"first and last line", 5,
                 [](EditedDocument& d) {
                     // Ranges at both ends: the last line first, then the first line, which shifts
                     // nothing before it.
                     d.Replace(4, 1, 2);
                     d.Replace(0, 1, 1);
                 },
                 2},
        EditCase{"one line document", 1, [](EditedDocument& d) { d.Replace(0, 1, 4); }, 1},
        EditCase{"random edits, seed 1", 50, [](EditedDocument& d) { RandomEdits(d, 1, 200); }, 0},
        EditCase{"random edits, seed 2", 50, [](EditedDocument& d) { RandomEdits(d, 2, 200); }, 0},
        EditCase{"random edits, seed 3", 500, [](EditedDocument& d) { RandomEdits(d, 3, 60); }, 0},
        EditCase{"random edits, seed 4", 3, [](EditedDocument& d) { RandomEdits(d, 4, 100); }, 0}),
    zuvtest::CaseName());

// The journal of a typed character holds its line, not the document.
TEST(ChangedLines, JournalOfATypedCharacterHoldsItsLine) {
    EditedDocument doc(100000);
    // One line of 100000 edited once. The single hunk must hold only that line as read (777, one
    // line) and its new text "edit 1".
    doc.Replace(777, 1, 1);
    const std::vector<JournalHunk> hunks = Hunks(doc.changed, doc.now);
    ASSERT_EQ(hunks.size(), 1u);
    EXPECT_EQ(hunks[0], (JournalHunk{777, 1, "edit 1"}));
}

} // namespace
