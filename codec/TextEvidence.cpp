#include "codec/TextEvidence.h"

#include <algorithm>

namespace {

// What one bad byte costs a reading: more than a line of plausible characters gains.
constexpr long kBadByte = 16;
// What the first deciding line's code is ahead of the other readings: in the few bytes where
// EUC kanji and Shift_JIS half-width katakana read alike, EUC is the more common.
constexpr long kFirstOpinion = 4;

// A line's evidence in one reading, and the bytes of the character that its end cut off.
struct LineReading {
    TextEvidence::Reading reading;
    std::size_t cut = 0;
};

constexpr bool In(unsigned c, unsigned low, unsigned high) {
    return c >= low && c <= high;
}

// Half-width katakana A6-DF count; the marks A1-A5 alone do not. A voicing or length mark
// after a kana is what half-width text is made of.
long HalfWidthScore(unsigned c, bool afterKana) {
    if (c < 0xA6) {
        return 0;
    }
    if (afterKana && (c == 0xDE || c == 0xDF)) {
        return 3;
    }
    return afterKana && c == 0xB0 ? 2 : 1;
}

// By JIS X 0208 row (1-94) and cell (1-94): hiragana and the common kanji count most.
long JisRowScore(unsigned row, unsigned cell) {
    if (row == 4) {
        return cell <= 83 ? 3 : -4;
    }
    if (row == 5) {
        return cell <= 86 ? 2 : -4;
    }
    if (row <= 3 || In(row, 16, 47)) {
        return row <= 3 ? 1 : 2;
    }
    if (In(row, 6, 8) || row == 13 || In(row, 48, 84)) {
        return 0;
    }
    return row >= 85 ? -2 : -4; // user-defined rows, and rows with nothing in them
}

LineReading ReadSjis(const unsigned char* b, std::size_t n) {
    LineReading r;
    bool afterKana = false;
    // An EUC half-width katakana (8E) or JIS X 0212 character (8F) read as a kanji.
    bool afterSingleShift = false;
    for (std::size_t i = 0; i < n;) {
        const unsigned c = b[i];
        if (c < 0x80) {
            afterKana = afterSingleShift = false;
            ++i;
            continue;
        }
        if (In(c, 0xA1, 0xDF)) {
            r.reading.score += HalfWidthScore(c, afterKana);
            ++r.reading.characters;
            afterKana = c >= 0xA6;
            afterSingleShift = false;
            ++i;
            continue;
        }
        if (In(c, 0x81, 0x9F) || In(c, 0xE0, 0xFC)) {
            if (i + 1 == n) {
                r.cut = 1;
                break;
            }
            const unsigned t = b[i + 1];
            if (In(t, 0x40, 0x7E) || In(t, 0x80, 0xFC)) {
                const bool singleShift = (c == 0x8E || c == 0x8F) && In(t, 0xA1, 0xDF);
                if (c >= 0xF0 && c <= 0xF9) {
                    r.reading.score -= 2; // user-defined
                } else if (singleShift && afterSingleShift) {
                    r.reading.score -= 2; // kanji of one row in a run: EUC's SS2 or SS3
                } else {
                    // Back to JIS X 0208 row and cell; rows past 94 (the IBM extensions)
                    // count as rare kanji.
                    const unsigned lead = c < 0xA0 ? c - 0x81 : c - 0xC1;
                    const unsigned cellOfPair = t - (t >= 0x80 ? 0x41 : 0x40);
                    const unsigned row = lead * 2 + (cellOfPair >= 94 ? 2 : 1);
                    const unsigned cell = cellOfPair % 94 + 1;
                    r.reading.score += row <= 94 ? JisRowScore(row, cell) : 0;
                }
                ++r.reading.characters;
                afterSingleShift = singleShift;
                afterKana = false;
                i += 2;
                continue;
            }
        }
        ++r.reading.bad;
        afterKana = afterSingleShift = false;
        ++i;
    }
    return r;
}

LineReading ReadEuc(const unsigned char* b, std::size_t n) {
    LineReading r;
    bool afterKana = false;
    for (std::size_t i = 0; i < n;) {
        const unsigned c = b[i];
        if (c < 0x80) {
            afterKana = false;
            ++i;
            continue;
        }
        // Bytes each character needs after its first, and whether those there are right.
        const std::size_t need = c == 0x8F ? 2 : 1;
        const bool startsOne = In(c, 0xA1, 0xFE) || c == 0x8E || c == 0x8F;
        std::size_t have = 0;
        while (startsOne && have < need && i + 1 + have < n &&
               (c == 0x8E ? In(b[i + 1 + have], 0xA1, 0xDF) : In(b[i + 1 + have], 0xA1, 0xFE))) {
            ++have;
        }
        if (startsOne && have < need && i + 1 + have == n) {
            r.cut = n - i;
            break;
        }
        if (!startsOne || have < need) {
            ++r.reading.bad;
            afterKana = false;
            ++i;
            continue;
        }
        if (c == 0x8E) {
            r.reading.score += HalfWidthScore(b[i + 1], afterKana);
            afterKana = b[i + 1] >= 0xA6;
        } else {
            r.reading.score += c == 0x8F ? 1 : JisRowScore(c - 0xA0, b[i + 1] - 0xA0u);
            afterKana = false;
        }
        ++r.reading.characters;
        i += 1 + need;
    }
    return r;
}

bool IsAsciiLetter(unsigned c) {
    return In(c | 0x20u, 'a', 'z');
}

// Letters of two bytes: Latin with accents, Greek, Cyrillic; within a word they count more
// than signs such as « and °.
bool IsTwoByteLetter(char32_t c) {
    return (In(c, 0xC0, 0x24F) && c != 0xD7 && c != 0xF7) || In(c, 0x370, 0x4FF);
}

long Utf8Score(char32_t c, bool afterLetter) {
    if (c < 0x800) {
        return IsTwoByteLetter(c) && afterLetter ? 2 : 1;
    }
    if (In(c, 0x3040, 0x30FF)) {
        return 3;
    }
    return In(c, 0x4E00, 0x9FFF) ? 2 : 1;
}

// The length of the UTF-8 character lead starts, 0 for a byte that starts none, and the
// range its second byte must lie in (no overlong form, surrogate or value past U+10FFFF).
struct Utf8Lead {
    std::size_t length;
    unsigned low;
    unsigned high;
};

Utf8Lead LeadOf(unsigned c) {
    if (In(c, 0xC2, 0xDF)) {
        return {2, 0x80, 0xBF};
    }
    if (In(c, 0xE0, 0xEF)) {
        return {3, c == 0xE0 ? 0xA0u : 0x80u, c == 0xED ? 0x9Fu : 0xBFu};
    }
    if (In(c, 0xF0, 0xF4)) {
        return {4, c == 0xF0 ? 0x90u : 0x80u, c == 0xF4 ? 0x8Fu : 0xBFu};
    }
    return {0, 0, 0};
}

LineReading ReadUtf8(const unsigned char* b, std::size_t n) {
    LineReading r;
    bool afterLetter = false;
    for (std::size_t i = 0; i < n;) {
        const unsigned c = b[i];
        if (c < 0x80) {
            afterLetter = IsAsciiLetter(c);
            ++i;
            continue;
        }
        const Utf8Lead lead = LeadOf(c);
        std::size_t have = 1;
        while (lead.length != 0 && have < lead.length && i + have < n &&
               (have == 1 ? In(b[i + 1], lead.low, lead.high) : In(b[i + have], 0x80, 0xBF))) {
            ++have;
        }
        if (lead.length != 0 && have < lead.length && i + have == n) {
            // The start of a character: kana and kanji when a file is cut short.
            r.cut = n - i;
            ++r.reading.characters;
            ++r.reading.score;
            break;
        }
        if (lead.length == 0 || have < lead.length) {
            ++r.reading.bad;
            afterLetter = false;
            ++i;
            continue;
        }
        char32_t value = c & (0x7Fu >> lead.length);
        for (std::size_t k = 1; k < lead.length; ++k) {
            value = value << 6 | (b[i + k] & 0x3Fu);
        }
        r.reading.score += Utf8Score(value, afterLetter);
        afterLetter = IsTwoByteLetter(value);
        ++r.reading.characters;
        i += lead.length;
    }
    return r;
}

void Merge(TextEvidence::Reading& into, const LineReading& line, bool& cut) {
    into.bad += line.reading.bad + (cut ? 1 : 0);
    into.score += line.reading.score;
    into.characters += line.reading.characters;
    cut = line.cut != 0;
}

// Control bytes that text does not hold: not TAB, LF, VT, FF, CR, backspace (overstriking
// in formatted manuals), SO, SI and ESC (JIS), nor Ctrl-Z (the end of old DOS files).
bool IsBinaryControl(unsigned char c) {
    return c < 0x20 && c != 0x08 && !In(c, 0x09, 0x0F) && c != 0x1A && c != 0x1B;
}

} // namespace

