/*
 * Tests the extension settings dialog through ZuvExtensionManager::EditSettings. Settings are
 * first written into the registry as raw strings. A handler queued with driver.When<Form> then
 * runs steps on the modal form while it is open and ends it with OK, Cancel or its close box.
 * Checks cover the rows, the edit field, the checked radio buttons, the manager's list afterwards
 * and the registry or its file. Each handler must be queued before EditSettings is called, because
 * EditSettings does not return until the form is gone. A last suite builds two managers on the
 * same stored settings and runs and saves each one in turn.
 */
#include "ui/ExtensionSettingsDialog.h"
#include "settings/ZuvExtensionManager.h"
#include "tests/support/CaseName.h"
#include "ui/TZuvExtensionMaintenanceForm.h"

#include "platform/TRegistry.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Form = TZuvExtensionMaintenanceForm;
using Step = std::function<void(Form*)>;

// One registry entry, written exactly as given. Spellings such as "sjis", "UNKNOWN" or "CRLF"
// therefore test how loading reads them: "sjis" shows as SJIS, and "CRLF" shows as UNKNOWN.
struct Stored {
    const char* extension;
    const char* kanjiCode;
    const char* newlineType;
};

// Each entry lives in the subkey Extension_<i> under this key, and Count under the key itself
// gives how many there are.
const char kAppKey[] = "\\Software\\BRyApp\\ZuvEditorChan";

// Writes Extension_0 to Extension_<n-1> and then Count. An empty vector writes only Count = 0. A
// failed ASSERT here returns from Store only, so the calling test goes on with partial data.
void Store(const std::vector<Stored>& settings) {
    for (std::size_t i = 0; i < settings.size(); ++i) {
        TRegistry item;
        ASSERT_TRUE(item.OpenKey(std::string(kAppKey) + "\\Extension_" + std::to_string(i), true));
        item.WriteString("Extension", settings[i].extension);
        item.WriteString("KanjiCode", settings[i].kanjiCode);
        item.WriteString("NewlineType", settings[i].newlineType);
    }
    TRegistry app;
    ASSERT_TRUE(app.OpenKey(kAppKey, true));
    app.WriteInteger("Count", static_cast<int>(settings.size()));
}

// "extension|kanji code|newline type" per row, top to bottom.
std::vector<std::string> Rows(const Form* form) {
    std::vector<std::string> rows;
    for (int i = 0; i < form->ExtensionListView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = form->ExtensionListView->topLevelItem(i);
        // The columns joined in order extension, kanji code, newline type, so a whole list
        // compares in one EXPECT_EQ.
        rows.push_back((row->text(0) + "|" + row->text(1) + "|" + row->text(2)).toStdString());
    }
    return rows;
}

// Gives the radio button of a kanji code. Any value other than the four with a button gives
// nullptr, so callers pass only those four.
QRadioButton* CodeButton(const Form* form, KanjiCode code) {
    switch (code) {
    case KanjiCode::SJIS:
        return form->ExtensionSJISButton;
    case KanjiCode::JIS:
        return form->ExtensionJISButton;
    case KanjiCode::EUC:
        return form->ExtensionEUCButton;
    case KanjiCode::UTF8:
        return form->ExtensionUTF8Button;
    default:
        return nullptr;
    }
}

// Gives the radio button of a newline type. Any value other than the three with a button gives
// nullptr.
QRadioButton* TypeButton(const Form* form, NewlineType type) {
    switch (type) {
    case NewlineType::CR_LF:
        return form->ExtensionCRLFButton;
    case NewlineType::CR:
        return form->ExtensionCRButton;
    case NewlineType::LF:
        return form->ExtensionLFButton;
    default:
        return nullptr;
    }
}

void ExpectChecked(const Form* form, KanjiCode code, NewlineType type) {
    EXPECT_TRUE(CodeButton(form, code)->isChecked());
    EXPECT_TRUE(TypeButton(form, type)->isChecked());
}

// The Step captures by value, so it can sit in a case table and run later on whatever form the
// driver hands in. click() goes through the button's signals as a user's click does.
Step Choose(KanjiCode code, NewlineType type) {
    return [=](Form* form) {
        CodeButton(form, code)->click();
        TypeButton(form, type)->click();
    };
}

