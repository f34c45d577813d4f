/*
 * Tests the in-memory registry tree and its REGEDIT4 text form. Trees are built with ObtainSubkey
 * and SetValue, SerializeHive writes them as text, and ParseHive reads text back or throws
 * EHiveSyntaxError. Round trips compare trees with == and written text with exact strings. Key and
 * value names compare without regard to ASCII case, and the first spelling used is the one kept.
 */
#include "platform/RegistryHive.h"

#include "platform/Ascii.h"

#include <gtest/gtest.h>

#include <ostream>

// Failures show a hive as its text.
void PrintTo(const RegistryKey& key, std::ostream* out) {
    *out << SerializeHive(key);
}

namespace {

// Holds the awkward cases in one tree: an empty value name, quotes and backslashes, line ends, an
// embedded zero byte, multi-byte and invalid UTF-8, the largest and sign-bit dwords, a two-byte
// dword, an unknown type number, an empty key and a bracket in a key name. Each must come back
// unchanged.
RegistryKey SampleHive() {
    RegistryKey root;
    RegistryKey& app = root.ObtainSubkey("Software").ObtainSubkey("BRyApp").ObtainSubkey("Zuv");
    app.SetValue("Count", REG_DWORD, DwordData(2));
    app.SetValue("", REG_SZ, "unnamed");
    app.SetValue("Quotes \"and\" \\slashes\\", REG_SZ, "say \"hi\" C:\\dir\\");
    app.SetValue("Lines", REG_SZ, "one\ntwo\r\nthree\rfour\t");
    app.SetValue("Zero", REG_SZ, std::string("a\0b", 3));
    app.SetValue("日本語", REG_SZ, "ｶﾀｶﾅと漢字");
    app.SetValue("Not UTF-8", REG_SZ, "\x80\xff\xe3\x81 \xed\xa0\x80 \xc0\xaf");
    app.SetValue("Empty", REG_SZ, "");
    app.SetValue("Max", REG_DWORD, DwordData(0xFFFFFFFF));
    app.SetValue("Sign", REG_DWORD, DwordData(0x80000000));
    app.SetValue("Short dword", REG_DWORD, "\x01\x02");
    app.SetValue("Expand", REG_EXPAND_SZ, "%HOME%/x");
    app.SetValue("Binary", REG_BINARY, std::string("\0\x01\xfe", 3));
    app.SetValue("Odd type", 0xDEADBEEF, "xyz");
    app.SetValue("No data", REG_NONE, "");
    app.ObtainSubkey("Empty key");
    app.ObtainSubkey("Bracket]key").SetValue("v", REG_SZ, "]");
    root.ObtainSubkey("Second root child");
    return root;
}

TEST(RegistryHiveTest, EveryValueAndKeyRoundTripsThroughTheText) {
    const RegistryKey hive = SampleHive();
    const std::string text = SerializeHive(hive);
    // Both directions are checked: the parsed tree equals the original, and writing it again gives
    // the identical text.
    EXPECT_EQ(ParseHive(text), hive) << text;
    EXPECT_EQ(SerializeHive(ParseHive(text)), text);
}

TEST(RegistryHiveTest, WritesTheRegTextForm) {
    RegistryKey root;
    RegistryKey& app = root.ObtainSubkey("Software").ObtainSubkey("BRyApp");
    app.SetValue("Count", REG_DWORD, DwordData(0x20c));
    app.SetValue("Name", REG_SZ, "a\"b\\c\nd\x01");
    app.SetValue("", REG_EXPAND_SZ, "AB");
    app.ObtainSubkey("Extension_0").SetValue("Extension", REG_SZ, "txt");
    // Every key on the path gets its own header after a blank line, even keys with no values. A
    // dword is eight lower-case hex digits, the unnamed value is @, REG_EXPAND_SZ data is hex(2)
    // bytes, and control bytes in strings become \x escapes.
    EXPECT_EQ(SerializeHive(root), "REGEDIT4\n"
                                   "\n[HKEY_CURRENT_USER]\n"
                                   "\n[HKEY_CURRENT_USER\\Software]\n"
                                   "\n[HKEY_CURRENT_USER\\Software\\BRyApp]\n"
                                   "\"Count\"=dword:0000020c\n"
                                   "\"Name\"=\"a\\\"b\\\\c\\nd\\x01\"\n"
                                   "@=hex(2):41,42\n"
                                   "\n[HKEY_CURRENT_USER\\Software\\BRyApp\\Extension_0]\n"
                                   "\"Extension\"=\"txt\"\n");
}

TEST(RegistryHiveTest, ReadsHandWrittenVariants) {
    // Accepts hand-typed input: a byte order mark, CRLF ends, comment lines, a lower-case root, a
    // short dword (dword:c is 12), hex continued after a backslash and an empty hex(7) list. The
    // second header spells existing keys differently, yet its Sub key lands under the same App
    // key.
    const RegistryKey hive = ParseHive("\xEF\xBB\xBF\r\nREGEDIT4\r\n"
                                       "; a comment\r\n"
                                       "[hkey_current_user\\Software\\App]\r\n"
                                       "\"Small\"=dword:c\r\n"
                                       "\"Data\"=hex:00,A1,\\\r\n"
                                       "  ff,10\r\n"
                                       "\"Empty\"=hex(7):\r\n"
                                       "\r\n"
                                       "[HKEY_CURRENT_USER\\SOFTWARE\\app\\Sub]\n"
                                       "\"small\"=dword:0000000d\n");
    RegistryKey expected;
    RegistryKey& app = expected.ObtainSubkey("Software").ObtainSubkey("App");
    app.SetValue("Small", REG_DWORD, DwordData(12));
    app.SetValue("Data", REG_BINARY, std::string("\x00\xa1\xff\x10", 4));
    app.SetValue("Empty", 7, "");
    app.ObtainSubkey("Sub").SetValue("small", REG_DWORD, DwordData(13));
    EXPECT_EQ(hive, expected);
}

TEST(RegistryHiveTest, RejectsTextThatIsNoHive) {
    const std::string header = "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n";
    // Each text must be refused as a whole: a bad or missing header, a value before any key,
    // another root, empty path parts, an unclosed or control-holding key line, bad escapes, dwords
    // of nine digits or with a sign, odd hex digits, wrong separators and a dangling continuation.
    const std::vector<std::string> broken = {
        "",
        "\n\n",
        "Windows Registry Editor\n",
        "REGEDIT4\n\"v\"=\"before any key\"\n",
        "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A]\n",
        "REGEDIT4\n[HKEY_CURRENT_USERX]\n",
        "REGEDIT4\n[HKEY_CURRENT_USER\\A\\\\B]\n",
        "REGEDIT4\n[HKEY_CURRENT_USER\\A\\]\n",
        "REGEDIT4\n[HKEY_CURRENT_USER\\A\n",
        "REGEDIT4\n[HKEY_CURRENT_USER\\A\x01]\n",
        header + "junk\n",
        header + "\"v\"=\"unterminated\n",
        header + "\"v\"=\"bad \\q escape\"\n",
        header + "\"v\"=\"short \\x4\"\n",
        header + "\"v\"=\"text\" trailing\n",
        header + "\"v\" = \"spaced\"\n",
        header + "\"v\"=dword:\n",
        header + "\"v\"=dword:123456789\n",
        header + "\"v\"=dword:-1\n",
        header + "\"v\"=dword:1g\n",
        header + "\"v\"=hex:0\n",
        header + "\"v\"=hex:00;01\n",
        header + "\"v\"=hex:00,\n",
        header + "\"v\"=hex:00,\\\n",
        header + "\"v\"=hex(1g):00\n",
        header + "\"v\"=hex(2)00\n",
        header + "\"v\"=str:abc\n",
    };
    for (const std::string& text : broken) {
        EXPECT_THROW(ParseHive(text), EHiveSyntaxError) << text;
    }
}

TEST(RegistryHiveTest, KeyNamesFollowTheRegistryRules) {
    // Names of 1 to 255 bytes pass, even with non-ASCII text and a closing bracket. Empty or
    // 256-byte names, a backslash, control characters including DEL, and bytes that are not valid
    // UTF-8 are refused.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"Software", true},
        {"Extension_0", true},
        {"キー ]", true},
        {std::string(255, 'k'), true},
        {"", false},
        {std::string(256, 'k'), false},
        {"a\\b", false},
        {"tab\there", false},
        {"line\nbreak", false},
        {"del\x7f", false},
        {"\xff\xfe", false},
        {"\xe3\x81", false},
    };
    for (const auto& [name, valid] : cases) {
        EXPECT_EQ(IsValidKeyName(name), valid) << name;
    }
}

