// zuvconv's streaming conversion: the same code, line end and bytes as the document
// pipeline reading the whole file, from a regular file (read again where needed) and from
// a pipe (copied into a temporary file where needed, or held in memory when none can be
// made), and a failed read that puts nothing in place. The editor's load step: the same
// lines, kept bytes and 〓.
#include "codec/DocumentConverter.h"
#include "platform/ContentHash.h"
#include "platform/FileNames.h"
#include "platform/SystemCalls.h"
#include "tests/support/CaseName.h"
#include "tests/support/ListPipeline.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

std::string Repeat(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += line;
    }
    return text;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A document's bytes behind a descriptor: a regular file, or a pipe fed by a thread.
class Source {
public:
    Source(const std::string& bytes, bool pipe) {
        if (pipe) {
            int fds[2];
            EXPECT_EQ(::pipe(fds), 0);
            fd = fds[0];
            feeder = std::thread([bytes, out = fds[1]] {
                for (std::size_t done = 0; done < bytes.size();) {
                    const ssize_t n = write(out, bytes.data() + done, bytes.size() - done);
                    if (n <= 0) {
                        break;
                    }
                    done += static_cast<std::size_t>(n);
                }
                close(out);
            });
        } else {
            fd = memfd_create("zuv-converter", 0);
            EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
            lseek(fd, 0, SEEK_SET);
        }
    }
    ~Source() {
        close(fd); // a feeder still writing gets EPIPE and ends
        if (feeder.joinable()) {
            feeder.join();
        }
    }
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    int Fd() const { return fd; }

private:
    int fd = -1;
    std::thread feeder;
};

enum class Input {
    File,
    Pipe,             // copied into a temporary file once it must be held
    PipeHeldInMemory, // when no temporary file can be made
};

// No file can be made in the temporary folder.
class NoTemporaryFile : public SystemCallFaults {
public:
    int Before(SystemCall call, const char* path, std::size_t&) override {
        return call == SystemCall::OpenAnonymous && path == folder ? EACCES : 0;
    }

private:
    const std::string folder = TemporaryFolder();
};

// The input's bytes behind a descriptor, with a temporary file to be had or not.
class InputOf {
public:
    InputOf(const std::string& bytes, Input input) : source(bytes, input != Input::File) {
        if (input == Input::PipeHeldInMemory) {
            faults.emplace(noTemporaryFile);
        }
    }

    int Fd() const { return source.Fd(); }

private:
    Source source;
    NoTemporaryFile noTemporaryFile;
    std::optional<ScopedSystemCallFaults> faults;
};

struct Converted {
    std::string bytes;
    std::vector<GetaLine> geta;
};

// As zuvconv runs: code detected unless stated, the last line end kept.
Converted Stream(int fd, KanjiCode stated, KanjiCode to,
                 std::size_t chunkSize = DocumentConverter::kChunkSize) {
    DocumentConverter converter(fd, chunkSize);
    const KanjiCode from = stated != KanjiCode::UNKNOWN ? stated : converter.DetectCode();
    const NewlineType newline = converter.LastLineEnd();
    zuvtest::TempDir dir;
    Converted result;
    BryNewlineFilter output;
    output.SetNewlineType(newline);
    output.OpenForWrite(dir.File("out.txt"));
    converter.Convert(from, to, output, [&](const GetaLine& line) { result.geta.push_back(line); });
    output.Close();
    result.bytes = ReadBytes(dir.File("out.txt"));
    return result;
}

// The editor's pipeline counts no bad bytes: its lines come in Shift_JIS.
std::vector<GetaLine> WithoutBadBytes(std::vector<GetaLine> geta) {
    for (GetaLine& line : geta) {
        line.bad = 0;
    }
    return geta;
}

// The same through the whole-document pipeline.
Converted Whole(const std::string& bytes, KanjiCode stated, KanjiCode to) {
    Source source(bytes, false);
    BryNewlineFilter newlineFilter;
    BryKanjiFilter kanjiFilter;
    const LoadedDocument doc =
        ReadDocumentFrom(newlineFilter, kanjiFilter, source.Fd(), stated, to);
    zuvtest::TempDir dir;
    Converted result;
    WriteDocument(
        newlineFilter, kanjiFilter, dir.File("out.txt"), *doc.lines, to, doc.newlineType,
        doc.origins, [&](const GetaLine& line) { result.geta.push_back(line); }, doc.lineCode);
    result.bytes = ReadBytes(dir.File("out.txt"));
    return result;
}

