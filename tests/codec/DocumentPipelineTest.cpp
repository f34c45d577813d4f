#include "codec/DocumentPipeline.h"
#include "platform/SystemCalls.h"
#include "tests/codec/Hex.h"
#include "tests/support/CaseName.h"
#include "tests/support/ListPipeline.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

using zuvtest::Hex;
using zuvtest::ReadBytes;
using zuvtest::TempDir;
using zuvtest::WriteBytes;

namespace {

struct LoadCase {
    const char* name;
    std::string bytes;
    KanjiCode stated;
    std::vector<std::string> sjisLines;
    KanjiCode detected;
    KanjiCode recorded;
    NewlineType type;
    bool byteOrderMark = false;
    friend void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }
};

class Loading : public testing::TestWithParam<LoadCase> {};

TEST_P(Loading, DetectsConvertsAndRecords) {
    const LoadCase& c = GetParam();
    TempDir dir;
    WriteBytes(dir.File("in.txt"), c.bytes);
    BryNewlineFilter newlineFilter;
    newlineFilter.SetNewlineType(NewlineType::CR_LF);
    BryKanjiFilter kanjiFilter;
    const LoadedDocument doc =
        ReadDocument(newlineFilter, kanjiFilter, dir.File("in.txt"), c.stated);
    EXPECT_EQ(std::vector<std::string>(doc.lines->begin(), doc.lines->end()), c.sjisLines);
    EXPECT_EQ(doc.detectedCode, c.detected);
    EXPECT_EQ(doc.kanjiCode, c.recorded);
    EXPECT_EQ(doc.newlineType, c.type);
    EXPECT_EQ(doc.byteOrderMark, c.byteOrderMark);
}

using enum KanjiCode;

INSTANTIATE_TEST_SUITE_P(
    Files, Loading,
    testing::Values(
        LoadCase{"empty file", "", UNKNOWN, {}, UNKNOWN, SJIS, NewlineType::CR_LF},
        LoadCase{"ascii", "abc\n", UNKNOWN, {"abc"}, UNKNOWN, SJIS, NewlineType::LF},
        // the first deciding line gives the code of the whole file when the rest agrees
        LoadCase{"first deciding line",
                 "x\n" + Hex("A4 A2 0A A4 A4 0A"),
                 UNKNOWN,
                 {"x", Hex("82 A0"), Hex("82 A2")},
                 EUC,
                 EUC,
                 NewlineType::LF},
        LoadCase{"a later line that the first deciding one's code cannot read",
                 "x\n" + Hex("A4 A2 0A 82 A0 0A"),
                 UNKNOWN,
                 {"x", Hex("A4 A2"), Hex("82 A0")},
                 SJIS,
                 SJIS,
                 NewlineType::LF},
        LoadCase{"jis",
                 Hex("1B 24 42 24 22 0D 24 24 1B 28 42 0D"),
                 UNKNOWN,
                 {Hex("82 A0"), Hex("82 A2")},
                 JIS,
                 JIS,
                 NewlineType::CR},
        LoadCase{
            "sjis", Hex("82 A0 0D 0A"), UNKNOWN, {Hex("82 A0")}, SJIS, SJIS, NewlineType::CR_LF},
        // a stated code is used whatever the content says
        LoadCase{"stated sjis", Hex("A4 A2 0A"), SJIS, {Hex("A4 A2")}, SJIS, SJIS, NewlineType::LF},
        LoadCase{
            "stated euc", Hex("82 A0 0A"), EUC, {Hex("81 AC 81 AC")}, EUC, EUC, NewlineType::LF},
        // UTF-8: detected over the whole file; a byte order mark is no text
        LoadCase{"utf-8",
                 "x\n" + Hex("E3 81 82 0A"),
                 UNKNOWN,
                 {"x", Hex("82 A0")},
                 UTF8,
                 UTF8,
                 NewlineType::LF},
        LoadCase{"utf-8 with a byte order mark",
                 Hex("EF BB BF 61 0D 0A"),
                 UNKNOWN,
                 {"a"},
                 UTF8,
                 UTF8,
                 NewlineType::CR_LF,
                 true},
        LoadCase{"stated sjis keeps the mark as text",
                 Hex("EF BB BF 61 0A"),
                 SJIS,
                 {Hex("EF BB BF 61")},
                 SJIS,
                 SJIS,
                 NewlineType::LF}),
    zuvtest::CaseName());

