/*
 * The constructor starts a thread running Work, which waits on changed for a task in next or for
 * stopping. Run waits for the task before, puts the new one in next and sets busy; the worker
 * clears busy and stores what the task threw when it ends, for Run or Wait to rethrow. thread is
 * the last member, so the lock and flags exist before Work starts.
 */
#include "platform/BackgroundTask.h"

#include <utility>

BackgroundTask::BackgroundTask() : thread([this] { Work(); }) {}

BackgroundTask::~BackgroundTask() {
    {
        std::unique_lock lock(mutex);
        // Waiting for busy to clear lets a given task run first, as Work returns on stopping
        // without looking at next.
        changed.wait(lock, [this] { return !busy; });
        stopping = true;
    }
    changed.notify_all();
    thread.join();
}

void BackgroundTask::Run(std::function<void()> task) {
    Wait();
    {
        const std::lock_guard lock(mutex);
        next = std::move(task);
        busy = true;
    }
    changed.notify_all();
}

void BackgroundTask::Wait() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return !busy; });
    if (failure) {
        std::rethrow_exception(std::exchange(failure, nullptr));
    }
}

void BackgroundTask::Work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [this] { return stopping || next; });
            if (stopping) {
                return;
            }
            task = std::exchange(next, nullptr);
        }
        std::exception_ptr thrown;
        try {
            task();
        } catch (...) {
            thrown = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex);
            failure = thrown;
            busy = false;
        }
        changed.notify_all();
    }
}
