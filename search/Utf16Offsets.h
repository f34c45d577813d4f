// Places in UTF-8 text counted in UTF-16 code units, as a QString of the text counts them.
#pragma once

#include <cstddef>
#include <string_view>

namespace search {

// UTF-16 code units of the UTF-8 text (which is well-formed).
std::size_t Utf16Length(std::string_view utf8);

// The byte place units UTF-16 code units after text[from], never inside a character.
std::size_t Utf8Advance(std::string_view text, std::size_t from, std::size_t units);

} // namespace search
