// What a file was when the editor read or wrote it, to tell later whether another program has
// changed it since: size, modification and change times in nanoseconds, inode, device and a
// hash of the content for when the rest could mislead.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>

struct FileIdentity {
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0; // status change: moves when times are set back by hand
    std::uint64_t inode = 0;
    std::uint64_t device = 0;
    std::uint64_t contentHash = 0;
    std::int64_t takenNs = 0; // when this was taken, by the system's clock

    // Of the file open on fd, read from its start; nothing when it cannot be read.
    static std::optional<FileIdentity> Of(int fd);
    static std::optional<FileIdentity> OfPath(const std::string& path);
    // All but the hash, for a caller that hashes the bytes it reads or writes itself: taken
    // before the bytes are read, or after they are written, a change between shows.
    static std::optional<FileIdentity> WithoutHash(int fd);
    static std::optional<FileIdentity> WithoutHash(const std::string& path);

    bool operator==(const FileIdentity&) const = default;
};

enum class FileChange { None, Changed, Deleted };

// When a comparison reads the file to hash it.
enum class ContentCheck {
    WhenTimesCannotTell, // also when nothing moved but a change could hide in the times
    WhenStatusMoved,     // only when something of the file's status moved: never reads an
                         // untouched file, at the cost of a change in the same tick
};

// Whether the file at path is still the one known. The hash decides when the times or inode
// differ but the size does not (a file only touched, or written anew with the same text), and
// when a change could hide in the times' granularity; known is renewed when only they moved.
FileChange CompareWithDisk(const std::string& path, FileIdentity& known,
                           ContentCheck check = ContentCheck::WhenTimesCannotTell);
