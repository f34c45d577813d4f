#include "search/LiteralSearch.h"

#include "platform/Utf8.h"

#include <algorithm>
#include <bit>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace search {

namespace {

constexpr std::size_t kBlock = 16;

void AddByte(std::string& bytes, char byte) {
    if (bytes.find(byte) == std::string::npos) {
        bytes += byte;
    }
}

template <class T> void AddOnce(std::vector<T>& values, const T& value) {
    if (std::find(values.begin(), values.end(), value) == values.end()) {
        values.push_back(value);
    }
}

} // namespace

LiteralSearch::LiteralSearch(std::string_view text, const FoldOptions& foldOptions)
    : pattern(text), options(foldOptions) {
    if (pattern.empty()) {
        return;
    }
    folded = FoldText(pattern, options);
    ProbeForms();
    for (const Probe& probe : probes) {
        widestProbe = std::max(widestProbe, probe.offset);
    }
}

// The UTF-8 forms the text may hold the pattern's character k in.
std::vector<std::string> LiteralSearch::Forms(std::size_t k) const {
    if (!options.Exact()) {
        return FormsOf(folded[k], options);
    }
    std::string form;
    utf8::Append(folded[k], form);
    return {form};
}

// The further the character probed, the rarer a candidate, as long as the places it may end
// at, over every form of those between, do not grow in number. A pattern of one character is probed
// by the anchor alone.
void LiteralSearch::ProbeForms() {
    for (const std::string& form : Forms(0)) {
        AddByte(anchors, form.back());
        AddOnce(headLengths, form.size());
    }
    std::vector<std::size_t> ends{0}; // past the anchor, of the characters so far
    for (std::size_t k = 1; k < folded.size(); ++k) {
        std::vector<Probe> further;
        std::vector<std::size_t> next;
        for (const std::string& form : Forms(k)) {
            for (const std::size_t end : ends) {
                const std::size_t offset = end + form.size();
                auto probe = std::find_if(further.begin(), further.end(),
                                          [&](const Probe& each) { return each.offset == offset; });
                if (probe == further.end()) {
                    probe = further.insert(further.end(), Probe{offset, {}});
                }
                AddByte(probe->fars, form.back());
                AddOnce(next, offset);
            }
        }
        // Each probe costs a load and a compare per byte at every place: one more is
        // not worth a character further.
        const bool few = further.size() <= (probes.empty() ? kMostProbes : probes.size()) &&
                         std::all_of(further.begin(), further.end(), [](const Probe& probe) {
                             return probe.fars.size() <= kMostBytes;
                         });
        if (!few) {
            break;
        }
        probes = std::move(further);
        ends = std::move(next);
    }
    if (probes.empty()) {
        probes.push_back({0, anchors});
    }
}

std::size_t LiteralSearch::MatchAt(std::string_view text, std::size_t start) const {
    if (options.Exact()) {
        return text.substr(start, pattern.size()) == pattern ? start + pattern.size()
                                                             : std::string_view::npos;
    }
    if (options.ignoreWidth && IsTakenSoundMark(text, start)) {
        return std::string_view::npos;
    }
    std::size_t i = start;
    for (const char32_t c : folded) {
        if (i >= text.size() || NextFolded(text, i, options) != c) {
            return std::string_view::npos;
        }
    }
    return i;
}

bool LiteralSearch::IsProbed(std::string_view text, std::size_t anchor) const {
    return anchors.find(text[anchor]) != std::string::npos &&
           std::any_of(probes.begin(), probes.end(), [&](const Probe& probe) {
               return anchor + probe.offset < text.size() &&
                      probe.fars.find(text[anchor + probe.offset]) != std::string::npos;
           });
}

