// A line's bytes as they were read, kept where writing its text again would give other bytes.
#pragma once

#include "platform/AnsiString.h"

#include <vector>

struct KeptLine {
    int index;        // the line's place in its list
    AnsiString bytes; // as read, in the file's kanji code

    bool operator==(const KeptLine&) const = default;
};

// In ascending order of index.
using KeptLines = std::vector<KeptLine>;
