// The extension settings dialog as the settings manager runs it (ZuvExtensionManager's
// EditSettings), so that settings/ stays free of Qt.
#pragma once

#include "settings/ZuvExtensionList.h"

#include <memory>

// Runs the dialog over stored; the list the user confirmed with OK, or none.
std::unique_ptr<ZuvExtensionList> RunExtensionSettingsDialog(const ZuvExtensionList& stored);
