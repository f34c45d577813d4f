/*
 * Tests the code confirmation dialog, a TZuvExtensionSelectForm that ZuvExtensionSelector shows
 * modally through ExecuteForOpen or ExecuteForSave. Presets come from SetKanjiCode and
 * SetNewlineType. A ModalDriver callback acts on the open form: it clicks radio buttons or sends
 * keys, then ends with OK, Cancel or the close box. The test then checks the run's result and the
 * codes the selector reports, which change only when a run is confirmed. Save mode shows the
 * newline panel and Open hides it, and Enter confirms from a radio button but presses whichever
 * push button has the focus.
 */
#include "tests/support/CaseName.h"
#include "tests/support/ModalDriver.h"
#include "ui/ZuvExtensionSelector.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One notice serves both modes; the form must show it verbatim.
const AnsiString kSaveNotice = "/tmp/a.txt の\n漢字コードを指定してね。\n保存するよ。";

enum class Mode { Open, Save };
enum class Ending { Ok, Cancel, CloseBox };

// The three ways a user can end the dialog; the close box is simulated with close().
void End(TZuvExtensionSelectForm* form, Ending ending) {
    switch (ending) {
    case Ending::Ok:
        form->OkButton->click();
        break;
    case Ending::Cancel:
        form->CancelButton->click();
        break;
    case Ending::CloseBox:
        form->close();
        break;
    }
}

// Returns true only for a confirmed run. OK confirms; Cancel and the close box do not.
bool RunSelector(ZuvExtensionSelector& selector, Mode mode, const AnsiString& notice) {
    return mode == Mode::Open ? selector.ExecuteForOpen(notice) : selector.ExecuteForSave(notice);
}

// A case gives the presets set before the run, optional clicks made while the form is open, and
// how the form is ended. It then gives the expected result and the codes the selector reports
// afterwards.
struct SelectorCase {
    const char* name;
    Mode mode;
    KanjiCode presetCode;
    NewlineType presetType;
    std::function<void(TZuvExtensionSelectForm*)> choose;
    Ending ending;
    bool confirmed;
    KanjiCode code;
    NewlineType type;
};

void PrintTo(const SelectorCase& c, std::ostream* os) {
    *os << c.name;
}

class ExtensionSelectorCaseTest : public ::testing::TestWithParam<SelectorCase> {};

TEST_P(ExtensionSelectorCaseTest, ShowsThePresetsAndGivesTheConfirmedCodes) {
    const SelectorCase& c = GetParam();
    ZuvExtensionSelector selector(nullptr);
    selector.SetKanjiCode(c.presetCode);
    selector.SetNewlineType(c.presetType);
    zuvtest::ModalDriver driver;
    bool shown = false;
    driver.When<TZuvExtensionSelectForm>([&](TZuvExtensionSelectForm* form) {
        shown = true;
        // The label shows the notice unchanged, line breaks included.
        EXPECT_EQ(form->NoticeLabel->text(), QString::fromUtf8(kSaveNotice.c_str()));
        EXPECT_TRUE(form->ExtensionCodePanel->isVisible());
        // Only the newline radio panel follows the mode; its caption label stays visible even in
        // Open mode.
        EXPECT_EQ(form->ExtensionNewlinePanel->isVisible(), c.mode == Mode::Save);
        EXPECT_TRUE(form->ExtensionNewlineLabel->isVisible()) << "the label stays in both modes";
        // OK holds the focus from the start, so a bare Enter confirms.
        EXPECT_EQ(form->focusWidget(), form->OkButton);
        // The form starts from the presets, not from any earlier clicks.
        EXPECT_EQ(form->GetKanjiCode(), c.presetCode);
        EXPECT_EQ(form->GetNewlineType(), c.presetType);
        if (c.choose) {
            c.choose(form);
        }
        End(form, c.ending);
    });
    // The run's result must match whether OK ended it.
    EXPECT_EQ(RunSelector(selector, c.mode, kSaveNotice), c.confirmed);
    EXPECT_TRUE(shown);
    EXPECT_EQ(selector.GetKanjiCode(), c.code);
    EXPECT_EQ(selector.GetNewlineType(), c.type);
}

