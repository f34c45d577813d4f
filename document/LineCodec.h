// How a document's lines cross into the edit control, which holds UTF-8: the conversion of
// a line's bytes to its text and back, and what text entering the control becomes.
#pragma once

#include "platform/AnsiString.h"

#include <cstddef>
#include <string>
#include <string_view>

class LineCodec {
public:
    virtual ~LineCodec() = default;

    // Room DecodeInto needs for a line of that many bytes.
    virtual std::size_t MaxDecodedSize(std::size_t bytes) const = 0;
    // Writes the text of a line at out and returns its end. canonical becomes false when
    // encoding the text would not give the same bytes back.
    virtual char* DecodeInto(std::string_view bytes, char* out, bool& canonical) const = 0;
    // The bytes of a line's text into bytes, replacing what it held.
    virtual void EncodeInto(std::string_view text, AnsiString& bytes) const = 0;
    // Typed, pasted or dropped text as a save will write it; false, leaving out untouched,
    // when it already is.
    virtual bool NormalizeInsertion(std::string_view text, std::string& out) const = 0;
    // The character the control shows a byte of no character as; empty when the control's
    // own text holds such bytes as they are.
    virtual std::string RawByteCharacter(unsigned char byte) const = 0;

    std::string Decode(std::string_view bytes) const;
    AnsiString Encode(std::string_view text) const;
};
