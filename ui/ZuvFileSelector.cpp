/*
 * Wraps the open and save dialogs of one form made with the selector; each selection runs a dialog
 * and returns its file name, or an empty string when it is not executed.
 */
#include "ui/ZuvFileSelector.h"

namespace {
AnsiString Run(TFileDialog& dialog) {
    return dialog.Execute() ? dialog.FileName() : AnsiString();
}
} // namespace

ZuvFileSelector::ZuvFileSelector(ZuvEditor* owner)
    : editor(owner), form(Application->CreateForm<TZuvFileSelectorDialogsForm>()) {}

ZuvFileSelector::~ZuvFileSelector() {
    delete form.data();
}

AnsiString ZuvFileSelector::SelectOpenFileName() {
    return Run(form->OpenDialog);
}

AnsiString ZuvFileSelector::SelectSaveFileName() {
    return Run(form->SaveDialog);
}
