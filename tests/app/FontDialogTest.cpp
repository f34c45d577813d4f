// 表示 > フォント on the real main window: the dialog starts with the font the
// text is shown in, under a name it knows; leaving it in any way without a
// change keeps the edit control's font and what デフォルト設定 stores; every
// style can be chosen for every face; no key leaves it half-built. The edit
// control's context menu is the Edit menu. The main window speaks Japanese.
#include "GuiTestSupport.h"
#include "app/ZuvEditor.h"
#include "platform/TRegistry.h"
#include "tests/support/CaseName.h"
#include "tests/support/LineList.h"
#include "tests/support/TempDir.h"
#include "tests/ui/Captions.h"
#include "ui/ZuvView.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Reply = zuvtest::DialogScript::Reply;

// Width and Height are written under the View key, and the font's values under its Font subkey,
// which StoredFont reads back.
constexpr char kViewKey[] = "Software\\BryApp\\ZuvEditorChan\\View";
constexpr char kFontKey[] = "Software\\BryApp\\ZuvEditorChan\\View\\Font";
// The exact text of the question 表示 > デフォルト設定 asks; SaveDefaults answers Yes to it.
constexpr char kDefaultsQuestion[] = "今のウインドウサイズとフォントを\nデフォルトとして保存する？";
// The font the edit control must start with when nothing is stored.
const TFont kDesignFont{"ＭＳ ゴシック", 9};

void StoreFont(const TFont& font) {
    {
        // The block ends this registry object before the second one opens the Font key.
        TRegistry view;
        ASSERT_TRUE(view.OpenKey(kViewKey, true));
        view.WriteInteger("Width", 524);
        view.WriteInteger("Height", 560);
    }
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(kFontKey, true));
    // The value is named "Strikeout" while the field is StrikeOut; StoredFont reads the same name
    // back.
    registry.WriteBool("Italic", font.Italic);
    registry.WriteBool("Bold", font.Bold);
    registry.WriteBool("Underline", font.Underline);
    registry.WriteBool("Strikeout", font.StrikeOut);
    registry.WriteInteger("Size", font.Size);
    registry.WriteInteger("Color", static_cast<int>(font.Color));
    registry.WriteString("Name", font.Name);
}

// The font as the registry holds it; nothing when a value is missing.
std::optional<TFont> StoredFont() {
    TRegistry registry;
    // false: a missing key is not created, and nothing is returned.
    if (!registry.OpenKey(kFontKey, false)) {
        return std::nullopt;
    }
    try {
        TFont font;
        font.Italic = registry.ReadBool("Italic");
        font.Bold = registry.ReadBool("Bold");
        font.Underline = registry.ReadBool("Underline");
        font.StrikeOut = registry.ReadBool("Strikeout");
        font.Size = registry.ReadInteger("Size");
        font.Color = static_cast<TColor>(registry.ReadInteger("Color"));
        font.Name = registry.ReadString("Name");
        return font;
    } catch (const Exception&) {
        return std::nullopt;
    }
}

// A font's values, for comparing with readable failure messages.
std::string Describe(const TFont& f) {
    std::ostringstream os;
    // The colour is printed in hex without leading zeros, and each flag only when it is set:
    // ColourOfTheList gives "{ＭＳ ゴシック, 9, 0x80}". std::dec restores the base for the rest of the
    // stream.
    os << "{" << f.Name << ", " << f.Size << ", 0x" << std::hex << f.Color << std::dec
       << (f.Bold ? ", bold" : "") << (f.Italic ? ", italic" : "")
       << (f.Underline ? ", underline" : "") << (f.StrikeOut ? ", strike-out" : "") << "}";
    return os.str();
}
std::string Describe(const std::optional<TFont>& f) {
    // Lets a missing stored font be compared as text against an expected font.
    return f ? Describe(*f) : "(nothing stored)";
}

