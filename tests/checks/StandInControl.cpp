#include "tests/checks/StandInControl.h"

#include "document/TextFill.h"

#include <algorithm>
#include <utility>

namespace zuvtest {

void StandInControl::Fill(const std::vector<std::string>& lines, const KeptLines& kept,
                          DocumentModel::KeptLineDecoder decoder) {
    std::string filled;
    TextFill fill(model.Codec(), 0, static_cast<bool>(decoder),
                  [&](std::string_view chunk, std::size_t) { filled.append(chunk); });
    auto nextKept = kept.begin();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // kept is walked in step with i, so it must be sorted by ascending index. An entry whose
        // index never matches stops every later entry from matching, and those lines are added as
        // plain lines.
        if (nextKept != kept.end() && nextKept->index == static_cast<int>(i)) {
            const LineAsRead asRead = nextKept->AsRead();
            fill.Add(lines[i], &asRead);
            ++nextKept;
        } else {
            fill.Add(lines[i], nullptr);
        }
    }
    fill.Finish();
    // The text is taken only after Finish.
    text = std::move(filled);
    origins.clear();
    sizes.clear();
    // Each byte gets the number of the line it belongs to, its LF included, and each complete line
    // records its length with the LF. For example, "ab\nc\n" gives origins 0,0,0,1,1 and sizes
    // 3,2. A last line without an LF gets origins but no size.
    int line = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        origins.push_back(line);
        if (text[i] == '\n') {
            sizes.push_back(i + 1 - start);
            start = i + 1;
            ++line;
        }
    }
    // Both arrays hold one entry more than there are complete lines, for the empty place after the
    // last LF. That entry keeps identity -1, so it never counts as a filled line.
    states.assign(sizes.size() + 1, 0);
    identities.assign(sizes.size() + 1, -1);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        identities[i] = static_cast<int>(i);
    }
    const std::vector<int>& withState = fill.LinesWithState();
    // The i-th line listed gets state i+1, which leaves 0 meaning no state. For example, withState
    // {2,5} sets states[2] to 1 and states[5] to 2.
    for (std::size_t i = 0; i < withState.size(); ++i) {
        states[static_cast<std::size_t>(withState[i])] = static_cast<int>(i + 1);
    }
    model.Replace(fill.TakeOriginals(), std::move(decoder));
    // History is cleared, so nothing before a fill can be undone.
    done.clear();
    undone.clear();
}

void StandInControl::Insert(int position, std::string_view inserted) {
    // Inserted bytes carry origin -1. The identities before and after are computed now, against
    // the text as it stands, so undo and redo restore them without recomputing.
    Change change{true,
                  position,
                  std::string(inserted),
                  std::vector<int>(inserted.size(), -1),
                  identities,
                  LinesAfterInsertion(position, inserted)};
    Record(change);
}

void StandInControl::Delete(int position, int length) {
    const auto from = static_cast<std::size_t>(position);
    const auto count = static_cast<std::size_t>(length);
    // The removed bytes and their origins are kept, so undo puts them back with the origins they
    // had. Nothing checks that position plus length lies within the text.
    Change change{false,
                  position,
                  text.substr(from, count),
                  std::vector<int>(origins.begin() + position, origins.begin() + position + length),
                  identities,
                  LinesAfterDeletion(position, length)};
    Record(change);
}

void StandInControl::Record(Change& change) {
    // The change is applied before it is moved into done. Any new edit empties the redo stack.
    Apply(change, true, By::User);
    done.push_back(std::move(change));
    undone.clear();
}

// Inserted line ends split the line: its first part stays the line when the insertion is
// at its end and starts with a line end, its last part when the insertion is at its start
// and ends with one; any other insertion changes it.
std::vector<int> StandInControl::LinesAfterInsertion(int position,
                                                     std::string_view inserted) const {
    std::vector<int> after = identities;
    if (inserted.empty()) {
        return after;
    }
    const int line = LineFromPosition(position);
    const auto at = static_cast<std::size_t>(line);
    const int was = identities[at];
    const auto breaks =
        static_cast<std::size_t>(std::count(inserted.begin(), inserted.end(), '\n'));
    after[at] = -1;
    after.insert(after.begin() + line + 1, breaks, -1);
    if (breaks == 0) {
        return after;
    }
    if (position == PositionFromLine(line) && inserted.back() == '\n') {
        after[at + breaks] = was;
    } else if (position == LineEnd(line) && inserted.front() == '\n') {
        after[at] = was;
    }
    return after;
}

