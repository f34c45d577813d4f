// How long the lines become that an edit of the control's text touches, found before the
// edit is made so that one that would make a line too long to lay out can be refused.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace edited_lines {

// Text to put in place of the bytes [start, end) of the control's text.
struct Replacement {
    std::size_t start;
    std::size_t end;
    std::string_view text;
};

// The longest line, in bytes without its line end, that putting each replacement in place
// makes of text; replacements are in order and do not overlap. A CR or an LF ends a line.
// Lines no replacement touches are not counted.
std::size_t Longest(std::string_view text, const std::vector<Replacement>& replacements);

} // namespace edited_lines
