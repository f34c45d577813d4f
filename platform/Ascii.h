// ASCII in byte strings: case and hexadecimal digits. Bytes outside ASCII are
// left as they are, so no UTF-8 or double-byte sequence is altered or split.
#pragma once

#include <string>

namespace ascii {

constexpr char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// 0-15 for a hexadecimal digit of either case, -1 for anything else.
constexpr int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const char lower = Lower(c);
    if (lower >= 'a' && lower <= 'f') {
        return lower - 'a' + 10;
    }
    return -1;
}

enum class HexLetters { kLower, kUpper };

// Two hexadecimal digits, the high one first.
inline void AppendHexByte(std::string& out, unsigned char byte, HexLetters letters) {
    static constexpr char kDigits[] = "0123456789abcdef";
    const auto append = [&](unsigned nibble) {
        out += letters == HexLetters::kUpper ? Upper(kDigits[nibble]) : kDigits[nibble];
    };
    append(byte >> 4u);
    append(byte & 0x0Fu);
}

} // namespace ascii
