// Turns a document's lines into the edit control's text a chunk at a time, and notes the
// lines the control must hold a state for: those whose text would not encode back to their
// bytes (duplicate codes) and those kept with their bytes as read in another code.
#pragma once

#include "codec/KeptLine.h"
#include "document/LineCodec.h"
#include "document/OriginalLines.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class TextFill {
public:
    // The longest line a document is filled with, in bytes of UTF-8, and what a fill with a
    // longer one throws (as Exception). The control lays a line out whole to draw any part of
    // it, six bytes a byte (the text, its styles, a 4-byte position), and again for each key
    // typed in it: a file of one 1 GB line asked for gigabytes in the first paint and ended the
    // editor. Measured under Xvfb, a line of 66 MB of UTF-8 shows and settles after 2.6 s of
    // processor time with a peak of 820 MB (one of 20 MB of CP932, 33 MB of UTF-8: 1.5 s,
    // 430 MB). Any line of 20 MB of CP932 (at most 60 MB of UTF-8) still fits.
    static constexpr std::size_t kLongestLine = std::size_t{64} << 20;
    static constexpr char kLineTooLong[] = "1行が長すぎて表示できないよ（64MBまで）";

    // Takes a chunk of text, whole lines with their LF; expected: about how many bytes of
    // text the whole fill will give, told with every chunk.
    using ChunkSink = std::function<void(std::string_view chunk, std::size_t expected)>;

    // sizeHint: about how many bytes the lines hold in all. withKept: lines given with their
    // bytes as read are kept (a decoder of them is at hand).
    TextFill(const LineCodec& codec, std::size_t sizeHint, bool withKept, ChunkSink sink);

    // Appends a line and its line end.
    void Add(std::string_view bytes, const LineAsRead* asRead);
    // Hands over what is left; the fill is complete.
    void Finish();

    // The lines to hold a state, in order: the nth of them (from 0) takes state n + 1, and
    // the model's originals line n + 1.
    const std::vector<int>& LinesWithState() const { return linesWithState; }
    OriginalLines TakeOriginals() { return std::move(originals); }

private:
    static constexpr std::size_t kChunk = std::size_t{1} << 20;

    void Reserve(std::size_t room);
    void Flush();

    const LineCodec& codec;
    const std::size_t sizeHint;
    const bool withKept;
    ChunkSink sink;
    OriginalLines originals;
    std::vector<int> linesWithState;
    int index = 0;
    std::unique_ptr<char[]> chunk;
    std::size_t capacity = 0;
    std::size_t used = 0;  // bytes of chunk filled
    std::size_t given = 0; // bytes of lines added, line ends included
    std::size_t told = 0;  // the first chunk's estimate of the whole
};