std::size_t BadBytes(KanjiCode code, std::string_view line) {
    const auto* b = reinterpret_cast<const unsigned char*>(line.data());
    LineReading r;
    switch (code) {
    case KanjiCode::JIS:
        return static_cast<std::size_t>(
            std::count_if(b, b + line.size(), [](unsigned char c) { return c >= 0x80; }));
    case KanjiCode::EUC:
        r = ReadEuc(b, line.size());
        break;
    case KanjiCode::UTF8:
        r = ReadUtf8(b, line.size());
        break;
    default:
        r = ReadSjis(b, line.size());
        break;
    }
    return r.reading.bad + r.cut;
}

long TextEvidence::Reading::Weight() const {
    return score - kBadByte * static_cast<long>(bad);
}

void TextEvidence::Add(std::string_view line) {
    if (lineBefore) {
        ++bytes;
    }
    CountBytes(line);
    const auto* b = reinterpret_cast<const unsigned char*>(line.data());
    Merge(sjis, ReadSjis(b, line.size()), sjisCut);
    Merge(euc, ReadEuc(b, line.size()), eucCut);
    Merge(utf8, ReadUtf8(b, line.size()), utf8Cut);
    bytes += line.size();
    lineBefore = true;
    endsInEscape = line.ends_with('\x1B');
}