// A deletion over lines joins its first and last: the last when the first goes whole and
// the last is left whole, the first when the first is left whole and the last goes whole
// but its line end; any other deletion changes the line.
std::vector<int> StandInControl::LinesAfterDeletion(int position, int length) const {
    std::vector<int> after = identities;
    // An empty deletion changes no identity.
    if (length == 0) {
        return after;
    }
    const int first = LineFromPosition(position);
    const int last = LineFromPosition(position + length);
    const auto at = static_cast<std::size_t>(first);
    int joined = -1;
    if (position == PositionFromLine(first) && position + length == PositionFromLine(last)) {
        joined = identities[static_cast<std::size_t>(last)];
    } else if (first != last && position == LineEnd(first) && position + length == LineEnd(last)) {
        joined = identities[at];
    }
    after.erase(after.begin() + first + 1, after.begin() + last + 1);
    after[at] = joined;
    return after;
}

int StandInControl::LineEnd(int line) const {
    // The position of the line's LF, or the text end for a last line without one.
    return PositionFromLine(line) + static_cast<int>(Line(line).size());
}

bool StandInControl::Undo() {
    if (done.empty()) {
        return false;
    }
    // The change is applied before it is moved, because Apply reads the element that the move then
    // empties.
    Apply(done.back(), false, By::Undo);
    undone.push_back(std::move(done.back()));
    done.pop_back();
    return true;
}

bool StandInControl::Redo() {
    if (undone.empty()) {
        return false;
    }
    Apply(undone.back(), true, By::Redo);
    done.push_back(std::move(undone.back()));
    undone.pop_back();
    return true;
}

// Forward makes the change, else takes it back; the control tells the model of a deletion
// before it and of an insertion after.
void StandInControl::Apply(const Change& change, bool forward, By by) {
    const auto length = static_cast<int>(change.text.size());
    // Identities switch before the text is edited and before the model is told. Insertion forward
    // and deletion backward both insert; the other two pairings delete. Only By::Undo reaches the
    // model as an undo, so a redo is reported like a user edit.
    identities = forward ? change.linesAfter : change.linesBefore;
    if (change.insertion == forward) {
        InsertText(change.position, change.text, change.origins, by);
    } else {
        model.BeforeDeletion(*this, change.position, length, by == By::Undo);
        DeleteText(change.position, length);
    }
}

// A line the insertion makes takes the state of the line it is inserted before: at a
// line start, the line where it starts; else the one after it.
void StandInControl::InsertText(int position, std::string_view inserted,
                                const std::vector<int>& from, By by) {
    // The line and whether the position starts it are taken before the text grows, since both
    // depend on the old text.
    const int line = LineFromPosition(position);
    const bool atLineStart = PositionFromLine(line) == position;
    text.insert(static_cast<std::size_t>(position), inserted);
    origins.insert(origins.begin() + position, from.begin(), from.end());
    int lineInsert = line + 1;
    for (const char c : inserted) {
        if (c != '\n') {
            continue;
        }
        const auto at = static_cast<std::size_t>(atLineStart ? lineInsert - 1 : lineInsert);
        const int state = at < states.size() ? states[at] : 0;
        states.insert(states.begin() + static_cast<std::ptrdiff_t>(at), state);
        ++lineInsert;
    }
    model.AfterInsertion(*this, position, static_cast<int>(inserted.size()), by == By::Undo);
}

