/*
 * Writes a document's lines for saving, one call per line in index order, since the cursors into
 * the kept lines and the read 〓 lines only move forward. A kept line whose index comes up is
 * written with its bytes as read; any other is converted, and its 〓, plus those reading gave it,
 * are reported when nonzero.
 */
#include "codec/LineWriter.h"

LineWriter::LineWriter(BryKanjiFilter& filter, KanjiCode kanjiCode, const LineOrigins& lineOrigins,
                       const GetaReport& getaReport, KanjiCode lineCode)
    : kanjiFilter(filter), origins(lineOrigins), report(getaReport),
      keptAsRead(kanjiCode == lineOrigins.code && !lineOrigins.kept.empty()) {
    kanjiFilter.SetSourceCode(lineCode);
    kanjiFilter.SetThroughSjis(true);
    // SourceLineWriter sets this again after building its LineWriter, so its choice is the one
    // that holds.
    kanjiFilter.SetWritesUnassigned(false);
    kanjiFilter.SetTargetCode(kanjiCode);
}

bool LineWriter::Transforms() const {
    return kanjiFilter.GetTargetCode() != KanjiCode::SJIS || keptAsRead;
}

void LineWriter::Write(std::string_view line, AnsiString& out) {
    const int index = next++;
    if (keptAsRead && nextKept < origins.kept.size() && origins.kept[nextKept].index == index) {
        WriteAsRead(origins.kept[nextKept++].AsRead(), out);
        return;
    }
    WriteConverted(index, line, origins.geta.empty() ? 0 : ReadAsGeta(index), out);
}

void LineWriter::WriteConverted(int index, std::string_view line, std::size_t readGeta,
                                AnsiString& out) {
    const std::size_t geta = kanjiFilter.ConvertLineTo(line, out).geta + readGeta;
    if (geta != 0 && report) {
        report({index, geta});
    }
}

void LineWriter::ReportReadGeta() const {
    if (report) {
        for (const GetaLine& line : origins.geta) {
            report(line);
        }
    }
}

std::size_t LineWriter::ReadAsGeta(int index) {
    // Skips the 〓 entries of earlier lines: with entries at 2 and 5, index 3 returns 0 and index 5
    // returns its count.
    while (nextGeta < origins.geta.size() && origins.geta[nextGeta].index < index) {
        ++nextGeta;
    }
    return nextGeta < origins.geta.size() && origins.geta[nextGeta].index == index
               ? origins.geta[nextGeta].count
               : 0;
}
