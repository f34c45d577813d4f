#include "codec/DocumentConverter.h"

#include "codec/ChunkPlanner.h"
#include "codec/CodeDetector.h"
#include "codec/LineEnds.h"
#include "platform/BackgroundTask.h"
#include "platform/ContentHash.h"
#include "platform/FileNames.h"
#include "platform/FileWriteError.h"
#include "platform/SafeFileWriter.h"
#include "platform/SystemCalls.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

KanjiCode DocumentConverter::ReadAs(KanjiCode from) {
    return from == KanjiCode::UNKNOWN ? KanjiCode::SJIS : from;
}

// The load step of one line: its Shift_JIS form; the JIS shift state carries on.
class DocumentConverter::LineDecoder {
public:
    // forEditor: the lines go to an editor, which shows a pair of EUC that CP932 leaves
    // unassigned as its bytes and writes them back; a conversion writes 〓 for it.
    LineDecoder(BryKanjiFilter& filter, KanjiCode from, KanjiCode to = KanjiCode::SJIS,
                bool forEditor = false)
        : reading(filter), source(ReadAs(from)), target(to) {
        reading.SetSourceCode(source);
        reading.SetTargetCode(target);
        reading.SetKeepsUnassigned(forEditor);
    }

    KanjiCode Source() const { return source; }

    // Sets sjis to raw's form in the target code, valid until the next line.
    LineConversion Decode(std::string_view raw, std::string_view& sjis) {
        if (source == target) {
            sjis = raw;
            return {};
        }
        converted.clear();
        const LineConversion read = reading.ConvertLineTo(raw, converted);
        sjis = converted;
        return read;
    }

private:
    BryKanjiFilter& reading;
    const KanjiCode source;
    const KanjiCode target;
    AnsiString converted;
};

// One line's load and save steps: raw, in the code read, is written in the code to. EUC and
// JIS are written straight into each other, as through Shift_JIS: one conversion, not two.
// A line written with 〓 is told with its bad bytes.
class DocumentConverter::LineConverter {
public:
    LineConverter(BryKanjiFilter& reading, BryKanjiFilter& writing, KanjiCode from, KanjiCode to,
                  const GetaReport& report)
        : decoder(reading, from), sameCode(decoder.Source() == to),
          direct(!sameCode && decoder.Source() != KanjiCode::SJIS && to != KanjiCode::SJIS),
          withBad(report ? GetaReport([this, &report](const GetaLine& line) {
              report({line.index, line.count, BadBytes(decoder.Source(), current)});
          })
                         : GetaReport()),
          writer(writing, to, none, withBad, direct ? decoder.Source() : KanjiCode::SJIS),
          reader(direct ? writing : reading) {}

    // The filter that reads the lines: its JIS shift state carries on from line to line.
    BryKanjiFilter& Reader() { return reader; }

    void Convert(std::string_view raw, AnsiString& out) {
        const int index = next++;
        current = raw;
        if (direct) {
            writer.WriteConverted(index, raw, 0, out);
            return;
        }
        // Each line either writes back to its own bytes, from the JIS shift state that the
        // line before ends in, or is kept as read: so all of them are as read.
        if (sameCode) {
            out.append(raw);
            return;
        }
        std::string_view sjis;
        const LineConversion read = decoder.Decode(raw, sjis);
        writer.WriteConverted(index, sjis, read.geta, out);
    }

private:
    LineDecoder decoder;
    const bool sameCode;
    const bool direct;
    const LineOrigins none;
    std::string_view current; // the line being converted
    const GetaReport withBad;
    LineWriter writer;
    BryKanjiFilter& reader;
    int next = 0;
};

