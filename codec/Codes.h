// The two codes of a text file, its kanji code and its line end, with their names as stored,
// listed and typed: what settings and dialogs need of the codecs, without the codecs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Values above UTF8 can occur (they come from stored numbers); they count as UNKNOWN.
enum class KanjiCode : std::uint8_t { UNKNOWN = 0, SJIS = 1, JIS = 2, EUC = 3, UTF8 = 4 };

// Values above CR can occur (they come from stored numbers); SetNewlineType refuses them.
enum class NewlineType : std::uint8_t { UNKNOWN = 0, CR_LF = 1, LF = 2, CR = 3 };

// Each code a file can be in with its name as stored, listed and typed, in the order the
// dialogs offer them.
struct KanjiCodeName {
    KanjiCode value;
    const char* name;
};
inline constexpr std::array<KanjiCodeName, 4> kKanjiCodeNames{{{KanjiCode::SJIS, "SJIS"},
                                                               {KanjiCode::JIS, "JIS"},
                                                               {KanjiCode::EUC, "EUC"},
                                                               {KanjiCode::UTF8, "UTF-8"}}};

// Each line end with its name as stored and listed, and its short name as on the buttons and
// the command line, in the order the dialogs offer them.
struct NewlineTypeName {
    NewlineType value;
    const char* name;
    const char* shortName;
};
inline constexpr std::array<NewlineTypeName, 3> kNewlineTypeNames{{
    {NewlineType::CR_LF, "CR LF", "CRLF"},
    {NewlineType::CR, "CR", "CR"},
    {NewlineType::LF, "LF", "LF"},
}};

// Where value stands in names (as the dialogs' buttons do), names.size() when it does not.
template <typename Names, typename Value>
constexpr std::size_t IndexOf(const Names& names, Value value) {
    std::size_t i = 0;
    while (i < names.size() && names[i].value != value) {
        ++i;
    }
    return i;
}

// The name of value, "UNKNOWN" for a value the table lacks.
template <typename Names, typename Value>
constexpr const char* NameOf(const Names& names, Value value) {
    const std::size_t i = IndexOf(names, value);
    return i < names.size() ? names[i].name : "UNKNOWN";
}

// The value whose name text is, byte for byte; UNKNOWN for any other text.
template <typename Names> constexpr auto ValueNamed(const Names& names, std::string_view text) {
    for (const auto& entry : names) {
        if (entry.name == text) {
            return entry.value;
        }
    }
    return decltype(names[0].value)::UNKNOWN;
}

// The code or line end a name stands for in any letter case ("UTF8" too, as iconv spells it);
// UNKNOWN for any other text.
KanjiCode KanjiCodeNamed(std::string_view name);
NewlineType NewlineTypeNamed(std::string_view name);
