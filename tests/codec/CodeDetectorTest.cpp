/*
 * These tests check how a detector fed a text line by line names the text's Kanji code, whether it
 * flags a byte no text holds, and when it stops changing its mind. A finding of binary carries the
 * offset into the whole text and whether the byte was NUL. The detector counts as decided once
 * more than kEvidenceBytes have been added. Separate suites check the UTF-16 byte order read from
 * a file's head and the per-line count of bytes that start no character in a given code. The
 * Detected helper feeds each case, and the tables pass through zuvtest::CaseName.
 */
#include "codec/CodeDetector.h"
#include "codec/TextEvidence.h"
#include "codec/Utf16Sniff.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The lines of text, split where LF stands, into a detector.
CodeDetector Detected(std::string_view text) {
    CodeDetector detector;
    std::size_t from = 0;
    // Each Add gets the bytes between two LFs with the LF left out, while a CR before it stays.
    // For example, "a\nb\n" gives Add("a") and then Add("b").
    for (std::size_t end; (end = text.find('\n', from)) != std::string_view::npos; from = end + 1) {
        detector.Add(text.substr(from, end - from));
    }
    // A last piece with no LF after it is still added, so "a\nb" also gives two Adds. Empty text,
    // or text ending in LF, adds nothing here.
    if (from < text.size()) {
        detector.Add(text.substr(from));
    }
    return detector;
}

// The bytes of one text and the code the detector is expected to name from them.
struct CodeCase {
    const char* name;
    std::string bytes;
    KanjiCode code;
    friend void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.name; }
};

class WholeTextDetection : public testing::TestWithParam<CodeCase> {};

TEST_P(WholeTextDetection, ReadsTheCodeTheTextIsIn) {
    const CodeDetector detector = Detected(GetParam().bytes);
    EXPECT_EQ(detector.Code(), GetParam().code);
    // Every case here is text, including control bytes and a Ctrl-Z at the end, so no binary
    // finding may appear.
    EXPECT_FALSE(detector.Binary().has_value());
}

// This joins the given number of copies of text; a count of zero or less gives an empty string.
std::string Repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

// Texts of ASCII and control bytes alone name KanjiCode::UNKNOWN. Cases cut off mid-character
// still name the code they began in.
INSTANTIATE_TEST_SUITE_P(
    Rules, WholeTextDetection,
    testing::Values(
        // Valid UTF-8 with characters of two bytes only: Latin, Cyrillic.
        CodeCase{"latin utf-8",
                 "Caf\xc3\xa9 cr\xc3\xa8me, na\xc3\xafve d\xc3\xa9j\xc3\xa0 vu\n"
                 "Gr\xc3\xbc\xc3\x9f"
                 "e aus M\xc3\xbcnchen\n",
                 KanjiCode::UTF8},
        CodeCase{"one accented letter", "caf\xc3\xa9\n", KanjiCode::UTF8},
        CodeCase{"cyrillic utf-8", "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82\n",
                 KanjiCode::UTF8},
        // The first high byte says EUC, the rest cannot be EUC.
        CodeCase{"sjis starting with half-width katakana", "\xba\xcf\xdd\xc4\xde\x82\xe2\x8a\xd6\n",
                 KanjiCode::SJIS},
        // The first high byte says SJIS; both readings are well-formed, only EUC gives kana.
        CodeCase{"euc starting with half-width katakana",
                 "\x8e\xbb\x8e\xce\x8e\xdf\x8e\xb0\x8e\xc4\xa4\xb7\xa4\xc6\xa4\xa4\xa4\xca\xa4\xa4"
                 "\n",
                 KanjiCode::EUC},
        CodeCase{"euc starting with a jis x 0212 character",
                 "\x8f\xb0\xa1 \xca\xe4\xbd\xf5\xb4\xc1\xbb\xfa\n"
                 "\xc6\xf3\xb9\xd4\xcc\xdc\xa4\xc7\xa4\xb9\n",
                 KanjiCode::EUC},
        // Well-formed as both; voicing and length marks after kana tell half-width text.
        CodeCase{"sjis half-width katakana with voicing and length marks",
                 "\xc3\xde\xb0\xc0\xcd\xde\xb0\xbd\n", KanjiCode::SJIS},
        // A run of kanji of one row in Shift_JIS is EUC half-width katakana.
        CodeCase{"euc half-width katakana only", "\x8e\xc3\x8e\xde\x8e\xb0\x8e\xc0\n",
                 KanjiCode::EUC},
        CodeCase{"one bad byte in much sjis", Repeated("\x82\xa0\x82\xa2", 20) + "\xff\n",
                 KanjiCode::SJIS},
        CodeCase{"euc kana", "\xa4\xa2\xa4\xa4\n", KanjiCode::EUC},
        CodeCase{"utf-8 cut off inside its last character", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa",
                 KanjiCode::UTF8},
        CodeCase{"jis", "\x1b$B$\"\x1b(B\n", KanjiCode::JIS},
        // Cut short: the first byte of an escape, of a UTF-8 kana.
        CodeCase{"ascii cut after an escape", "abc\x1b", KanjiCode::JIS},
        CodeCase{"ascii cut inside a utf-8 kana", "abc\xe3\x81", KanjiCode::UTF8},
        CodeCase{"latin utf-8 with guillemets",
                 "Backend (\xc2\xbbPortable aNyMap\xc2\xab\\-Dateien\n", KanjiCode::UTF8},
        CodeCase{"ascii", "abc\n", KanjiCode::UNKNOWN},
        // Text, not binary: a stray control byte, overstriking, Ctrl-Z at the end.
        CodeCase{"a stray bell", Repeated("abcdefgh", 10) + "\x07\n", KanjiCode::UNKNOWN},
        CodeCase{"overstrike", "N\bNA\bAM\bME\bE\n", KanjiCode::UNKNOWN},
        CodeCase{"dos end of file", "a\r\n\x1a", KanjiCode::UNKNOWN}),
    zuvtest::CaseName());

