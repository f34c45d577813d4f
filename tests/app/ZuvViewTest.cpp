// The main window's title, status bar and text, and the window settings in the registry.
#include "ui/ZuvView.h"
#include "GuiTestSupport.h"
#include "app/ZuvEditor.h"
#include "platform/TRegistry.h"
#include "tests/support/CaseName.h"
#include "tests/support/LineList.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <variant>
#include <vector>

namespace {

// Font settings live in a subkey of the view key, so the first-start test can expect the view key
// to exist while the font subkey does not.
constexpr char kViewKey[] = "Software\\BryApp\\ZuvEditorChan\\View";
constexpr char kFontKey[] = "Software\\BryApp\\ZuvEditorChan\\View\\Font";

// The look the form has when no stored settings apply; every case that expects the design font
// compares against this value.
const TFont kDesignFont{"ＭＳ ゴシック", 9};

// One registry value to plant before a start. The variant picks WriteInteger or WriteString, so a
// case can store a number as text (WidthAsText) and see it ignored.
struct StoredValue {
    const char* key;
    const char* name;
    std::variant<int, std::string> data;
};

// Each key is opened with create set to true, so a font subkey can be stored even when its parent
// was not stored first. The ASSERT_TRUE returns only from Store, not from the calling test.
void Store(const std::vector<StoredValue>& values) {
    for (const StoredValue& value : values) {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(value.key, true));
        if (const int* number = std::get_if<int>(&value.data)) {
            registry.WriteInteger(value.name, *number);
        } else {
            registry.WriteString(value.name, std::get<std::string>(value.data));
        }
    }
}

// OpenKey with create false only opens a key that is already there, so its result tells whether
// loading or saving created the key.
bool KeyExists(const char* key) {
    TRegistry registry;
    return registry.OpenKey(key, false);
}

// configHome is a member, so it is constructed before each test body and every Start in it, and
// destroyed after the test.
class ViewTest : public ::testing::Test {
protected:
    // Each call builds a new editor, which reads whatever is stored at that moment; the save test
    // calls it twice to see saved values come back.
    std::unique_ptr<ZuvEditor> Start() { return std::make_unique<ZuvEditor>(TStringList()); }
    static TZuvViewForm& Form(const ZuvEditor& editor) { return *editor.View()->Form(); }

    zuvtest::ScopedConfigHome configHome;
};

// With nothing stored, a start keeps the design size 524 by 560 and the design font. It leaves a
// view key with no Width in it and creates no font subkey.
TEST_F(ViewTest, FirstStartKeepsTheDesignAndCreatesTheEmptyViewKey) {
    const auto editor = Start();
    EXPECT_EQ(Form(*editor).Width(), 524);
    EXPECT_EQ(Form(*editor).Height(), 560);
    EXPECT_EQ(Form(*editor).ViewEdit->Font(), kDesignFont);
    EXPECT_TRUE(KeyExists(kViewKey));
    EXPECT_FALSE(KeyExists(kFontKey)); // the missing width ended the block before it
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(kViewKey, false));
    // ReadInteger of a missing value throws instead of returning a default, which is how the
    // absence of Width is checked.
    EXPECT_THROW(registry.ReadInteger("Width"), ERegistryException);
}

// One case of the settings suite: the values stored before start, and the width, height and font
// the form must then show. PrintTo makes a failure name the case.
struct SettingsCase {
    const char* name;
    std::vector<StoredValue> stored;
    int width;
    int height;
    TFont font;
    friend void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }
};

// Builds an expected font by value from a base font; the base passed in is never changed.
TFont Styled(TFont font, bool italic, bool bold, bool underline, bool strikeOut) {
    font.Italic = italic;
    font.Bold = bold;
    font.Underline = underline;
    font.StrikeOut = strikeOut;
    return font;
}

// A null name leaves the base font's Name as it is, which the cases without a stored name rely on.
TFont Sized(TFont font, int size, TColor color, const char* name = nullptr) {
    font.Size = size;
    font.Color = color;
    if (name) {
        font.Name = name;
    }
    return font;
}

// kSize and kFlags are the leading blocks of stored values. Join concatenates blocks in order, so
// each case stores a prefix of the full set.
const std::vector<StoredValue> kSize{{kViewKey, "Width", 700}, {kViewKey, "Height", 600}};
const std::vector<StoredValue> kFlags{{kFontKey, "Italic", 1},
                                      {kFontKey, "Bold", 0},
                                      {kFontKey, "Underline", 2},
                                      {kFontKey, "Strikeout", 1}};

