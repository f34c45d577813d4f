// The save step of one line: Shift_JIS text (or EUC or JIS text given, written as through
// Shift_JIS) converted to the code written, or a kept line's bytes as read, with each line
// written with 〓 reported.
#pragma once

#include "codec/BryKanjiFilter.h"
#include "codec/KeptLine.h"

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

// A line with characters written as the geta mark 〓, and how many; where a converter tells
// it, how many of the line's bytes start no well-formed character in the code read.
struct GetaLine {
    int index;
    std::size_t count;
    std::size_t bad = 0;

    bool operator==(const GetaLine&) const = default;
};

// What is known of the bytes that a document's lines were read with.
struct LineOrigins {
    KanjiCode code = KanjiCode::UNKNOWN; // the code they were read in
    // Lines whose Shift_JIS form, written in that code, would not give back their bytes
    // (JIS X 0212 characters, invalid bytes, other tools' escape sequences, JIS that ends
    // in katakana or kanji mode), with the JIS shift states they were read in. A file whose
    // lines all write back keeps none.
    KeptLines kept;
    // Lines that reading gave 〓 for characters without a Shift_JIS form, in ascending order.
    std::vector<GetaLine> geta;
};

// Told of each line written with 〓, in order: counted are characters that reading turned
// into 〓 and those that the code written cannot hold.
using GetaReport = std::function<void(const GetaLine&)>;

// Writes the lines of a document in order, one call per line: a kept line with the bytes
// it was read with when it is written in the code it was read in, any other converted.
class LineWriter {
public:
    // The lines come in lineCode: Shift_JIS but for a converter that writes EUC and JIS
    // straight into each other, and for the editor's UTF-8 lines.
    LineWriter(BryKanjiFilter& filter, KanjiCode kanjiCode, const LineOrigins& lineOrigins,
               const GetaReport& getaReport, KanjiCode lineCode = KanjiCode::SJIS);

    // Whether a line needs more than its Shift_JIS bytes written as they are.
    bool Transforms() const;
    // The next line, by its place in the list of origins.
    void Write(std::string_view line, AnsiString& out);
    // A line written with its bytes as read, in the code they were read in.
    void WriteAsRead(const LineAsRead& line, AnsiString& out) {
        kanjiFilter.AppendAsRead(line, out);
    }
    // Line index converted, readGeta being the 〓 that reading it wrote.
    void WriteConverted(int index, std::string_view line, std::size_t readGeta, AnsiString& out);
    // Reports the 〓 that reading wrote, for lines written as they are.
    void ReportReadGeta() const;

private:
    std::size_t ReadAsGeta(int index);

    BryKanjiFilter& kanjiFilter;
    const LineOrigins& origins;
    const GetaReport& report;
    const bool keptAsRead;
    int next = 0;
    std::size_t nextKept = 0;
    std::size_t nextGeta = 0;
};
