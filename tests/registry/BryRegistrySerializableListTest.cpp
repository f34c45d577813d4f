/*
 * Tests how a list of registry-serializable items is saved under one key and loaded back, with
 * each item in a subkey named from a prefix and its index, and a Count value beside them. Each
 * test gets its own config home. Helpers first write items and a count the way an earlier save
 * would, then the list is saved or loaded over them. The subkeys are read back straight from the
 * user.reg hive, so the checks see which keys were rewritten, kept or deleted, and in what order.
 * TextItem counts its live instances and throws on chosen data, so both the failure paths and the
 * cleanup of dropped items get exercised.
 */
#include "registry/BryRegistrySerializableList.h"
#include "tests/support/CaseName.h"

#include "platform/RegistryHive.h"
#include "registry/BryRegistry.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Every helper opens this path with a fresh BryRegistry rather than keeping one open between
// steps.
const char* const kListKey = "Software\\App";

// An item with one text value; it fails to load when its key holds "Fail".
class TextItem : public BryRegistrySerializable {
public:
    explicit TextItem(std::string value = "") : text(std::move(value)) { ++live; }
    ~TextItem() override { --live; }

    // Text is written before the throw, so the failure test can see a partly saved item: Text is
    // present and Done is missing.
    void SaveToRegistry(BryRegistry* registry) override {
        registry->WriteString("Text", text);
        if (text == "fail on save") {
            throw ERegistryException("save failed");
        }
        registry->WriteString("Done", "yes");
    }
    // Fail is checked before Text is read, so a key marked Fail gives an exception and no text.
    void LoadFromRegistry(BryRegistry* registry) override {
        if (!registry->ReadString("Fail").empty()) {
            throw ERegistryException("load failed");
        }
        text = registry->ReadString("Text");
    }

    std::string text;
    // live is never reset, so each test must leave it at zero by deleting every item it makes; the
    // load tests compare it with Count() to show that replaced and dropped items were deleted.
    static inline int live = 0;
};

class TextList : public BryRegistrySerializableList {
public:
    // Always takes index 0 until the list is empty, deleting the item before its slot is removed,
    // so live is back at zero when a list goes out of scope.
    ~TextList() override {
        while (Count() > 0) {
            delete GetItem(0);
            Delete(0);
        }
    }
    int AddNewItem() override { return AddItem(new TextItem); }

    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (int i = 0; i < Count(); ++i) {
            // The cast holds because AddNewItem and every test add only TextItems.
            texts.push_back(static_cast<TextItem*>(GetItem(i))->text);
        }
        return texts;
    }
};

// EXPECT rather than ASSERT, so a failed open is reported but the caller still gets a registry to
// use.
std::unique_ptr<BryRegistry> OpenList() {
    auto registry = std::make_unique<BryRegistry>();
    EXPECT_TRUE(registry->OpenKeyPath(kListKey));
    return registry;
}

// Stores items as a save would, with a count that may differ from them.
void StoreItems(const std::vector<std::string>& texts) {
    auto registry = OpenList();
    for (size_t i = 0; i < texts.size(); ++i) {
        // Each child opens Item_i below the list key; no Count is written here, so a test picks
        // one with StoreCount or leaves it out.
        BryRegistry item(registry.get(), "Item_" + std::to_string(i));
        item.WriteString("Text", texts[i]);
    }
}

void StoreCount(int count) {
    OpenList()->WriteInteger("Count", count);
}

// The names of the subkeys of the list key, in the order the hive holds them.
std::vector<std::string> ListSubkeys(const zuvtest::ScopedConfigHome& home) {
    // Reads the hive file itself rather than going through the registry, so the order in which the
    // subkeys are stored can be checked.
    const RegistryKey root =
        ParseHive(zuvtest::ReadBytes((home.Path() / "zuvedit" / "user.reg").string()));
    // Every caller has written below Software\App first, so both lookups find a key.
    const RegistryKey* key = root.FindSubkey("Software")->FindSubkey("App");
    std::vector<std::string> names;
    for (const RegistryKey& subkey : key->Subkeys()) {
        names.push_back(subkey.Name());
    }
    return names;
}

std::string TextAt(const std::string& keyName) {
    TRegistry registry;
    // Opening with false does not create the key, so a missing item fails the expectation instead
    // of being made.
    EXPECT_TRUE(registry.OpenKey(std::string(kListKey) + "\\" + keyName, false)) << keyName;
    return registry.ReadString("Text");
}

