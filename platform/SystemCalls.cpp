/*
 * Wraps each system call that the file-writing code uses. Before every attempt, an installed
 * SystemCallFaults object, held in one file-level pointer, may fail the call with an errno or
 * shorten a read or write. Attempt makes one try, and Retrying repeats it while it fails with
 * EINTR. Every sys function passes its call as a lambda through Retrying, except Close, which uses
 * Attempt alone. ScopedSystemCallFaults installs that pointer and puts back the earlier one.
 */
#include "platform/SystemCalls.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// While this is null, Attempt makes the call with no check.
SystemCallFaults* installed = nullptr;

// One attempt: the installed faults decide first, then the call is made.
template <typename Call>
auto Attempt(SystemCall call, const char* path, std::size_t& length, Call make) {
    // An injected fault returns -1 in the call's own return type (int or ssize_t) with errno set,
    // as a failing system call would.
    if (installed) {
        if (const int error = installed->Before(call, path, length)) {
            errno = error;
            return static_cast<decltype(make(length))>(-1);
        }
    }
    return make(length);
}

// Retries after EINTR: every call here is safe to repeat (Close is not made through this).
template <typename Call>
auto Retrying(SystemCall call, const char* path, std::size_t length, Call make) {
    for (;;) {
        // allowed is reset to the full length before each try, so a fault that shortened one
        // attempt does not carry over into the retry.
        std::size_t allowed = length;
        const auto result = Attempt(call, path, allowed, make);
        // Any result of zero or more is returned as it is, including a short read or write. Only
        // EINTR causes another attempt.
        if (result >= 0 || errno != EINTR) {
            return result;
        }
    }
}

// Overload for calls without a length: the lambda ignores the length it is given.
template <typename Call> int Retrying(SystemCall call, const char* path, Call make) {
    return Retrying(call, path, 0, [&](std::size_t) { return make(); });
}

} // namespace

const char* SystemCallName(SystemCall call) {
    switch (call) {
    case SystemCall::Open:
        return "open";
    case SystemCall::OpenAnonymous:
        return "open-anonymous";
    case SystemCall::Read:
        return "read";
    case SystemCall::Write:
        return "write";
    case SystemCall::Fsync:
        return "fsync";
    case SystemCall::Close:
        return "close";
    case SystemCall::Fstat:
        return "fstat";
    case SystemCall::Stat:
        return "stat";
    case SystemCall::Access:
        return "access";
    case SystemCall::Fchown:
        return "fchown";
    case SystemCall::Fchmod:
        return "fchmod";
    case SystemCall::Fallocate:
        return "fallocate";
    case SystemCall::Ftruncate:
        return "ftruncate";
    case SystemCall::Link:
        return "link";
    case SystemCall::Rename:
        return "rename";
    case SystemCall::Unlink:
        return "unlink";
    case SystemCall::Mkdir:
        return "mkdir";
    case SystemCall::Lock:
        return "flock";
    case SystemCall::ReadFolder:
        return "readdir";
    case SystemCall::Writeback:
        return "writeback";
    case SystemCall::FileSizeLimit:
        return "getrlimit";
    }
    // Reached only for a value outside the enumerators, since every case returns.
    return "?";
}

ScopedSystemCallFaults::ScopedSystemCallFaults(SystemCallFaults& faults) : previous(installed) {
    installed = &faults;
}

ScopedSystemCallFaults::~ScopedSystemCallFaults() {
    installed = previous;
}

namespace sys {

int Open(const char* path, int flags, mode_t mode) {
    // O_CLOEXEC is added to every open, so no descriptor is inherited by a program that this
    // process executes.
    return Retrying(SystemCall::Open, path, [&] { return ::open(path, flags | O_CLOEXEC, mode); });
}

// O_TMPFILE needs O_RDWR or O_WRONLY. The file has no name until something like LinkDescriptor
// links it.
int OpenAnonymous(const char* folder, mode_t mode) {
    return Retrying(SystemCall::OpenAnonymous, folder,
                    [&] { return ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, mode); });
}

ssize_t Read(int fd, void* data, std::size_t length, off_t offset) {
    return Retrying(SystemCall::Read, nullptr, length, [&](std::size_t allowed) {
        // A negative offset reads at the current position. pread leaves that position unchanged.
        return offset < 0 ? ::read(fd, data, allowed) : ::pread(fd, data, allowed, offset);
    });
}

