/*
 * Reads and writes the registry's text hive. ParseHive runs HiveParser over the text: it drops a
 * UTF-8 byte order mark, demands the REGEDIT4 header, then takes each line as blank, a comment, a
 * [key] line that moves the current key, or a value line stored in the current key, throwing
 * EHiveSyntaxError with the line number on anything else. SerializeHive writes the header and then
 * each key depth first, its values before its subkeys, escaping quoted text so that the parser
 * gives back the same bytes. DwordData and DwordValue keep a dword as 4 little-endian bytes.
 */
#include "platform/RegistryHive.h"

#include "platform/Ascii.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kRootName = "HKEY_CURRENT_USER";
constexpr std::size_t kMaxKeyNameLength = 255;

// Reads a hive text line by line; every error names the line it was found in.
class HiveParser {
public:
    explicit HiveParser(std::string_view text) : rest(text) {
        // Dropped so that the header compares equal in a file saved with a byte order mark.
        if (rest.starts_with("\xEF\xBB\xBF")) {
            rest.remove_prefix(3);
        }
    }

    RegistryKey Run() {
        ReadHeader();
        while (NextLine()) {
            ParseLine();
        }
        return std::move(root);
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw EHiveSyntaxError("hive line " + std::to_string(lineNumber) + ": " + what);
    }

    // Moves to the next physical line; false at the end of the text.
    bool NextLine() {
        if (rest.empty()) {
            return false;
        }
        // A last line without a newline has no '\n'; the min clamps both the line's end and the
        // step past it to the text's size.
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        line = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        // Lines ended by CR LF are read as if they ended by LF alone.
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        ++lineNumber;
        return true;
    }

    static bool IsBlank(std::string_view text) {
        return text.find_first_not_of(" \t") == std::string_view::npos;
    }

    void ReadHeader() {
        while (NextLine()) {
            if (IsBlank(line)) {
                continue;
            }
            // Blank lines may come first, but the header must then match exactly, with no spaces
            // around it.
            if (line != kHeader) {
                Fail("the hive does not start with " + std::string(kHeader));
            }
            return;
        }
        // An empty text, or one of blank lines only, is a syntax error.
        Fail("the hive is empty");
    }

    void ParseLine() {
        if (IsBlank(line) || line.starts_with(';')) {
            return;
        }
        if (line.starts_with('[')) {
            ParseSection();
        } else if (line.starts_with('"') || line.starts_with('@')) {
            ParseValue();
        } else {
            Fail("neither a key nor a value");
        }
    }

    void ParseSection() {
        if (!line.ends_with(']')) {
            Fail("a key line must end with ]");
        }
        // The brackets are stripped and the root's name taken off, so "[HKEY_CURRENT_USER\A\B]"
        // leaves "\A\B", and the bare root leaves "".
        std::string_view path = line.substr(1, line.size() - 2);
        if (!SameRegistryName(path.substr(0, kRootName.size()), kRootName)) {
            Fail("keys must lie below " + std::string(kRootName));
        }
        // "HKEY_CURRENT_USERX" leaves "X", which the loop rejects since it does not start with a
        // backslash.
        path.remove_prefix(kRootName.size());
        if (ContinuesLastParent(path)) {
            return;
        }
        const std::string_view fullPath = path;
        current = &root;
        lastParent = nullptr;
        // Each component moves one level deeper; the depth limit is checked before the component
        // is added.
        for (std::size_t depth = 1; !path.empty(); ++depth) {
            if (path.front() != '\\') {
                Fail("keys must lie below " + std::string(kRootName));
            }
            if (depth > kMaxKeyDepth) {
                Fail("the key lies too deep");
            }
            path.remove_prefix(1);
            // An empty component, as between two backslashes, fails IsValidKeyName.
            const std::string_view component = path.substr(0, path.find('\\'));
            if (!IsValidKeyName(component)) {
                Fail("invalid key name");
            }
            lastParent = current;
            // For "\A\B": at A the rest is "A\B" and the parent path is "" (the root); at B the
            // rest is "B" and it is "\A", the first 4 - 1 - 1 = 2 characters.
            lastParentPath = fullPath.substr(0, fullPath.size() - path.size() - 1);
            current = &current->ObtainSubkey(component);
            path.remove_prefix(component.size());
        }
    }