// Converts chunks of a regular file with filters of its own, so that two lanes can run at
// once; a lane is a cache line apart from the other, which writes as often.
class alignas(64) DocumentConverter::ChunkLane {
public:
    // What the lane made of its last chunk: the lines as written, each with its line end,
    // and the lines written with 〓 by their place in the chunk.
    struct Result {
        AnsiString bytes;
        std::vector<GetaLine> geta;
        int lines = 0;
        BryKanjiFilter::JisMode jisEnd = BryKanjiFilter::JisAscii;
    };

    ChunkLane(int descriptor, KanjiCode sourceCode, KanjiCode targetCode, std::string_view end)
        : fd(descriptor), from(sourceCode), to(targetCode), lineEnd(end),
          wholeLines(BryKanjiFilter::ConvertsWholeLines(ReadAs(from), to)) {}

    Result& Made() { return result; }

    void Convert(const DocumentChunk& chunk, BryKanjiFilter::JisMode jisStart) {
        result.bytes.clear();
        result.geta.clear();
        result.lines = 0;
        result.jisEnd = BryKanjiFilter::JisAscii;
        try {
            input.AttachForRead(fd, chunk.offset, chunk.length);
            if (wholeLines) {
                ConvertWhole(input.ReadRestView(), jisStart);
            } else {
                ConvertLines(jisStart);
            }
            input.Close();
        } catch (const BryNewlineFilterIOException& e) {
            throw DocumentInputError(e);
        }
    }

private:
    // The chunk's lines convert at once, as LineConverter would convert them one at a time;
    // the line of each 〓 is noted on the way, so a 〓 costs nothing more than itself.
    void ConvertWhole(std::string_view text, BryKanjiFilter::JisMode jisStart) {
        writing.SetSourceCode(ReadAs(from));
        writing.SetTargetCode(to);
        writing.SetThroughSjis(true);
        writing.SetJisMode(jisStart);
        std::size_t lines = 0;
        getaLines.clear();
        writing.ConvertLinesTo(text, lineEnd, result.bytes, lines, &getaLines);
        for (const std::size_t line : getaLines) {
            const int index = static_cast<int>(line);
            if (result.geta.empty() || result.geta.back().index != index) {
                result.geta.push_back({index, 0});
            }
            ++result.geta.back().count;
        }
        CountBadBytes(text);
        result.jisEnd = writing.GetJisMode();
        result.lines = static_cast<int>(lines);
    }

    // Each line written with 〓 is found by its line ends, up to the last such line of the
    // chunk: a chunk without 〓 is not read again.
    void CountBadBytes(std::string_view text) {
        std::size_t at = 0; // where line index starts
        int index = 0;
        for (GetaLine& line : result.geta) {
            for (; index < line.index; ++index) {
                at = *lineends::EndOfLineEnd(text, lineends::FindLineEndByte(text, at), false);
            }
            const std::size_t end = std::min(lineends::FindLineEndByte(text, at), text.size());
            line.bad = BadBytes(ReadAs(from), text.substr(at, end - at));
        }
    }

    void ConvertLines(BryKanjiFilter::JisMode jisStart) {
        const GetaReport report = [this](const GetaLine& line) { result.geta.push_back(line); };
        LineConverter converter(reading, writing, from, to, report);
        converter.Reader().SetJisMode(jisStart);
        while (!input.IsEndOfFile()) {
            converter.Convert(input.ReadLineView(), result.bytes);
            result.bytes.append(lineEnd);
            ++result.lines;
        }
        result.jisEnd = converter.Reader().GetJisMode();
    }

    const int fd;
    const KanjiCode from;
    const KanjiCode to;
    const std::string_view lineEnd;
    const bool wholeLines;
    BryNewlineFilter input;
    BryKanjiFilter reading;
    BryKanjiFilter writing;
    std::vector<std::size_t> getaLines; // the line of each 〓 of a chunk converted whole
    Result result;
};

namespace {

// Where the regular file open on fd is read from, or -1 for any other input.
off_t SeekableStart(int fd) {
    struct stat st {};
    if (sys::Fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        return -1;
    }
    return ::lseek(fd, 0, SEEK_CUR);
}

} // namespace

