// What a JIS line this program wrote may hold, read from ASCII mode: where it was converted
// (not kept as read), it ends in ASCII mode, kanji mode holds only 0x21-0x7E, katakana mode
// (after SO or ESC ( I) only 0x21-0x5F and ASCII mode nothing of 0x80 or above; a kept line
// may end in any mode, as it was read. Header-only and free of the test framework, for the
// tests and the fuzzer alike.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zuvtest {

// Says what breaks those rules, or nothing.
inline std::optional<std::string> JisLineFault(std::string_view line, bool converted) {
    int mode = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c == 0x1B && i + 1 < line.size() && (line[i + 1] == '$' || line[i + 1] == '(')) {
            const bool katakana = line[i + 1] == '(' && i + 2 < line.size() && line[i + 2] == 'I';
            mode = line[i + 1] == '$' ? 2 : katakana ? 1 : 0;
            i += 2;
        } else if (c == 0x0E || c == 0x0F) {
            mode = c == 0x0E ? 1 : 0;
        } else if (converted) {
            const bool fits = mode == 2   ? c >= 0x21 && c <= 0x7E
                              : mode == 1 ? c >= 0x21 && c <= 0x5F
                                          : c < 0x80;
            if (!fits) {
                return "byte " + std::to_string(c) + " in mode " + std::to_string(mode);
            }
        }
    }
    if (converted && mode != 0) {
        return std::string("the line ends outside ASCII mode");
    }
    return std::nullopt;
}

} // namespace zuvtest
