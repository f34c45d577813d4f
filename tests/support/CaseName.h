// Readable names for value-parameterised cases that are the same on every build:
// a case struct has a `name` (letters, digits and underscores) and prints as it,
//     friend void PrintTo(const MyCase& c, std::ostream* os) { *os << c.name; }
// and its suite is instantiated with CaseName() as the name generator.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace zuvtest {

struct CaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

} // namespace zuvtest
