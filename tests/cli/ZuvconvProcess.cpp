/*
 * Starts the built zuvconv in a forked child, with its working folder, output files and signal
 * dispositions set before execv. A test then waits for the child with WaitStatus. RunZuvconv joins
 * the two and reads back out.txt and err.txt from the folder.
 */
#include "ZuvconvProcess.h"

#include "tests/support/BuildPaths.h"
#include "tests/support/TempDir.h"

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zuvtest {

namespace {

// O_TRUNC empties a file left by an earlier run in the same folder, so only this run's output is
// read back.
void RedirectTo(const char* name, int stream) {
    dup2(open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644), stream);
}

} // namespace

// args is taken by value because the child hands execv pointers into its strings.
pid_t StartZuvconv(const std::filesystem::path& dir, std::vector<std::string> args,
                   const char* stdoutName, const std::function<void()>& prepare) {
    const std::string bin = BinDir() + "/zuvconv";
    args.insert(args.begin(), bin);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) {
            _exit(120);
        }
        if (stdoutName != nullptr) {
            RedirectTo(stdoutName, STDOUT_FILENO);
        }
        RedirectTo("err.txt", STDERR_FILENO);
        // Ignored signals stay ignored across execv, so resetting them lets a signal a test sends
        // end zuvconv as it would from a shell.
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) {
            std::signal(signal, SIG_DFL);
        }
        if (prepare) {
            prepare();
        }
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        execv(bin.c_str(), argv.data());
        // _exit keeps the forked copy of the test process from running exit handlers or flushing
        // inherited stdio buffers.
        _exit(127);
    }
    return pid;
}

int WaitStatus(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

Outcome RunZuvconv(const std::filesystem::path& dir, const std::vector<std::string>& args,
                   const std::function<void()>& prepare) {
    const int raw = WaitStatus(StartZuvconv(dir, args, "out.txt", prepare));
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadBytes((dir / "out.txt").string()),
            ReadBytes((dir / "err.txt").string())};
}

} // namespace zuvtest
