// Random documents through the load and save steps in every direction, as zuvconv runs
// them: the lines written are the lines read, JIS kanji mode holds only 0x21-0x7E, every line
// of JIS starts and ends in ASCII mode, a document written in its own code keeps its bytes,
// and reading the output back gives the text read wherever the input was well formed, and
// in every line written without 〓. zuvconv's streaming conversion writes the same bytes
// and reports the same lines.
#include "codec/DocumentConverter.h"
#include "codec/TextEvidence.h"
#include "tests/checks/JisLineCheck.h"
#include "tests/support/ListPipeline.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using enum KanjiCode;

constexpr int kDocuments = 2000;

std::string Name(KanjiCode code) {
    return BryKanjiFilter::CodeToName(code);
}

// A file held in memory, as a descriptor the pipeline reads or writes.
class MemoryFile {
public:
    MemoryFile() : fd(memfd_create("zuv-differential", 0)) {}
    ~MemoryFile() { close(fd); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    int Fd() const { return fd; }
    void Fill(const std::string& bytes) {
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        lseek(fd, 0, SEEK_SET);
    }
    std::string Bytes() const {
        std::string bytes(static_cast<std::size_t>(lseek(fd, 0, SEEK_END)), '\0');
        pread(fd, bytes.data(), bytes.size(), 0);
        return bytes;
    }

private:
    int fd;
};

// Makes documents of characters that all three codes hold (ASCII, NUL and tab, JIS X 0208
// rows 1-84 and NEC row 13, half-width katakana), mixed with bytes of no character.
class Generator {
public:
    Generator(KanjiCode documentCode, unsigned seed) : code(documentCode), random(seed) {}

    struct Document {
        std::string bytes;
        std::vector<bool> wellFormed; // per line
    };

    Document Make() {
        Document doc;
        jisMode = 0;
        const int lines = Pick(0, 6);
        // One line end for the document: a CR line end before an empty LF line would be
        // read as one CR LF.
        const char* const lineEnd = Pick(0, 2) == 0 ? "\r\n" : Pick(0, 1) == 0 ? "\n" : "\r";
        for (int line = 0; line < lines; ++line) {
            bool wellFormed = true;
            const int characters = Pick(0, 10);
            for (int i = 0; i < characters; ++i) {
                wellFormed = Character(doc.bytes) && wellFormed;
            }
            EndLine(doc.bytes);
            doc.bytes += lineEnd;
            doc.wellFormed.push_back(wellFormed);
        }
        return doc;
    }

    // Any bytes at all, line ends included.
    std::string RandomBytes() {
        std::string bytes(static_cast<std::size_t>(Pick(0, 120)), '\0');
        for (char& byte : bytes) {
            byte = static_cast<char>(Pick(0, 255));
        }
        return bytes;
    }

private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    // Appends one character; false for bytes that begin no character.
    bool Character(std::string& out) {
        switch (Pick(0, 9)) {
        case 0:
        case 1:
        case 2: {
            const int c = Pick(0, 20) == 0 ? (Pick(0, 1) ? 0x00 : 0x09) : Pick(0x20, 0x7E);
            Shift(out, 0);
            out += static_cast<char>(c);
            return true;
        }
        case 3:
        case 4:
        case 5:
        case 6:
            Kanji(out, Pick(0, 5) == 0 ? 13 : Pick(1, 84), Pick(1, 94));
            return true;
        case 7:
            Katakana(out, Pick(0xA1, 0xDF));
            return true;
        default: {
            // a byte of no character; in JIS none that shifts, so modes stay known
            int c;
            do {
                c = Pick(0, 255);
            } while (c == '\r' || c == '\n' ||
                     (code == JIS && (c == 0x1B || c == 0x0E || c == 0x0F)));
            out += static_cast<char>(c);
            return false;
        }
        }
    }