// The buttons are clicked before the text is set and Set is pressed, so the row takes these
// buttons. For example, Set(".HTML", JIS, LF) into an empty list gives "html|JIS|LF". It also
// empties the field and resets the buttons to SJIS and CR LF.
Step Set(const char* text, KanjiCode code, NewlineType type) {
    return [=](Form* form) {
        Choose(code, type)(form);
        form->ExtensionEdit->setText(QString::fromUtf8(text));
        form->ExtensionSetButton->click();
    };
}

// The buttons are left as they are. The cases show that a miss keeps the text and the buttons,
// while a hit empties the field and resets both buttons.
Step Delete(const char* text) {
    return [=](Form* form) {
        form->ExtensionEdit->setText(QString::fromUtf8(text));
        form->ExtensionDeleteButton->click();
    };
}

// Sends a real mouse click at the centre of the row's rectangle on the viewport, so the form's own
// handling of a clicked row runs. The row must be visible in the shown form.
Step ClickRow(int index) {
    return [=](Form* form) {
        QTreeWidget* view = form->ExtensionListView;
        const QRect rect = view->visualItemRect(view->topLevelItem(index));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    };
}

class ExtensionSettingsDialogTest : public ::testing::Test {
protected:
    // Runs EditSettings over the stored settings: steps, then OK or CANCEL.
    bool Edit(const std::vector<Step>& steps, const Step& end) {
        // The handler runs all the steps and then the ending step while EditSettings blocks on the
        // form.
        driver.When<Form>([&](Form* form) {
            for (const Step& step : steps) {
                step(form);
            }
            end(form);
        });
        // Returns what EditSettings gives: true after OK and false after Cancel or the close box,
        // as the tests expect.
        return manager.EditSettings();
    }
    static void Ok(Form* form) { form->ExtensionOKButton->click(); }
    static void Cancel(Form* form) { form->ExtensionCancelButton->click(); }

    // The raw file behind TRegistry in the config home. Comparing its bytes before and after shows
    // whether anything was written.
    std::string Hive() const {
        return zuvtest::ReadBytes((home.Path() / "zuvedit" / "user.reg").string());
    }

    // Members are built in declaration order, so the config home exists before the driver and the
    // manager and outlives them.
    zuvtest::ScopedConfigHome home;
    zuvtest::ModalDriver driver;
    ZuvExtensionManager manager{RunExtensionSettingsDialog};
};

// One dialog run: what is stored, the steps taken, and the rows, edit text and checked buttons
// expected while the form is still open.
struct RowsCase {
    const char* name;
    std::vector<Stored> stored;
    std::vector<Step> steps;
    std::vector<std::string> rows;
    const char* edit; // the edit field afterwards
    KanjiCode checkedCode;
    NewlineType checkedType;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const RowsCase& c, std::ostream* os) {
    *os << c.name;
}

class ExtensionSettingsRowsTest : public ::testing::TestWithParam<RowsCase> {};

TEST_P(ExtensionSettingsRowsTest, StepsGiveTheseRowsAndFields) {
    const RowsCase& c = GetParam();
    // The config home and the stored settings come before the manager and the driver. All checks
    // run inside the handler while the form is open, and Cancel then makes EditSettings return
    // false.
    zuvtest::ScopedConfigHome home;
    Store(c.stored);
    ZuvExtensionManager manager{RunExtensionSettingsDialog};
    zuvtest::ModalDriver driver;
    driver.When<Form>([&](Form* form) {
        for (const Step& step : c.steps) {
            step(form);
        }
        EXPECT_EQ(Rows(form), c.rows);
        EXPECT_EQ(form->ExtensionEdit->text(), QString::fromUtf8(c.edit));
        ExpectChecked(form, c.checkedCode, c.checkedType);
        form->ExtensionCancelButton->click();
    });
    EXPECT_FALSE(manager.EditSettings());
}

using KanjiCode::EUC, KanjiCode::JIS, KanjiCode::SJIS, KanjiCode::UTF8;
using NewlineType::CR, NewlineType::CR_LF, NewlineType::LF;

// Holds a duplicate "txt", a lower-case "sjis", an UNKNOWN kanji code and an unreadable newline
// "CRLF". The cases show that these rows keep registry order and duplicates until a change, and
// that any Set rebuilds the list sorted with the later duplicate winning.
const std::vector<Stored> kRegistryOrder = {{"txt", "sjis", "CR LF"},
                                            {"css", "JIS", "LF"},
                                            {"txt", "EUC", "CR"},
                                            {"md", "UNKNOWN", "CRLF"}};

