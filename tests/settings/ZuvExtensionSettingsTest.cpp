/*
 * Checks how extension settings move between the registry hive and memory: the normalised
 * extension and the code names kept by each entry, the sorted and de-duplicated list of entries,
 * and the manager that loads them when it is made, lets a dialog replace them, and saves them.
 * Each registry test runs in its own config home, so it starts from an empty hive. StoreSettings
 * and StoppedSettingsSaveTest::StoreOver write the hive directly. Hive reads the hive file back as
 * text, so tests can compare exact layouts. The stopped-save suite fails system calls at each step
 * of a save in turn and requires the hive to hold the whole old list or the whole new one.
 */
#include "settings/ZuvExtensionManager.h"

#include "platform/FileNames.h"
#include "registry/BryRegistry.h"
#include "tests/support/CaseName.h"
#include "tests/support/StopAtCall.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <ostream>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

// The same key that ZuvExtensionManager loads from and saves to, as the layout and manager tests
// below show.
const char* const kAppKey = "Software\\BRyApp\\ZuvEditorChan";

// Raw strings written as given: the tests use them to store spellings that the manager must
// normalise, such as "TXT" or "cr lf".
struct Stored {
    const char* extension;
    const char* kanjiCode;
    const char* newlineType;
};

// Writes settings into the application key as a save would, with Count.
void StoreSettings(const std::vector<Stored>& settings) {
    BryRegistry app;
    ASSERT_TRUE(app.OpenKeyPath(kAppKey));
    // Count comes first and items are numbered from 0, the same layout that
    // ZuvExtensionList::SaveToRegistry writes.
    app.WriteInteger("Count", static_cast<int>(settings.size()));
    for (size_t i = 0; i < settings.size(); ++i) {
        BryRegistry item(&app, "Extension_" + std::to_string(i));
        item.WriteString("Extension", settings[i].extension);
        item.WriteString("KanjiCode", settings[i].kanjiCode);
        item.WriteString("NewlineType", settings[i].newlineType);
    }
}

// A new heap entry: the tests either hand it to a list, which they then never delete, or hold it
// in a unique_ptr.
ZuvExtensionInfo* NewInfo(const char* extension, KanjiCode code = KanjiCode::UNKNOWN,
                          NewlineType type = NewlineType::UNKNOWN) {
    auto* info = new ZuvExtensionInfo;
    info->SetExtension(extension);
    info->SetKanjiCode(code);
    info->SetNewlineType(type);
    return info;
}

// The extensions in list order. For sorted lists this shows both the order and any duplicates.
std::vector<std::string> Extensions(const ZuvExtensionList& list) {
    std::vector<std::string> extensions;
    for (int i = 0; i < list.Count(); ++i) {
        extensions.push_back(list.GetInfo(i)->GetExtension());
    }
    return extensions;
}

// The whole hive file of the scoped config home, in the text layout the HasSubstr checks match: a
// "[HKEY_CURRENT_USER\..." header, then one "name"=value line per value.
std::string Hive(const zuvtest::ScopedConfigHome& home) {
    return zuvtest::ReadBytes((home.Path() / "zuvedit" / "user.reg").string());
}

// --- ZuvExtensionInfo ---

TEST(ZuvExtensionInfoTest, NormalizeExtensionLowersAndDropsLeadingDots) {
    // Only leading dots go, and only ASCII letters are lowered. A leading space stops the
    // stripping (" .TXT" keeps its dot), trailing dots stay, and the fullwidth Ｔ and the Ä pass
    // through unchanged.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {".TXT", "txt"},  {"txt", "txt"},    {"..Txt", "txt"}, {".tar.gz", "tar.gz"},
        {".", ""},        {"", ""},          {"...", ""},      {" .TXT", " .txt"},
        {"TXT.", "txt."}, {".Ｔxt", "Ｔxt"}, {".ÄBC", "Äbc"},  {"a.B.", "a.b."},
    };
    for (const auto& [text, normalized] : cases) {
        EXPECT_EQ(ZuvExtensionInfo::NormalizeExtension(text), normalized) << text;
    }
}

