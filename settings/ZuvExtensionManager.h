// Loads the extension settings from the registry, looks them up and saves them back. Made
// for one task and deleted right after it, so every task sees the registry as it is now.
#pragma once

#include "settings/ZuvExtensionChanges.h"
#include "settings/ZuvExtensionList.h"

#include <functional>
#include <memory>

class BryRegistry;

// Runs the settings dialog over the stored list; the list the user confirmed with OK, or none.
using ExtensionSettingsDialog =
    std::function<std::unique_ptr<ZuvExtensionList>(const ZuvExtensionList& stored)>;

class ZuvExtensionManager {
public:
    // Loads the stored settings. dialog is what EditSettings runs (ui/ has the real one).
    explicit ZuvExtensionManager(ExtensionSettingsDialog dialog = {});
    ~ZuvExtensionManager();
    ZuvExtensionManager(const ZuvExtensionManager&) = delete;
    ZuvExtensionManager& operator=(const ZuvExtensionManager&) = delete;

    // The setting for an extension as ExtractFileExt gives it (".txt", or "" for none), or
    // null; it stays owned by the manager.
    ZuvExtensionInfo* FindByExtension(const AnsiString& extension) const;

    // Registry failures end these silently: a load keeps what it read, a save writes nothing.
    void LoadSettings();
    // After a confirmed dialog, the dialog's changes are made to the list as stored now, which
    // becomes the list; otherwise the list is written as it is. Either is one change of the
    // hive, made under its lock.
    void SaveSettings();

    // Runs the settings dialog on the list; true when the user chose OK, and then the list
    // has been replaced and the changes made in the dialog are kept for SaveSettings. False
    // for a manager made without a dialog.
    bool EditSettings();

private:
    // Opens the application key, creating it when missing.
    static bool OpenSettingsKey(BryRegistry* registry);

    ExtensionSettingsDialog dialog;
    std::unique_ptr<ZuvExtensionList> list;
    std::unique_ptr<ZuvExtensionChanges> edits; // of the last confirmed dialog
};
