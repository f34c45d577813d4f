/*
 * Runs TOpenDialog and TSaveDialog with a modal driver whose handler fills the Qt dialog's name
 * field and accepts or rejects it. The open dialog is checked for four things: it returns a
 * non-ASCII path, offers one filter, and starts from its last choice next time. It also asks twice
 * about a missing file when the first answer refuses. Saving over an existing file asks nothing. A
 * cancelled dialog keeps its own empty name.
 */
#include "platform/TFileDialogs.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

QString Name(const std::string& path) {
    // Paths are kept as std::string bytes; decodeName gives the QString form the dialog holds.
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// Types the name into the dialog's name field and presses Enter, as a user does.
void TypeAndAccept(QFileDialog* dialog, const std::string& path) {
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // An ASSERT failure here returns only from this helper, so the caller's handler carries on.
    ASSERT_NE(edit, nullptr);
    edit->setText(Name(path));
    // Calling accept by name runs the dialog's own accept handling of the typed name, as pressing
    // Enter would.
    QMetaObject::invokeMethod(dialog, "accept");
}

class FileDialogTest : public ::testing::Test {
protected:
    zuvtest::TempDir dir;
    zuvtest::ModalDriver driver;
};

TEST_F(FileDialogTest, OpenReturnsTheChosenFileAndStartsWithItNextTime) {
    const std::string path = dir.File("\xe3\x81\x82.txt");
    zuvtest::WriteBytes(path, "x");
    TOpenDialog open;
    QStringList filters;
    driver.When<QFileDialog>([&](QFileDialog* dialog) {
        const auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        for (int i = 0; types && i < types->count(); ++i) {
            filters << types->itemText(i);
        }
        TypeAndAccept(dialog, path);
    });
    ASSERT_TRUE(open.Execute());
    EXPECT_EQ(open.FileName(), path);
    EXPECT_EQ(filters, QStringList{QStringLiteral("すべてのファイル")});

    QStringList offered;
    driver.When<QFileDialog>([&](QFileDialog* dialog) {
        offered = dialog->selectedFiles();
        dialog->reject();
    });
    // Rejecting returns false, yet FileName keeps the earlier choice.
    EXPECT_FALSE(open.Execute());
    EXPECT_EQ(offered, QStringList{Name(path)});
    EXPECT_EQ(open.FileName(), path);
}

TEST_F(FileDialogTest, OpenAsksBeforeReturningAMissingFileAndRefusingKeepsItOpen) {
    const std::string missing = dir.File("new.txt");
    TOpenDialog open;
    int questions = 0;
    bool openAfterRefusal = false;
    driver.When<QFileDialog>([&](QFileDialog* dialog) {
        // This handler is armed before the name is typed, because the question appears above the
        // dialog while accept runs. It answers no, then arms a second handler that answers yes and
        // types the name again, so two questions are counted.
        driver.When<QMessageBox>(
            [&, dialog](QMessageBox* box) {
                ++questions;
                box->buttons().at(1)->click(); // いいえ
                openAfterRefusal = dialog->isVisible();
                driver.When<QMessageBox>(
                    [&](QMessageBox* again) {
                        ++questions;
                        again->buttons().at(0)->click(); // はい
                    },
                    dialog);
                TypeAndAccept(dialog, missing);
            },
            dialog);
        TypeAndAccept(dialog, missing);
    });
    ASSERT_TRUE(open.Execute());
    EXPECT_EQ(open.FileName(), missing);
    EXPECT_EQ(questions, 2);
    EXPECT_TRUE(openAfterRefusal);
    // Confirming only returns the name; the file is not created.
    EXPECT_FALSE(QFile::exists(Name(missing)));
}

TEST_F(FileDialogTest, SaveReturnsAnExistingFileWithoutAsking) {
    const std::string path = dir.File("old.txt");
    zuvtest::WriteBytes(path, "x");
    TSaveDialog save;
    driver.When<QFileDialog>([&](QFileDialog* dialog) {
        TypeAndAccept(dialog, path);
        // An overwrite question would be modal above the dialog now.
        EXPECT_EQ(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()), nullptr);
    });
    ASSERT_TRUE(save.Execute());
    EXPECT_EQ(save.FileName(), path);
}

TEST_F(FileDialogTest, CancelReturnsFalseAndTheDialogsDoNotShareTheName) {
    const std::string path = dir.File("a.txt");
    zuvtest::WriteBytes(path, "x");
    TOpenDialog open;
    TSaveDialog save;
    driver.When<QFileDialog>([&](QFileDialog* dialog) { TypeAndAccept(dialog, path); });
    ASSERT_TRUE(open.Execute());
    driver.When<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_FALSE(save.Execute());
    // The save dialog's name stays empty although the open dialog chose a file.
    EXPECT_EQ(save.FileName(), "");
}

} // namespace
