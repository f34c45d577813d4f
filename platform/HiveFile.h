// The hive file of the registry: read through a cache of its parsed form, changed under a lock
// file beside it, replaced whole. Failures throw ERegistryException (TRegistry.h) with the strerror
// text.
#pragma once

#include "platform/AnsiString.h"
#include "platform/FileDescriptor.h"
#include "platform/RegistryHive.h"

#include <functional>
#include <memory>
#include <string>

namespace hivefile {

// ${XDG_CONFIG_HOME:-$HOME/.config}/PROGRAM/user.reg (PROGRAM: the folder of Program()) as
// the environment names it now; "" when there is no home folder.
std::string PathNow();

// The hive as the file holds it now, empty when there is no file. Parsed again only when the
// file is another one or changed (device, inode, size, modification time in ns), so that a
// large hive costs one parse per change however often it is read. An unparsable hive is moved
// aside to user.reg.corrupt-<time> (under the lock) and read as empty.
std::shared_ptr<const RegistryKey> Read(const std::string& hivePath);

// The exclusive lock on user.reg.lock, held while it lives; makes the folder when missing.
class Lock {
public:
    explicit Lock(const std::string& hivePath);
    // Unlocks before closing, so that a close that fails cannot keep the lock.
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    FileDescriptor file;
};

// Read with the lock held: an unparsable hive is moved aside at once.
std::shared_ptr<const RegistryKey> ReadLocked(const std::string& hivePath);

// Replaces the hive (a symlink's target) so that a kill leaves the old or the new one. Call with
// the lock held.
void Write(const std::string& hivePath, std::shared_ptr<const RegistryKey> root);

using FailureHandler = std::function<void(const AnsiString& reason)>;
void SetFailureHandler(FailureHandler handler);
// Tells the handler why a change of the hive was lost, unless it was told so for this hive
// since the last change written there.
void ReportFailure(const std::string& hivePath, const AnsiString& reason);
void ReportWritten(const std::string& hivePath);

} // namespace hivefile
