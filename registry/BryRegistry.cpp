/*
 * Opens registry keys by backslash-separated path and records the path given in keyPath, which
 * objects built from a parent or a source read to open their own keys. An empty parent path opens
 * nothing.
 */
#include "registry/BryRegistry.h"

#include <string_view>

namespace {

// Drops empty components so that doubled, leading or trailing separators never reach OpenKey:
// "\a\\b\" becomes "a\b".
AnsiString WithoutEmptyComponents(std::string_view path) {
    AnsiString components;
    while (!path.empty()) {
        const std::size_t separator = path.find('\\');
        const std::string_view component = path.substr(0, separator);
        path.remove_prefix(separator == std::string_view::npos ? path.size() : separator + 1);
        if (!component.empty()) {
            components += (components.empty() ? "" : "\\") + AnsiString(component);
        }
    }
    return components;
}

} // namespace

BryRegistry::BryRegistry(const BryRegistry* parent, const AnsiString& subkeyName) {
    OpenSubkeyPath(parent, subkeyName);
}

void BryRegistry::OpenSubkeyPath(const BryRegistry* parent, const AnsiString& subkeyName) {
    const AnsiString& parentPath = parent->GetKeyPath();
    // A parent with no key path leaves this object unopened.
    if (parentPath.empty()) {
        return;
    }
    OpenKeyPath(subkeyName.empty() ? parentPath : parentPath + "\\" + subkeyName);
}

BryRegistry::BryRegistry(const BryRegistry* source) {
    if (!source->GetKeyPath().empty()) {
        OpenKeyPath(source->GetKeyPath());
    }
}

bool BryRegistry::OpenStoredSubkey(const BryRegistry* parent, const AnsiString& subkeyName) {
    if (parent->GetKeyPath().empty() || !OpenSubkeyOf(*parent, subkeyName)) {
        return false;
    }
    // keyPath is set only after OpenSubkeyOf succeeds, so a failed open leaves it as it was.
    keyPath = parent->GetKeyPath() + "\\" + subkeyName;
    return true;
}

bool BryRegistry::OpenKeyPath(const AnsiString& path) {
    // A path that exists already is opened in one step, without taking the hive's lock for
    // each component.
    const AnsiString components = WithoutEmptyComponents(path);
    // A path made only of separators has no components, so nothing is opened, yet keyPath still
    // becomes that path.
    if (!components.empty() && !OpenKey(components, false) && !CreateKeyPath(components)) {
        return false;
    }
    // keyPath keeps the path as given, empty components included, not the cleaned form.
    keyPath = path;
    return true;
}

bool BryRegistry::CreateKeyPath(std::string_view components) {
    while (!components.empty()) {
        const std::size_t separator = components.find('\\');
        if (!OpenKey(AnsiString(components.substr(0, separator)), true)) {
            // On a failure the key opened so far is closed and false is returned; nothing here
            // removes keys created before it.
            CloseKey();
            return false;
        }
        components.remove_prefix(separator == std::string_view::npos ? components.size()
                                                                     : separator + 1);
    }
    return true;
}
