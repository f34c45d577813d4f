// Which lines of a document differ from the document as read, kept up to date edit by edit at
// a cost that follows the number of changed ranges, never the document's size: what a
// recovery journal must hold of an opened file.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

class ChangedLines {
public:
    // Lines [currentFirst, currentFirst + currentCount) of the document now stand where lines
    // [originalFirst, originalFirst + originalCount) of the document as read stood; lines
    // outside every range are unchanged. Both counts are at least 1.
    struct Range {
        std::int64_t currentFirst;
        std::int64_t currentCount;
        std::int64_t originalFirst;
        std::int64_t originalCount;

        bool operator==(const Range&) const = default;
    };

    // An edit replaced the count lines from line first (count >= 1: the line an insertion
    // goes into, or the lines a deletion joins) with newCount lines (>= 1).
    void Replace(std::int64_t first, std::int64_t count, std::int64_t newCount);
    // Everything differs: the document as read is gone (it was filled anew, say).
    void Clear() { ranges.clear(); }

    // The line of the document as read that line current of the document now is, or nothing
    // when it lies in a range.
    std::optional<std::int64_t> OriginalOf(std::int64_t current) const;

    // In document order, none touching another.
    const std::vector<Range>& Ranges() const { return ranges; }

private:
    std::vector<Range> ranges;
};
