#include "codec/ChunkPlanner.h"

#include "codec/DocumentConverter.h"
#include "codec/LineEnds.h"

#include "platform/SystemCalls.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string_view>
#include <sys/stat.h>

namespace {

// How far around a wanted cut the line end that makes it is looked for; a longer line
// moves the cut on to the next chunk.
constexpr off_t kReach = off_t{64} << 10;

[[noreturn]] void Fail(int code) {
    throw DocumentInputError(BryNewlineFilterIOException(code, std::strerror(code)));
}

// Where the line that ends first at or after from ends, after its CR LF, LF or CR; none
// when the bytes end before that is certain.
std::optional<std::size_t> EndOfLineFrom(const std::vector<char>& bytes, std::size_t from,
                                         std::size_t length, bool atFileEnd) {
    const std::string_view text(bytes.data(), length);
    const std::size_t at = lineends::FindLineEndByte(text, from);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    return lineends::EndOfLineEnd(text, at, !atFileEnd);
}

} // namespace

ChunkPlanner::ChunkPlanner(int descriptor, off_t start, KanjiCode from, std::size_t chunkSize)
    : fd(descriptor), documentStart(start), shifts(from == KanjiCode::JIS),
      // At most half the largest offset: a position in a file plus a step cannot overflow.
      step(static_cast<off_t>(std::clamp<std::size_t>(
          chunkSize, 1, static_cast<std::size_t>(std::numeric_limits<off_t>::max() / 2)))),
      position(start) {
    struct stat st {};
    if (sys::Fstat(fd, &st) != 0) {
        Fail(errno);
    }
    size = st.st_size;
}

bool ChunkPlanner::Next(DocumentChunk& chunk) {
    if (done) {
        return false;
    }
    chunk.offset = position;
    chunk.jisStart = nextStart;
    // Past a line too long for one reach, the next cut is looked for a reach further on.
    for (off_t wanted = position + step; wanted < size; wanted += std::max(step, kReach)) {
        if (const std::optional<Cut> cut = CutNear(wanted)) {
            chunk.length = cut->at - position;
            position = cut->at;
            nextStart = cut->jisStart;
            return true;
        }
    }
    chunk.length = -1;
    done = true;
    return true;
}

// The first line end at or after wanted, with the shift state after it. Only JIS needs the
// lines before wanted read too.
std::optional<ChunkPlanner::Cut> ChunkPlanner::CutNear(off_t wanted) {
    const off_t from = shifts ? std::max(documentStart, wanted - kReach) : wanted;
    const off_t to = std::min(size, wanted + kReach);
    const std::size_t length = ReadWindow(from, to);
    if (static_cast<off_t>(length) <= wanted - from) {
        return std::nullopt;
    }
    const std::optional<std::size_t> end =
        EndOfLineFrom(window, static_cast<std::size_t>(wanted - from), length, to == size);
    if (!end || from + static_cast<off_t>(*end) >= size) {
        return std::nullopt;
    }
    Cut cut{from + static_cast<off_t>(*end), BryKanjiFilter::JisAscii};
    if (shifts) {
        cut.jisStart = JisStateBefore(from, *end);
    }
    return cut;
}

// Reads what it can of from..to into the window; a file that shrank gives less.
std::size_t ChunkPlanner::ReadWindow(off_t from, off_t to) {
    window.resize(static_cast<std::size_t>(to - from));
    std::size_t got = 0;
    while (got < window.size()) {
        const ssize_t n =
            sys::Read(fd, window.data() + got, window.size() - got, from + static_cast<off_t>(got));
        if (n < 0) {
            Fail(errno);
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return got;
}

// The whole lines of the window before cut start after its first line end, unless the
// window starts with the document.
std::optional<BryKanjiFilter::JisMode> ChunkPlanner::JisStateBefore(off_t windowStart,
                                                                    std::size_t cut) const {
    std::size_t lineStart = 0;
    if (windowStart != documentStart) {
        const std::optional<std::size_t> first = EndOfLineFrom(window, 0, cut, false);
        if (!first) {
            return std::nullopt;
        }
        lineStart = *first;
    }
    return BryKanjiFilter::JisModeAfter(
        std::string_view(window.data() + lineStart, cut - lineStart));
}