ssize_t Write(int fd, const void* data, std::size_t length, off_t offset) {
    return Retrying(SystemCall::Write, nullptr, length, [&](std::size_t allowed) {
        return offset < 0 ? ::write(fd, data, allowed) : ::pwrite(fd, data, allowed, offset);
    });
}

int Fsync(int fd) {
    return Retrying(SystemCall::Fsync, nullptr, [&] { return ::fsync(fd); });
}

// Linux releases the descriptor even when close fails, so it is never retried; EINTR
// loses nothing.
int Close(int fd) {
    std::size_t none = 0;
    const int result =
        Attempt(SystemCall::Close, nullptr, none, [&](std::size_t) { return ::close(fd); });
    // EINTR is reported as success because the descriptor is already released. Retrying could
    // close a number that has been reused since.
    return result != 0 && errno == EINTR ? 0 : result;
}

int Fstat(int fd, struct stat* st) {
    return Retrying(SystemCall::Fstat, nullptr, [&] { return ::fstat(fd, st); });
}

int Stat(const char* path, struct stat* st) {
    return Retrying(SystemCall::Stat, path, [&] { return ::stat(path, st); });
}

int AccessWrite(const char* path) {
    // AT_EACCESS checks with the effective user and group, as open does, not the real ones.
    return Retrying(SystemCall::Access, path,
                    [&] { return ::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS); });
}

int Fchown(int fd, uid_t owner, gid_t group) {
    return Retrying(SystemCall::Fchown, nullptr, [&] { return ::fchown(fd, owner, group); });
}

int Fchmod(int fd, mode_t mode) {
    return Retrying(SystemCall::Fchmod, nullptr, [&] { return ::fchmod(fd, mode); });
}

int Reserve(int fd, off_t length) {
    return Retrying(SystemCall::Fallocate, nullptr,
                    [&] { return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length); });
}

int Ftruncate(int fd, off_t length) {
    return Retrying(SystemCall::Ftruncate, nullptr, [&] { return ::ftruncate(fd, length); });
}

int LinkDescriptor(int fd, const char* path) {
    // Linking the /proc/self/fd entry with AT_SYMLINK_FOLLOW names the open file itself, which
    // works even for an O_TMPFILE file that has no path. linkat fails with EEXIST instead of
    // replacing an existing file.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return Retrying(SystemCall::Link, path, [&] {
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path, AT_SYMLINK_FOLLOW);
    });
}

int Link(const char* from, const char* to) {
    return Retrying(SystemCall::Link, to, [&] { return ::link(from, to); });
}

int Rename(const char* from, const char* to) {
    return Retrying(SystemCall::Rename, to, [&] { return ::rename(from, to); });
}

int Unlink(const char* path) {
    return Retrying(SystemCall::Unlink, path, [&] { return ::unlink(path); });
}

int Mkdir(const char* path, mode_t mode) {
    return Retrying(SystemCall::Mkdir, path, [&] { return ::mkdir(path, mode); });
}

int TryLock(int fd) {
    return Retrying(SystemCall::Lock, nullptr, [&] { return ::flock(fd, LOCK_EX | LOCK_NB); });
}

int ReadFolder(const char* path, std::vector<std::string>& names) {
    return Retrying(SystemCall::ReadFolder, path, [&] {
        // Cleared on each attempt, so a retry after EINTR does not add the same names twice. The
        // unique_ptr closes the folder on every return.
        names.clear();
        const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path), ::closedir);
        if (!dir) {
            return -1;
        }
        // readdir returns null both at the end and on error, so errno is cleared first to tell the
        // two apart.
        errno = 0;
        while (const dirent* entry = ::readdir(dir.get())) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..") {
                names.emplace_back(name);
            }
        }
        return errno == 0 ? 0 : -1;
    });
}

int StartWriteback(int fd, off_t offset, off_t length) {
    return Retrying(SystemCall::Writeback, nullptr,
                    [&] { return ::sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE); });
}

int FileSizeLimit(off_t& limit) {
    return Retrying(SystemCall::FileSizeLimit, nullptr, [&] {
        rlimit current{};
        if (::getrlimit(RLIMIT_FSIZE, &current) != 0) {
            return -1;
        }
        // A limit that is unlimited or too large for off_t is clamped to off_t's maximum.
        limit = current.rlim_cur == RLIM_INFINITY ||
                        current.rlim_cur > static_cast<rlim_t>(std::numeric_limits<off_t>::max())
                    ? std::numeric_limits<off_t>::max()
                    : static_cast<off_t>(current.rlim_cur);
        return 0;
    });
}

} // namespace sys
