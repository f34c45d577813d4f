#include "document/TextFill.h"

#include "platform/Exception.h"

#include <algorithm>
#include <utility>

TextFill::TextFill(const LineCodec& lineCodec, std::size_t expected, bool kept, ChunkSink take)
    : codec(lineCodec), sizeHint(expected), withKept(kept), sink(std::move(take)),
      originals(expected) {}

// A line too long to lay out is refused: its text takes at least as many bytes as the line.
void TextFill::Add(std::string_view bytes, const LineAsRead* asRead) {
    if (bytes.size() > kLongestLine) {
        throw Exception(kLineTooLong);
    }
    const std::size_t room = codec.MaxDecodedSize(bytes.size()) + 1;
    if (used + room > capacity) {
        Flush();
        Reserve(room);
    }
    bool canonical = true;
    const std::size_t start = used;
    used = static_cast<std::size_t>(codec.DecodeInto(bytes, chunk.get() + used, canonical) -
                                    chunk.get());
    if (used - start > kLongestLine) {
        throw Exception(kLineTooLong);
    }
    chunk[used++] = '\n';
    given += bytes.size() + 1;
    if (asRead && withKept) {
        originals.Add(asRead->bytes, true, asRead->jis);
        linesWithState.push_back(index);
    } else if (!canonical) {
        originals.Add(bytes, false);
        linesWithState.push_back(index);
    }
    ++index;
    if (used >= kChunk) {
        Flush();
    }
}

void TextFill::Finish() {
    Flush();
    // Given back before the control shows the text, which takes memory of its own.
    chunk.reset();
    capacity = 0;
}

// Room for a chunk and the line that ends it, left uninitialised: only the pages
// written count towards the process's memory.
void TextFill::Reserve(std::size_t room) {
    const std::size_t wanted = std::max(2 * kChunk, room);
    if (wanted > capacity) {
        chunk = std::make_unique_for_overwrite<char[]>(wanted);
        capacity = wanted;
    }
}

void TextFill::Flush() {
    if (used == 0) {
        return;
    }
    if (told == 0) {
        // As many bytes of text per byte given as so far, and a little more.
        const double perByte =
            static_cast<double>(used) / static_cast<double>(std::max<std::size_t>(given, 1));
        told = static_cast<std::size_t>(perByte * static_cast<double>(std::max(sizeHint, given)) *
                                        1.02) +
               used;
    }
    sink(std::string_view(chunk.get(), used), told);
    used = 0;
}
