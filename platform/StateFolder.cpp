/*
 * Finds the editor's state folder under the XDG state base and creates folder chains that only the
 * owner can use. Because mkdir's mode is reduced by the umask, every folder this code creates is
 * then set to 0700 through an open descriptor.
 */
#include "platform/StateFolder.h"

#include "platform/FileDescriptor.h"
#include "platform/FileNames.h"
#include "platform/FileWriteError.h"
#include "platform/ProgramIdentity.h"

#include <cerrno>
#include <fcntl.h>

namespace {

constexpr mode_t kPrivate = 0700;

// mkdir takes the umask off the mode: set it after.
void MakePrivate(const std::string& folder) {
    const FileDescriptor dir(sys::Open(folder.c_str(), O_RDONLY | O_DIRECTORY));
    if (!dir.IsOpen() || sys::Fchmod(dir.Get(), kPrivate) != 0) {
        throw FileWriteError(errno);
    }
}

} // namespace

std::string StateFolder() {
    const std::string base = UserBaseFolder("XDG_STATE_HOME", ".local/state");
    return base.empty() ? base : base + "/" + Program().folder;
}

void MakePrivateFolders(const std::string& path) {
    // The search starts at index 1 to skip a leading slash, so "/a/b" gives the prefixes "/a" and
    // then "/a/b". npos takes the whole path and marks the last prefix. An existing middle prefix
    // is left unchanged, and any mkdir error other than EEXIST throws.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string prefix = path.substr(0, slash);
        const bool last = slash == std::string::npos;
        if (sys::Mkdir(prefix.c_str(), kPrivate) == 0 || (last && errno == EEXIST)) {
            MakePrivate(prefix);
        } else if (errno != EEXIST) {
            throw FileWriteError(errno);
        }
        if (last) {
            return;
        }
    }
}
