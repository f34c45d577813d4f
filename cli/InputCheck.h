// What zuvconv finds out about an input before it converts it: its code, and whether it is
// text at all.
#pragma once

#include "codec/Codes.h"

#include <optional>
#include <string>

class DocumentConverter;

// The code stated, or detected when none is; either way the input is checked for being text.
KanjiCode DetectedOrStated(DocumentConverter& converter, KanjiCode stated);
// Why an input that detection found to be no text, or UTF-16, is not converted; none for text.
std::optional<std::string> NotTextReason(const DocumentConverter& detected);
