/*
 * Records what one dialog run changed and replays it on a list read later. The constructor reduces
 * the shown list and the returned list to one entry per extension, the last one winning. It keeps,
 * by value, entries that are new or whose codes differ, and it keeps the names of extensions that
 * disappeared. AppliedTo copies the stored list, removes those extensions, then adds the kept
 * entries, so these changes win over whatever was stored.
 */
#include "settings/ZuvExtensionChanges.h"

#include <map>

namespace {

// Each extension's setting as the dialog shows it: the last of several entries wins.
std::map<AnsiString, const ZuvExtensionInfo*> Effective(const ZuvExtensionList& list) {
    std::map<AnsiString, const ZuvExtensionInfo*> settings;
    for (int i = 0; i < list.Count(); ++i) {
        settings[list.GetInfo(i)->GetExtension()] = list.GetInfo(i);
    }
    return settings;
}

bool SameCodes(const ZuvExtensionInfo& a, const ZuvExtensionInfo& b) {
    return a.GetKanjiCode() == b.GetKanjiCode() && a.GetNewlineType() == b.GetNewlineType();
}

} // namespace

ZuvExtensionChanges::ZuvExtensionChanges(const ZuvExtensionList& before,
                                         const ZuvExtensionList& after) {
    const auto shown = Effective(before);
    const auto confirmed = Effective(after);
    for (const auto& [extension, info] : confirmed) {
        const auto old = shown.find(extension);
        // Only the kanji code and newline type are compared; the map key already matches the
        // extension.
        if (old == shown.end() || !SameCodes(*old->second, *info)) {
            settled.push_back(*info);
        }
    }
    for (const auto& [extension, info] : shown) {
        // An extension missing from the confirmed list was deleted in the dialog, even if it was
        // stored several times.
        if (!confirmed.contains(extension)) {
            deleted.push_back(extension);
        }
    }
}

std::unique_ptr<ZuvExtensionList>
ZuvExtensionChanges::AppliedTo(const ZuvExtensionList& stored) const {
    auto list = std::make_unique<ZuvExtensionList>();
    for (int i = 0; i < stored.Count(); ++i) {
        // The list owns these copies. AddOrReplace sorts them and frees earlier duplicates, so the
        // copy holds one entry per extension.
        list->AddOrReplace(new ZuvExtensionInfo(*stored.GetInfo(i)));
    }
    for (const AnsiString& extension : deleted) {
        if (const int index = list->IndexOfExtension(extension); index >= 0) {
            // Delete only takes the pointer out of the list, so the entry is freed here first.
            delete list->GetInfo(index);
            list->Delete(index);
        }
    }
    for (const ZuvExtensionInfo& info : settled) {
        // AddOrReplace frees any stored entry for the same extension and puts the copy in sorted
        // order.
        list->AddOrReplace(new ZuvExtensionInfo(info));
    }
    return list;
}
