// Writes a file so that no failure and no kill at any moment loses its old content.
//
// The new content normally goes into an anonymous file in the target's folder (a named
// ".NAME.zuv-XXXXXX" where the file system has none), which is synced, given the old file's
// owner, group and permission bits and renamed over the target; a symlink's target is
// replaced, not the link. Where a rename would change what the file is (other hard links, an
// owner or group that cannot be kept, no file can be made in the folder) the content is kept
// until Commit and then written in place: the space is reserved first, and a complete copy
// of the old content, "NAME.zuv-backup", is put next to the file (or, where that folder is
// not writable, in ${XDG_STATE_HOME:-~/.local/state}/PROGRAM/) until the new content is
// synced; a failure puts the old content back. Every failure throws FileWriteError.
#pragma once

#include "platform/FileDescriptor.h"
#include "platform/FileWriteError.h"

#include <string>
#include <string_view>
#include <sys/types.h>

class SafeFileWriter {
public:
    // newFileMode: permission bits of a file that does not exist yet, less the umask.
    // removeStale false: the caller has called RemoveStaleTemps on the target's folder.
    // ownerAlone: the file is made 0600 whatever the umask or the old file's mode.
    explicit SafeFileWriter(const std::string& path, mode_t newFileMode = 0666,
                            bool removeStale = true, bool ownerAlone = false);
    // Drops an uncommitted write, removing whatever it made.
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Written at once when replacing; kept until Commit when writing in place.
    void Write(std::string_view data);
    // Puts the new content in place. After a failure the old content is in place, except
    // when only syncing the folder after the rename failed.
    void Commit();
    // Commit for a caller that saves many files and syncs their file system itself, once
    // after the last Write of them all and once after their commits: a replacement is renamed
    // without syncing it or its folder. A write in place syncs as Commit does.
    void CommitSyncedByCaller();

    // Removes the temporary files that killed saves left in folder, of every file at once:
    // for a caller that saves many files of a folder, instead of each writer looking.
    static void RemoveStaleTemps(const std::string& folder);
    // Whether name is that of a file a save puts beside the one it writes, a temporary file
    // or the copy of the old content, rather than a file of the user's.
    static bool IsSaveFileName(const std::string& name);

    // The whole content at once.
    static void WriteWhole(const std::string& path, std::string_view content,
                           mode_t newFileMode = 0666);
    // The same for a file that holds the user's text for the editor alone: 0600 always.
    static void WriteWholePrivate(const std::string& path, std::string_view content);
    // One policy for every write: short writes go on, a write of nothing is EIO.
    // offset -1 writes at the file position.
    static void WriteFully(int fd, std::string_view data, off_t offset = -1);

private:
    struct Backup {
        FileDescriptor file;
        std::string name;
    };

    bool OpenReplacement(mode_t newFileMode);
    void OpenInPlace();
    void CommitReplacement(bool sync);
    void CommitInPlace();
    void OverwriteInPlace();
    Backup MakeBackup(off_t size);
    void MakeBackupIn(const std::string& folder, off_t size, Backup& backup);
    void Restore(Backup& backup, off_t oldSize);
    void Abandon() noexcept;

    std::string target;
    FileDescriptor file;
    std::string tempName; // the replacement's name while it has one
    bool userAlone;
    bool inPlace = false;
    bool created = false; // the target did not exist before an in-place write
    bool done = false;
    off_t written = 0;
    std::string pending; // content of an in-place write
};
