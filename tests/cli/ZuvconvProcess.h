// Runs this build's zuvconv as a child process, for the tests of batches and of signals.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zuvtest {

// Starts zuvconv with args in dir, with the default action for every signal the tests send and
// standard error to err.txt there; standard output goes to stdoutName there when one is given.
// prepare runs in the child before zuvconv starts.
pid_t StartZuvconv(const std::filesystem::path& dir, std::vector<std::string> args,
                   const char* stdoutName, const std::function<void()>& prepare);
// Waits for the child and gives its wait status.
int WaitStatus(pid_t pid);

struct Outcome {
    int status; // the exit status, -1 after a signal
    std::string out;
    std::string err;
};

// Runs zuvconv to its end as StartZuvconv does, standard output to out.txt.
Outcome RunZuvconv(const std::filesystem::path& dir, const std::vector<std::string>& args,
                   const std::function<void()>& prepare = {});

} // namespace zuvtest
