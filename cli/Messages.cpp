/*
 * Formats zuvconv's standard-error messages and writes each through Console, so it arrives as one
 * whole line.
 */
#include "cli/Messages.h"

#include "cli/Console.h"
#include "codec/DocumentConverter.h"

#include <algorithm>

void ReportFailure(const std::string& path, const std::string& message) {
    Console::Line("zuvconv: " + path + ": " + message);
}

std::string NotValid(std::size_t bad, KanjiCode from) {
    // The code is named as DocumentConverter::ReadAs maps from, so the message names the code
    // actually read.
    return std::to_string(bad) + (bad == 1 ? " byte is" : " bytes are") + " not valid " +
           BryKanjiFilter::CodeToName(DocumentConverter::ReadAs(from));
}

// Each bad byte is one 〓; the rest are characters without a form.
void WarnGeta(const std::string& path, KanjiCode from, KanjiCode to, const GetaLine& line) {
    // line.index counts from 0, so the first line is reported as 1.
    const std::string where = "zuvconv: " + path + ":" + std::to_string(line.index + 1) + ": ";
    // Clamped so noForm never underflows; e.g. count 5 and bad 2 give one line for 2 bad bytes and
    // one for 3 characters without a form.
    const std::size_t bad = std::min(line.bad, line.count);
    if (bad != 0) {
        Console::Line(where + NotValid(bad, from) + ", written as 〓");
    }
    const std::size_t noForm = line.count - bad;
    if (noForm != 0) {
        Console::Line(where + std::to_string(noForm) +
                      (noForm == 1 ? " character has" : " characters have") + " no " +
                      BryKanjiFilter::CodeToName(to) + " form, written as 〓");
    }
}