    void Kanji(std::string& out, int row, int cell) {
        const int j1 = row + 0x20;
        const int j2 = cell + 0x20;
        if (code == SJIS) {
            const int s1 = ((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0);
            const int s2 = j2 + ((j1 & 1) ? (j2 < 0x60 ? 0x1F : 0x20) : 0x7E);
            out += static_cast<char>(s1);
            out += static_cast<char>(s2);
        } else if (code == EUC) {
            out += static_cast<char>(j1 | 0x80);
            out += static_cast<char>(j2 | 0x80);
        } else {
            Shift(out, 2);
            out += static_cast<char>(j1);
            out += static_cast<char>(j2);
        }
    }

    void Katakana(std::string& out, int byte) {
        if (code == SJIS) {
            out += static_cast<char>(byte);
        } else if (code == EUC) {
            out += '\x8E';
            out += static_cast<char>(byte);
        } else {
            Shift(out, 1);
            out += static_cast<char>(byte - 0x80);
        }
    }

    // JIS: the shifts of other tools too (ESC $ @, ESC ( J inside a line).
    void Shift(std::string& out, int mode) {
        if (code != JIS || mode == jisMode) {
            return;
        }
        if (jisMode == 1) {
            out += '\x0F';
        }
        if (mode == 2) {
            out += Pick(0, 3) == 0 ? "\x1B$@" : "\x1B$B";
        } else if (jisMode == 2) {
            out += Pick(0, 3) == 0 ? "\x1B(J" : "\x1B(B";
        }
        if (mode == 1) {
            out += '\x0E';
        }
        jisMode = mode;
    }

    // JIS lines end in ASCII mode, ESC ( B or ESC ( J; now and then kanji mode runs on.
    void EndLine(std::string& out) {
        if (code == JIS && !(jisMode == 2 && Pick(0, 5) == 0)) {
            Shift(out, 0);
        }
    }

    KanjiCode code;
    std::mt19937 random;
    int jisMode = 0;
};

std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(bytes.substr(start, end - start));
    }
    EXPECT_EQ(start, bytes.size()) << "every line is ended";
    return lines;
}

struct Direction {
    KanjiCode from;
    KanjiCode to;
};

class Differential : public testing::TestWithParam<Direction> {
protected:
    // Runs one document through reading and writing as zuvconv does and checks the output;
    // wellFormed is empty for random bytes.
    void Check(const std::string& input, const std::vector<bool>& wellFormed,
               const std::string& context) {
        const auto [from, to] = GetParam();
        MemoryFile in;
        in.Fill(input);
        BryNewlineFilter newlineFilter;
        BryKanjiFilter kanjiFilter;
        const LoadedDocument doc = ReadDocumentFrom(newlineFilter, kanjiFilter, in.Fd(), from, to);
        const std::vector<GetaLine> counted = CountGeta(kanjiFilter, *doc.lines, to, doc.origins);
        std::vector<GetaLine> reported;
        MemoryFile out;
        WriteDocumentTo(newlineFilter, kanjiFilter, out.Fd(), *doc.lines, to, NewlineType::LF,
                        doc.origins, [&](const GetaLine& line) { reported.push_back(line); });
        ASSERT_EQ(reported, counted) << context;
        ExpectSameStream(input, out.Bytes(), reported, wellFormed, context);

        // As many lines written as read.
        const std::vector<std::string> written = SplitLines(out.Bytes());
        ASSERT_EQ(static_cast<int>(written.size()), doc.lines->Count()) << context;

        std::set<int> kept;
        for (const KeptLine& line : doc.origins.kept) {
            kept.insert(line.index);
        }
        if (to == JIS) {
            for (std::size_t i = 0; i < written.size(); ++i) {
                const std::optional<std::string> fault =
                    zuvtest::JisLineFault(written[i], kept.count(static_cast<int>(i)) == 0);
                ASSERT_FALSE(fault) << context << " line " << i << ": " << *fault;
            }
        }

        // Read back, in the code written.
        MemoryFile again;
        again.Fill(out.Bytes());
        const LoadedDocument back = ReadDocumentFrom(newlineFilter, kanjiFilter, again.Fd(), to);
        ASSERT_EQ(back.lines->Count(), doc.lines->Count()) << context;
        const std::vector<std::string> read = ReadRaw(input);
        std::set<int> withGeta;
        for (const GetaLine& line : counted) {
            withGeta.insert(line.index);
            if (!wellFormed.empty()) {
                EXPECT_FALSE(wellFormed[std::size_t(line.index)])
                    << context << " line " << line.index;
            }
        }
        for (int i = 0; i < doc.lines->Count(); ++i) {
            const std::string where = context + " line " + std::to_string(i);
            const bool sameText = back.lines->Strings(i) == doc.lines->Strings(i);
            if (!wellFormed.empty() && wellFormed[static_cast<std::size_t>(i)]) {
                EXPECT_TRUE(sameText) << where;
            }
            // Nothing reads back as other text: a line written without 〓 is the text read.
            if (withGeta.count(i) == 0) {
                EXPECT_TRUE(sameText) << where << ": no 〓, yet other text";
            }
            // In its own code every line is written as read, a JIS line whose kanji mode runs
            // across a line end too, and nothing is a 〓.
            if (from == to) {
                EXPECT_TRUE(written[static_cast<std::size_t>(i)] ==
                            read[static_cast<std::size_t>(i)])
                    << where;
                EXPECT_EQ(withGeta.count(i), 0U) << where;
            }
        }
    }

