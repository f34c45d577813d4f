#include "tests/support/ListPipeline.h"

#include "codec/CodeDetector.h"

#include <utility>

namespace {

// Detects the code unless one was stated and converts the raw lines to Shift_JIS, keeping
// the bytes of each line that would not write back to them (when keep says so).
LoadedDocument Decode(const BryNewlineFilter& newlineFilter, BryKanjiFilter& kanjiFilter,
                      std::unique_ptr<TStringList> raw, KanjiCode stated,
                      std::optional<KanjiCode> writeCode) {
    KanjiCode code = stated;
    if (code == KanjiCode::UNKNOWN) {
        CodeDetector detector;
        for (int i = 0; i < raw->Count() && !detector.Decided(); ++i) {
            detector.Add(raw->Strings(i));
        }
        code = detector.Code();
    }
    kanjiFilter.SetSourceCode(code == KanjiCode::UNKNOWN ? KanjiCode::SJIS : code);
    kanjiFilter.SetTargetCode(KanjiCode::SJIS);
    const KanjiCode source = kanjiFilter.GetSourceCode();
    const bool byteOrderMark = source == KanjiCode::UTF8 && !raw->IsEmpty() &&
                               raw->Strings(0).starts_with(CodeDetector::kByteOrderMark);
    if (byteOrderMark) {
        raw->Strings(0).erase(0, CodeDetector::kByteOrderMark.size());
    }
    LineOrigins origins{source, {}, {}};
    const bool keep = !writeCode || *writeCode == source;
    const KanjiCode lineCode =
        source == KanjiCode::UTF8 && writeCode == KanjiCode::EUC ? source : KanjiCode::SJIS;
    // Line by line in place: the same result as ConvertLines without a second list, and
    // without a new string for a line whose converted form fits where it was. Shift_JIS
    // lines are their own bytes.
    if (source != lineCode) {
        AnsiString converted;
        for (int i = 0; i < raw->Count(); ++i) {
            AnsiString& line = raw->Strings(i);
            converted.clear();
            const LineConversion result = kanjiFilter.ConvertLineTo(line, converted);
            if (result.geta != 0) {
                origins.geta.push_back({i, result.geta});
            }
            if (keep && result.MustKeepBytes()) {
                origins.kept.push_back({i, std::move(line), result.jis});
            }
            line.assign(converted);
        }
    }
    return {std::move(raw),
            std::move(origins),
            code,
            source,
            newlineFilter.GetNewlineType(),
            byteOrderMark,
            lineCode};
}

// The transform for the newline filter: each line as the writer writes it, in order, as
// ConvertLines would; empty when the lines go out as they are.
BryNewlineFilter::LineTransform Transform(LineWriter& writer) {
    if (!writer.Transforms()) {
        return {};
    }
    return [&writer](std::string_view line, AnsiString& out) { writer.Write(line, out); };
}

} // namespace

LoadedDocument ReadDocument(BryNewlineFilter& newlineFilter, BryKanjiFilter& kanjiFilter,
                            const AnsiString& path, KanjiCode stated,
                            std::optional<KanjiCode> writeCode) {
    kanjiFilter.SetSourceCode(stated);
    return Decode(newlineFilter, kanjiFilter, newlineFilter.ReadFile(path), stated, writeCode);
}

LoadedDocument ReadDocumentFrom(BryNewlineFilter& newlineFilter, BryKanjiFilter& kanjiFilter,
                                int fd, KanjiCode stated, std::optional<KanjiCode> writeCode) {
    kanjiFilter.SetSourceCode(stated);
    return Decode(newlineFilter, kanjiFilter, newlineFilter.ReadFrom(fd), stated, writeCode);
}

void WriteDocument(BryNewlineFilter& newlineFilter, BryKanjiFilter& kanjiFilter,
                   const AnsiString& path, const TStringList& lines, KanjiCode kanjiCode,
                   NewlineType newlineType, const LineOrigins& origins, const GetaReport& report,
                   KanjiCode lineCode) {
    newlineFilter.SetNewlineType(newlineType);
    LineWriter writer(kanjiFilter, kanjiCode, origins, report, lineCode);
    newlineFilter.WriteFile(path, lines, Transform(writer));
    if (!writer.Transforms()) {
        writer.ReportReadGeta();
    }
}

void WriteDocumentTo(BryNewlineFilter& newlineFilter, BryKanjiFilter& kanjiFilter, int fd,
                     const TStringList& lines, KanjiCode kanjiCode, NewlineType newlineType,
                     const LineOrigins& origins, const GetaReport& report) {
    newlineFilter.SetNewlineType(newlineType);
    LineWriter writer(kanjiFilter, kanjiCode, origins, report);
    newlineFilter.WriteTo(fd, lines, Transform(writer));
    if (!writer.Transforms()) {
        writer.ReportReadGeta();
    }
}

std::vector<GetaLine> CountGeta(BryKanjiFilter& kanjiFilter, const TStringList& lines,
                                KanjiCode kanjiCode, const LineOrigins& origins) {
    std::vector<GetaLine> found;
    const GetaReport collect = [&found](const GetaLine& line) { found.push_back(line); };
    LineWriter writer(kanjiFilter, kanjiCode, origins, collect);
    if (!writer.Transforms()) {
        writer.ReportReadGeta();
        return found;
    }
    AnsiString scratch;
    for (const AnsiString& line : lines) {
        scratch.clear();
        writer.Write(line, scratch);
    }
    return found;
}
