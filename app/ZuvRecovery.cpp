/*
 * Keeps a recovery journal of the document in the edit control from the control's modification
 * notifications. Before each change, the lines still as read are hashed into originals. After each
 * change, changed maps the current lines to the lines as read. A single-shot timer then builds a
 * snapshot on this thread and hands its write to writer. Each hunk carries a fingerprint of the
 * lines it replaced and their neighbours; Fits checks that fingerprint against the control, and
 * Restore replays the hunks in order. Drop waits for any write in progress before removing the
 * journal, and only the first failure reaches tell.
 */
#include "app/ZuvRecovery.h"

#include "platform/ContentHash.h"
#include "platform/Exception.h"
#include "platform/TApplication.h"
#include "platform/TScintillaEdit.h"

#include <algorithm>
#include <ctime>
#include <iterator>

namespace {

// A kill loses at most this much typing and the time a write takes.
constexpr int kWriteDelayMs = 1000;

// Wall-clock nanoseconds, stored as the record's writtenNs: 1 s and 5 ns give 1000000005.
std::int64_t Now() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// Counts lines as the control does: "a\nb" gives 2, "a\n" gives 2, "" gives 1.
std::int64_t LinesIn(const std::string& text) {
    return 1 + std::count(text.begin(), text.end(), '\n');
}

} // namespace

// The connections use context as receiver, so they cannot outlive this object.
ZuvRecovery::ZuvRecovery(TScintillaEdit& control, std::function<void(const AnsiString&)> told)
    : edit(control), tell(std::move(told)), folder(RecoveryJournal::DefaultFolder()) {
    // Single shot, and started only when idle (see Recorded): a write comes at most kWriteDelayMs
    // after the first unwritten edit, and steady typing cannot postpone it.
    timer.setSingleShot(true);
    timer.setInterval(kWriteDelayMs);
    QObject::connect(&timer, &QTimer::timeout, &context, [this] { Guarded([this] { Write(); }); });
    QObject::connect(&edit, &QsciScintillaBase::SCN_MODIFIED, &context,
                     [this](int position, int type, const char*, int length, int linesAdded, int,
                            int, int, int, int) { Recorded(position, type, length, linesAdded); });
    // Told before each change too, while the lines it changes are still as they were.
    const auto mask = static_cast<unsigned long>(
        edit.SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK) |
        QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE);
    // Without the BEFORE flags NoteOriginals would never run, and fingerprints would miss the
    // replaced lines.
    edit.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, mask);
}

// No new write can start; the one in progress is waited for, and its failure is swallowed because
// a destructor must not throw.
ZuvRecovery::~ZuvRecovery() {
    timer.stop();
    try {
        writer.Wait();
    } catch (...) { // the journal stays as it was; nobody is left to tell
    }
}

void ZuvRecovery::Reset(const AnsiString& file, const std::optional<FileIdentity>& identity,
                        KanjiCode code, NewlineType newline) {
    // Drop waits for the old journal's write before removing it; changed and originals are then
    // cleared because line numbers now refer to the new document as read.
    Drop();
    path = file;
    base = identity;
    kanjiCode = code;
    newlineType = newline;
    changed.Clear();
    originals.clear();
}

void ZuvRecovery::Discard() {
    Drop();
}

std::vector<RecoveryJournal::Found> ZuvRecovery::Left(const AnsiString& file) const {
    // Without a folder there can be no journals.
    if (folder.empty()) {
        return {};
    }
    std::vector<RecoveryJournal::Found> left = RecoveryJournal::FindUnheld(folder, file);
    if (file.empty()) {
        std::vector<RecoveryJournal::Found> gone = RecoveryJournal::FindUnheldOfGoneFiles(folder);
        std::move(gone.begin(), gone.end(), std::back_inserter(left));
        // Two sorted lists were joined, so the order is set again.
        RecoveryJournal::LatestFirst(left);
    }
    std::erase_if(left, [this](const RecoveryJournal::Found& found) {
        return keptAside.contains(found.file);
    });
    return left;
}

// The hunks' lines are those of the document as read, which the control holds unchanged.
bool ZuvRecovery::Fits(const JournalRecord& record) const {
    // A new document's record, or one whose base has the same size and hash, fits without looking
    // at lines.
    if (!record.base || (base && record.base->size == base->size &&
                         record.base->contentHash == base->contentHash)) {
        return true;
    }
    const std::int64_t lines = edit.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    return std::all_of(record.hunks.begin(), record.hunks.end(), [&](const JournalHunk& hunk) {
        if (!hunk.fingerprint) {
            return false;
        }
        LinesFingerprint now;
        for (std::int64_t line = hunk.firstLine - 1; line <= hunk.firstLine + hunk.lineCount;
             ++line) {
            if (line < 0 || line >= lines) {
                now.AddAbsent(line);
            } else {
                now.Add(line, LineHash(line));
            }
        }
        return now.Value() == *hunk.fingerprint;
    });
}

