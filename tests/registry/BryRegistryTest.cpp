/*
 * Tests how BryRegistry opens a backslash-separated key path relative to the key it already has
 * open, and how it records that path exactly as given. It also tests how the child and copy-like
 * constructors open a recorded path again from the root. Each test runs in its own config home.
 * Results are checked through a separate TRegistry that opens keys without creating them, so the
 * check itself never makes a key the code under test did not make.
 */
#include "registry/BryRegistry.h"

#include "tests/support/CaseName.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// True when the key exists below the root; never creates it.
bool KeyExists(const char* path) {
    return TRegistry().OpenKey(path, false);
}

int ReadIntegerAt(const char* path, const char* name) {
    TRegistry registry;
    // EXPECT rather than ASSERT, so a missing key reports its path and the read still runs.
    EXPECT_TRUE(registry.OpenKey(path, false)) << path;
    return registry.ReadInteger(name);
}

struct OpenKeyPathCase {
    const char* name;
    const char* path;
    const char* opened; // the key that ends up open, "" for none
    friend void PrintTo(const OpenKeyPathCase& c, std::ostream* os) { *os << c.name; }
};

class OpenKeyPathTest : public ::testing::TestWithParam<OpenKeyPathCase> {};

TEST_P(OpenKeyPathTest, SkipsEmptyComponentsAndKeepsThePathAsGiven) {
    zuvtest::ScopedConfigHome home;
    const OpenKeyPathCase& param = GetParam();
    BryRegistry registry;
    ASSERT_TRUE(registry.OpenKeyPath(param.path));
    EXPECT_EQ(registry.GetKeyPath(), param.path);
    // Even when nothing ends up open, OpenKeyPath returned true; writing must then throw and leave
    // no key A behind.
    if (param.opened[0] == '\0') {
        EXPECT_THROW(registry.WriteInteger("Here", 1), ERegistryException);
        EXPECT_FALSE(KeyExists("A"));
        return;
    }
    registry.WriteInteger("Here", 1);
    EXPECT_EQ(ReadIntegerAt(param.opened, "Here"), 1);
}

// Empty parts from leading, doubled or trailing backslashes are skipped when the key is opened,
// but GetKeyPath still returns the text as given; a doubled and trailing backslash opens A\B and
// still reports both extra backslashes. An empty path or one made only of backslashes succeeds but
// opens nothing.
INSTANTIATE_TEST_SUITE_P(
    Paths, OpenKeyPathTest,
    ::testing::Values(OpenKeyPathCase{"TwoKeys", "A\\B", "A\\B"},
                      OpenKeyPathCase{"DoubledAndTrailingSlash", "A\\\\B\\", "A\\B"},
                      OpenKeyPathCase{"LeadingSlash", "\\A\\B", "A\\B"},
                      OpenKeyPathCase{"SlashesEverywhere", "\\\\A\\\\\\B\\\\", "A\\B"},
                      OpenKeyPathCase{"OneKey", "A", "A"}, OpenKeyPathCase{"Empty", "", ""},
                      OpenKeyPathCase{"OnlySlashes", "\\\\", ""}),
    zuvtest::CaseName());

// The second path is opened below Software\App rather than from the root, but GetKeyPath reports
// only the last path given, and no View key appears at the root.
TEST(BryRegistryTest, OpenKeyPathGoesOnBelowTheOpenKey) {
    zuvtest::ScopedConfigHome home;
    BryRegistry registry;
    ASSERT_TRUE(registry.OpenKeyPath("Software\\App"));
    ASSERT_TRUE(registry.OpenKeyPath("View\\Font"));
    registry.WriteInteger("Size", 9);
    EXPECT_EQ(registry.GetKeyPath(), "View\\Font");
    EXPECT_EQ(ReadIntegerAt("Software\\App\\View\\Font", "Size"), 9);
    EXPECT_FALSE(KeyExists("View"));
}

// The tab in one part makes the open fail. The registry is then left with no key open, so writing
// throws, yet it still reports App as its path, and no key with the bad name was made.
TEST(BryRegistryTest, AFailedOpenKeyPathClosesTheKeyAndKeepsTheOldPath) {
    zuvtest::ScopedConfigHome home;
    BryRegistry registry;
    ASSERT_TRUE(registry.OpenKeyPath("App"));
    EXPECT_FALSE(registry.OpenKeyPath("Sub\\bad\tname\\More"));
    EXPECT_EQ(registry.GetKeyPath(), "App");
    EXPECT_THROW(registry.WriteInteger("Here", 1), ERegistryException);
    EXPECT_FALSE(KeyExists("App\\Sub\\bad\tname"));
}

