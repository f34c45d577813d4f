#include "platform/SystemCalls.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

SystemCallFaults* installed = nullptr;

// One attempt: the installed faults decide first, then the call is made.
template <typename Call> auto Attempt(SystemCall call, std::size_t& length, Call make) {
    if (installed) {
        if (const int error = installed->Before(call, length)) {
            errno = error;
            return decltype(make(length))(-1);
        }
    }
    return make(length);
}

// Retries after EINTR: every call here is safe to repeat (Close is not made through this).
template <typename Call> auto Retrying(SystemCall call, std::size_t length, Call make) {
    for (;;) {
        std::size_t allowed = length;
        const auto result = Attempt(call, allowed, make);
        if (result >= 0 || errno != EINTR)
            return result;
    }
}

template <typename Call> int Retrying(SystemCall call, Call make) {
    return Retrying(call, 0, [&](std::size_t) { return make(); });
}

} // namespace

const char* SystemCallName(SystemCall call) {
    switch (call) {
    case SystemCall::Open:
        return "open";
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
    case SystemCall::Writeback:
        return "writeback";
    case SystemCall::FileSizeLimit:
        return "getrlimit";
    }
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
    return Retrying(SystemCall::Open, [&] { return ::open(path, flags | O_CLOEXEC, mode); });
}

ssize_t Read(int fd, void* data, std::size_t length, off_t offset) {
    return Retrying(SystemCall::Read, length, [&](std::size_t allowed) {
        return offset < 0 ? ::read(fd, data, allowed) : ::pread(fd, data, allowed, offset);
    });
}

ssize_t Write(int fd, const void* data, std::size_t length, off_t offset) {
    return Retrying(SystemCall::Write, length, [&](std::size_t allowed) {
        return offset < 0 ? ::write(fd, data, allowed) : ::pwrite(fd, data, allowed, offset);
    });
}

int Fsync(int fd) {
    return Retrying(SystemCall::Fsync, [&] { return ::fsync(fd); });
}

// Linux releases the descriptor even when close fails, so it is never retried.
int Close(int fd) {
    std::size_t none = 0;
    return Attempt(SystemCall::Close, none, [&](std::size_t) { return ::close(fd); });
}

int Fstat(int fd, struct stat* st) {
    return Retrying(SystemCall::Fstat, [&] { return ::fstat(fd, st); });
}

int Stat(const char* path, struct stat* st) {
    return Retrying(SystemCall::Stat, [&] { return ::stat(path, st); });
}

int AccessWrite(const char* path) {
    return Retrying(SystemCall::Access,
                    [&] { return ::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS); });
}

int Fchown(int fd, uid_t owner, gid_t group) {
    return Retrying(SystemCall::Fchown, [&] { return ::fchown(fd, owner, group); });
}

int Fchmod(int fd, mode_t mode) {
    return Retrying(SystemCall::Fchmod, [&] { return ::fchmod(fd, mode); });
}

int Reserve(int fd, off_t length) {
    return Retrying(SystemCall::Fallocate,
                    [&] { return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length); });
}

int Ftruncate(int fd, off_t length) {
    return Retrying(SystemCall::Ftruncate, [&] { return ::ftruncate(fd, length); });
}

int LinkDescriptor(int fd, const char* path) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return Retrying(SystemCall::Link, [&] {
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path, AT_SYMLINK_FOLLOW);
    });
}

int Link(const char* from, const char* to) {
    return Retrying(SystemCall::Link, [&] { return ::link(from, to); });
}

int Rename(const char* from, const char* to) {
    return Retrying(SystemCall::Rename, [&] { return ::rename(from, to); });
}

int Unlink(const char* path) {
    return Retrying(SystemCall::Unlink, [&] { return ::unlink(path); });
}

int Mkdir(const char* path, mode_t mode) {
    return Retrying(SystemCall::Mkdir, [&] { return ::mkdir(path, mode); });
}

int StartWriteback(int fd, off_t offset, off_t length) {
    return Retrying(SystemCall::Writeback,
                    [&] { return ::sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE); });
}

int FileSizeLimit(off_t& limit) {
    return Retrying(SystemCall::FileSizeLimit, [&] {
        rlimit current{};
        if (::getrlimit(RLIMIT_FSIZE, &current) != 0)
            return -1;
        limit = current.rlim_cur == RLIM_INFINITY ||
                        current.rlim_cur > static_cast<rlim_t>(std::numeric_limits<off_t>::max())
                    ? std::numeric_limits<off_t>::max()
                    : static_cast<off_t>(current.rlim_cur);
        return 0;
    });
}

} // namespace sys