// What the editor's load step hands over: the lines' Shift_JIS forms, the bytes as read of
// those that must keep them, and the 〓 that reading wrote.
struct Decoded {
    std::vector<std::string> lines;
    KeptLines kept;
    std::vector<GetaLine> geta;
};

Decoded DecodeAll(int fd) {
    DocumentConverter converter(fd);
    Decoded result;
    converter.Decode(converter.DetectCode(),
                     [&](std::string_view sjis, std::string_view raw, const LineConversion& read) {
                         const int index = static_cast<int>(result.lines.size());
                         if (read.MustKeepBytes()) {
                             result.kept.push_back({index, AnsiString(raw), read.jis});
                         }
                         if (read.geta != 0) {
                             result.geta.push_back({index, read.geta});
                         }
                         result.lines.emplace_back(sjis);
                     });
    return result;
}

// The lines of a document read as UTF-8.
std::vector<std::string> DecodedAsUtf8(const std::string& bytes) {
    Source source(bytes, false);
    DocumentConverter converter(source.Fd());
    std::vector<std::string> lines;
    converter.Decode(
        KanjiCode::UTF8,
        [&](std::string_view text, auto, const auto&) { lines.emplace_back(text); },
        KanjiCode::UTF8);
    return lines;
}

// The same through the whole-document pipeline.
Decoded DecodeWhole(const std::string& bytes) {
    Source source(bytes, false);
    BryNewlineFilter newlineFilter;
    BryKanjiFilter kanjiFilter;
    LoadedDocument doc =
        ReadDocumentFrom(newlineFilter, kanjiFilter, source.Fd(), KanjiCode::UNKNOWN);
    return {{doc.lines->begin(), doc.lines->end()},
            std::move(doc.origins.kept),
            std::move(doc.origins.geta)};
}

void ExpectSameDecoding(const Decoded& decoded, const Decoded& whole) {
    EXPECT_TRUE(decoded.lines == whole.lines);
    EXPECT_EQ(decoded.kept, whole.kept);
    EXPECT_EQ(decoded.geta, whole.geta);
}

struct ReadingCase {
    const char* name;
    std::string bytes;
    KanjiCode code;
    NewlineType newline;

    friend void PrintTo(const ReadingCase& c, std::ostream* os) { *os << c.name; }
};

class StreamReading : public testing::TestWithParam<std::tuple<ReadingCase, Input>> {};

TEST_P(StreamReading, FindsTheFirstDecidingCodeAndTheLastLineEnd) {
    const auto& [c, input] = GetParam();
    InputOf source(c.bytes, input);
    DocumentConverter converter(source.Fd());
    EXPECT_EQ(converter.DetectCode(), c.code);
    EXPECT_EQ(converter.LastLineEnd(), c.newline);
}

// A file is also cut at every line end, the chunks converted on two threads.
TEST_P(StreamReading, ConvertsAsTheWholeDocumentPipeline) {
    const auto& [c, input] = GetParam();
    for (const KanjiCode to : {KanjiCode::SJIS, KanjiCode::JIS, KanjiCode::EUC}) {
        const Converted whole = Whole(c.bytes, KanjiCode::UNKNOWN, to);
        for (const std::size_t chunkSize : {DocumentConverter::kChunkSize, std::size_t{1}}) {
            InputOf source(c.bytes, input);
            const Converted streamed = Stream(source.Fd(), KanjiCode::UNKNOWN, to, chunkSize);
            const std::string where =
                BryKanjiFilter::CodeToName(to) + ", chunks of " + std::to_string(chunkSize);
            EXPECT_TRUE(streamed.bytes == whole.bytes) << where;
            EXPECT_EQ(WithoutBadBytes(streamed.geta), whole.geta) << where;
        }
    }
}

// Into UTF-8, chunks on two threads write what a line at a time writes.
TEST_P(StreamReading, ConvertsToUtf8InChunksAsLineByLine) {
    const auto& [c, input] = GetParam();
    InputOf lineByLine(c.bytes, Input::PipeHeldInMemory);
    const Converted expected = Stream(lineByLine.Fd(), KanjiCode::UNKNOWN, KanjiCode::UTF8);
    for (const std::size_t chunkSize : {DocumentConverter::kChunkSize, std::size_t{1}}) {
        InputOf source(c.bytes, input);
        const Converted streamed =
            Stream(source.Fd(), KanjiCode::UNKNOWN, KanjiCode::UTF8, chunkSize);
        EXPECT_TRUE(streamed.bytes == expected.bytes) << "chunks of " << chunkSize;
        EXPECT_EQ(streamed.geta, expected.geta) << "chunks of " << chunkSize;
    }
}