// The face Qt shows for a name: the substitute's real family for "ＭＳ ゴシック".
QString RealFamily(const char* name) {
    // Only the family is used; the size of 9 does not affect it.
    return QFontInfo(FontToQFont(TFont{name, 9})).family();
}

class FontDialogTest : public ::testing::Test {
protected:
    // Each call builds a new main window with no file lines, which starts from whatever is stored
    // at that moment; the restore test calls it a second time.
    std::unique_ptr<ZuvEditor> Start() { return std::make_unique<ZuvEditor>(TStringList()); }
    static TZuvViewForm& Form(const ZuvEditor& editor) { return *editor.View()->Form(); }

    // Runs 表示 > フォント with one step acting on the dialog.
    static std::vector<std::string> RunFontDialog(TZuvViewForm& form,
                                                  std::function<void(TZuvFontDialog*)> act) {
        zuvtest::DialogScript script;
        // Records "font" when the shown dialog is the font dialog. Any other dialog is closed and
        // recorded with its text, so a test expecting {"font"} fails.
        script.Then([act](QWidget* dialog, std::string& record) {
            auto* fontDialog = dynamic_cast<TZuvFontDialog*>(dialog);
            record = fontDialog ? "font" : "other: " + zuvtest::DialogText(dialog);
            if (!fontDialog) {
                dialog->close();
                return;
            }
            act(fontDialog);
            // A step that leaves the dialog open is recorded as " (still open)" and then rejected,
            // so the menu action still returns.
            if (fontDialog->isVisible()) {
                record += " (still open)";
                fontDialog->reject();
            }
        });
        form.MainMenu_Show_Font->trigger();
        // Read after trigger returns, once the step has run on the dialog the action showed.
        return script.Records();
    }

    static void SaveDefaults(TZuvViewForm& form) {
        zuvtest::DialogScript script;
        script.Question(kDefaultsQuestion, Reply::Yes);
        form.MainMenu_Option_Defaults->trigger();
        // Exactly one question must be asked: the save writes the current font, which StoredFont
        // then reads.
        EXPECT_EQ(script.Records(), std::vector<std::string>{"question"});
    }

    zuvtest::ScopedConfigHome configHome;
};

// What the dialog shows, as one comparable line.
std::string Showing(const TZuvFontDialog& dialog) {
    // A missing current item shows as "-". With no flags the parts read as "13 | | " followed by
    // the colour as a decimal integer.
    const QListWidgetItem* family = dialog.FamilyList->currentItem();
    const QListWidgetItem* style = dialog.StyleList->currentItem();
    return (family ? family->text().toStdString() : "-") + " | " +
           (style ? style->text().toStdString() : "-") + " | " +
           dialog.SizeEdit->text().toStdString() + " | " +
           (dialog.StrikeOutBox->isChecked() ? "strike-out " : "") +
           (dialog.UnderlineBox->isChecked() ? "underline " : "") + "| " +
           std::to_string(dialog.ColorBox->currentData().value<TColor>());
}

std::string Expected(const TFont& font) {
    // The style index is Bold * 2 + Italic: bold alone gives 2, "太字", and bold italic gives 3, "太字
    // 斜体", matching the rows the tests choose.
    static const char* const kStyles[] = {"標準", "斜体", "太字", "太字 斜体"};
    // The family goes through QFontInfo, so a substituted or uninstalled name is expected as the
    // face Qt really uses, which is what the dialog lists.
    return QFontInfo(FontToQFont(font)).family().toStdString() + " | " +
           kStyles[static_cast<int>(font.Bold) * 2 + static_cast<int>(font.Italic)] + " | " +
           std::to_string(font.Size) + " | " + (font.StrikeOut ? "strike-out " : "") +
           (font.Underline ? "underline " : "") + "| " + std::to_string(font.Color);
}

