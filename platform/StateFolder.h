// The editor's folder for what it keeps between runs that is no setting: copies of old content
// from in-place saves, the recovery journal. It holds the user's text, so what is made in it is
// the user's alone whatever the umask.
#pragma once

#include <string>

// ${XDG_STATE_HOME:-~/.local/state}/PROGRAM (PROGRAM: the folder of Program()), or "" when
// there is no home folder.
std::string StateFolder();

// Makes path and the folders above it that are missing, each new one accessible to the owner
// alone (0700); path itself is made 0700 when it existed already. Throws FileWriteError.
void MakePrivateFolders(const std::string& path);
