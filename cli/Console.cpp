/*
 * Serializes writes to standard error behind one mutex, so lines from different threads never mix,
 * and keeps a progress line on a terminal. Line erases the progress line before it writes.
 * Progress redraws it in place, and EndProgress erases it. progressShown is read and changed only
 * under the lock and records whether the cursor's line now holds progress.
 */
#include "cli/Console.h"

#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace {

std::mutex& Lock() {
    static std::mutex mutex;
    return mutex;
}

bool progressShown = false;

// Called with the lock held.
void ClearProgress() {
    if (progressShown) {
        // A carriage return followed by erase-to-end-of-line blanks the progress text in place.
        std::fputs("\r\033[K", stderr);
        progressShown = false;
    }
}

} // namespace

void Console::Line(const std::string& text) {
    const std::lock_guard lock(Lock());
    ClearProgress();
    std::fprintf(stderr, "%s\n", text.c_str());
}

void Console::Progress(const std::string& status) {
    if (!IsTerminal()) {
        return;
    }
    const std::lock_guard lock(Lock());
    std::fprintf(stderr, "\r%s\033[K", status.c_str());
    std::fflush(stderr);
    progressShown = true;
}

void Console::EndProgress() {
    const std::lock_guard lock(Lock());
    ClearProgress();
}

bool Console::IsTerminal() {
    static const bool kTerminal = isatty(STDERR_FILENO) == 1;
    return kTerminal;
}

void Console::BufferUnlessTerminal() {
    if (!IsTerminal()) {
        // setvbuf must come before any output on the stream, which is why the caller runs this
        // first.
        std::setvbuf(stderr, nullptr, _IOFBF, std::size_t{64} << 10);
    }
}
