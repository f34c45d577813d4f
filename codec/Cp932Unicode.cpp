#include "codec/Cp932Unicode.h"

#include "platform/ByteWords.h"
#include "platform/Utf8.h"

#include <iconv.h>

#include <array>
#include <bitset>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>

namespace cp932 {
namespace {

constexpr std::uint32_t kLead = 1u << 30;
constexpr std::uint32_t kNonCanonical = 1u << 31;
constexpr std::uint32_t kCodeMask = 0x1FFFFF;
constexpr std::uint16_t kNoCode = 0xFFFF;
// The geta mark 〓 (CP932 81 AC) stands for a character CP932 cannot hold, in the control as
// in every code written: a "?" would pass for a real question mark.
constexpr char32_t kReplacement = U'\u3013';

struct Tables {
    // Per byte: its character, kLead for a lead byte, or its raw character.
    std::array<std::uint32_t, 256> single{};
    // Per lead << 8 | trail: the pair's character, 0 when not assigned.
    std::array<std::uint32_t, 0x10000> pair{};
    // Per BMP character: its preferred code (< 0x100 for one byte) or kNoCode.
    std::array<std::uint16_t, 0x10000> code{};
    // Per BMP character: the character a save gives back, or 〓.
    std::array<char32_t, 0x10000> savedForm{};
    // Per BMP character: whether a save gives it back as it is (see SavedAsItself); a
    // table small enough to stay in the cache while a large paste is checked.
    std::bitset<0x10000> savedAsItself;
    // Whether that holds for every ASCII character but CR.
    bool asciiSavedAsItself = false;
    // The same as single and pair in packed UTF-8 (see Pack), for decoding.
    std::array<std::uint32_t, 256> packedSingle{};
    std::array<std::uint32_t, 0x10000> packedPair{};
};

// UTF-8 bytes of a BMP character in bits 0-23, their count in bits 24-25.
constexpr std::uint32_t kCountShift = 24;
constexpr std::uint32_t kPackedNonCanonical = 1u << 30;

std::uint32_t Pack(char32_t c) {
    if (c < 0x80) {
        return c | 1u << kCountShift;
    }
    if (c < 0x800) {
        return (0xC0 | c >> 6) | (0x80 | (c & 0x3F)) << 8 | 2u << kCountShift;
    }
    return (0xE0 | c >> 12) | (0x80 | ((c >> 6) & 0x3F)) << 8 | (0x80 | (c & 0x3F)) << 16 |
           3u << kCountShift;
}

class Converter {
public:
    Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
        }
    }
    ~Converter() { iconv_close(cd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts all of input; the output, or nothing when iconv refuses it.
    bool Convert(std::string_view input, std::string& output) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char buffer[16];
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        if (iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) {
            return false;
        }
        output.assign(buffer, out);
        return true;
    }
    // errno of the last refusal: EINVAL for an incomplete character.
    static bool LastWasIncomplete() { return errno == EINVAL; }

private:
    iconv_t cd;
};

// One BMP character in UTF-32LE, or nothing.
std::optional<char32_t> SingleCharacter(const std::string& utf32) {
    if (utf32.size() != 4) {
        return std::nullopt;
    }
    auto byte = [&](int i) {
        return static_cast<char32_t>(static_cast<unsigned char>(utf32[static_cast<size_t>(i)]));
    };
    const char32_t c = byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
    return c < 0x10000 ? std::optional(c) : std::nullopt;
}

std::string Utf32(char32_t c) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[static_cast<size_t>(i)] = static_cast<char>((c >> (8 * i)) & 0xFF);
    }
    return bytes;
}

