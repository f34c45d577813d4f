/*
 * Each LineCodec method passes its work to the cp932 function of the same name, so the class adds
 * only the interface and one shared instance.
 */
#include "document/Cp932LineCodec.h"

#include "codec/Cp932Unicode.h"

const Cp932LineCodec& Cp932LineCodec::Shared() {
    // A function-local static, built on the first call; every caller gets this same object.
    static const Cp932LineCodec kCodec;
    return kCodec;
}

std::size_t Cp932LineCodec::MaxDecodedSize(std::size_t bytes) const {
    return cp932::MaxDecodedSize(bytes);
}

char* Cp932LineCodec::DecodeInto(std::string_view bytes, char* out, bool& canonical) const {
    return cp932::DecodeInto(bytes, out, canonical);
}

void Cp932LineCodec::EncodeInto(std::string_view text, AnsiString& bytes) const {
    cp932::EncodeInto(text, bytes);
}

bool Cp932LineCodec::NormalizeInsertion(std::string_view text, std::string& out) const {
    return cp932::NormalizeInsertion(text, out);
}

std::string Cp932LineCodec::RawByteCharacter(unsigned char byte) const {
    return cp932::RawByteCharacter(byte);
}
