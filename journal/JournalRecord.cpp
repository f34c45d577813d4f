/*
 * Turns a JournalRecord into a line-based text and back, rebuilds a document from its hunks, and
 * sums line fingerprints. The stored form is a magic line, then fields "name v1 v2...\n", byte
 * strings as a length field followed by the bytes and a newline, and a closing "end " line with
 * the hash of all before it. ParseJournal checks that hash first, then reads the fields in the
 * order SerializeJournal writes them through Reader, whose failure is sticky, so one check at the
 * end covers every read. ApplyHunks passes over the original once, copying unchanged lines and
 * putting each hunk's text in place of its lines.
 */
#include "journal/JournalRecord.h"

#include "platform/ContentHash.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>

namespace {

// ParseJournal accepts either magic, and only a record under this one may carry "fit" lines.
constexpr std::string_view kMagic = "ZUVJOURNAL 2\n";
constexpr std::string_view kFirstMagic = "ZUVJOURNAL 1\n"; // no fingerprints
constexpr std::string_view kEnd = "end ";

template <typename Number> void PutNumber(std::string& out, Number value) {
    out += std::to_string(value);
}

void PutField(std::string& out, std::string_view name, std::initializer_list<std::int64_t> values) {
    out += name;
    for (const std::int64_t value : values) {
        out += ' ';
        PutNumber(out, value);
    }
    out += '\n';
}

// Bytes of any kind: their length first.
void PutBytes(std::string& out, std::string_view name, std::string_view bytes) {
    // The length counts bytes, so the bytes may hold newlines or anything else: path "/x" becomes
    // "path 2\n/x\n".
    PutField(out, name, {static_cast<std::int64_t>(bytes.size())});
    out += bytes;
    out += '\n';
}

// Always 16 lowercase hexadecimal digits, zero-padded, plus the terminator, so writer and parser
// compare the same text.
std::string HashText(std::uint64_t hash) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, hash);
    return text;
}

// Reads the stored form front to back; any surprise makes it fail for good.
class Reader {
public:
    explicit Reader(std::string_view text) : rest(text) {}

    bool Ok() const { return ok; }
    bool AtEnd() const { return rest.empty(); }

    // "name v1 v2 ...\n" with count values (zeros when it is not that).
    std::vector<std::int64_t> Field(std::string_view name, std::size_t count) {
        std::vector<std::int64_t> values;
        // A wrong name leaves ok false for good; the zeros only keep callers that index the result
        // in range.
        if (!Take(name)) {
            values.resize(count);
            return values;
        }
        for (std::size_t i = 0; i < count && ok; ++i) {
            std::int64_t value = 0;
            // Each value must follow one space and have at least one digit; from_chars takes a
            // leading minus, so unsigned values written through a cast to int64 come back whole.
            const bool space = Take(" ");
            const auto [end, error] =
                std::from_chars(rest.data(), rest.data() + rest.size(), value);
            ok = ok && space && error == std::errc() && end != rest.data();
            // On failure end may equal rest.data() and nothing is removed; ok is already false
            // then.
            rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
            values.push_back(value);
        }
        ok = ok && Take("\n");
        values.resize(count);
        return values;
    }

    std::string Bytes(std::string_view name) {
        const std::int64_t length = Field(name, 1)[0];
        // The length must leave at least one byte after the bytes, for their newline; a negative
        // or overlong length fails instead of reading past rest.
        if (!ok || length < 0 || static_cast<std::uint64_t>(length) >= rest.size()) {
            ok = false;
            return {};
        }
        std::string bytes(rest.substr(0, static_cast<std::size_t>(length)));
        rest.remove_prefix(static_cast<std::size_t>(length));
        ok = ok && Take("\n");
        return bytes;
    }

    bool Take(std::string_view expected) {
        ok = ok && rest.starts_with(expected);
        if (ok) {
            rest.remove_prefix(expected.size());
        }
        return ok;
    }

    // Leaves ok as it is, so an optional field can be tested for without failing the reader.
    bool Peek(std::string_view expected) const { return ok && rest.starts_with(expected); }

private:
    std::string_view rest;
    bool ok = true;
};

// The order is that of the "base" field written by SerializeJournal: size, modified, changed,
// inode, device, content hash, taken.
FileIdentity IdentityOf(const std::vector<std::int64_t>& v) {
    FileIdentity identity;
    identity.size = v[0];
    identity.modifiedNs = v[1];
    identity.changedNs = v[2];
    identity.inode = static_cast<std::uint64_t>(v[3]);
    identity.device = static_cast<std::uint64_t>(v[4]);
    identity.contentHash = static_cast<std::uint64_t>(v[5]);
    identity.takenNs = v[6];
    return identity;
}

// The codes are stored as int64 but held as uint8; a value outside 0 to 255 rejects the record
// instead of wrapping.
bool FitsByte(std::int64_t value) {
    return value >= 0 && value <= 0xff;
}

} // namespace

