#include "platform/SafeFileWriter.h"

#include "platform/DeferredSignals.h"
#include "platform/FileNames.h"
#include "platform/StateFolder.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr std::size_t kBlock = std::size_t{1} << 20;
constexpr int kMaxSymlinkHops = 40;
constexpr int kMaxNameTries = 100;
constexpr std::size_t kSuffixLength = 6;
// What the copy of a file's old content is named: the file's name and this.
constexpr std::string_view kBackupSuffix = ".zuv-backup";
// Of the copy and of files written for the owner alone: they hold the user's text.
constexpr mode_t kCopyMode = 0600;

[[noreturn]] void Fail(int code) {
    throw FileWriteError(code);
}

void Check(int result) {
    if (result < 0) {
        Fail(errno);
    }
}

// A deferred signal stops a write at its next step, which then undoes what it did.
void ThrowIfInterrupted() {
    if (DeferredSignals::Pending()) {
        Fail(EINTR);
    }
}

std::string FolderOf(const std::string& path) {
    const std::string dir = ExtractFileDir(path);
    return dir.empty() ? "." : dir;
}

// Names of the temporary files beside a target: ".NAME.zuv-" and six random characters.
std::string TempPrefix(const std::string& target) {
    return "." + ExtractFileName(target) + ".zuv-";
}

// The file a write to path changes: symlinks are followed, even a dangling last one.
std::string ResolveSymlinks(std::string path) {
    for (int hop = 0; hop < kMaxSymlinkHops; ++hop) {
        std::error_code notALink;
        const std::filesystem::path link = std::filesystem::read_symlink(path, notALink);
        if (notALink) {
            return path;
        }
        const std::string dir = ExtractFileDir(path);
        if (link.is_absolute() || dir.empty()) {
            path = link.string();
        } else {
            path = (std::filesystem::path(dir) / link).string();
        }
    }
    return path;
}

mode_t CurrentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

std::string RandomSuffix() {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string suffix(kSuffixLength, ' ');
    for (char& c : suffix) {
        c = kLetters[pick(generator)];
    }
    return suffix;
}

// Gives each name in turn to attempt (0, or -1 with errno) until one is free; the name taken.
template <typename Name, typename Attempt> std::string TakeFreeName(Name name, Attempt attempt) {
    for (int i = 0; i < kMaxNameTries; ++i) {
        std::string candidate = name(i);
        if (attempt(candidate) == 0) {
            return candidate;
        }
        if (errno != EEXIST) {
            Fail(errno);
        }
    }
    Fail(EEXIST);
}

// A new file in folder: anonymous where the file system allows it, else named
// prefix + six random characters (the name goes to tempName). It is locked while open, so
// that a later save can tell a temporary file a kill left behind (nobody holds its lock)
// from one being written.
FileDescriptor NewFile(const std::string& folder, const std::string& prefix,
                       std::string& tempName) {
    FileDescriptor file(sys::OpenAnonymous(folder.c_str(), 0600));
    if (!file.IsOpen()) {
        tempName = TakeFreeName([&](int) { return JoinPath(folder, prefix + RandomSuffix()); },
                                [&](const std::string& candidate) {
                                    file = FileDescriptor(sys::Open(
                                        candidate.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600));
                                    return file.IsOpen() ? 0 : -1;
                                });
    }
    sys::TryLock(file.Get());
    return file;
}

// Whether name is one of the temporary files of a save: "." NAME ".zuv-" and six characters,
// or with an empty prefix, of any file's save. The copy of a hidden file's old content,
// ".NAME.zuv-backup", has the same shape and is never one.
bool IsTempName(const std::string& name, const std::string& prefix) {
    constexpr std::string_view kMark = ".zuv-";
    if (name.ends_with(kBackupSuffix)) {
        return false;
    }
    if (!prefix.empty()) {
        return name.starts_with(prefix) && name.size() == prefix.size() + kSuffixLength;
    }
    const std::size_t least = 2 + kMark.size() + kSuffixLength;
    return name.size() >= least && name[0] == '.' &&
           std::string_view{name}.substr(name.size() - kSuffixLength - kMark.size(),
                                         kMark.size()) == kMark;
}