std::vector<StoredValue> Join(std::initializer_list<std::vector<StoredValue>> parts) {
    std::vector<StoredValue> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// kFlags read as booleans: Italic 1 gives true, Bold 0 gives false, Underline 2 gives true (any
// nonzero counts), Strikeout 1 gives true.
const TFont kStyled = Styled(kDesignFont, true, false, true, true);
const std::vector<StoredValue> kSizeAndColor{{kFontKey, "Size", 14},
                                             {kFontKey, "Color", 0x000000FF}};

// WidthOnly keeps the design height 560. WidthAsText stores a string, so even the width stays 524.
// FontWithoutWindowSize stores flags with no Width, and the font stays the design one.
// SizeWithoutColor applies size 14 but expects clBlack. The 40-byte name is cut to 31 bytes. The
// eleven three-byte characters (33 bytes) are cut to ten characters (30 bytes), because the
// eleventh would end past byte 31.
const SettingsCase kSettingsCases[] = {
    {"WidthOnly", {{kViewKey, "Width", 700}}, 700, 560, kDesignFont},
    {"WidthAsText", {{kViewKey, "Width", std::string("700")}}, 524, 560, kDesignFont},
    {"SizeWithoutFont", kSize, 700, 600, kDesignFont},
    {"MissingFlagChangesNoFont", Join({kSize, {{kFontKey, "Italic", 1}, {kFontKey, "Bold", 1}}}),
     700, 600, kDesignFont},
    {"FlagsWithoutSize", Join({kSize, kFlags}), 700, 600, kStyled},
    {"SizeWithoutColor", Join({kSize, kFlags, {{kFontKey, "Size", 14}}}), 700, 600,
     Sized(kStyled, 14, clBlack)},
    {"AllButName", Join({kSize, kFlags, kSizeAndColor}), 700, 600, Sized(kStyled, 14, 0xFF)},
    {"EmptyName", Join({kSize, kFlags, kSizeAndColor, {{kFontKey, "Name", std::string()}}}), 700,
     600, Sized(kStyled, 14, 0xFF)},
    {"Full", Join({kSize, kFlags, kSizeAndColor, {{kFontKey, "Name", std::string("IPAGothic")}}}),
     700, 600, Sized(kStyled, 14, 0xFF, "IPAGothic")},
    {"LongAsciiNameCutTo31Bytes",
     Join({kSize, kFlags, kSizeAndColor, {{kFontKey, "Name", std::string(40, 'A')}}}), 700, 600,
     Sized(kStyled, 14, 0xFF, "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA")},
    {"LongJapaneseNameCutAtACharacter",
     Join({kSize,
           kFlags,
           kSizeAndColor,
           {{kFontKey, "Name", std::string("漢字漢字漢字漢字漢字漢")}}}),
     700, 600, Sized(kStyled, 14, 0xFF, "漢字漢字漢字漢字漢字")},
    {"FontWithoutWindowSize", kFlags, 524, 560, kDesignFont},
};

// Combines the per-test configuration home of ViewTest with a SettingsCase parameter.
class ViewSettingsTest : public ViewTest, public ::testing::WithParamInterface<SettingsCase> {};

// Values are stored before Start, because the editor reads them as it starts.
TEST_P(ViewSettingsTest, AppliesStoredValuesUpToTheFirstMissingOne) {
    Store(GetParam().stored);
    const auto editor = Start();
    EXPECT_EQ(Form(*editor).Width(), GetParam().width);
    EXPECT_EQ(Form(*editor).Height(), GetParam().height);
    EXPECT_EQ(Form(*editor).ViewEdit->Font(), GetParam().font);
}

INSTANTIATE_TEST_SUITE_P(Registry, ViewSettingsTest, ::testing::ValuesIn(kSettingsCases),
                         zuvtest::CaseName());

TEST_F(ViewTest, SaveWindowSettingsWritesSizeAndFontForTheNextStart) {
    // Matched against the reads below, the four booleans run Bold, Italic, Underline, Strikeout:
    // Bold 1, Italic 0, Underline 1, Strikeout 0.
    const TFont chosen{"IPAPGothic", 15, 0x00336699, true, false, true, false};
    {
        // The inner block ends the first editor before the registry is read and a second editor
        // starts.
        const auto editor = Start();
        Form(*editor).SetSize(610, 470);
        Form(*editor).ViewEdit->SetFont(chosen);
        editor->View()->SaveWindowSettings();
    }
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(kViewKey, false));
    EXPECT_EQ(registry.ReadInteger("Width"), 610);
    EXPECT_EQ(registry.ReadInteger("Height"), 470);
    registry.CloseKey();
    ASSERT_TRUE(registry.OpenKey(kFontKey, false));
    EXPECT_EQ(registry.ReadInteger("Bold"), 1);
    EXPECT_EQ(registry.ReadInteger("Italic"), 0);
    EXPECT_EQ(registry.ReadInteger("Underline"), 1);
    EXPECT_EQ(registry.ReadInteger("Strikeout"), 0);
    EXPECT_EQ(registry.ReadInteger("Size"), 15);
    EXPECT_EQ(registry.ReadInteger("Color"), 0x00336699);
    EXPECT_EQ(registry.ReadString("Name"), "IPAPGothic");

    // A second start must show exactly what the first one saved, so values written and values read
    // use the same names and types.
    const auto restarted = Start();
    EXPECT_EQ(Form(*restarted).Width(), 610);
    EXPECT_EQ(Form(*restarted).Height(), 470);
    EXPECT_EQ(Form(*restarted).ViewEdit->Font(), chosen);
}

