// Arbitrary bytes as a hive text, and as names and data that must survive the text form.
#include "platform/RegistryHive.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// A hive that parses must give itself back through its text form.
void ParseAndRoundTrip(std::string_view text) {
    RegistryKey hive;
    try {
        hive = ParseHive(text);
    } catch (const EHiveSyntaxError&) {
        return;
    }
    const std::string serialized = SerializeHive(hive);
    Check(ParseHive(serialized) == hive);
    Check(SerializeHive(ParseHive(serialized)) == serialized);
}

// The bytes split into a key name, a value name and data of every kind of value.
void StoreAndRoundTrip(std::string_view bytes) {
    const std::size_t third = bytes.size() / 3;
    const std::string_view keyName = bytes.substr(0, third);
    const std::string_view valueName = bytes.substr(third, third);
    const std::string data(bytes.substr(2 * third));
    RegistryKey hive;
    RegistryKey& key = IsValidKeyName(keyName) ? hive.ObtainSubkey(keyName) : hive;
    key.SetValue(valueName, REG_SZ, data);
    key.SetValue(std::string(valueName) + "#", REG_EXPAND_SZ, data);
    key.SetValue(std::string(valueName) + "$", REG_DWORD, data);
    key.SetValue(std::string(valueName) + "%", static_cast<std::uint32_t>(bytes.size()), data);
    Check(ParseHive(SerializeHive(hive)) == hive);
}

// Each byte adds or removes one of a few names in one of two spellings; the key must agree
// with a plain list searched one by one, also past the size where it looks names up in a map.
void AddAndRemoveSubkeys(std::string_view bytes) {
    RegistryKey key;
    std::vector<std::string> names;
    for (const char byte : bytes) {
        const auto bits = static_cast<unsigned char>(byte);
        const std::string name = ((bits & 0x40) ? "K" : "k") + std::to_string(bits % 32);
        const auto found = std::find_if(names.begin(), names.end(), [&](const std::string& other) {
            return SameRegistryName(other, name);
        });
        if (bits & 0x80) {
            Check(key.RemoveSubkey(name) == (found != names.end()));
            if (found != names.end())
                names.erase(found);
        } else {
            key.ObtainSubkey(name);
            if (found == names.end())
                names.push_back(name);
        }
    }
    Check(key.Subkeys().size() == names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        Check(key.Subkeys()[i].Name() == names[i]);
        Check(key.FindSubkey(names[i]) == &key.Subkeys()[i]);
    }
}

// The first byte picks how a value line starts; the rest goes on from there.
std::string ValueLine(std::string_view bytes) {
    static constexpr std::string_view starts[] = {
        "\"v\"=\"", "\"v\"=dword:", "\"v\"=hex:", "\"v\"=hex(2):", "@=", "\""};
    if (bytes.empty())
        return {};
    const std::string_view start = starts[static_cast<unsigned char>(bytes[0]) % std::size(starts)];
    return std::string(start) + std::string(bytes.substr(1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ParseAndRoundTrip(bytes);
    // Past the header and a key, so that value lines are reached at once.
    const std::string header = "REGEDIT4\n[HKEY_CURRENT_USER\\Key]\n";
    ParseAndRoundTrip(header + std::string(bytes));
    ParseAndRoundTrip(header + ValueLine(bytes));
    StoreAndRoundTrip(bytes);
    AddAndRemoveSubkeys(bytes);
    return 0;
}