struct ChildCase {
    const char* name;
    const char* parentPath; // nullptr: the parent opens nothing
    const char* subkeyName;
    const char* keyPath; // what the child records
    const char* opened;  // the key the child writes into, "" for none
    friend void PrintTo(const ChildCase& c, std::ostream* os) { *os << c.name; }
};

class ChildConstructorTest : public ::testing::TestWithParam<ChildCase> {};

TEST_P(ChildConstructorTest, OpensTheParentsPathWithTheSubkeyFromTheRoot) {
    zuvtest::ScopedConfigHome home;
    const ChildCase& param = GetParam();
    BryRegistry parent;
    if (param.parentPath) {
        ASSERT_TRUE(parent.OpenKeyPath(param.parentPath));
    }
    BryRegistry child(&parent, param.subkeyName);
    EXPECT_EQ(child.GetKeyPath(), param.keyPath);
    if (param.opened[0] == '\0') {
        EXPECT_THROW(child.WriteString("v", "x"), ERegistryException);
        EXPECT_FALSE(KeyExists(param.subkeyName));
        return;
    }
    child.WriteString("v", "x");
    TRegistry reader;
    ASSERT_TRUE(reader.OpenKey(param.opened, false));
    EXPECT_EQ(reader.ReadString("v"), "x");
}

// The child joins the parent's recorded path and the subkey with one backslash and opens the
// result from the root. With a trailing backslash on the parent it records App\\Item_0 but writes
// into App\Item_0, because the empty part is skipped. An empty subkey opens the parent's own key.
// A parent with nothing open, or with an empty path, gives a child with an empty path and nothing
// open.
INSTANTIATE_TEST_SUITE_P(
    Children, ChildConstructorTest,
    ::testing::Values(ChildCase{"Subkey", "App", "Item_0", "App\\Item_0", "App\\Item_0"},
                      ChildCase{"ParentWithTrailingSlash", "App\\", "Item_0", "App\\\\Item_0",
                                "App\\Item_0"},
                      ChildCase{"EmptySubkey", "App", "", "App", "App"},
                      ChildCase{"ParentOpensNothing", nullptr, "Item_0", "", ""},
                      ChildCase{"ParentWithEmptyPath", "", "Item_0", "", ""}),
    zuvtest::CaseName());

// OpenKey moves the parent to another key, yet the child still opens App\Item, because it uses the
// path the parent recorded with OpenKeyPath.
TEST(BryRegistryTest, TheChildOpensFromTheRootWhateverTheParentHasOpenNow) {
    zuvtest::ScopedConfigHome home;
    BryRegistry parent;
    ASSERT_TRUE(parent.OpenKeyPath("App"));
    ASSERT_TRUE(parent.OpenKey("Elsewhere", true));
    BryRegistry child(&parent, "Item");
    child.WriteInteger("v", 1);
    EXPECT_EQ(ReadIntegerAt("App\\Item", "v"), 1);
}

// The copy records the source's path exactly, doubled backslash included, and opens the same key,
// so a value written through the copy can be read through the source. Copying a registry with
// nothing open gives an empty path and a copy with no key open.
TEST(BryRegistryTest, TheCopyLikeConstructorOpensTheSourcesPath) {
    zuvtest::ScopedConfigHome home;
    BryRegistry source;
    ASSERT_TRUE(source.OpenKeyPath("App\\\\View"));
    BryRegistry copy(&source);
    EXPECT_EQ(copy.GetKeyPath(), "App\\\\View");
    copy.WriteInteger("Width", 524);
    EXPECT_EQ(source.ReadInteger("Width"), 524);

    BryRegistry empty;
    BryRegistry copyOfEmpty(&empty);
    EXPECT_EQ(copyOfEmpty.GetKeyPath(), "");
    EXPECT_THROW(copyOfEmpty.WriteInteger("Width", 1), ERegistryException);
}

// BRyApp and BryApp reach the same key, so a child opened under the second spelling reads the
// Width written under the first, and Count reads back under the first spelling.
TEST(BryRegistryTest, KeyPathsIgnoreCaseSoBothSpellingsShareTheApplicationKey) {
    zuvtest::ScopedConfigHome home;
    BryRegistry view;
    ASSERT_TRUE(view.OpenKeyPath("Software\\BryApp\\ZuvEditorChan\\View"));
    view.WriteInteger("Width", 600);
    BryRegistry settings;
    ASSERT_TRUE(settings.OpenKeyPath("Software\\BRyApp\\ZuvEditorChan"));
    settings.WriteInteger("Count", 0);
    BryRegistry viewAgain(&settings, "View");
    EXPECT_EQ(viewAgain.ReadInteger("Width"), 600);
    EXPECT_EQ(ReadIntegerAt("Software\\BryApp\\ZuvEditorChan", "Count"), 0);
}

} // namespace
