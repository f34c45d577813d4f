#include "settings/ZuvExtensionManager.h"

#include "platform/TRegistryTransaction.h"
#include "registry/BryRegistry.h"

#include <utility>

namespace {

// The view's settings spell it "BryApp": the same key, since key names compare
// without case; each keeps the spelling it has always been stored with.
const char* const kApplicationKey = "Software\\BRyApp\\ZuvEditorChan";
const char* const kListName = "Extension";

} // namespace

ZuvExtensionManager::ZuvExtensionManager(ExtensionSettingsDialog settingsDialog)
    : dialog(std::move(settingsDialog)), list(std::make_unique<ZuvExtensionList>()) {
    LoadSettings();
}

ZuvExtensionManager::~ZuvExtensionManager() = default;

ZuvExtensionInfo* ZuvExtensionManager::FindByExtension(const AnsiString& extension) const {
    const int index = list->IndexOfExtension(extension);
    return index < 0 ? nullptr : list->GetInfo(index);
}

bool ZuvExtensionManager::EditSettings() {
    std::unique_ptr<ZuvExtensionList> confirmed = dialog ? dialog(*list) : nullptr;
    if (!confirmed) {
        return false;
    }
    edits = std::make_unique<ZuvExtensionChanges>(*list, *confirmed);
    list = std::move(confirmed);
    return true;
}

void ZuvExtensionManager::LoadSettings() {
    list = std::make_unique<ZuvExtensionList>();
    BryRegistry registry;
    if (!OpenSettingsKey(&registry)) {
        return;
    }
    try {
        list->LoadFromRegistry(kListName, &registry);
    } catch (const Exception&) {
        // the settings read so far stay
    }
}

void ZuvExtensionManager::SaveSettings() {
    // Read, merged and written under the hive's lock, so that no other editor's change
    // comes between.
    TRegistryTransaction transaction;
    BryRegistry registry;
    if (!OpenSettingsKey(&registry)) {
        return;
    }
    try {
        if (edits) {
            ZuvExtensionList stored;
            stored.LoadFromRegistry(kListName, &registry);
            list = edits->AppliedTo(stored);
        }
        list->SaveToRegistry(kListName, &registry);
        transaction.Commit();
    } catch (const Exception&) {
        // nothing was written; the registry tells the failure
    }
}

bool ZuvExtensionManager::OpenSettingsKey(BryRegistry* registry) {
    return registry->OpenKeyPath(kApplicationKey);
}
