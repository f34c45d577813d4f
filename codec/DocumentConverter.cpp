#include "codec/DocumentConverter.h"

#include "platform/SystemCalls.h"

#include <sys/stat.h>
#include <unistd.h>

// The load step of one line: its Shift_JIS form; the JIS shift state carries on.
class DocumentConverter::LineDecoder {
public:
    LineDecoder(BryKanjiFilter& filter, KanjiCode from)
        : reading(filter), source(from == KanjiCode::UNKNOWN ? KanjiCode::SJIS : from) {
        reading.SetSourceCode(source);
        reading.SetTargetCode(KanjiCode::SJIS);
    }

    KanjiCode Source() const { return source; }

    // Sets sjis to raw's Shift_JIS form, valid until the next line.
    LineConversion Decode(std::string_view raw, std::string_view& sjis) {
        if (source == KanjiCode::SJIS) {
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
    AnsiString converted;
};

// One line's load and save steps: raw, in the code read, is written in the code to.
class DocumentConverter::LineConverter {
public:
    LineConverter(BryKanjiFilter& reading, BryKanjiFilter& writing, KanjiCode from, KanjiCode to,
                  const GetaReport& report)
        : decoder(reading, from), sameCode(decoder.Source() == to),
          writer(writing, to, none, report) {}

    void Convert(std::string_view raw, AnsiString& out) {
        const int index = next++;
        std::string_view sjis;
        const LineConversion read = decoder.Decode(raw, sjis);
        // Such a line either writes back to its own bytes or is kept as read.
        if (sameCode && read.selfContained) {
            out.append(raw);
            return;
        }
        writer.WriteConverted(index, sjis, read.geta, out);
    }

private:
    LineDecoder decoder;
    const bool sameCode;
    const LineOrigins none;
    LineWriter writer;
    int next = 0;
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

DocumentConverter::DocumentConverter(int descriptor)
    : fd(descriptor), start(SeekableStart(descriptor)) {}

DocumentConverter::~DocumentConverter() = default;

KanjiCode DocumentConverter::DetectCode() {
    Hold();
    Rewind();
    for (std::string_view line; Next(line);) {
        const KanjiCode code = BryKanjiFilter::DetectCode(line);
        if (code != KanjiCode::UNKNOWN) {
            return code;
        }
    }
    return KanjiCode::UNKNOWN;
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

void DocumentConverter::Decode(KanjiCode from, const DecodedLineSink& sink) {
    LineDecoder decoder(reading, from);
    Rewind();
    for (std::string_view line; Next(line);) {
        std::string_view sjis;
        const LineConversion read = decoder.Decode(line, sjis);
        sink(sjis, line, read);
    }
}

void DocumentConverter::CountGeta(KanjiCode from, KanjiCode to, const GetaReport& report) {
    Hold();
    LineConverter converter(reading, writing, from, to, report);
    AnsiString scratch;
    Rewind();
    for (std::string_view line; Next(line);) {
        scratch.clear();
        converter.Convert(line, scratch);
    }
}

void DocumentConverter::Convert(KanjiCode from, KanjiCode to, BryNewlineFilter& output,
                                const GetaReport& report) {
    LineConverter converter(reading, writing, from, to, report);
    const BryNewlineFilter::LineTransform transform =
        [&converter](std::string_view line, AnsiString& out) { converter.Convert(line, out); };
    try {
        Rewind();
        for (std::string_view line; Next(line);) {
            output.WriteLine(line, transform);
        }
    } catch (...) {
        output.Abandon(); // nothing of a stopped conversion may be put in place
        throw;
    }
}

void DocumentConverter::Hold() {
    if (IsSeekable() || held) {
        return;
    }
    try {
        held = input.ReadFrom(fd);
    } catch (const BryNewlineFilterIOException& e) {
        throw DocumentInputError(e);
    }
    heldNewline = input.GetNewlineType();
}

void DocumentConverter::Rewind() {
    heldNext = 0;
    if (!held) {
        input.AttachForRead(fd, start);
    }
}

bool DocumentConverter::Next(std::string_view& line) {
    if (held) {
        if (heldNext == held->Count()) {
            return false;
        }
        line = held->Strings(heldNext++);
        return true;
    }
    try {
        if (input.IsEndOfFile()) {
            input.Close();
            return false;
        }
        line = input.ReadLineView();
        return true;
    } catch (const BryNewlineFilterIOException& e) {
        throw DocumentInputError(e);
    }
}
