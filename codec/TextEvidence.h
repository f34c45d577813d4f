// What a stretch of bytes says about its code, read in each of Shift_JIS, EUC-JP and UTF-8 at
// once: how many bytes are not well-formed there, and how much the characters that reading
// gives look like real text (hiragana and common kanji count much, half-width katakana and
// rare kanji little, unassigned codes against). A reading with bad bytes pays heavily for
// each, so one that is well-formed wins unless its text is nonsense. Also finds what no
// text holds: NUL and the control bytes of binary formats.
#pragma once

#include "codec/Codes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// Bytes of line that start no well-formed character in code (UNKNOWN reads as SJIS), a
// character cut off by the line's end among them; in JIS, the bytes of 0x80 and above.
std::size_t BadBytes(KanjiCode code, std::string_view line);

class TextEvidence {
public:
    // The next line, without its line end; a line end is taken to stand before every line but
    // the first. A character cut off by the end of the last line counts as bad only when
    // another line follows: a file cut short is still the code it was.
    void Add(std::string_view line);

    struct Reading {
        std::size_t bad = 0;        // bytes that start no well-formed character
        long score = 0;             // how much the characters read look like text
        std::size_t characters = 0; // characters of more than one byte, or half-width katakana

        long Weight() const;
    };
    const Reading& Sjis() const { return sjis; }
    const Reading& Euc() const { return euc; }
    const Reading& Utf8() const { return utf8; }
    // Whether any byte beyond ASCII was read.
    bool BeyondAscii() const { return high != 0; }
    // The one of SJIS, EUC and UTF8 (unless utf8 is false) whose reading looks most like
    // text, first among equals; UNKNOWN when no byte beyond ASCII was read. Valid UTF-8 wins
    // over a legacy reading that does not look at least three times as much like text:
    // random legacy bytes are seldom well-formed UTF-8 for long. JIS, when first, holds against
    // readings with as many bad bytes as it has bytes beyond ASCII.
    KanjiCode Best(KanjiCode first, bool utf8 = true) const;
    // Bytes added, counting one for each line end.
    std::uint64_t Bytes() const { return bytes; }
    // Where the first NUL, or the control bytes that make the text binary, were met.
    struct BinaryMark {
        std::uint64_t at;
        bool nul;
    };
    std::optional<BinaryMark> Binary() const;
    bool HasNul() const { return nulAt.has_value(); }
    // The last line added ends in ESC: JIS cut short after it.
    bool EndsInEscape() const { return endsInEscape; }

private:
    void CountBytes(std::string_view line);

    Reading sjis;
    Reading euc;
    Reading utf8;
    std::uint64_t bytes = 0;
    std::optional<std::uint64_t> nulAt;
    std::optional<std::uint64_t> firstControlAt;
    std::size_t controls = 0;
    std::size_t high = 0; // bytes beyond ASCII
    bool lineBefore = false;
    bool endsInEscape = false;
    // Each reading's character cut off by the end of the line before.
    bool sjisCut = false;
    bool eucCut = false;
    bool utf8Cut = false;
};