DocumentConverter::DocumentConverter(int descriptor, std::size_t chunks)
    : fd(descriptor), chunkSize(chunks), start(SeekableStart(descriptor)) {}

DocumentConverter::~DocumentConverter() = default;

KanjiCode DocumentConverter::DetectCode() {
    bool tentative = false;
    return Detect(DetectUntil::Decided, tentative);
}

KanjiCode DocumentConverter::GuessCode(bool& tentative) {
    return Detect(DetectUntil::Utf8Guess, tentative);
}

void DocumentConverter::CheckText() {
    bool tentative = false;
    Detect(DetectUntil::Settled, tentative);
}

KanjiCode DocumentConverter::Detect(DetectUntil until, bool& tentative) {
    Hold();
    tentative = false;
    binary.reset();
    utf16 = Utf16OrderOf(Head());
    if (utf16 != Utf16Order::None) {
        return KanjiCode::UNKNOWN;
    }
    Rewind();
    CodeDetector detector;
    for (std::string_view line; !detector.Decided() && Next(line);) {
        detector.Add(line);
        if (until == DetectUntil::Settled && detector.Settled()) {
            break;
        }
        if (until == DetectUntil::Utf8Guess && detector.Settled() && !detector.Decided() &&
            detector.Code() == KanjiCode::UTF8) {
            tentative = true;
            break;
        }
    }
    binary = detector.Binary();
    if (binary && binary->nul && IsSeekable()) { // the detector counts a line end as one byte
        binary->at = FirstNul(binary->at + 1).value_or(binary->at);
    }
    return detector.Code();
}

// The first bytes of the document, or of its lines as held (each line end as LF).
std::string DocumentConverter::Head() {
    std::string head;
    if (!IsSeekable()) {
        for (int i = 0; i < held->Count() && head.size() < kUtf16SniffBytes; ++i) {
            head += held->Strings(i) + "\n";
        }
        return head;
    }
    head.resize(kUtf16SniffBytes);
    const ssize_t got = sys::Read(fd, head.data(), head.size(), start);
    head.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return head;
}

// Where the first NUL of a regular file is, looking at no more than twice limit bytes
// (lines may end in two bytes).
std::optional<std::uint64_t> DocumentConverter::FirstNul(std::uint64_t limit) {
    std::vector<char> block(std::size_t{64} << 10);
    for (std::uint64_t at = 0; at < limit * 2;) {
        const ssize_t got =
            sys::Read(fd, block.data(), block.size(), start + static_cast<off_t>(at));
        if (got <= 0) {
            break;
        }
        const void* nul = std::memchr(block.data(), 0, static_cast<std::size_t>(got));
        if (nul) {
            return at + static_cast<std::uint64_t>(static_cast<const char*>(nul) - block.data());
        }
        at += static_cast<std::uint64_t>(got);
    }
    return std::nullopt;
}

bool DocumentConverter::HasByteOrderMark() {
    Hold();
    Rewind();
    std::string_view line;
    return Next(line) && line.starts_with(CodeDetector::kByteOrderMark);
}

NewlineType DocumentConverter::LastLineEnd() {
    Hold();
    if (held) {
        return heldNewline;
    }
    try {
        return input.LastLineEndOf(fd, start);
    } catch (const BryNewlineFilterIOException& e) {
        throw DocumentInputError(e);
    }
}

void DocumentConverter::Decode(KanjiCode from, const DecodedLineSink& sink, KanjiCode to,
                               ContentHash* readHash) {
    DecodeLines(from, to, sink, readHash, nullptr);
}

bool DocumentConverter::DecodeIfUtf8(const DecodedLineSink& sink, ContentHash* readHash) {
    CodeDetector detector;
    return DecodeLines(KanjiCode::UTF8, KanjiCode::UTF8, sink, readHash, &detector) &&
           detector.Code() == KanjiCode::UTF8;
}