void FillDecoding(Tables& t) {
    Converter toUnicode("UTF-32LE", "CP932");
    std::string out;
    for (int b = 0; b < 256; ++b) {
        const bool converted = toUnicode.Convert(std::string(1, static_cast<char>(b)), out);
        const bool incomplete = !converted && Converter::LastWasIncomplete();
        if (b == '\n' || b == '\r' || (converted && !SingleCharacter(out))) {
            t.single[static_cast<size_t>(b)] = kRawByteBase + static_cast<char32_t>(b);
        } else if (converted) {
            t.single[static_cast<size_t>(b)] = *SingleCharacter(out);
        } else {
            t.single[static_cast<size_t>(b)] =
                incomplete ? kLead : kRawByteBase + static_cast<char32_t>(b);
        }
    }
    for (int lead = 0; lead < 256; ++lead) {
        if (t.single[static_cast<size_t>(lead)] != kLead) {
            continue;
        }
        for (int trail = 0; trail < 256; ++trail) {
            const std::string in{static_cast<char>(lead), static_cast<char>(trail)};
            if (toUnicode.Convert(in, out) && SingleCharacter(out)) {
                t.pair[static_cast<size_t>(lead << 8 | trail)] = *SingleCharacter(out);
            }
        }
    }
}

void FillEncoding(Tables& t) {
    Converter fromUnicode("CP932", "UTF-32LE");
    std::string out;
    t.code.fill(kNoCode);
    for (char32_t c = 0; c < 0x10000; ++c) {
        const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
        if (!surrogate && fromUnicode.Convert(Utf32(c), out) && !out.empty() && out.size() <= 2) {
            const auto first = static_cast<unsigned char>(out[0]);
            t.code[c] =
                out.size() == 1
                    ? first
                    : static_cast<std::uint16_t>(first << 8 | static_cast<unsigned char>(out[1]));
        }
    }
    for (int b = 0; b < 256; ++b) {
        const std::uint32_t entry = t.single[static_cast<size_t>(b)];
        if (entry == kLead || entry == kRawByteBase + static_cast<char32_t>(b)) {
            t.code[kRawByteBase + static_cast<char32_t>(b)] = static_cast<std::uint16_t>(b);
        }
    }
}

char32_t CharacterOf(const Tables& t, std::uint16_t code) {
    if (code < 0x100) {
        const std::uint32_t entry = t.single[code];
        return entry == kLead ? kRawByteBase + code : entry & kCodeMask;
    }
    return t.pair[code] & kCodeMask;
}

void MarkNonCanonical(Tables& t) {
    for (int b = 0; b < 256; ++b) {
        std::uint32_t& entry = t.single[static_cast<size_t>(b)];
        if (entry != kLead && t.code[entry & kCodeMask] != b) {
            entry |= kNonCanonical;
        }
    }
    for (size_t p = 0; p < t.pair.size(); ++p) {
        std::uint32_t& entry = t.pair[p];
        if (entry != 0 && t.code[entry & kCodeMask] != p) {
            entry |= kNonCanonical;
        }
    }
}

char32_t SavedForm(const Tables& t, char32_t c) {
    return c < t.savedForm.size() ? t.savedForm[c] : kReplacement;
}

bool SavedAsItself(const Tables& t, char32_t c) {
    return c < t.savedAsItself.size() && t.savedAsItself[c];
}

void FillSavedForms(Tables& t) {
    for (char32_t c = 0; c < 0x10000; ++c) {
        const bool rawByte = c >= kRawByteBase && c < kRawByteBase + 0x100;
        const std::uint16_t code = t.code[c];
        t.savedForm[c] = rawByte || code == kNoCode ? kReplacement : CharacterOf(t, code);
    }
    // LF stays a line end; CR becomes one.
    for (char32_t c = 0; c < 0x10000; ++c) {
        t.savedAsItself[c] = c == U'\n' || (c != U'\r' && t.savedForm[c] == c);
    }
    t.asciiSavedAsItself = true;
    for (char32_t c = 0; c < 0x80; ++c) {
        t.asciiSavedAsItself = t.asciiSavedAsItself && (c == U'\r' || t.savedAsItself[c]);
    }
}

std::uint32_t PackEntry(std::uint32_t entry) {
    return Pack(entry & kCodeMask) | ((entry & kNonCanonical) ? kPackedNonCanonical : 0);
}

void FillPacked(Tables& t) {
    for (int b = 0; b < 256; ++b) {
        const std::uint32_t entry = t.single[static_cast<size_t>(b)];
        t.packedSingle[static_cast<size_t>(b)] =
            entry == kLead ? Pack(kRawByteBase + static_cast<char32_t>(b)) : PackEntry(entry);
    }
    for (size_t p = 0; p < t.pair.size(); ++p) {
        t.packedPair[p] = t.pair[p] == 0 ? 0 : PackEntry(t.pair[p]);
    }
}

