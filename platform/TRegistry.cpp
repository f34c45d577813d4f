/*
 * Opens, reads and writes keys of one hive file, each key named by its path of components from the
 * root. Reads go through Hive, which gives the hive of a transaction open on this path in this
 * thread, changes included, or else the file as read now. Each change runs in its own
 * TRegistryTransaction, which joins an outer one when there is one. A key must be opened before
 * values are read or written; the node found for it is cached with the hive holding it.
 */
#include "platform/TRegistry.h"

#include "platform/HiveFile.h"
#include "platform/RegistryHive.h"
#include "platform/TRegistryTransaction.h"

#include <utility>

namespace {

// Stops with null at the first missing component; an empty path gives the root. A template so it
// walks both the read-only hive and the copy being changed.
template <typename Key> Key* FindKey(Key& root, const std::vector<AnsiString>& path) {
    Key* key = &root;
    for (auto component = path.begin(); key && component != path.end(); ++component) {
        key = key->FindSubkey(*component);
    }
    return key;
}

} // namespace

// The path is taken once, so this accessor stays on that file.
TRegistry::TRegistry() : hivePath(hivefile::PathNow()) {}

void TRegistry::SetFailureHandler(FailureHandler handler) {
    hivefile::SetFailureHandler(std::move(handler));
}

std::shared_ptr<const RegistryKey> TRegistry::Hive() const {
    if (const TRegistryTransaction* transaction = TRegistryTransaction::OpenOn(hivePath)) {
        return transaction->Hive();
    }
    return hivefile::Read(hivePath);
}

bool TRegistry::ResolvePath(const AnsiString& key, KeyPath& path) const {
    std::string_view rest = key;
    const bool fromRoot = rest.starts_with('\\');
    if (fromRoot) {
        rest.remove_prefix(1);
    }
    // Example: with {"A"} open, "B\C" resolves to {"A","B","C"} and "\B" to {"B"}; "" and "\" give
    // false.
    path = (keyOpen && !fromRoot) ? openPath : KeyPath();
    if (rest.empty()) {
        return false;
    }
    for (;;) {
        const std::string_view component = rest.substr(0, rest.find('\\'));
        // Checked before each push, so an accepted path never exceeds kMaxKeyDepth components.
        if (!IsValidKeyName(component) || path.size() == kMaxKeyDepth) {
            return false;
        }
        path.emplace_back(component);
        if (component.size() == rest.size()) {
            return true;
        }
        rest.remove_prefix(component.size() + 1);
    }
}

bool TRegistry::OpenKey(const AnsiString& key, bool canCreate) {
    KeyPath path;
    if (hivePath.empty() || !ResolvePath(key, path)) {
        return false;
    }
    try {
        // No transaction, so no lock is taken just to look.
        if (!canCreate) {
            return OpenFoundKey(std::move(path));
        }
        // Looked up again under the lock; when the key exists nothing is changed and nothing is
        // committed. Inside an outer transaction on this hive, Commit writes nothing and the keys
        // reach the file when that one commits.
        if (TRegistryTransaction transaction(hivePath); !FindKey(*transaction.Hive(), path)) {
            RegistryKey* created = &transaction.Change();
            for (const AnsiString& component : path) {
                created = &created->ObtainSubkey(component);
            }
            transaction.Commit();
        }
    } catch (const ERegistryException&) {
        return false;
    }
    // Nothing is cached here, so the first read finds the key again.
    SetOpenPath(std::move(path));
    return true;
}

bool TRegistry::OpenFoundKey(KeyPath path) {
    const std::shared_ptr<const RegistryKey> root = Hive();
    const RegistryKey* key = FindKey(*root, path);
    if (!key) {
        return false;
    }
    SetOpenPath(std::move(path));
    Remember(root, key);
    return true;
}

bool TRegistry::OpenSubkeyOf(const TRegistry& parent, const AnsiString& subkeyName) {
    // The subkey's path would be one component longer than the parent's, hence the depth check.
    if (!parent.keyOpen || parent.hivePath != hivePath || hivePath.empty() ||
        !IsValidKeyName(subkeyName) || parent.openPath.size() == kMaxKeyDepth) {
        return false;
    }
    try {
        // The parent's key as it found it last in this hive: one lookup for the subkey.
        const std::shared_ptr<const RegistryKey> root = Hive();
        // Uses and refreshes the parent's cache, then searches only the last component.
        const RegistryKey* parentKey = parent.FindOpenKey(root);
        const RegistryKey* key = parentKey ? parentKey->FindSubkey(subkeyName) : nullptr;
        if (!key) {
            return false;
        }
        KeyPath path = parent.openPath;
        path.push_back(subkeyName);
        SetOpenPath(std::move(path));
        Remember(root, key);
        return true;
    } catch (const ERegistryException&) {
        return false;
    }
}

// An empty path means no key is open; the cache is dropped so the next read finds the new key.
void TRegistry::SetOpenPath(KeyPath path) {
    keyOpen = !path.empty();
    openPath = std::move(path);
    foundInHive = nullptr;
    foundKey = nullptr;
}

