// The messages zuvconv writes on standard error.
#pragma once

#include "codec/BryKanjiFilter.h"
#include "codec/LineWriter.h"

#include <string>

// "zuvconv: PATH: MESSAGE"
void ReportFailure(const std::string& path, const std::string& message);
// A line of path written with 〓 for characters that the code to cannot hold.
void WarnGeta(const std::string& path, KanjiCode to, const GetaLine& line);