// For example, SetSorts adds css, txt and htm in that order and sees css, htm, txt.
// SetOfNothingOrDots adds no row for "", "." or "..." and keeps the text and the chosen buttons.
// Blanks are kept as a row "  ".
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtensionSettingsRowsTest,
    ::testing::Values(
        RowsCase{"SetIntoEmpty", {}, {Set(".HTML", JIS, LF)}, {"html|JIS|LF"}, "", SJIS, CR_LF},
        RowsCase{"SetReplacesItsExtension",
                 {},
                 {Set("txt", SJIS, CR_LF), Set("TXT", EUC, CR)},
                 {"txt|EUC|CR"},
                 "",
                 SJIS,
                 CR_LF},
        RowsCase{"SetSorts",
                 {},
                 {Set("css", SJIS, CR_LF), Set("txt", JIS, LF), Set("htm", EUC, CR)},
                 {"css|SJIS|CR LF", "htm|EUC|CR", "txt|JIS|LF"},
                 "",
                 SJIS,
                 CR_LF},
        RowsCase{"SetUtf8StoresItsName",
                 {{"txt", "utf8", "LF"}},
                 {Set("md", UTF8, CR_LF)},
                 {"md|UTF-8|CR LF", "txt|UTF-8|LF"},
                 "",
                 SJIS,
                 CR_LF},
        RowsCase{"SetOfNothingOrDotsDoesNothing",
                 {{"css", "SJIS", "CR LF"}},
                 {Set("", JIS, LF), Set(".", JIS, LF), Set("...", JIS, LF)},
                 {"css|SJIS|CR LF"},
                 "...",
                 JIS,
                 LF},
        RowsCase{
            "SetOfBlanksStoresBlanks", {}, {Set("  ", EUC, LF)}, {"  |EUC|LF"}, "", SJIS, CR_LF},
        RowsCase{"DeleteOfMissingKeepsEverything",
                 {{"css", "SJIS", "CR LF"}},
                 {Choose(EUC, CR), Delete("txt")},
                 {"css|SJIS|CR LF"},
                 "txt",
                 EUC,
                 CR},
        RowsCase{"DeleteNormalisesAndResets",
                 {{"css", "JIS", "LF"}, {"txt", "EUC", "CR"}},
                 {Choose(EUC, CR), Delete(".TXT")},
                 {"css|JIS|LF"},
                 "",
                 SJIS,
                 CR_LF},
        RowsCase{"RegistryOrderAndDuplicatesUntilAChange",
                 kRegistryOrder,
                 {Delete(""), Delete("zip")},
                 {"txt|SJIS|CR LF", "css|JIS|LF", "txt|EUC|CR", "md|UNKNOWN|UNKNOWN"},
                 "zip",
                 SJIS,
                 CR_LF},
        RowsCase{"SetRebuildsRegistryRowsSortedLastWins",
                 kRegistryOrder,
                 {Set("c", EUC, LF)},
                 {"c|EUC|LF", "css|JIS|LF", "md|UNKNOWN|UNKNOWN", "txt|EUC|CR"},
                 "",
                 SJIS,
                 CR_LF},
        RowsCase{"DeleteRemovesEveryDuplicate",
                 kRegistryOrder,
                 {Delete("txt")},
                 {"css|JIS|LF", "md|UNKNOWN|UNKNOWN"},
                 "",
                 SJIS,
                 CR_LF},
        RowsCase{"ClickCopiesTheRow",
                 {{"css", "JIS", "LF"}, {"txt", "EUC", "CR"}},
                 {ClickRow(1)},
                 {"css|JIS|LF", "txt|EUC|CR"},
                 "txt",
                 EUC,
                 CR},
        RowsCase{"ClickOnUnknownKeepsTheButtons",
                 {{"md", "UNKNOWN", "LF"}},
                 {Choose(JIS, CR), ClickRow(0)},
                 {"md|UNKNOWN|LF"},
                 "md",
                 JIS,
                 CR},
        RowsCase{
            "SetAfterUnknownStoresTheCheckedButtons",
            {{"md", "UNKNOWN", "LF"}},
            {Choose(JIS, CR), ClickRow(0), [](Form* form) { form->ExtensionSetButton->click(); }},
            {"md|JIS|CR"},
            "",
            SJIS,
            CR_LF}),
    zuvtest::CaseName());

