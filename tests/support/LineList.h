// Line lists written out in tests: ListOf({"first", "second"}).
#pragma once

#include "platform/TStringList.h"

#include <string>
#include <vector>

namespace zuvtest {

inline TStringList ListOf(const std::vector<std::string>& lines) {
    TStringList list;
    for (const std::string& line : lines) {
        list.Add(line);
    }
    return list;
}

} // namespace zuvtest
