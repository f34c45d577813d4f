// What lines of the edit control were given as: their bytes one after another in one
// string, each marked as read from the file or as CP932. One string holds them all, not
// one each: a file with a million kept lines had a million allocations and 100 MB more.
#pragma once

#include "codec/KeptLine.h"
#include "platform/AnsiString.h"

#include <cstddef>
#include <string_view>
#include <vector>

class OriginalLines {
public:
    struct Line {
        std::string_view bytes;
        bool asRead;   // as read, in the file's code; else CP932
        JisShifts jis; // of the bytes as read
    };

    // expected: about how many bytes the lines will hold. Room for them is made when the
    // first comes: growing the string later copies what it holds, and for a moment holds
    // it twice.
    explicit OriginalLines(std::size_t expected = 0) : expectedBytes(expected) {}

    // Its number is the count of lines before it plus one.
    void Add(std::string_view bytes, bool asRead, JisShifts jis = {});
    std::size_t Count() const { return ends.size(); }
    bool Empty() const { return ends.empty(); }
    // Line number, from 1 to Count(); the view lasts until the next Add.
    Line Number(std::size_t number) const;

private:
    std::size_t expectedBytes;
    AnsiString bytes;
    std::vector<std::size_t> ends; // where each line's bytes end
    std::vector<bool> asRead;
    std::vector<JisShifts> jis;
};
