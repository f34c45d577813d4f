// The edit control's document without loss: which of the control's lines hold bytes other
// than their text's encoding (kept as read, or duplicate codes), how a line's state follows
// it through deletions and their undo, and what bytes each line is saved as. The control
// holds the text and a state per line; a line's state is its number among the originals.
#pragma once

#include "codec/KeptLine.h"
#include "document/ControlLines.h"
#include "document/LineCodec.h"
#include "document/OriginalLines.h"

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

class DocumentModel {
public:
    // Gives the control's code form (CP932) of bytes a line was read with, read from the JIS
    // shift state they were read in.
    using KeptLineDecoder = std::function<AnsiString(const LineAsRead& line)>;
    // Takes a line's bytes and, for an unchanged kept line, the bytes it was read with.
    using LineSink = std::function<void(std::string_view bytes, const LineAsRead* asRead)>;

    explicit DocumentModel(const LineCodec& lineCodec) : codec(&lineCodec) {}

    const LineCodec& Codec() const { return *codec; }
    // The text's lines are in codec's code from now on, as the text stands: no line of it
    // is kept any more.
    void SetCodec(const LineCodec& lineCodec);

    // The originals of a new text (see TextFill); decoder gives the code form of its kept
    // lines.
    void Replace(OriginalLines lines, KeptLineDecoder decoder);
    // No line of the text has a state.
    bool Stateless() const { return originals.Empty(); }

    // The control tells of its changes: a deletion before it is made, an insertion after.
    // byUndo: the change undoes one before.
    void BeforeDeletion(ControlLines& lines, int position, int length, bool byUndo);
    void AfterInsertion(ControlLines& lines, int position, int length, bool byUndo);

    // The bytes of a line with that state and text into bytes; asRead the bytes it was
    // read with, if it is an unchanged kept line. Reads nothing of the control.
    void LineBytes(int state, std::string_view text, std::optional<LineAsRead>& asRead,
                   AnsiString& bytes) const;
    // Every line of the control's text in order (the empty place after a final LF is not a
    // line), encoded a batch at a time on a second thread.
    void ForEachLine(const ControlLines& lines, const LineSink& visit) const;

private:
    void RestoreDeleted(ControlLines& lines, int position, int length);
    struct LineBatch;
    void GatherLines(const ControlLines& lines, std::size_t& start, int& line,
                     LineBatch& batch) const;
    void EncodeLines(LineBatch& batch) const;
    static void VisitLines(const LineBatch& batch, const LineSink& visit);

    const LineCodec* codec;
    OriginalLines originals;
    KeptLineDecoder toCode;
    // The states of the lines that deletions took, for their undo; the latest last. A
    // deletion that undoes an insertion is not noted: a redo gives those lines back.
    struct DeletedStates {
        int position;
        int length;
        int firstLine;
        std::vector<int> states;
    };
    std::vector<DeletedStates> deletions;
};
