// Fails the system calls of the file code from the nth one on (a process killed at that
// moment makes no more), or only the nth one (a passing failure). Closing always works, as the
// system closes a killed process's files.
#pragma once

#include "platform/SystemCalls.h"

#include <cerrno>

namespace zuvtest {

class StopAtCall : public SystemCallFaults {
public:
    enum class Mode { kFromThenOn, kOnlyThatOne };

    StopAtCall(int n, Mode failMode) : failAt(n), mode(failMode) {}

    int Before(SystemCall call, const char*, std::size_t&) override {
        if (call == SystemCall::Close) {
            return 0;
        }
        ++calls;
        const bool fails = mode == Mode::kFromThenOn ? calls >= failAt : calls == failAt;
        return fails ? EIO : 0;
    }

    // Whether the nth call was reached; when not, the work ran unhindered.
    bool Reached() const { return calls >= failAt; }

private:
    int failAt;
    Mode mode;
    int calls = 0;
};

} // namespace zuvtest