void TextEvidence::CountBytes(std::string_view line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        high += c >> 7;
        if (!IsBinaryControl(c)) {
            continue;
        }
        const std::uint64_t at = bytes + i;
        if (c == 0 && !nulAt) {
            nulAt = at;
        }
        if (!firstControlAt) {
            firstControlAt = at;
        }
        ++controls;
    }
}

std::optional<TextEvidence::BinaryMark> TextEvidence::Binary() const {
    if (nulAt) {
        return BinaryMark{*nulAt, true};
    }
    // A stray control byte is a typing slip; one in every 64 bytes is a binary format.
    if (controls > 0 && controls * 64 > bytes) {
        return BinaryMark{*firstControlAt, false};
    }
    return std::nullopt;
}

KanjiCode TextEvidence::Best(KanjiCode first, bool withUtf8) const {
    if (!BeyondAscii()) {
        return KanjiCode::UNKNOWN;
    }
    const long sjisWeight = sjis.Weight() + (first == KanjiCode::SJIS ? kFirstOpinion : 0);
    const long eucWeight = euc.Weight() + (first == KanjiCode::EUC ? kFirstOpinion : 0);
    const bool sjisFirst =
        sjisWeight > eucWeight || (sjisWeight == eucWeight && first != KanjiCode::EUC);
    const KanjiCode legacy = sjisFirst ? KanjiCode::SJIS : KanjiCode::EUC;
    const long legacyWeight = std::max(sjis.Weight(), euc.Weight());
    const bool utf8Wins =
        withUtf8 && (utf8.bad == 0 && utf8.characters > 0 ? legacyWeight <= 3 * utf8.Weight() + 3
                                                          : utf8.Weight() > legacyWeight);
    const long bestWeight = utf8Wins ? utf8.Weight() : legacyWeight;
    if (first == KanjiCode::JIS &&
        bestWeight <= kFirstOpinion - kBadByte * static_cast<long>(high)) {
        return KanjiCode::JIS;
    }
    return utf8Wins ? KanjiCode::UTF8 : legacy;
}