// at is the expected offset of the offending byte, counted from the start of the whole text with
// the LFs included, even though Add never sees them. In "ab\ncd\0ef", "ab\n" takes three bytes and
// "cd" two, so the NUL is at 5. nul tells whether that byte was a NUL.
struct BinaryCase {
    const char* name;
    std::string bytes;
    std::uint64_t at;
    bool nul;
    friend void PrintTo(const BinaryCase& c, std::ostream* os) { *os << c.name; }
};

class BinaryDetection : public testing::TestWithParam<BinaryCase> {};

TEST_P(BinaryDetection, FindsWhatNoTextHolds) {
    const CodeDetector detector = Detected(GetParam().bytes);
    ASSERT_TRUE(detector.Binary().has_value());
    EXPECT_EQ(detector.Binary()->at, GetParam().at);
    EXPECT_EQ(detector.Binary()->nul, GetParam().nul);
    // A NUL finding must leave the detector decided; a finding of any other byte need not.
    EXPECT_TRUE(detector.Decided() || !GetParam().nul);
}

// The gzip case flags its very first byte (offset 0) without any NUL. In the ELF case, the first
// NUL follows seven bytes, so it is at offset 7.
INSTANTIATE_TEST_SUITE_P(Rules, BinaryDetection,
                         testing::Values(BinaryCase{"nul", std::string("ab\ncd\0ef", 8), 5, true},
                                         BinaryCase{"elf header",
                                                    std::string("\x7f"
                                                                "ELF\x02\x01\x01\0\0",
                                                                9),
                                                    7, true},
                                         BinaryCase{"gzip header without nul",
                                                    "\x1f\x8b\x08\x08\x12\x34\x56\x78", 0, false},
                                         BinaryCase{"nul after sjis", std::string("\x82\xa0\0", 3),
                                                    2, true}),
                         zuvtest::CaseName());

// Three leading mark bytes make the text UTF-8 and suppress the binary finding, even though
// invalid bytes and a NUL follow.
TEST(Detection, ByteOrderMarkIsUtf8WhateverFollows) {
    const CodeDetector detector = Detected(std::string("\xef\xbb\xbf\x82\xa0\0", 6));
    EXPECT_EQ(detector.Code(), KanjiCode::UTF8);
    EXPECT_FALSE(detector.Binary().has_value());
}

// Once a megabyte of text has spoken, later lines do not change the code: the load that
// decides from what it streams needs no second reading.
TEST(Detection, SettlesAfterTheEvidence) {
    CodeDetector detector;
    const std::string sjis = Repeated("\x82\xa0\x82\xa2", 100);
    // added is the byte count before each Add, at 400 bytes per Add. While it is at most
    // kEvidenceBytes the detector must still be undecided, so it decides only once the total
    // exceeds kEvidenceBytes.
    for (std::uint64_t added = 0; added <= CodeDetector::kEvidenceBytes; added += sjis.size()) {
        EXPECT_FALSE(detector.Decided());
        detector.Add(sjis);
    }
    ASSERT_TRUE(detector.Decided());
    // Past the evidence, EUC hiragana that would outweigh it change nothing.
    const std::string euc = Repeated("\xa4\xa2", 1000);
    for (int i = 0; i < 1000; ++i) {
        detector.Add(euc);
    }
    EXPECT_EQ(detector.Code(), KanjiCode::SJIS);
}

