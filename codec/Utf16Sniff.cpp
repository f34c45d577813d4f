#include "codec/Utf16Sniff.h"

Utf16Order Utf16OrderOf(std::string_view head) {
    if (head.starts_with("\xFF\xFE")) {
        return Utf16Order::LittleEndian;
    }
    if (head.starts_with("\xFE\xFF")) {
        return Utf16Order::BigEndian;
    }
    std::size_t nulFirst = 0;  // NUL as the first byte of a unit: big-endian ASCII
    std::size_t nulSecond = 0; // as the second: little-endian ASCII
    for (std::size_t i = 0; i + 1 < head.size(); i += 2) {
        const bool first = head[i] == '\0';
        const bool second = head[i + 1] == '\0';
        if (first && second) {
            return Utf16Order::None;
        }
        nulFirst += first ? 1 : 0;
        nulSecond += second ? 1 : 0;
    }
    // A line end or two at least, and fewer than half as many on the other side: there only
    // characters like U+3000 and U+4E00 put a NUL.
    if (nulSecond >= 2 && nulFirst * 2 < nulSecond) {
        return Utf16Order::LittleEndian;
    }
    if (nulFirst >= 2 && nulSecond * 2 < nulFirst) {
        return Utf16Order::BigEndian;
    }
    return Utf16Order::None;
}
