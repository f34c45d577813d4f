/*
 * Keeps every line's bytes back to back in one string, with its end offset, mark and JIS shifts in
 * three vectors indexed alike; Number slices between the previous line's end and its own.
 */
#include "document/OriginalLines.h"

// Untouched, the room costs address space only.
void OriginalLines::Add(std::string_view line, bool read, JisShifts shifts) {
    if (ends.empty()) {
        bytes.reserve(expectedBytes);
    }
    bytes.append(line);
    ends.push_back(bytes.size());
    asRead.push_back(read);
    jis.push_back(shifts);
}

OriginalLines::Line OriginalLines::Number(std::size_t number) const {
    const std::size_t index = number - 1;
    const std::size_t start = index == 0 ? 0 : ends[index - 1];
    const std::string_view all = bytes;
    return {all.substr(start, ends[index] - start), asRead[index], jis[index]};
}
