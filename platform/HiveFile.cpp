#include "platform/HiveFile.h"

#include "platform/FileNames.h"
#include "platform/ProgramIdentity.h"
#include "platform/SafeFileWriter.h"
#include "platform/TRegistry.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <utility>

namespace hivefile {
namespace {

// The place and the system's reason, in the user's language: the text the editor shows.
[[noreturn]] void FailWith(const std::string& place, int error) {
    throw ERegistryException(place + ": " + std::strerror(error));
}

// What tells one content of the hive file from another without reading it.
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::time_t seconds = 0;
    long nanoseconds = 0;

    explicit Identity(const struct stat& st)
        : device(st.st_dev), inode(st.st_ino), size(st.st_size), seconds(st.st_mtim.tv_sec),
          nanoseconds(st.st_mtim.tv_nsec) {}
    bool operator==(const Identity&) const = default;
};

// The last hive parsed or written by this process.
struct Parsed {
    std::string path;
    std::optional<Identity> identity;
    std::shared_ptr<const RegistryKey> root;
};

std::mutex parsedMutex;
Parsed parsed;

std::shared_ptr<const RegistryKey> ParsedAlready(const std::string& hivePath,
                                                 const Identity& identity) {
    const std::lock_guard guard(parsedMutex);
    return parsed.path == hivePath && parsed.identity == identity ? parsed.root : nullptr;
}

void Remember(const std::string& hivePath, std::optional<Identity> identity,
              std::shared_ptr<const RegistryKey> root) {
    const std::lock_guard guard(parsedMutex);
    parsed = {hivePath, identity, identity ? std::move(root) : nullptr};
}

std::shared_ptr<const RegistryKey> EmptyHive() {
    static const auto kEmpty = std::make_shared<const RegistryKey>();
    return kEmpty;
}

// Reads straight into a string of the size the file had when looked at (sizeHint), so that a
// large hive is copied once; a file that grew meanwhile is read on to its end.
std::string ReadAll(int fd, const std::string& hivePath, off_t sizeHint) {
    std::string text(static_cast<std::size_t>(std::max<off_t>(sizeHint, 0)) + 4096, '\0');
    std::size_t length = 0;
    for (;;) {
        if (length == text.size()) {
            text.resize(text.size() * 2);
        }
        const ssize_t count = sys::Read(fd, text.data() + length, text.size() - length);
        if (count == 0) {
            text.resize(length);
            return text;
        }
        if (count < 0) {
            FailWith(hivePath, errno);
        }
        length += static_cast<std::size_t>(count);
    }
}

// The hive the file holds, empty when there is no file; throws EHiveSyntaxError when it cannot
// be parsed.
std::shared_ptr<const RegistryKey> ParseFile(const std::string& hivePath) {
    struct stat st {};
    if (sys::Stat(hivePath.c_str(), &st) != 0) {
        if (errno == ENOENT) {
            return EmptyHive();
        }
        FailWith(hivePath, errno);
    }
    if (auto root = ParsedAlready(hivePath, Identity(st))) {
        return root;
    }
    const FileDescriptor file(sys::Open(hivePath.c_str(), O_RDONLY));
    if (!file.IsOpen()) {
        if (errno == ENOENT) {
            return EmptyHive();
        }
        FailWith(hivePath, errno);
    }
    // the identity of what is read, which may have replaced what was looked at
    if (sys::Fstat(file.Get(), &st) != 0) {
        FailWith(hivePath, errno);
    }
    auto root =
        std::make_shared<const RegistryKey>(ParseHive(ReadAll(file.Get(), hivePath, st.st_size)));
    Remember(hivePath, Identity(st), root);
    return root;
}

std::string TimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// Whether anything, a dangling link included, bears the name; a failing look throws, since
// a rename to a name wrongly taken as free would replace what bears it.
bool NameTaken(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) {
        return true;
    }
    if (errno != ENOENT) {
        FailWith(path, errno);
    }
    return false;
}

// Renames an unreadable hive to a name not taken yet, so it is never overwritten.
void MoveAside(const std::string& hivePath) {
    const std::string base = hivePath + ".corrupt-" + TimeStamp();
    std::string target = base;
    for (int number = 2; NameTaken(target); ++number) {
        target = base + "-" + std::to_string(number);
    }
    if (rename(hivePath.c_str(), target.c_str()) != 0) {
        FailWith(hivePath, errno);
    }
}

std::mutex reportMutex;
FailureHandler failureHandler;
std::set<std::string> reportedHives; // failures told and not followed by a written change

} // namespace

std::string PathNow() {
    const std::string configHome = UserBaseFolder("XDG_CONFIG_HOME", ".config");
    return configHome.empty() ? std::string() : configHome + "/" + Program().folder + "/user.reg";
}

std::shared_ptr<const RegistryKey> Read(const std::string& hivePath) {
    try {
        return ParseFile(hivePath);
    } catch (const EHiveSyntaxError&) {
    }
    try {
        const Lock lock(hivePath);
        return ReadLocked(hivePath);
    } catch (const ERegistryException&) {
        return EmptyHive(); // cannot be moved aside now; the next change tries again
    }
}

Lock::Lock(const std::string& hivePath) {
    const std::string folder = ExtractFileDir(hivePath);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        FailWith(folder, error.value());
    }
    file = FileDescriptor(sys::Open((hivePath + ".lock").c_str(), O_RDWR | O_CREAT, 0600));
    if (!file.IsOpen()) {
        FailWith(hivePath + ".lock", errno);
    }
    while (flock(file.Get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            FailWith(hivePath, errno);
        }
    }
}

Lock::~Lock() {
    flock(file.Get(), LOCK_UN);
}

std::shared_ptr<const RegistryKey> ReadLocked(const std::string& hivePath) {
    try {
        return ParseFile(hivePath);
    } catch (const EHiveSyntaxError&) {
        MoveAside(hivePath);
        return EmptyHive();
    }
}

void Write(const std::string& hivePath, std::shared_ptr<const RegistryKey> root) {
    Remember(hivePath, std::nullopt, nullptr);
    try {
        SafeFileWriter::WriteWhole(hivePath, SerializeHive(*root), 0600);
    } catch (const FileWriteError& error) {
        FailWith(hivePath, error.Code());
    }
    struct stat st {};
    if (sys::Stat(hivePath.c_str(), &st) == 0) {
        Remember(hivePath, Identity(st), std::move(root));
    }
}

void SetFailureHandler(FailureHandler handler) {
    const std::lock_guard guard(reportMutex);
    failureHandler = std::move(handler);
}

void ReportFailure(const std::string& hivePath, const AnsiString& reason) {
    FailureHandler handler;
    {
        const std::lock_guard guard(reportMutex);
        if (!reportedHives.insert(hivePath).second) {
            return;
        }
        handler = failureHandler;
    }
    if (handler) {
        handler(reason);
    }
}

void ReportWritten(const std::string& hivePath) {
    const std::lock_guard guard(reportMutex);
    reportedHives.erase(hivePath);
}

} // namespace hivefile
