// The view's record of its lines (shown, folded, the text shown for a fold, how many display
// lines each takes and where they start) must follow insertions and deletions of many lines at once
// exactly as it follows them a line at a time: a paste or an undo of millions of lines changes it
// in one step. Checked against a plain list of the lines through random edits.
// Covers third_party/qscintilla/patches/0017-contraction-state-many-lines.patch, and the record
// built for all lines at once of 0005-display-lines-built-at-once.patch.
#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <vector>

// The control's own headers, in the order its sources include them.
// clang-format off
#include "Platform.h"
#include "Position.h"
#include "ContractionState.h"
// clang-format on

#include <gtest/gtest.h>

namespace {

struct Line {
    bool visible = true;
    bool expanded = true;
    int height = 1;
    std::string foldText; // none when empty
};

// What the record should say, kept the simplest way.
class LinesModel {
public:
    void Insert(Sci::Line at, Sci::Line count) {
        lines.insert(lines.begin() + at, static_cast<std::size_t>(count), Line{});
    }
    void Delete(Sci::Line at, Sci::Line count) {
        lines.erase(lines.begin() + at, lines.begin() + at + count);
    }
    Line& operator[](Sci::Line line) { return lines[static_cast<std::size_t>(line)]; }
    Sci::Line Count() const { return static_cast<Sci::Line>(lines.size()); }
    Sci::Line DisplayFrom(Sci::Line line) const {
        Sci::Line display = 0;
        for (Sci::Line l = 0; l < line; ++l) {
            const Line& each = lines[static_cast<std::size_t>(l)];
            display += each.visible ? each.height : 0;
        }
        return display;
    }

private:
    std::vector<Line> lines{Line{}};
};

class ContractionStateTest : public ::testing::TestWithParam<bool> {
protected:
    ContractionStateTest() : record(Scintilla::ContractionStateCreate(GetParam())) {}

    // Every line's flags, height and first display line, and the line of every display line.
    void ExpectSameAsModel(const std::string& step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(record->LinesInDoc(), model.Count());
        ASSERT_EQ(record->LinesDisplayed(), model.DisplayFrom(model.Count()));
        Sci::Line display = 0;
        for (Sci::Line line = 0; line < model.Count(); ++line) {
            const Line& expected = model[line];
            ASSERT_EQ(record->GetVisible(line), expected.visible) << "line " << line;
            ASSERT_EQ(record->GetExpanded(line), expected.expanded) << "line " << line;
            ASSERT_EQ(record->GetHeight(line), expected.height) << "line " << line;
            const char* foldText = record->GetFoldDisplayText(line);
            ASSERT_EQ(foldText ? foldText : "", expected.foldText) << "line " << line;
            ASSERT_EQ(record->DisplayFromDoc(line), display) << "line " << line;
            const int shown = expected.visible ? expected.height : 0;
            for (int d = 0; d < shown; ++d) {
                ASSERT_EQ(record->DocFromDisplay(display + d), line)
                    << "display line " << display + d;
            }
            display += shown;
        }
    }

    Sci::Line Pick(Sci::Line below) {
        return std::uniform_int_distribution<Sci::Line>(0, below - 1)(random);
    }

    // Mostly a few lines, sometimes hundreds: the record is changed in blocks of lines.
    Sci::Line HowMany() {
        const Sci::Line few = 1 + Pick(4);
        return Pick(4) == 0 ? 1 + Pick(700) : few;
    }

    void RandomEdit(int step) {
        const Sci::Line lines = model.Count();
        const std::string name = "step " + std::to_string(step);
        switch (Pick(8)) {
        case 0:
        case 1: {
            const Sci::Line at = Pick(lines + 1);
            const Sci::Line count = HowMany();
            record->InsertLines(at, count);
            model.Insert(at, count);
            ExpectSameAsModel(name + ": insert " + std::to_string(count) + " at " +
                              std::to_string(at));
            break;
        }
        case 2:
        case 3: {
            if (lines < 2) {
                return;
            }
            // One line is always left; the first can go too.
            const Sci::Line at = Pick(lines);
            const Sci::Line count = std::min(HowMany(), lines - std::max<Sci::Line>(at, 1));
            record->DeleteLines(at, count);
            model.Delete(at, count);
            ExpectSameAsModel(name + ": delete " + std::to_string(count) + " at " +
                              std::to_string(at));
            break;
        }
        case 4: {
            const Sci::Line first = Pick(lines);
            const Sci::Line last = std::min(lines - 1, first + Pick(20));
            const bool visible = Pick(3) != 0;
            record->SetVisible(first, last, visible);
            for (Sci::Line l = first; l <= last; ++l) {
                model[l].visible = visible;
            }
            ExpectSameAsModel(name + ": visible");
            break;
        }
        case 5: {
            const Sci::Line line = Pick(lines);
            const int height = 1 + static_cast<int>(Pick(4));
            record->SetHeight(line, height);
            model[line].height = height;
            ExpectSameAsModel(name + ": height");
            break;
        }
        case 6: {
            const Sci::Line line = Pick(lines);
            const std::string text = Pick(3) == 0 ? "" : "folded " + std::to_string(step);
            record->SetFoldDisplayText(line, text.empty() ? nullptr : text.c_str());
            model[line].foldText = text;
            ExpectSameAsModel(name + ": fold text");
            break;
        }
        default: {
            const Sci::Line line = Pick(lines);
            const bool expanded = Pick(2) != 0;
            record->SetExpanded(line, expanded);
            model[line].expanded = expanded;
            ExpectSameAsModel(name + ": expanded");
            break;
        }
        }
    }

    std::unique_ptr<Scintilla::IContractionState> record;
    LinesModel model;
    std::mt19937 random{20261213};
};

TEST_P(ContractionStateTest, FollowsLinesInsertedAndDeletedManyAtATime) {
    // A height other than one makes the record keep its data, as a wrapped line does.
    record->InsertLines(0, 40);
    model.Insert(0, 40);
    record->SetHeight(3, 2);
    model[3].height = 2;
    ExpectSameAsModel("start");
    for (int step = 0; step < 1500 && !HasFatalFailure(); ++step) {
        RandomEdit(step);
    }
}

TEST_P(ContractionStateTest, DeletingEveryLineButTheFirstLeavesOne) {
    record->InsertLines(0, 1000);
    model.Insert(0, 1000);
    record->SetHeight(500, 3);
    model[500].height = 3;
    record->SetVisible(10, 20, false);
    for (Sci::Line l = 10; l <= 20; ++l) {
        model[l].visible = false;
    }
    record->DeleteLines(1, 1000);
    model.Delete(1, 1000);
    ExpectSameAsModel("deleted");
}

// The first line's record goes too (its fold text with it), and the fold texts after the
// lines deleted stay with their lines.
TEST_P(ContractionStateTest, DeletingTheFirstLinesTakesTheirFoldTexts) {
    record->InsertLines(0, 9);
    model.Insert(0, 9);
    for (const Sci::Line line : {0, 1, 4}) {
        const std::string text = "folded " + std::to_string(line);
        record->SetFoldDisplayText(line, text.c_str());
        model[line].foldText = text;
    }
    record->DeleteLines(0, 3);
    model.Delete(0, 3);
    ExpectSameAsModel("deleted");
}

INSTANTIATE_TEST_SUITE_P(LineNumbers, ContractionStateTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "Large" : "Small";
                         });

} // namespace
