#include "search/LiteralSearch.h"

#include <algorithm>
#include <bit>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace search {

namespace {

constexpr std::size_t kBlock = 16;

} // namespace

LiteralSearch::LiteralSearch(std::string_view text, const FoldOptions& foldOptions)
    : pattern(text), options(foldOptions) {
    if (pattern.empty()) {
        return;
    }
    if (options.Exact()) {
        probes.push_back({static_cast<unsigned char>(pattern.front()),
                          static_cast<unsigned char>(pattern.back()), pattern.size() - 1});
    } else {
        folded = FoldText(pattern, options);
        for (const std::string& form : FormsOf(folded.front(), options)) {
            const Probe probe{static_cast<unsigned char>(form.front()),
                              static_cast<unsigned char>(form.back()), form.size() - 1};
            if (std::find(probes.begin(), probes.end(), probe) == probes.end()) {
                probes.push_back(probe);
            }
        }
    }
    for (const Probe& probe : probes) {
        widestProbe = std::max(widestProbe, probe.offset);
    }
}

std::size_t LiteralSearch::MatchAt(std::string_view text, std::size_t start) const {
    if (options.Exact()) {
        return text.substr(start, pattern.size()) == pattern ? start + pattern.size()
                                                             : std::string_view::npos;
    }
    std::size_t i = start;
    for (const char32_t c : folded) {
        if (i >= text.size() || NextFolded(text, i, options) != c) {
            return std::string_view::npos;
        }
    }
    return i;
}

// A match may start here as far as the probes and the sound marks say.
bool LiteralSearch::IsCandidate(std::string_view text, std::size_t at) const {
    const bool probed = std::any_of(probes.begin(), probes.end(), [&](const Probe& probe) {
        return at + probe.offset < text.size() &&
               static_cast<unsigned char>(text[at]) == probe.first &&
               static_cast<unsigned char>(text[at + probe.offset]) == probe.last;
    });
    return probed && !(options.ignoreWidth && IsTakenSoundMark(text, at));
}

template <bool Forward>
std::optional<Match> LiteralSearch::Scan(std::string_view text, std::size_t from,
                                         std::size_t to) const {
    to = std::min(to, text.size());
    if (pattern.empty() || from >= to) {
        return std::nullopt;
    }
    const auto tryAt = [&](std::size_t at) -> std::optional<Match> {
        if (!IsCandidate(text, at)) {
            return std::nullopt;
        }
        const std::size_t end = MatchAt(text, at);
        return end == std::string_view::npos ? std::nullopt : std::optional(Match{at, end});
    };
    // Blocks that start before this have every probe's bytes inside the text.
    const std::size_t blockEnd =
        text.size() >= widestProbe + kBlock ? text.size() - widestProbe - kBlock + 1 : 0;
#ifdef __SSE2__
    const auto mask = [&](std::size_t at) {
        const char* const p = text.data() + at;
        const __m128i firsts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hits = _mm_setzero_si128();
        for (const Probe& probe : probes) {
            const __m128i lasts =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + probe.offset));
            hits = _mm_or_si128(
                hits,
                _mm_and_si128(_mm_cmpeq_epi8(firsts, _mm_set1_epi8(static_cast<char>(probe.first))),
                              _mm_cmpeq_epi8(lasts, _mm_set1_epi8(static_cast<char>(probe.last)))));
        }
        return static_cast<unsigned>(_mm_movemask_epi8(hits));
    };
#else
    const auto mask = [&](std::size_t at) {
        unsigned bits = 0;
        for (std::size_t k = 0; k < kBlock; ++k) {
            if (IsCandidate(text, at + k)) {
                bits |= 1U << k;
            }
        }
        return bits;
    };
#endif
    if constexpr (Forward) {
        std::size_t at = from;
        for (; at < to && at < blockEnd; at += kBlock) {
            unsigned bits = mask(at);
            if (to - at < kBlock) {
                bits &= (1U << (to - at)) - 1;
            }
            for (; bits != 0; bits &= bits - 1) {
                if (auto found = tryAt(at + static_cast<std::size_t>(std::countr_zero(bits)))) {
                    return found;
                }
            }
        }
        for (; at < to; ++at) {
            if (auto found = tryAt(at)) {
                return found;
            }
        }
    } else {
        for (std::size_t end = to; end > from;) {
            if (end - from < kBlock || end - kBlock >= blockEnd) {
                if (auto found = tryAt(--end)) {
                    return found;
                }
                continue;
            }
            const std::size_t at = end - kBlock;
            for (unsigned bits = mask(at); bits != 0;) {
                const int bit = std::bit_width(bits) - 1;
                if (auto found = tryAt(at + static_cast<std::size_t>(bit))) {
                    return found;
                }
                bits &= ~(1U << bit);
            }
            end = at;
        }
    }
    return std::nullopt;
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