// The caption is the application title, two spaces, then the path. An empty path gives a
// placeholder instead. Panel 0 shows the code, panel 1 the newline type and panel 2 stays empty.
// An out-of-range code 7 and UNKNOWN both show "UNKNOWN".
TEST_F(ViewTest, ShowStatusWritesTitleAndTwoPanels) {
    const auto editor = Start();
    editor->View()->ShowStatus("/tmp/猫.txt", KanjiCode::EUC, NewlineType::LF);
    EXPECT_EQ(Form(*editor).Caption(), "Z.U.V.Editorちゃん  /tmp/猫.txt");
    EXPECT_EQ(Form(*editor).StatusText(0), "EUC");
    EXPECT_EQ(Form(*editor).StatusText(1), "LF");
    EXPECT_EQ(Form(*editor).StatusText(2), "");
    editor->View()->ShowStatus("", static_cast<KanjiCode>(7), NewlineType::UNKNOWN);
    EXPECT_EQ(Form(*editor).Caption(), "Z.U.V.Editorちゃん  (新規ファイル)");
    EXPECT_EQ(Form(*editor).StatusText(0), "UNKNOWN");
    EXPECT_EQ(Form(*editor).StatusText(1), "UNKNOWN");
}

// Valid UTF-8 passes through, including a four-byte sequence. Every byte of an invalid sequence
// (lone byte, overlong, cut, surrogate, above the range) is shown as backslash, x and two
// upper-case hex digits.
TEST(DisplayFileNameTest, ShowsInvalidUtf8BytesVisibly) {
    const std::pair<std::string, std::string> cases[] = {
        {"/home/猫/a.txt", "/home/猫/a.txt"},
        {"/a/\xff.txt", "/a/\\xFF.txt"},
        {"\x93\xfa.txt", "\\x93\\xFA.txt"},           // Shift_JIS bytes
        {"\xc0\x80", "\\xC0\\x80"},                   // overlong NUL
        {"\xe7\x8c", "\\xE7\\x8C"},                   // cut character
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},          // surrogate
        {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"}, // above U+10FFFF
        {"\xf0\x9f\x90\xb1", "\xf0\x9f\x90\xb1"},
    };
    for (const auto& [name, shown] : cases) {
        EXPECT_EQ(DisplayFileName(name), shown) << name;
    }
}

// An empty list reads back with Count 0. A 20000-byte line, an empty line and a last line come
// back equal. After SetLines, word wrap is on and the modified flag is clear until SetModified
// sets it.
TEST_F(ViewTest, LinesGoInAndOutWholeWithWordWrapOn) {
    const auto editor = Start();
    ZuvView& view = *editor->View();
    view.SetLines(TStringList());
    EXPECT_EQ(view.GetLines()->Count(), 0);
    const TStringList lines = zuvtest::ListOf({std::string(20000, 'w').c_str(), "", "end"});
    view.SetLines(lines);
    EXPECT_EQ(*view.GetLines(), lines);
    EXPECT_TRUE(Form(*editor).ViewEdit->WordWrap());
    EXPECT_FALSE(view.IsModified());
    view.SetModified(true);
    EXPECT_TRUE(view.IsModified());
}

} // namespace