// stored and storedCount describe what an earlier save left, saved is what the list now holds, and
// keysAfter is the expected subkey order in the hive.
struct SaveCase {
    const char* name;
    std::vector<std::string> stored;
    std::optional<int> storedCount;
    std::vector<std::string> saved;
    std::vector<std::string> keysAfter;
    friend void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }
};

class ListSaveTest : public ::testing::TestWithParam<SaveCase> {};

TEST_P(ListSaveTest, RewritesTheItemsAndDeletesTheStaleKeys) {
    zuvtest::ScopedConfigHome home;
    const SaveCase& param = GetParam();
    StoreItems(param.stored);
    if (param.storedCount) {
        StoreCount(*param.storedCount);
    }
    // A value next to the items shows that the save leaves values that are not items alone.
    OpenList()->WriteString("Other value", "kept");
    {
        // Item_3 always exists and has a subkey of its own, so each case also shows whether a
        // stale key is deleted together with everything below it.
        BryRegistry stale(OpenList().get(), "Item_3\\Below");
        stale.WriteString("v", "deleted with its parent");
    }
    TextList list;
    for (const std::string& text : param.saved) {
        list.AddItem(new TextItem(text));
    }

    list.SaveToRegistry("Item", OpenList().get());

    auto registry = OpenList();
    EXPECT_EQ(registry->ReadInteger("Count"), static_cast<int>(param.saved.size()));
    EXPECT_EQ(registry->ReadString("Other value"), "kept");
    EXPECT_THAT(ListSubkeys(home), ElementsAreArray(param.keysAfter));
    for (size_t i = 0; i < param.saved.size(); ++i) {
        EXPECT_EQ(TextAt("Item_" + std::to_string(i)), param.saved[i]);
    }
}

// The cases show that the save deletes keys from the new count up to, but not including, the old
// stored Count, and nothing when no Count was stored. Saving two over five deletes Item_2 to
// Item_4, including Item_3\Below. Saving nothing over three deletes Item_0 to Item_2 but keeps
// Item_3. Keys keep the order they were made in, so newly added Item_1 and Item_2 come after
// Item_3.
INSTANTIATE_TEST_SUITE_P(
    OldLists, ListSaveTest,
    ::testing::Values(
        SaveCase{"OverAShorterList",
                 {"a"},
                 1,
                 {"x", "y", "z"},
                 {"Item_0", "Item_3", "Item_1", "Item_2"}},
        SaveCase{"OverALongerList", {"a", "b", "c", "d", "e"}, 5, {"x", "y"}, {"Item_0", "Item_1"}},
        SaveCase{"EmptyOverThree", {"a", "b", "c"}, 3, {}, {"Item_3"}},
        SaveCase{
            "WithoutAStoredList", {}, std::nullopt, {"x", "y"}, {"Item_3", "Item_0", "Item_1"}},
        SaveCase{"OverItemsWithoutCount",
                 {"a", "b", "c"},
                 std::nullopt,
                 {"x"},
                 {"Item_0", "Item_1", "Item_2", "Item_3"}}),
    zuvtest::CaseName());

// The item at index 1 throws after writing its Text. The save still goes on to write item 2 and a
// Count of 3, while item 1 keeps Text but has no Done.
TEST(BryRegistrySerializableListTest, SaveGoesOnAfterAnItemFails) {
    zuvtest::ScopedConfigHome home;
    TextList list;
    for (const char* text : {"x", "fail on save", "z"}) {
        list.AddItem(new TextItem(text));
    }
    list.SaveToRegistry("Item", OpenList().get());
    EXPECT_EQ(OpenList()->ReadInteger("Count"), 3);
    EXPECT_EQ(TextAt("Item_1"), "fail on save");
    EXPECT_EQ(TextAt("Item_2"), "z");
    BryRegistry failed(OpenList().get(), "Item_1");
    EXPECT_EQ(failed.ReadString("Done"), "");
}

// A BryRegistry with nothing open makes the Count write throw. Unlike an item's failure, this
// exception comes out of SaveToRegistry, and no Item_0 appears at the root.
TEST(BryRegistrySerializableListTest, AFailedCountWriteStopsTheSave) {
    zuvtest::ScopedConfigHome home;
    TextList list;
    list.AddItem(new TextItem("x"));
    BryRegistry nothingOpen;
    EXPECT_THROW(list.SaveToRegistry("Item", &nothingOpen), ERegistryException);
    EXPECT_FALSE(TRegistry().OpenKey("Item_0", false));
}

struct LoadCase {
    const char* name;
    std::vector<std::string> stored;
    // A function, so a case can write Count as a number or as text, or leave it out.
    std::function<void(BryRegistry&)> writeCount;
    std::vector<std::string> loaded;
    std::vector<std::string> keysAfter;
    friend void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }
};

class ListLoadTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(ListLoadTest, LoadsTheItemsTheCountNames) {
    zuvtest::ScopedConfigHome home;
    const LoadCase& param = GetParam();
    StoreItems(param.stored);
    param.writeCount(*OpenList());
    TextList list;
    // This item is there before the load, so each case shows that loading replaces the list rather
    // than adding to it, and live equal to Count shows the replaced item was deleted.
    list.AddItem(new TextItem("replaced"));

    list.LoadFromRegistry("Item", OpenList().get());

    EXPECT_EQ(list.Texts(), param.loaded);
    EXPECT_EQ(TextItem::live, list.Count());
    EXPECT_THAT(ListSubkeys(home), ElementsAreArray(param.keysAfter));
}

const auto kNoCount = [](BryRegistry&) {};
auto CountOf(int count) {
    return [count](BryRegistry& registry) { registry.WriteInteger("Count", count); };
}

// A Count that is missing, written as text, negative or zero loads nothing, even when Item_0
// exists. A single missing key within the count is loaded as an empty item and its key is made, as
// in LastKeyMissing and NoKeysAtAll. Two missing keys in a row end the load before the first of
// them: with a count of 3 and only Item_0 stored, one item is loaded, and with INT_MAX over two
// keys, two are loaded.
INSTANTIATE_TEST_SUITE_P(
    Counts, ListLoadTest,
    ::testing::Values(
        LoadCase{"Matching", {"a", "b"}, CountOf(2), {"a", "b"}, {"Item_0", "Item_1"}},
        LoadCase{"Missing", {"a"}, kNoCount, {}, {"Item_0"}},
        LoadCase{
            "Text", {"a"}, [](BryRegistry& r) { r.WriteString("Count", "1"); }, {}, {"Item_0"}},
        LoadCase{"Negative", {"a"}, CountOf(-1), {}, {"Item_0"}},
        LoadCase{"Zero", {"a"}, CountOf(0), {}, {"Item_0"}},
        LoadCase{"LastKeyMissing", {"a"}, CountOf(2), {"a", ""}, {"Item_0", "Item_1"}},
        LoadCase{"NoKeysAtAll", {}, CountOf(1), {""}, {"Item_0"}},
        LoadCase{"FarTooLarge", {"a", "b"}, CountOf(INT_MAX), {"a", "b"}, {"Item_0", "Item_1"}},
        LoadCase{"TwoKeysMissing", {"a"}, CountOf(3), {"a"}, {"Item_0"}}),
    zuvtest::CaseName());

// Item_2 follows the gap, so the missing Item_1 becomes an empty item and the load makes its key
// again.
TEST(BryRegistrySerializableListTest, AGapOfOneKeyIsLoadedAsAnEmptyItem) {
    zuvtest::ScopedConfigHome home;
    StoreItems({"a", "b", "c"});
    StoreCount(3);
    EXPECT_TRUE(OpenList()->DeleteKey("Item_1"));
    TextList list;
    list.LoadFromRegistry("Item", OpenList().get());
    EXPECT_THAT(list.Texts(), ElementsAre("a", "", "c"));
    EXPECT_TRUE(OpenList()->KeyExists("Item_1")) << "the missing key is made again";
}

// The item marked Fail is left out of the list, and a live count of 2 shows its instance was
// deleted rather than leaked.
TEST(BryRegistrySerializableListTest, AnItemThatFailsToLoadIsDroppedAndDeleted) {
    zuvtest::ScopedConfigHome home;
    StoreItems({"a", "b", "c"});
    StoreCount(3);
    BryRegistry(OpenList().get(), "Item_1").WriteString("Fail", "yes");
    TextList list;
    list.LoadFromRegistry("Item", OpenList().get());
    EXPECT_THAT(list.Texts(), ElementsAre("a", "c"));
    EXPECT_EQ(TextItem::live, 2);
}

// Any index at or past Count, even INT_MAX, gives nullptr, while a negative index throws
// EListError.
TEST(BryRegistrySerializableListTest, GetItemGivesNullPastTheEnd) {
    TextList list;
    list.AddItem(new TextItem("a"));
    EXPECT_NE(list.GetItem(0), nullptr);
    EXPECT_EQ(list.GetItem(1), nullptr);
    EXPECT_EQ(list.GetItem(INT_MAX), nullptr);
    EXPECT_THROW(list.GetItem(-1), EListError);
}

} // namespace