// The hunks' lines are those of the document as read: each one after the first moves by what
// those before it added.
void ZuvRecovery::Restore(const RecoveryJournal::Found& found) {
    // If Adopt gives nothing, journal stays empty and the next Write claims a new one.
    Drop();
    if (std::optional<RecoveryJournal> adopted = RecoveryJournal::Adopt(found)) {
        journal = std::make_shared<RecoveryJournal>(std::move(*adopted));
    }
    // Without a base the record's one hunk holds the whole text (see Snapshot).
    if (!found.record.base) {
        const std::string& text = found.record.hunks.empty() ? "" : found.record.hunks[0].text;
        edit.SendScintilla(QsciScintillaBase::SCI_SETTEXT, 0UL, text.c_str());
        return;
    }
    std::int64_t moved = 0;
    for (const JournalHunk& hunk : found.record.hunks) {
        const std::int64_t lines = edit.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
        const std::int64_t first = std::min(hunk.firstLine + moved, lines);
        const std::int64_t end = std::min(first + hunk.lineCount, lines);
        // a file that changed since may have fewer lines: what lies beyond goes at the end
        const long from = first < lines
                              ? edit.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                                                   static_cast<unsigned long>(first))
                              : edit.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        const long to = end < lines ? edit.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                                                         static_cast<unsigned long>(end)) -
                                          1
                                    : edit.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        // Past the last line, a line break goes first so the text starts a line of its own after
        // the end.
        const std::string text = first < lines ? hunk.text : "\n" + hunk.text;
        edit.SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(from),
                           to);
        edit.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, text.size(), text.c_str());
        moved += LinesIn(hunk.text) - hunk.lineCount;
    }
}

// The hunks are joined by "\n", each after a line giving its 1-based original line.
void ZuvRecovery::RestoreAside(const RecoveryJournal::Found& found) {
    std::string text;
    for (const JournalHunk& hunk : found.record.hunks) {
        text += text.empty() ? "" : "\n";
        text += "―― 元の" + std::to_string(hunk.firstLine + 1) + "行目から ――\n" + hunk.text;
    }
    edit.SendScintilla(QsciScintillaBase::SCI_CLEARALL);
    edit.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, text.size(), text.c_str());
    // The fill's notifications started the timer; the journal is written here, synchronously,
    // instead.
    timer.stop();
    if (folder.empty()) {
        return;
    }
    try {
        journal = std::make_shared<RecoveryJournal>(RecoveryJournal::Claim(folder, path));
        journal->Write(Snapshot());
    } catch (const Exception& failure) {
        // A write that fails leaves found in place.
        Failed(failure);
        return;
    }
    if (std::optional<RecoveryJournal> replaced = RecoveryJournal::Adopt(found)) {
        try {
            replaced->Remove();
        } catch (const Exception&) { // offered again next time, beside the new one
        }
    }
}

void ZuvRecovery::Flush() {
    // A pending write is started at once, and Wait then reports that write's failure.
    if (timer.isActive()) {
        Write();
    }
    try {
        writer.Wait();
    } catch (const Exception& failure) {
        Failed(failure);
    }
}

// An insertion changes the line it goes into and adds its lines; a deletion joins the lines
// it took into one.
void ZuvRecovery::Recorded(int position, int type, int length, int linesAdded) {
    if ((type & QsciScintillaBase::SC_MOD_BEFOREINSERT) != 0) {
        // An insertion touches only the line at position; a deletion touches the lines through
        // position + length.
        NoteOriginals(position, 0);
    }
    if ((type & QsciScintillaBase::SC_MOD_BEFOREDELETE) != 0) {
        NoteOriginals(position, length);
    }
    if ((type & (QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT)) ==
        0) {
        return;
    }
    const std::int64_t line = edit.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                                 static_cast<unsigned long>(position));
    // With linesAdded -2 the call is (line, 3, 1): three lines became one. With linesAdded 2 it is
    // (line, 1, 3). An edit within a line gives (line, 1, 1).
    changed.Replace(line, 1 + std::max(0, -linesAdded), 1 + std::max(0, linesAdded));
    // Restarting an active timer would delay the write.
    if (!timer.isActive()) {
        timer.start();
    }
}

