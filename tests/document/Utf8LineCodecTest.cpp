#include "document/Utf8LineCodec.h"
#include "document/KeptLineDecoder.h"
#include "document/LineCodes.h"
#include "tests/checks/StandInControl.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using zuvtest::StandInControl;
using Saved = StandInControl::SavedLine;

const Utf8LineCodec& Codec() {
    return Utf8LineCodec::Shared();
}

// é, 😀, 한, 汉 and a lead byte without its trail bytes.
const std::string kAccented = "\xc3\xa9";
const std::string kEmoji = "\xf0\x9f\x98\x80";
const std::string kHangul = "\xed\x95\x9c";
const std::string kHanzi = "\xe6\xb1\x89";
const std::string kInvalid = "\xe3\x81";

struct LineCase {
    const char* name;
    std::string bytes;
    friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

class Utf8LineTest : public testing::TestWithParam<LineCase> {};

// The control holds the bytes themselves, so they come back whatever they are, and no line
// needs a state.
TEST_P(Utf8LineTest, ALineIsItsTextAndWritesBackAsItWas) {
    const std::string& bytes = GetParam().bytes;
    std::string text(Codec().MaxDecodedSize(bytes.size()), '\0');
    bool canonical = true;
    text.resize(
        static_cast<std::size_t>(Codec().DecodeInto(bytes, text.data(), canonical) - text.data()));
    EXPECT_EQ(text, bytes);
    EXPECT_TRUE(canonical);
    EXPECT_EQ(Codec().Encode(text), bytes);
}

INSTANTIATE_TEST_SUITE_P(Utf8LineCodecTest, Utf8LineTest,
                         testing::Values(LineCase{"empty", ""}, LineCase{"ascii", "abc"},
                                         LineCase{"accented letter", "caf" + kAccented},
                                         LineCase{"emoji", kEmoji + "!"},
                                         LineCase{"hangul and hanzi", kHangul + kHanzi},
                                         LineCase{"invalid bytes", "a" + kInvalid + "\xff" + "b"},
                                         LineCase{"nul", std::string("a\0b", 3)}),
                         zuvtest::CaseName());

struct EntryCase {
    const char* name;
    std::string typed;
    bool changes;
    std::string entered; // when it changes
    friend void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }
};

class Utf8EntryTest : public testing::TestWithParam<EntryCase> {};

// Only line ends change: every character, and bytes the clipboard may hold, enter as they are.
TEST_P(Utf8EntryTest, TextEntersAsItIsButForItsLineEnds) {
    const EntryCase& c = GetParam();
    std::string out = "untouched";
    EXPECT_EQ(Codec().NormalizeInsertion(c.typed, out), c.changes);
    EXPECT_EQ(out, c.changes ? c.entered : "untouched");
}

INSTANTIATE_TEST_SUITE_P(
    Utf8LineCodecTest, Utf8EntryTest,
    testing::Values(EntryCase{"characters shift jis has not", kEmoji + kHangul + kAccented, false,
                              ""},
                    EntryCase{"wave dash of either form", "\xe3\x80\x9c\xef\xbd\x9e", false, ""},
                    EntryCase{"invalid bytes", kInvalid, false, ""},
                    EntryCase{"lf", "a\nb", false, ""},
                    EntryCase{"cr lf", "a\r\n" + kEmoji + "\r\n", true, "a\n" + kEmoji + "\n"},
                    EntryCase{"lone cr", "a\rb\r", true, "a\nb\n"},
                    EntryCase{"cr before cr lf", "\r\r\n", true, "\n\n"}),
    zuvtest::CaseName());

TEST(Utf8LineCodecTest, ShowsNoByteAsACharacterOfItsOwn) {
    for (int byte = 0x80; byte < 0x100; ++byte) {
        EXPECT_EQ(Codec().RawByteCharacter(static_cast<unsigned char>(byte)), "") << byte;
    }
}

struct CodeCase {
    const char* name;
    KanjiCode file;
    KanjiCode lines;
    bool keepsTyped;       // what is typed goes in as it is, not cut to CP932
    std::size_t lineBytes; // about, of a file of 1000 bytes like "あa" in EUC
    friend void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.name; }
};

class LineCodeTest : public testing::TestWithParam<CodeCase> {};

TEST_P(LineCodeTest, UnicodeDocumentsKeepTheirOwnLines) {
    const CodeCase& c = GetParam();
    EXPECT_EQ(LineCodeFor(c.file), c.lines);
    // A character Shift_JIS has not tells the codecs apart.
    EXPECT_EQ(LineCodecFor(c.lines).Decode(kEmoji) == kEmoji, c.lines == KanjiCode::UTF8);
    std::string typed;
    EXPECT_EQ(!EntryCodecFor(c.file).NormalizeInsertion(kEmoji, typed), c.keepsTyped);
    EXPECT_EQ(LineBytesFor(c.file, 1000,
                           "\xa4\xa2"
                           "a"),
              c.lineBytes);
}