std::unique_ptr<Tables> BuildTables() {
    auto tables = std::make_unique<Tables>();
    FillDecoding(*tables);
    FillEncoding(*tables);
    MarkNonCanonical(*tables);
    FillSavedForms(*tables);
    FillPacked(*tables);
    return tables;
}

const Tables& GetTables() {
    static const std::unique_ptr<Tables> kTables = BuildTables();
    return *kTables;
}

// Decodes the run of double-byte characters at p; returns where it ends. Kanji come in
// runs, and the pairs after the first need no test for ASCII.
const unsigned char* DecodePairs(const Tables& t, const unsigned char* p,
                                 const unsigned char* const end, char*& out,
                                 std::uint32_t& nonCanonical) {
    for (; end - p >= 2; p += 2) {
        const std::uint32_t pair = t.packedPair[static_cast<size_t>(p[0]) << 8 | p[1]];
        if (pair == 0) {
            break;
        }
        nonCanonical |= pair & kPackedNonCanonical;
        std::memcpy(out, &pair, 4);
        out += (pair >> kCountShift) & 3;
    }
    return p;
}

// How many bytes at the start of utf8 a save gives back as they are. A large paste is
// mostly ASCII, which goes a word at a time.
std::size_t UnchangedLength(const Tables& t, std::string_view utf8) {
    std::size_t i = 0;
    while (i < utf8.size()) {
        if (t.asciiSavedAsItself) {
            for (; i + sizeof(bytewords::Word) <= utf8.size(); i += sizeof(bytewords::Word)) {
                const bytewords::Word word = bytewords::Load(utf8.data() + i);
                if (!bytewords::AllAscii(word) || bytewords::HasByte(word, '\r')) {
                    break;
                }
            }
            if (i == utf8.size()) {
                break;
            }
        }
        std::size_t next = i;
        if (!SavedAsItself(t, utf8::Next(utf8, next))) {
            return i;
        }
        i = next;
    }
    return i;
}

} // namespace

char* DecodeInto(std::string_view text, char* out, bool& canonical) {
    const Tables& t = GetTables();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    std::uint32_t nonCanonical = 0;
    while (p < end) {
        // Runs of ASCII go a word at a time; CR and LF, which the control would take for
        // line ends, go the long way.
        if (end - p >= 8) {
            const bytewords::Word word = bytewords::Load(p);
            if (bytewords::AsciiText(word)) {
                std::memcpy(out, &word, 8);
                p += 8;
                out += 8;
                continue;
            }
        }
        const unsigned char b = *p;
        if (b < 0x80 && b != '\n' && b != '\r') {
            *out++ = static_cast<char>(b);
            ++p;
            continue;
        }
        if (const unsigned char* const after = DecodePairs(t, p, end, out, nonCanonical);
            after != p) {
            p = after;
            continue;
        }
        ++p;
        // A byte of its own: a single-byte character, or a lead byte without its trail.
        const std::uint32_t packed = t.packedSingle[b];
        nonCanonical |= packed & kPackedNonCanonical;
        // Four bytes are written, the count of them kept: DecodeInto's room allows it.
        std::memcpy(out, &packed, 4);
        out += (packed >> kCountShift) & 3;
    }
    canonical = canonical && nonCanonical == 0;
    return out;
}

std::string Decode(std::string_view text) {
    std::string out(MaxDecodedSize(text.size()), '\0');
    bool canonical = true;
    out.resize(size_t(DecodeInto(text, out.data(), canonical) - out.data()));
    return out;
}

AnsiString Encode(std::string_view utf8) {
    AnsiString out;
    EncodeInto(utf8, out);
    return out;
}