struct SaveCase {
    const char* name;
    KanjiCode code;
    NewlineType type;
    std::string bytes;
    friend void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }
};

class Saving : public testing::TestWithParam<SaveCase> {};

TEST_P(Saving, ConvertsAndWrites) {
    TempDir dir;
    TStringList lines;
    lines.Add(Hex("82 A0"));
    lines.Add("a");
    BryNewlineFilter newlineFilter;
    BryKanjiFilter kanjiFilter;
    WriteDocument(newlineFilter, kanjiFilter, dir.File("out.txt"), lines, GetParam().code,
                  GetParam().type);
    EXPECT_EQ(ReadBytes(dir.File("out.txt")), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, Saving,
    testing::Values(
        SaveCase{"SjisCrLf", SJIS, NewlineType::CR_LF, Hex("82 A0 0D 0A 61 0D 0A")},
        SaveCase{"EucLf", EUC, NewlineType::LF, Hex("A4 A2 0A 61 0A")},
        SaveCase{"JisCr", JIS, NewlineType::CR, Hex("1B 24 42 24 22 1B 28 4A 0D 61 0D")},
        SaveCase{"UnknownAsSjis", UNKNOWN, NewlineType::UNKNOWN, Hex("82 A0 0D 0A 61 0D 0A")}),
    zuvtest::CaseName());

TEST(Pipeline, StandardStreamsWorkOnDescriptors) {
    TempDir dir;
    WriteBytes(dir.File("in.txt"), Hex("A4 A2 0A"));
    const int in = ::open(dir.File("in.txt").c_str(), O_RDONLY);
    const int out = ::open(dir.File("out.txt").c_str(), O_WRONLY | O_CREAT, 0644);
    BryNewlineFilter newlineFilter;
    BryKanjiFilter kanjiFilter;
    const LoadedDocument doc = ReadDocumentFrom(newlineFilter, kanjiFilter, in, UNKNOWN);
    WriteDocumentTo(newlineFilter, kanjiFilter, out, *doc.lines, JIS, doc.newlineType);
    EXPECT_EQ(fcntl(in, F_GETFD), 0) << "the caller's descriptors stay open";
    ::close(in);
    ::close(out);
    EXPECT_EQ(ReadBytes(dir.File("out.txt")), Hex("1B 24 42 24 22 1B 28 4A 0A"));
}

// A document of several batches from a source like the edit control: kept lines (given
// with the bytes they were read with) are written with them in the code they were read in,
// converted in any other, every line in order, the 〓 told with their lines; the same as
// writing the list at once. Batches without kept lines convert whole where no line has a
// 〓 or a line end of its own.
TEST(Pipeline, WritesASourceOfManyBatchesAsTheWholeList) {
    TStringList lines;
    LineOrigins origins{EUC, {}, {}};
    for (int i = 0; i < 90000; ++i) {
        lines.Add(std::string(static_cast<std::size_t>(i % 97), 'a') + Hex("82 A0"));
        if (i < 20000 && i % 7000 == 3) {
            origins.kept.push_back({i, Hex("8F B0 A1") + std::to_string(i)});
        }
    }
    // One in each batch after the first: each makes a 〓, and the CR that ends a line and
    // the LF that starts one must not join the line ends around them.
    lines.Strings(30000) += Hex("ED 40"); // no EUC or JIS form
    lines.Strings(50000) += "\r";
    lines.Strings(70000).insert(0, "\n");
    lines.Strings(85000) += "a\nb";
    const LineSource source = [&](const LineSink& sink) {
        std::size_t nextKept = 0;
        for (int i = 0; i < lines.Count(); ++i) {
            const bool kept = nextKept < origins.kept.size() && origins.kept[nextKept].index == i;
            const LineAsRead asRead = kept ? origins.kept[nextKept++].AsRead() : LineAsRead{};
            sink(lines.Strings(i), kept ? &asRead : nullptr);
        }
    };
    TempDir dir;
    BryNewlineFilter newlineFilter;
    BryKanjiFilter kanjiFilter;
    for (const NewlineType newline : {NewlineType::LF, NewlineType::CR_LF, NewlineType::CR}) {
        for (const KanjiCode code : {EUC, JIS, SJIS}) {
            std::vector<GetaLine> confirmed;
            ASSERT_TRUE(WriteLines(newlineFilter, kanjiFilter, dir.File("source.txt"), source, code,
                                   newline, EUC, [&](const std::vector<GetaLine>& geta) {
                                       confirmed = geta;
                                       return true;
                                   }));
            std::vector<GetaLine> reported;
            WriteDocument(newlineFilter, kanjiFilter, dir.File("list.txt"), lines, code, newline,
                          origins, [&](const GetaLine& line) { reported.push_back(line); });
            const std::string where =
                BryKanjiFilter::CodeToName(code) + " " + BryNewlineFilter::TypeToName(newline);
            EXPECT_TRUE(ReadBytes(dir.File("source.txt")) == ReadBytes(dir.File("list.txt")))
                << where;
            EXPECT_EQ(confirmed, reported) << where;
            EXPECT_EQ(reported.size(), code == SJIS ? 0U : 4U) << where;
        }
    }
}

// What the editor's UTF-8 lines become saved in code with LF, as a document read in
// keptCode: the bytes written and the 〓 the save asked about.
struct WrittenUtf8 {
    std::string bytes;
    std::vector<GetaLine> geta;
};

WrittenUtf8 WriteUtf8Lines(const std::vector<std::string>& lines, KanjiCode code,
                           KanjiCode keptCode, bool byteOrderMark) {
    const LineSource source = [&](const LineSink& sink) {
        for (const std::string& line : lines) {
            sink(line, nullptr);
        }
    };
    TempDir dir;
    BryNewlineFilter newlineFilter;
    BryKanjiFilter kanjiFilter;
    WrittenUtf8 written;
    EXPECT_TRUE(WriteLines(
        newlineFilter, kanjiFilter, dir.File("out.txt"), source, code, NewlineType::LF, keptCode,
        [&](const std::vector<GetaLine>& geta) {
            written.geta = geta;
            return true;
        },
        byteOrderMark, KanjiCode::UTF8));
    written.bytes = ReadBytes(dir.File("out.txt"));
    return written;
}

struct Utf8LinesCase {
    const char* name;
    KanjiCode code;
    std::string written;
    std::vector<GetaLine> geta;
    friend void PrintTo(const Utf8LinesCase& c, std::ostream* os) { *os << c.name; }
};

class Utf8Lines : public testing::TestWithParam<Utf8LinesCase> {};

// The editor's lines of a UTF-8 document: é, あ, an invalid byte, 😀. In UTF-8 they are
// written as they are, after the byte order mark asked for; in another code, what it
// cannot hold is 〓, each line with one told.
TEST_P(Utf8Lines, AreWrittenAsTheyAreInUtf8AndConvertedInAnotherCode) {
    const Utf8LinesCase& c = GetParam();
    const WrittenUtf8 written = WriteUtf8Lines(
        {Hex("61 C3 A9"), Hex("E3 81 82"), Hex("62 FF"), Hex("F0 9F 98 80")}, c.code, UTF8, true);
    EXPECT_EQ(written.bytes, c.written);
    EXPECT_EQ(written.geta, c.geta);
}

INSTANTIATE_TEST_SUITE_P(
    Pipeline, Utf8Lines,
    testing::Values(
        Utf8LinesCase{
            "utf8", UTF8, Hex("EF BB BF 61 C3 A9 0A E3 81 82 0A 62 FF 0A F0 9F 98 80 0A"), {}},
        Utf8LinesCase{"sjis",
                      SJIS,
                      Hex("61 81 AC 0A 82 A0 0A 62 81 AC 0A 81 AC 0A"),
                      {{0, 1}, {2, 1}, {3, 1}}},
        // é is a JIS X 0212 character there; the invalid byte of a document not read from
        // EUC is no pair to write back.
        Utf8LinesCase{
            "euc", EUC, Hex("61 8F AB B1 0A A4 A2 0A 62 A2 AE 0A A2 AE 0A"), {{2, 1}, {3, 1}}},
        Utf8LinesCase{
            "jis",
            JIS,
            Hex("61 1B 24 42 22 2E 1B 28 4A 0A 1B 24 42 24 22 1B 28 4A 0A 62 1B 24 42 22 2E "
                "1B 28 4A 0A 1B 24 42 22 2E 1B 28 4A 0A"),
            {{0, 1}, {2, 1}, {3, 1}}}),
    zuvtest::CaseName());

struct StrayBytesCase {
    const char* name;
    KanjiCode keptCode; // the code the document was read in
    std::string written;
    std::vector<GetaLine> geta;
    friend void PrintTo(const StrayBytesCase& c, std::ostream* os) { *os << c.name; }
};

class StrayBytes : public testing::TestWithParam<StrayBytesCase> {};

// UTF-8 lines saved in EUC: 丂 and ò as their JIS X 0212 bytes whatever the document was read
// in; bytes of no character (A9 A1) as themselves only where they are a pair that a document
// read from EUC holds as read.
TEST_P(StrayBytes, AreWrittenBackOnlyInADocumentReadFromEuc) {
    const StrayBytesCase& c = GetParam();
    const WrittenUtf8 written =
        WriteUtf8Lines({Hex("61 A9 A1 62"), Hex("E4 B8 82 C3 B2")}, EUC, c.keptCode, false);
    EXPECT_EQ(written.bytes, c.written);
    EXPECT_EQ(written.geta, c.geta);
}

INSTANTIATE_TEST_SUITE_P(
    Pipeline, StrayBytes,
    testing::Values(
        StrayBytesCase{"read from euc", EUC, Hex("61 A9 A1 62 0A 8F B0 A1 8F AB D2 0A"), {}},
        StrayBytesCase{
            "read from utf-8", UTF8, Hex("61 A2 AE A2 AE 62 0A 8F B0 A1 8F AB D2 0A"), {{0, 2}}}),
    zuvtest::CaseName());

// Fails the nth write with ENOSPC, whichever thread writes.
class FailingWrite : public SystemCallFaults {
public:
    explicit FailingWrite(int nth) : left(nth) {}
    int Before(SystemCall call, const char*, std::size_t&) override {
        return call == SystemCall::Write && --left == 0 ? ENOSPC : 0;
    }

private:
    std::atomic<int> left;
};

// A write that fails in any batch leaves the file as it was and says so.
TEST(Pipeline, AFailedWriteOfASourceLeavesTheFile) {
    const std::string line(1000, 'x');
    const LineSource source = [&](const LineSink& sink) {
        for (int i = 0; i < 5000; ++i) {
            sink(line, nullptr);
        }
    };
    TempDir dir;
    const std::string target = dir.File("out.txt");
    BryNewlineFilter newlineFilter;
    BryKanjiFilter kanjiFilter;
    for (const int nth : {1, 2, 4}) {
        WriteBytes(target, "old");
        FailingWrite fault(nth);
        ScopedSystemCallFaults faults(fault);
        EXPECT_THROW(
            WriteLines(newlineFilter, kanjiFilter, target, source, EUC, NewlineType::LF, UNKNOWN),
            BryNewlineFilterIOException)
            << "write " << nth;
        EXPECT_EQ(ReadBytes(target), "old") << "write " << nth;
    }
}

} // namespace
