/*
 * A registry-serialisable list of owned extension settings. When it is filled through
 * AddOrReplace, it is kept in byte order of extension with one entry per extension. Lookups
 * normalise the text they are given, so ".TXT" finds "txt".
 */
#include "settings/ZuvExtensionList.h"

ZuvExtensionList::~ZuvExtensionList() {
    DeleteItems();
}

ZuvExtensionInfo* ZuvExtensionList::GetInfo(int index) const {
    // Items are stored as the base type, so the pointer is cast through it.
    return static_cast<ZuvExtensionInfo*>(static_cast<BryRegistrySerializable*>(Items(index)));
}

int ZuvExtensionList::IndexOfExtension(const AnsiString& text) const {
    const AnsiString extension = ZuvExtensionInfo::NormalizeExtension(text);
    for (int i = 0; i < Count(); ++i) {
        if (GetInfo(i)->GetExtension() == extension) {
            return i;
        }
    }
    return -1;
}

int ZuvExtensionList::IndexOfInfo(const ZuvExtensionInfo* info) const {
    return IndexOfExtension(info->GetExtension());
}

void ZuvExtensionList::AddOrReplace(ZuvExtensionInfo* info) {
    const int old = IndexOfInfo(info);
    if (old >= 0) {
        ZuvExtensionInfo* replaced = GetInfo(old);
        // The old entry is taken out before the search for a place, so the new entry never lands
        // next to it.
        Delete(old);
        if (replaced != info) { // the setting itself may be passed again
            delete replaced;
        }
    }
    // std::string compares as unsigned bytes, a prefix first.
    int index = 0;
    // Using <= places the new entry after any entries that compare equal. For the list "md",
    // "txt", adding "rst" stops at index 1.
    while (index < Count() && GetInfo(index)->GetExtension() <= info->GetExtension()) {
        ++index;
    }
    Insert(index, static_cast<BryRegistrySerializable*>(info));
}

int ZuvExtensionList::AddNewItem() {
    return AddItem(new ZuvExtensionInfo);
}
