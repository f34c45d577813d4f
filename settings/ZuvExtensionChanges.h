// What one run of the settings dialog changed: the settings it added or changed and the
// extensions it deleted, found by comparing the list it was shown with the one it gave back.
// Applied to the list as stored when the dialog is confirmed, so that what another editor
// stored meanwhile stays; for an extension that both changed, these changes win.
#pragma once

#include "settings/ZuvExtensionList.h"

#include <memory>
#include <vector>

class ZuvExtensionChanges {
public:
    ZuvExtensionChanges(const ZuvExtensionList& before, const ZuvExtensionList& after);

    // The stored list, sorted with one entry per extension (the last of several wins, as in
    // the dialog), with these changes made.
    std::unique_ptr<ZuvExtensionList> AppliedTo(const ZuvExtensionList& stored) const;

private:
    std::vector<ZuvExtensionInfo> settled; // added or changed
    std::vector<AnsiString> deleted;
};