TEST_P(StreamReading, DecodesAsTheWholeDocumentPipeline) {
    const auto& [c, input] = GetParam();
    InputOf source(c.bytes, input);
    ExpectSameDecoding(DecodeAll(source.Fd()), DecodeWhole(c.bytes));
}

// The editor's load: a guess that stops where a file starts to look like UTF-8, and a
// decode that checks the rest on the way, settle on the code that detection tells; a decode
// handing over lines as UTF-8 hands over the lines as read.
TEST_P(StreamReading, AGuessCheckedWhileDecodingSettlesOnTheCodeDetected) {
    const auto& [c, input] = GetParam();
    InputOf source(c.bytes, input);
    DocumentConverter converter(source.Fd());
    bool tentative = false;
    const KanjiCode guessed = converter.GuessCode(tentative);
    if (!tentative) {
        EXPECT_EQ(guessed, c.code);
        return;
    }
    EXPECT_EQ(guessed, KanjiCode::UTF8);
    std::vector<std::string> lines;
    ContentHash hash;
    const bool utf8 = converter.DecodeIfUtf8(
        [&](std::string_view text, auto, const auto&) { lines.emplace_back(text); }, &hash);
    EXPECT_EQ(utf8, c.code == KanjiCode::UTF8);
    EXPECT_EQ(converter.DetectCode(), c.code); // backed out, reading starts again
    if (utf8) {
        EXPECT_EQ(lines, DecodedAsUtf8(c.bytes));
    }
    if (utf8 && input != Input::PipeHeldInMemory) { // only what is read as a file is hashed
        EXPECT_EQ(hash.Digest(), ContentHash::Of(c.bytes));
    }
}