TEST(ZuvExtensionInfoTest, StartsEmptyAndStoresTheNormalisedExtension) {
    ZuvExtensionInfo info;
    EXPECT_EQ(info.GetExtension(), "");
    EXPECT_EQ(info.GetKanjiCode(), KanjiCode::UNKNOWN);
    EXPECT_EQ(info.GetNewlineType(), NewlineType::UNKNOWN);
    info.SetExtension("..HTML");
    EXPECT_EQ(info.GetExtension(), "html");
    info.SetKanjiCode(static_cast<KanjiCode>(9)); // kept without range check
    EXPECT_EQ(static_cast<int>(info.GetKanjiCode()), 9);
}

TEST(ZuvExtensionInfoTest, CodeNamesIgnoreCaseAndUnknownNamesGiveZero) {
    // Names match whole and without regard to case. "CRLF" without its space, "Shift_JIS" and
    // numbers all give UNKNOWN, as the empty name does.
    const std::vector<std::tuple<std::string, KanjiCode, std::string, NewlineType>> cases = {
        {"SJIS", KanjiCode::SJIS, "CR LF", NewlineType::CR_LF},
        {"sjis", KanjiCode::SJIS, "cr lf", NewlineType::CR_LF},
        {"Euc", KanjiCode::EUC, "lf", NewlineType::LF},
        {"jis", KanjiCode::JIS, "Cr", NewlineType::CR},
        {"UTF-8", KanjiCode::UTF8, "LF", NewlineType::LF},
        {"utf8", KanjiCode::UTF8, "LF", NewlineType::LF},
        {"4", KanjiCode::UNKNOWN, "2", NewlineType::UNKNOWN},
        {"Shift_JIS", KanjiCode::UNKNOWN, "CRLF", NewlineType::UNKNOWN},
        {"", KanjiCode::UNKNOWN, "", NewlineType::UNKNOWN},
    };
    for (const auto& [codeName, code, typeName, type] : cases) {
        ZuvExtensionInfo info;
        info.SetKanjiCodeName(codeName);
        info.SetNewlineTypeName(typeName);
        EXPECT_EQ(info.GetKanjiCode(), code) << codeName;
        EXPECT_EQ(info.GetNewlineType(), type) << typeName;
    }
}

TEST(ZuvExtensionInfoTest, SavesItsThreeValuesWithCodesByName) {
    zuvtest::ScopedConfigHome home;
    BryRegistry registry;
    ASSERT_TRUE(registry.OpenKeyPath("Item"));
    std::unique_ptr<ZuvExtensionInfo> info(NewInfo("TXT", KanjiCode::JIS, NewlineType::CR_LF));
    info->SaveToRegistry(&registry);
    EXPECT_THAT(Hive(home), HasSubstr("[HKEY_CURRENT_USER\\Item]\n"
                                      "\"Extension\"=\"txt\"\n"
                                      "\"KanjiCode\"=\"JIS\"\n"
                                      "\"NewlineType\"=\"CR LF\"\n"));
    // Saving writes the code's name, and reading that name back gives UTF8, so the number and the
    // name agree.
    info->SetKanjiCode(static_cast<KanjiCode>(4)); // once above EUC, now the fourth code
    info->SaveToRegistry(&registry);
    EXPECT_EQ(registry.ReadString("KanjiCode"), "UTF-8");
    ZuvExtensionInfo read;
    read.LoadFromRegistry(&registry);
    EXPECT_EQ(read.GetKanjiCode(), KanjiCode::UTF8);
    // Values outside the named ones are saved with the name "UNKNOWN", not as numbers.
    info->SetKanjiCode(static_cast<KanjiCode>(5));
    info->SetNewlineType(static_cast<NewlineType>(255));
    info->SaveToRegistry(&registry);
    EXPECT_EQ(registry.ReadString("KanjiCode"), "UNKNOWN");
    EXPECT_EQ(registry.ReadString("NewlineType"), "UNKNOWN");
}

