// The line ends every reader and writer here knows: CR LF, LF, or a CR alone. A CR that is
// the last byte so far may still pair with an LF that comes next.
#pragma once

#include "codec/Codes.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace lineends {

constexpr bool IsLineEndByte(unsigned char c) {
    return c == '\n' || c == '\r';
}

// The first line-end byte at or after from, or npos.
constexpr std::size_t FindLineEndByte(std::string_view bytes, std::size_t from) {
    return bytes.find_first_of("\r\n", from);
}

// Where the line end that starts at bytes[at] (a line-end byte) ends: after its LF, after a
// CR LF, or after a CR alone. None for a CR that is the last byte while more may follow.
constexpr std::optional<std::size_t> EndOfLineEnd(std::string_view bytes, std::size_t at,
                                                  bool moreMayFollow) {
    if (bytes[at] == '\n') {
        return at + 1;
    }
    if (at + 1 == bytes.size()) {
        return moreMayFollow ? std::nullopt : std::optional<std::size_t>(at + 1);
    }
    return bytes[at + 1] == '\n' ? at + 2 : at + 1;
}

// Whether a line ends with bytes[at]: an LF, or a CR that no LF in bytes follows.
constexpr bool EndsLineAt(std::string_view bytes, std::size_t at) {
    return IsLineEndByte(static_cast<unsigned char>(bytes[at])) &&
           EndOfLineEnd(bytes, at, false) == at + 1;
}

// The type of a line end as EndOfLineEnd delimits it.
constexpr NewlineType TypeOf(std::string_view lineEnd) {
    if (lineEnd == "\n") {
        return NewlineType::LF;
    }
    return lineEnd == "\r" ? NewlineType::CR : NewlineType::CR_LF;
}

// The bytes a line end of type is written as; CR LF for UNKNOWN.
constexpr std::string_view TextOf(NewlineType type) {
    switch (type) {
    case NewlineType::LF:
        return "\n";
    case NewlineType::CR:
        return "\r";
    default:
        return "\r\n";
    }
}

} // namespace lineends