bool DocumentConverter::DecodeLines(KanjiCode from, KanjiCode to, const DecodedLineSink& sink,
                                    ContentHash* readHash, CodeDetector* check) {
    LineDecoder decoder(reading, from, to, true);
    Rewind(from);
    if (readHash) {
        readHash->Update(CodeDetector::kByteOrderMark.substr(0, skipped));
    }
    const BryNewlineFilter::BlockHashing hashing(input, readHash);
    for (std::string_view line; Next(line);) {
        if (check) {
            check->Add(line);
            if (!check->ValidUtf8()) {
                return false;
            }
        }
        std::string_view sjis;
        const LineConversion conversion = decoder.Decode(line, sjis);
        sink(sjis, line, conversion);
    }
    return true;
}

void DocumentConverter::CountGeta(KanjiCode from, KanjiCode to, const GetaReport& report) {
    Hold();
    LineConverter converter(reading, writing, from, to, report);
    AnsiString scratch;
    Rewind(from);
    for (std::string_view line; Next(line);) {
        scratch.clear();
        converter.Convert(line, scratch);
    }
}

void DocumentConverter::Convert(KanjiCode from, KanjiCode to, BryNewlineFilter& output,
                                const GetaReport& report, bool byteOrderMark) {
    try {
        if (byteOrderMark && to == KanjiCode::UTF8) {
            AnsiString mark(CodeDetector::kByteOrderMark);
            output.WriteBlock(mark);
        }
        if (IsSeekable()) {
            ConvertInChunks(from, to, output, report);
        } else {
            ConvertLines(from, to, output, report);
        }
    } catch (...) {
        output.Abandon(); // nothing of a stopped conversion may be put in place
        throw;
    }
}

// The next chunk goes to a second lane when the shift state it starts in is known; else it
// waits for the one before it. Chunks are written and their 〓 told in order.
void DocumentConverter::ConvertInChunks(KanjiCode from, KanjiCode to, BryNewlineFilter& output,
                                        const GetaReport& report) {
    ChunkLane here(fd, from, to, output.LineEnd());
    ChunkLane there(fd, from, to, output.LineEnd());
    DocumentChunk chunk;
    DocumentChunk next;
    int linesBefore = 0;
    BryKanjiFilter::JisMode jisMode = BryKanjiFilter::JisAscii;
    const auto deliver = [&](ChunkLane& lane) {
        ChunkLane::Result& made = lane.Made();
        if (report) {
            for (const GetaLine& line : made.geta) {
                report({linesBefore + line.index, line.count, line.bad});
            }
        }
        linesBefore += made.lines;
        jisMode = made.jisEnd;
        output.WriteBlock(made.bytes);
    };
    // Made for a second chunk only: most files in a batch have one, and a thread each cost
    // more than converting them. Last, so that it ends before what it works on goes.
    std::optional<BackgroundTask> second;
    Rewind(from);
    ChunkPlanner planner(fd, DocumentStart(), from, chunkSize);
    for (bool more = planner.Next(chunk); more;) {
        const bool hasNext = planner.Next(next);
        const bool together = hasNext && next.jisStart.has_value();
        if (together) {
            if (!second) {
                second.emplace();
            }
            second->Run([&] { there.Convert(next, *next.jisStart); });
        }
        here.Convert(chunk, jisMode);
        if (together) {
            second->Wait();
        }
        deliver(here);
        if (together) {
            deliver(there);
            more = planner.Next(chunk);
        } else {
            chunk = next;
            more = hasNext;
        }
    }
}

void DocumentConverter::ConvertLines(KanjiCode from, KanjiCode to, BryNewlineFilter& output,
                                     const GetaReport& report) {
    LineConverter converter(reading, writing, from, to, report);
    const BryNewlineFilter::LineTransform transform =
        [&converter](std::string_view line, AnsiString& out) { converter.Convert(line, out); };
    Rewind(from);
    for (std::string_view line; Next(line);) {
        output.WriteLine(line, transform);
    }
}

