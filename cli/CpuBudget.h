// The cores that the files of a batch share: a file takes as many as its conversion keeps
// busy, so that files converted at once never ask for more threads than there are cores.
// Files get their cores in the order they asked.
#pragma once

#include <condition_variable>
#include <mutex>

class CpuBudget {
public:
    explicit CpuBudget(unsigned cores);

    // Waits for min(count, cores) cores; returns how many were taken.
    unsigned Acquire(unsigned count);
    void Release(unsigned count);

private:
    std::mutex mutex;
    std::condition_variable changed;
    const unsigned cores;
    unsigned free;
    unsigned long long nextTicket = 0;
    unsigned long long serving = 0;
};
