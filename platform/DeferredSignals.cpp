/*
 * While one object lives, SIGINT, SIGTERM and SIGHUP only set pending instead of ending the
 * process, except those already ignored. The destructor puts back the actions saved in previous
 * and clears pending; RaisePending lets a recorded signal take its default effect.
 */
#include "platform/DeferredSignals.h"

#include <csignal>
#include <cstdio>
#include <iterator>

namespace {

constexpr int kDeferred[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t pending = 0;
struct sigaction previous[std::size(kDeferred)];

void Record(int signal) {
    // Only the first signal is kept; later ones are dropped until pending is cleared.
    if (pending == 0) {
        pending = signal;
    }
}

} // namespace

DeferredSignals::DeferredSignals() {
    pending = 0;
    struct sigaction action {};
    action.sa_handler = Record;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kDeferred); ++i) {
        sigaction(kDeferred[i], nullptr, &previous[i]);
        if (previous[i].sa_handler != SIG_IGN) { // as under nohup: stays ignored
            sigaction(kDeferred[i], &action, nullptr);
        }
    }
}

DeferredSignals::~DeferredSignals() {
    for (std::size_t i = 0; i < std::size(kDeferred); ++i) {
        sigaction(kDeferred[i], &previous[i], nullptr);
    }
    pending = 0;
}

int DeferredSignals::Pending() {
    return pending;
}

void DeferredSignals::RaisePending() {
    const int signal = pending;
    if (signal == 0) {
        return;
    }
    // The signal ends the process without exit's flush: buffered output goes out first.
    std::fflush(nullptr);
    // The default action replaces Record, and unblocking lets raise deliver the signal at once.
    std::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(signal);
}
