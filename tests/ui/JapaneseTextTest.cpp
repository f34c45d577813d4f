// Every text a user can read in the program's dialogs is Japanese: Qt's open
// and save dialogs (with Qt's Japanese translation), their create question,
// the font dialog, the error box, and the program's own forms. Each dialog is
// opened as the program opens it and every widget in it is walked.
#include "platform/TApplication.h"
#include "settings/ZuvExtensionManager.h"
#include "tests/support/CaseName.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TempDir.h"
#include "tests/ui/Captions.h"
#include "ui/ExtensionSettingsDialog.h"
#include "ui/TZuvExtensionMaintenanceForm.h"
#include "ui/TZuvFontDialog.h"
#include "ui/ZuvAboutBox.h"
#include "ui/ZuvExtensionSelector.h"
#include "ui/ZuvFileSelector.h"
#include "ui/ZuvMessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using zuvtest::Caption;
using Captions = std::vector<Caption>;

// Returns the first top-level widget of type Form that is visible, or null when none is. It is
// used for the forms that are shown without blocking, which no modal handler would catch. A hidden
// form of the right type is skipped, and so is any widget whose dynamic_cast to Form yields null.
template <class Form> Form* ShownForm() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* form = dynamic_cast<Form*>(widget); form != nullptr && form->isVisible()) {
            return form;
        }
    }
    return nullptr;
}

// A folder with a file and a subfolder, so that the file list has rows with a
// size, a type and a date.
struct Folder {
    // Writes a 1500-byte file, a one-line file and an empty subfolder, giving the three rows that
    // FileDialogCaptions waits for. The member dir is already constructed when this body runs.
    Folder() {
        zuvtest::WriteBytes(dir.File("a.txt"), std::string(1500, 'a'));
        zuvtest::WriteBytes(dir.File("b.cpp"), "int x;\n");
        std::filesystem::create_directory(dir.Path() / "sub");
    }
    zuvtest::TempDir dir;
};

// The file dialog in its detail view, once the folder's rows are in.
Captions FileDialogCaptions(QFileDialog* dialog, const Folder& folder) {
    // The detail view is what shows the size, type and date columns, and the waits below depend on
    // those columns.
    dialog->setDirectory(QString::fromStdString(folder.dir.Path().string()));
    dialog->setViewMode(QFileDialog::Detail);
    // Looks up the dialog's inner views by object name. If either view is missing, the expectation
    // fails and no captions are returned, so the case then also fails its atLeast count.
    auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* list = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    EXPECT_TRUE(tree != nullptr && list != nullptr);
    if (tree == nullptr || list == nullptr) {
        return {};
    }
    // The rows arrive after the directory is set, so qWaitFor polls until a.txt, b.cpp and sub are
    // all listed or its timeout passes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tree->model()->rowCount(tree->rootIndex()) == 3; }));
    // Sizes and types are filled in after the rows.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QAbstractItemModel* model = tree->model();
        for (int row = 0; row < 3; ++row) {
            // Column 2 is checked in each of the three rows, and the wait ends only once none of
            // them is empty.
            if (model->index(row, 2, tree->rootIndex()).data().toString().isEmpty())
                return false;
        }
        return true;
    }));
    // File names (and the folders of the side bar) are the user's data.
    auto* sidebar = dialog->findChild<QAbstractItemView*>(QStringLiteral("sidebar"));
    return zuvtest::Captions(dialog, {tree, list, sidebar});
}

// The captions of the file dialog that select runs, cancelled.
Captions FileDialog(AnsiString (ZuvFileSelector::*select)()) {
    Folder folder;
    ZuvFileSelector selector(nullptr);
    zuvtest::ModalDriver driver;
    Captions seen;
    // The handler reads the captions and then rejects the dialog, so the select call below
    // returns. If the dialog never appears, seen stays empty and the atLeast count catches it.
    driver.When<QFileDialog>([&](QFileDialog* dialog) {
        seen = FileDialogCaptions(dialog, folder);
        dialog->reject();
    });
    (selector.*select)();
    return seen;
}

Captions OpenDialog() {
    return FileDialog(&ZuvFileSelector::SelectOpenFileName);
}

Captions SaveDialog() {
    return FileDialog(&ZuvFileSelector::SelectSaveFileName);
}