// Builds one header with depth parts under the root; depth 2 gives [HKEY_CURRENT_USER\k\k].
std::string KeyLineOfDepth(std::size_t depth) {
    std::string line = "[HKEY_CURRENT_USER";
    for (std::size_t i = 0; i < depth; ++i) {
        line += "\\k";
    }
    return line + "]\n";
}

// Keys nest as deep as the registry allows and no deeper: a damaged hive of one long key
// line must be refused, not exhaust the stack of everything that walks the tree.
TEST(RegistryHiveTest, KeysNestUpToTheRegistryDepthLimit) {
    // Exactly kMaxKeyDepth parts parse and survive a write and re-read. One more part, or about a
    // million, must throw.
    const RegistryKey deepest = ParseHive("REGEDIT4\n" + KeyLineOfDepth(kMaxKeyDepth));
    EXPECT_EQ(ParseHive(SerializeHive(deepest)), deepest);
    for (const std::size_t depth : {kMaxKeyDepth + 1, std::size_t{1} << 20}) {
        EXPECT_THROW(ParseHive("REGEDIT4\n" + KeyLineOfDepth(depth)), EHiveSyntaxError) << depth;
    }
}

TEST(RegistryHiveTest, NamesCompareWithoutAsciiCaseAndKeepTheFirstSpelling) {
    RegistryKey root;
    // All three spellings reach one key named BryApp. The second SetValue, through COUNT, replaces
    // the value named Count instead of adding one.
    root.ObtainSubkey("BryApp");
    root.ObtainSubkey("BRYAPP").SetValue("Count", REG_DWORD, DwordData(1));
    root.ObtainSubkey("bryapp").SetValue("COUNT", REG_DWORD, DwordData(2));
    ASSERT_EQ(root.Subkeys().size(), 1u);
    EXPECT_EQ(root.Subkeys()[0].Name(), "BryApp");
    ASSERT_EQ(root.Subkeys()[0].Values().size(), 1u);
    EXPECT_EQ(root.Subkeys()[0].Values()[0].name, "Count");
    EXPECT_EQ(DwordValue(root.Subkeys()[0].Values()[0].data), 2u);
    EXPECT_FALSE(SameRegistryName("ä", "Ä")); // beyond ASCII, bytes must match
    // Removal ignores ASCII case as well; after it, no spelling finds the key.
    EXPECT_TRUE(root.RemoveSubkey("BRYapp"));
    EXPECT_FALSE(root.RemoveSubkey("BryApp"));
}

