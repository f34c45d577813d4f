// An open file descriptor, closed when it goes.
#pragma once

#include "platform/SystemCalls.h"

#include <utility>

class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor = -1) : fd(descriptor) {}
    ~FileDescriptor() {
        if (fd >= 0) {
            sys::Close(fd);
        }
    }
    FileDescriptor(FileDescriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        FileDescriptor old(std::exchange(fd, std::exchange(other.fd, -1)));
        return *this;
    }

    int Get() const { return fd; }
    bool IsOpen() const { return fd >= 0; }
    // Closes now, so that a failing close is seen; 0 or -1 with errno.
    int Close() { return sys::Close(std::exchange(fd, -1)); }

private:
    int fd;
};
