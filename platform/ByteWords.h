// Eight bytes of text tested at once, for the loops that pass over runs of bytes needing
// no decision (most of a real text) a word at a time.
#pragma once

#include <cstdint>
#include <cstring>

namespace bytewords {

using Word = std::uint64_t;
inline constexpr Word kEveryByte = 0x0101010101010101;
inline constexpr Word kHighBits = 0x8080808080808080;

// The eight bytes at bytes.
inline Word Load(const void* bytes) {
    Word word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Exact for any limit up to 0x80.
constexpr bool AnyByteBelow(Word word, unsigned limit) {
    return ((word - kEveryByte * limit) & ~word & kHighBits) != 0;
}

constexpr bool HasByte(Word word, unsigned char byte) {
    return AnyByteBelow(word ^ (kEveryByte * byte), 1);
}

constexpr bool AllAscii(Word word) {
    return (word & kHighBits) == 0;
}

// ASCII text without CR or LF, which no line may hold.
constexpr bool AsciiText(Word word) {
    return AllAscii(word) &&
           (!AnyByteBelow(word, 0x0E) || (!HasByte(word, '\n') && !HasByte(word, '\r')));
}

} // namespace bytewords
