// Finds a literal text in UTF-8 text, folded as the options say, forwards or backwards from a
// place. Candidates are found sixteen places at a time by the last byte of one of the pattern's
// characters (its anchor) and that of a character further on, over all their forms, and only
// those are compared in full.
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
    // Bytes a match takes at most.
    std::size_t LongestMatch() const;
    // Bytes before a match's start and past its end that decide whether it is one: a
    // half-width sound mark, taken in by the katakana before it.
    static constexpr std::size_t kContextBytes = 3;

private:
    // The last byte of a character further on, offset bytes past the anchor: one of fars.
    struct Probe {
        std::size_t offset;
        std::string fars;
    };
    static constexpr std::size_t kMostBytes = 4; // of anchors or fars
    static constexpr std::size_t kMostProbes = 2;
    static constexpr std::size_t kMostStarts = 8; // places before an anchor a match may start

    std::vector<std::string> Forms(std::size_t k) const;
    void ProbeForms();
    // Probes from the anchor character first on; the last character they reach, none when
    // the places the pattern may start at are too many.
    std::optional<std::size_t> ProbeFrom(std::size_t first);
    // Bytes compared at each place: of the anchors and of every probe.
    std::size_t CompareCount() const;
    bool IsProbed(std::string_view text, std::size_t anchor) const;
    // Calls visit(anchor) for each place that the probes pass, in the direction, from the
    // anchors in [low, high), until visit returns true.
    template <bool Forward, class Visit>
    void ForEachCandidate(std::string_view text, std::size_t low, std::size_t high,
                          Visit visit) const;
    template <std::size_t Anchors, std::size_t Fars, std::size_t Probes> class BlockProbe;
    // Stands for no block probe: every place is probed alone.
    struct NoBlockProbe {
        unsigned Mask(const char*) const { return 0; }
    };
    template <bool Forward, class Visit, class Block>
    void Walk(std::string_view text, std::size_t low, std::size_t high, Visit& visit,
              const Block* block) const;
    // The match with the earliest (forward) or latest start in [from, to).
    template <bool Forward>
    std::optional<Match> Scan(std::string_view text, std::size_t from, std::size_t to) const;

    std::string pattern;
    FoldOptions options;
    std::u32string folded;
    std::string anchors; // last bytes of the anchor character's forms
    // Bytes from the pattern's start to the anchor character's end, over all forms.
    std::vector<std::size_t> headLengths;
    std::vector<Probe> probes;
    std::size_t widestProbe = 0;
};

} // namespace search
