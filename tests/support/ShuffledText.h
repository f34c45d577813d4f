// Text of pieces in a random order that is the same on every run, so that what a search
// looks for falls on every place of a block and next to every other piece.
#pragma once

#include <random>
#include <string>
#include <vector>

namespace zuvtest {

inline std::string Shuffled(const std::vector<std::string>& pieces, std::size_t count,
                            unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += pieces[pick(random)];
    }
    return text;
}

} // namespace zuvtest