// Checks the form's fixed layout before anything is touched: title, size, three headers each 100
// wide, no editing in place, focus on OK, and SJIS with CR LF checked.
TEST_F(ExtensionSettingsDialogTest, ShowsTheFormAsAReportList) {
    EXPECT_FALSE(Edit(
        {[](Form* form) {
            EXPECT_EQ(form->windowTitle(), QStringLiteral("Z.U.V.Editorちゃん 拡張子設定"));
            EXPECT_EQ(form->size(), QSize(385, 325));
            const QTreeWidget* view = form->ExtensionListView;
            ASSERT_EQ(view->columnCount(), 3);
            const QStringList headers = {QStringLiteral("拡張子"), QStringLiteral("漢字コード"),
                                         QStringLiteral("改行コード")};
            for (int column = 0; column < 3; ++column) {
                EXPECT_EQ(view->headerItem()->text(column), headers[column]);
                EXPECT_EQ(view->columnWidth(column), 100);
            }
            EXPECT_FALSE(view->header()->isHidden());
            EXPECT_FALSE(view->rootIsDecorated());
            EXPECT_EQ(view->editTriggers(), QAbstractItemView::NoEditTriggers);
            EXPECT_EQ(form->focusWidget(), form->ExtensionOKButton);
            ExpectChecked(form, SJIS, CR_LF);
        }},
        Cancel));
}

// Down moves the current row, and the form copies that row into the field and buttons. A lone
// Shift key also copies the selected row back over text typed into the field.
TEST_F(ExtensionSettingsDialogTest, KeyReleasesCopyTheSelectedRow) {
    Store({{"a", "SJIS", "CR LF"}, {"b", "JIS", "LF"}, {"c", "EUC", "CR"}});
    manager.LoadSettings();
    EXPECT_FALSE(Edit({ClickRow(0),
                       [](Form* form) {
                           QTest::keyClick(form->ExtensionListView, Qt::Key_Down);
                           EXPECT_EQ(form->ExtensionEdit->text(), QStringLiteral("b"));
                           ExpectChecked(form, JIS, LF);
                           QTest::keyClick(form->ExtensionListView, Qt::Key_Down);
                           EXPECT_EQ(form->ExtensionEdit->text(), QStringLiteral("c"));
                           ExpectChecked(form, EUC, CR);
                           form->ExtensionEdit->setText(QStringLiteral("typed"));
                           QTest::keyClick(form->ExtensionListView, Qt::Key_Shift);
                           EXPECT_EQ(form->ExtensionEdit->text(), QStringLiteral("c"));
                       }},
                      Cancel));
}

// Traced: after loading, the first stored "txt" (SJIS) is found. OK with no change hands back a
// sorted list without duplicates in which the later "txt" (EUC, CR) won. Saving then writes the
// three entries css, md and txt.
TEST_F(ExtensionSettingsDialogTest, OkWithoutChangesHandsOverASortedListWithoutDuplicates) {
    Store(kRegistryOrder);
    manager.LoadSettings();
    ASSERT_EQ(manager.FindByExtension(".txt")->GetKanjiCode(), SJIS) << "first stored wins";
    EXPECT_TRUE(Edit({}, Ok));
    const ZuvExtensionInfo* txt = manager.FindByExtension(".txt");
    ASSERT_NE(txt, nullptr);
    EXPECT_EQ(txt->GetKanjiCode(), EUC) << "the later row replaced the earlier one";
    EXPECT_EQ(txt->GetNewlineType(), CR);
    ASSERT_NE(manager.FindByExtension(".md"), nullptr);
    EXPECT_EQ(manager.FindByExtension(".md")->GetKanjiCode(), KanjiCode::UNKNOWN);

    manager.SaveSettings();
    TRegistry app;
    ASSERT_TRUE(app.OpenKey(kAppKey, false));
    EXPECT_EQ(app.ReadInteger("Count"), 3);
}

