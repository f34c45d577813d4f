// UTF-8 in byte strings, decoded and encoded in one place. Only well-formed
// characters count: no overlong forms, no surrogates, nothing above U+10FFFF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace utf8 {

// What Next gives for a byte that starts no well-formed character.
inline constexpr char32_t kInvalid = 0xFFFFFFFF;

constexpr bool IsContinuationByte(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Every case but the two that Japanese text is made of; see Next.
char32_t NextOther(std::string_view text, std::size_t& i);

// The character that starts at text[i] (i < text.size()), i moved past it;
// kInvalid, i moved by one byte, when no well-formed character starts there.
// Inline for ASCII and three-byte characters, the bulk of what is decoded.
inline char32_t Next(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    if ((lead & 0xF0) == 0xE0 && i + 2 < text.size()) {
        const auto b1 = static_cast<unsigned char>(text[i + 1]);
        const auto b2 = static_cast<unsigned char>(text[i + 2]);
        const char32_t c = static_cast<char32_t>(lead & 0x0F) << 12 |
                           static_cast<char32_t>(b1 & 0x3F) << 6 | static_cast<char32_t>(b2 & 0x3F);
        if (IsContinuationByte(b1) && IsContinuationByte(b2) && c >= 0x800 &&
            (c < 0xD800 || c > 0xDFFF)) {
            i += 3;
            return c;
        }
    }
    return NextOther(text, i);
}

// Bytes of the well-formed character at text[at] (at < text.size()), 0 when
// none starts there.
std::size_t CharLength(std::string_view text, std::size_t at);

// The first bytes of text, at most limit of them, never splitting a character.
std::string_view CutAtCharacter(std::string_view text, std::size_t limit);

// Appends the UTF-8 form of c (at most U+10FFFF).
void Append(char32_t c, std::string& out);

} // namespace utf8
