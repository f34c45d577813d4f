// Makes the changes of several registry calls one change of the hive file.
//
// While a transaction is open, every TRegistry of its thread working on the same hive reads
// the hive as it was when the transaction began plus the changes made since, and changes only
// that copy; Commit writes them in one replacement of the file, so that a kill at any moment
// leaves the hive as it was before or with all of them. The hive's lock is held from the start,
// so another process's changes are neither lost nor mixed in halfway. A transaction opened
// inside another on the same hive joins it: only the outermost one writes.
#pragma once

#include "platform/RegistryHive.h"

#include <memory>
#include <string>

namespace hivefile {
class Lock;
}

class TRegistryTransaction {
public:
    // On the hive that the environment names now.
    TRegistryTransaction();
    explicit TRegistryTransaction(const std::string& hivePath);
    // Changes not committed are dropped.
    ~TRegistryTransaction();
    TRegistryTransaction(const TRegistryTransaction&) = delete;
    TRegistryTransaction& operator=(const TRegistryTransaction&) = delete;

    // Writes the changes made since the start or the last Commit, if any; throws
    // ERegistryException when the hive cannot be written (or could not be locked or read at
    // the start), and then they are not written.
    void Commit();

    // The transaction open in this thread on that hive, or null.
    static TRegistryTransaction* OpenOn(const std::string& hivePath);
    // The hive with the changes made so far.
    std::shared_ptr<const RegistryKey> Hive() const;
    // The hive to change; copied on the first change.
    RegistryKey& Change();
    // Whether the hive is the copy being changed: any other one a transaction gave stays as it is.
    bool IsChanging(const RegistryKey* hive) const;

private:
    TRegistryTransaction& Owner();
    const TRegistryTransaction& Owner() const;
    void Begin();

    std::string hivePath;
    TRegistryTransaction* outer; // the one open before, back in place when this one ends
    bool joined = false;
    std::unique_ptr<hivefile::Lock> lock;
    std::shared_ptr<const RegistryKey> root;
    std::shared_ptr<RegistryKey> changed; // root itself once a change was made
    std::string failure;                  // why the hive cannot be changed; "" when it can
};
