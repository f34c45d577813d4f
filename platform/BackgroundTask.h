// One task at a time on a thread of its own, so that a caller can go on with its work while
// the task before runs: a file write that overlaps the conversion of the next block.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

class BackgroundTask {
public:
    BackgroundTask();
    // Waits for the task that runs, dropping what it threw.
    ~BackgroundTask();
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;

    // Starts task once the one before has ended; rethrows what that one threw instead.
    void Run(std::function<void()> task);
    // Waits for the task that runs; rethrows what it threw.
    void Wait();

private:
    void Work();

    std::mutex mutex;
    std::condition_variable changed;
    std::function<void()> next; // given, not yet started
    bool busy = false;          // a task is given or running
    bool stopping = false;
    std::exception_ptr failure;
    std::thread thread;
};
