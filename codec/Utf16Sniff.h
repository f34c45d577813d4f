// Whether the first bytes of a file are UTF-16: a byte order mark, or, without one, NUL bytes
// mostly on one side of the 16-bit units (those of ASCII characters) and never a whole unit
// of NUL, which binary formats are full of.
#pragma once

#include <cstddef>
#include <string_view>

enum class Utf16Order { None, LittleEndian, BigEndian };

// How many bytes of a file's start Utf16OrderOf looks at.
inline constexpr std::size_t kUtf16SniffBytes = 4096;

Utf16Order Utf16OrderOf(std::string_view head);
