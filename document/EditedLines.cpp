#include "document/EditedLines.h"

#include <algorithm>

namespace edited_lines {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

// The first CR or LF of text, or kNone. Each is looked for with memchr, and a CR only before
// the first LF: text of hundreds of megabytes is pasted and searched in one go.
std::size_t FirstLineEnd(std::string_view text) {
    const std::size_t lf = text.find('\n');
    const std::size_t cr = text.substr(0, lf).find('\r');
    return cr != kNone ? cr : lf;
}

// The last CR or LF of text, or kNone.
std::size_t LastLineEnd(std::string_view text) {
    const std::size_t lf = text.rfind('\n');
    const std::size_t after = lf == kNone ? 0 : lf + 1;
    const std::size_t cr = text.substr(after).rfind('\r');
    return cr != kNone ? after + cr : lf;
}

// Follows the lines of the edited text from start to end, as the pieces come.
class LineWalk {
public:
    // Text that stays: only the lines it shares with a replacement count.
    void Keep(std::string_view piece) {
        const std::size_t first = FirstLineEnd(piece);
        if (first == kNone) {
            line += piece.size();
            return;
        }
        EndLine(line + first);
        line = piece.size() - LastLineEnd(piece) - 1;
        touched = false;
    }

    // Text put in: each of its lines counts.
    void Put(std::string_view piece) {
        touched = true;
        for (std::size_t end = FirstLineEnd(piece); end != kNone; end = FirstLineEnd(piece)) {
            EndLine(line + end);
            line = 0;
            piece.remove_prefix(end + 1);
        }
        line += piece.size();
    }

    std::size_t Finish() {
        EndLine(line);
        return longest;
    }

private:
    void EndLine(std::size_t length) {
        if (touched) {
            longest = std::max(longest, length);
        }
    }

    std::size_t line = 0; // bytes of the line so far
    bool touched = false; // a replacement is in the line so far
    std::size_t longest = 0;
};

} // namespace

std::size_t Longest(std::string_view text, const std::vector<Replacement>& replacements) {
    LineWalk walk;
    std::size_t kept = 0;
    for (const Replacement& replacement : replacements) {
        walk.Keep(text.substr(kept, replacement.start - kept));
        walk.Put(replacement.text);
        kept = replacement.end;
    }
    walk.Keep(text.substr(kept));
    return walk.Finish();
}

} // namespace edited_lines
