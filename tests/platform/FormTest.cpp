/*
 * Tests the form layer over Qt widgets. ShowModal ends when a handler sets a modal result, and the
 * frame's close box gives mrCancel while Escape is ignored. Enter presses only a focused or
 * default button, and the OnShow and OnCloseQuery hooks run on showing and closing. Further tests
 * cover the caption, the client and outer sizes, exceptions from handlers shown in a message box,
 * Run ending with the main form and deleting the created forms, and font and colour conversion.
 * ModalDriver plays the user: each When handler runs once a matching window is up.
 */
#include "platform/TFont.h"
#include "platform/TForm.h"
#include "tests/support/CaseName.h"
#include "tests/support/ModalDriver.h"

#include <QApplication>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A dialog in the way the forms are written: a button whose handler sets
// the modal result.
class TwoButtonForm : public TForm {
public:
    // Both buttons are children of the form, so Qt deletes them with it. No is moved down so the
    // two do not overlap.
    TwoButtonForm() : OkButton(new QPushButton("OK", this)), NoButton(new QPushButton("No", this)) {
        NoButton->move(0, 30);
        // Setting the modal result from the click handler is what ends ShowModal.
        ConnectHandler(OkButton, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
        ConnectHandler(NoButton, &QPushButton::clicked, this, [this] { SetModalResult(mrNo); });
    }
    QPushButton* OkButton;
    QPushButton* NoButton;
};

TEST(FormTest, HandlerSettingModalResultEndsTheRun) {
    zuvtest::ModalDriver driver;
    TwoButtonForm form;
    driver.When<QDialog>([&](QDialog*) { form.NoButton->click(); });
    // ShowModal returns the result set during the run, and the form is hidden afterwards.
    EXPECT_EQ(form.ShowModal(), mrNo);
    EXPECT_FALSE(form.isVisible());
    // The same form can be run again, and ModalResult keeps the last result.
    driver.When<QDialog>([&](QDialog*) { form.OkButton->click(); });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(form.ModalResult(), mrOk);
}

TEST(FormTest, CloseBoxGivesCancelAndEscapeDoesNothing) {
    zuvtest::ModalDriver driver;
    TwoButtonForm form;
    bool stillShownAfterEscape = false;
    driver.When<QDialog>([&](QDialog* dialog) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Escape is sent straight to the dialog and must leave it shown; a plain QDialog would
        // reject on Escape.
        QApplication::sendEvent(dialog, &escape);
        stillShownAfterEscape = dialog->isVisible();
        dialog->close();
    });
    // Closing by the frame ends the run with mrCancel.
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_TRUE(stillShownAfterEscape);
}

TEST(FormTest, ModalResultNoneAndResultsOutsideARunDoNotEndIt) {
    zuvtest::ModalDriver driver;
    TwoButtonForm form;
    // A result set while no run is going on is dropped; if it were kept, the next run would end at
    // once with mrOk.
    form.SetModalResult(mrOk); // not running: no effect on the next run
    driver.When<QDialog>([&](QDialog*) {
        // mrNone leaves the form open; mrYes then ends the run with that value.
        form.SetModalResult(mrNone);
        EXPECT_TRUE(form.isVisible());
        form.SetModalResult(mrYes);
    });
    EXPECT_EQ(form.ShowModal(), mrYes);
}

TEST(FormTest, ActiveControlHasTheFocusWhenShown) {
    zuvtest::ModalDriver driver;
    TwoButtonForm form;
    // An active control set before ShowModal has the focus when the form appears.
    form.SetActiveControl(form.NoButton);
    QWidget* focused = nullptr;
    driver.When<QDialog>([&](QDialog* dialog) {
        focused = dialog->focusWidget();
        form.SetModalResult(mrOk);
    });
    form.ShowModal();
    EXPECT_EQ(focused, form.NoButton);
}

// Enter on a control that does not take it presses the default button, or
// nothing without one; never a button only because it had the focus before.
struct EnterCase {
    const char* name;
    bool okIsDefault;
    bool visitNo;        // the focus went through No before it came to where Enter is pressed
    bool enterOnNo;      // otherwise on the radio button
    TModalResult result; // mrNone: the form stays open
    friend void PrintTo(const EnterCase& c, std::ostream* os) { *os << c.name; }
};

