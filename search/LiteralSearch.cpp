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

// Calls use with n rounded up to 1, 2 or 4, as a constant.
template <class Use> void WithSize(std::size_t n, Use use) {
    if (n <= 1) {
        use(std::integral_constant<std::size_t, 1>{});
    } else if (n <= 2) {
        use(std::integral_constant<std::size_t, 2>{});
    } else {
        use(std::integral_constant<std::size_t, 4>{});
    }
}

template <class T> void AddOnce(std::vector<T>& values, const T& value) {
    if (std::find(values.begin(), values.end(), value) == values.end()) {
        values.push_back(value);
    }
}

} // namespace

#ifdef __SSE2__
// The probes over sixteen places at once. Their sizes are constants, so that the compares stay
// in registers; a set of bytes is filled up to its size with its first byte again.
template <std::size_t Anchors, std::size_t Fars, std::size_t Probes>
class LiteralSearch::BlockProbe {
public:
    explicit BlockProbe(const LiteralSearch& search) {
        for (std::size_t b = 0; b < Anchors; ++b) {
            anchors[b] = Splat(search.anchors, b);
        }
        for (std::size_t k = 0; k < Probes; ++k) {
            offsets[k] = search.probes[k].offset;
            for (std::size_t b = 0; b < Fars; ++b) {
                fars[k][b] = Splat(search.probes[k].fars, b);
            }
        }
    }

    unsigned Mask(const char* p) const {
        __m128i far = AnyOf(p + offsets[0], fars[0]);
        for (std::size_t k = 1; k < Probes; ++k) {
            far = _mm_or_si128(far, AnyOf(p + offsets[k], fars[k]));
        }
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(AnyOf(p, anchors), far)));
    }

private:
    static __m128i Splat(const std::string& bytes, std::size_t b) {
        return _mm_set1_epi8(bytes[b < bytes.size() ? b : 0]);
    }

    template <std::size_t Count>
    static __m128i AnyOf(const char* bytes, const __m128i (&splats)[Count]) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
        __m128i equal = _mm_cmpeq_epi8(block, splats[0]);
        for (std::size_t b = 1; b < Count; ++b) {
            equal = _mm_or_si128(equal, _mm_cmpeq_epi8(block, splats[b]));
        }
        return equal;
    }

    __m128i anchors[Anchors];
    __m128i fars[Probes][Fars];
    std::size_t offsets[Probes];
};
#endif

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
// at, over every form of those between, stay few: each costs a load and compares at every
// place. Like an exact search, which probes the pattern's first and last byte, the probes
// reach the last character where they can; of the anchors that do, the one with the fewest
// bytes to compare is taken (the earliest of equals), as long as the places the pattern may
// start at stay few. Folded katakana differ in that: ー has two forms, ス three.
void LiteralSearch::ProbeForms() {
    const std::size_t last = folded.size() - 1;
    std::optional<std::size_t> best;
    std::size_t fewest = 0;
    for (std::size_t first = 0; first == 0 || first < last; ++first) {
        if (ProbeFrom(first) == last && (!best || CompareCount() < fewest)) {
            best = first;
            fewest = CompareCount();
        }
    }
    ProbeFrom(best.value_or(0));
}

std::size_t LiteralSearch::CompareCount() const {
    std::size_t count = anchors.size();
    for (const Probe& probe : probes) {
        count += probe.fars.size();
    }
    return count;
}

std::optional<std::size_t> LiteralSearch::ProbeFrom(std::size_t first) {
    anchors.clear();
    probes.clear();
    headLengths = {0};
    for (std::size_t k = 0; k <= first; ++k) {
        std::vector<std::size_t> next;
        for (const std::string& form : Forms(k)) {
            for (const std::size_t length : headLengths) {
                AddOnce(next, length + form.size());
            }
        }
        headLengths = std::move(next);
    }
    if (first > 0 && headLengths.size() > kMostStarts) {
        return std::nullopt;
    }
    for (const std::string& form : Forms(first)) {
        AddByte(anchors, form.back());
    }
    std::size_t reached = first;
    std::vector<std::size_t> ends{0}; // past the anchor, of the characters so far
    for (std::size_t k = first + 1; k < folded.size(); ++k) {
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
        const bool few = further.size() <= kMostProbes &&
                         std::all_of(further.begin(), further.end(), [](const Probe& probe) {
                             return probe.fars.size() <= kMostBytes;
                         });
        if (!few) {
            break;
        }
        probes = std::move(further);
        ends = std::move(next);
        reached = k;
    }
    if (probes.empty()) {
        probes.push_back({0, anchors});
    }
    return reached;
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

std::size_t LiteralSearch::LongestMatch() const {
    // The longest form of a character is a half-width katakana with its sound mark.
    constexpr std::size_t kLongestForm = 6;
    return options.Exact() ? pattern.size() : folded.size() * kLongestForm;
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
#ifdef __SSE2__
    std::size_t mostFars = 0;
    for (const Probe& probe : probes) {
        mostFars = std::max(mostFars, probe.fars.size());
    }
    if (anchors.size() <= kMostBytes && mostFars <= kMostBytes) {
        WithSize(anchors.size(), [&](auto anchorCount) {
            WithSize(mostFars, [&](auto farCount) {
                WithSize(probes.size(), [&](auto probeCount) {
                    constexpr std::size_t kProbes = decltype(probeCount)::value;
                    if constexpr (kProbes <= kMostProbes) {
                        const BlockProbe<decltype(anchorCount)::value, decltype(farCount)::value,
                                         kProbes>
                            block(*this);
                        Walk<Forward>(text, low, high, visit, &block);
                    }
                });
            });
        });
        return;
    }
#endif
    Walk<Forward>(text, low, high, visit, static_cast<const NoBlockProbe*>(nullptr));
}

template <bool Forward, class Visit, class Block>
void LiteralSearch::Walk(std::string_view text, std::size_t low, std::size_t high, Visit& visit,
                         const Block* block) const {
    // Blocks that start before this have every probe's bytes inside the text.
    const std::size_t blockEnd =
        block && text.size() >= widestProbe + kBlock ? text.size() - widestProbe - kBlock + 1 : 0;
    if constexpr (Forward) {
        std::size_t at = low;
        const std::size_t blocksEnd = std::min(high + 1 > kBlock ? high + 1 - kBlock : 0, blockEnd);
        while (at < blocksEnd) {
            // Blocks without a candidate are passed in a loop of their own, which calls
            // nothing, so that the byte sets stay in registers.
            unsigned bits = block->Mask(text.data() + at);
            while (bits == 0 && (at += kBlock) < blocksEnd) {
                bits = block->Mask(text.data() + at);
            }
            for (; bits != 0; bits &= bits - 1) {
                if (visit(at + static_cast<std::size_t>(std::countr_zero(bits)))) {
                    return;
                }
            }
            if (at < blocksEnd) {
                at += kBlock;
            }
        }
        for (; at < high; ++at) {
            if (IsProbed(text, at) && visit(at)) {
                return;
            }
        }
    } else {
        for (std::size_t end = high; end > low;) {
            if (end - low < kBlock || end - kBlock >= blockEnd) {
                --end;
                if (IsProbed(text, end) && visit(end)) {
                    return;
                }
                continue;
            }
            const std::size_t at = end - kBlock;
            for (unsigned bits = block->Mask(text.data() + at); bits != 0;) {
                const auto bit = static_cast<unsigned>(std::bit_width(bits)) - 1;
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
