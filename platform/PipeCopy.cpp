#include "platform/PipeCopy.h"

#include <cerrno>
#include <memory>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBlock = std::size_t{1} << 20;
// How often a copy waiting for the pipe looks whether it was cancelled.
constexpr int kPollMs = 50;

} // namespace

PipeCopy::PipeCopy(int pipe, std::size_t limit)
    : source(pipe), most(limit), copy(::memfd_create("pipe", MFD_CLOEXEC)) {
    if (!copy.IsOpen()) {
        error = errno;
        finished = true;
        return;
    }
    thread = std::thread([this] { Run(); });
}

PipeCopy::~PipeCopy() {
    Cancel();
    if (thread.joinable()) {
        thread.join();
    }
}

void PipeCopy::Wait() {
    if (thread.joinable()) {
        thread.join();
    }
}

FileDescriptor PipeCopy::TakeCopy() {
    Wait();
    if (error == 0 && ::lseek(copy.Get(), 0, SEEK_SET) != 0) {
        error = errno;
    }
    return std::move(copy);
}

void PipeCopy::Run() {
    const std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(kBlock);
    while (!stopping && CopyOnce(buffer.get(), kBlock)) {
    }
    finished = true;
}

// Waits a moment for the pipe and copies what it has; false once the copy has ended. Until a
// writer comes the pipe tells nothing, and it tells of a hang-up once the last one has gone.
bool PipeCopy::CopyOnce(char* buffer, std::size_t size) {
    pollfd ready{source, POLLIN, 0};
    const int polled = ::poll(&ready, 1, kPollMs);
    if (polled <= 0) {
        error = polled < 0 && errno != EINTR ? errno : 0;
        return error == 0;
    }
    const ssize_t got = sys::Read(source, buffer, size);
    if (got < 0) {
        error = errno == EAGAIN || errno == EINTR ? 0 : errno;
        return error == 0;
    }
    if (got == 0) {
        return false;
    }
    const auto bytes = static_cast<std::size_t>(got);
    if (copied + bytes > most) {
        error = EFBIG;
        return false;
    }
    if (sys::Write(copy.Get(), buffer, bytes) != got) {
        error = errno != 0 ? errno : EIO;
        return false;
    }
    copied += bytes;
    return true;
}
