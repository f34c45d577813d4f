// The subkeys or values of one registry key: named items in the order they were added, whose
// names compare without regard to ASCII case. Past a few items a map from the case-folded
// name finds them, so that a key with many thousands of subkeys is read and changed in
// linear time overall.
#pragma once

#include "platform/Ascii.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// True when two names are equal apart from the case of ASCII letters.
inline bool SameRegistryName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return ascii::Lower(x) == ascii::Lower(y); });
}

// A hash of a name that is the same for every spelling SameRegistryName finds equal (FNV-1a of
// the lower-cased bytes); looks up plain views of names without making strings.
struct RegistryNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept {
        std::uint64_t hash = 14695981039346656037u;
        for (const char c : name) {
            hash = (hash ^ static_cast<unsigned char>(ascii::Lower(c))) * 1099511628211u;
        }
        return static_cast<std::size_t>(hash);
    }
};

struct RegistryNameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept {
        return SameRegistryName(a, b);
    }
};

// Item needs Name() returning its name.
template <typename Item> class RegistryNamedItems {
public:
    const std::vector<Item>& All() const { return items; }

    // Null when missing.
    const Item* Find(std::string_view name) const {
        const std::size_t at = PositionOf(name);
        return at == items.size() ? nullptr : &items[at];
    }
    Item* Find(std::string_view name) {
        const std::size_t at = PositionOf(name);
        return at == items.size() ? nullptr : &items[at];
    }

    // For a name not present yet.
    Item& Append(Item item) {
        Item& added = items.emplace_back(std::move(item));
        if (!positions.empty()) {
            positions.emplace(added.Name(), items.size() - 1);
        } else if (items.size() > kScanLimit) {
            IndexAll();
        }
        return added;
    }

    // False when there is no item of that name.
    bool Remove(std::string_view name) {
        const std::size_t at = PositionOf(name);
        if (at == items.size()) {
            return false;
        }
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(at));
        positions.clear();
        if (items.size() > kScanLimit) {
            IndexAll();
        }
        return true;
    }

    bool operator==(const RegistryNamedItems& other) const { return items == other.items; }

private:
    // Up to this many items a scan is as quick as the map and costs no memory.
    static constexpr std::size_t kScanLimit = 8;

    // items.size() when missing.
    std::size_t PositionOf(std::string_view name) const {
        if (!positions.empty()) {
            const auto found = positions.find(name);
            return found == positions.end() ? items.size() : found->second;
        }
        const auto found = std::find_if(items.begin(), items.end(), [&](const Item& item) {
            return SameRegistryName(item.Name(), name);
        });
        return static_cast<std::size_t>(found - items.begin());
    }

    void IndexAll() {
        positions.reserve(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            positions.emplace(items[i].Name(), i);
        }
    }

    std::vector<Item> items;
    // by name in its first spelling; empty up to kScanLimit items
    std::unordered_map<std::string, std::size_t, RegistryNameHash, RegistryNameEqual> positions;
};