TEST(ZuvExtensionInfoTest, ALoadThatFailsLeavesTheFieldsUnchanged) {
    zuvtest::ScopedConfigHome home;
    BryRegistry registry;
    ASSERT_TRUE(registry.OpenKeyPath("Item"));
    registry.WriteString("Extension", "css");
    registry.WriteString("KanjiCode", "EUC");
    registry.WriteInteger("NewlineType", 2);
    std::unique_ptr<ZuvExtensionInfo> info(NewInfo("txt", KanjiCode::SJIS, NewlineType::LF));
    // NewlineType stored as an integer makes the load throw, and neither the extension nor the
    // code has changed by then, so every value is read before any field is set.
    EXPECT_THROW(info->LoadFromRegistry(&registry), ERegistryException);
    EXPECT_EQ(info->GetExtension(), "txt");
    EXPECT_EQ(info->GetKanjiCode(), KanjiCode::SJIS);

    // With the value stored as a name, the same key loads, and all three fields change together.
    registry.WriteString("NewlineType", "CR");
    info->LoadFromRegistry(&registry);
    EXPECT_EQ(info->GetExtension(), "css");
    EXPECT_EQ(info->GetKanjiCode(), KanjiCode::EUC);
    EXPECT_EQ(info->GetNewlineType(), NewlineType::CR);
}

// --- ZuvExtensionList ---

TEST(ZuvExtensionListTest, AddOrReplaceKeepsOneSortedEntryPerExtension) {
    ZuvExtensionList list;
    for (const char* extension : {"txt", "css", "htm"}) {
        list.AddOrReplace(NewInfo(extension, KanjiCode::SJIS));
    }
    EXPECT_THAT(Extensions(list), ElementsAre("css", "htm", "txt"));

    // ".TXT" normalises to "txt" and replaces that entry rather than adding one, so index 4 now
    // holds EUC. A prefix sorts before its longer forms: h, then htm, then html.
    list.AddOrReplace(NewInfo(".TXT", KanjiCode::EUC));
    list.AddOrReplace(NewInfo("h"));
    list.AddOrReplace(NewInfo("html"));
    EXPECT_THAT(Extensions(list), ElementsAre("css", "h", "htm", "html", "txt"));
    EXPECT_EQ(list.GetInfo(4)->GetKanjiCode(), KanjiCode::EUC);

    list.AddOrReplace(NewInfo("é")); // bytes of 0x80 and above sort after ASCII
    // The empty extension is a valid entry and sorts first.
    list.AddOrReplace(NewInfo(""));
    EXPECT_THAT(Extensions(list), ElementsAre("", "css", "h", "htm", "html", "txt", "é"));
}

TEST(ZuvExtensionListTest, AddOrReplaceWithAnEntryAlreadyInTheListKeepsIt) {
    ZuvExtensionList list;
    list.AddOrReplace(NewInfo("txt"));
    list.AddOrReplace(NewInfo("css"));
    ZuvExtensionInfo* txt = list.GetInfo(1);
    txt->SetKanjiCode(KanjiCode::JIS);
    // Passing back the very pointer already held keeps it in place and does not add a second
    // entry: GetInfo(1) is still the same object, with its change.
    list.AddOrReplace(txt);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetInfo(1), txt);
    EXPECT_EQ(list.GetInfo(1)->GetKanjiCode(), KanjiCode::JIS);
}

TEST(ZuvExtensionListTest, LooksUpTheFirstEntryForTheNormalisedExtension) {
    ZuvExtensionList list;
    // AddItem appends without sorting or merging. "TXT" is stored as "txt" at index 2, after the
    // first "txt".
    for (const char* extension : {"txt", "css", "TXT", ""}) {
        list.AddItem(NewInfo(extension));
    }
    EXPECT_EQ(list.IndexOfExtension(".Txt"), 0);
    EXPECT_EQ(list.IndexOfExtension("CSS"), 1);
    // "." normalises to "", which matches the empty entry at index 3.
    EXPECT_EQ(list.IndexOfExtension("."), 3);
    EXPECT_EQ(list.IndexOfExtension("html"), -1);
    // IndexOfInfo finds entries by extension, not by pointer: the second "txt" gives the index of
    // the first.
    EXPECT_EQ(list.IndexOfInfo(list.GetInfo(2)), 0);
    EXPECT_THROW(list.GetInfo(4), EListError);
    EXPECT_THROW(list.GetInfo(-1), EListError);
}

