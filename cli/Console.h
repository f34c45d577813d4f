// Standard error as the threads of a batch share it: whole lines, never mixed, and on a
// terminal a progress line kept below them.
#pragma once

#include <string>

class Console {
public:
    // Writes text and a line end, above the progress line if one shows.
    static void Line(const std::string& text);
    // Shows status as the progress line, on a terminal only.
    static void Progress(const std::string& status);
    // Removes the progress line.
    static void EndProgress();
    static bool IsTerminal();
    // Standard error that is not a terminal gathers whole blocks before it writes: a file of
    // many warned lines costs a write a block, not one a line. Called before anything is
    // written there; exit and a deferred signal write out what is gathered.
    static void BufferUnlessTerminal();
};