bool TRegistry::KeyExists(const AnsiString& key) const {
    KeyPath path;
    if (hivePath.empty() || !ResolvePath(key, path)) {
        return false;
    }
    try {
        return FindKey(*Hive(), path) != nullptr;
    } catch (const ERegistryException&) {
        return false;
    }
}

void TRegistry::CloseKey() {
    SetOpenPath({});
}

bool TRegistry::DeleteKey(const AnsiString& key) {
    KeyPath path;
    if (hivePath.empty() || !ResolvePath(key, path)) {
        return false;
    }
    // ResolvePath succeeded, so path has a component; an empty parentPath means the root.
    const KeyPath parentPath(path.begin(), path.end() - 1);
    try {
        // A missing key returns false without the lock; a present one is checked again under it.
        if (!FindKey(*Hive(), path)) {
            return false;
        }
        TRegistryTransaction transaction(hivePath);
        const RegistryKey* parent = FindKey(*transaction.Hive(), parentPath);
        if (!parent || !parent->FindSubkey(path.back())) {
            return false;
        }
        // Change copies the hive just searched, so the parent is found in the copy too.
        FindKey(transaction.Change(), parentPath)->RemoveSubkey(path.back());
        transaction.Commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

const RegistryKey* TRegistry::FindOpenKey(const std::shared_ptr<const RegistryKey>& root) const {
    // A hit needs the very same hive object as last time; reading many values of one key then
    // walks the path once.
    if (root == foundInHive) {
        return foundKey;
    }
    const RegistryKey* key = FindKey(*root, openPath);
    Remember(root, key);
    return key;
}

void TRegistry::Remember(const std::shared_ptr<const RegistryKey>& root,
                         const RegistryKey* key) const {
    const TRegistryTransaction* transaction = TRegistryTransaction::OpenOn(hivePath);
    // A copy still being changed is not cached, since a later Change may remove the node; holding
    // root keeps a cached node alive.
    if (!transaction || !transaction->IsChanging(root.get())) {
        foundInHive = root;
        foundKey = key;
    }
}

const RegistryValue* TRegistry::FindOpenValue(const std::shared_ptr<const RegistryKey>& root,
                                              const AnsiString& name) const {
    const RegistryKey* key = FindOpenKey(root);
    return key ? key->FindValue(name) : nullptr;
}

int TRegistry::ReadInteger(const AnsiString& name) const {
    if (!keyOpen || hivePath.empty()) {
        throw ERegistryException("Failed to get data for '" + name + "'");
    }
    const std::shared_ptr<const RegistryKey> root = Hive();
    const RegistryValue* value = FindOpenValue(root, name);
    if (!value) {
        throw ERegistryException("Failed to get data for '" + name + "'");
    }
    // A REG_DWORD whose data is not exactly four bytes counts as another type.
    if (value->type != REG_DWORD || value->data.size() != 4) {
        throw ERegistryException("Invalid data type for '" + name + "'");
    }
    return static_cast<int>(DwordValue(value->data));
}

AnsiString TRegistry::ReadString(const AnsiString& name) const {
    if (!keyOpen || hivePath.empty()) {
        return "";
    }
    const std::shared_ptr<const RegistryKey> root = Hive();
    const RegistryValue* value = FindOpenValue(root, name);
    if (!value) {
        return "";
    }
    if (value->type != REG_SZ && value->type != REG_EXPAND_SZ) {
        throw ERegistryException("Invalid data type for '" + name + "'");
    }
    // Data without a zero byte is returned whole, as find gives npos.
    return value->data.substr(0, value->data.find('\0'));
}

void TRegistry::WriteInteger(const AnsiString& name, int value) {
    // A negative value is stored as its unsigned pattern: -1 becomes 0xFFFFFFFF.
    WriteValue(name, REG_DWORD, DwordData(static_cast<std::uint32_t>(value)));
}

void TRegistry::WriteString(const AnsiString& name, const AnsiString& value) {
    WriteValue(name, REG_SZ, value);
}

void TRegistry::WriteValue(const AnsiString& name, unsigned type, std::string data) {
    const std::string failure = "Failed to set data for '" + name + "'";
    if (!keyOpen || hivePath.empty()) {
        throw ERegistryException(failure + ": no key is open");
    }
    try {
        TRegistryTransaction transaction(hivePath);
        // Checked under the lock: a key deleted since it was opened makes the write fail instead
        // of being recreated.
        if (!FindKey(*transaction.Hive(), openPath)) {
            throw ERegistryException("the key has been deleted");
        }
        FindKey(transaction.Change(), openPath)->SetValue(name, type, std::move(data));
        transaction.Commit();
    } catch (const ERegistryException& error) {
        // Example: "Failed to set data for 'x': the key has been deleted".
        throw ERegistryException(failure + ": " + error.Message());
    }
}
