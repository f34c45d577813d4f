// Finds a literal text in UTF-8 text, folded as the options say, forwards or backwards from a
// place. Candidates are found by the bytes that start and end each form of the pattern's first
// character, sixteen places at a time, and only those are compared in full.
#pragma once

#include "search/TextFolding.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace search {

struct Match {
    std::size_t start;
    std::size_t end;
    bool operator==(const Match&) const = default;
};

struct Found {
    Match match;
    // Found only after going round the end of the text (the start when backwards).
    bool wrapped;
};

class LiteralSearch {
public:
    LiteralSearch(std::string_view pattern, const FoldOptions& options);

    bool Empty() const { return pattern.empty(); }

    // The first match that starts in [from, to).
    std::optional<Match> FindForward(std::string_view text, std::size_t from, std::size_t to) const;
    // The last match that starts in [from, to).
    std::optional<Match> FindBackward(std::string_view text, std::size_t from,
                                      std::size_t to) const;
    // The next match from the place on (forward) or starting before it, going round the end.
    std::optional<Found> Find(std::string_view text, std::size_t place, bool forward) const;
    // Where the match that starts at text[start] ends; npos when none starts there.
    std::size_t MatchAt(std::string_view text, std::size_t start) const;

private:
    // Bytes of one form of the pattern's start: first, and last at offset from it.
    struct Probe {
        unsigned char first;
        unsigned char last;
        std::size_t offset;
        bool operator==(const Probe&) const = default;
    };

    template <bool Forward>
    std::optional<Match> Scan(std::string_view text, std::size_t from, std::size_t to) const;
    bool IsCandidate(std::string_view text, std::size_t at) const;

    std::string pattern;
    FoldOptions options;
    std::u32string folded;
    std::vector<Probe> probes;
    std::size_t widestProbe = 0;
};

} // namespace search
