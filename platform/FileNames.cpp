/*
 * Splits and joins POSIX paths at their last '/' and picks per-user folders from the environment,
 * falling back from the named variable to HOME and then to the password database.
 */
#include "platform/FileNames.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

AnsiString ExtractFileName(const AnsiString& path) {
    const auto slash = path.rfind('/');
    return slash == AnsiString::npos ? path : path.substr(slash + 1);
}

AnsiString ExtractFileDir(const AnsiString& path) {
    const auto slash = path.rfind('/');
    if (slash == AnsiString::npos) {
        return {};
    }
    // "/b" gives "/"; "a//b" gives "a//", keeping the slash before the empty component.
    if (slash == 0 || path[slash - 1] == '/') {
        return path.substr(0, slash + 1); // a root, or an empty last component, keeps its slash
    }
    return path.substr(0, slash);
}

AnsiString ExtractFileExt(const AnsiString& path) {
    const AnsiString name = ExtractFileName(path);
    const auto dot = name.rfind('.');
    // Only the name is searched, so a dot in a folder does not count: "/a.d/b" gives "", while
    // ".bashrc" gives ".bashrc".
    return dot == AnsiString::npos ? AnsiString() : name.substr(dot);
}

AnsiString JoinPath(const AnsiString& folder, const AnsiString& name) {
    // An empty folder gives "/" plus the name: ("", "b") becomes "/b".
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

AnsiString UserBaseFolder(const char* variable, const char* belowHome) {
    const char* set = std::getenv(variable);
    // An unset, empty or relative value is ignored.
    if (set && set[0] == '/') {
        return set;
    }
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') {
        return JoinPath(home, belowHome);
    }
    // Reached when HOME is unset or relative; the user's entry in the password database supplies
    // the home folder.
    const passwd* user = getpwuid(getuid());
    return user ? JoinPath(user->pw_dir, belowHome) : AnsiString();
}

AnsiString TemporaryFolder() {
    const char* set = std::getenv("TMPDIR");
    return set && set[0] == '/' ? AnsiString(set) : AnsiString("/tmp");
}
