/*
 * Makes scratch folders and points an environment variable at one for a scope. A TempDir creates a
 * uniquely named folder with mkdtemp and removes it with everything in it. A ScopedXdgHome saves a
 * variable's old value, sets the variable to its own TempDir, and puts the old value back when it
 * ends.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace zuvtest {

TempDir::TempDir(const std::filesystem::path& parent) {
    std::string pattern = (parent / "zuvtest-XXXXXX").string();
    // mkdtemp rewrites the Xs in place, so it needs a writable buffer ending in NUL rather than
    // the string's const data.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    path = buffer.data();
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Owner rights are added first so that remove_all can enter and empty folders a test made
    // read-only. Errors are ignored so the destructor never throws.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path, ignored);
}

ScopedXdgHome::ScopedXdgHome(const char* variable) : name(variable) {
    // The value is copied because the pointer from getenv may not outlive the setenv below.
    if (const char* old = std::getenv(name)) {
        previous = old;
    }
    // The member dir is built before this body runs, so its folder already exists.
    setenv(name, dir.Path().c_str(), 1);
}

ScopedXdgHome::~ScopedXdgHome() {
    // This body runs before the member dir is destroyed, so the variable is restored before its
    // folder is removed.
    if (previous) {
        setenv(name, previous->c_str(), 1);
    } else {
        unsetenv(name);
    }
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace zuvtest
