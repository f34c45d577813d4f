#include "document/DocumentModel.h"

#include "platform/BackgroundTask.h"

#include <cstring>
#include <iterator>
#include <utility>

void DocumentModel::Replace(OriginalLines lines, KeptLineDecoder decoder) {
    originals = std::move(lines);
    toCode = std::move(decoder);
    deletions.clear();
}

void DocumentModel::SetCodec(const LineCodec& lineCodec) {
    codec = &lineCodec;
    Replace(OriginalLines(), {});
}

// The control drops the states of the lines after the first one a deletion touches, and
// an undo does not bring them back: they are noted here, for the undo, lines without a
// state too, which the lines inserted again would otherwise take from their neighbours.
// Every deletion is noted, one within a line with no states, so that an undo always finds
// its own deletion's note last, never an older one at the same place. When a deletion
// starts at a line start, what is left of its last line moves up into the first one's
// place and would take its state; it is given its own before the deletion.
void DocumentModel::BeforeDeletion(ControlLines& lines, int position, int length, bool byUndo) {
    if (Stateless()) {
        return;
    }
    const int first = lines.LineFromPosition(position);
    const int last = lines.LineFromPosition(position + length);
    DeletedStates deleted{position, length, first, {}};
    if (last != first) {
        for (int line = first; line <= last; ++line) {
            deleted.states.push_back(lines.LineState(line));
        }
        if (lines.PositionFromLine(first) == position) {
            lines.SetLineState(first, deleted.states.back());
        }
    }
    if (!byUndo) {
        deletions.push_back(std::move(deleted));
    }
}

// The control gives the lines an insertion makes the state of the line after the one it is
// made in, unless it is made at a line start. Yet the last of them holds the rest of that
// line: it takes that line's state, so that a line typed above a kept one, letter by letter
// and then a line end, leaves the kept line its own bytes, not those of the line below.
void DocumentModel::AfterInsertion(ControlLines& lines, int position, int length, bool byUndo) {
    if (Stateless()) {
        return;
    }
    if (byUndo) {
        RestoreDeleted(lines, position, length);
        return;
    }
    const int first = lines.LineFromPosition(position);
    const int last = lines.LineFromPosition(position + length);
    if (last != first) {
        lines.SetLineState(last, lines.LineState(first));
    }
}

void DocumentModel::RestoreDeleted(ControlLines& lines, int position, int length) {
    for (auto it = deletions.rbegin(); it != deletions.rend(); ++it) {
        if (it->position == position && it->length == length) {
            for (std::size_t k = 0; k < it->states.size(); ++k) {
                lines.SetLineState(it->firstLine + static_cast<int>(k), it->states[k]);
            }
            deletions.erase(std::next(it).base());
            return;
        }
    }
}

// A line whose state survived the edits is unchanged when its text still is what it was
// given as.
void DocumentModel::LineBytes(int state, std::string_view text, std::optional<LineAsRead>& asRead,
                              AnsiString& bytes) const {
    asRead.reset();
    if (state > 0 && static_cast<std::size_t>(state) <= originals.Count()) {
        const OriginalLines::Line original = originals.Number(static_cast<std::size_t>(state));
        const LineAsRead read{original.bytes, original.jis};
        bytes = original.asRead ? toCode(read) : AnsiString(original.bytes);
        if (codec->Decode(bytes) == text) {
            if (original.asRead) {
                asRead = read;
            }
            return;
        }
    }
    codec->EncodeInto(text, bytes);
}

// Lines of the text with their states, gathered on the control's thread.
struct DocumentModel::LineBatch {
    std::vector<std::string_view> texts;
    std::vector<int> states;
    // Their bytes one after another, where each ends, and the bytes as read of those given
    // with them.
    AnsiString bytes;
    std::vector<std::size_t> ends;
    std::vector<std::optional<LineAsRead>> asRead;
};

// Takes lines from start on until the batch holds a block's worth or the text ends.
void DocumentModel::GatherLines(const ControlLines& lines, std::size_t& start, int& line,
                                LineBatch& batch) const {
    constexpr std::size_t kBatchBytes = std::size_t{1} << 20;
    const std::string_view text = lines.Text();
    const bool stateless = Stateless();
    batch.texts.clear();
    batch.states.clear();
    for (std::size_t taken = 0; start < text.size() && taken < kBatchBytes; ++line) {
        const void* newline = std::memchr(text.data() + start, '\n', text.size() - start);
        const std::size_t end =
            newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - text.data())
                    : text.size();
        batch.texts.push_back(text.substr(start, end - start));
        batch.states.push_back(stateless ? 0 : lines.LineState(line));
        taken += end + 1 - start;
        start = end + 1;
    }
}

void DocumentModel::EncodeLines(LineBatch& batch) const {
    batch.bytes.clear();
    batch.ends.clear();
    batch.asRead.clear();
    AnsiString bytes;
    for (std::size_t i = 0; i < batch.texts.size(); ++i) {
        std::optional<LineAsRead> asRead;
        LineBytes(batch.states[i], batch.texts[i], asRead, bytes);
        batch.bytes.append(bytes);
        batch.ends.push_back(batch.bytes.size());
        batch.asRead.push_back(asRead);
    }
}

void DocumentModel::VisitLines(const LineBatch& batch, const LineSink& visit) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < batch.ends.size(); ++i) {
        const std::string_view bytes(batch.bytes.data() + start, batch.ends[i] - start);
        const std::optional<LineAsRead>& original = batch.asRead[i];
        visit(bytes, original ? &*original : nullptr);
        start = batch.ends[i];
    }
}

// A batch of lines is encoded on a second thread while the caller is handed the batch
// before: encoding and what the caller does with the bytes (converting, writing) each
// have a core. Nothing changes the text meanwhile, so the other thread reads it as it is.
void DocumentModel::ForEachLine(const ControlLines& lines, const LineSink& visit) const {
    LineBatch batches[2];
    BackgroundTask encoder; // last, so that it ends before the batches go
    std::size_t start = 0;
    int line = 0;
    bool encoding = false; // the other batch is being encoded
    for (int next = 0;; next ^= 1) {
        LineBatch& gathered = batches[next];
        GatherLines(lines, start, line, gathered);
        encoder.Wait();
        if (!gathered.texts.empty()) {
            encoder.Run([this, &gathered] { EncodeLines(gathered); });
        }
        if (encoding) {
            VisitLines(batches[next ^ 1], visit);
        }
        encoding = !gathered.texts.empty();
        if (!encoding) {
            return;
        }
    }
}
