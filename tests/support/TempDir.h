// Scratch folders and a private registry hive for tests.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zuvtest {

// A fresh folder under the system's temporary folder (or parent), removed with its contents.
class TempDir {
public:
    explicit TempDir(const std::filesystem::path& parent = std::filesystem::temp_directory_path());
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path; }
    // Path of a file in the folder, as a byte string.
    std::string File(const std::string& name) const { return (path / name).string(); }

private:
    std::filesystem::path path;
};

// Points an XDG base variable at a fresh temporary folder for its lifetime, so a test never
// reads or writes the user's own files.
class ScopedXdgHome {
public:
    explicit ScopedXdgHome(const char* variable);
    ~ScopedXdgHome();
    ScopedXdgHome(const ScopedXdgHome&) = delete;
    ScopedXdgHome& operator=(const ScopedXdgHome&) = delete;

    const std::filesystem::path& Path() const { return dir.Path(); }

private:
    const char* name;
    TempDir dir;
    std::optional<std::string> previous;
};

// The settings hive's folder.
class ScopedConfigHome : public ScopedXdgHome {
public:
    ScopedConfigHome() : ScopedXdgHome("XDG_CONFIG_HOME") {}
};

// Where copies of old content and the recovery journal go.
class ScopedStateHome : public ScopedXdgHome {
public:
    ScopedStateHome() : ScopedXdgHome("XDG_STATE_HOME") {}
};

// Whole-file helpers for fixtures.
void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);

} // namespace zuvtest