// Removes the temporary files of earlier saves (of the target whose prefix is given, or of
// any file) that a kill left behind: those whose lock nobody holds.
void RemoveStaleTempsIn(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> names;
    if (sys::ReadFolder(folder.c_str(), names) != 0) {
        return;
    }
    for (const std::string& name : names) {
        if (!IsTempName(name, prefix)) {
            continue;
        }
        const std::string path = JoinPath(folder, name);
        const FileDescriptor stale(sys::Open(path.c_str(), O_RDONLY | O_NOFOLLOW));
        if (stale.IsOpen() && sys::TryLock(stale.Get()) == 0) {
            sys::Unlink(path.c_str());
        }
    }
}

// Gives a new file a name: an anonymous one is linked in, a named one gets a second link
// and loses its temporary name.
std::string Publish(FileDescriptor& file, std::string& tempName,
                    const std::function<std::string(int)>& name) {
    const std::string published = TakeFreeName(name, [&](const std::string& candidate) {
        return tempName.empty() ? sys::LinkDescriptor(file.Get(), candidate.c_str())
                                : sys::Link(tempName.c_str(), candidate.c_str());
    });
    if (!tempName.empty()) {
        if (sys::Unlink(tempName.c_str()) != 0) {
            const int error = errno;
            sys::Unlink(published.c_str());
            Fail(error);
        }
        tempName.clear();
    }
    return published;
}

// Gives the new file the original's owner, group and permission bits; false when the
// owner or group cannot be kept.
bool CopyIdentity(int fd, const struct stat* original, mode_t newFileMode) {
    if (!original) {
        return sys::Fchmod(fd, newFileMode & ~CurrentUmask()) == 0;
    }
    struct stat created {};
    if (sys::Fstat(fd, &created) != 0) {
        return false;
    }
    if ((created.st_uid != original->st_uid || created.st_gid != original->st_gid) &&
        sys::Fchown(fd, original->st_uid, original->st_gid) != 0) {
        return false;
    }
    return sys::Fchmod(fd, original->st_mode & 07777) == 0;
}

void SyncFolder(const std::string& folder) {
    FileDescriptor dir(sys::Open(folder.c_str(), O_RDONLY | O_DIRECTORY));
    if (!dir.IsOpen()) {
        Fail(errno);
    }
    Check(sys::Fsync(dir.Get()));
}

// Copies the first length bytes of one file to the other, at the same offsets.
void CopyRange(int from, int to, off_t length) {
    const auto buffer = std::make_unique_for_overwrite<char[]>(kBlock);
    for (off_t done = 0; done < length;) {
        const std::size_t want =
            static_cast<std::size_t>(std::min(length - done, static_cast<off_t>(kBlock)));
        const ssize_t got = sys::Read(from, buffer.get(), want, done);
        if (got < 0) {
            Fail(errno);
        }
        if (got == 0) {
            Fail(EIO); // the file shrank meanwhile
        }
        SafeFileWriter::WriteFully(to, {buffer.get(), static_cast<std::size_t>(got)}, done);
        done += got;
    }
}

} // namespace

SafeFileWriter::SafeFileWriter(const std::string& path, mode_t newFileMode, bool removeStale,
                               bool ownerAlone)
    : target(ResolveSymlinks(path)), userAlone(ownerAlone) {
    if (removeStale) {
        RemoveStaleTempsIn(FolderOf(target), TempPrefix(target));
    }
    if (!OpenReplacement(newFileMode)) {
        OpenInPlace();
    }
}

SafeFileWriter::~SafeFileWriter() {
    Abandon();
}

