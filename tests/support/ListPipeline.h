// The reference model of a document's load and save: the whole document as a list of lines,
// read, converted and written in one go each, simple enough to be checked by reading. The
// programs stream instead (DocumentConverter, WriteLines, the edit control's fill and the
// lines it hands a save one at a time); their tests compare what those do with what this
// does on the same files.
#pragma once

#include "codec/BryKanjiFilter.h"
#include "codec/BryNewlineFilter.h"
#include "codec/LineWriter.h"

#include <memory>
#include <optional>
#include <vector>

struct LoadedDocument {
    std::unique_ptr<TStringList> lines; // in lineCode
    LineOrigins origins;
    KanjiCode detectedCode; // UNKNOWN when no line decided
    KanjiCode kanjiCode;    // as recorded: SJIS for an undecided file
    NewlineType newlineType;
    bool byteOrderMark = false; // a UTF-8 document began with one, not among the lines
    KanjiCode lineCode = KanjiCode::SJIS;
};

// stated UNKNOWN detects the code. writeCode, when the caller already knows the code it
// will write in, keeps lines' bytes only if that is the code read; otherwise they are kept
// in any case. The lines are Shift_JIS but for a UTF-8 document to be written in EUC, whose
// JIS X 0212 characters have no Shift_JIS form: they stay UTF-8, as zuvconv converts them.
// Throws BryNewlineFilterIOException.
LoadedDocument ReadDocument(BryNewlineFilter& newlineFilter, BryKanjiFilter& kanjiFilter,
                            const AnsiString& path, KanjiCode stated,
                            std::optional<KanjiCode> writeCode = std::nullopt);
LoadedDocument ReadDocumentFrom(BryNewlineFilter& newlineFilter, BryKanjiFilter& kanjiFilter,
                                int fd, KanjiCode stated,
                                std::optional<KanjiCode> writeCode = std::nullopt);

// lines are in lineCode. A line of origins.kept is written with the bytes it was read with
// when kanjiCode is origins.code; the others are converted. Throws
// BryNewlineFilterIOException.
void WriteDocument(BryNewlineFilter& newlineFilter, BryKanjiFilter& kanjiFilter,
                   const AnsiString& path, const TStringList& lines, KanjiCode kanjiCode,
                   NewlineType newlineType, const LineOrigins& origins = {},
                   const GetaReport& report = {}, KanjiCode lineCode = KanjiCode::SJIS);
// The same into fd, of Shift_JIS lines.
void WriteDocumentTo(BryNewlineFilter& newlineFilter, BryKanjiFilter& kanjiFilter, int fd,
                     const TStringList& lines, KanjiCode kanjiCode, NewlineType newlineType,
                     const LineOrigins& origins = {}, const GetaReport& report = {});

// The lines that WriteDocument would write with 〓, and how many in each, without writing.
std::vector<GetaLine> CountGeta(BryKanjiFilter& kanjiFilter, const TStringList& lines,
                                KanjiCode kanjiCode, const LineOrigins& origins = {});