// The settings of many extensions, as a save writes them.
std::string ManySettingsText(int count) {
    // The text matches what SerializeHive writes for these keys, so the parsed tree must write
    // back to exactly this string.
    std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER]\n\n[HKEY_CURRENT_USER\\Software]\n"
                       "\n[HKEY_CURRENT_USER\\Software\\BRyApp]\n"
                       "\n[HKEY_CURRENT_USER\\Software\\BRyApp\\ZuvEditorChan]\n"
                       "\"Count\"=dword:";
    // Writes the count as eight lower-case hex digits, high byte first. The top byte is always
    // zero, so counts must stay below 2^24; 40000 gives 00009c40.
    ascii::AppendHexByte(text, 0, ascii::HexLetters::kLower);
    ascii::AppendHexByte(text, static_cast<unsigned char>(count >> 16), ascii::HexLetters::kLower);
    ascii::AppendHexByte(text, static_cast<unsigned char>(count >> 8), ascii::HexLetters::kLower);
    ascii::AppendHexByte(text, static_cast<unsigned char>(count), ascii::HexLetters::kLower);
    text += '\n';
    for (int i = 0; i < count; ++i) {
        const std::string number = std::to_string(i);
        text += "\n[HKEY_CURRENT_USER\\Software\\BRyApp\\ZuvEditorChan\\Extension_" + number +
                "]\n\"Extension\"=\"e" + number +
                "\"\n\"KanjiCode\"=\"SJIS\"\n\"NewlineType\"=\"CR LF\"\n";
    }
    return text;
}