// Every control of the dialog is there and shown.
std::vector<std::string> MissingControls(const TZuvFontDialog& dialog) {
    // A control narrower or lower than 10 pixels counts as missing, as does a hidden one. Names
    // are added in the table's order.
    std::vector<std::string> missing;
    const std::pair<const char*, const QWidget*> controls[] = {
        {"family", dialog.FamilyList},       {"style", dialog.StyleList},
        {"size", dialog.SizeEdit},           {"sizes", dialog.SizeList},
        {"strike-out", dialog.StrikeOutBox}, {"underline", dialog.UnderlineBox},
        {"colour", dialog.ColorBox},         {"sample", dialog.SampleLabel},
        {"buttons", dialog.Buttons}};
    for (const auto& [name, control] : controls) {
        if (!control->isVisible() || control->width() < 10 || control->height() < 10) {
            missing.push_back(name);
        }
    }
    return missing;
}

enum class Ending { Ok, Cancel, Escape, Enter };

// Ok and Cancel click the buttons, while Escape and Enter go to whichever widget has the focus, as
// a key press by the user would.
void End(TZuvFontDialog* dialog, Ending ending) {
    switch (ending) {
    case Ending::Ok:
        dialog->Buttons->button(QDialogButtonBox::Ok)->click();
        break;
    case Ending::Cancel:
        dialog->Buttons->button(QDialogButtonBox::Cancel)->click();
        break;
    case Ending::Escape:
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
        break;
    case Ending::Enter:
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
        break;
    }
}

struct RoundTrip {
    const char* name;
    std::optional<TFont> stored; // nothing: the design font, nothing stored
};

// TFont takes name, size, colour, bold, italic, underline and strike-out in that order.
// FaceNotInstalled must keep the name "Arial" even though the dialog shows Qt's fallback face.
const RoundTrip kRoundTrips[] = {
    {"DesignFace", std::nullopt},
    {"StoredDesignFace", kDesignFont},
    {"IpaFace", TFont{"IPAPGothic", 12}},
    {"BoldItalic", TFont{"ＭＳ ゴシック", 9, clBlack, true, true}},
    {"IpaBold", TFont{"IPAGothic", 10, clBlack, true, false}},
    {"StrikeOutUnderline", TFont{"ＭＳ Ｐゴシック", 9, clBlack, false, false, true, true}},
    {"ColourOfTheList", TFont{"ＭＳ ゴシック", 9, 0x00000080}},
    {"ColourOutsideTheList", TFont{"ＭＳ ゴシック", 9, 0x00336699}},
    {"SystemColour", TFont{"ＭＳ ゴシック", 9, clWindowText}},
    {"SizeOfTheList", TFont{"ＭＳ ゴシック", 20}},
    {"SizeOutsideTheList", TFont{"ＭＳ ゴシック", 13}},
    {"FaceNotInstalled", TFont{"Arial", 11}},
    {"Everything", TFont{"ＭＳ Ｐゴシック", 15, 0x00FF0000, true, true, true, true}},
};

// 13 round trips times 4 endings give 52 cases.
class FontRoundTripTest : public FontDialogTest,
                          public ::testing::WithParamInterface<std::tuple<RoundTrip, Ending>> {};

TEST_P(FontRoundTripTest, LeavingWithoutChangesKeepsTheFontAndTheStoredValues) {
    const auto& [trip, ending] = GetParam();
    // The font is stored before Start, so the editor starts from it; without a stored font it
    // starts from the design font.
    if (trip.stored) {
        StoreFont(*trip.stored);
    }
    const TFont font = trip.stored.value_or(kDesignFont);
    const auto editor = Start();
    TZuvViewForm& form = Form(*editor);
    // A fatal check: when the start font is already wrong, nothing after it is meaningful.
    ASSERT_EQ(Describe(form.ViewEdit->Font()), Describe(font));

    std::string showing;
    std::vector<std::string> missing;
    // Showing and MissingControls are read before End, while the dialog is still open.
    const auto records = RunFontDialog(form, [&, ending = ending](TZuvFontDialog* dialog) {
        showing = Showing(*dialog);
        missing = MissingControls(*dialog);
        End(dialog, ending);
    });
    EXPECT_EQ(records, std::vector<std::string>{"font"});
    EXPECT_EQ(showing, Expected(font));
    EXPECT_EQ(missing, std::vector<std::string>{});
    EXPECT_EQ(Describe(form.ViewEdit->Font()), Describe(font));

    // Saving after leaving must store the unchanged font. For DesignFace, where nothing was stored
    // before, this is the design font.
    SaveDefaults(form);
    EXPECT_EQ(Describe(StoredFont()), Describe(font));
}

