// The system calls of the file-writing code, each through one seam so that tests can make
// any of them fail at any moment. Every call but Close is retried when it returns EINTR.
#pragma once

#include <cstddef>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

enum class SystemCall : unsigned char {
    Open,
    OpenAnonymous,
    Read,
    Write,
    Fsync,
    Close,
    Fstat,
    Stat,
    Access,
    Fchown,
    Fchmod,
    Fallocate,
    Ftruncate,
    Link,
    Rename,
    Unlink,
    Mkdir,
    Lock,
    ReadFolder,
    Writeback,
    FileSizeLimit,
};

const char* SystemCallName(SystemCall call);

// Decides before each attempt of a call whether it fails.
class SystemCallFaults {
public:
    virtual ~SystemCallFaults() = default;
    // The errno to fail the attempt with, or 0 to make it; a read or write may lower length
    // (to 0 as well). path is the file or folder named, nullptr for a call on a descriptor.
    virtual int Before(SystemCall call, const char* path, std::size_t& length) = 0;
};

// Installs faults for its lifetime; not nested, one thread.
class ScopedSystemCallFaults {
public:
    explicit ScopedSystemCallFaults(SystemCallFaults& faults);
    ~ScopedSystemCallFaults();
    ScopedSystemCallFaults(const ScopedSystemCallFaults&) = delete;
    ScopedSystemCallFaults& operator=(const ScopedSystemCallFaults&) = delete;

private:
    SystemCallFaults* previous;
};

// Each returns what the system call returns, with errno set on failure.
namespace sys {

int Open(const char* path, int flags, mode_t mode = 0);
// A file without a name in folder (O_TMPFILE), for reading and writing.
int OpenAnonymous(const char* folder, mode_t mode);
// offset -1 reads or writes at the file position.
ssize_t Read(int fd, void* data, std::size_t length, off_t offset = -1);
ssize_t Write(int fd, const void* data, std::size_t length, off_t offset = -1);
int Fsync(int fd);
int Close(int fd);
int Fstat(int fd, struct stat* st);
int Stat(const char* path, struct stat* st);
// Whether the effective user may write the file.
int AccessWrite(const char* path);
int Fchown(int fd, uid_t owner, gid_t group);
int Fchmod(int fd, mode_t mode);
// Reserves length bytes from offset 0 without changing the file's size.
int Reserve(int fd, off_t length);
int Ftruncate(int fd, off_t length);
// Gives the file open on fd (anonymous ones too) the name path; never replaces a file.
int LinkDescriptor(int fd, const char* path);
int Link(const char* from, const char* to);
int Rename(const char* from, const char* to);
int Unlink(const char* path);
int Mkdir(const char* path, mode_t mode);
// Takes an exclusive lock on the file without waiting (flock); EWOULDBLOCK while another holds
// one. Closing the last descriptor of the file releases it.
int TryLock(int fd);
// The names in a folder, . and .. left out.
int ReadFolder(const char* path, std::vector<std::string>& names);
// Starts writing a range back to the disk; only a hint.
int StartWriteback(int fd, off_t offset, off_t length);
// The largest file this process may write (RLIMIT_FSIZE).
int FileSizeLimit(off_t& limit);

} // namespace sys
