// The test support's driver of modal dialogs: a test whose dialog never comes fails
// instead of hanging.
#include "tests/support/ModalDriver.h"

#include <QDialog>
#include <QMessageBox>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A plain dialog comes up while the driver waits for a message box.
void RunDialogThatNoWaitIsFor() {
    zuvtest::ModalDriver driver(3);
    driver.When<QMessageBox>([](QMessageBox* box) { box->accept(); });
    QDialog dialog;
    EXPECT_EQ(dialog.exec(), QDialog::Rejected); // closed by the driver giving up
}

TEST(ModalDriverTest, WaitThatSeesNoDialogOfItsKindFailsAndClosesTheDialog) {
    EXPECT_NONFATAL_FAILURE(RunDialogThatNoWaitIsFor(), "the expected modal dialog never came up");
}

TEST(ModalDriverTest, WaitsActInOrderAndOtherwiseTakesTheRest) {
    zuvtest::ModalDriver driver;
    std::vector<std::string> seen;
    driver.When<QDialog>([&](QDialog* dialog) {
        seen.push_back("first");
        dialog->accept();
    });
    driver.When<QDialog>([&](QDialog* dialog) {
        seen.push_back("second");
        dialog->reject();
    });
    driver.Otherwise([&](QWidget* dialog) {
        seen.push_back("other");
        dialog->close();
    });
    for (int i = 0; i < 3; ++i) {
        QDialog dialog;
        dialog.exec();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second", "other"}));
}

} // namespace