// The open dialog's question before it returns a file that does not exist.
Captions CreateQuestion() {
    // The open dialog is accepted with a file that does not exist, so it asks whether to create
    // it. A second handler, registered from inside the first, catches that question.
    Folder folder;
    ZuvFileSelector selector(nullptr);
    zuvtest::ModalDriver driver;
    Captions seen;
    driver.When<QFileDialog>([&](QFileDialog* dialog) {
        driver.When<QMessageBox>([&](QMessageBox* question) {
            seen = zuvtest::Captions(question);
            // Answers the question by clicking each button whose role is NoRole, so the file is
            // not created.
            for (QAbstractButton* button : question->buttons()) {
                if (question->buttonRole(button) == QMessageBox::NoRole) {
                    button->click();
                }
            }
            // The reject is queued with a zero timer instead of being called here, so it runs only
            // after the question has closed and the file dialog is back in control.
            QTimer::singleShot(0, dialog, &QDialog::reject);
        });
        dialog->selectFile(QString::fromStdString(folder.dir.File("missing.txt")));
        // Invoking accept with a direct connection runs it at once, as pressing Open would, and
        // this is what raises the question.
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    });
    selector.SelectOpenFileName();
    return seen;
}

Captions FontDialog() {
    TZuvFontDialog dialog;
    // A font is set before Execute so that the dialog opens with a selection to show.
    dialog.SetFont(TFont{"ＭＳ ゴシック", 9, 0x00336699});
    zuvtest::ModalDriver driver;
    Captions seen;
    driver.When<TZuvFontDialog>([&](TZuvFontDialog* shown) {
        // FamilyList goes in the second argument because, as the note says, face names are data.
        seen = zuvtest::Captions(shown, {shown->FamilyList}); // face names are data
        shown->reject();
    });
    dialog.Execute();
    return seen;
}

Captions ErrorBox() {
    zuvtest::ModalDriver driver;
    Captions seen;
    driver.When<QMessageBox>([&](QMessageBox* box) {
        seen = zuvtest::Captions(box);
        box->accept();
    });
    // The error text is already Japanese, so any English found has to come from the box itself.
    Application->ShowException(Exception("ファイルを開けませんでした。"));
    return seen;
}

Captions Notice() {
    ZuvMessageBox messageBox(nullptr);
    // The notice form does not block, so no handler is needed. ShownForm finds the form after
    // ShowNotice returns, and HideNotice hides it again so later cases start with it hidden.
    messageBox.ShowNotice("/tmp/a.txt を読み込み中…");
    Captions seen;
    if (auto* form = ShownForm<TZuvMessageBoxForm>()) {
        seen = zuvtest::Captions(form);
    }
    messageBox.HideNotice();
    return seen;
}

Captions Question() {
    ZuvMessageBox messageBox(nullptr);
    zuvtest::ModalDriver driver;
    Captions seen;
    driver.When<TZuvMessageBoxFormYN>([&](TZuvMessageBoxFormYN* form) {
        seen = zuvtest::Captions(form);
        // Answering No closes the form so that AskYesNo can return.
        form->NoButton->click();
    });
    messageBox.AskYesNo("更新されてるよ。\n保存する？");
    return seen;
}

Captions AboutBox() {
    ZuvAboutBox aboutBox(nullptr);
    // Show returns without waiting, and the form is closed here only when it is found.
    aboutBox.Show();
    Captions seen;
    if (auto* form = ShownForm<TZuvAboutBoxForm>()) {
        seen = zuvtest::Captions(form);
        form->close();
    }
    return seen;
}

Captions ExtensionSettings() {
    zuvtest::ScopedConfigHome home;
    // The manager is given RunExtensionSettingsDialog, so EditSettings below opens the maintenance
    // form caught by the handler.
    ZuvExtensionManager manager(RunExtensionSettingsDialog);
    zuvtest::ModalDriver driver;
    Captions seen;
    driver.When<TZuvExtensionMaintenanceForm>([&](TZuvExtensionMaintenanceForm* form) {
        form->ExtensionEdit->setText(QStringLiteral("txt"));
        form->ExtensionSetButton->click();                         // a row to read
        seen = zuvtest::Captions(form, {form->ExtensionListView}); // extensions are data
        form->ExtensionCancelButton->click();
    });
    manager.EditSettings();
    return seen;
}

Captions CodeConfirmation() {
    ZuvExtensionSelector selector(nullptr);
    zuvtest::ModalDriver driver;
    Captions seen;
    driver.When<TZuvExtensionSelectForm>([&](TZuvExtensionSelectForm* form) {
        seen = zuvtest::Captions(form);
        form->CancelButton->click();
    });
    // The selection form is caught by the handler, and clicking Cancel there lets ExecuteForSave
    // return.
    selector.ExecuteForSave("/tmp/a.txt の\n漢字コードを指定してね。\n保存するよ。");
    return seen;
}

// One dialog to check: name labels the case through PrintTo and CaseName, and open shows the
// dialog and returns its captions.
struct DialogCase {
    const char* name;
    std::function<Captions()> open;
    std::size_t atLeast; // captions the walk must find, so it saw the dialog
};

