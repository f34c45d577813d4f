/*
 * Maps a name, in any letter case, to its kanji code or line end.
 */
#include "codec/Codes.h"

#include "platform/AnsiString.h"

KanjiCode KanjiCodeNamed(std::string_view name) {
    const AnsiString upper = AnsiUpperCase(AnsiString(name));
    return upper == "UTF8" ? KanjiCode::UTF8 : ValueNamed(kKanjiCodeNames, upper);
}

NewlineType NewlineTypeNamed(std::string_view name) {
    // Only the long names match, so "cr lf" gives CR_LF but "crlf" gives UNKNOWN.
    return ValueNamed(kNewlineTypeNames, AnsiUpperCase(AnsiString(name)));
}