// Changes both panels, so the Cancel and close-box cases show that a choice is thrown away on both
// panels.
void ChooseEucCr(TZuvExtensionSelectForm* form) {
    form->ExtensionEUCButton->click();
    form->ExtensionCRButton->click();
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ExtensionSelectorCaseTest,
    ::testing::Values(
        SelectorCase{"SaveJisLfUnchanged", Mode::Save, KanjiCode::JIS, NewlineType::LF, nullptr,
                     Ending::Ok, true, KanjiCode::JIS, NewlineType::LF},
        SelectorCase{"SaveEucCrUnchanged", Mode::Save, KanjiCode::EUC, NewlineType::CR, nullptr,
                     Ending::Ok, true, KanjiCode::EUC, NewlineType::CR},
        SelectorCase{"SaveChosen", Mode::Save, KanjiCode::SJIS, NewlineType::CR_LF, ChooseEucCr,
                     Ending::Ok, true, KanjiCode::EUC, NewlineType::CR},
        SelectorCase{"SaveChosenUtf8", Mode::Save, KanjiCode::SJIS, NewlineType::LF,
                     [](TZuvExtensionSelectForm* f) { f->ExtensionUTF8Button->click(); },
                     Ending::Ok, true, KanjiCode::UTF8, NewlineType::LF},
        SelectorCase{"OpenUtf8Shown", Mode::Open, KanjiCode::UTF8, NewlineType::CR_LF, nullptr,
                     Ending::Ok, true, KanjiCode::UTF8, NewlineType::CR_LF},
        SelectorCase{"SaveCancelled", Mode::Save, KanjiCode::SJIS, NewlineType::CR_LF, ChooseEucCr,
                     Ending::Cancel, false, KanjiCode::SJIS, NewlineType::CR_LF},
        SelectorCase{"SaveClosed", Mode::Save, KanjiCode::SJIS, NewlineType::CR_LF, ChooseEucCr,
                     Ending::CloseBox, false, KanjiCode::SJIS, NewlineType::CR_LF},
        SelectorCase{"OpenChosen", Mode::Open, KanjiCode::EUC, NewlineType::CR_LF,
                     [](TZuvExtensionSelectForm* f) { f->ExtensionJISButton->click(); }, Ending::Ok,
                     true, KanjiCode::JIS, NewlineType::CR_LF},
        // The hidden newline panel is read back too.
        SelectorCase{"OpenKeepsHiddenNewline", Mode::Open, KanjiCode::SJIS, NewlineType::LF,
                     nullptr, Ending::Ok, true, KanjiCode::SJIS, NewlineType::LF},
        SelectorCase{"OpenClosed", Mode::Open, KanjiCode::JIS, NewlineType::CR,
                     [](TZuvExtensionSelectForm* f) { f->ExtensionEUCButton->click(); },
                     Ending::CloseBox, false, KanjiCode::JIS, NewlineType::CR}),
    zuvtest::CaseName());

// The fixture keeps one selector and one driver across several runs in a test, so state carried
// from one run to the next can be seen.
class ExtensionSelectorTest : public ::testing::Test {
protected:
    // Runs once, checks what the form shows and ends it.
    bool RunChecked(Mode mode, std::function<void(TZuvExtensionSelectForm*)> check, Ending ending) {
        driver.When<TZuvExtensionSelectForm>([=](TZuvExtensionSelectForm* form) {
            check(form);
            End(form, ending);
        });
        // The notice text does not matter in these tests.
        return RunSelector(selector, mode, "notice");
    }

    ZuvExtensionSelector selector{nullptr};
    zuvtest::ModalDriver driver;
};

// Before any preset the selector reports SJIS and CR_LF, and the form opens with exactly those two
// buttons checked.
TEST_F(ExtensionSelectorTest, StartsWithSjisAndCrLf) {
    EXPECT_EQ(selector.GetKanjiCode(), KanjiCode::SJIS);
    EXPECT_EQ(selector.GetNewlineType(), NewlineType::CR_LF);
    EXPECT_TRUE(RunChecked(
        Mode::Save,
        [](TZuvExtensionSelectForm* form) {
            EXPECT_EQ(form->windowTitle(), QStringLiteral("Z.U.V.Editorちゃん コード確認"));
            EXPECT_EQ(form->size(), QSize(348, 144));
            EXPECT_TRUE(form->ExtensionSJISButton->isChecked());
            EXPECT_TRUE(form->ExtensionCRLFButton->isChecked());
        },
        Ending::Ok));
}

