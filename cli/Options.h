// zuvconv's command line.
#pragma once

#include "codec/Codes.h"

#include <optional>
#include <string>
#include <vector>

struct ConvertOptions {
    KanjiCode from = KanjiCode::UNKNOWN; // UNKNOWN detects
    KanjiCode to = KanjiCode::SJIS;
    std::optional<NewlineType> newline; // empty keeps the type read
    bool strict = false;                // write nothing when a character would become 〓
    bool byteOrderMark = false;         // output in UTF-8 starts with the byte order mark
    bool force = false;                 // convert a file that is not text, or UTF-16
    std::string output = "-";
    std::string input = "-";
};

// A folder of a tree that could not be read.
struct UnreadableFolder {
    std::string path;
    int error; // errno
};

// Many files, each converted into its own place.
struct BatchOptions {
    std::vector<std::string> inputs;
    unsigned jobs = 0;      // files converted at once; 0 takes the number of cores
    bool keepMtime = false; // a rewritten file keeps its modification time
    bool dryRun = false;    // tell what would happen and change nothing
    bool recursive = false; // a FILE that is a folder stands for the files of its tree
    // Met while the trees were read into inputs: each counts as a file that failed.
    std::vector<UnreadableFolder> unreadableFolders;
};

struct Command {
    enum class Kind { Convert, Batch, Guess, Help, Version } kind = Kind::Convert;
    ConvertOptions convert;
    BatchOptions batch;
    std::vector<std::string> guessInputs;
};

struct UsageError {
    std::string reason;
};

extern const char* const kUsage;
// What the options do: --help prints it after Usage.
extern const char* const kHelp;

// Throws UsageError.
Command ParseCommandLine(const std::vector<std::string>& args);