// --- Registry layout ---

TEST(ZuvExtensionListTest, IsStoredAsCountAndNumberedKeysUnderTheApplicationKey) {
    zuvtest::ScopedConfigHome home;
    BryRegistry app;
    ASSERT_TRUE(app.OpenKeyPath(kAppKey));
    {
        ZuvExtensionList list;
        list.AddOrReplace(NewInfo("txt", KanjiCode::SJIS, NewlineType::CR_LF));
        list.AddOrReplace(NewInfo("html", KanjiCode::JIS, NewlineType::LF));
        // Items are written in list order, which is sorted, so html becomes Extension_0 even
        // though txt was added first.
        list.SaveToRegistry("Extension", &app);
    }
    EXPECT_THAT(Hive(home), HasSubstr("[HKEY_CURRENT_USER\\Software\\BRyApp\\ZuvEditorChan]\n"
                                      "\"Count\"=dword:00000002\n"
                                      "\n[HKEY_CURRENT_USER\\Software\\BRyApp\\ZuvEditorChan"
                                      "\\Extension_0]\n"
                                      "\"Extension\"=\"html\"\n"
                                      "\"KanjiCode\"=\"JIS\"\n"
                                      "\"NewlineType\"=\"LF\"\n"
                                      "\n[HKEY_CURRENT_USER\\Software\\BRyApp\\ZuvEditorChan"
                                      "\\Extension_1]\n"
                                      "\"Extension\"=\"txt\"\n"
                                      "\"KanjiCode\"=\"SJIS\"\n"
                                      "\"NewlineType\"=\"CR LF\"\n"));

    // A shorter save over a longer one: Count drops to 1, the stale Extension_1 is removed, and
    // the prefix alone never becomes a key. The false passed to OpenKey only opens an existing
    // key.
    ZuvExtensionList list;
    list.AddOrReplace(NewInfo("txt", KanjiCode::SJIS, NewlineType::CR_LF));
    list.SaveToRegistry("Extension", &app);
    EXPECT_EQ(app.ReadInteger("Count"), 1);
    EXPECT_EQ(BryRegistry(&app, "Extension_0").ReadString("Extension"), "txt");
    EXPECT_FALSE(TRegistry().OpenKey(std::string(kAppKey) + "\\Extension_1", false));
    EXPECT_FALSE(TRegistry().OpenKey(std::string(kAppKey) + "\\Extension", false));
}

// --- ZuvExtensionManager ---

TEST(ZuvExtensionManagerTest, AnEmptyRegistryGivesNoSettings) {
    zuvtest::ScopedConfigHome home;
    // Constructing the manager loads at once, which opens, and so creates, the application key.
    ZuvExtensionManager manager;
    for (const char* extension : {".txt", "", "."}) {
        EXPECT_EQ(manager.FindByExtension(extension), nullptr) << extension;
    }
    EXPECT_TRUE(TRegistry().OpenKey(kAppKey, false)); // opening creates the key
}

TEST(ZuvExtensionManagerTest, FindsTheSettingWhateverTheSpellingOfTheExtension) {
    zuvtest::ScopedConfigHome home;
    // The stored spellings are raw. Each loads normalised, and the code names load without regard
    // to case.
    StoreSettings({{"TXT", "sjis", "cr lf"}, {"gz", "EUC", "LF"}, {"", "JIS", "CR"}});
    ZuvExtensionManager manager;
    // ExtractFileExt gives only the last suffix, so a.tar.gz is found as gz. A name without an
    // extension gives "", which finds the entry saved for the empty extension.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {".TXT", "txt"}, {".txt", "txt"},
        {"txt", "txt"},  {ExtractFileExt("a.tar.gz"), "gz"},
        {"", ""},        {ExtractFileExt("README"), ""},
    };
    for (const auto& [extension, found] : cases) {
        const ZuvExtensionInfo* info = manager.FindByExtension(extension);
        ASSERT_NE(info, nullptr) << extension;
        EXPECT_EQ(info->GetExtension(), found) << extension;
    }
    EXPECT_EQ(manager.FindByExtension(".tar"), nullptr);
    EXPECT_EQ(manager.FindByExtension(".txt")->GetKanjiCode(), KanjiCode::SJIS);
    EXPECT_EQ(manager.FindByExtension(".txt")->GetNewlineType(), NewlineType::CR_LF);
}