// The lines from position to position + length are about to change: those still as read are
// noted, each once, as no later edit can see them again.
void ZuvRecovery::NoteOriginals(int position, int length) {
    const auto lineOf = [this](int at) {
        return static_cast<std::int64_t>(edit.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                                            static_cast<unsigned long>(at)));
    };
    const std::int64_t last = lineOf(position + length);
    std::optional<std::int64_t> first;
    LinesFingerprint touched;
    for (std::int64_t line = lineOf(position); line <= last; ++line) {
        // Only lines that OriginalOf maps to a line as read are hashed, keyed by their original
        // numbers.
        if (const std::optional<std::int64_t> original = changed.OriginalOf(line)) {
            first = first.value_or(*original);
            touched.Add(*original, LineHash(line));
        }
    }
    if (first) {
        // The group is stored under its first original line, added to any group already there.
        originals[*first].Add(touched);
    }
}

std::uint64_t ZuvRecovery::LineHash(std::int64_t line) const {
    // The line's bytes without its line break.
    return ContentHash::Of(LineText(line, 1));
}

// The lines the range replaced, as noted when they changed, and the unchanged line on either
// side as the control holds it now.
std::uint64_t ZuvRecovery::Fingerprint(const ChangedLines::Range& range) const {
    LinesFingerprint fingerprint;
    const std::int64_t originalEnd = range.originalFirst + range.originalCount;
    // Collects the groups whose first original line lies in the range's original lines.
    for (auto group = originals.lower_bound(range.originalFirst);
         group != originals.end() && group->first < originalEnd; ++group) {
        fingerprint.Add(group->second);
    }
    const std::int64_t lines = edit.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    const std::int64_t after = range.currentFirst + range.currentCount;
    // The neighbours are read from the control now, with their current numbers, but keyed by
    // original ones. This way Fits, reading the control as read, hashes the same lines.
    if (range.currentFirst > 0) {
        fingerprint.Add(range.originalFirst - 1, LineHash(range.currentFirst - 1));
    } else {
        fingerprint.AddAbsent(range.originalFirst - 1);
    }
    if (after < lines) {
        fingerprint.Add(originalEnd, LineHash(after));
    } else {
        fingerprint.AddAbsent(originalEnd);
    }
    return fingerprint.Value();
}

// Back at the text saved or read, there is nothing to keep.
void ZuvRecovery::Write() {
    timer.stop();
    // An unmodified control needs no journal, so any journal left is removed.
    if (!edit.Modified()) {
        Drop();
        return;
    }
    if (folder.empty()) {
        return;
    }
    try {
        if (!journal) {
            journal = std::make_shared<RecoveryJournal>(RecoveryJournal::Claim(folder, path));
        }
        // The snapshot is taken on this thread; the lambda holds its own pointer to the journal,
        // so the journal lives through the write even if Drop resets it meanwhile.
        writer.Run([target = journal, record = Snapshot()] { target->Write(record); });
    } catch (const Exception& failure) {
        Failed(failure);
    }
}

JournalRecord ZuvRecovery::Snapshot() const {
    JournalRecord record;
    record.path = path;
    record.base = base;
    record.kanjiCode = static_cast<std::uint8_t>(kanjiCode);
    record.newlineType = static_cast<std::uint8_t>(newlineType);
    record.writtenNs = Now();
    if (!base) {
        const std::int64_t lines = edit.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
        record.hunks.push_back({0, 1, LineText(0, lines), std::nullopt});
        return record;
    }
    for (const ChangedLines::Range& range : changed.Ranges()) {
        record.hunks.push_back({range.originalFirst, range.originalCount,
                                LineText(range.currentFirst, range.currentCount),
                                Fingerprint(range)});
    }
    return record;
}

// The control's bytes of the lines, joined by their line breaks.
std::string ZuvRecovery::LineText(std::int64_t first, std::int64_t count) const {
    const std::int64_t lines = edit.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    const long from = edit.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                                         static_cast<unsigned long>(first));
    // The range ends just before the break that starts line first + count, or at the end of the
    // text when it reaches the last line.
    const long to = first + count < lines
                        ? edit.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                                             static_cast<unsigned long>(first + count)) -
                              1
                        : edit.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const auto* text = reinterpret_cast<const char*>(edit.SendScintilla(
        QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from));
    // The range pointer points into the control's buffer, so its bytes are copied before any edit
    // can move them.
    return std::string(text, static_cast<std::size_t>(to - from));
}

void ZuvRecovery::Drop() {
    timer.stop();
    try {
        // Waiting first means the removal cannot race a write still running.
        writer.Wait();
    } catch (const Exception&) { // the record goes anyway
    }
    if (!journal) {
        return;
    }
    try {
        journal->Remove();
    } catch (const Exception& failure) {
        Failed(failure);
    }
    // The pointer is cleared even when Remove failed, so the next Write claims a fresh journal.
    journal.reset();
}

void ZuvRecovery::Failed(const Exception& failure) {
    // The first failure sets failureTold, so later failures are not shown.
    if (!std::exchange(failureTold, true)) {
        tell(folder + ": " + failure.Message());
    }
}
