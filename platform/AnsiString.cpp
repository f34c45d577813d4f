/*
 * Upper- and lower-case copies of a string that change only ASCII letters, leaving every other
 * byte, such as double-byte sequences, as it is.
 */
#include "platform/AnsiString.h"

#include "platform/Ascii.h"

#include <algorithm>

AnsiString AnsiUpperCase(const AnsiString& text) {
    AnsiString result(text);
    std::transform(result.begin(), result.end(), result.begin(), ascii::Upper);
    return result;
}

AnsiString AnsiLowerCase(const AnsiString& text) {
    AnsiString result(text);
    std::transform(result.begin(), result.end(), result.begin(), ascii::Lower);
    return result;
}
