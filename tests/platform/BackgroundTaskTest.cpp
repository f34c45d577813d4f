// One task at a time, in order, with each task's failure handed back to the caller.
#include "platform/BackgroundTask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(BackgroundTaskTest, RunsTasksOneAtATimeInOrder) {
    std::vector<int> done;
    std::atomic<int> running{0};
    bool overlapped = false;
    {
        BackgroundTask background;
        for (int i = 0; i < 50; ++i) {
            // A task that finds running already nonzero marks an overlap. The yield widens the
            // window in which a second task could start.
            background.Run([&, i] {
                overlapped = overlapped || running.fetch_add(1) != 0;
                std::this_thread::yield();
                done.push_back(i);
                running.fetch_sub(1);
            });
        }
        background.Wait();
        // Wait returns only after all 50 tasks have run.
        EXPECT_EQ(done.size(), 50U);
    }
    // This is checked after the scope ends, so the destructor has run and no task still touches
    // the shared values.
    EXPECT_FALSE(overlapped);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(done[std::size_t(i)], i);
    }
}

TEST(BackgroundTaskTest, WaitRethrowsWhatTheTaskThrewOnce) {
    BackgroundTask background;
    background.Run([] { throw std::runtime_error("disk full"); });
    // The first Wait hands back the stored exception. The second finds nothing left and returns
    // normally.
    EXPECT_THROW(background.Wait(), std::runtime_error);
    EXPECT_NO_THROW(background.Wait());
}

TEST(BackgroundTaskTest, RunAfterAFailedTaskThrowsAndDoesNotStartTheNext) {
    BackgroundTask background;
    bool started = false;
    background.Run([] { throw std::runtime_error("disk full"); });
    // The earlier failure comes out of Run itself, and the new task is never started, so started
    // stays false even after Wait.
    EXPECT_THROW(background.Run([&] { started = true; }), std::runtime_error);
    background.Wait();
    EXPECT_FALSE(started);
}

TEST(BackgroundTaskTest, EndingWaitsForTheRunningTask) {
    std::atomic<bool> finished{false};
    {
        BackgroundTask background;
        background.Run([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            finished = true;
        });
    }
    // Leaving the scope without calling Wait still blocks until the 20 ms task has set finished.
    EXPECT_TRUE(finished);
}

} // namespace
