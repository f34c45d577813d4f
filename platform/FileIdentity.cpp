/*
 * Records what a file is and tells later whether the file on disk is still that one. StatusNow
 * reads the clock before the status call, so takenNs is never later than the status it goes with;
 * Of adds a hash that HashOf builds by reading the whole file in 1 MiB blocks. CompareWithDisk
 * first uses a bare stat and decides on size, missing file or unmoved status without reading. Only
 * when the status moved, or the modification time lies too close to takenNs to trust, does it
 * reopen and hash the file through OfPath, and it renews known when just the status moved.
 */
#include "platform/FileIdentity.h"

#include "platform/ContentHash.h"
#include "platform/FileDescriptor.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <memory>

namespace {

constexpr std::size_t kBlock = std::size_t{1} << 20;
// The coarsest modification times of the file systems met (FAT keeps 2 s): a file changed so
// soon after its identity was taken may keep the same times.
constexpr std::int64_t kTimeGranularityNs = 2'000'000'000;

std::int64_t Nanoseconds(const timespec& time) {
    // tv_sec is widened to 64 bits before the multiplication, so a 32-bit time_t cannot overflow:
    // {5 s, 250 ns} gives 5'000'000'250.
    return std::int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec;
}

std::int64_t Now() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}

std::optional<std::uint64_t> HashOf(int fd) {
    const auto buffer = std::make_unique_for_overwrite<char[]>(kBlock);
    ContentHash hash;
    for (off_t offset = 0;;) {
        // Reads at an explicit offset that grows by what each read gave; a short read just goes
        // on, and only a read of 0 ends the loop.
        const ssize_t got = sys::Read(fd, buffer.get(), kBlock, offset);
        if (got < 0) {
            // Any failing read drops the whole identity rather than giving a hash of part of the
            // file.
            return std::nullopt;
        }
        if (got == 0) {
            return hash.Digest();
        }
        hash.Update({buffer.get(), static_cast<std::size_t>(got)});
        offset += got;
    }
}

FileIdentity StatPart(const struct stat& st) {
    FileIdentity identity;
    identity.size = st.st_size;
    identity.modifiedNs = Nanoseconds(st.st_mtim);
    identity.changedNs = Nanoseconds(st.st_ctim);
    identity.inode = st.st_ino;
    identity.device = st.st_dev;
    return identity;
}

// The clock is read first: a change in the same tick as the status then counts as one that
// could hide in the times.
template <class StatusCall> std::optional<FileIdentity> StatusNow(StatusCall status) {
    const std::int64_t taken = Now();
    struct stat st {};
    if (status(st) != 0) {
        return std::nullopt;
    }
    FileIdentity identity = StatPart(st);
    identity.takenNs = taken;
    return identity;
}

bool SameStat(const FileIdentity& a, const FileIdentity& b) {
    return a.size == b.size && a.modifiedNs == b.modifiedNs && a.changedNs == b.changedNs &&
           a.inode == b.inode && a.device == b.device;
}

} // namespace

std::optional<FileIdentity> FileIdentity::Of(int fd) {
    std::optional<FileIdentity> identity = WithoutHash(fd);
    // The hash is tried only when the status worked; either failure gives nothing.
    const std::optional<std::uint64_t> hash = identity ? HashOf(fd) : std::nullopt;
    if (!hash) {
        return std::nullopt;
    }
    identity->contentHash = *hash;
    return identity;
}

std::optional<FileIdentity> FileIdentity::OfPath(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting on a FIFO with no writer; O_NOCTTY keeps a terminal
    // from becoming the controlling one. The descriptor closes on return.
    const FileDescriptor file(sys::Open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY));
    return file.IsOpen() ? Of(file.Get()) : std::nullopt;
}

std::optional<FileIdentity> FileIdentity::WithoutHash(int fd) {
    return StatusNow([fd](struct stat& st) { return sys::Fstat(fd, &st); });
}

std::optional<FileIdentity> FileIdentity::WithoutHash(const std::string& path) {
    return StatusNow([&path](struct stat& st) { return sys::Stat(path.c_str(), &st); });
}

FileChange CompareWithDisk(const std::string& path, FileIdentity& known, ContentCheck check) {
    struct stat st {};
    if (sys::Stat(path.c_str(), &st) != 0) {
        // Another reason (no permission on the folder, say) tells nothing of the file.
        return errno == ENOENT ? FileChange::Deleted : FileChange::None;
    }
    // StatPart leaves takenNs and contentHash at 0, which is why SameStat, not ==, compares it
    // with known.
    const FileIdentity now = StatPart(st);
    if (now.size != known.size) {
        return FileChange::Changed;
    }
    // Taken at 100.0 s with a modification at 99.5 s: 99.5 > 98.0, so the file is hashed even
    // though nothing moved.
    const bool couldHide = check == ContentCheck::WhenTimesCannotTell &&
                           known.modifiedNs > known.takenNs - kTimeGranularityNs;
    if (SameStat(now, known) && !couldHide) {
        return FileChange::None;
    }
    const std::optional<FileIdentity> current = FileIdentity::OfPath(path);
    if (!current) {
        // A file that cannot be reopened or read now counts as unchanged.
        return FileChange::None;
    }
    if (current->size != known.size || current->contentHash != known.contentHash) {
        return FileChange::Changed;
    }
    // known gets the new takenNs too, so a file modified at 99.5 s is hashed again on each
    // comparison until one is taken after 101.5 s.
    known = *current;
    return FileChange::None;
}
