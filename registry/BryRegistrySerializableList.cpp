#include "registry/BryRegistrySerializableList.h"

#include "platform/TRegistryTransaction.h"
#include "registry/BryRegistry.h"

namespace {

const char* const kCountName = "Count";

AnsiString ItemKeyName(const AnsiString& name, int index) {
    return name + "_" + std::to_string(index);
}

bool ItemKeyExists(const BryRegistry* registry, const AnsiString& name, int index) {
    return !registry->GetKeyPath().empty() && registry->KeyExists(ItemKeyName(name, index));
}

// A stored "Count" may lie far above the item keys that exist (a hand edit, a broken hive).
// Item keys are written without gaps, so two missing keys in a row end the stored items:
// the walk stops there instead of creating empty keys up to the count.
bool PastStoredItems(BryRegistry* registry, const AnsiString& name, int index, int count) {
    return index + 1 < count && !ItemKeyExists(registry, name, index) &&
           !ItemKeyExists(registry, name, index + 1);
}

} // namespace

int BryRegistrySerializableList::ReadCount(BryRegistry* registry) {
    try {
        return registry->ReadInteger(kCountName);
    } catch (const Exception&) {
        return 0;
    }
}

BryRegistrySerializable* BryRegistrySerializableList::GetItem(int index) const {
    if (index >= Count()) {
        return nullptr;
    }
    return static_cast<BryRegistrySerializable*>(Items(index));
}

void BryRegistrySerializableList::SaveToRegistry(const AnsiString& name, BryRegistry* registry) {
    // One replacement of the hive for the whole list: a kill leaves the old list or the new one.
    TRegistryTransaction transaction;
    const int count = Count();
    const int oldCount = ReadCount(registry);
    registry->WriteInteger(kCountName, count);
    for (int i = 0; i < count; ++i) {
        BryRegistry child(registry, ItemKeyName(name, i));
        try {
            GetItem(i)->SaveToRegistry(&child);
        } catch (const Exception&) {
            // the item's key stays as far as it was written
        }
    }
    for (int i = count; i < oldCount && !PastStoredItems(registry, name, i, oldCount); ++i) {
        registry->DeleteKey(ItemKeyName(name, i));
    }
    transaction.Commit();
}

void BryRegistrySerializableList::LoadFromRegistry(const AnsiString& name, BryRegistry* registry) {
    // Every item from the same state of the hive, which is looked at once.
    TRegistryTransaction transaction;
    const int count = ReadCount(registry);
    DeleteItems();
    for (int i = 0; i < count; ++i) {
        // A stored item key is found with one lookup below the list's key; a missing one is
        // made, unless the stored items end here.
        const AnsiString itemName = ItemKeyName(name, i);
        BryRegistry child;
        if (!child.OpenStoredSubkey(registry, itemName)) {
            if (PastStoredItems(registry, name, i, count)) {
                break;
            }
            child.OpenSubkeyPath(registry, itemName);
        }
        const int index = AddNewItem();
        BryRegistrySerializable* item = GetItem(index);
        try {
            item->LoadFromRegistry(&child);
        } catch (const Exception&) {
            Delete(index);
            delete item;
        }
    }
    try {
        transaction.Commit(); // the item keys that were missing
    } catch (const Exception&) {
        // the items are loaded; the keys are made again next time
    }
}

void BryRegistrySerializableList::DeleteItems() {
    // The pointers go all at once afterwards: taking each from the front would move all the
    // others every time.
    for (int i = 0; i < Count(); ++i) {
        delete GetItem(i);
    }
    Clear();
}
