// Readable names for value-parameterised cases that are the same on every build:
// a case struct has a `name` and prints as it,
//     friend void PrintTo(const MyCase& c, std::ostream* os) { *os << c.name; }
// and its suite is instantiated with CaseName() as the name generator. A name
// may be a phrase: "read before open" becomes ReadBeforeOpen.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace zuvtest {

struct CaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        return Identifier(info.param.name);
    }

    // Letters and digits kept, each word after the first starting in capitals.
    static std::string Identifier(std::string_view phrase) {
        std::string name;
        bool wordStart = true;
        for (const char c : phrase) {
            const auto byte = static_cast<unsigned char>(c);
            if (!std::isalnum(byte)) {
                wordStart = true;
                continue;
            }
            name += wordStart ? static_cast<char>(std::toupper(byte)) : c;
            wordStart = false;
        }
        return name;
    }
};

} // namespace zuvtest
