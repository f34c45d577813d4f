/*
 * Checks the ASCII helpers on all 256 byte values. Case mapping may change only A to Z and a to z.
 * The hex value must be a byte's place in "0123456789abcdef" after lowering, or -1. Hex appending
 * adds two digits per byte, high half first.
 */
#include "platform/Ascii.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include <string>

namespace {

TEST(AsciiCase, ChangesOnlyTheLetters) {
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        const bool upper = byte >= 'A' && byte <= 'Z';
        const bool lower = byte >= 'a' && byte <= 'z';
        // The letter ranges differ by 32, so 'A' (65) maps to 'a' (97). The streamed byte names
        // any value that fails.
        EXPECT_EQ(ascii::Lower(c), upper ? static_cast<char>(byte + 32) : c) << byte;
        EXPECT_EQ(ascii::Upper(c), lower ? static_cast<char>(byte - 32) : c) << byte;
    }
}

TEST(AsciiHex, ValueOfEveryByte) {
    const std::string digits = "0123456789abcdef";
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        // Lowering first lets 'A' to 'F' find their place too, so 'F' gives 15.
        const auto at = digits.find(ascii::Lower(c));
        const int expected = at != std::string::npos ? static_cast<int>(at) : -1;
        EXPECT_EQ(ascii::HexValue(c), expected) << byte;
    }
    EXPECT_EQ(ascii::HexValue('F'), 15);
    EXPECT_EQ(ascii::HexValue('g'), -1);
}

TEST(AsciiHex, AppendsTwoDigitsHighFirst) {
    std::string out = "x";
    for (const unsigned char byte : std::initializer_list<unsigned char>{0x00, 0x0F, 0xA5, 0xFF}) {
        ascii::AppendHexByte(out, byte, ascii::HexLetters::kLower);
    }
    // Each byte adds two digits after the "x" already there: 0x0F gives "0f" and 0xA5 gives "a5".
    EXPECT_EQ(out, "x000fa5ff");
    out.clear();
    for (const unsigned char byte : std::initializer_list<unsigned char>{0x09, 0xB0, 0xFE}) {
        ascii::AppendHexByte(out, byte, ascii::HexLetters::kUpper);
    }
    EXPECT_EQ(out, "09B0FE");
}

} // namespace
