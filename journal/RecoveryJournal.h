// The recovery journals of documents with unsaved changes, in a folder of the user's alone
// (${XDG_STATE_HOME:-~/.local/state}/zuvedit/recovery/, 0700; each journal 0600). A journal is
// replaced whole, durably and atomically, so a crash at any moment leaves the previous record
// or the new one. Each journal has a lock that its editor holds while it uses it, so a second
// editor on the same file neither offers nor overwrites the first one's.
#pragma once

#include "journal/JournalRecord.h"
#include "platform/FileDescriptor.h"

#include <optional>
#include <string>
#include <vector>

class RecoveryJournal {
public:
    // A journal found for a document that no running editor holds.
    struct Found {
        std::string file;
        JournalRecord record;
    };

    // The folder, under the state folder; "" when there is no home folder.
    static std::string DefaultFolder();
    // The journals in folder for path ("" for new documents) that nobody holds, the most
    // recently written first; unreadable or broken ones are left out.
    static std::vector<Found> FindUnheld(const std::string& folder, const std::string& path);
    // The same for every file that no longer exists.
    static std::vector<Found> FindUnheldOfGoneFiles(const std::string& folder);
    static void LatestFirst(std::vector<Found>& found);
    // Takes a free journal for path: one that nobody holds and that holds no record, so one
    // kept aside stays as it is. Throws FileWriteError.
    static RecoveryJournal Claim(const std::string& folder, const std::string& path);
    // Takes over a journal found, to go on writing it; nothing when another editor took it
    // meanwhile.
    static std::optional<RecoveryJournal> Adopt(const Found& found);

    RecoveryJournal(RecoveryJournal&&) = default;
    RecoveryJournal& operator=(RecoveryJournal&&) = default;
    // The lock goes; the record stays for the next run.
    ~RecoveryJournal() = default;

    // Replaces the record. Throws FileWriteError; the previous record stays then.
    void Write(const JournalRecord& record);
    // Removes the record (saved, or discarded knowingly) and gives the journal up.
    void Remove();
    const std::string& File() const { return file; }

private:
    template <class Wanted>
    static std::vector<Found> Collect(const std::string& folder, const std::string& stem,
                                      Wanted wanted);

    RecoveryJournal(std::string journalFile, FileDescriptor heldLock)
        : file(std::move(journalFile)), lock(std::move(heldLock)) {}

    std::string file;
    FileDescriptor lock;
};
