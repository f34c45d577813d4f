#include "cli/Messages.h"

#include "cli/Console.h"

void ReportFailure(const std::string& path, const std::string& message) {
    Console::Line("zuvconv: " + path + ": " + message);
}

void WarnGeta(const std::string& path, KanjiCode to, const GetaLine& line) {
    const bool one = line.count == 1;
    Console::Line("zuvconv: " + path + ":" + std::to_string(line.index + 1) + ": " +
                  std::to_string(line.count) + (one ? " character has" : " characters have") +
                  " no " + BryKanjiFilter::CodeToName(to) + " form, written as 〓");
}
