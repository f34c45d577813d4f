#include "document/ChangedLines.h"

#include <algorithm>

namespace changed_lines {
namespace {

constexpr std::string_view kLineEnds = "\r\n";

// Follows the lines of the edited text from start to end, as the pieces come.
class LineWalk {
public:
    // Text that stays: only the lines it shares with a replacement count.
    void Keep(std::string_view piece) {
        const std::size_t first = piece.find_first_of(kLineEnds);
        if (first == std::string_view::npos) {
            line += piece.size();
            return;
        }
        EndLine(line + first);
        line = piece.size() - piece.find_last_of(kLineEnds) - 1;
        touched = false;
    }

    // Text put in: each of its lines counts.
    void Put(std::string_view piece) {
        touched = true;
        std::size_t start = 0;
        for (std::size_t end = piece.find_first_of(kLineEnds); end != std::string_view::npos;
             end = piece.find_first_of(kLineEnds, start)) {
            EndLine(line + end - start);
            line = 0;
            start = end + 1;
        }
        line += piece.size() - start;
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

} // namespace changed_lines
