/*
 * Shows the extension maintenance form modally over the stored list, and hands back the edited
 * list only when the dialog ended with OK.
 */
#include "ui/ExtensionSettingsDialog.h"

#include "ui/TZuvExtensionMaintenanceForm.h"

std::unique_ptr<ZuvExtensionList> RunExtensionSettingsDialog(const ZuvExtensionList& stored) {
    // Made for this one run and deleted before returning.
    const std::unique_ptr<TZuvExtensionMaintenanceForm> form(
        Application->CreateForm<TZuvExtensionMaintenanceForm>());
    form->SetExtensionList(&stored);
    // Starts from no result, so only the OK button's mrOk yields a list.
    form->SetModalResult(mrNone);
    if (form->ShowModal() != mrOk) {
        return nullptr;
    }
    return form->GetExtensionList();
}