class FormEnterTest : public ::testing::TestWithParam<EnterCase> {};

TEST_P(FormEnterTest, PressesTheFocusedOrTheDefaultButtonOnly) {
    const EnterCase& c = GetParam();
    zuvtest::ModalDriver driver;
    TwoButtonForm form;
    auto* radio = new QRadioButton("A", &form);
    radio->move(0, 60);
    if (c.okIsDefault) {
        form.SetDefaultButton(form.OkButton);
    }
    form.SetActiveControl(form.OkButton);
    bool stillShown = false;
    driver.When<QDialog>([&](QDialog*) {
        if (c.visitNo) {
            form.NoButton->setFocus(Qt::TabFocusReason);
        }
        // The focus is set with a tab reason, as if the user had moved it there by keyboard.
        QWidget* target = c.enterOnNo ? static_cast<QWidget*>(form.NoButton) : radio;
        target->setFocus(Qt::TabFocusReason);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        stillShown = form.isVisible();
        if (stillShown) {
            form.close();
        }
    });
    const TModalResult result = form.ShowModal();
    // A form still shown is closed by the handler, which ShowModal reports as mrCancel. For
    // example, Enter on the radio with no default presses nothing, so that case gives mrCancel.
    EXPECT_EQ(stillShown, c.result == mrNone);
    EXPECT_EQ(result, c.result == mrNone ? mrCancel : c.result);
}

// With OK as the default, Enter on the radio presses OK even after the focus passed through No.
// Enter on a focused No presses No, whether or not a default is set.
INSTANTIATE_TEST_SUITE_P(
    FormTest, FormEnterTest,
    ::testing::Values(EnterCase{"radio without default", false, false, false, mrNone},
                      EnterCase{"radio without default after No", false, true, false, mrNone},
                      EnterCase{"radio with default", true, false, false, mrOk},
                      EnterCase{"radio with default after No", true, true, false, mrOk},
                      EnterCase{"focused No without default", false, false, true, mrNo},
                      EnterCase{"focused No with default", true, false, true, mrNo}),
    zuvtest::CaseName());

TEST(FormTest, OnShowRunsWhenShown) {
    TForm form;
    int shown = 0;
    // OnShow runs on each Show, so two shows count 2.
    form.OnShow = [&] { ++shown; };
    form.Show();
    form.Close();
    form.Show();
    EXPECT_EQ(shown, 2);
}

TEST(FormTest, CloseQueryCanKeepTheFormOpen) {
    TMainForm form;
    bool allow = false;
    // The hook's canClose decides the outcome: false keeps the form visible after Close.
    form.OnCloseQuery = [&](bool& canClose) { canClose = allow; };
    form.Show();
    form.Close();
    EXPECT_TRUE(form.isVisible());
    allow = true;
    form.Close();
    EXPECT_FALSE(form.isVisible());
}

TEST(FormTest, CaptionAndClientSize) {
    TForm form;
    form.SetCaption("Z.U.V.Editorちゃん コード確認");
    form.SetClientSize(324, 144);
    // The caption round-trips Japanese text and is also the window title.
    EXPECT_EQ(form.Caption(), "Z.U.V.Editorちゃん コード確認");
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Z.U.V.Editorちゃん コード確認"));
    EXPECT_EQ(form.ClientWidth(), 324);
    EXPECT_EQ(form.ClientHeight(), 144);
}

// The frame is known only once a window is shown (here the offscreen
// platform's two pixels each side); an outer size set before must still hold.
TEST(FormTest, OuterSizeSetBeforeShowHoldsOnceTheFrameIsKnown) {
    TMainForm form;
    // These sizes are set before the form is shown, while its frame is not yet known.
    form.SetSize(524, 560);
    EXPECT_EQ(form.Width(), 524);
    EXPECT_EQ(form.Height(), 560);
    form.Show();
    // Without a frame, the outer and inner sizes are equal and the checks below would prove
    // nothing.
    ASSERT_NE(form.frameGeometry().size(), form.size()) << "the platform shows no frame";
    EXPECT_EQ(form.Width(), 524);
    EXPECT_EQ(form.Height(), 560);
    // After showing, the setters also work on the outer size.
    form.SetWidth(600);
    form.SetHeight(450);
    EXPECT_EQ(form.Width(), 600);
    EXPECT_EQ(form.Height(), 450);
}

