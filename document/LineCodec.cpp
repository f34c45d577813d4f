/*
 * Whole-string forms of Decode and Encode, built on the virtual Into methods.
 */
#include "document/LineCodec.h"

std::string LineCodec::Decode(std::string_view bytes) const {
    std::string text(MaxDecodedSize(bytes.size()), '\0');
    bool canonical = true;
    // Cuts the MaxDecodedSize buffer to the end DecodeInto returns; canonical is dropped.
    text.resize(static_cast<std::size_t>(DecodeInto(bytes, text.data(), canonical) - text.data()));
    return text;
}

AnsiString LineCodec::Encode(std::string_view text) const {
    AnsiString bytes;
    EncodeInto(text, bytes);
    return bytes;
}