    // A key whose parent is the last key's parent, as each item of a long list is: its path
    // is not walked again. The parent stays in place while only its own subkeys are added.
    bool ContinuesLastParent(std::string_view path) {
        const std::size_t separator = path.rfind('\\');
        if (!lastParent || separator == std::string_view::npos ||
            path.substr(0, separator) != lastParentPath) {
            return false;
        }
        const std::string_view component = path.substr(separator + 1);
        if (!IsValidKeyName(component)) {
            Fail("invalid key name");
        }
        // A sibling lies at the same depth as the key before it, so no depth check is needed:
        // after "\A\B", "\A\C" gives lastParent A its subkey C.
        current = &lastParent->ObtainSubkey(component);
        return true;
    }

    void ParseValue() {
        if (!current) {
            // current stays null until the first key line.
            Fail("a value before the first key");
        }
        std::string_view text = line;
        AnsiString valueName;
        // "@" stands for the value with the empty name and must be followed directly by '='.
        if (text.starts_with('@')) {
            text.remove_prefix(1);
        } else {
            valueName = ParseQuoted(text);
        }
        if (!text.starts_with('=')) {
            Fail("= expected after the value name");
        }
        text.remove_prefix(1);
        // The data's form is chosen by its first characters: a quote, "dword:", "hex:" or "hex(".
        auto [type, data] = ParseData(text);
        current->SetValue(valueName, type, std::move(data));
    }

    std::pair<std::uint32_t, std::string> ParseData(std::string_view text) {
        if (text.starts_with('"')) {
            std::string data = ParseQuoted(text);
            ExpectLineEnd(text);
            return {REG_SZ, std::move(data)};
        }
        if (Consume(text, "dword:")) {
            // "dword:0000002a" gives 42, stored as the bytes 2a 00 00 00.
            const std::uint32_t value = ParseHexNumber(text, "dword");
            ExpectLineEnd(text);
            return {REG_DWORD, DwordData(value)};
        }
        if (Consume(text, "hex:")) {
            return {REG_BINARY, ParseHexList(text)};
        }
        if (Consume(text, "hex(")) {
            // "hex(2):41,00" gives type 2 with the bytes 41 00.
            const std::uint32_t type = ParseHexNumber(text, "value type");
            if (!Consume(text, "):")) {
                Fail("): expected after the value type");
            }
            return {type, ParseHexList(text)};
        }
        Fail("unknown value data");
    }

    static bool Consume(std::string_view& text, std::string_view prefix) {
        if (!text.starts_with(prefix)) {
            return false;
        }
        text.remove_prefix(prefix.size());
        return true;
    }

    void ExpectLineEnd(std::string_view text) const {
        if (!text.empty()) {
            Fail("unexpected text after the value");
        }
    }

    // One to eight hex digits.
    std::uint32_t ParseHexNumber(std::string_view& text, const char* what) const {
        std::uint32_t value = 0;
        // At most eight digits are handed to from_chars, and a hex digit right after them fails
        // the check below, so "123456789" is rejected instead of read as 0x12345678.
        const char* end = text.data() + std::min<std::size_t>(text.size(), 8);
        const auto [stop, error] = std::from_chars(text.data(), end, value, 16);
        if (error != std::errc() || stop == text.data() ||
            (stop < text.data() + text.size() && ascii::HexValue(*stop) >= 0)) {
            Fail(std::string("invalid ") + what);
        }
        text.remove_prefix(static_cast<std::size_t>(stop - text.data()));
        return value;
    }

    // Two-digit bytes separated by commas; a trailing backslash goes on in the next line.
    std::string ParseHexList(std::string_view text) {
        std::string data;
        while (!text.empty()) {
            // Each byte needs exactly two digits: "a,0b" fails.
            if (text.size() < 2 || ascii::HexValue(text[0]) < 0 || ascii::HexValue(text[1]) < 0) {
                Fail("invalid hex byte");
            }
            // "4a" gives 4 * 16 + 10 = 74.
            data += static_cast<char>(ascii::HexValue(text[0]) * 16 + ascii::HexValue(text[1]));
            text.remove_prefix(2);
            if (text.empty()) {
                break;
            }
            if (!Consume(text, ",")) {
                Fail(", expected between hex bytes");
            }
            // A continuation is taken only right after a comma; a comma ending the line without a
            // backslash fails below.
            if (text == "\\") {
                text = ContinuationLine();
            }
            if (text.empty()) {
                Fail("hex byte expected after ,");
            }
        }
        return data;
    }

