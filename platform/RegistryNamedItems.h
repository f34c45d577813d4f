// The subkeys or values of one registry key: named items in the order they were added, whose
// names compare without regard to ASCII case. Past a few items an open-addressing index of
// positions and name hashes finds them, so that a key with many thousands of subkeys is read
// and changed in linear time overall, without a memory block per item.
#pragma once

#include "platform/Ascii.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// True when two names are equal apart from the case of ASCII letters.
inline bool SameRegistryName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return ascii::Lower(x) == ascii::Lower(y); });
}

// A hash of a name that is the same for every spelling SameRegistryName finds equal (FNV-1a of
// the lower-cased bytes, folded to 32 bits).
inline std::uint32_t RegistryNameHash(std::string_view name) {
    std::uint64_t hash = 14695981039346656037u;
    for (const char c : name) {
        hash = (hash ^ static_cast<unsigned char>(ascii::Lower(c))) * 1099511628211u;
    }
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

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
        if (items.empty()) {
            items.reserve(kFirstCapacity); // a key's few values in one block, not three
        }
        Item& added = items.emplace_back(std::move(item));
        if (!table.empty()) {
            if (items.size() * 2 > table.size()) {
                Rehash(table.size() * 2);
            }
            Place(RegistryNameHash(added.Name()), items.size() - 1);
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
        table.clear();
        if (items.size() > kScanLimit) {
            IndexAll();
        }
        return true;
    }

    bool operator==(const RegistryNamedItems& other) const { return items == other.items; }

private:
    // Up to this many items a scan is as quick as the index and costs no memory.
    static constexpr std::size_t kScanLimit = 8;
    static constexpr std::size_t kFirstTableSize = 32;
    static constexpr std::size_t kFirstCapacity = 4;

    // A used slot holds the name's hash in its upper half and the item's position + 1 in its
    // lower one; 0 is a free slot. At most half of the slots are used, so probes stay short.
    static std::uint32_t HashOf(std::uint64_t slot) {
        return static_cast<std::uint32_t>(slot >> 32);
    }
    static std::size_t PositionIn(std::uint64_t slot) {
        return static_cast<std::size_t>(slot & 0xFFFFFFFFu) - 1;
    }

    // items.size() when missing.
    std::size_t PositionOf(std::string_view name) const {
        if (table.empty()) {
            const auto found = std::find_if(items.begin(), items.end(), [&](const Item& item) {
                return SameRegistryName(item.Name(), name);
            });
            return static_cast<std::size_t>(found - items.begin());
        }
        const std::uint32_t hash = RegistryNameHash(name);
        const std::size_t mask = table.size() - 1;
        for (std::size_t at = hash & mask; table[at] != 0; at = (at + 1) & mask) {
            if (HashOf(table[at]) == hash &&
                SameRegistryName(items[PositionIn(table[at])].Name(), name)) {
                return PositionIn(table[at]);
            }
        }
        return items.size();
    }

    void Place(std::uint32_t hash, std::size_t position) {
        const std::size_t mask = table.size() - 1;
        std::size_t at = hash & mask;
        while (table[at] != 0) {
            at = (at + 1) & mask;
        }
        table[at] = (static_cast<std::uint64_t>(hash) << 32) | (position + 1);
    }

    // Keeps the hashes: the items are not looked at again.
    void Rehash(std::size_t tableSize) {
        std::vector<std::uint64_t> old(tableSize, 0);
        old.swap(table);
        for (const std::uint64_t slot : old) {
            if (slot != 0) {
                Place(HashOf(slot), PositionIn(slot));
            }
        }
    }

    void IndexAll() {
        std::size_t tableSize = kFirstTableSize;
        while (tableSize < items.size() * 2) {
            tableSize *= 2;
        }
        table.assign(tableSize, 0);
        for (std::size_t i = 0; i < items.size(); ++i) {
            Place(RegistryNameHash(items[i].Name()), i);
        }
    }

    std::vector<Item> items;
    std::vector<std::uint64_t> table; // slots, a power of two of them; none up to kScanLimit items
};