// EUC and CR are clicked and then cancelled. The next run must show SJIS and CR_LF again, so the
// form reloads the presets each run instead of keeping the last clicks.
TEST_F(ExtensionSelectorTest, CancelledChoiceIsResetByTheNextRun) {
    selector.SetKanjiCode(KanjiCode::SJIS);
    selector.SetNewlineType(NewlineType::CR_LF);
    EXPECT_FALSE(RunChecked(Mode::Save, ChooseEucCr, Ending::Cancel));
    EXPECT_TRUE(RunChecked(
        Mode::Save,
        [](TZuvExtensionSelectForm* form) {
            EXPECT_TRUE(form->ExtensionSJISButton->isChecked());
            EXPECT_TRUE(form->ExtensionCRLFButton->isChecked());
        },
        Ending::Ok));
    EXPECT_EQ(selector.GetKanjiCode(), KanjiCode::SJIS);
    EXPECT_EQ(selector.GetNewlineType(), NewlineType::CR_LF);
}

// An UNKNOWN preset matches no radio button, so the form keeps the buttons checked by the previous
// confirmed run, JIS and LF. The getters echo UNKNOWN until a run is confirmed. Confirming then
// gives back what the form shows, JIS and LF.
TEST_F(ExtensionSelectorTest, UnknownPresetKeepsTheButtonsOfThePreviousRun) {
    selector.SetKanjiCode(KanjiCode::JIS);
    selector.SetNewlineType(NewlineType::LF);
    ASSERT_TRUE(RunChecked(
        Mode::Save, [](TZuvExtensionSelectForm*) {}, Ending::Ok));

    selector.SetKanjiCode(KanjiCode::UNKNOWN);
    selector.SetNewlineType(NewlineType::UNKNOWN);
    EXPECT_EQ(selector.GetKanjiCode(), KanjiCode::UNKNOWN);
    EXPECT_EQ(selector.GetNewlineType(), NewlineType::UNKNOWN);
    auto showsPrevious = [](TZuvExtensionSelectForm* form) {
        EXPECT_TRUE(form->ExtensionJISButton->isChecked());
        EXPECT_TRUE(form->ExtensionLFButton->isChecked());
    };
    EXPECT_FALSE(RunChecked(Mode::Save, showsPrevious, Ending::Cancel));
    EXPECT_EQ(selector.GetKanjiCode(), KanjiCode::UNKNOWN) << "0 until a run is confirmed";

    EXPECT_TRUE(RunChecked(Mode::Save, showsPrevious, Ending::Ok));
    EXPECT_EQ(selector.GetKanjiCode(), KanjiCode::JIS);
    EXPECT_EQ(selector.GetNewlineType(), NewlineType::LF);
}

// Save, Open, Save in turn: the newline panel's visibility is set on every run, not once.
TEST_F(ExtensionSelectorTest, ModesHideAndShowTheNewlinePanelAnew) {
    auto newlineShown = [](bool shown) {
        return [shown](TZuvExtensionSelectForm* form) {
            EXPECT_EQ(form->ExtensionNewlinePanel->isVisible(), shown);
            EXPECT_TRUE(form->ExtensionCodePanel->isVisible());
        };
    };
    EXPECT_TRUE(RunChecked(Mode::Save, newlineShown(true), Ending::Ok));
    EXPECT_TRUE(RunChecked(Mode::Open, newlineShown(false), Ending::Ok));
    EXPECT_TRUE(RunChecked(Mode::Save, newlineShown(true), Ending::Ok));
}