const ReadingCase kReadingCases[] = {
    {"empty", "", KanjiCode::UNKNOWN, NewlineType::UNKNOWN},
    {"ascii without a line end", "abc", KanjiCode::UNKNOWN, NewlineType::UNKNOWN},
    {"sjis on the second line", "a\n\x82\xa0\n", KanjiCode::SJIS, NewlineType::LF},
    {"euc on the third line", "x\r\ny\r\n\xa4\xa2\r\n", KanjiCode::EUC, NewlineType::CR_LF},
    {"jis escape", "\x1b$B$\"\x1b(B\r", KanjiCode::JIS, NewlineType::CR},
    {"a nul hides nothing of its line", std::string("a\0\x82\xa0\n\xa4\xa2\n", 8), KanjiCode::SJIS,
     NewlineType::LF},
    {"an escape ending a line decides nothing", "a\x1b\n\x82\xa0", KanjiCode::SJIS,
     NewlineType::LF},
    {"the last of mixed line ends", "a\nb\r\nc", KanjiCode::UNKNOWN, NewlineType::CR_LF},
    {"a cr after the last lf", "a\r\nb\rc", KanjiCode::UNKNOWN, NewlineType::CR},
    {"a cr as the last byte", "a\n\r", KanjiCode::UNKNOWN, NewlineType::CR},
    {"cr lf across the last block read", "x\r\n" + std::string(kMiB - 1, 'a'), KanjiCode::UNKNOWN,
     NewlineType::CR_LF},
    {"the deciding line after two blocks", std::string(2 * kMiB, 'a') + "\n\xa4\xa2\n",
     KanjiCode::EUC, NewlineType::LF},
    {"jis x 0212 kept in euc", "\xa4\xa2\n\x8f\xb0\xa1z\n", KanjiCode::EUC, NewlineType::LF},
    {"jis kanji mode across line ends", "\x1b$B$\"\n$$\n\n$&\x1b(B\nz\n", KanjiCode::JIS,
     NewlineType::LF},
    {"jis shift as the third byte of an escape",
     "\x1b$B\n\x1b$\x0e\n0!\n\x0e"
     "1\n2\x0f\n",
     KanjiCode::JIS, NewlineType::LF},
    // Chunks convert whole: a 〓 among their lines is told its line, and other line ends
    // are made the one written.
    {"a geta among lines converted whole", "a\n\xed\x40\nb\n\x82\xa0\n", KanjiCode::SJIS,
     NewlineType::LF},
    {"other line ends than the one written", "a\rb\nc\r\n\x82\xa0\r\n", KanjiCode::SJIS,
     NewlineType::CR_LF},
    // UTF-8: all of the file valid with a character of three bytes, or a byte order mark.
    {"utf-8 kana", "abc\n\xe3\x81\x93\xe3\x82\x93\n", KanjiCode::UTF8, NewlineType::LF},
    {"utf-8 after a line that looks like euc", "\xc3\xa9\r\n\xe6\xbc\xa2\r\n", KanjiCode::UTF8,
     NewlineType::CR_LF},
    {"utf-8 with a byte order mark", "\xef\xbb\xbf\xe3\x81\x82\n", KanjiCode::UTF8,
     NewlineType::LF},
    {"a byte order mark before ascii",
     "\xef\xbb\xbf"
     "a\r\nb",
     KanjiCode::UTF8, NewlineType::CR_LF},
    {"a byte order mark before invalid utf-8", "\xef\xbb\xbf\x82\xa0\n", KanjiCode::UTF8,
     NewlineType::LF},
    {"two-byte utf-8 only", "\xc3\xa9\n", KanjiCode::UTF8, NewlineType::LF},
    {"bytes well-formed only as utf-8", "\xc3\xbd\xc4\x80\n", KanjiCode::UTF8, NewlineType::LF},
    {"invalid utf-8 at the end falls back",
     "\xe3\x81\x82\n" + std::string(3 * kMiB, 'a') + "\n\x82\xa0\n", KanjiCode::SJIS,
     NewlineType::LF},
    {"utf-8 cut at a line end falls back", "\xe3\x81\n\x82\n", KanjiCode::SJIS, NewlineType::LF},
    // Three bytes of the right patterns that are still no character.
    {"an overlong form is not utf-8", "\xe3\x81\x82\xe0\x81\x81\n", KanjiCode::SJIS,
     NewlineType::LF},
    {"a surrogate is not utf-8", "\xe3\x81\x82\xed\xa0\x80\n", KanjiCode::SJIS, NewlineType::LF},
    {"overlong and surrogate leads that are characters", "\xe0\xa0\x80\xed\x9f\xbf\n",
     KanjiCode::UTF8, NewlineType::LF},
    // Where decoding as UTF-8 after the guess must back out, and where it must not begin.
    {"sjis after a kana that is valid utf-8",
     "\xe3\x82\xa2\n" + std::string(2 * kMiB, 'a') + "\n\x82\xa0\n", KanjiCode::SJIS,
     NewlineType::LF},
    {"euc after utf-8 that looks like sjis", "\xe6\x97\xa5\r\n\xa4\xa2\r\n", KanjiCode::SJIS,
     NewlineType::CR_LF},
    {"sjis after a long ascii head", std::string(2 * kMiB, 'a') + "\n\x82\xa0\n", KanjiCode::SJIS,
     NewlineType::LF},
    {"jis after a long ascii head", std::string(2 * kMiB, 'a') + "\n\x1b$B$\"\x1b(B\n",
     KanjiCode::JIS, NewlineType::LF},
    {"utf-8 kana before jis escapes", "\xe3\x81\x82\n\x1b$B$\"\x1b(B\n", KanjiCode::UTF8,
     NewlineType::LF},
    {"utf-8 kana after two-byte utf-8", "caf\xc3\xa9\n\xe3\x81\x82", KanjiCode::UTF8,
     NewlineType::LF},
};

std::string NameOf(Input input) {
    switch (input) {
    case Input::File:
        return "FromAFile";
    case Input::Pipe:
        return "FromAPipe";
    case Input::PipeHeldInMemory:
        return "FromAPipeHeldInMemory";
    }
    return "";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StreamReading,
    testing::Combine(testing::ValuesIn(kReadingCases),
                     testing::Values(Input::File, Input::Pipe, Input::PipeHeldInMemory)),
    [](const auto& testCase) {
        return zuvtest::CaseName::Identifier(std::get<0>(testCase.param).name) +
               NameOf(std::get<1>(testCase.param));
    });

struct MarkCase {
    const char* name;
    KanjiCode stated;
    KanjiCode to;
    std::string expected;
    friend void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }
};

class ByteOrderMark : public testing::TestWithParam<std::tuple<MarkCase, Input>> {};

