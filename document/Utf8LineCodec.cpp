/*
 * Passes UTF-8 lines through unchanged both ways: decoding copies the bytes, encoding assigns
 * them, and canonical is never cleared, so no line is noted for its bytes. Only entered text
 * changes, its CR LF and lone CR turned into LF.
 */
#include "document/Utf8LineCodec.h"

#include <cstring>
#include <string>
#include <utility>

const Utf8LineCodec& Utf8LineCodec::Shared() {
    static const Utf8LineCodec kCodec;
    return kCodec;
}

// A copy never grows, so a line decodes to exactly its own byte count.
std::size_t Utf8LineCodec::MaxDecodedSize(std::size_t bytes) const {
    return bytes;
}

char* Utf8LineCodec::DecodeInto(std::string_view bytes, char* out, bool& /*canonical*/) const {
    // An empty view may carry a null pointer, which memcpy must not be given even for zero bytes.
    if (!bytes.empty()) {
        std::memcpy(out, bytes.data(), bytes.size());
    }
    return out + bytes.size();
}

void Utf8LineCodec::EncodeInto(std::string_view text, AnsiString& bytes) const {
    bytes.assign(text);
}

// CR LF and CR become LF, as the control ends its lines; nothing else changes.
bool Utf8LineCodec::NormalizeInsertion(std::string_view text, std::string& out) const {
    std::size_t cr = text.find('\r');
    if (cr == std::string_view::npos) {
        // False leaves out untouched, and the caller keeps text as it is.
        return false;
    }
    std::string normalized;
    normalized.reserve(text.size());
    std::size_t start = 0;
    // For "a\r\nb\rc" the loop appends "a\n", skips the LF after the first CR, appends "b\n", and
    // the tail adds "c": "a\nb\nc".
    for (; cr != std::string_view::npos; cr = text.find('\r', start)) {
        normalized.append(text.substr(start, cr - start));
        normalized.push_back('\n');
        start = cr + 1;
        if (start < text.size() && text[start] == '\n') {
            ++start;
        }
    }
    normalized.append(text.substr(start));
    out = std::move(normalized);
    return true;
}

std::string Utf8LineCodec::RawByteCharacter(unsigned char /*byte*/) const {
    return {};
}