// Text typed into the field without pressing Set is not taken by OK.
TEST_F(ExtensionSettingsDialogTest, OkTakesTheRowsButNotUnsetText) {
    EXPECT_TRUE(Edit({Set("htm", JIS, LF),
                      [](Form* form) { form->ExtensionEdit->setText(QStringLiteral("md")); }},
                     Ok));
    ASSERT_NE(manager.FindByExtension(".htm"), nullptr);
    EXPECT_EQ(manager.FindByExtension(".htm")->GetNewlineType(), LF);
    EXPECT_EQ(manager.FindByExtension(".md"), nullptr);
}

// Return in the field neither closes the form nor stands for OK. Return on the focused Set button
// presses it, which adds md.
TEST_F(ExtensionSettingsDialogTest, EnterInTheEditFieldDoesNotEndTheDialog) {
    EXPECT_TRUE(Edit({[](Form* form) {
                         form->ExtensionEdit->setFocus();
                         form->ExtensionEdit->setText(QStringLiteral("md"));
                         QTest::keyClick(form->ExtensionEdit, Qt::Key_Return);
                         EXPECT_TRUE(form->isVisible());
                         form->ExtensionSetButton->setFocus();
                         QTest::keyClick(form->ExtensionSetButton, Qt::Key_Return);
                         EXPECT_TRUE(form->isVisible());
                     }},
                     Ok));
    EXPECT_NE(manager.FindByExtension(".md"), nullptr) << "Enter on Set pressed it";
}

// topLevelWidgets also lists hidden widgets, so no Form there means the form is gone and not only
// hidden.
TEST_F(ExtensionSettingsDialogTest, TheFormIsGoneAfterwards) {
    EXPECT_FALSE(Edit({}, Cancel));
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        EXPECT_EQ(dynamic_cast<Form*>(widget), nullptr);
    }
}

// The bool parameter chooses the way out: true closes the form through close(), false clicks
// Cancel.
class ExtensionSettingsLeaveTest : public ExtensionSettingsDialogTest,
                                   public ::testing::WithParamInterface<bool> {};

// Three changes followed by leaving keep the manager's list as loaded and the registry file byte
// for byte as before.
TEST_P(ExtensionSettingsLeaveTest, CancelAndCloseBoxLeaveListAndRegistry) {
    Store({{"txt", "SJIS", "CR LF"}});
    manager.LoadSettings();
    const std::string hive = Hive();
    const bool closeBox = GetParam();
    EXPECT_FALSE(Edit({Set("css", JIS, LF), Delete("txt"), Set("md", EUC, CR)},
                      closeBox ? Step([](Form* form) { form->close(); }) : Step(Cancel)));
    EXPECT_NE(manager.FindByExtension(".txt"), nullptr);
    EXPECT_EQ(manager.FindByExtension(".css"), nullptr);
    EXPECT_EQ(manager.FindByExtension(".md"), nullptr);
    EXPECT_EQ(Hive(), hive);
}

INSTANTIATE_TEST_SUITE_P(Ways, ExtensionSettingsLeaveTest, ::testing::Values(false, true),
                         [](const auto& testCase) {
                             return testCase.param ? "CloseBox" : "Cancel";
                         });

// Two editors on the same settings, both dialogs opened before either is confirmed: A's OK
// is saved first, then B's.
struct TwoEditorsCase {
    // Two runs on the same stored settings: first and second are the steps of each dialog, and
    // settings is the registry content expected at the end.
    const char* name;
    std::vector<Stored> stored;
    std::vector<Step> first;
    std::vector<Step> second;
    std::vector<std::string> settings; // "extension|kanji code|newline type", as stored after
};

void PrintTo(const TwoEditorsCase& c, std::ostream* os) {
    *os << c.name;
}

class ExtensionSettingsTwoEditorsTest : public ::testing::TestWithParam<TwoEditorsCase> {
protected:
    // The dialog's run on a manager: the steps, OK, and the save that follows OK.
    void Confirm(ZuvExtensionManager& manager, const std::vector<Step>& steps) {
        driver.When<Form>([&](Form* form) {
            for (const Step& step : steps) {
                step(form);
            }
            form->ExtensionOKButton->click();
        });
        ASSERT_TRUE(manager.EditSettings());
        manager.SaveSettings();
    }

    zuvtest::ScopedConfigHome home;
    zuvtest::ModalDriver driver;
};

