// Detects a document's kanji code from its lines, handed over in order: UTF-8 when it starts
// with the byte order mark, or when all of it is valid UTF-8 holding a character of three or
// four bytes (kana and kanji are three; a short Shift_JIS line of half-width katakana can be
// valid two-byte UTF-8); otherwise the code of the first line that decides one.
#pragma once

#include "codec/BryKanjiFilter.h"

#include <string_view>

class CodeDetector {
public:
    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

    // The next line, without its line end.
    void Add(std::string_view line);
    // No line after those added can change Code().
    bool Decided() const { return byteOrderMark || (!validUtf8 && legacy != KanjiCode::UNKNOWN); }
    // UNKNOWN when nothing decided.
    KanjiCode Code() const;
    // No line added was invalid UTF-8 (or the document starts with the byte order mark).
    bool ValidUtf8() const { return validUtf8; }

private:
    void CheckUtf8(std::string_view line);

    bool first = true;
    bool byteOrderMark = false;
    bool validUtf8 = true;
    bool wideUtf8 = false; // a character of three or four bytes was met
    KanjiCode legacy = KanjiCode::UNKNOWN;
};