// A rename keeps what the file is only for a regular file with one link that we may write
// and whose owner and group the new file can take over.
bool SafeFileWriter::OpenReplacement(mode_t newFileMode) {
    struct stat original {};
    const bool exists = sys::Stat(target.c_str(), &original) == 0;
    if (!exists && errno != ENOENT) {
        return false;
    }
    if (exists && (!S_ISREG(original.st_mode) || original.st_nlink > 1 ||
                   sys::AccessWrite(target.c_str()) != 0)) {
        return false;
    }
    std::string temp;
    FileDescriptor replacement;
    try {
        replacement = NewFile(FolderOf(target), TempPrefix(target), temp);
    } catch (const FileWriteError&) {
        return false;
    }
    const bool identityTaken =
        userAlone ? sys::Fchmod(replacement.Get(), kCopyMode) == 0
                  : CopyIdentity(replacement.Get(), exists ? &original : nullptr, newFileMode);
    if (!identityTaken) {
        if (!temp.empty()) {
            sys::Unlink(temp.c_str());
        }
        return false;
    }
    file = std::move(replacement);
    tempName = std::move(temp);
    return true;
}

void SafeFileWriter::OpenInPlace() {
    inPlace = true;
    file = FileDescriptor(sys::Open(target.c_str(), O_RDWR));
    if (!file.IsOpen() && errno == ENOENT) {
        file = FileDescriptor(sys::Open(target.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666));
        created = file.IsOpen();
    }
    if (!file.IsOpen()) {
        Fail(errno);
    }
    if (userAlone) {
        Check(sys::Fchmod(file.Get(), kCopyMode));
    }
}

void SafeFileWriter::Write(std::string_view data) {
    if (inPlace) {
        pending.append(data);
        return;
    }
    ThrowIfInterrupted();
    WriteFully(file.Get(), data);
    // puts the block on disk while the rest is made, so the final fsync has less to wait for
    sys::StartWriteback(file.Get(), written, static_cast<off_t>(data.size()));
    written += static_cast<off_t>(data.size());
}

void SafeFileWriter::Commit() {
    if (inPlace) {
        CommitInPlace();
    } else {
        CommitReplacement(true);
    }
}

void SafeFileWriter::CommitSyncedByCaller() {
    if (inPlace) {
        CommitInPlace();
    } else {
        CommitReplacement(false);
    }
}

void SafeFileWriter::CommitReplacement(bool sync) {
    ThrowIfInterrupted();
    if (sync) {
        Check(sys::Fsync(file.Get()));
    }
    if (tempName.empty()) {
        std::string anonymous;
        const std::string prefix = JoinPath(FolderOf(target), TempPrefix(target));
        tempName = Publish(file, anonymous, [&](int) { return prefix + RandomSuffix(); });
    }
    ThrowIfInterrupted();
    // The old file is freed when the last reference goes; a rename that drops it does so
    // holding the folder's lock, and freeing waits for the disk where freed blocks are
    // discarded at once (mount -o discard), so every other rename in the folder would wait
    // too. Held here, it is freed at this close, outside the lock. Only a hint: it may fail.
    const FileDescriptor old(sys::Open(target.c_str(), O_PATH | O_NOFOLLOW));
    Check(sys::Rename(tempName.c_str(), target.c_str()));
    tempName.clear();
    done = true;
    Check(file.Close()); // held so far: its lock keeps other saves off the named file
    if (sync) {
        SyncFolder(FolderOf(target));
    }
}

void SafeFileWriter::CommitInPlace() {
    ThrowIfInterrupted();
    struct stat st {};
    Check(sys::Fstat(file.Get(), &st));
    if (!S_ISREG(st.st_mode)) { // a device or a pipe: nothing to keep or reserve
        WriteFully(file.Get(), pending);
        if (sys::Fsync(file.Get()) != 0 && errno != EINVAL) {
            Fail(errno);
        }
        done = true;
        return;
    }
    const off_t oldSize = st.st_size;
    const auto newSize = static_cast<off_t>(pending.size());
    off_t limit = 0;
    Check(sys::FileSizeLimit(limit));
    if (newSize > limit) {
        Fail(EFBIG);
    }
    if (newSize > 0) {
        Check(sys::Reserve(file.Get(), newSize));
    }
    if (created) {
        OverwriteInPlace();
        done = true;
        return;
    }
    Backup backup;
    try {
        backup = MakeBackup(oldSize);
    } catch (...) {
        sys::Ftruncate(file.Get(), oldSize); // gives the reserved space back
        throw;
    }
    try {
        OverwriteInPlace();
    } catch (...) {
        Restore(backup, oldSize);
        throw;
    }
    done = true;
    sys::Unlink(backup.name.c_str());
}