template <bool Forward, class Visit>
void LiteralSearch::ForEachCandidate(std::string_view text, std::size_t low, std::size_t high,
                                     Visit visit) const {
    // Blocks that start before this have every probe's bytes inside the text.
    const std::size_t blockEnd =
        text.size() >= widestProbe + kBlock ? text.size() - widestProbe - kBlock + 1 : 0;
#ifdef __SSE2__
    __m128i anchorSplats[kMostBytes]{};
    for (std::size_t b = 0; b < anchors.size() && b < kMostBytes; ++b) {
        anchorSplats[b] = _mm_set1_epi8(anchors[b]);
    }
    __m128i farSplats[kMostProbes][kMostBytes]{};
    for (std::size_t k = 0; k < probes.size(); ++k) {
        for (std::size_t b = 0; b < probes[k].fars.size(); ++b) {
            farSplats[k][b] = _mm_set1_epi8(probes[k].fars[b]);
        }
    }
    const auto anyOf = [](const char* bytes, const __m128i* splats, std::size_t count) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
        __m128i equal = _mm_cmpeq_epi8(block, splats[0]);
        for (std::size_t b = 1; b < count; ++b) {
            equal = _mm_or_si128(equal, _mm_cmpeq_epi8(block, splats[b]));
        }
        return equal;
    };
    const bool vectors = anchors.size() <= kMostBytes;
    const auto mask = [&](std::size_t at) {
        const char* const p = text.data() + at;
        __m128i fars = anyOf(p + probes[0].offset, farSplats[0], probes[0].fars.size());
        for (std::size_t k = 1; k < probes.size(); ++k) {
            fars = _mm_or_si128(fars,
                                anyOf(p + probes[k].offset, farSplats[k], probes[k].fars.size()));
        }
        const __m128i hits = _mm_and_si128(anyOf(p, anchorSplats, anchors.size()), fars);
        return static_cast<unsigned>(_mm_movemask_epi8(hits));
    };
#else
    constexpr bool vectors = false;
    const auto mask = [](std::size_t) { return 0U; };
#endif
    if constexpr (Forward) {
        std::size_t at = low;
        for (; vectors && at + kBlock <= high && at < blockEnd; at += kBlock) {
            for (unsigned bits = mask(at); bits != 0; bits &= bits - 1) {
                if (visit(at + static_cast<std::size_t>(std::countr_zero(bits)))) {
                    return;
                }
            }
        }
        for (; at < high; ++at) {
            if (IsProbed(text, at) && visit(at)) {
                return;
            }
        }
    } else {
        std::size_t end = high;
        for (; end > low;) {
            if (!vectors || end - low < kBlock || end - kBlock >= blockEnd) {
                --end;
                if (IsProbed(text, end) && visit(end)) {
                    return;
                }
                continue;
            }
            const std::size_t at = end - kBlock;
            for (unsigned bits = mask(at); bits != 0;) {
                const int bit = std::bit_width(bits) - 1;
                if (visit(at + static_cast<std::size_t>(bit))) {
                    return;
                }
                bits &= ~(1U << bit);
            }
            end = at;
        }
    }
}

template <bool Forward>
std::optional<Match> LiteralSearch::Scan(std::string_view text, std::size_t from,
                                         std::size_t to) const {
    to = std::min(to, text.size());
    if (pattern.empty() || from >= to) {
        return std::nullopt;
    }
    const std::size_t shortest = *std::min_element(headLengths.begin(), headLengths.end());
    const std::size_t longest = *std::max_element(headLengths.begin(), headLengths.end());
    std::optional<Match> best;
    // A match's anchor is its start and a head length on; forms of other lengths mean that a
    // later anchor may still give an earlier start (or, backwards, a later one).
    const auto visit = [&](std::size_t anchor) {
        if (best && (Forward ? anchor >= best->start + longest : anchor < best->start)) {
            return true;
        }
        for (const std::size_t length : headLengths) {
            if (anchor + 1 < length) {
                continue;
            }
            const std::size_t start = anchor + 1 - length;
            if (start < from || start >= to ||
                (best && (Forward ? start >= best->start : start <= best->start))) {
                continue;
            }
            const std::size_t end = MatchAt(text, start);
            if (end != std::string_view::npos) {
                best = Match{start, end};
            }
        }
        return false;
    };
    const std::size_t low = from + shortest - 1;
    const std::size_t high = std::min(text.size(), to + longest - 1);
    if (low < high) {
        ForEachCandidate<Forward>(text, low, high, visit);
    }
    return best;
}

std::optional<Match> LiteralSearch::FindForward(std::string_view text, std::size_t from,
                                                std::size_t to) const {
    return Scan<true>(text, from, to);
}

std::optional<Match> LiteralSearch::FindBackward(std::string_view text, std::size_t from,
                                                 std::size_t to) const {
    return Scan<false>(text, from, to);
}

std::optional<Found> LiteralSearch::Find(std::string_view text, std::size_t place,
                                         bool forward) const {
    place = std::min(place, text.size());
    const auto first =
        forward ? FindForward(text, place, text.size()) : FindBackward(text, 0, place);
    if (first) {
        return Found{*first, false};
    }
    const auto second =
        forward ? FindForward(text, 0, place) : FindBackward(text, place, text.size());
    if (second) {
        return Found{*second, true};
    }
    return std::nullopt;
}

} // namespace search