    // Streamed in one chunk, and cut into chunks at every line end (size 1) and at line
    // ends a few bytes apart, converted on two threads; the lines with 〓 are told their bad
    // bytes too, which the editor's pipeline does not count. Each bad byte is a 〓 of its own,
    // but for JIS, where an escape sequence takes any byte as its last.
    void ExpectSameStream(const std::string& input, const std::string& written,
                          const std::vector<GetaLine>& reported,
                          const std::vector<bool>& wellFormed, const std::string& context) {
        const auto [from, to] = GetParam();
        const std::vector<std::string> read = ReadRaw(input);
        for (const std::size_t chunkSize :
             {DocumentConverter::kChunkSize, std::size_t{1}, std::size_t{5}}) {
            MemoryFile in;
            in.Fill(input);
            MemoryFile out;
            DocumentConverter converter(in.Fd(), chunkSize);
            BryNewlineFilter output;
            output.SetNewlineType(NewlineType::LF);
            output.AttachForWrite(out.Fd());
            std::vector<GetaLine> streamed;
            converter.Convert(from, to, output,
                              [&](const GetaLine& line) { streamed.push_back(line); });
            output.Close();
            const std::string where = context + ", chunks of " + std::to_string(chunkSize);
            EXPECT_TRUE(out.Bytes() == written) << where << ": streamed bytes differ";
            std::vector<GetaLine> withoutBad = streamed;
            for (GetaLine& line : withoutBad) {
                const auto index = static_cast<std::size_t>(line.index);
                EXPECT_EQ(line.bad, BadBytes(from, read[index])) << where << " line " << index;
                if (from != JIS) {
                    EXPECT_LE(line.bad, line.count) << where << " line " << index;
                }
                if (!wellFormed.empty()) {
                    EXPECT_TRUE(line.bad == 0 || !wellFormed[index]) << where << " line " << index;
                }
                line.bad = 0;
            }
            EXPECT_EQ(withoutBad, reported) << where;
        }
    }

    // The lines of a file as the reader splits them, unconverted.
    static std::vector<std::string> ReadRaw(const std::string& bytes) {
        MemoryFile file;
        file.Fill(bytes);
        BryNewlineFilter newlineFilter;
        const auto lines = newlineFilter.ReadFrom(file.Fd());
        return {lines->begin(), lines->end()};
    }
};

TEST_P(Differential, GeneratedDocuments) {
    const auto [from, to] = GetParam();
    Generator generator(from, 8 + 3 * static_cast<unsigned>(from) + static_cast<unsigned>(to));
    for (int n = 0; n < kDocuments; ++n) {
        const Generator::Document doc = generator.Make();
        Check(doc.bytes, doc.wellFormed, "document " + std::to_string(n));
        if (HasFatalFailure() || HasFailure()) {
            return;
        }
    }
}

TEST_P(Differential, RandomBytes) {
    const auto [from, to] = GetParam();
    Generator generator(from, 80 + 3 * static_cast<unsigned>(from) + static_cast<unsigned>(to));
    for (int n = 0; n < kDocuments; ++n) {
        Check(generator.RandomBytes(), {}, "random " + std::to_string(n));
        if (HasFatalFailure() || HasFailure()) {
            return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryDirection, Differential,
                         testing::Values(Direction{SJIS, SJIS}, Direction{SJIS, EUC},
                                         Direction{SJIS, JIS}, Direction{EUC, SJIS},
                                         Direction{EUC, EUC}, Direction{EUC, JIS},
                                         Direction{JIS, SJIS}, Direction{JIS, EUC},
                                         Direction{JIS, JIS}),
                         [](const auto& testCase) {
                             return Name(testCase.param.from) + "To" + Name(testCase.param.to);
                         });

} // namespace