void PrintTo(const DialogCase& c, std::ostream* os) {
    *os << c.name;
}

class JapaneseDialogTest : public ::testing::TestWithParam<DialogCase> {};

// Each case opens its dialog once. The size check matters because an empty caption list would also
// pass the English check.
TEST_P(JapaneseDialogTest, EveryCaptionIsJapanese) {
    const Captions captions = GetParam().open();
    EXPECT_GE(captions.size(), GetParam().atLeast);
    // Comparing with an empty vector makes gtest print every English caption it found when the
    // check fails.
    EXPECT_EQ(zuvtest::English(captions), std::vector<std::string>{});
}

// The minimum caption counts range from 2, for the error box and the notice, to 20 for each file
// dialog.
INSTANTIATE_TEST_SUITE_P(Dialogs, JapaneseDialogTest,
                         ::testing::Values(DialogCase{"OpenDialog", OpenDialog, 20},
                                           DialogCase{"SaveDialog", SaveDialog, 20},
                                           DialogCase{"CreateQuestion", CreateQuestion, 3},
                                           DialogCase{"FontDialog", FontDialog, 15},
                                           DialogCase{"ErrorBox", ErrorBox, 2},
                                           DialogCase{"Notice", Notice, 2},
                                           DialogCase{"Question", Question, 3},
                                           DialogCase{"AboutBox", AboutBox, 5},
                                           DialogCase{"ExtensionSettings", ExtensionSettings, 10},
                                           DialogCase{"CodeConfirmation", CodeConfirmation, 9}),
                         zuvtest::CaseName());

TEST(JapaneseTextTest, QtsJapaneseTranslationIsLoaded) {
    // Without Qt's Japanese translation, Qt's own dialogs show English and the file and create
    // cases fail. This test names that cause directly.
    EXPECT_TRUE(Application->QtTranslationLoaded())
        << "qtbase_ja.qm missing: install qt6-translations-l10n (scripts/packages.txt)";
}

// The walk finds English where there is some, in every kind of place it reads.
TEST(JapaneseTextTest, WalkFindsEnglishCaptions) {
    // Puts English in each kind of place the walk reads (title, label, tool tip, list item,
    // header, tree cell, action text) next to Japanese that must not be reported.
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Select Font"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("ファイル名(&N):"), &dialog));
    layout->addWidget(new QLabel(QStringLiteral("Look in:"), &dialog));
    // A Japanese message containing a path must not be reported, while the English label below
    // with the same path must be.
    layout->addWidget(new QLabel(QStringLiteral("/tmp/notes.txt の\n保存するよ。"), &dialog));
    layout->addWidget(new QLabel(QStringLiteral("Cannot open /tmp/notes.txt"), &dialog));
    auto* button = new QPushButton(QStringLiteral("キャンセル"), &dialog);
    button->setToolTip(QStringLiteral("Parent Directory"));
    layout->addWidget(button);
    auto* list = new QListWidget(&dialog);
    list->addItems({QStringLiteral("標準"), QStringLiteral("Bold Italic")});
    layout->addWidget(list);
    // faces is passed in as data, and DejaVu must not appear. tree is passed in too, yet its
    // header and its size cell are still expected while its name cell is not, since exactly eight
    // captions are expected.
    auto* faces = new QListWidget(&dialog);
    faces->addItems({QStringLiteral("DejaVu Sans")});
    layout->addWidget(faces);
    auto* tree = new QTreeWidget(&dialog);
    tree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("サイズ")});
    tree->addTopLevelItem(
        new QTreeWidgetItem({QStringLiteral("notes.txt"), QStringLiteral("1,006 bytes")}));
    layout->addWidget(tree);
    (new QAction(QStringLiteral("Show &hidden files"), &dialog))
        ->setToolTip(QStringLiteral("隠す"));
    const std::vector<std::string> english =
        zuvtest::English(zuvtest::Captions(&dialog, {faces, tree}));
    // The eight are the title, two labels, the tool tip, a list item, a header, a size cell and
    // the action text.
    EXPECT_EQ(english.size(), 8u);
    std::string all;
    for (const std::string& line : english) {
        all += line + "\n";
    }
    // The captions are joined into one string so that each text is searched as a substring, which
    // lets "Cannot open" match the label together with its path.
    for (const char* text : {"Select Font", "Look in:", "Cannot open", "Parent Directory",
                             "Bold Italic", "Name", "1,006 bytes", "Show &hidden files"}) {
        EXPECT_NE(all.find(text), std::string::npos) << text << " not found in\n" << all;
    }
    EXPECT_EQ(all.find("DejaVu"), std::string::npos);
    EXPECT_EQ(all.find("保存するよ"), std::string::npos);
}

} // namespace