TEST(ZuvExtensionManagerTest, WithDuplicatesTheLowerKeyNumberWins) {
    zuvtest::ScopedConfigHome home;
    // Extension_1 and Extension_2 both normalise to txt. The one loaded first, JIS, is kept and
    // the later one is dropped.
    StoreSettings({{"css", "SJIS", "LF"}, {".Txt", "JIS", "LF"}, {"txt", "EUC", "CR"}});
    ZuvExtensionManager manager;
    EXPECT_EQ(manager.FindByExtension(".TXT")->GetKanjiCode(), KanjiCode::JIS);
}

TEST(ZuvExtensionManagerTest, ASettingThatFailsToLoadIsSkipped) {
    zuvtest::ScopedConfigHome home;
    StoreSettings({{"css", "SJIS", "LF"}, {"htm", "JIS", "LF"}, {"txt", "EUC", "CR"}});
    BryRegistry item;
    ASSERT_TRUE(item.OpenKeyPath(std::string(kAppKey) + "\\Extension_1"));
    // An integer where a name is expected makes only this item's load throw. The manager drops
    // that item and still loads Extension_2 after it.
    item.WriteInteger("KanjiCode", 2);
    ZuvExtensionManager manager;
    EXPECT_EQ(manager.FindByExtension(".htm"), nullptr);
    EXPECT_NE(manager.FindByExtension(".css"), nullptr);
    EXPECT_EQ(manager.FindByExtension(".txt")->GetKanjiCode(), KanjiCode::EUC);
}

// The dialog is the manager's seam: it sees the stored list, and only what it confirms
// replaces the list and is saved.
TEST(ZuvExtensionManagerTest, EditSettingsKeepsWhatTheDialogConfirms) {
    zuvtest::ScopedConfigHome home;
    StoreSettings({{"txt", "SJIS", "CRLF"}});
    std::vector<std::string> seen;
    // Stands in for the dialog: it receives the stored list and returns the confirmed list, or
    // nullptr when cancelled.
    const auto addHtml = [&](const ZuvExtensionList& stored) {
        seen.push_back(stored.GetInfo(0)->GetExtension());
        auto confirmed = std::make_unique<ZuvExtensionList>();
        auto* html = new ZuvExtensionInfo;
        html->SetExtension("html");
        html->SetKanjiCode(KanjiCode::EUC);
        html->SetNewlineType(NewlineType::LF);
        confirmed->AddOrReplace(html);
        return confirmed;
    };
    ZuvExtensionManager manager(addHtml);
    ASSERT_TRUE(manager.EditSettings());
    EXPECT_EQ(seen, std::vector<std::string>{"txt"});
    // The confirmed list has already replaced the one in memory, so txt is gone, but nothing is
    // written until SaveSettings.
    EXPECT_EQ(manager.FindByExtension(".txt"), nullptr);
    manager.SaveSettings();
    // A fresh manager reloads from the hive, which proves that the save happened.
    EXPECT_EQ(ZuvExtensionManager().FindByExtension(".html")->GetKanjiCode(), KanjiCode::EUC);
}

TEST(ZuvExtensionManagerTest, EditSettingsCancelledOrWithoutADialogChangesNothing) {
    zuvtest::ScopedConfigHome home;
    StoreSettings({{"txt", "SJIS", "CRLF"}});
    // A dialog that returns nullptr counts as cancelled: EditSettings gives false and the loaded
    // entries stay.
    ZuvExtensionManager cancelled([](const ZuvExtensionList&) { return nullptr; });
    EXPECT_FALSE(cancelled.EditSettings());
    EXPECT_NE(cancelled.FindByExtension(".txt"), nullptr);
    // The default constructor has no dialog, so EditSettings can only give false.
    EXPECT_FALSE(ZuvExtensionManager().EditSettings());
}

