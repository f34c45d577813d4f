/*
 * Hands out cores by ticket. Each Acquire takes the next ticket and waits until that ticket is
 * served and enough cores are free, so a large request is never overtaken by smaller later ones.
 */
#include "cli/CpuBudget.h"

#include <algorithm>

CpuBudget::CpuBudget(unsigned count) : cores(std::max(count, 1u)), free(cores) {}

unsigned CpuBudget::Acquire(unsigned count) {
    const unsigned wanted = std::min(count, cores);
    std::unique_lock lock(mutex);
    const unsigned long long ticket = nextTicket++;
    changed.wait(lock, [&] { return ticket == serving && free >= wanted; });
    free -= wanted;
    // Serving moves on only after the cores are taken.
    ++serving;
    lock.unlock();
    changed.notify_all(); // the next ticket may fit too
    return wanted;
}

void CpuBudget::Release(unsigned count) {
    {
        const std::lock_guard lock(mutex);
        free += count;
    }
    changed.notify_all();
}