INSTANTIATE_TEST_SUITE_P(
    LineCodesTest, LineCodeTest,
    testing::Values(CodeCase{"sjis", KanjiCode::SJIS, KanjiCode::SJIS, false, 1000},
                    CodeCase{"jis", KanjiCode::JIS, KanjiCode::SJIS, false, 1000},
                    // Its JIS X 0212 characters have no place in CP932.
                    CodeCase{"euc", KanjiCode::EUC, KanjiCode::UTF8, false, 1333},
                    CodeCase{"utf8", KanjiCode::UTF8, KanjiCode::UTF8, true, 1000},
                    CodeCase{"unknown", KanjiCode::UNKNOWN, KanjiCode::SJIS, false, 1000}),
    zuvtest::CaseName());

// A UTF-8 document: a line with an invalid byte, one of characters Shift_JIS has not, ASCII.
const std::vector<std::string> kUtf8Lines{"a" + kInvalid + "b", kEmoji + kHangul, "last"};

struct EditCase {
    const char* name;
    std::function<void(StandInControl&)> edit;
    std::vector<std::string> saved;
    friend void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }
};

class Utf8EditTest : public testing::TestWithParam<EditCase> {};

// No line is kept: each saves as its text, which holds every character and byte it was
// filled or edited with.
TEST_P(Utf8EditTest, EveryLineSavesAsItsText) {
    StandInControl control(Codec());
    control.Fill(kUtf8Lines);
    GetParam().edit(control);
    std::vector<Saved> expected;
    for (const std::string& line : GetParam().saved) {
        expected.push_back({line, std::nullopt});
    }
    EXPECT_EQ(control.Save(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Utf8LineCodecTest, Utf8EditTest,
    testing::Values(EditCase{"unchanged", [](StandInControl&) {}, kUtf8Lines},
                    EditCase{"typed beside the invalid bytes",
                             [](StandInControl& c) { c.Insert(1, kAccented); },
                             {"a" + kAccented + kInvalid + "b", kEmoji + kHangul, "last"}},
                    EditCase{"emoji pasted as a line",
                             [](StandInControl& c) {
                                 c.Insert(c.PositionFromLine(2), kEmoji + kHanzi + "\n");
                             },
                             {"a" + kInvalid + "b", kEmoji + kHangul, kEmoji + kHanzi, "last"}},
                    EditCase{"lines joined",
                             [](StandInControl& c) { c.Delete(c.PositionFromLine(1) - 1, 1); },
                             {"a" + kInvalid + "b" + kEmoji + kHangul, "last"}},
                    EditCase{"deletion undone",
                             [](StandInControl& c) {
                                 c.Delete(0, c.PositionFromLine(2));
                                 c.Undo();
                             },
                             kUtf8Lines}),
    zuvtest::CaseName());

// An EUC document: a JIS X 0212 character (丂) kept with its bytes as read, as the editor
// reads it, between two plain lines.
const std::string kX0212Euc = "a\x8f\xb0\xa1z";
const std::string kX0212Text = "a\xe4\xb8\x82z";
const KeptLine kX0212Line{1, kX0212Euc, {}};
const std::vector<std::string> kEucLines{"\xe3\x81\x82", kX0212Text, "last"};

struct EucEditCase {
    const char* name;
    std::function<void(StandInControl&)> edit;
    std::vector<Saved> saved;
    friend void PrintTo(const EucEditCase& c, std::ostream* os) { *os << c.name; }
};

class EucEditTest : public testing::TestWithParam<EucEditCase> {};

// Unchanged, the line goes with its bytes as read; changed, as its text, which still holds
// the character.
TEST_P(EucEditTest, TheJisX0212CharacterStaysInItsLine) {
    StandInControl control(LineCodecFor(LineCodeFor(KanjiCode::EUC)));
    control.Fill(kEucLines, {kX0212Line},
                 KeptLineDecoderFor(KanjiCode::EUC, LineCodeFor(KanjiCode::EUC)));
    EXPECT_EQ(control.Line(1), kX0212Text);
    GetParam().edit(control);
    EXPECT_EQ(control.Save(), GetParam().saved);
}

const Saved kX0212AsRead{kX0212Text, KeptLine{0, kX0212Euc, {}}};

INSTANTIATE_TEST_SUITE_P(
    Utf8LineCodecTest, EucEditTest,
    testing::Values(
        EucEditCase{"unchanged",
                    [](StandInControl&) {},
                    {{kEucLines[0], std::nullopt}, kX0212AsRead, {"last", std::nullopt}}},
        EucEditCase{"another character of its line typed",
                    [](StandInControl& c) { c.Insert(c.PositionFromLine(1), "x"); },
                    {{kEucLines[0], std::nullopt},
                     {"x" + kX0212Text, std::nullopt},
                     {"last", std::nullopt}}},
        EucEditCase{"the line above deleted",
                    [](StandInControl& c) { c.Delete(0, c.PositionFromLine(1)); },
                    {kX0212AsRead, {"last", std::nullopt}}},
        EucEditCase{"its last character deleted and that undone",
                    [](StandInControl& c) {
                        c.Delete(c.PositionFromLine(2) - 2, 1);
                        c.Undo();
                    },
                    {{kEucLines[0], std::nullopt}, kX0212AsRead, {"last", std::nullopt}}}),
    zuvtest::CaseName());

} // namespace
