/*
 * Decodes and encodes UTF-8 in byte strings: NextOther takes the lead bytes that the inline Next
 * leaves to it, CharLength and CutAtCharacter measure and cut by character, and Append encodes one
 * code point.
 */
#include "platform/Utf8.h"

namespace utf8 {

// Each malformed case moves i by one byte only, so the caller goes on at the next byte.
char32_t NextOther(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t c = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
    } else {
        ++i;
        return kInvalid;
    }
    if (i + length > text.size()) {
        ++i;
        return kInvalid;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if (!IsContinuationByte(next)) {
            ++i;
            return kInvalid;
        }
        c = c << 6 | (next & 0x3F);
    }
    // Indexed by length, this rejects overlong forms. For example, E0 80 80 passes the range and
    // continuation checks but decodes to 0, below 0x800, so it is invalid.
    static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kMinimum[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return kInvalid;
    }
    i += length;
    return c;
}

std::size_t CharLength(std::string_view text, std::size_t at) {
    std::size_t end = at;
    // Decodes from a copy of at, so the length is how far Next moved; the one-byte step taken on
    // kInvalid is reported as 0 instead.
    return Next(text, end) == kInvalid ? 0 : end - at;
}

std::string_view CutAtCharacter(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) {
        return text;
    }
    std::size_t cut = limit;
    // Steps back from text[limit], the first byte dropped, while it is a continuation byte.
    // Cutting "aé" (61 C3 A9) at 2 finds A9, steps back to C3, and keeps "a".
    while (cut > 0 && IsContinuationByte(static_cast<unsigned char>(text[cut]))) {
        --cut;
    }
    return text.substr(0, cut);
}

void Append(char32_t c, std::string& out) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace utf8
