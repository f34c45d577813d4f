/*
 * Decides a file's code and whether it is convertible text, from what the DocumentConverter found.
 */
#include "cli/InputCheck.h"

#include "codec/DocumentConverter.h"

KanjiCode DetectedOrStated(DocumentConverter& converter, KanjiCode stated) {
    if (stated == KanjiCode::UNKNOWN) {
        return converter.DetectCode();
    }
    // With a stated code detection is skipped, but the text check still runs so NotTextReason has
    // its answer.
    converter.CheckText();
    return stated;
}

std::optional<std::string> NotTextReason(const DocumentConverter& detected) {
    // UTF-16 is named before any binary mark.
    if (detected.Utf16() != Utf16Order::None) {
        return "UTF-16 text, which zuvconv does not convert yet";
    }
    const std::optional<TextEvidence::BinaryMark> binary = detected.Binary();
    if (!binary) {
        return std::nullopt;
    }
    // E.g. a NUL at byte 12 gives "not a text file (NUL at byte 12)".
    return std::string("not a text file (") +
           (binary->nul ? "NUL at byte " : "control bytes from byte ") +
           std::to_string(binary->at) + ")";
}