TEST(RegistryHiveTest, ALargeHiveParsesWholeAndWritesBackTheSameText) {
    constexpr int kCount = 40000;
    const std::string text = ManySettingsText(kCount);
    // Forty thousand sibling keys are parsed, and the lookups below use different case from the
    // text.
    const RegistryKey root = ParseHive(text);
    const RegistryKey* app =
        root.FindSubkey("software")->FindSubkey("BRYAPP")->FindSubkey("zuveditorchan");
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(DwordValue(app->FindValue("count")->data), static_cast<std::uint32_t>(kCount));
    ASSERT_EQ(app->Subkeys().size(), static_cast<std::size_t>(kCount));
    for (int i : {0, 1, 8, 9, 12345, kCount - 1}) {
        const RegistryKey* item = app->FindSubkey("EXTENSION_" + std::to_string(i));
        ASSERT_NE(item, nullptr) << i;
        EXPECT_EQ(item->Name(), "Extension_" + std::to_string(i));
        EXPECT_EQ(item->FindValue("extension")->data, "e" + std::to_string(i));
    }
    // No key exists one past the last index, so parsing made no extra sibling.
    EXPECT_EQ(app->FindSubkey("Extension_" + std::to_string(kCount)), nullptr);
    // Writing back must reproduce the input byte for byte, blank lines and key order included.
    EXPECT_EQ(SerializeHive(root), text);
}

// Many siblings are found through a map; removing and adding keeps it right.
TEST(RegistryHiveTest, ManySiblingsStayFoundAfterRemovalsAndAdditions) {
    RegistryKey key;
    for (int i = 0; i < 20; ++i) {
        key.ObtainSubkey("Key" + std::to_string(i))
            .SetValue("Value" + std::to_string(i), REG_SZ, "a");
    }
    // A second removal, in another case, finds nothing left to remove.
    EXPECT_TRUE(key.RemoveSubkey("KEY3"));
    EXPECT_FALSE(key.RemoveSubkey("key3"));
    // Added again after removal, the key takes the new spelling and goes to the end of the list.
    key.ObtainSubkey("key3");
    // Setting value19 through KEY19 replaces Value19 and keeps the name as first spelled, as the
    // checks at the end show.
    key.ObtainSubkey("KEY19").SetValue("value19", REG_SZ, "b");
    ASSERT_EQ(key.Subkeys().size(), 20u);
    EXPECT_EQ(key.Subkeys().back().Name(), "key3") << "a new key goes last in its new spelling";
    for (int i = 0; i < 20; ++i) {
        const RegistryKey* found = key.FindSubkey("kEy" + std::to_string(i));
        ASSERT_NE(found, nullptr) << i;
        EXPECT_EQ(found->Name(), i == 3 ? "key3" : "Key" + std::to_string(i));
    }
    EXPECT_EQ(key.FindSubkey("Key19")->Values().size(), 1u);
    EXPECT_EQ(key.FindSubkey("Key19")->FindValue("VALUE19")->data, "b");
    EXPECT_EQ(key.FindSubkey("Key19")->Values()[0].name, "Value19") << "the first spelling stays";
}

} // namespace
