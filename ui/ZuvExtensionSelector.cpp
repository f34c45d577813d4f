/*
 * Keeps a kanji code and newline type between runs of the selection form. The setters change both
 * the kept values and the form. Each run first loads the kept values into the form, and only a
 * confirmed run copies the form's choices back. ExecuteForOpen and ExecuteForSave differ only in
 * whether the newline panel is visible.
 */
#include "ui/ZuvExtensionSelector.h"

#include <QFrame>

ZuvExtensionSelector::ZuvExtensionSelector(ZuvEditor* owner)
    : editor(owner), form(Application->CreateForm<TZuvExtensionSelectForm>()) {
    form->SetSelector(this);
}

ZuvExtensionSelector::~ZuvExtensionSelector() {
    delete form.data();
}

void ZuvExtensionSelector::SetKanjiCode(KanjiCode code) {
    kanjiCode = code;
    form->SetKanjiCode(code);
}

void ZuvExtensionSelector::SetNewlineType(NewlineType type) {
    newlineType = type;
    form->SetNewlineType(type);
}

bool ZuvExtensionSelector::ExecuteForOpen(const AnsiString& notice) {
    form->ExtensionCodePanel->setVisible(true);
    form->ExtensionNewlinePanel->setVisible(false);
    return Execute(notice);
}

bool ZuvExtensionSelector::ExecuteForSave(const AnsiString& notice) {
    form->ExtensionCodePanel->setVisible(true);
    form->ExtensionNewlinePanel->setVisible(true);
    return Execute(notice);
}

bool ZuvExtensionSelector::Execute(const AnsiString& notice) {
    form->SetKanjiCode(kanjiCode);
    form->SetNewlineType(newlineType);
    confirmed = form->Execute(notice);
    // A cancelled run leaves kanjiCode and newlineType as they were, so the next run starts from
    // the same values.
    if (confirmed) {
        kanjiCode = form->GetKanjiCode();
        newlineType = form->GetNewlineType();
    }
    return confirmed;
}
