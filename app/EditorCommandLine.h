// zuvedit's command line: the file to open, or a question about the program itself.
#pragma once

#include <string>
#include <vector>

struct EditorCommandLine {
    enum class Kind { Edit, Help, Version } kind = Kind::Edit;
    // To edit: the arguments that name files, the first "--" left out; the first is opened.
    std::vector<std::string> files;
};

extern const char* const kEditorUsage;

// --help and --version are taken anywhere before "--", the first of them answered; every
// other argument names a file.
EditorCommandLine ParseEditorCommandLine(const std::vector<std::string>& args);
