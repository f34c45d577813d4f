/*
 * Keeps journal files in a folder under names made by Stem, a slot number and ".journal", each
 * with a ".lock" file beside it that TakeLock locks without waiting. Collect lists the folder,
 * skips journals whose lock another process holds, parses the rest and keeps those its filter
 * wants, latest first; the lock taken for that test is not kept, so Adopt takes it again. Claim
 * picks the first slot whose lock it gets and whose journal file does not exist yet; Write and
 * Remove then work on the journal it holds.
 */
#include "journal/RecoveryJournal.h"

#include "platform/ContentHash.h"
#include "platform/FileNames.h"
#include "platform/FileWriteError.h"
#include "platform/SafeFileWriter.h"
#include "platform/StateFolder.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <fcntl.h>
#include <memory>

namespace {

constexpr std::string_view kSuffix = ".journal";
constexpr std::string_view kLockSuffix = ".lock";
// Claim tries slots 1 up to this before giving up with EEXIST.
constexpr int kMaxSlots = 1000;

// Journals of a file are named after a hash of its path, those of new documents "new"; a
// number tells apart those of several editors or runs.
constexpr char kFileStem[] = "file-";

// Example: a path hashing to 0x1f gives "file-000000000000001f-", so its journals are
// "file-000000000000001f-1.journal" and on; different paths may share a stem.
std::string Stem(const std::string& path) {
    if (path.empty()) {
        return "new-";
    }
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016" PRIx64, ContentHash::Of(path));
    return std::string(kFileStem) + hash + "-";
}

// The lock of a journal, held when this gives it; a lock file removed by its holder meanwhile
// is not taken, as the next one to come makes a new one.
std::optional<FileDescriptor> TakeLock(const std::string& journal) {
    const std::string name = journal + std::string(kLockSuffix);
    // O_CREAT makes the lock file when missing and O_NOFOLLOW refuses a symbolic link in its
    // place; an open that fails throws rather than counting as held.
    FileDescriptor lock(sys::Open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW, 0600));
    if (!lock.IsOpen()) {
        throw FileWriteError(errno);
    }
    if (sys::TryLock(lock.Get()) != 0) {
        return std::nullopt;
    }
    struct stat held {};
    struct stat named {};
    // The open file must still be the one the name points to: if Remove unlinked it after the
    // open, Stat fails or finds another inode, and the lock would guard nothing.
    if (sys::Fstat(lock.Get(), &held) != 0 || sys::Stat(name.c_str(), &named) != 0 ||
        held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
        return std::nullopt;
    }
    return lock;
}

std::optional<std::string> ReadWhole(const std::string& name) {
    const FileDescriptor file(sys::Open(name.c_str(), O_RDONLY | O_NOFOLLOW));
    if (!file.IsOpen()) {
        return std::nullopt;
    }
    std::string content;
    char buffer[65536];
    // Reads until a read returns nothing; a failed read gives nothing rather than a partial
    // record.
    for (;;) {
        const ssize_t got = sys::Read(file.Get(), buffer, sizeof buffer);
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            return content;
        }
        content.append(buffer, static_cast<std::size_t>(got));
    }
}

bool Exists(const std::string& name) {
    struct stat st {};
    return sys::Stat(name.c_str(), &st) == 0;
}

} // namespace

std::string RecoveryJournal::DefaultFolder() {
    const std::string state = StateFolder();
    // An empty state folder is passed on as is, so callers can tell there is nowhere to keep
    // journals.
    return state.empty() ? state : state + "/recovery";
}

std::vector<RecoveryJournal::Found> RecoveryJournal::FindUnheld(const std::string& folder,
                                                                const std::string& path) {
    // Comparing the stored path keeps out journals of another path that shares the stem.
    return Collect(folder, Stem(path),
                   [&path](const JournalRecord& record) { return record.path == path; });
}

std::vector<RecoveryJournal::Found>
RecoveryJournal::FindUnheldOfGoneFiles(const std::string& folder) {
    // kFileStem leaves out journals of new documents; only ENOENT counts as gone, so a file that
    // is merely unreadable keeps its journals out.
    return Collect(folder, kFileStem, [](const JournalRecord& record) {
        struct stat st {};
        return !record.path.empty() && sys::Stat(record.path.c_str(), &st) != 0 && errno == ENOENT;
    });
}

void RecoveryJournal::LatestFirst(std::vector<Found>& found) {
    // stable_sort keeps the folder's order among equal times.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.record.writtenNs > b.record.writtenNs;
    });
}

// The journals named from stem on that nobody holds and whose record is wanted.
template <class Wanted>
std::vector<RecoveryJournal::Found>
RecoveryJournal::Collect(const std::string& folder, const std::string& stem, Wanted wanted) {
    std::vector<std::string> names;
    if (sys::ReadFolder(folder.c_str(), names) != 0) {
        return {};
    }
    std::vector<Found> found;
    for (const std::string& name : names) {
        if (!name.starts_with(stem) || !name.ends_with(kSuffix)) {
            continue;
        }
        const std::string journal = JoinPath(folder, name);
        if (!TakeLock(journal)) { // held by a running editor
            continue;
        }
        const std::optional<std::string> stored = ReadWhole(journal);
        // A journal that cannot be read or fails its hash check is skipped, not reported.
        std::optional<JournalRecord> record = stored ? ParseJournal(*stored) : std::nullopt;
        if (record && wanted(*record)) {
            found.push_back({journal, std::move(*record)});
        }
    }
    LatestFirst(found);
    return found;
}

RecoveryJournal RecoveryJournal::Claim(const std::string& folder, const std::string& path) {
    MakePrivateFolders(folder);
    const std::string stem = Stem(path);
    for (int slot = 1; slot <= kMaxSlots; ++slot) {
        const std::string journal =
            JoinPath(folder, stem + std::to_string(slot) + std::string(kSuffix));
        std::optional<FileDescriptor> lock = TakeLock(journal);
        // A journal file already in the slot holds a record from an earlier run; it is left alone
        // and the next slot is tried.
        if (lock && !Exists(journal)) {
            return RecoveryJournal(journal, std::move(*lock));
        }
    }
    throw FileWriteError(EEXIST);
}

std::optional<RecoveryJournal> RecoveryJournal::Adopt(const Found& found) {
    // Another editor may have taken the lock since Collect let it go.
    std::optional<FileDescriptor> lock = TakeLock(found.file);
    if (!lock) {
        return std::nullopt;
    }
    return RecoveryJournal(found.file, std::move(*lock));
}

void RecoveryJournal::Write(const JournalRecord& record) {
    SafeFileWriter::WriteWholePrivate(file, SerializeJournal(record));
}

// The lock file goes while still held: one who opened it meanwhile sees it is gone.
void RecoveryJournal::Remove() {
    // The journal goes first, so a failure throws with the lock still held and its file still
    // there.
    if (sys::Unlink(file.c_str()) != 0 && errno != ENOENT) {
        throw FileWriteError(errno);
    }
    sys::Unlink((file + std::string(kLockSuffix)).c_str());
    // Replacing the descriptor gives up the lock; the object keeps its file name.
    lock = FileDescriptor();
}