void SafeFileWriter::OverwriteInPlace() {
    const std::string_view content = pending;
    for (std::size_t offset = 0; offset < content.size(); offset += kBlock) {
        ThrowIfInterrupted();
        WriteFully(file.Get(), content.substr(offset, kBlock), static_cast<off_t>(offset));
    }
    Check(sys::Ftruncate(file.Get(), static_cast<off_t>(content.size())));
    Check(sys::Fsync(file.Get()));
}

// Next to the file where its folder allows it, else in the state folder.
SafeFileWriter::Backup SafeFileWriter::MakeBackup(off_t size) {
    Backup backup;
    int error = 0;
    for (const std::string& folder : {FolderOf(target), StateFolder()}) {
        if (folder.empty()) {
            continue;
        }
        try {
            MakeBackupIn(folder, size, backup);
            return backup;
        } catch (const FileWriteError& failure) {
            error = failure.Code();
        }
    }
    Fail(error);
}

// A complete, synced copy that bears its name only once it is whole.
void SafeFileWriter::MakeBackupIn(const std::string& folder, off_t size, Backup& backup) {
    if (folder != FolderOf(target)) {
        MakePrivateFolders(folder);
    }
    std::string temp;
    FileDescriptor copy = NewFile(folder, TempPrefix(target), temp);
    std::string name;
    try {
        Check(sys::Fchmod(copy.Get(), kCopyMode)); // made less the umask
        CopyRange(file.Get(), copy.Get(), size);
        Check(sys::Fsync(copy.Get()));
        const std::string base =
            JoinPath(folder, ExtractFileName(target) + std::string(kBackupSuffix));
        name = Publish(copy, temp,
                       [&](int i) { return i == 0 ? base : base + "-" + std::to_string(i + 1); });
        SyncFolder(folder);
    } catch (...) {
        if (!temp.empty()) {
            sys::Unlink(temp.c_str());
        }
        if (!name.empty()) {
            sys::Unlink(name.c_str());
        }
        throw;
    }
    backup.file = std::move(copy);
    backup.name = std::move(name);
}

// Puts the old content back after a failed write; the copy stays where that fails too.
void SafeFileWriter::Restore(Backup& backup, off_t oldSize) {
    try {
        CopyRange(backup.file.Get(), file.Get(), oldSize);
        Check(sys::Ftruncate(file.Get(), oldSize));
        Check(sys::Fsync(file.Get()));
    } catch (...) {
        return;
    }
    sys::Unlink(backup.name.c_str());
}

void SafeFileWriter::Abandon() noexcept {
    if (done) {
        return;
    }
    done = true;
    if (!tempName.empty()) {
        sys::Unlink(tempName.c_str());
    }
    if (created) {
        sys::Unlink(target.c_str());
    }
    file = FileDescriptor();
}

void SafeFileWriter::RemoveStaleTemps(const std::string& folder) {
    RemoveStaleTempsIn(folder.empty() ? "." : folder, {});
}

bool SafeFileWriter::IsSaveFileName(const std::string& name) {
    return name.ends_with(kBackupSuffix) || IsTempName(name, {});
}

void SafeFileWriter::WriteWhole(const std::string& path, std::string_view content,
                                mode_t newFileMode) {
    SafeFileWriter writer(path, newFileMode);
    writer.Write(content);
    writer.Commit();
}

void SafeFileWriter::WriteWholePrivate(const std::string& path, std::string_view content) {
    SafeFileWriter writer(path, kCopyMode, true, true);
    writer.Write(content);
    writer.Commit();
}

void SafeFileWriter::WriteFully(int fd, std::string_view data, off_t offset) {
    while (!data.empty()) {
        const ssize_t put = sys::Write(fd, data.data(), data.size(), offset);
        if (put < 0) {
            Fail(errno);
        }
        if (put == 0) {
            Fail(EIO);
        }
        data.remove_prefix(static_cast<std::size_t>(put));
        if (offset >= 0) {
            offset += put;
        }
    }
}