// The first bytes of a file and the UTF-16 byte order expected from them, or Utf16Order::None.
struct Utf16Case {
    const char* name;
    std::string head;
    Utf16Order order;
    friend void PrintTo(const Utf16Case& c, std::ostream* os) { *os << c.name; }
};

class Utf16Detection : public testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16Detection, TellsTheByteOrder) {
    EXPECT_EQ(Utf16OrderOf(GetParam().head), GetParam().order);
}

// A mark decides the order outright. Without a mark, the side the NUL bytes fall on decides it. An
// ELF header's NULs and text with no NUL both give Utf16Order::None.
INSTANTIATE_TEST_SUITE_P(
    Heads, Utf16Detection,
    testing::Values(
        Utf16Case{"little-endian mark", "\xff\xfe\xe5\x65", Utf16Order::LittleEndian},
        Utf16Case{"big-endian mark", "\xfe\xff\x65\xe5", Utf16Order::BigEndian},
        Utf16Case{"little-endian japanese and a line end",
                  std::string("\xe5\x65\x2c\x67\x9e\x8a\r\0\n\0", 10), Utf16Order::LittleEndian},
        Utf16Case{"big-endian ascii", std::string("\0a\0b\0\n", 6), Utf16Order::BigEndian},
        // U+4E00 and U+3000 have a NUL on the other side.
        Utf16Case{"little-endian with ichi and an ideographic space",
                  std::string("\x00\x4e\x00\x30\r\0\n\0a\0b\0\r\0\n\0", 16),
                  Utf16Order::LittleEndian},
        Utf16Case{"a binary with nul units",
                  std::string("\x7f"
                              "ELF\x02\x01\x01\0\0\0",
                              10),
                  Utf16Order::None},
        Utf16Case{"text without nul", "abc\n", Utf16Order::None}),
    zuvtest::CaseName());

// One line, the code it is read in, and how many of its bytes the code reads as starting no
// character.
struct BadBytesCase {
    const char* name;
    KanjiCode code;
    std::string line;
    std::size_t bad;
    friend void PrintTo(const BadBytesCase& c, std::ostream* os) { *os << c.name; }
};

class BadBytesOfALine : public testing::TestWithParam<BadBytesCase> {};

TEST_P(BadBytesOfALine, CountsBytesThatStartNoCharacter) {
    EXPECT_EQ(BadBytes(GetParam().code, GetParam().line), GetParam().bad);
}

// A lead byte cut off by the line end counts as bad. Every byte of a cut or overlong UTF-8
// sequence counts, so "a" plus a two-byte piece gives 2. In JIS, each byte of 0x80 and above after
// the escapes counts once.
INSTANTIATE_TEST_SUITE_P(
    Codes, BadBytesOfALine,
    testing::Values(
        BadBytesCase{"sjis kana kanji and katakana", KanjiCode::SJIS, "\x82\xa0\x88\x9f\xb1 a", 0},
        BadBytesCase{"sjis bytes that start nothing", KanjiCode::SJIS, "\x80\xa0\xfd", 3},
        BadBytesCase{"sjis lead before a space", KanjiCode::SJIS, "\x82 a", 1},
        BadBytesCase{"sjis lead cut off by the line end", KanjiCode::SJIS, "a\x82", 1},
        BadBytesCase{"unknown reads as sjis", KanjiCode::UNKNOWN, "\x80", 1},
        BadBytesCase{"euc kana, katakana and jis x 0212", KanjiCode::EUC,
                     "\xa4\xa2\x8e\xb1\x8f\xb0\xa1", 0},
        BadBytesCase{"euc jis x 0212 cut off by the line end", KanjiCode::EUC, "\x8f\xb0", 2},
        BadBytesCase{"utf-8 hiragana read as euc", KanjiCode::EUC, "\xe3\x81\x82", 3},
        BadBytesCase{"utf-8 byte order mark and kana", KanjiCode::UTF8, "\xef\xbb\xbf\xe3\x81\x82",
                     0},
        BadBytesCase{"utf-8 overlong slash", KanjiCode::UTF8, "\xc0\xaf", 2},
        BadBytesCase{"utf-8 cut off by the line end", KanjiCode::UTF8, "a\xe3\x81", 2},
        BadBytesCase{"jis bytes of 0x80 and above", KanjiCode::JIS, "\x1b$B$\"\x1b(B\xa4\xa2", 2}),
    zuvtest::CaseName());

} // namespace
