// Whether bytes are well-formed UTF-8, as utf8::Next tells it, and whether they hold a
// character of three or four bytes: the check that decides a file is UTF-8, at memory speed
// (32 bytes at a time where the processor has AVX2).
#pragma once

#include <string_view>

namespace utf8check {

struct Result {
    bool valid;
    bool wide; // a character of three or four bytes; meaningful only when valid
};

Result Check(std::string_view text);
// The same a character at a time, where the processor has no AVX2.
Result CheckByCharacter(std::string_view text);

} // namespace utf8check
