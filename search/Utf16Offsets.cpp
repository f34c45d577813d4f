/*
 * Measures UTF-8 text in UTF-16 code units, so that byte places can be matched with counts taken
 * in UTF-16. UnitsOf gives each byte's share, and both functions sum it.
 */
#include "search/Utf16Offsets.h"

#include "platform/Utf8.h"

namespace search {

namespace {

// Code units of the character a lead byte starts; 0 for a continuation byte.
std::size_t UnitsOf(unsigned char byte) {
    if (utf8::IsContinuationByte(byte)) {
        return 0;
    }
    // Lead bytes from 0xF0 start four-byte characters, which UTF-16 stores as a surrogate pair of
    // two units.
    return byte >= 0xF0 ? 2 : 1;
}

} // namespace

std::size_t Utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    for (const char c : utf8) {
        units += UnitsOf(static_cast<unsigned char>(c));
    }
    return units;
}

std::size_t Utf8Advance(std::string_view text, std::size_t from, std::size_t units) {
    std::size_t i = from;
    while (i < text.size()) {
        const std::size_t width = UnitsOf(static_cast<unsigned char>(text[i]));
        // A character whose units exceed those left ends the walk before it, so a pair is never
        // split. With 1 unit left before a 0xF0 character, i stays on its lead byte.
        if (width > units) {
            break;
        }
        units -= width;
        ++i;
        while (i < text.size() && utf8::IsContinuationByte(static_cast<unsigned char>(text[i]))) {
            ++i;
        }
        if (units == 0) {
            break;
        }
    }
    return i;
}

} // namespace search