// Clicks each button of each panel in turn. Only the one just clicked may be checked, so the
// buttons are mutually exclusive within a panel.
TEST_F(ExtensionSelectorTest, RadioButtonsOfAPanelExcludeEachOther) {
    EXPECT_TRUE(RunChecked(
        Mode::Save,
        [](TZuvExtensionSelectForm* form) {
            const std::vector<std::vector<QRadioButton*>> panels = {
                {form->ExtensionSJISButton, form->ExtensionJISButton, form->ExtensionEUCButton,
                 form->ExtensionUTF8Button},
                {form->ExtensionCRLFButton, form->ExtensionCRButton, form->ExtensionLFButton}};
            for (const auto& panel : panels) {
                for (QRadioButton* chosen : panel) {
                    chosen->click();
                    for (const QRadioButton* button : panel) {
                        EXPECT_EQ(button->isChecked(), button == chosen);
                    }
                }
            }
            // The last buttons clicked were UTF-8 and LF, so the form and, after OK, the selector
            // report those.
            EXPECT_EQ(form->GetKanjiCode(), KanjiCode::UTF8);
            EXPECT_EQ(form->GetNewlineType(), NewlineType::LF);
        },
        Ending::Ok));
    EXPECT_EQ(selector.GetKanjiCode(), KanjiCode::UTF8);
    EXPECT_EQ(selector.GetNewlineType(), NewlineType::LF);
}

// Enter on a radio button confirms the codes as they stand, however the user got
// there: by clicking it, or with Tab and the arrow keys, passing "ううん" on the way.
enum class Path { Mouse, Keys };

// The name is built from the mode, the path and the button's caption, such as "save keys EUC".
struct EnterCase {
    std::string name;
    Mode mode;
    Path path;
    const char* button;
    friend void PrintTo(const EnterCase& c, std::ostream* os) { *os << c.name; }
};

// Finds a radio button by its visible caption, or returns null when no caption matches.
QRadioButton* RadioCaptioned(TZuvExtensionSelectForm* form, const char* caption) {
    for (QRadioButton* button : form->findChildren<QRadioButton*>()) {
        if (button->text() == QString::fromUtf8(caption)) {
            return button;
        }
    }
    return nullptr;
}

// Tab from the focused "うん" until the focus is in target's panel, where it lands on the
// checked button, then the arrow keys towards target, which check each button they reach.
void ReachByKeys(TZuvExtensionSelectForm* form, QRadioButton* target) {
    // Tabs until the focused widget shares the target's parent, that is, until it is in the
    // target's panel. The limit of ten keeps a missing panel from looping forever.
    for (int tabs = 0; tabs < 10 && form->focusWidget()->parentWidget() != target->parentWidget();
         ++tabs) {
        QTest::keyClick(form->focusWidget(), Qt::Key_Tab);
    }
    const auto* landed = qobject_cast<QRadioButton*>(form->focusWidget());
    // Tabbing into the panel must land on its checked button, not its first one.
    EXPECT_TRUE(landed != nullptr && landed->isChecked()) << "Tab landed on an unchecked button";
    // Three arrow steps are enough to cross the widest panel of four buttons. The direction comes
    // from the x positions: a target left of the focus gets Left. Each step also checks the button
    // it reaches.
    for (int steps = 0; steps < 3 && form->focusWidget() != target; ++steps) {
        const bool left = target->x() < form->focusWidget()->x();
        QTest::keyClick(form->focusWidget(), left ? Qt::Key_Left : Qt::Key_Right);
    }
}

class EnterOnRadioButtonTest : public ::testing::TestWithParam<EnterCase> {};

