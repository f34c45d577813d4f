// Arbitrary bytes through every conversion pair, through the JIS shift state told for a
// cut between lines, through the line reader, and through both ways of the UTF-8 check.
#include "codec/BryKanjiFilter.h"
#include "codec/BryNewlineFilter.h"
#include "codec/Utf8Check.h"
#include "tests/checks/JisLineCheck.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr KanjiCode codes[] = {KanjiCode::SJIS, KanjiCode::JIS, KanjiCode::EUC};

void Check(bool condition) {
    if (!condition)
        std::abort();
}

TStringList SplitAtLf(const AnsiString& bytes) {
    TStringList lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find('\n', start)) != AnsiString::npos; start = end + 1)
        lines.Add(bytes.substr(start, end - start));
    lines.Add(bytes.substr(start));
    return lines;
}

void ConvertEveryPair(const TStringList& lines) {
    BryKanjiFilter filter;
    for (KanjiCode source : codes) {
        for (KanjiCode target : codes) {
            filter.SetSourceCode(source);
            filter.SetTargetCode(target);
            const auto converted = filter.ConvertLines(lines);
            Check(converted->Count() == lines.Count());
            if (source == target) {
                Check(*converted == lines);
                continue;
            }
            for (const AnsiString& line : *converted) {
                Check(line.find_first_of("\r\n") == AnsiString::npos);
                if (target == KanjiCode::JIS)
                    Check(!zuvtest::JisLineFault(line, true));
            }
        }
    }
}

// A descriptor of a file held in memory.
int MemoryFile(const AnsiString& bytes) {
    const int fd = memfd_create("zuv-fuzz", 0);
    Check(fd >= 0);
    Check(write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    Check(lseek(fd, 0, SEEK_SET) == 0);
    return fd;
}

// Every byte read is either in a line or part of a line end.
void ReadBack(const AnsiString& bytes) {
    const int fd = MemoryFile(bytes);
    BryNewlineFilter filter;
    const auto lines = filter.ReadFrom(fd);
    close(fd);
    std::size_t total = 0;
    for (const AnsiString& line : *lines) {
        Check(line.find_first_of("\r\n") == AnsiString::npos);
        total += line.size();
    }
    std::size_t ends = 0;
    std::size_t pairs = 0; // CR LF counts once, with two bytes
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            ++pairs;
            ++ends;
            ++i;
        } else if (bytes[i] == '\r' || bytes[i] == '\n') {
            ++ends;
        }
    }
    Check(total + ends + pairs == bytes.size());
    const bool openLast = !bytes.empty() && bytes.back() != '\r' && bytes.back() != '\n';
    Check(static_cast<std::size_t>(lines->Count()) == ends + (openLast ? 1 : 0));
}

// Where a file is cut into chunks, a JIS chunk starts in the state that JisModeAfter tells
// from the lines before it: when it tells one, converting those lines ends in it from any
// state they start in.
void CheckJisStates(const TStringList& lines) {
    AnsiString before;
    std::vector<std::size_t> ends;
    for (const AnsiString& line : lines) {
        before += line + "\n";
        ends.push_back(before.size());
    }
    for (const auto start :
         {BryKanjiFilter::JisAscii, BryKanjiFilter::JisKatakana, BryKanjiFilter::JisKanji}) {
        BryKanjiFilter filter;
        filter.SetSourceCode(KanjiCode::JIS);
        filter.SetTargetCode(KanjiCode::EUC);
        filter.SetJisMode(start);
        AnsiString out;
        for (int i = 0; i < lines.Count(); ++i) {
            filter.ConvertLineTo(lines.Strings(i), out);
            const auto told =
                BryKanjiFilter::JisModeAfter(std::string_view(before).substr(0, ends[i]));
            Check(!told || *told == filter.GetJisMode());
        }
    }
}

// 32 bytes at a time or a character at a time, the UTF-8 check tells the same.
void CheckUtf8BothWays(std::string_view bytes) {
    const utf8check::Result fast = utf8check::Check(bytes);
    const utf8check::Result slow = utf8check::CheckByCharacter(bytes);
    Check(fast.valid == slow.valid);
    Check(!fast.valid || fast.wide == slow.wide);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const AnsiString bytes(reinterpret_cast<const char*>(data), size);
    const TStringList lines = SplitAtLf(bytes);
    ConvertEveryPair(lines);
    CheckJisStates(lines);
    ReadBack(bytes);
    CheckUtf8BothWays(bytes);
    return 0;
}
