#include "platform/TForm.h"

#include <QPushButton>

TForm::TForm(QWidget* parent) : TFormAdapter<QDialog>(parent) {}

TModalResult TForm::ShowModal() {
    modalResult = mrNone;
    inModalRun = true;
    exec();
    inModalRun = false;
    if (modalResult == mrNone) {
        modalResult = mrCancel;
    }
    return modalResult;
}

void TForm::SetModalResult(TModalResult result) {
    modalResult = result;
    if (inModalRun && result != mrNone) {
        done(result);
    }
}

void TForm::reject() {
    modalResult = mrCancel;
    QDialog::reject();
}

void TForm::SetDefaultButton(QPushButton* button) {
    defaultButton = button;
    button->setDefault(true);
}

namespace {

bool IsEnter(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    return (event.key() == Qt::Key_Return && modifiers == Qt::NoModifier) ||
           (event.key() == Qt::Key_Enter &&
            (modifiers == Qt::NoModifier || modifiers == Qt::KeypadModifier));
}

} // namespace

void TForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    if (IsEnter(*event)) {
        event->accept();
        PressEnter();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Never QDialog's choice: it presses the button that Qt made the default when it
// last had the focus, or the one after the focused button when shown, which may
// be the button the user least wants.
void TForm::PressEnter() {
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    QPushButton* button = focused != nullptr ? focused : defaultButton.data();
    if (button != nullptr && button->isVisible() && button->isEnabled()) {
        button->click();
    }
}