TEST(ZuvExtensionManagerTest, SaveWritesBackCanonicalNames) {
    zuvtest::ScopedConfigHome home;
    // "CRLF" is not a name that loads, so it reads as UNKNOWN and is saved as "UNKNOWN". "C" is
    // saved lowered, and sorting puts c before h.
    StoreSettings({{"C", "sjis", "CRLF"}, {"h", "Euc", "lf"}});
    ZuvExtensionManager().SaveSettings();
    BryRegistry app;
    ASSERT_TRUE(app.OpenKeyPath(kAppKey));
    EXPECT_EQ(app.ReadInteger("Count"), 2);
    const std::vector<std::vector<std::string>> expected = {{"c", "SJIS", "UNKNOWN"},
                                                            {"h", "EUC", "LF"}};
    for (int i = 0; i < 2; ++i) {
        BryRegistry item(&app, "Extension_" + std::to_string(i));
        EXPECT_THAT(
            (std::vector<std::string>{item.ReadString("Extension"), item.ReadString("KanjiCode"),
                                      item.ReadString("NewlineType")}),
            ElementsAreArray(expected[static_cast<size_t>(i)]));
    }
}

TEST(ZuvExtensionManagerTest, SharesTheApplicationKeyWithTheWindowSettings) {
    zuvtest::ScopedConfigHome home;
    BryRegistry view;
    // This spelling of the key differs in case from kAppKey. It is opened first, so its spelling
    // is the one the hive keeps.
    ASSERT_TRUE(view.OpenKeyPath("Software\\BryApp\\ZuvEditorChan\\View"));
    view.WriteInteger("Width", 524);
    StoreSettings({{"txt", "SJIS", "CR LF"}});
    ZuvExtensionManager().SaveSettings();
    const std::string hive = Hive(home);
    EXPECT_THAT(hive, HasSubstr("[HKEY_CURRENT_USER\\Software\\BryApp\\ZuvEditorChan]\n"
                                "\"Count\"=dword:00000001\n"));
    EXPECT_THAT(hive, HasSubstr("[HKEY_CURRENT_USER\\Software\\BryApp\\ZuvEditorChan\\View]\n"
                                "\"Width\"=dword:0000020c\n"));
    // The settings stored under the other spelling land in the same key, so key names match
    // without regard to case. Width 524 appears as dword 0000020c.
    EXPECT_THAT(hive, Not(HasSubstr("BRyApp")));
    EXPECT_NE(ZuvExtensionManager().FindByExtension(".txt"), nullptr);
}

TEST(ZuvExtensionManagerTest, AnUnusableRegistryGivesNoSettingsAndNoErrors) {
    zuvtest::ScopedConfigHome home;
    // A plain file where the hive's folder would be, so that neither loading nor saving can use
    // the hive.
    zuvtest::WriteBytes((home.Path() / "zuvedit").string(), "not a folder");
    ZuvExtensionManager manager;
    EXPECT_EQ(manager.FindByExtension(".txt"), nullptr);
    EXPECT_NO_THROW(manager.SaveSettings());
}

TEST(ZuvExtensionManagerTest, AHugeStoredCountLoadsOnlyTheStoredSettings) {
    zuvtest::ScopedConfigHome home;
    StoreSettings({{"css", "SJIS", "LF"}, {"txt", "EUC", "CR"}});
    BryRegistry app;
    ASSERT_TRUE(app.OpenKeyPath(kAppKey));
    // Count claims far more items than exist. Loading stops short of the missing keys, and Hive is
    // compared afterwards to show that loading creates none of them.
    app.WriteInteger("Count", 2147483647);
    const std::string before = Hive(home);
    ZuvExtensionManager manager;
    EXPECT_NE(manager.FindByExtension(".css"), nullptr);
    EXPECT_NE(manager.FindByExtension(".txt"), nullptr);
    EXPECT_EQ(manager.FindByExtension(""), nullptr);
    EXPECT_EQ(Hive(home), before);
}

