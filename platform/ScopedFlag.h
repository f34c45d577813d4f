// Raises a flag for the lifetime of a scope and gives it back its old value at the end, even
// by an exception.
#pragma once

#include <utility>

class ScopedFlag {
public:
    explicit ScopedFlag(bool& flag) : raised(flag), was(std::exchange(flag, true)) {}
    ~ScopedFlag() { raised = was; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& raised;
    bool was;
};