// Names the case, for example "IpaBold_Escape". kEndings is indexed by the enum's value, so its
// order must follow Ending.
std::string RoundTripName(const ::testing::TestParamInfo<std::tuple<RoundTrip, Ending>>& info) {
    static const char* const kEndings[] = {"Ok", "Cancel", "Escape", "Enter"};
    return std::string(std::get<0>(info.param).name) + "_" +
           kEndings[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Fonts, FontRoundTripTest,
                         ::testing::Combine(::testing::ValuesIn(kRoundTrips),
                                            ::testing::Values(Ending::Ok, Ending::Cancel,
                                                              Ending::Escape, Ending::Enter)),
                         RoundTripName);

TEST_F(FontDialogTest, SubstitutedFacesAreShownAsTheRealFace) {
    // When IPAGothic resolves to a DejaVu face, the IPA fonts are not installed and every family
    // comparison would be meaningless, so the test stops and names the package.
    ASSERT_FALSE(RealFamily("IPAGothic").contains(QStringLiteral("DejaVu")))
        << "fonts-ipafont-gothic is needed";
    EXPECT_EQ(RealFamily("ＭＳ ゴシック"), RealFamily("IPAGothic"));
    EXPECT_EQ(RealFamily("ＭＳ Ｐゴシック"), RealFamily("IPAPGothic"));
    const auto editor = Start();
    QString shown;
    RunFontDialog(Form(*editor), [&](TZuvFontDialog* dialog) {
        // The list shows the real family, not "ＭＳ ゴシック".
        shown = dialog->FamilyList->currentItem()->text();
        dialog->reject();
    });
    EXPECT_EQ(shown, RealFamily("IPAGothic"));
}

// Bold and italic for an IPA face, which has only a regular style of its own.
TEST_F(FontDialogTest, EveryStyleCanBeChosenForEveryFaceAndIsStoredAndRestored) {
    const auto editor = Start();
    TZuvViewForm& form = Form(*editor);
    std::vector<std::string> styles;
    RunFontDialog(form, [&](TZuvFontDialog* dialog) {
        // The face is looked up by its real family name and must appear exactly once.
        const auto faces =
            dialog->FamilyList->findItems(RealFamily("IPAPGothic"), Qt::MatchExactly);
        ASSERT_EQ(faces.size(), 1);
        dialog->FamilyList->setCurrentItem(faces.first());
        for (int row = 0; row < dialog->StyleList->count(); ++row) {
            styles.push_back(dialog->StyleList->item(row)->text().toStdString());
        }
        // Row 3 is 太字 斜体, bold and italic, which IPAPGothic has no style of its own for.
        dialog->StyleList->setCurrentRow(3);
        dialog->SizeList->setCurrentItem(
            dialog->SizeList->findItems("14", Qt::MatchExactly).first());
        dialog->UnderlineBox->setChecked(true);
        dialog->ColorBox->setCurrentIndex(dialog->ColorBox->findText("紺"));
        End(dialog, Ending::Enter);
    });
    EXPECT_EQ(styles, (std::vector<std::string>{"標準", "斜体", "太字", "太字 斜体"}));
    // Chosen from the list, the name is the real family. 紺 is 0x00800000, with bold, italic and
    // underline set.
    const TFont chosen{RealFamily("IPAPGothic").toStdString(), 14, 0x00800000, true, true, true};
    EXPECT_EQ(Describe(form.ViewEdit->Font()), Describe(chosen));
    SaveDefaults(form);
    EXPECT_EQ(Describe(StoredFont()), Describe(chosen));

    // A second editor starts from the stored values, and the dialog must show them and keep them
    // on Ok.
    const auto restarted = Start();
    EXPECT_EQ(Describe(Form(*restarted).ViewEdit->Font()), Describe(chosen));
    std::string showing;
    RunFontDialog(Form(*restarted), [&](TZuvFontDialog* dialog) {
        showing = Showing(*dialog);
        End(dialog, Ending::Ok);
    });
    EXPECT_EQ(showing, Expected(chosen));
    EXPECT_EQ(Describe(Form(*restarted).ViewEdit->Font()), Describe(chosen));
}

// Picking another face and then the shown one again gives back the stored name.
TEST_F(FontDialogTest, ChoosingTheShownFaceAgainKeepsTheSubstitutedName) {
    const auto editor = Start();
    TZuvViewForm& form = Form(*editor);
    RunFontDialog(form, [](TZuvFontDialog* dialog) {
        const QString shown = dialog->FamilyList->currentItem()->text();
        // Row 1 when the current row is 0, otherwise row 0, so the selection always moves to
        // another face before moving back.
        dialog->FamilyList->setCurrentRow(dialog->FamilyList->currentRow() == 0 ? 1 : 0);
        dialog->FamilyList->setCurrentItem(
            dialog->FamilyList->findItems(shown, Qt::MatchExactly).first());
        dialog->accept();
    });
    // Accepting must keep the stored name "ＭＳ ゴシック", not the real family the list shows.
    EXPECT_EQ(Describe(form.ViewEdit->Font()), Describe(kDesignFont));
}

TEST_F(FontDialogTest, ChangesAreTakenOnlyOnConfirming) {
    const auto editor = Start();
    TZuvViewForm& form = Form(*editor);
    std::string other; // a face other than the one shown
    // Style row 2 is 太字 alone, and 赤 is 0x000000FF. other holds the face picked in the latest run,
    // which the Enter run's expectation uses.
    const auto change = [&other](TZuvFontDialog* dialog) {
        QListWidget* faces = dialog->FamilyList;
        faces->setCurrentRow(faces->currentRow() == 0 ? 1 : 0);
        other = faces->currentItem()->text().toStdString();
        dialog->StyleList->setCurrentRow(2);
        dialog->SizeEdit->setText(QStringLiteral("17"));
        dialog->StrikeOutBox->setChecked(true);
        dialog->ColorBox->setCurrentIndex(dialog->ColorBox->findText("赤"));
    };
    // Both non-confirming endings run on the same window in turn, and each must leave the design
    // font in place.
    for (const Ending ending : {Ending::Cancel, Ending::Escape}) {
        RunFontDialog(form, [&](TZuvFontDialog* dialog) {
            change(dialog);
            End(dialog, ending);
        });
        EXPECT_EQ(Describe(form.ViewEdit->Font()), Describe(kDesignFont));
    }
    RunFontDialog(form, [&](TZuvFontDialog* dialog) {
        change(dialog);
        End(dialog, Ending::Enter);
    });
    EXPECT_EQ(Describe(form.ViewEdit->Font()),
              Describe((TFont{other, 17, 0x000000FF, true, false, false, true})));
}

// A size clicked in the list is the one highlighted and the one taken, wherever
// the list was scrolled to.
struct SizeClick {
    const char* name;
    const char* size;
    friend void PrintTo(const SizeClick& c, std::ostream* os) { *os << c.name; }
};

class FontSizeClickTest : public FontDialogTest, public ::testing::WithParamInterface<SizeClick> {};

TEST_P(FontSizeClickTest, HighlightsAndTakesTheClickedSize) {
    const QString size = QString::fromUtf8(GetParam().size);
    const auto editor = Start();
    TZuvViewForm& form = Form(*editor);
    QStringList highlighted;
    QString current;
    RunFontDialog(form, [&](TZuvFontDialog* dialog) {
        QListWidget* sizes = dialog->SizeList;
        const auto found = sizes->findItems(size, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        // Shown a row below the top, as after scrolling the list by hand.
        const int row = sizes->row(found.first());
        // Places the item above the clicked one at the top, so the clicked size is on the second
        // row; for row 0, max keeps the clicked item itself at the top.
        sizes->scrollToItem(sizes->item(std::max(row - 1, 0)), QAbstractItemView::PositionAtTop);
        // The item's rect is taken after scrolling, so the click lands on the clicked size where
        // it is now shown.
        QTest::mouseClick(sizes->viewport(), Qt::LeftButton, {},
                          sizes->visualItemRect(found.first()).center());
        // Exactly the clicked size must be highlighted, not a row left over from before the
        // scroll.
        for (const QListWidgetItem* item : sizes->selectedItems()) {
            highlighted << item->text();
        }
        current = sizes->currentItem() ? sizes->currentItem()->text() : QString();
        End(dialog, Ending::Ok);
    });
    EXPECT_EQ(highlighted, QStringList{size});
    EXPECT_EQ(current, size);
    EXPECT_EQ(form.ViewEdit->Font().Size, size.toInt());
}

INSTANTIATE_TEST_SUITE_P(Sizes, FontSizeClickTest,
                         ::testing::Values(SizeClick{"Size8", "8"}, SizeClick{"Size10", "10"},
                                           SizeClick{"Size12", "12"}, SizeClick{"Size18", "18"},
                                           SizeClick{"Size22", "22"}),
                         zuvtest::CaseName());

// Enter on a control confirms, also after the focus went through キャンセル.
TEST_F(FontDialogTest, EnterAfterVisitingCancelConfirms) {
    const auto editor = Start();
    TZuvViewForm& form = Form(*editor);
    RunFontDialog(form, [](TZuvFontDialog* dialog) {
        // The dialog must be the active window before the focus moves and the key is sent, or the
        // key would not reach it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        dialog->SizeEdit->setText(QStringLiteral("17"));
        // The focus passes through キャンセル and then on to the size list by Tab, so Return on the
        // list must confirm and take 17 from the size edit.
        dialog->Buttons->button(QDialogButtonBox::Cancel)->setFocus(Qt::TabFocusReason);
        dialog->SizeList->setFocus(Qt::TabFocusReason);
        QTest::keyClick(dialog->SizeList, Qt::Key_Return);
    });
    EXPECT_EQ(form.ViewEdit->Font().Size, 17);
}

// Escape and Enter end the dialog from whichever control has the focus, and
// the next run shows the whole dialog again.
TEST_F(FontDialogTest, EscapeAndEnterFromEveryControlLeaveTheDialogWhole) {
    const auto editor = Start();
    TZuvViewForm& form = Form(*editor);
    // The names follow the order of the controls array below, and the loop bound of 7 must match
    // both.
    const char* const kControls[] = {"family",     "style",     "size",  "sizes",
                                     "strike-out", "underline", "colour"};
    for (const Ending ending : {Ending::Escape, Ending::Enter}) {
        for (int i = 0; i < 7; ++i) {
            std::vector<std::string> missing;
            const auto records = RunFontDialog(form, [&](TZuvFontDialog* dialog) {
                missing = MissingControls(*dialog);
                QWidget* controls[] = {
                    dialog->FamilyList,   dialog->StyleList,    dialog->SizeEdit, dialog->SizeList,
                    dialog->StrikeOutBox, dialog->UnderlineBox, dialog->ColorBox};
                // Neither ending changes anything, so each must leave the design font, record only
                // "font" and leave no control collapsed.
                controls[i]->setFocus();
                QTest::keyClick(controls[i],
                                ending == Ending::Escape ? Qt::Key_Escape : Qt::Key_Return);
            });
            EXPECT_EQ(records, std::vector<std::string>{"font"}) << kControls[i];
            EXPECT_EQ(missing, std::vector<std::string>{}) << kControls[i];
            EXPECT_EQ(Describe(form.ViewEdit->Font()), Describe(kDesignFont)) << kControls[i];
        }
    }
    // A final run after all the key endings checks that the dialog is still whole.
    std::vector<std::string> missing;
    RunFontDialog(form, [&](TZuvFontDialog* dialog) {
        missing = MissingControls(*dialog);
        dialog->reject();
    });
    EXPECT_EQ(missing, std::vector<std::string>{});
}

// The edit control's context menu is the Edit menu, enabled by the same rule, with find and
// replace at its end; the menu bar's Edit menu does not get them.
TEST_F(FontDialogTest, ContextMenuOfTheEditControlIsTheEditMenu) {
    const auto editor = Start();
    TZuvViewForm& form = Form(*editor);
    // A single line, so columns 0 to 5 select "hello".
    editor->View()->SetLines(zuvtest::ListOf({"hello world"}));
    for (const bool clip : {false, true}) {
        for (const bool selected : {false, true}) {
            // Cleared each round, so 張り付け depends only on this round's clip.
            QGuiApplication::clipboard()->clear();
            if (clip) {
                QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
            }
            form.ViewEdit->setSelection(0, 0, 0, selected ? 5 : 0);
            QWidget* popup = nullptr;
            std::vector<std::string> items;
            std::vector<bool> enabled;
            const QObject scope; // the check dies with this round
            // The timer has to fire while sendEvent is still showing the menu. It reads the
            // popup's actions and then closes it, which lets sendEvent return.
            QTimer::singleShot(50, &scope, [&] {
                popup = QApplication::activePopupWidget();
                if (auto* menu = qobject_cast<QMenu*>(popup)) {
                    for (const QAction* item : menu->actions()) {
                        items.push_back(item->text().toStdString());
                        enabled.push_back(item->isEnabled());
                    }
                }
                if (popup) {
                    popup->close();
                }
            });
            QWidget* viewport = form.ViewEdit->viewport();
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                                    viewport->mapToGlobal(QPoint(10, 10)));
            QApplication::sendEvent(viewport, &event);
            // The popup must be the menu bar's Edit menu object itself.
            EXPECT_EQ(popup, form.MainMenu_Edit);
            // Empty texts are separators; 検索 and 置換 come after the last one.
            EXPECT_EQ(items,
                      (std::vector<std::string>{"元に戻す(&U)", "", "切り取り(&T)", "コピー(&C)",
                                                "張り付け(&P)", "削除(&D)", "", "すべて選択(&L)",
                                                "", "検索(&F)...", "置換(&R)..."}));
            // Undo is always enabled here. Cut, copy and delete follow the selection, and paste
            // follows the clipboard.
            EXPECT_EQ(enabled, (std::vector<bool>{true, true, selected, selected, clip, selected,
                                                  true, true, true, true, true}))
                << "clipboard " << clip << ", selection " << selected;
        }
    }
    // The menu bar's Edit menu keeps only its own 8 entries, so find and replace must be gone
    // again once the popup has closed.
    EXPECT_EQ(form.MainMenu_Edit->actions().size(), 8);
    // Cleared so that later tests do not see "clip".
    QGuiApplication::clipboard()->clear();
}

TEST_F(FontDialogTest, MainWindowSpeaksJapanese) {
    const auto editor = Start();
    TZuvViewForm& form = Form(*editor);
    // The font dialog belongs to the window; its face names are data.
    const auto captions = zuvtest::Captions(&form, {form.ViewFontDialog().FamilyList});
    // At least 25 captions, so a scan that found nothing cannot pass, and none of them may be
    // English.
    EXPECT_GE(captions.size(), 25u);
    EXPECT_EQ(zuvtest::English(captions), std::vector<std::string>{});
}

} // namespace