TEST_P(EnterOnRadioButtonTest, ConfirmsTheChosenCodes) {
    const EnterCase& c = GetParam();
    ZuvExtensionSelector selector(nullptr);
    selector.SetKanjiCode(KanjiCode::JIS);
    selector.SetNewlineType(NewlineType::LF);
    zuvtest::ModalDriver driver;
    KanjiCode shownCode = KanjiCode::UNKNOWN;
    NewlineType shownType = NewlineType::UNKNOWN;
    bool closedByEnter = false;
    driver.When<TZuvExtensionSelectForm>([&](TZuvExtensionSelectForm* form) {
        QRadioButton* target = RadioCaptioned(form, c.button);
        // The arrow keys move among radio buttons only in the active window.
        if (target == nullptr || !QTest::qWaitForWindowActive(form)) {
            ADD_FAILURE() << "no button " << c.button << " or the window never became active";
            form->close();
            return;
        }
        if (c.path == Path::Mouse) {
            // Clicking the centre both checks the button and gives it focus.
            QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        } else {
            ReachByKeys(form, target);
        }
        EXPECT_EQ(form->focusWidget(), target);
        EXPECT_TRUE(target->isChecked());
        shownCode = form->GetKanjiCode();
        shownType = form->GetNewlineType();
        // The codes are read before Enter, because the selector must report exactly what the form
        // showed.
        QTest::keyClick(form->focusWidget(), Qt::Key_Return);
        closedByEnter = !form->isVisible();
        // If Enter left the form open, Cancel ends the run, so that closedByEnter reports the
        // failure.
        if (!closedByEnter) {
            form->CancelButton->click();
        }
    });
    EXPECT_TRUE(RunSelector(selector, c.mode, kSaveNotice));
    EXPECT_TRUE(closedByEnter);
    // A code other than UNKNOWN proves that the callback reached the point of reading the form.
    EXPECT_NE(shownCode, KanjiCode::UNKNOWN);
    EXPECT_EQ(selector.GetKanjiCode(), shownCode);
    EXPECT_EQ(selector.GetNewlineType(), shownType);
}

// Builds 2 modes x 2 paths x 6 buttons, and drops the newline buttons in Open mode. That leaves 12
// save cases and 6 open cases.
std::vector<EnterCase> EnterCases() {
    std::vector<EnterCase> cases;
    for (const Mode mode : {Mode::Open, Mode::Save}) {
        for (const Path path : {Path::Mouse, Path::Keys}) {
            for (const char* button : {"SJIS", "JIS", "EUC", "CRLF", "CR", "LF"}) {
                // CRLF and CR are caught by their 'R', and LF by name.
                const bool newline = std::string(button).find('R') != std::string::npos ||
                                     std::string(button) == "LF";
                if (mode == Mode::Open && newline) {
                    continue; // the newline panel is hidden
                }
                cases.push_back({std::string(mode == Mode::Open ? "open " : "save ") +
                                     (path == Path::Mouse ? "mouse " : "keys ") + button,
                                 mode, path, button});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Radios, EnterOnRadioButtonTest, ::testing::ValuesIn(EnterCases()),
                         zuvtest::CaseName());

// Enter presses the focused button, so "ううん" only when it has the focus.
TEST(ExtensionSelectorEnterTest, PressesTheFocusedButton) {
    // With no Tab, Return presses うん and confirms. One Tab moves the focus to ううん, whose press
    // ends the run unconfirmed.
    for (const Mode mode : {Mode::Open, Mode::Save}) {
        for (const int tabs : {0, 1}) {
            ZuvExtensionSelector selector(nullptr);
            zuvtest::ModalDriver driver;
            QPushButton* pressed = nullptr;
            driver.When<TZuvExtensionSelectForm>([&](TZuvExtensionSelectForm* form) {
                EXPECT_EQ(form->focusWidget(), form->OkButton);
                for (int tab = 0; tab < tabs; ++tab) {
                    QTest::keyClick(form->focusWidget(), Qt::Key_Tab);
                }
                // The button is recorded before Return. It is reset to null if the form stays
                // open, so the ASSERT below reports that Enter ended nothing.
                pressed = qobject_cast<QPushButton*>(form->focusWidget());
                QTest::keyClick(form->focusWidget(), Qt::Key_Return);
                if (form->isVisible()) {
                    pressed = nullptr;
                    form->close();
                }
            });
            const bool confirmed = RunSelector(selector, mode, kSaveNotice);
            // ASSERT stops this test before the null pointer could be dereferenced.
            ASSERT_NE(pressed, nullptr) << "tabs " << tabs << ": Enter ended nothing";
            EXPECT_EQ(pressed->text(),
                      tabs == 0 ? QStringLiteral("うん") : QStringLiteral("ううん"));
            EXPECT_EQ(confirmed, tabs == 0);
        }
    }
}

} // namespace
