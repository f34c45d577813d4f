// Converts a document from one descriptor to another a line at a time, with the load and
// save steps of the editor's pipeline. A regular file is read again where a second pass is
// needed, so memory stays flat for any size; any other input, once it must be held, is
// copied into a temporary file and read as a regular file (held in memory only when no
// temporary file can be made).
#pragma once

#include "codec/BryKanjiFilter.h"
#include "codec/BryNewlineFilter.h"
#include "codec/LineWriter.h"
#include "codec/TextEvidence.h"
#include "codec/Utf16Sniff.h"
#include "platform/FileDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <sys/types.h>

class CodeDetector;
class ContentHash;

// A failure reading the input, told apart from the output's failures.
class DocumentInputError : public BryNewlineFilterIOException {
public:
    explicit DocumentInputError(const BryNewlineFilterIOException& e)
        : BryNewlineFilterIOException(e) {}
};

class DocumentConverter {
public:
    // A regular file is converted in chunks of about this size on two threads.
    static constexpr std::size_t kChunkSize = std::size_t{2} << 20;
    // The code that lines from code from are read in: a document of no known code reads as
    // Shift_JIS.
    static KanjiCode ReadAs(KanjiCode from);

    // fd stays open and the caller's; reading starts where it is. All but the constructor
    // throw DocumentInputError for the input, BryNewlineFilterIOException for the output.
    explicit DocumentConverter(int fd, std::size_t chunkSize = kChunkSize);
    ~DocumentConverter();
    DocumentConverter(const DocumentConverter&) = delete;
    DocumentConverter& operator=(const DocumentConverter&) = delete;

    // A line longer than bytes fails reading with EFBIG before it is held whole.
    void SetLongestLine(std::size_t bytes) { input.SetLongestLine(bytes); }
    // The code as CodeDetector tells it, or UNKNOWN.
    KanjiCode DetectCode();
    // The same, but reading stops once the evidence is read when all before is valid UTF-8
    // and that is the code, with no byte order mark: UTF8 then, tentative, which only a later
    // line that is not valid UTF-8 changes (DecodeIfUtf8 finds out on the way).
    KanjiCode GuessCode(bool& tentative);
    // Reads only as far as it takes to tell whether the input is text (the code is stated).
    void CheckText();
    // After DetectCode, GuessCode or CheckText: where the bytes that make the input no text start
    // (the first NUL, or control bytes), and whether it is UTF-16 (its code then UNKNOWN).
    std::optional<TextEvidence::BinaryMark> Binary() const { return binary; }
    Utf16Order Utf16() const { return utf16; }
    // Whether the document starts with the UTF-8 byte order mark: read as UTF-8, it is no
    // text, and no step hands it over or writes it.
    bool HasByteOrderMark();
    // The line end that reading meets last, or UNKNOWN.
    NewlineType LastLineEnd();
    // Hands over each line's Shift_JIS form as the load step makes it (from UNKNOWN reads as
    // SJIS), with the line as read and what converting it found; both views are valid only
    // during the call. With to UTF8, the lines' UTF-8 form (of UTF-8 lines, the lines as read;
    // of EUC lines, a pair CP932 leaves unassigned as its bytes: they are an editor's).
    // With readHash, the bytes this pass reads go into it as well, the byte order mark passed
    // over first: the very bytes the lines were made of, hashed on another thread meanwhile.
    // Only an input read as a file (not one held in memory) gives them.
    using DecodedLineSink =
        std::function<void(std::string_view sjis, std::string_view raw, const LineConversion&)>;
    void Decode(KanjiCode from, const DecodedLineSink& sink, KanjiCode to = KanjiCode::SJIS,
                ContentHash* readHash = nullptr);
    // Decode from and to UTF8 after a tentative guess, each line checked as DetectCode checks
    // it: false, having stopped at the first line that is not valid UTF-8 (or at the end when
    // no character of three or four bytes came), when DetectCode would not tell UTF8.
    bool DecodeIfUtf8(const DecodedLineSink& sink, ContentHash* readHash = nullptr);
    // Reports each line that Convert would write with 〓, and writes nothing.
    void CountGeta(KanjiCode from, KanjiCode to, const GetaReport& report);
    // Writes every line from code from (UNKNOWN reads as SJIS) in code to, into output,
    // which the caller opened for writing and commits with Close. A line whose bytes cannot
    // be written back from its Shift_JIS form is written as read when from is to. A regular
    // file goes in chunks of whole lines, two at a time on two threads, written in order and
    // with the 〓 reported in order; any other input that none of the above held is read as
    // it comes, so only once. With byteOrderMark, output in UTF-8 starts with one.
    void Convert(KanjiCode from, KanjiCode to, BryNewlineFilter& output, const GetaReport& report,
                 bool byteOrderMark = false);

private:
    class LineDecoder;
    class LineConverter;
    class ChunkLane;

    // How far detection reads: until the code is decided, until it looks like UTF-8, or
    // only until the evidence is read.
    enum class DetectUntil { Decided, Utf8Guess, Settled };
    KanjiCode Detect(DetectUntil until, bool& tentative);
    std::string Head();
    std::optional<std::uint64_t> FirstNul(std::uint64_t before);
    // false when check stops it at a line that is not valid UTF-8.
    bool DecodeLines(KanjiCode from, KanjiCode to, const DecodedLineSink& sink,
                     ContentHash* readHash, CodeDetector* check);
    void ConvertInChunks(KanjiCode from, KanjiCode to, BryNewlineFilter& output,
                         const GetaReport& report);
    void ConvertLines(KanjiCode from, KanjiCode to, BryNewlineFilter& output,
                      const GetaReport& report);

    void Hold();
    bool Spill();
    // Reading starts again, past the byte order mark when the lines are read in code from.
    void Rewind(KanjiCode from = KanjiCode::UNKNOWN);
    off_t DocumentStart() const { return start + static_cast<off_t>(skipped); }
    bool Next(std::string_view& line);
    void PassOverMark(std::string_view& line);
    bool IsSeekable() const { return start >= 0; }

    int fd; // the caller's, or once a pipe is spilled, spill's
    const std::size_t chunkSize;
    off_t start = -1;     // where a regular file's document starts; -1 for any other input
    FileDescriptor spill; // a pipe's input, copied into a file without a name
    BryNewlineFilter input;
    BryKanjiFilter reading;
    BryKanjiFilter writing;
    std::unique_ptr<TStringList> held; // a non-seekable input, once read whole
    NewlineType heldNewline = NewlineType::UNKNOWN;
    int heldNext = 0;
    std::size_t skipped = 0;      // bytes of a byte order mark that reading starts after
    bool markInFirstLine = false; // or, where it cannot, that the first line passes over
    bool firstLine = true;
    std::optional<TextEvidence::BinaryMark> binary;
    Utf16Order utf16 = Utf16Order::None;
};
