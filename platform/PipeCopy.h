// Copies what a pipe gives into an unnamed file in memory on a thread of its own, until the
// writer closes the pipe, so that whoever waits for it can go on answering the user. It
// waits for a writer that has not come yet, and can be cancelled at any time.
#pragma once

#include "platform/FileDescriptor.h"

#include <atomic>
#include <cstddef>
#include <thread>

class PipeCopy {
public:
    // pipe: the read end, opened without waiting (O_NONBLOCK), kept open by the caller while
    // the copy lives. limit: the most bytes taken; a pipe that gives more fails with EFBIG.
    PipeCopy(int pipe, std::size_t limit);
    // Cancels a copy still running and waits for its thread.
    ~PipeCopy();
    PipeCopy(const PipeCopy&) = delete;
    PipeCopy& operator=(const PipeCopy&) = delete;

    // The copy ended: the writer closed the pipe, or it failed, or it was cancelled.
    bool Finished() const { return finished; }
    // Bytes copied so far.
    std::size_t Copied() const { return copied; }
    // Ends the copy soon; what was read is dropped.
    void Cancel() { stopping = true; }
    // Waits until the copy has ended.
    void Wait();

    // Once Finished and not cancelled: 0 and the copy, at its start, or an error number.
    int Error() const { return error; }
    FileDescriptor TakeCopy();

private:
    void Run();
    bool CopyOnce(char* buffer, std::size_t size);

    const int source;
    const std::size_t most;
    FileDescriptor copy;
    std::atomic<bool> stopping{false};
    std::atomic<bool> finished{false};
    std::atomic<std::size_t> copied{0};
    int error = 0;
    std::thread thread; // last: it starts once the rest is made
};
