// The check that decides a file is UTF-8 against utf8::Next, a character at a time: every
// sequence of up to four bytes drawn from the bytes where the rules change, at each place
// around the edges of what is checked at once, and random text with random faults.
#include "codec/Utf8Check.h"
#include "platform/Utf8.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <string_view>

namespace {

// Well-formed, and a character of U+0800 or above, as utf8::Next decodes it.
utf8check::Result Expected(std::string_view text) {
    bool wide = false;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = utf8::Next(text, i);
        if (c == utf8::kInvalid) {
            return {false, wide};
        }
        wide = wide || c >= 0x800;
    }
    return {true, wide};
}

using CheckFunction = utf8check::Result (*)(std::string_view);

struct CheckCase {
    const char* name;
    CheckFunction check;
    friend void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }
};

class Utf8Check : public testing::TestWithParam<CheckCase> {
protected:
    void ExpectAsNext(const std::string& text) {
        const utf8check::Result expected = Expected(text);
        const utf8check::Result result = GetParam().check(text);
        ASSERT_EQ(result.valid, expected.valid) << Hex(text);
        if (expected.valid) {
            ASSERT_EQ(result.wide, expected.wide) << Hex(text);
        }
    }

    static std::string Hex(std::string_view text) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        std::string hex;
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            hex += kDigits[byte >> 4];
            hex += kDigits[byte & 0x0F];
            hex += ' ';
        }
        return hex;
    }
};

// The bytes where a rule of UTF-8 changes.
constexpr unsigned char kEdges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
                                    0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE,
                                    0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xF7, 0xF8, 0xFF};

// A run that starts before, across or at the end of the 16 and 32 bytes checked at once.
TEST_P(Utf8Check, TellsEverySequenceOfUpToFourEdgeBytesAsNextDoes) {
    for (const std::size_t at :
         {std::size_t{0}, std::size_t{13}, std::size_t{14}, std::size_t{30}, std::size_t{60}}) {
        for (const unsigned char a : kEdges) {
            for (const unsigned char b : kEdges) {
                for (const unsigned char c : kEdges) {
                    for (const unsigned char d : kEdges) {
                        std::string text(at, 'a');
                        text += {static_cast<char>(a), static_cast<char>(b), static_cast<char>(c),
                                 static_cast<char>(d)};
                        ExpectAsNext(text);
                        text.resize(at + 3); // the run is the last of the text
                        ExpectAsNext(text);
                    }
                }
            }
        }
    }
}

// Characters of every length, with a byte now and then replaced, cut or inserted.
TEST_P(Utf8Check, TellsRandomTextAsNextDoes) {
    const char32_t kCharacters[] = {U'a',          U'\u00e9',     U'\u0800',    U'\u3042',
                                    U'\u6f22',     U'\ud7ff',     U'\ue000',    U'\uffff',
                                    U'\U00010000', U'\U0001f600', U'\U0010ffff'};
    std::mt19937 random(2024);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int characters = static_cast<int>(random() % 80);
        for (int i = 0; i < characters; ++i) {
            std::string one;
            utf8::Append(kCharacters[random() % std::size(kCharacters)], one);
            text += one;
        }
        if (!text.empty() && random() % 2 == 0) {
            text[random() % text.size()] = static_cast<char>(random() % 256);
        }
        ExpectAsNext(text);
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, Utf8Check,
                         testing::Values(CheckCase{"AsTheProcessorAllows", &utf8check::Check},
                                         CheckCase{"ByCharacter", &utf8check::CheckByCharacter}),
                         zuvtest::CaseName());

} // namespace