// Read as UTF-8, the mark is no text: no step hands it over or writes it. Read in another
// code, its bytes are text like any other.
TEST_P(ByteOrderMark, IsPassedOverWhenReadAsUtf8) {
    const auto& [c, input] = GetParam();
    const std::string bytes = "\xef\xbb\xbf\xe3\x81\x82\r\nb\r\n";
    {
        InputOf source(bytes, input);
        DocumentConverter converter(source.Fd());
        EXPECT_TRUE(converter.HasByteOrderMark());
        EXPECT_EQ(converter.DetectCode(), KanjiCode::UTF8);
    }
    for (const std::size_t chunkSize : {DocumentConverter::kChunkSize, std::size_t{1}}) {
        InputOf source(bytes, input);
        EXPECT_TRUE(Stream(source.Fd(), c.stated, c.to, chunkSize).bytes == c.expected)
            << chunkSize;
    }
    if (c.stated != KanjiCode::SJIS) {
        InputOf source(bytes, input);
        const Decoded decoded = DecodeAll(source.Fd());
        EXPECT_EQ(decoded.lines, (std::vector<std::string>{"\x82\xa0", "b"}));
        EXPECT_TRUE(decoded.kept.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ByteOrderMark,
    testing::Combine(testing::Values(MarkCase{"detected into sjis", KanjiCode::UNKNOWN,
                                              KanjiCode::SJIS, "\x82\xa0\r\nb\r\n"},
                                     MarkCase{"stated utf-8 into utf-8", KanjiCode::UTF8,
                                              KanjiCode::UTF8, "\xe3\x81\x82\r\nb\r\n"},
                                     MarkCase{"detected into jis", KanjiCode::UNKNOWN,
                                              KanjiCode::JIS, "\x1b$B$\"\x1b(J\r\nb\r\n"},
                                     MarkCase{"read as sjis it is text", KanjiCode::SJIS,
                                              KanjiCode::SJIS,
                                              "\xef\xbb\xbf\xe3\x81\x82\r\nb\r\n"}),
                     testing::Values(Input::File, Input::Pipe, Input::PipeHeldInMemory)),
    [](const auto& testCase) {
        return zuvtest::CaseName::Identifier(std::get<0>(testCase.param).name) +
               NameOf(std::get<1>(testCase.param));
    });

// A pipe read as it comes, held nowhere, passes over the mark in its first line.
TEST(ByteOrderMark, IsPassedOverInAStreamedPipe) {
    Source source("\xef\xbb\xbf\xe3\x81\x82\n\xef\xbb\xbf\n", true);
    DocumentConverter converter(source.Fd());
    zuvtest::TempDir dir;
    BryNewlineFilter output;
    output.SetNewlineType(NewlineType::LF);
    output.OpenForWrite(dir.File("out.txt"));
    converter.Convert(KanjiCode::UTF8, KanjiCode::SJIS, output, {});
    output.Close();
    EXPECT_EQ(ReadBytes(dir.File("out.txt")), "\x82\xa0\n\x81\xac\n");
}

// The lines of chunks converted whole are counted, so that a 〓 after them is told its line;
// the last line has no line end.
TEST(Streaming, TellsAGetaItsLineAfterChunksConvertedWhole) {
    const std::string bytes = Repeat("\x82\xa0 abc\r\n", 330000) + "\xed\x40\r\nz";
    for (const KanjiCode to : {KanjiCode::EUC, KanjiCode::JIS}) {
        const Converted whole = Whole(bytes, KanjiCode::SJIS, to);
        ASSERT_EQ(whole.geta, (std::vector<GetaLine>{{330000, 1}}));
        Source source(bytes, false);
        const Converted streamed = Stream(source.Fd(), KanjiCode::SJIS, to);
        EXPECT_TRUE(streamed.bytes == whole.bytes) << BryKanjiFilter::CodeToName(to);
        EXPECT_EQ(streamed.geta, whole.geta) << BryKanjiFilter::CodeToName(to);
    }
}

// Chunks converted whole tell each 〓 its line, count and bad bytes, as a line at a time does. Each
// line is 8 bytes and its end; chunks of 25 bytes are cut after every third line, so a
// chunk's first, middle and last lines are lines 3k, 3k + 1 and 3k + 2.
struct GetaLinesCase {
    const char* name;
    std::string lineEnd;
    std::size_t chunkSize;
    std::vector<std::string> lines; // 8 bytes each
    std::vector<GetaLine> geta;

    friend void PrintTo(const GetaLinesCase& c, std::ostream* os) { *os << c.name; }
};

class GetaLines : public testing::TestWithParam<GetaLinesCase> {};

TEST_P(GetaLines, AreToldTheirLinesAndCounts) {
    const GetaLinesCase& c = GetParam();
    std::string bytes;
    for (const std::string& line : c.lines) {
        ASSERT_EQ(line.size(), 8U) << line;
        bytes += line + c.lineEnd;
    }
    for (const KanjiCode to : {KanjiCode::SJIS, KanjiCode::JIS}) {
        const std::string where = BryKanjiFilter::CodeToName(to);
        const Converted lineByLine = Whole(bytes, KanjiCode::EUC, to);
        ASSERT_EQ(lineByLine.geta, WithoutBadBytes(c.geta)) << where;
        Source source(bytes, false);
        const Converted streamed = Stream(source.Fd(), KanjiCode::EUC, to, c.chunkSize);
        EXPECT_TRUE(streamed.bytes == lineByLine.bytes) << where;
        EXPECT_EQ(streamed.geta, c.geta) << where;
    }
}

const std::string kPlain = "\xa4\xa2 abcde";                // no 〓
const std::string kOne = "\x8f\xb0\xa1 abcd";               // a JIS X 0212 character: one 〓
const std::string kThree = "\x8f\xb0\xa1\x8f\xb0\xa1\x80z"; // two of them and a bad byte

INSTANTIATE_TEST_SUITE_P(
    InChunks, GetaLines,
    testing::Values(
        GetaLinesCase{"the first line of a chunk",
                      "\r\n",
                      25,
                      {kPlain, kPlain, kPlain, kOne, kPlain, kPlain, kPlain},
                      {{3, 1}}},
        GetaLinesCase{"the middle line of a chunk",
                      "\r\n",
                      25,
                      {kPlain, kPlain, kPlain, kPlain, kOne, kPlain, kPlain},
                      {{4, 1}}},
        GetaLinesCase{"the last line of a chunk",
                      "\r\n",
                      25,
                      {kPlain, kPlain, kPlain, kPlain, kPlain, kOne, kPlain},
                      {{5, 1}}},
        GetaLinesCase{"the first and the last line of the document",
                      "\r\n",
                      25,
                      {kOne, kPlain, kPlain, kPlain, kPlain, kPlain, kThree},
                      {{0, 1}, {6, 3, 1}}},
        GetaLinesCase{
            "several in one line", "\r\n", 25, {kPlain, kThree, kPlain, kPlain}, {{1, 3, 1}}},
        GetaLinesCase{"either side of a cut",
                      "\r\n",
                      25,
                      {kPlain, kPlain, kThree, kOne, kPlain, kOne, kThree, kPlain},
                      {{2, 3, 1}, {3, 1}, {5, 1}, {6, 3, 1}}},
        GetaLinesCase{
            "in every line of every chunk",
            "\r\n",
            25,
            {kOne, kThree, kOne, kThree, kOne, kThree, kOne, kThree, kOne},
            {{0, 1}, {1, 3, 1}, {2, 1}, {3, 3, 1}, {4, 1}, {5, 3, 1}, {6, 1}, {7, 3, 1}, {8, 1}}},
        GetaLinesCase{"lines ended by lf",
                      "\n",
                      25,
                      {kPlain, kOne, kPlain, kThree, kPlain, kPlain, kOne},
                      {{1, 1}, {3, 3, 1}, {6, 1}}},
        GetaLinesCase{"lines ended by cr",
                      "\r",
                      25,
                      {kPlain, kOne, kPlain, kThree, kPlain, kPlain, kOne},
                      {{1, 1}, {3, 3, 1}, {6, 1}}},
        GetaLinesCase{"one chunk",
                      "\r\n",
                      DocumentConverter::kChunkSize,
                      {kOne, kPlain, kThree, kPlain, kOne},
                      {{0, 1}, {2, 3, 1}, {4, 1}}}),
    zuvtest::CaseName());

// Every line end kind in one document: lines 0-3 end in CR LF, LF, CR and LF, line 4 is
// empty and ended by CR, and the last line has no end; chunks of a line or a few.
TEST(GetaLines, AreToldTheirLinesWhateverEndsThem) {
    const std::string bytes =
        kOne + "\r\n" + kThree + "\n" + kPlain + "\r" + kOne + "\n\r" + kThree + "\r\n" + kOne;
    const std::vector<GetaLine> expected{{0, 1}, {1, 3, 1}, {3, 1}, {5, 3, 1}, {6, 1}};
    for (const KanjiCode to : {KanjiCode::SJIS, KanjiCode::JIS}) {
        const Converted lineByLine = Whole(bytes, KanjiCode::EUC, to);
        ASSERT_EQ(lineByLine.geta, WithoutBadBytes(expected));
        for (const std::size_t chunkSize : {std::size_t{1}, std::size_t{12}, std::size_t{30}}) {
            Source source(bytes, false);
            const Converted streamed = Stream(source.Fd(), KanjiCode::EUC, to, chunkSize);
            const std::string where =
                BryKanjiFilter::CodeToName(to) + ", chunks of " + std::to_string(chunkSize);
            EXPECT_TRUE(streamed.bytes == lineByLine.bytes) << where;
            EXPECT_EQ(streamed.geta, expected) << where;
        }
    }
}

// Also when cut into chunks: the first starts there, and a JIS one after a kanji line
// that the document starts with.
TEST(Streaming, ReadsTheDocumentFromWhereTheDescriptorIs) {
    const std::string prefix = "\xa4\xa2\r\n";
    for (const std::size_t chunkSize : {DocumentConverter::kChunkSize, std::size_t{1}}) {
        Source source(prefix + "a\n\x82\xa0\n", false);
        lseek(source.Fd(), static_cast<off_t>(prefix.size()), SEEK_SET);
        EXPECT_EQ(Stream(source.Fd(), KanjiCode::UNKNOWN, KanjiCode::EUC, chunkSize).bytes,
                  "a\n\xa4\xa2\n");
        Source jis("\x1b(B\n\x1b$B$\"\n$$\x1b(B\n", false);
        lseek(jis.Fd(), 4, SEEK_SET);
        EXPECT_EQ(Stream(jis.Fd(), KanjiCode::JIS, KanjiCode::EUC, chunkSize).bytes,
                  "\xa4\xa2\n\xa4\xa4\n");
    }
}

// Fails the nth read of the input with EIO, whichever thread reads.
class FailingRead : public SystemCallFaults {
public:
    explicit FailingRead(int nth) : left(nth) {}
    int Before(SystemCall call, const char*, std::size_t&) override {
        return call == SystemCall::Read && --left == 0 ? EIO : 0;
    }
    bool Failed() const { return left <= 0; }

private:
    std::atomic<int> left;
};

// Each read in turn fails: those of the chunk plan and of both threads' chunks.
TEST(Streaming, AFailedReadPutsNothingInPlace) {
    const std::string lines = std::string(kMiB, 'a') + "\n" + std::string(kMiB, 'b') + "\n";
    Source source(lines + lines + lines, false);
    for (int nth = 1;; ++nth) {
        zuvtest::TempDir dir;
        const std::string target = dir.File("out.txt");
        std::ofstream(target) << "old";
        lseek(source.Fd(), 0, SEEK_SET);
        DocumentConverter converter(source.Fd(), kMiB);
        BryNewlineFilter output;
        output.OpenForWrite(target);
        FailingRead fault(nth);
        ScopedSystemCallFaults faults(fault);
        try {
            converter.Convert(KanjiCode::SJIS, KanjiCode::EUC, output, {});
            EXPECT_FALSE(fault.Failed()) << "read " << nth << " failed unnoticed";
            output.Close();
            ASSERT_GT(nth, 4) << "fewer reads than chunks";
            return; // every read has failed once
        } catch (const DocumentInputError& e) {
            EXPECT_EQ(e.GetErrorCode(), EIO);
            EXPECT_EQ(e.GetErrorMessage(), std::strerror(EIO));
        }
        EXPECT_NO_THROW(output.Close());
        EXPECT_EQ(ReadBytes(target), "old") << "read " << nth;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
    }
}

// Fails each write to a file without a name with ENOSPC, as a full temporary folder does.
class FullTemporaryFolder : public SystemCallFaults {
public:
    int Before(SystemCall call, const char*, std::size_t&) override {
        return call == SystemCall::Write ? ENOSPC : 0;
    }
};

// A pipe that cannot be copied whole into the temporary folder fails as its input, with
// the reason and the folder; nothing of it is converted.
TEST(Streaming, APipeThatCannotBeCopiedFailsAsTheInput) {
    Source source("a\n\x82\xa0\n", true);
    DocumentConverter converter(source.Fd());
    FullTemporaryFolder fault;
    ScopedSystemCallFaults faults(fault);
    try {
        converter.DetectCode();
        ADD_FAILURE() << "the copy did not fail";
    } catch (const DocumentInputError& e) {
        EXPECT_EQ(e.GetErrorCode(), ENOSPC);
        EXPECT_EQ(e.GetErrorMessage(), std::string(std::strerror(ENOSPC)) +
                                           " (a temporary copy of the input in " +
                                           TemporaryFolder() + ")");
    }
}

// JIS in kanji mode across line ends, kept lines (JIS X 0212), 〓 and invalid bytes, over
// many blocks read: the shift state goes on from block to block.
std::string ManyBlocksOfJis() {
    std::string bytes;
    for (int i = 0; bytes.size() < 5 * kMiB; ++i) {
        bytes += "\x1b$B" + std::string(static_cast<std::size_t>(i % 90), '$') + "\"\n";
        bytes += "$$\x1b(B tail " + std::to_string(i) + "\n";
        bytes += i % 7 == 0 ? "\x1b$(D0!\x1b(B\x80\n" : "\x1b$B$&\x1b(J\n";
    }
    return bytes;
}

TEST(Decoding, GoesOnFromBlockToBlock) {
    const std::string bytes = ManyBlocksOfJis();
    const Decoded whole = DecodeWhole(bytes);
    ASSERT_FALSE(whole.kept.empty());
    ASSERT_FALSE(whole.geta.empty());
    for (const bool pipe : {false, true}) {
        Source source(bytes, pipe);
        ExpectSameDecoding(DecodeAll(source.Fd()), whole);
    }
}

// A failed read, and a sink that stops the load, end it wherever they come.
TEST(Decoding, AFailedReadOrAStoppingSinkEndsIt) {
    const std::string lines = std::string(kMiB, 'a') + "\n" + std::string(kMiB, 'b') + "\n";
    Source source(lines + lines + lines, false);
    for (int nth = 1; nth <= 4; ++nth) {
        lseek(source.Fd(), 0, SEEK_SET);
        DocumentConverter converter(source.Fd());
        FailingRead fault(nth);
        ScopedSystemCallFaults faults(fault);
        EXPECT_THROW(converter.Decode(KanjiCode::SJIS, [](auto, auto, const auto&) {}),
                     DocumentInputError)
            << "read " << nth;
    }
    for (int stopAt = 1; stopAt <= 6; ++stopAt) {
        lseek(source.Fd(), 0, SEEK_SET);
        DocumentConverter converter(source.Fd());
        int given = 0;
        EXPECT_THROW(converter.Decode(KanjiCode::SJIS,
                                      [&](auto, auto, const auto&) {
                                          if (++given == stopAt) {
                                              throw std::runtime_error("stop");
                                          }
                                      }),
                     std::runtime_error);
        EXPECT_EQ(given, stopAt);
    }
}

// The hash of the bytes a load read is that of the file's bytes, whatever blocks and lines they
// came in and wherever reading starts past a byte order mark.
struct HashCase {
    const char* name;
    std::string bytes;
    KanjiCode code;
    friend void PrintTo(const HashCase& c, std::ostream* os) { *os << c.name; }
};

class DecodedHash : public testing::TestWithParam<HashCase> {};

TEST_P(DecodedHash, IsTheHashOfTheBytesTheLinesCameFrom) {
    const HashCase& c = GetParam();
    Source source(c.bytes, false);
    DocumentConverter converter(source.Fd());
    converter.DetectCode(); // reads before the pass, which must count once only
    ContentHash hash;
    converter.Decode(
        c.code, [](auto, auto, const auto&) {}, KanjiCode::SJIS, &hash);
    EXPECT_EQ(hash.Digest(), ContentHash::Of(c.bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Files, DecodedHash,
    testing::Values(HashCase{"empty", "", KanjiCode::SJIS},
                    HashCase{"sjis crlf", "abc\r\n\x82\xa0\r\nlast", KanjiCode::SJIS},
                    HashCase{"utf8 with mark",
                             "\xEF\xBB\xBF"
                             "abc\n\xE3\x81\x82\n",
                             KanjiCode::UTF8},
                    HashCase{"utf8 mark read as sjis",
                             "\xEF\xBB\xBF"
                             "abc\n",
                             KanjiCode::SJIS},
                    HashCase{"many blocks of jis", ManyBlocksOfJis(), KanjiCode::JIS},
                    // a line longer than the read buffer makes it grow and move what it holds
                    HashCase{"lines longer than a block",
                             std::string(3 * kMiB, 'a') + "\n" + std::string(kMiB / 2, 'b') + "\r" +
                                 std::string(2 * kMiB + 7, 'c'),
                             KanjiCode::SJIS}),
    zuvtest::CaseName());

// A pass that fails half way hashes nothing more: the next one reads for itself alone.
TEST(DecodedHash, EndsWithAPassThatFails) {
    const std::string lines = std::string(kMiB, 'a') + "\n" + std::string(kMiB, 'b') + "\n";
    Source source(lines + lines, false);
    DocumentConverter converter(source.Fd());
    ContentHash hash;
    {
        FailingRead fault(2);
        ScopedSystemCallFaults faults(fault);
        EXPECT_THROW(converter.Decode(
                         KanjiCode::SJIS, [](auto, auto, const auto&) {}, KanjiCode::SJIS, &hash),
                     DocumentInputError);
    }
    const std::uint64_t failed = hash.Digest();
    std::size_t count = 0;
    converter.Decode(KanjiCode::SJIS, [&](auto, auto, const auto&) { ++count; });
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(hash.Digest(), failed);
}

} // namespace
