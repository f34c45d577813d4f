// A Qt-free stand-in for the edit control, for tests and fuzzing of the document model:
// text with LF line ends, a state per line that follows insertions and deletions as
// Scintilla's does, undo and redo of every change, and the model told of each change as
// the control tells it. Each byte of text carries its origin: the number of the line it
// was filled with, or -1 when it was inserted; and each line the filled line it still is, or
// -1 once an edit touched it (an undo gives back what was).
#pragma once

#include "codec/KeptLine.h"
#include "document/ControlLines.h"
#include "document/Cp932LineCodec.h"
#include "document/DocumentModel.h"

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zuvtest {

class StandInControl final : public ControlLines {
public:
    explicit StandInControl(const LineCodec& codec = Cp932LineCodec::Shared()) : model(codec) {}

    // A new text without undo history, as the control is filled: the lines in the
    // control's code, kept ones given with their bytes as read (decoder then given).
    void Fill(const std::vector<std::string>& lines, const KeptLines& kept = {},
              DocumentModel::KeptLineDecoder decoder = {});

    // Edits of the text as it stands (no check of what is inserted); each can be undone.
    void Insert(int position, std::string_view text);
    void Delete(int position, int length);
    // False when there is nothing to undo or redo.
    bool Undo();
    bool Redo();

    int LineCount() const { return static_cast<int>(states.size()); }
    std::string_view Line(int line) const;
    // The line filled that this line still is: no edit touched it, or the edits touching
    // it were undone, and it holds all the bytes of that line and its line end; none when
    // the line was changed.
    std::optional<int> UnchangedFrom(int line) const;

    struct SavedLine {
        std::string bytes;
        std::optional<KeptLine> asRead; // index unused
        bool operator==(const SavedLine&) const = default;
        friend std::ostream& operator<<(std::ostream& os, const SavedLine& line);
    };
    // The lines as a save gets them.
    std::vector<SavedLine> Save() const;

    DocumentModel& Model() { return model; }

    std::string_view Text() const override { return text; }
    int LineFromPosition(int position) const override;
    int PositionFromLine(int line) const override;
    int LineState(int line) const override;
    void SetLineState(int line, int state) override;

private:
    struct Change {
        bool insertion;
        int position;
        std::string text;
        std::vector<int> origins;
        std::vector<int> linesBefore; // identities of the lines
        std::vector<int> linesAfter;
    };
    enum class By { User, Undo, Redo };
    void Apply(const Change& change, bool forward, By by);
    void InsertText(int position, std::string_view inserted, const std::vector<int>& from, By by);
    void DeleteText(int position, int length);
    void Record(Change& change);
    std::vector<int> LinesAfterInsertion(int position, std::string_view inserted) const;
    std::vector<int> LinesAfterDeletion(int position, int length) const;
    int LineEnd(int line) const;

    DocumentModel model;
    std::string text;
    std::vector<int> origins;
    std::vector<int> states;        // one per line, the empty place after the last LF too
    std::vector<int> identities;    // as many
    std::vector<std::size_t> sizes; // of the lines filled, line ends included
    std::vector<Change> undone;
    std::vector<Change> done;
};

} // namespace zuvtest