// The lines after the first one the deletion touches go with their states.
void StandInControl::DeleteText(int position, int length) {
    const auto from = static_cast<std::size_t>(position);
    const auto count = static_cast<std::size_t>(length);
    // LFs and the line number are counted before the text shrinks. One state is removed per
    // deleted LF, each taken from the place just after the first line touched.
    const auto lines = std::count(text.begin() + position, text.begin() + position + length, '\n');
    const auto next = static_cast<std::size_t>(LineFromPosition(position) + 1);
    for (std::ptrdiff_t i = 0; i < lines; ++i) {
        states.erase(states.begin() + static_cast<std::ptrdiff_t>(next));
    }
    text.erase(from, count);
    origins.erase(origins.begin() + position, origins.begin() + position + length);
}

// The line without its LF. A line number past the end gives an empty view at the text end.
std::string_view StandInControl::Line(int line) const {
    const auto start = static_cast<std::size_t>(PositionFromLine(line));
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view all = text;
    return all.substr(start, end - start);
}

std::optional<int> StandInControl::UnchangedFrom(int line) const {
    const auto start = static_cast<std::size_t>(PositionFromLine(line));
    // A last line without an LF never counts as unchanged.
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
        return std::nullopt;
    }
    // The origin is read from the line's LF byte. The line's identity must match it, its length
    // with the LF must equal that filled line's size, and every byte before the LF must come from
    // the same line.
    const int origin = origins[end];
    if (origin < 0 || identities[static_cast<std::size_t>(line)] != origin) {
        return std::nullopt;
    }
    const bool whole = sizes[static_cast<std::size_t>(origin)] == end + 1 - start;
    if (!whole || !std::all_of(origins.begin() + static_cast<std::ptrdiff_t>(start),
                               origins.begin() + static_cast<std::ptrdiff_t>(end),
                               [origin](int each) { return each == origin; })) {
        return std::nullopt;
    }
    return origin;
}

// Bytes in hex: most are not text.
std::ostream& operator<<(std::ostream& os, const StandInControl::SavedLine& line) {
    // Bytes are printed in hex without a base prefix, and std::dec is restored after each byte so
    // that the positions printed after them are decimal.
    const auto hex = [&os](std::string_view bytes) {
        for (const char c : bytes) {
            os << ' ' << std::hex << static_cast<int>(static_cast<unsigned char>(c)) << std::dec;
        }
    };
    os << '[';
    hex(line.bytes);
    if (line.asRead) {
        os << " | read as";
        hex(line.asRead->bytes);
        os << " from " << static_cast<int>(line.asRead->jis.start) << " to "
           << static_cast<int>(line.asRead->jis.end);
    }
    return os << " ]";
}

std::vector<StandInControl::SavedLine> StandInControl::Save() const {
    std::vector<SavedLine> saved;
    // Each line the model yields is copied. Its bytes as read go into a KeptLine with index 0,
    // since SavedLine does not use the index.
    model.ForEachLine(*this, [&](std::string_view bytes, const LineAsRead* asRead) {
        SavedLine line{std::string(bytes), std::nullopt};
        if (asRead) {
            line.asRead = KeptLine{0, AnsiString(asRead->bytes), asRead->jis};
        }
        saved.push_back(std::move(line));
    });
    return saved;
}

int StandInControl::LineFromPosition(int position) const {
    // Counts the LFs before the position, so a position at the text end after a final LF gives the
    // empty line after it.
    return static_cast<int>(std::count(text.begin(), text.begin() + position, '\n'));
}

int StandInControl::PositionFromLine(int line) const {
    std::size_t start = 0;
    // Line numbers past the last one clamp to the text size instead of failing.
    for (int i = 0; i < line; ++i) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            return static_cast<int>(text.size());
        }
        start = end + 1;
    }
    return static_cast<int>(start);
}

int StandInControl::LineState(int line) const {
    // An out-of-range line reads as state 0, while SetLineState uses at() and throws
    // std::out_of_range for the same line.
    return static_cast<std::size_t>(line) < states.size() ? states[static_cast<std::size_t>(line)]
                                                          : 0;
}

void StandInControl::SetLineState(int line, int state) {
    states.at(static_cast<std::size_t>(line)) = state;
}

} // namespace zuvtest