    std::string_view ContinuationLine() {
        if (!NextLine()) {
            Fail("the hex list goes on past the end of the hive");
        }
        std::string_view text = line;
        // Leading blanks are skipped; a continuation line of blanks only leaves nothing and fails
        // as a missing byte.
        text.remove_prefix(std::min(text.find_first_not_of(" \t"), text.size()));
        return text;
    }

    // A quoted text with its escapes; leaves text after the closing quote.
    std::string ParseQuoted(std::string_view& text) const {
        std::string out;
        // Starts past the opening quote, which every caller has checked.
        std::size_t i = 1;
        for (; i < text.size() && text[i] != '"'; ++i) {
            if (text[i] != '\\') {
                const std::size_t end = std::min(text.find_first_of("\"\\", i), text.size());
                out.append(text.substr(i, end - i));
                // A run of plain bytes is copied at once; i stops before the next quote or
                // backslash so that the loop's ++i lands on it.
                i = end - 1;
                continue;
            }
            if (++i == text.size()) {
                // A backslash as the last character leaves i at the end, which is reported as
                // unterminated.
                break;
            }
            out += Unescape(text, i);
        }
        if (i >= text.size()) {
            Fail("unterminated quoted text");
        }
        text.remove_prefix(i + 1);
        return out;
    }

    // The byte that the escape at text[at] stands for; at moves to its last character.
    char Unescape(std::string_view text, std::size_t& at) const {
        switch (text[at]) {
        case '\\':
        case '"':
            return text[at];
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 'x':
            if (at + 2 < text.size() && ascii::HexValue(text[at + 1]) >= 0 &&
                ascii::HexValue(text[at + 2]) >= 0) {
                // \x takes exactly two hex digits, and at + 2 < size also demands a character
                // after them, as the closing quote must be.
                at += 2;
                return static_cast<char>(ascii::HexValue(text[at - 1]) * 16 +
                                         ascii::HexValue(text[at]));
            }
            break;
        default:
            break;
        }
        // Any escape but \\, \", \n, \r and \xHH is rejected.
        Fail("invalid escape in quoted text");
    }

    std::string_view rest;
    std::string_view line;
    int lineNumber = 0;
    RegistryKey root;
    RegistryKey* current = nullptr;
    RegistryKey* lastParent = nullptr; // of the last key; null after the root itself
    std::string_view lastParentPath;   // below the root, as the text spells it
};

void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A valid UTF-8 character is copied whole; an invalid byte (length 0), a control byte or
        // DEL is written as \x with two lower-case digits, so 0xFF becomes \xff and a tab \x09.
        const std::size_t length = utf8::CharLength(text, i);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (length == 0 || c < 0x20 || c == 0x7F) {
            out += "\\x";
            ascii::AppendHexByte(out, c, ascii::HexLetters::kLower);
        } else {
            out += text.substr(i, length);
            i += length;
            continue;
        }
        // Every escaped branch consumes one byte.
        ++i;
    }
    out += '"';
}

void AppendHexList(std::string& out, std::string_view data) {
    for (std::size_t i = 0; i < data.size(); ++i) {
        // No continuation lines are written, so a binary value stays on one line however long.
        if (i > 0) {
            out += ',';
        }
        ascii::AppendHexByte(out, static_cast<unsigned char>(data[i]), ascii::HexLetters::kLower);
    }
}

