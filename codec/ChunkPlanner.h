// Cuts a regular file into chunks of whole lines that can be converted apart, each with the
// JIS shift state it starts in when the bytes just before it tell.
#pragma once

#include "codec/BryKanjiFilter.h"

#include <cstddef>
#include <optional>
#include <sys/types.h>
#include <vector>

struct DocumentChunk {
    off_t offset = 0;
    off_t length = -1; // -1: on to the end of the file
    // Always known for a code without shift states.
    std::optional<BryKanjiFilter::JisMode> jisStart;

    bool operator==(const DocumentChunk&) const = default;
};

class ChunkPlanner {
public:
    // The document is read from start of the regular file open on fd, in code from; chunks
    // are about chunkSize long. Reads throw DocumentInputError.
    ChunkPlanner(int fd, off_t start, KanjiCode from, std::size_t chunkSize);

    // The next chunk; false once the last one, which runs to the file's end, was given.
    bool Next(DocumentChunk& chunk);

private:
    struct Cut {
        off_t at;
        std::optional<BryKanjiFilter::JisMode> jisStart;
    };

    std::optional<Cut> CutNear(off_t wanted);
    std::size_t ReadWindow(off_t from, off_t to);
    std::optional<BryKanjiFilter::JisMode> JisStateBefore(off_t windowStart, std::size_t cut) const;

    const int fd;
    const off_t documentStart;
    const bool shifts; // the code has shift states
    const off_t step;
    off_t size = 0;
    off_t position;
    std::optional<BryKanjiFilter::JisMode> nextStart = BryKanjiFilter::JisAscii;
    bool done = false;
    std::vector<char> window;
};
