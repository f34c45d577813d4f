// Takes a file's converted content block by block and compares it with the file as it is.
// A replacement (SafeFileWriter) is begun only at the first byte that differs, with the bytes
// before it copied from the file, so a file whose bytes would not change is never rewritten
// and memory stays flat either way.
#pragma once

#include "platform/SafeFileWriter.h"

#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

class ReplacementOnChange {
public:
    // original: the file at path, open for reading, size bytes long. Without write, only
    // tells whether the content would change. removeStale goes to the SafeFileWriter.
    ReplacementOnChange(int original, off_t size, std::string path, bool write, bool removeStale);

    // Throws FileWriteError.
    void Take(std::string_view block);
    // After the last block: whether the content differs from the file's.
    bool Finish();
    // The replacement to commit, or null when nothing changed or nothing is written.
    std::unique_ptr<SafeFileWriter> Replacement() { return std::move(writer); }

private:
    void SameAsFile(std::string_view block);
    void Diverge(off_t same, std::string_view rest);

    const int original;
    const off_t size;
    const std::string path;
    const bool write;
    const bool removeStale;
    off_t compared = 0; // bytes of the content known to equal the file's
    bool changed = false;
    std::unique_ptr<SafeFileWriter> writer;
    std::vector<char> buffer;
};