void DocumentConverter::Hold() {
    if (IsSeekable() || held || Spill()) {
        return;
    }
    try {
        held = input.ReadFrom(fd);
    } catch (const BryNewlineFilterIOException& e) {
        throw DocumentInputError(e);
    }
    heldNewline = input.GetNewlineType();
}

namespace {

[[noreturn]] void FailInput(int code, const AnsiString& message) {
    throw DocumentInputError(BryNewlineFilterIOException(code, message));
}

// Whether the file system of the file open on fd keeps a tenth of its room free after
// length more bytes: an endless input (or a huge one) is refused before it fills the disk
// for everyone. Where that cannot be told (some file systems give no sizes), the writes
// themselves decide.
bool LeavesRoom(int fd, std::size_t length) {
    struct statvfs st {};
    if (fstatvfs(fd, &st) != 0 || st.f_blocks == 0) {
        return true;
    }
    const unsigned long long room = static_cast<unsigned long long>(st.f_bavail) * st.f_frsize;
    const unsigned long long size = static_cast<unsigned long long>(st.f_blocks) * st.f_frsize;
    return room >= length + size / 10;
}

} // namespace

// Copies the rest of the input into a file without a name in the temporary folder, to be
// read from then on as a regular file: memory stays flat however much a pipe brings, and
// the conversion goes in chunks on two threads. false when no such file can be made.
bool DocumentConverter::Spill() {
    const AnsiString folder = TemporaryFolder();
    FileDescriptor file(sys::OpenAnonymous(folder.c_str(), 0600));
    if (!file.IsOpen()) {
        return false;
    }
    std::vector<char> block(kChunkSize);
    for (;;) {
        const ssize_t got = sys::Read(fd, block.data(), block.size());
        if (got < 0) {
            FailInput(errno, std::strerror(errno));
        }
        if (got == 0) {
            break;
        }
        try {
            if (!LeavesRoom(file.Get(), static_cast<std::size_t>(got))) {
                throw FileWriteError(ENOSPC);
            }
            SafeFileWriter::WriteFully(
                file.Get(), std::string_view(block.data(), static_cast<std::size_t>(got)));
        } catch (const FileWriteError& e) {
            FailInput(e.Code(),
                      AnsiString(e.what()) + " (a temporary copy of the input in " + folder + ")");
        }
    }
    spill = std::move(file);
    fd = spill.Get();
    start = 0;
    return true;
}

// A regular file is read from past the mark, as its chunks are; other input passes over it
// in its first line, so that it is not held for that.
void DocumentConverter::Rewind(KanjiCode from) {
    skipped = 0;
    markInFirstLine = false;
    if (from == KanjiCode::UTF8) {
        if (IsSeekable() && HasByteOrderMark()) {
            skipped = CodeDetector::kByteOrderMark.size();
        } else {
            markInFirstLine = true;
        }
    }
    heldNext = 0;
    firstLine = true;
    if (!held) {
        input.AttachForRead(fd, DocumentStart());
    }
}

bool DocumentConverter::Next(std::string_view& line) {
    if (held) {
        if (heldNext == held->Count()) {
            return false;
        }
        line = held->Strings(heldNext++);
        PassOverMark(line);
        return true;
    }
    try {
        if (input.IsEndOfFile()) {
            input.Close();
            return false;
        }
        line = input.ReadLineView();
        PassOverMark(line);
        return true;
    } catch (const BryNewlineFilterIOException& e) {
        throw DocumentInputError(e);
    }
}

void DocumentConverter::PassOverMark(std::string_view& line) {
    if (firstLine && markInFirstLine && line.starts_with(CodeDetector::kByteOrderMark)) {
        line.remove_prefix(CodeDetector::kByteOrderMark.size());
    }
    firstLine = false;
}
