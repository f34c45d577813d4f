// The program's dialogs stand over its main window: the window manager is told
// that the main window is their transient parent. Their modality and captions
// stay as they are.
#include "platform/TApplication.h"
#include "platform/TForm.h"
#include "settings/ZuvExtensionManager.h"
#include "tests/support/CaseName.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TempDir.h"
#include "ui/ExtensionSettingsDialog.h"
#include "ui/ZuvExtensionSelector.h"
#include "ui/ZuvMessageBox.h"

#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

// One dialog to run modally, with the window title it must show.
struct DialogCase {
    const char* name;
    std::function<void()> run; // runs the dialog modally
    const char* caption;
    friend void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }
};

void AskQuestion() {
    ZuvMessageBox messageBox(nullptr);
    messageBox.AskYesNo("更新されてるよ。\n保存する？");
}

void ConfirmCodes() {
    ZuvExtensionSelector selector(nullptr);
    selector.ExecuteForSave("/tmp/a.txt の\n漢字コードを指定してね。\n保存するよ。");
}

// The manager receives RunExtensionSettingsDialog as the function it calls to show the dialog, and
// EditSettings runs it.
void EditExtensionSettings() {
    zuvtest::ScopedConfigHome home;
    ZuvExtensionManager manager(RunExtensionSettingsDialog);
    manager.EditSettings();
}

class DialogParentTest : public ::testing::TestWithParam<DialogCase> {
protected:
    void SetUp() override {
        // The first form created is the main form.
        Application->DestroyForms();
        mainForm = Application->CreateForm<TMainForm>();
        mainForm->Show();
    }
    // QPointer becomes null if the form was destroyed elsewhere, and deleting null does nothing.
    void TearDown() override { delete mainForm.data(); }

    QPointer<TMainForm> mainForm;
};

TEST_P(DialogParentTest, StandsOverTheMainWindow) {
    const DialogCase& c = GetParam();
    zuvtest::ModalDriver driver;
    const QWindow* transientParent = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    QString caption;
    bool shown = false;
    driver.When<QDialog>([&](QDialog* dialog) {
        shown = true;
        // Read while the dialog is still open, since it is closed before the run returns.
        transientParent = dialog->windowHandle()->transientParent();
        modality = dialog->windowModality();
        caption = dialog->windowTitle();
        dialog->close();
    });
    c.run();
    ASSERT_TRUE(shown);
    // A null window handle would equal a null transient parent and let the next check pass
    // vacuously.
    ASSERT_NE(mainForm->windowHandle(), nullptr);
    EXPECT_EQ(transientParent, mainForm->windowHandle());
    EXPECT_EQ(modality, Qt::ApplicationModal);
    EXPECT_EQ(caption, QString::fromUtf8(c.caption));
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogParentTest,
    ::testing::Values(DialogCase{"Question", AskQuestion, "Z.U.V.Editorちゃん MessageBox"},
                      DialogCase{"CodeConfirmation", ConfirmCodes, "Z.U.V.Editorちゃん コード確認"},
                      DialogCase{"ExtensionSettings", EditExtensionSettings,
                                 "Z.U.V.Editorちゃん 拡張子設定"}),
    zuvtest::CaseName());

} // namespace