std::string SerializeJournal(const JournalRecord& record) {
    // ParseJournal reads the fields in exactly this order; a change on one side needs the same
    // change on the other.
    std::string out(kMagic);
    PutBytes(out, "path", record.path);
    if (const std::optional<FileIdentity>& b = record.base) {
        PutField(out, "base",
                 {b->size, b->modifiedNs, b->changedNs, static_cast<std::int64_t>(b->inode),
                  static_cast<std::int64_t>(b->device), static_cast<std::int64_t>(b->contentHash),
                  b->takenNs});
    } else {
        PutField(out, "new", {});
    }
    PutField(out, "codes", {record.kanjiCode, record.newlineType});
    PutField(out, "written", {record.writtenNs});
    // The count comes first so the parser knows how many "lines" and "text" pairs follow.
    PutField(out, "hunks", {static_cast<std::int64_t>(record.hunks.size())});
    for (const JournalHunk& hunk : record.hunks) {
        PutField(out, "lines", {hunk.firstLine, hunk.lineCount});
        PutBytes(out, "text", hunk.text);
        if (hunk.fingerprint) {
            PutField(out, "fit", {static_cast<std::int64_t>(*hunk.fingerprint)});
        }
    }
    out += kEnd;
    // The hash covers everything from the magic through "end ", so any changed or cut byte makes
    // ParseJournal refuse the record.
    out += HashText(ContentHash::Of(out));
    out += '\n';
    return out;
}

std::optional<JournalRecord> ParseJournal(std::string_view stored) {
    // The last "end " is the real one, as only hexadecimal digits and a newline follow it; the
    // same four characters inside text come earlier.
    const std::size_t end = stored.rfind(kEnd);
    if (end == std::string_view::npos ||
        stored.substr(end + kEnd.size()) !=
            HashText(ContentHash::Of(stored.substr(0, end + kEnd.size()))) + "\n") {
        return std::nullopt;
    }
    // The reader sees only what comes before "end ", so AtEnd below proves nothing lies between
    // the last field and the hash.
    Reader reader(stored.substr(0, end));
    JournalRecord record;
    // In a first-format record a "fit" line is not read, so the reader stops short there and the
    // record is rejected.
    const bool fingerprints = reader.Peek(kMagic);
    reader.Take(fingerprints ? kMagic : kFirstMagic);
    record.path = reader.Bytes("path");
    if (reader.Peek("new")) {
        reader.Field("new", 0);
    } else {
        record.base = IdentityOf(reader.Field("base", 7));
    }
    const std::vector<std::int64_t> codes = reader.Field("codes", 2);
    record.writtenNs = reader.Field("written", 1)[0];
    const std::int64_t count = reader.Field("hunks", 1)[0];
    // Testing Ok ends the loop as soon as fields run out, even when the stored count is huge.
    for (std::int64_t i = 0; reader.Ok() && i < count; ++i) {
        const std::vector<std::int64_t> lines = reader.Field("lines", 2);
        record.hunks.push_back({lines[0], lines[1], reader.Bytes("text"), std::nullopt});
        if (fingerprints && reader.Peek("fit")) {
            record.hunks.back().fingerprint = static_cast<std::uint64_t>(reader.Field("fit", 1)[0]);
        }
    }
    // The codes are narrowed only after the whole record has parsed and both are in range.
    if (!reader.Ok() || !reader.AtEnd() || !FitsByte(codes[0]) || !FitsByte(codes[1])) {
        return std::nullopt;
    }
    record.kanjiCode = static_cast<std::uint8_t>(codes[0]);
    record.newlineType = static_cast<std::uint8_t>(codes[1]);
    return record;
}

std::optional<std::string> ApplyHunks(std::string_view original,
                                      const std::vector<JournalHunk>& hunks) {
    std::string result;
    std::int64_t line = 0; // of original, at position
    std::size_t position = 0;
    // Moves to the start of original line target, copying what lies between when keep is set.
    auto advance = [&](std::int64_t target, bool keep) {
        while (line < target) {
            const std::size_t newline = original.find('\n', position);
            if (newline == std::string_view::npos) {
                return false;
            }
            if (keep) {
                result.append(original.substr(position, newline + 1 - position));
            }
            position = newline + 1;
            ++line;
        }
        return true;
    };
    for (const JournalHunk& hunk : hunks) {
        // A hunk starting before line overlaps or precedes the one before; a count below 1 is
        // refused too.
        if (hunk.firstLine < line || hunk.lineCount < 1 || !advance(hunk.firstLine, true)) {
            return std::nullopt;
        }
        result += hunk.text;
        const std::int64_t last = hunk.firstLine + hunk.lineCount - 1;
        // Skips the replaced lines up to the last one, whose text is dropped below while its break
        // stays.
        if (!advance(last, false)) {
            return std::nullopt;
        }
        // the last replaced line's own text goes; its line break, if any, stays
        const std::size_t newline = original.find('\n', position);
        // On a last line without a break, position moves to the end, so a later hunk past it fails
        // in advance.
        position = newline == std::string_view::npos ? original.size() : newline;
        line = last;
        if (newline != std::string_view::npos) {
            result += '\n';
            position = newline + 1;
            line = last + 1;
        }
    }
    // The lines after the last hunk come over unchanged, with or without a final break.
    result.append(original.substr(position));
    return result;
}

// Each line's part depends on its number as well as its text, so that lines moved or swapped
// give another sum.
void LinesFingerprint::Add(std::int64_t line, std::uint64_t textHash) {
    // Multiplying the line number in makes the same text at another line give another part; the
    // shifts and multiplies spread each input bit over the part, and the wrapping sum makes the
    // order of calls irrelevant.
    std::uint64_t part = textHash ^ (static_cast<std::uint64_t>(line) * 0x9E3779B97F4A7C15ULL);
    part ^= part >> 33;
    part *= 0xFF51AFD7ED558CCDULL;
    part ^= part >> 33;
    part *= 0xC4CEB9FE1A85EC53ULL;
    part ^= part >> 33;
    sum += part;
}

void LinesFingerprint::AddAbsent(std::int64_t line) {
    // An absent line counts as text hash 0 at its number, so its position still moves the sum.
    Add(line, 0);
}