void EncodeInto(std::string_view utf8, AnsiString& out) {
    const Tables& t = GetTables();
    // No character takes more bytes in CP932 than in UTF-8; only a byte of no character does.
    out.resize(utf8.size());
    char* o = out.data();
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            *o++ = static_cast<char>(lead);
            ++i;
            continue;
        }
        // Next moves a copy: i itself then stays in a register for the ASCII above.
        std::size_t next = i;
        const char32_t c = utf8::Next(utf8, next);
        i = next;
        std::uint16_t code = c < t.code.size() ? t.code[c] : kNoCode;
        if (code == kNoCode) {
            code = t.code[kReplacement];
            if (c == utf8::kInvalid) { // one byte read, two written: make room
                const auto at = static_cast<size_t>(o - out.data());
                out.resize(out.size() + 1);
                o = out.data() + at;
            }
        }
        if (code < 0x100) {
            *o++ = static_cast<char>(code);
        } else {
            *o++ = static_cast<char>(code >> 8);
            *o++ = static_cast<char>(code & 0xFF);
        }
    }
    out.resize(static_cast<size_t>(o - out.data()));
}

bool NormalizeInsertion(std::string_view utf8, std::string& out) {
    const Tables& t = GetTables();
    std::size_t i = UnchangedLength(t, utf8);
    if (i == utf8.size()) {
        return false;
    }
    std::string normalized;
    normalized.reserve(utf8.size());
    normalized.append(utf8.substr(0, i));
    while (i < utf8.size()) {
        // The character at i is one a save changes.
        const char32_t c = utf8::Next(utf8, i);
        if (c == U'\r') {
            normalized.push_back('\n');
            if (i < utf8.size() && utf8[i] == '\n') {
                ++i;
            }
        } else {
            utf8::Append(c == utf8::kInvalid ? kReplacement : SavedForm(t, c), normalized);
        }
        const std::size_t same = UnchangedLength(t, utf8.substr(i));
        normalized.append(utf8.substr(i, same));
        i += same;
    }
    out = std::move(normalized);
    return true;
}

namespace {

void FillFileCharacters(const Tables& t, FileForms& f) {
    for (int b = 0; b < 256; ++b) {
        const std::uint32_t entry = t.single[static_cast<size_t>(b)];
        const bool character =
            entry != kLead && (entry & kCodeMask) != kRawByteBase + static_cast<char32_t>(b);
        f.single[static_cast<size_t>(b)] = character ? t.packedSingle[static_cast<size_t>(b)] : 0;
    }
    static_assert(FileForms::kCountShift == kCountShift &&
                  FileForms::kNonCanonical == kPackedNonCanonical);
    f.pair = t.packedPair;
    for (char32_t c = 0; c < 0x10000; ++c) {
        const bool rawByte = c >= kRawByteBase && c < kRawByteBase + 0x100;
        const bool lineEnd = c == U'\n' || c == U'\r';
        f.code[c] = rawByte || lineEnd ? FileForms::kNoCode : t.code[c];
        f.readsBack[c] = f.code[c] != FileForms::kNoCode && t.savedForm[c] == c;
        f.plainPair[c] = f.readsBack[c] && f.code[c] >= 0x100 ? f.code[c] : 0;
    }
}

void FillX0212(FileForms& f) {
    Converter toUnicode("UTF-32LE", "EUC-JP");
    std::string out;
    for (int first = 0xA1; first <= 0xFE; ++first) {
        for (int second = 0xA1; second <= 0xFE; ++second) {
            const std::string in{'\x8F', static_cast<char>(first), static_cast<char>(second)};
            const std::optional<char32_t> c =
                toUnicode.Convert(in, out) ? SingleCharacter(out) : std::nullopt;
            if (!c) {
                continue;
            }
            f.x0212[static_cast<size_t>((first - 0xA1) * 94 + second - 0xA1)] =
                static_cast<char16_t>(*c);
            // The first of two codes for one character is its code.
            if (f.code[*c] == FileForms::kNoCode && f.x0212Code[*c] == 0) {
                f.x0212Code[*c] = static_cast<std::uint16_t>(first << 8 | second);
            }
        }
    }
}

std::unique_ptr<FileForms> BuildFileForms() {
    auto forms = std::make_unique<FileForms>();
    FillFileCharacters(GetTables(), *forms);
    FillX0212(*forms);
    return forms;
}

} // namespace

const FileForms& GetFileForms() {
    static const std::unique_ptr<FileForms> kForms = BuildFileForms();
    return *kForms;
}

std::string RawByteCharacter(unsigned char byte) {
    std::string out;
    utf8::Append(kRawByteBase + byte, out);
    return out;
}

} // namespace cp932
