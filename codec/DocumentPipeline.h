// The editor's document load and save steps, shared by the editor and zuvconv.
#pragma once

#include "codec/BryKanjiFilter.h"
#include "codec/BryNewlineFilter.h"
#include "codec/LineWriter.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

struct LoadedDocument {
    std::unique_ptr<TStringList> lines; // Shift_JIS
    LineOrigins origins;
    KanjiCode detectedCode; // UNKNOWN when no line decided
    KanjiCode kanjiCode;    // as recorded: SJIS for an undecided file
    NewlineType newlineType;
    bool byteOrderMark = false; // a UTF-8 document began with one, not among the lines
};

// stated UNKNOWN detects the code. writeCode, when the caller already knows the code it
// will write in, keeps lines' bytes only if that is the code read; otherwise they are kept
// in any case. Throws BryNewlineFilterIOException.
LoadedDocument ReadDocument(BryNewlineFilter& newlineFilter, BryKanjiFilter& kanjiFilter,
                            const AnsiString& path, KanjiCode stated,
                            std::optional<KanjiCode> writeCode = std::nullopt);
LoadedDocument ReadDocumentFrom(BryNewlineFilter& newlineFilter, BryKanjiFilter& kanjiFilter,
                                int fd, KanjiCode stated,
                                std::optional<KanjiCode> writeCode = std::nullopt);

// lines are Shift_JIS. A line of origins.kept is written with the bytes it was read with
// when kanjiCode is origins.code; the others are converted. Throws
// BryNewlineFilterIOException.
void WriteDocument(BryNewlineFilter& newlineFilter, BryKanjiFilter& kanjiFilter,
                   const AnsiString& path, const TStringList& lines, KanjiCode kanjiCode,
                   NewlineType newlineType, const LineOrigins& origins = {},
                   const GetaReport& report = {});
void WriteDocumentTo(BryNewlineFilter& newlineFilter, BryKanjiFilter& kanjiFilter, int fd,
                     const TStringList& lines, KanjiCode kanjiCode, NewlineType newlineType,
                     const LineOrigins& origins = {}, const GetaReport& report = {});

// The lines that WriteDocument would write with 〓, and how many in each, without writing.
std::vector<GetaLine> CountGeta(BryKanjiFilter& kanjiFilter, const TStringList& lines,
                                KanjiCode kanjiCode, const LineOrigins& origins = {});

// Lines handed over one at a time: the text (Shift_JIS unless said otherwise) and, for a kept
// line, the bytes it was read with. A source hands all of its lines to the sink, in order.
using LineSink = std::function<void(std::string_view sjis, const LineAsRead* asRead)>;
using LineSource = std::function<void(const LineSink&)>;

// Asked once every line has been written, before the file is put in place, whether the
// lines written with 〓 (in order; never none) may stay so; false puts nothing in place.
using GetaConfirm = std::function<bool(const std::vector<GetaLine>&)>;

// WriteDocument with the lines taken from source as they are written, so no list of them is
// held and one pass both counts the 〓 and writes; a line given with its bytes as read is
// written with them when kanjiCode is keptCode. With byteOrderMark, a file in UTF-8 starts
// with one. The source's lines are in lineCode: Shift_JIS, or UTF-8 (whatever bytes they
// hold, written as they are in UTF-8). False when confirm refused the 〓.
bool WriteLines(BryNewlineFilter& newlineFilter, BryKanjiFilter& kanjiFilter,
                const AnsiString& path, const LineSource& source, KanjiCode kanjiCode,
                NewlineType newlineType, KanjiCode keptCode, const GetaConfirm& confirm = {},
                bool byteOrderMark = false, KanjiCode lineCode = KanjiCode::SJIS);