// --- A save stopped at any moment ---

struct StoppedSaveCase {
    // The case's name, used by PrintTo and CaseName to name the test.
    const char* name;
    std::vector<Stored> saved;  // what the manager loaded and saves
    std::vector<Stored> before; // what the hive holds when it saves
    // Whether the calls fail from the nth onward or only at the nth.
    zuvtest::StopAtCall::Mode mode;
};

void PrintTo(const StoppedSaveCase& c, std::ostream* os) {
    *os << c.name;
}

class StoppedSettingsSaveTest : public ::testing::TestWithParam<StoppedSaveCase> {
protected:
    // The hive after the manager's save, with the system calls failing from or at the nth
    // (none for 0); sets reached to whether the nth call came.
    std::string SaveStoppedAt(int n, bool& reached) {
        const StoppedSaveCase& c = GetParam();
        // A fresh config home on each call, so every stopped save starts from the same hive.
        const zuvtest::ScopedConfigHome home;
        StoreSettings(c.saved);
        ZuvExtensionManager manager;
        // The manager has already loaded saved. The hive is then rewritten to hold only before, so
        // a save has a different list to replace.
        StoreOver(c.before);
        before = Hive(home);
        // n of 0 maps to INT_MAX, a call the save never reaches, so the save runs in full.
        zuvtest::StopAtCall stop(n == 0 ? INT_MAX : n, c.mode);
        {
            // The fault scope closes before the hive is read back, so reading it is never failed.
            const ScopedSystemCallFaults faults(stop);
            manager.SaveSettings();
        }
        reached = stop.Reached();
        return Hive(home);
    }

    // Stores the settings as the only ones.
    static void StoreOver(const std::vector<Stored>& settings) {
        TRegistry().DeleteKey(kAppKey);
        StoreSettings(settings);
    }

    std::string before;
};

TEST_P(StoppedSettingsSaveTest, LeavesTheOldListOrTheNewOne) {
    bool reached = false;
    // The full save gives the expected result. It must differ from before, or the check below
    // could not tell the two states apart.
    const std::string saved = SaveStoppedAt(0, reached);
    ASSERT_NE(saved, before);
    // Stops the save at each of its calls in turn. Once n passes the number of calls the save
    // makes, reached stays false and the loop ends.
    for (int n = 1;; ++n) {
        const std::string hive = SaveStoppedAt(n, reached);
        EXPECT_TRUE(hive == before || hive == saved) << "stopped at call " << n << ":\n" << hive;
        // When the nth call never came, nothing was stopped, so the save must have finished.
        if (!reached) {
            EXPECT_EQ(hive, saved);
            break;
        }
    }
}

// The cases cover a longer list saved over a shorter one, so stale keys remain to be removed; the
// reverse; a save over an empty hive; and one failed call followed by calls that succeed.
const std::vector<Stored> kFive = {{"txt", "SJIS", "CR LF"},
                                   {"css", "JIS", "LF"},
                                   {"htm", "EUC", "CR"},
                                   {"c", "SJIS", "LF"},
                                   {"md", "JIS", "CR LF"}};
const std::vector<Stored> kTwo = {{"html", "EUC", "LF"}, {"txt", "JIS", "CR"}};

// CaseName turns each case's name into the generated test's name.
INSTANTIATE_TEST_SUITE_P(
    Lists, StoppedSettingsSaveTest,
    ::testing::Values(
        StoppedSaveCase{"MoreOverFewer", kFive, kTwo, zuvtest::StopAtCall::Mode::kFromThenOn},
        StoppedSaveCase{"FewerOverMore", kTwo, kFive, zuvtest::StopAtCall::Mode::kFromThenOn},
        StoppedSaveCase{"OverNothing", kFive, {}, zuvtest::StopAtCall::Mode::kFromThenOn},
        StoppedSaveCase{"OneFailedCall", kFive, kTwo, zuvtest::StopAtCall::Mode::kOnlyThatOne}),
    zuvtest::CaseName());

} // namespace
