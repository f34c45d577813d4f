// A line's bytes as they were read, kept where writing its text again would give other bytes.
#pragma once

#include "platform/AnsiString.h"

#include <cstdint>
#include <string_view>
#include <vector>

// The JIS shift states that reading a line started and ended in: 0 ASCII, 1 half-width
// katakana, 2 kanji. A JIS line whose mode runs across a line end is read right among other
// lines only with the shift to its start before it; in the other codes both are 0.
struct JisShifts {
    std::uint8_t start = 0;
    std::uint8_t end = 0;

    bool operator==(const JisShifts&) const = default;
};

// A line's bytes as read, in the file's kanji code, as handed on with its text.
struct LineAsRead {
    std::string_view bytes;
    JisShifts jis;
};

struct KeptLine {
    int index;        // the line's place in its list
    AnsiString bytes; // as read, in the file's kanji code
    JisShifts jis{};

    bool operator==(const KeptLine&) const = default;
    LineAsRead AsRead() const { return {bytes, jis}; }
};

// In ascending order of index.
using KeptLines = std::vector<KeptLine>;
