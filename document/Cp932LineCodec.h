// Lines of CP932 in the control: every byte string decodes, bytes of no character as
// U+F700 + byte, and what enters is cut to what CP932 holds.
#pragma once

#include "document/LineCodec.h"

class Cp932LineCodec final : public LineCodec {
public:
    // One serves every document: it holds nothing of its own.
    static const Cp932LineCodec& Shared();

    std::size_t MaxDecodedSize(std::size_t bytes) const override;
    char* DecodeInto(std::string_view bytes, char* out, bool& canonical) const override;
    void EncodeInto(std::string_view text, AnsiString& bytes) const override;
    bool NormalizeInsertion(std::string_view text, std::string& out) const override;
    std::string RawByteCharacter(unsigned char byte) const override;
};
