/*
 * Streams converted blocks against the original file, and while they match nothing is written. At
 * the first difference, or at the end when the content is shorter, Diverge starts a
 * SafeFileWriter, copies the matching prefix from the file and goes on with the new bytes.
 * compared tracks the matched prefix, and one 64 KiB buffer serves both comparing and copying.
 */
#include "cli/ReplacementOnChange.h"

#include "platform/SystemCalls.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr std::size_t kBlock = std::size_t{64} << 10;

} // namespace

ReplacementOnChange::ReplacementOnChange(int file, off_t bytes, std::string name, bool writes,
                                         bool removeStaleTemps)
    : original(file), size(bytes), path(std::move(name)), write(writes),
      removeStale(removeStaleTemps), buffer(kBlock) {}

void ReplacementOnChange::Take(std::string_view block) {
    if (!changed) {
        SameAsFile(block);
    } else if (writer) {
        writer->Write(block);
    }
}

// Compares block with the file from where the comparison got; at the first difference the
// rest of the block goes to Diverge.
void ReplacementOnChange::SameAsFile(std::string_view block) {
    for (std::size_t done = 0; done < block.size();) {
        const std::size_t want = std::min(block.size() - done, buffer.size());
        // Reading at compared past the end of the file returns 0, so same is 0 < want and content
        // longer than the file diverges there.
        const ssize_t got = sys::Read(original, buffer.data(), want, compared);
        if (got < 0) {
            throw FileWriteError(errno);
        }
        const auto have = static_cast<std::size_t>(got);
        const auto mismatch =
            std::mismatch(buffer.data(), buffer.data() + have, block.data() + done);
        const auto same = static_cast<std::size_t>(mismatch.first - buffer.data());
        // A short read also counts as a difference, which is harmless since Diverge copies from
        // the file; e.g. file "abc" and block "abd" give same 2, and Diverge(2, "d") copies "ab"
        // and writes "d".
        if (same < want) {
            Diverge(compared + static_cast<off_t>(same), block.substr(done + same));
            return;
        }
        done += have;
        compared += got;
    }
}

void ReplacementOnChange::Diverge(off_t same, std::string_view rest) {
    changed = true;
    // In a dry run changed alone answers Finish, and later blocks are dropped because writer stays
    // null.
    if (!write) {
        return;
    }
    writer = std::make_unique<SafeFileWriter>(path, 0666, removeStale);
    for (off_t copied = 0; copied < same;) {
        const std::size_t want =
            static_cast<std::size_t>(std::min(same - copied, static_cast<off_t>(buffer.size())));
        const ssize_t got = sys::Read(original, buffer.data(), want, copied);
        if (got <= 0) {
            throw FileWriteError(got < 0 ? errno : EIO); // the file shrank meanwhile
        }
        writer->Write({buffer.data(), static_cast<std::size_t>(got)});
        copied += got;
    }
    writer->Write(rest);
}

bool ReplacementOnChange::Finish() {
    if (!changed && compared != size) {
        // E.g. 8 matching bytes of a 10-byte file: Diverge(8, {}) copies those 8 bytes and drops
        // the last 2, while an empty file with empty content stays unchanged.
        Diverge(compared, {}); // the content is shorter than the file
    }
    return changed;
}