TEST(FormTest, ResizingAfterShowIsNotUndone) {
    TMainForm form;
    form.SetSize(524, 560);
    form.Show();
    form.resize(300, 200);
    // Pending events run here; the size set before showing must not be applied again over this
    // resize.
    QApplication::processEvents();
    EXPECT_EQ(form.size(), QSize(300, 200));
}

struct ThrownCase {
    const char* name;
    std::function<void()> handler;
    QString shown;
    friend void PrintTo(const ThrownCase& c, std::ostream* os) { *os << c.name; }
};

class GuardedTest : public ::testing::TestWithParam<ThrownCase> {};

TEST_P(GuardedTest, ExceptionFromAHandlerIsShownAndStopsThere) {
    zuvtest::ModalDriver driver;
    TwoButtonForm form;
    // ConnectHandler catches what the handler throws and shows it in a message box, read here
    // through the driver.
    ConnectHandler(form.OkButton, &QPushButton::clicked, &form, GetParam().handler);
    QString shown;
    driver.When<QMessageBox>([&](QMessageBox* box) {
        shown = box->text();
        box->close();
    });
    form.Show();
    form.OkButton->click();
    EXPECT_EQ(shown, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    FormTest, GuardedTest,
    ::testing::Values(ThrownCase{"Exception", [] { throw Exception("壊れた"); }, "壊れた"},
                      ThrownCase{"StdException", [] { throw std::runtime_error("broken"); },
                                 "broken"},
                      ThrownCase{"Other", [] { throw 42; }, "不明なエラーが発生しました。"}),
    zuvtest::CaseName());

TEST(FormTest, CloseQueryThatThrowsKeepsTheFormOpen) {
    zuvtest::ModalDriver driver;
    TMainForm form;
    // A throw from the close hook is shown, and the form stays open as if closing had been
    // refused.
    form.OnCloseQuery = [](bool&) { throw Exception("no"); };
    driver.When<QMessageBox>([](QMessageBox* box) { box->close(); });
    form.Show();
    form.Close();
    EXPECT_TRUE(form.isVisible());
}

TEST(ApplicationTest, RunEndsWhenTheMainFormClosesAndDeletesTheForms) {
    // Forms left by earlier tests are destroyed first, so the first form created here becomes the
    // main form.
    Application->DestroyForms();
    QPointer<TMainForm> mainForm = Application->CreateForm<TMainForm>();
    QPointer<TForm> other = Application->CreateForm<TForm>();
    ASSERT_EQ(Application->MainForm(), mainForm.data());
    // Queued until Run's event loop starts. Closing the other form first shows that only the main
    // form's close ends Run.
    QTimer::singleShot(0, [&] {
        other->Show();
        other->Close(); // a form that is not the main form ends nothing
        mainForm->Show();
        mainForm->Close();
    });
    Application->Run();
    // QPointer turns null when its form is deleted, so both checks prove Run deleted the forms.
    EXPECT_TRUE(mainForm.isNull());
    EXPECT_TRUE(other.isNull());
}

TEST(FontTest, JapaneseFacesAreSubstituted) {
    // QFontInfo reports the family actually resolved, so this checks which installed face each
    // full-width name maps to.
    EXPECT_EQ(QFontInfo(FontToQFont(TFont{.Name = "ＭＳ ゴシック"})).family(),
              QStringLiteral("IPAGothic"));
    EXPECT_EQ(QFontInfo(FontToQFont(TFont{.Name = "ＭＳ Ｐゴシック"})).family(),
              QStringLiteral("IPAPGothic"));
}

TEST(FontTest, ColorValuesAreBgrOrSystemColors) {
    // Colour values hold blue in the high byte: 0x00336699 is red 0x99, green 0x66 and blue 0x33.
    EXPECT_EQ(ColorToQColor(0x00336699), QColor(0x99, 0x66, 0x33));
    EXPECT_EQ(QColorToColor(QColor(0x99, 0x66, 0x33)), 0x00336699u);
    // clWindowText is a system colour, taken from the application palette.
    EXPECT_EQ(ColorToQColor(clWindowText), QApplication::palette().color(QPalette::WindowText));
}

} // namespace
