// Lossless conversion between CP932 lines and the edit control's UTF-8.
//
// Every byte string decodes: a byte that starts no valid character (and CR or
// LF, which cannot stand inside a line of the control) becomes U+F700 + byte.
// Encoding writes Microsoft's preferred code of each character and the byte of
// each U+F700 + byte that decoding produces; anything else CP932 cannot hold
// becomes the geta mark 〓. The tables come from glibc's iconv "CP932", built once.
#pragma once

#include "platform/AnsiString.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cp932 {

inline constexpr char32_t kRawByteBase = 0xF700;

// Room DecodeInto needs for a CP932 text of that many bytes.
constexpr std::size_t MaxDecodedSize(std::size_t bytes) {
    return 3 * bytes + 1;
}

// Writes the UTF-8 text of a CP932 line at out and returns its end. canonical
// becomes false when encoding the text would not give the same bytes back
// (the line uses a duplicate code).
char* DecodeInto(std::string_view cp932, char* out, bool& canonical);
std::string Decode(std::string_view cp932);

// The CP932 bytes of a UTF-8 text.
AnsiString Encode(std::string_view utf8);
// The same into out, replacing what it held: a buffer used again for every line.
void EncodeInto(std::string_view utf8, AnsiString& out);

// The text as it will be saved: look-alikes become their CP932 form, anything
// CP932 cannot hold (U+F700 - U+F7FF included) becomes 〓, CR LF and CR
// become LF. Returns false, leaving out untouched, when nothing changes.
bool NormalizeInsertion(std::string_view utf8, std::string& out);

// The UTF-8 form of U+F700 + byte, shown by the control as a blob.
std::string RawByteCharacter(unsigned char byte);

// What converting files between CP932 (and EUC-JP) and UTF-8 a character at a time looks
// up. Packed UTF-8: the bytes in bits 0-23 (the first lowest), their count in bits 24-25.
// Only characters count here: no raw bytes, and no CR or LF, which end lines.
struct FileForms {
    static constexpr std::uint32_t kCountShift = 24;
    // Marks a pair whose character CP932 writes with another code.
    static constexpr std::uint32_t kNonCanonical = 1u << 30;
    static constexpr std::uint16_t kNoCode = 0xFFFF;

    // Per byte: the packed character of one byte; 0 for a lead byte and a byte of none.
    std::array<std::uint32_t, 256> single{};
    // Per lead << 8 | trail: the packed character, or 0.
    std::array<std::uint32_t, 0x10000> pair{};
    // Per BMP character: Microsoft's preferred code (< 0x100 for one byte), or kNoCode.
    std::array<std::uint16_t, 0x10000> code{};
    // Per BMP character: its code reads back as itself (not so for the other form of a
    // wave dash and its kin, nor for an NEC duplicate).
    std::bitset<0x10000> readsBack;
    // Per BMP character: its code where that is a pair reading back as it, else 0: one
    // lookup for the bulk of kana and kanji.
    std::array<std::uint16_t, 0x10000> plainPair{};
    // Per JIS X 0212 character, (first - 0xA1) * 94 + second - 0xA1 of its EUC bytes after
    // SS3: the character as glibc's "EUC-JP" maps it, or 0.
    std::array<char16_t, 94 * 94> x0212{};
    // Per BMP character CP932 has no code for: the EUC bytes after SS3 of the JIS X 0212
    // character that maps to it (first << 8 | second), or 0.
    std::array<std::uint16_t, 0x10000> x0212Code{};
};
const FileForms& GetFileForms();

} // namespace cp932
