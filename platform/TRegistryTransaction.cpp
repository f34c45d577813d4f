/*
 * Transactions of a thread form a chain through innermost and outer; one begun while another on
 * the same path is open joins it and hands Hive, Change and IsChanging to that owner. The owner
 * locks and reads the hive at the start, copies it on the first change and writes the copy on
 * Commit.
 */
#include "platform/TRegistryTransaction.h"

#include "platform/HiveFile.h"
#include "platform/TRegistry.h"

namespace {

// Each destructor restores the one open before, so a thread's transactions must end in the reverse
// order they began.
thread_local TRegistryTransaction* innermost = nullptr;

} // namespace

TRegistryTransaction::TRegistryTransaction() : TRegistryTransaction(hivefile::PathNow()) {}

TRegistryTransaction::TRegistryTransaction(const std::string& path)
    : hivePath(path), outer(innermost) {
    // Asked before this one becomes innermost, or it would find itself.
    joined = OpenOn(hivePath) != nullptr;
    innermost = this;
    if (!joined) {
        Begin();
    }
}

TRegistryTransaction::~TRegistryTransaction() {
    innermost = outer;
}

void TRegistryTransaction::Begin() {
    if (hivePath.empty()) {
        failure = "there is no home folder for the settings";
        root = std::make_shared<const RegistryKey>();
        return;
    }
    try {
        lock = std::make_unique<hivefile::Lock>(hivePath);
        root = hivefile::ReadLocked(hivePath);
        return;
    } catch (const ERegistryException& error) {
        // Kept for Commit to throw; the hive is still read unlocked so reads work.
        failure = error.Message();
    }
    // Reading still works where the hive cannot be locked or changed.
    try {
        root = hivefile::Read(hivePath);
    } catch (const ERegistryException&) {
        root = std::make_shared<const RegistryKey>();
    }
}

TRegistryTransaction* TRegistryTransaction::OpenOn(const std::string& path) {
    for (TRegistryTransaction* open = innermost; open; open = open->outer) {
        // Joined ones are skipped, so only an owner is returned.
        if (!open->joined && open->hivePath == path) {
            return open;
        }
    }
    return nullptr;
}

TRegistryTransaction& TRegistryTransaction::Owner() {
    return joined ? *OpenOn(hivePath) : *this;
}

const TRegistryTransaction& TRegistryTransaction::Owner() const {
    return joined ? *OpenOn(hivePath) : *this;
}

std::shared_ptr<const RegistryKey> TRegistryTransaction::Hive() const {
    return Owner().root;
}

RegistryKey& TRegistryTransaction::Change() {
    TRegistryTransaction& owner = Owner();
    if (!owner.changed) {
        // Hives handed out earlier stay as they were; root now shows the changes.
        owner.changed = std::make_shared<RegistryKey>(*owner.root);
        owner.root = owner.changed;
    }
    return *owner.changed;
}

bool TRegistryTransaction::IsChanging(const RegistryKey* hive) const {
    return hive && Owner().changed.get() == hive;
}

void TRegistryTransaction::Commit() {
    if (joined || !changed) {
        return;
    }
    // Cleared before the write whether or not it succeeds; another Commit writes only after
    // another Change.
    std::shared_ptr<const RegistryKey> written = std::exchange(changed, nullptr);
    try {
        if (!failure.empty()) {
            throw ERegistryException(failure);
        }
        hivefile::Write(hivePath, written);
    } catch (const ERegistryException& error) {
        hivefile::ReportFailure(hivePath, error.Message());
        throw;
    }
    hivefile::ReportWritten(hivePath);
}
