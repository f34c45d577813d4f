// While one is alive, SIGINT, SIGTERM and SIGHUP do not end the process at once: a file write
// in progress stops at its next step with EINTR and undoes what it did, and its owner then
// ends the process with the signal that came (RaisePending).
#pragma once

class DeferredSignals {
public:
    DeferredSignals();
    ~DeferredSignals();
    DeferredSignals(const DeferredSignals&) = delete;
    DeferredSignals& operator=(const DeferredSignals&) = delete;

    // The signal that came, or 0.
    static int Pending();
    // Ends the process with the signal that came, as its default action does; returns when
    // none came.
    static void RaisePending();
};