// Reads the Count entries back as "extension|kanji code|newline type". It uses EXPECT because
// gtest's ASSERT macros only work in functions returning void.
std::vector<std::string> StoredSettings() {
    TRegistry app;
    EXPECT_TRUE(app.OpenKey(kAppKey, false));
    std::vector<std::string> settings;
    for (int i = 0; i < app.ReadInteger("Count"); ++i) {
        TRegistry item;
        EXPECT_TRUE(item.OpenKey(std::string(kAppKey) + "\\Extension_" + std::to_string(i), false));
        settings.push_back(item.ReadString("Extension") + "|" + item.ReadString("KanjiCode") + "|" +
                           item.ReadString("NewlineType"));
    }
    return settings;
}

// Both managers are built before either dialog runs. The first saves and then the second saves.
// The cases show that the second save merges per extension: in AnUntouchedEntryDoesNotUndoAChange
// the first sets txt to JIS LF and the second sets css to EUC CR, and both changes remain.
TEST_P(ExtensionSettingsTwoEditorsTest, BothKeepTheirChangesAndTheLaterOkWinsPerExtension) {
    const TwoEditorsCase& c = GetParam();
    Store(c.stored);
    ZuvExtensionManager first(RunExtensionSettingsDialog);
    ZuvExtensionManager second(RunExtensionSettingsDialog);
    Confirm(first, c.first);
    Confirm(second, c.second);
    EXPECT_EQ(StoredSettings(), c.settings);
}

// For example, in DeleteAfterAChangeOfTheSameExtension the first sets txt and adds md, and the
// second deletes txt. What remains is css and md.
INSTANTIATE_TEST_SUITE_P(
    Interleaved, ExtensionSettingsTwoEditorsTest,
    ::testing::Values(TwoEditorsCase{"AddsOfDifferentExtensions",
                                     {},
                                     {Set("txt", SJIS, CR_LF)},
                                     {Set("html", JIS, LF)},
                                     {"html|JIS|LF", "txt|SJIS|CR LF"}},
                      TwoEditorsCase{"ChangesOfTheSameExtension",
                                     {{"txt", "SJIS", "CR LF"}},
                                     {Set("txt", JIS, LF)},
                                     {Set("txt", EUC, CR)},
                                     {"txt|EUC|CR"}},
                      TwoEditorsCase{"AnUntouchedEntryDoesNotUndoAChange",
                                     {{"css", "SJIS", "CR LF"}, {"txt", "SJIS", "CR LF"}},
                                     {Set("txt", JIS, LF)},
                                     {Set("css", EUC, CR)},
                                     {"css|EUC|CR", "txt|JIS|LF"}},
                      TwoEditorsCase{"DeleteBesideAnAdd",
                                     {{"css", "SJIS", "CR LF"}, {"txt", "SJIS", "CR LF"}},
                                     {Delete("txt")},
                                     {Set("html", JIS, LF)},
                                     {"css|SJIS|CR LF", "html|JIS|LF"}},
                      TwoEditorsCase{"ChangeAfterADeleteOfTheSameExtension",
                                     {{"txt", "SJIS", "CR LF"}},
                                     {Delete("txt")},
                                     {Set("txt", EUC, LF)},
                                     {"txt|EUC|LF"}},
                      TwoEditorsCase{"DeleteAfterAChangeOfTheSameExtension",
                                     {{"css", "JIS", "LF"}, {"txt", "SJIS", "CR LF"}},
                                     {Set("txt", EUC, LF), Set("md", JIS, CR)},
                                     {Delete("txt")},
                                     {"css|JIS|LF", "md|JIS|CR"}},
                      TwoEditorsCase{"BothDeleteTheSameOne",
                                     {{"css", "JIS", "LF"}, {"txt", "SJIS", "CR LF"}},
                                     {Delete("txt")},
                                     {Delete("txt"), Set("c", SJIS, LF)},
                                     {"c|SJIS|LF", "css|JIS|LF"}},
                      TwoEditorsCase{
                          "StoredDuplicatesAreMergedLastWins",
                          {{"txt", "SJIS", "CR LF"}, {"css", "JIS", "LF"}, {"txt", "EUC", "CR"}},
                          {Set("md", JIS, LF)},
                          {},
                          {"css|JIS|LF", "md|JIS|LF", "txt|EUC|CR"}}),
    zuvtest::CaseName());

} // namespace
