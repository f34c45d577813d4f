/*
 * Keeps a sorted list of ranges, each pairing a run of current lines with the run of original
 * lines it replaced. Replace merges an edit with every range it overlaps or meets into one range
 * and moves the later ones by the lines it added; OriginalOf maps a current line back through the
 * last range that starts at or before it.
 */
#include "journal/ChangedLines.h"

#include <algorithm>

namespace {

std::int64_t CurrentEnd(const ChangedLines::Range& range) {
    return range.currentFirst + range.currentCount;
}

std::int64_t OriginalEnd(const ChangedLines::Range& range) {
    return range.originalFirst + range.originalCount;
}

} // namespace

void ChangedLines::Replace(std::int64_t first, std::int64_t count, std::int64_t newCount) {
    const std::int64_t end = first + count;
    // The ranges the edit touches or meets, merged with it into one.
    const auto begin = std::lower_bound(
        ranges.begin(), ranges.end(), first,
        [](const Range& range, std::int64_t line) { return CurrentEnd(range) < line; });
    auto last = begin;
    // A range that starts exactly where the edit ends meets it, so it is merged as well; adjacent
    // ranges never stay apart.
    while (last != ranges.end() && last->currentFirst <= end) {
        ++last;
    }
    // Lines between ranges are shifted by what the ranges before them added.
    const std::int64_t shift =
        begin == ranges.begin() ? 0 : CurrentEnd(*(begin - 1)) - OriginalEnd(*(begin - 1));
    std::int64_t mergedFirst = first;
    std::int64_t mergedEnd = end;
    std::int64_t groupShift = 0;
    for (auto range = begin; range != last; ++range) {
        mergedFirst = std::min(mergedFirst, range->currentFirst);
        mergedEnd = std::max(mergedEnd, CurrentEnd(*range));
        groupShift += range->currentCount - range->originalCount;
    }
    const Range merged{mergedFirst, mergedEnd - mergedFirst - count + newCount, mergedFirst - shift,
                       mergedEnd - mergedFirst - groupShift};
    const auto next = ranges.erase(begin, last);
    const auto after = ranges.insert(next, merged) + 1;
    for (auto range = after; range != ranges.end(); ++range) {
        range->currentFirst += newCount - count;
    }
}

std::optional<std::int64_t> ChangedLines::OriginalOf(std::int64_t current) const {
    const auto after = std::upper_bound(
        ranges.begin(), ranges.end(), current,
        [](std::int64_t line, const Range& range) { return line < range.currentFirst; });
    if (after == ranges.begin()) {
        return current;
    }
    const Range& before = *(after - 1);
    if (current < CurrentEnd(before)) {
        // A line inside a range was inserted or changed, so it has no original.
        return std::nullopt;
    }
    return current - CurrentEnd(before) + OriginalEnd(before);
}
