// File-name routines on POSIX paths ('/' is the only separator).
#pragma once

#include "platform/AnsiString.h"

// The part after the last '/': "b.txt" for "/a/b.txt".
AnsiString ExtractFileName(const AnsiString& path);

// Everything before the last '/', without it unless it is the root:
// "/a" for "/a/b.txt", "/" for "/b.txt", "" for "b.txt".
AnsiString ExtractFileDir(const AnsiString& path);

// name inside folder, with one '/' between them: "/a/b" for ("/a", "b") and ("/a/", "b").
AnsiString JoinPath(const AnsiString& folder, const AnsiString& name);

// The file name from its last dot on, the dot included; "" without a dot.
AnsiString ExtractFileExt(const AnsiString& path);

// The per-user base folder that the XDG variable names when it holds an absolute path, else
// belowHome in the home folder ("" when there is none): UserBaseFolder("XDG_STATE_HOME",
// ".local/state").
AnsiString UserBaseFolder(const char* variable, const char* belowHome);

// The folder for temporary files: the one TMPDIR names when it holds an absolute path, else
// /tmp.
AnsiString TemporaryFolder();