void AppendData(std::string& out, const RegistryValue& value) {
    if (value.type == REG_SZ) {
        AppendQuoted(out, value.data);
        return;
    }
    // A dword whose data is not 4 bytes falls through to the hex(type) form, so none of its bytes
    // is lost.
    if (value.type == REG_DWORD && value.data.size() == 4) {
        const std::uint32_t number = DwordValue(value.data);
        out += "dword:";
        // The most significant byte first, so 42 becomes "0000002a".
        for (int shift = 24; shift >= 0; shift -= 8) {
            ascii::AppendHexByte(out, static_cast<unsigned char>((number >> shift) & 0xFF),
                                 ascii::HexLetters::kLower);
        }
        return;
    }
    if (value.type == REG_BINARY) {
        out += "hex:";
    } else {
        char type[9];
        // A 32-bit type needs at most 8 hex digits; to_chars adds no terminator, so the text is
        // taken up to end.
        const auto end = std::to_chars(type, type + sizeof type, value.type, 16).ptr;
        out += "hex(" + std::string(type, end) + "):";
    }
    AppendHexList(out, value.data);
}

void AppendKey(std::string& out, const RegistryKey& key, const std::string& path) {
    // Every key, the root included, gets its own line, even with no values.
    out += "\n[" + path + "]\n";
    for (const RegistryValue& value : key.Values()) {
        if (value.name.empty()) {
            out += '@';
        } else {
            AppendQuoted(out, value.name);
        }
        out += '=';
        AppendData(out, value);
        out += '\n';
    }
    for (const RegistryKey& subkey : key.Subkeys()) {
        // Depth first: a key's subkeys follow it directly, so siblings share a parent path and the
        // parser can take them through ContinuesLastParent.
        AppendKey(out, subkey, path + '\\' + subkey.Name());
    }
}

} // namespace

std::string DwordData(std::uint32_t value) {
    std::string data(4, '\0');
    for (std::size_t i = 0; i < 4; ++i) {
        // Little endian: 0x0000002A becomes the bytes 2a 00 00 00.
        data[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return data;
}

std::uint32_t DwordValue(std::string_view data) {
    std::uint32_t value = 0;
    // Reads data[0] to data[3] and needs at least 4 bytes; AppendData checks for exactly 4 before
    // calling.
    for (std::size_t i = 4; i-- > 0;) {
        value = (value << 8) | static_cast<unsigned char>(data[i]);
    }
    return value;
}

bool IsValidKeyName(std::string_view keyName) {
    if (keyName.empty() || keyName.size() > kMaxKeyNameLength) {
        return false;
    }
    for (std::size_t i = 0; i < keyName.size();) {
        const unsigned char c = static_cast<unsigned char>(keyName[i]);
        const std::size_t length = utf8::CharLength(keyName, i);
        // 1 to 255 bytes of valid UTF-8 with no control byte, no DEL and no backslash, since a
        // backslash separates the components of a key path.
        if (length == 0 || c < 0x20 || c == 0x7F || c == '\\') {
            return false;
        }
        i += length;
    }
    return true;
}

const RegistryKey* RegistryKey::FindSubkey(std::string_view keyName) const {
    return subkeys.Find(keyName);
}

RegistryKey* RegistryKey::FindSubkey(std::string_view keyName) {
    return subkeys.Find(keyName);
}

const RegistryValue* RegistryKey::FindValue(std::string_view valueName) const {
    return values.Find(valueName);
}

RegistryKey& RegistryKey::ObtainSubkey(std::string_view keyName) {
    if (RegistryKey* existing = subkeys.Find(keyName)) {
        return *existing;
    }
    // A name already present is reused, so two key lines with the same path feed the same key.
    return subkeys.Append(RegistryKey(AnsiString(keyName)));
}

bool RegistryKey::RemoveSubkey(std::string_view keyName) {
    return subkeys.Remove(keyName);
}

void RegistryKey::SetValue(std::string_view valueName, std::uint32_t type, std::string data) {
    RegistryValue* value = values.Find(valueName);
    // A value named again replaces the earlier type and data, so the last line for a name wins.
    if (!value) {
        value = &values.Append(RegistryValue{AnsiString(valueName), type, {}});
    }
    value->type = type;
    value->data = std::move(data);
}

RegistryKey ParseHive(std::string_view text) {
    return HiveParser(text).Run();
}

std::string SerializeHive(const RegistryKey& root) {
    std::string out(kHeader);
    out += '\n';
    AppendKey(out, root, std::string(kRootName));
    return out;
}
