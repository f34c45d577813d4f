// Keeps the recovery journal of the document while it has unsaved changes: the edits are
// recorded from the edit control's notifications as they come (a few operations each, whatever
// the document's size), and the journal is written at most a second after the first edit not
// yet in it, on a thread of its own, so a crash loses at most the last seconds of typing.
#pragma once

#include "codec/Codes.h"
#include "journal/ChangedLines.h"
#include "journal/RecoveryJournal.h"
#include "platform/AnsiString.h"
#include "platform/BackgroundTask.h"
#include "platform/FileIdentity.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class Exception;
class TScintillaEdit;

class ZuvRecovery {
public:
    // tell: shows why the journal cannot be written; called once a run.
    ZuvRecovery(TScintillaEdit& edit, std::function<void(const AnsiString& reason)> tell);
    ~ZuvRecovery();
    ZuvRecovery(const ZuvRecovery&) = delete;
    ZuvRecovery& operator=(const ZuvRecovery&) = delete;

    // The control now holds the file at path (empty: a new document) as identity gives it,
    // unchanged, in these codes. The journal of the document before goes: it was saved or
    // knowingly discarded.
    void Reset(const AnsiString& path, const std::optional<FileIdentity>& identity,
               KanjiCode kanjiCode, NewlineType newlineType);
    // The changes were discarded knowingly: the journal goes.
    void Discard();

    // Journals an earlier run left for path, the latest first, but for those kept aside; for ""
    // those of new documents and of files that are gone since.
    std::vector<RecoveryJournal::Found> Left(const AnsiString& path) const;
    // The user chose not to restore found: it stays as it is and is not offered again this run.
    void KeepAside(const RecoveryJournal::Found& found) { keptAside.insert(found.file); }
    // Whether each of record's changes still fits the document as read, which the control
    // holds: the file is as it was, or the lines each change replaced and their neighbours are.
    bool Fits(const JournalRecord& record) const;
    // Applies found's changes to the document as read, which the control holds, and goes on
    // writing its journal.
    void Restore(const RecoveryJournal::Found& found);
    // For changes that fit no file: the control holds them as a new document, each after a
    // line telling where it was, and found gives way to that document's journal once it is
    // written (found stays when it cannot be).
    void RestoreAside(const RecoveryJournal::Found& found);

    // Writes what is not yet in the journal now; waits for the write.
    void Flush();
    const std::string& Folder() const { return folder; }

private:
    void Recorded(int position, int type, int length, int linesAdded);
    void NoteOriginals(int position, int length);
    std::uint64_t LineHash(std::int64_t line) const;
    std::uint64_t Fingerprint(const ChangedLines::Range& range) const;
    void Write();
    JournalRecord Snapshot() const;
    std::string LineText(std::int64_t first, std::int64_t count) const;
    void Drop();
    void Failed(const Exception& failure);

    TScintillaEdit& edit;
    std::function<void(const AnsiString&)> tell;
    std::string folder;
    AnsiString path;
    std::optional<FileIdentity> base;
    KanjiCode kanjiCode = KanjiCode::SJIS;
    NewlineType newlineType = NewlineType::CR_LF;
    ChangedLines changed;
    // What the lines of the document as read were, before edits changed them: for each group
    // of lines an edit was the first to touch, by the first of them, the sum of their parts.
    std::map<std::int64_t, LinesFingerprint> originals;
    std::shared_ptr<RecoveryJournal> journal; // shared with the write in progress
    std::set<std::string> keptAside;
    bool failureTold = false;
    QObject context; // the connections' and the timer's receiver
    QTimer timer;
    BackgroundTask writer; // last: waited for first when this goes
};
