// What the running program is called where the user meets it: the folder, under the user's
// configuration and state folders, that holds its files, and the caption of its error box.
// The program's main sets it once, before any window, setting or kept file is used.
#pragma once

#include <string>

struct ProgramIdentity {
    std::string folder;
    std::string caption;
};

void SetProgramIdentity(ProgramIdentity identity);

// Throws std::logic_error when no main set it: files kept under a made-up folder would be
// lost to the user, and settings would seem gone.
const ProgramIdentity& Program();
