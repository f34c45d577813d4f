// The messages zuvconv writes on standard error.
#pragma once

#include "codec/BryKanjiFilter.h"
#include "codec/LineWriter.h"

#include <cstddef>
#include <string>

// "zuvconv: PATH: MESSAGE"
void ReportFailure(const std::string& path, const std::string& message);
// A line of path written with 〓: for its bytes not valid in the code read, from, and for
// characters that the code to cannot hold.
void WarnGeta(const std::string& path, KanjiCode from, KanjiCode to, const GetaLine& line);
// "N bytes are not valid CODE"
std::string NotValid(std::size_t bad, KanjiCode from);
