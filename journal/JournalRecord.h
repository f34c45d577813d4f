// What a recovery journal holds: enough to rebuild a document with unsaved changes after a
// crash. For an opened file, the identity of the file as read and the text of the line ranges
// changed since, so its size follows the changes, not the file; for a new document, its text
// as one range over an empty one.
#pragma once

#include "platform/FileIdentity.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Lines [firstLine, firstLine + lineCount) of the document as read, replaced by text: its
// lines joined by '\n' (one line, the empty one, for "").
struct JournalHunk {
    JournalHunk() = default;
    JournalHunk(std::int64_t first, std::int64_t count, std::string replacement,
                std::optional<std::uint64_t> fit = std::nullopt)
        : firstLine(first), lineCount(count), text(std::move(replacement)), fingerprint(fit) {}

    std::int64_t firstLine = 0;
    std::int64_t lineCount = 1;
    std::string text;
    // What the lines replaced and the line on either side were (see LinesFingerprint), to tell
    // whether the hunk still fits a file changed since; none in journals of the first format.
    std::optional<std::uint64_t> fingerprint;

    bool operator==(const JournalHunk&) const = default;
};

struct JournalRecord {
    std::string path;                 // empty for a new document
    std::optional<FileIdentity> base; // the file as read
    std::uint8_t kanjiCode = 0;
    std::uint8_t newlineType = 0;
    std::int64_t writtenNs = 0;     // when the record was made, to offer the latest first
    std::vector<JournalHunk> hunks; // in order, none overlapping

    bool operator==(const JournalRecord&) const = default;
};

// The stored form, which ends in a hash of all before it. Journals of the first format, without
// fingerprints, are read too.
std::string SerializeJournal(const JournalRecord& record);
// Nothing for anything that is not a whole stored record.
std::optional<JournalRecord> ParseJournal(std::string_view stored);

// The document the hunks make of original (lines joined by '\n'); nothing when a hunk lies
// beyond its lines or the hunks are out of order.
std::optional<std::string> ApplyHunks(std::string_view original,
                                      const std::vector<JournalHunk>& hunks);

// The fingerprint of lines [first - 1, first + count] of a document with lineCount lines, each
// given by the hash of its text (ContentHash) and its number; a line beyond the document
// counts as absent. Kept as a sum, so lines can be added as they come: one that knows the
// hashes of some lines now and of others later adds up the same.
class LinesFingerprint {
public:
    void Add(std::int64_t line, std::uint64_t textHash);
    void AddAbsent(std::int64_t line);
    void Add(const LinesFingerprint& lines) { sum += lines.sum; }
    std::uint64_t Value() const { return sum; }

private:
    std::uint64_t sum = 0;
};
