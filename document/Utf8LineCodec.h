// Lines of UTF-8 in the control, which holds UTF-8 itself: a line's bytes are its text, bytes
// that are no UTF-8 included (the control shows them as it shows invalid bytes), and what
// enters is kept as it is but for its line ends, which become LF.
#pragma once

#include "document/LineCodec.h"

class Utf8LineCodec final : public LineCodec {
public:
    // One serves every document: it holds nothing of its own.
    static const Utf8LineCodec& Shared();

    // A line holds no line end: the reader ends lines at every CR and LF.
    std::size_t MaxDecodedSize(std::size_t bytes) const override;
    char* DecodeInto(std::string_view bytes, char* out, bool& canonical) const override;
    void EncodeInto(std::string_view text, AnsiString& bytes) const override;
    bool NormalizeInsertion(std::string_view text, std::string& out) const override;
    std::string RawByteCharacter(unsigned char byte) const override;
};
