#include "codec/DocumentPipeline.h"

#include "codec/CodeDetector.h"
#include "platform/BackgroundTask.h"

#include <cstddef>
#include <utility>

namespace {

// Writes each line a source hands over, as read when it is kept and the code is the one
// read, converted otherwise.
class SourceLineWriter {
public:
    SourceLineWriter(BryKanjiFilter& kanjiFilter, KanjiCode kanjiCode, KanjiCode keptCode,
                     const GetaReport& report, KanjiCode lineCode)
        : filter(kanjiFilter), writer(kanjiFilter, kanjiCode, none, report, lineCode),
          asReadWins(kanjiCode == keptCode) {
        // In a document read in EUC, bytes of no UTF-8 character are the pairs CP932 leaves
        // unassigned, held as read (what is typed there is cut to CP932): they go back as such.
        filter.SetWritesUnassigned(keptCode == KanjiCode::EUC);
    }

    // Whether a line given with its bytes as read is written with them.
    bool WritesAsRead() const { return asReadWins; }
    // The next line is given with these bytes as read, or none.
    void Next(const LineAsRead* bytes) { asRead = bytes; }

    void Write(std::string_view line, AnsiString& out) {
        const int index = next++;
        if (asRead && asReadWins) {
            writer.WriteAsRead(*asRead, out);
        } else {
            writer.WriteConverted(index, line, 0, out);
        }
    }

    // The next count lines, none given as read, each followed by lineEnd, converted at once
    // into another code. false, with nothing written, where a line has a 〓 (which needs its
    // line) or a CR or LF of its own that makes another line end (a line at a time makes it a
    // 〓): they go one at a time then.
    bool WriteWhole(std::string_view lines, std::size_t count, std::string_view lineEnd,
                    AnsiString& out) {
        if (!BryKanjiFilter::ConvertsWholeLines(filter.GetSourceCode(), filter.GetTargetCode())) {
            return false;
        }
        const std::size_t before = out.size();
        std::size_t ended = 0;
        if (filter.ConvertLinesTo(lines, lineEnd, out, ended).geta != 0 || ended != count) {
            out.resize(before);
            return false;
        }
        next += static_cast<int>(count);
        return true;
    }

private:
    BryKanjiFilter& filter;
    const LineOrigins none;
    LineWriter writer;
    const bool asReadWins;
    const LineAsRead* asRead = nullptr;
    int next = 0;
};

// Gathers the lines a source hands over into batches that a second thread converts and
// writes while the next batch is gathered: taking the lines from the edit control (their
// Shift_JIS or UTF-8 form) and converting them each have a core.
class BatchedLineWriter {
public:
    BatchedLineWriter(BryNewlineFilter& filter, SourceLineWriter& lineWriter)
        : newlineFilter(filter), writer(lineWriter), lineEnd(filter.LineEnd()) {}

    // Each line is followed by its line end, so that a batch can be converted whole. Not
    // one with a line as read, nor one where a CR ending a line or an LF starting one would
    // make one line end with the line end beside it, which no count of them would show.
    void Add(std::string_view sjis, const LineAsRead* asRead) {
        Batch& batch = batches[filling];
        const bool raw = asRead != nullptr && writer.WritesAsRead();
        const std::string_view line = raw ? asRead->bytes : sjis;
        batch.bytes.append(line);
        batch.lines.push_back({batch.bytes.size(), raw, raw ? asRead->jis : JisShifts{}});
        batch.bytes.append(lineEnd);
        batch.oneAtATime =
            batch.oneAtATime || raw || line.ends_with('\r') || line.starts_with('\n');
        if (batch.bytes.size() >= kBatchBytes) {
            Hand();
        }
    }

    // Returns once every line is written; throws what writing threw.
    void Finish() {
        Hand();
        second.Wait();
    }

private:
    static constexpr std::size_t kBatchBytes = std::size_t{1} << 20;

    struct Line {
        std::size_t end; // in the batch's bytes
        bool asRead;     // the bytes are those the line was read with
        JisShifts jis;   // and the shift states they were read in
    };
    struct Batch {
        AnsiString bytes; // each line followed by its line end
        std::vector<Line> lines;
        bool oneAtATime = false; // the lines must be converted one at a time
    };

    void Hand() {
        second.Wait(); // the other batch is free again
        Batch& full = batches[filling];
        filling ^= 1;
        Batch& next = batches[filling];
        next.bytes.clear();
        next.lines.clear();
        next.oneAtATime = false;
        second.Run([this, &full] { Write(full); });
    }

    // The batch's lines as written, each with its line end, go out as one block.
    void Write(const Batch& batch) {
        if (batch.oneAtATime ||
            !writer.WriteWhole(batch.bytes, batch.lines.size(), lineEnd, written)) {
            std::size_t start = 0;
            for (const Line& line : batch.lines) {
                const std::string_view bytes(batch.bytes.data() + start, line.end - start);
                const LineAsRead asRead{bytes, line.jis};
                writer.Next(line.asRead ? &asRead : nullptr);
                writer.Write(bytes, written);
                written.append(lineEnd);
                start = line.end + lineEnd.size();
            }
        }
        newlineFilter.WriteBlock(written);
    }

    BryNewlineFilter& newlineFilter;
    SourceLineWriter& writer;
    const std::string_view lineEnd;
    AnsiString written; // used by the second thread only
    Batch batches[2];
    int filling = 0;
    BackgroundTask second; // last, so that it ends before the batches go
};

// The thread of the batches has ended when this returns or throws.
void WriteBatched(const LineSource& source, BryNewlineFilter& newlineFilter,
                  SourceLineWriter& writer) {
    BatchedLineWriter batches(newlineFilter, writer);
    source(
        [&batches](std::string_view sjis, const LineAsRead* asRead) { batches.Add(sjis, asRead); });
    batches.Finish();
}

} // namespace

bool WriteLines(BryNewlineFilter& newlineFilter, BryKanjiFilter& kanjiFilter,
                const AnsiString& path, const LineSource& source, KanjiCode kanjiCode,
                NewlineType newlineType, KanjiCode keptCode, const GetaConfirm& confirm,
                bool byteOrderMark, KanjiCode lineCode) {
    newlineFilter.SetNewlineType(newlineType);
    std::vector<GetaLine> geta;
    const GetaReport collect = [&geta](const GetaLine& line) { geta.push_back(line); };
    SourceLineWriter writer(kanjiFilter, kanjiCode, keptCode, collect, lineCode);
    newlineFilter.OpenForWrite(path);
    try {
        if (byteOrderMark && kanjiCode == KanjiCode::UTF8) {
            AnsiString mark(CodeDetector::kByteOrderMark);
            newlineFilter.WriteBlock(mark);
        }
        WriteBatched(source, newlineFilter, writer);
        if (!geta.empty() && confirm && !confirm(geta)) {
            newlineFilter.Abandon();
            return false;
        }
        newlineFilter.Close();
    } catch (...) {
        newlineFilter.Abandon(); // a partial replacement must never be put in place
        throw;
    }
    return true;
}
