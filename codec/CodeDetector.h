// Detects a document's kanji code from its lines, handed over in order. UTF-8 when it starts
// with the byte order mark. Otherwise the first line that decides a code gives a first
// opinion, and the evidence of the text (64 KB from its first byte beyond ASCII) checks
// it: a reading the bytes are not well-formed in loses to one they are, valid UTF-8 with
// characters beyond ASCII wins unless the legacy reading looks far more like Japanese, and
// SJIS and EUC are told apart by which gives hiragana and common kanji. A file valid as
// UTF-8 so far is checked to its end. NUL and the control bytes of binary formats mean no
// text at all.
#pragma once

#include "codec/BryKanjiFilter.h"
#include "codec/TextEvidence.h"

#include <cstdint>
#include <optional>
#include <string_view>

class CodeDetector {
public:
    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // Text past this many bytes from the first beyond ASCII is only checked for being UTF-8:
    // the code is settled by then.
    static constexpr std::uint64_t kEvidenceBytes = std::uint64_t{64} << 10;

    // The next line, without its line end.
    void Add(std::string_view line);
    // No line after those added can change Code() or BinaryAt().
    bool Decided() const;
    // UNKNOWN when nothing decided.
    KanjiCode Code() const;
    // No line added was invalid UTF-8 (or the document starts with the byte order mark); a
    // character cut off at the end of the last line counts only once another line follows.
    bool ValidUtf8() const { return validUtf8; }
    // Where the bytes that make the document no text were met (lines counted with one byte
    // for each line end); none for text.
    std::optional<TextEvidence::BinaryMark> Binary() const;

    // The evidence is read: later lines are checked for being UTF-8 only.
    bool Settled() const;

private:
    void CheckUtf8(std::string_view line);

    bool first = true;
    bool byteOrderMark = false;
    bool validUtf8 = true;
    bool utf8Cut = false;                  // the line before ended inside a character
    bool wideUtf8 = false;                 // a character of three or four bytes was met
    KanjiCode legacy = KanjiCode::UNKNOWN; // the first line that decides
    TextEvidence evidence;
    std::optional<std::uint64_t> textFrom; // where the first line beyond ASCII started
};
