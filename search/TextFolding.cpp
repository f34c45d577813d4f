/*
 * Maps UTF-8 text to one folded character per searched character, and back from a folded character
 * to every UTF-8 form that folds to it. FoldChar applies width, then case, then kana folding, so
 * 0xFF21 becomes 0x41 and then 0x61. NextFolded and FoldText read text forwards, joining a
 * half-width katakana and a following sound mark into one voiced character. FormsOf inverts
 * FoldChar by trying every character in kFoldedRanges, and the half-width pairs, so its answer
 * only covers those ranges.
 */
#include "search/TextFolding.h"

#include "platform/Utf8.h"

#include <algorithm>
#include <array>

namespace search {

namespace {

constexpr char32_t kHalfWidthFirst = 0xFF61;
constexpr char32_t kHalfWidthLast = 0xFF9F;
constexpr char32_t kVoicedMark = 0xFF9E;
constexpr char32_t kSemiVoicedMark = 0xFF9F;

// The full-width forms of U+FF61 - U+FF9F, in order.
constexpr std::array<char32_t, kHalfWidthLast - kHalfWidthFirst + 1> kFullWidthKana{
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
    0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB,
    0x30AD, 0x30AF, 0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1,
    0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5,
    0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9,
    0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C,
};

bool IsHalfWidthKana(char32_t c) {
    return c >= kHalfWidthFirst && c <= kHalfWidthLast;
}

bool IsHalfWidthRowHa(char32_t c) {
    return c >= 0xFF8A && c <= 0xFF8E;
}

// The full-width character a half-width katakana and a sound mark make; 0 when they make none.
char32_t Voiced(char32_t kana, char32_t mark) {
    // The table index is the kana's distance from 0xFF61. For example, 0xFF8A gives index 41 and
    // 0x30CF; a voiced mark makes that 0x30D0, and a semi-voiced mark makes it 0x30D1.
    const char32_t full = kFullWidthKana[kana - kHalfWidthFirst];
    if (mark == kSemiVoicedMark) {
        return IsHalfWidthRowHa(kana) ? full + 2 : 0;
    }
    if ((kana >= 0xFF76 && kana <= 0xFF84) || IsHalfWidthRowHa(kana)) {
        return full + 1;
    }
    switch (kana) {
    case 0xFF73: // ｳ
        return 0x30F4;
    case 0xFF9C: // ﾜ
        return 0x30F7;
    case 0xFF66: // ｦ
        return 0x30FA;
    default:
        return 0;
    }
}

// The half-width sound mark at text[i], 0 when none is there.
char32_t SoundMarkAt(std::string_view text, std::size_t i) {
    // A half-width mark is three UTF-8 bytes, EF BE 9E or EF BE 9F, so the last byte gives the
    // code point: 0xFF00 + 0x9E = 0xFF9E.
    if (i + 3 > text.size() || text[i] != '\xEF' || text[i + 1] != '\xBE') {
        return 0;
    }
    const auto last = static_cast<unsigned char>(text[i + 2]);
    return last == 0x9E || last == 0x9F ? 0xFF00 + last : 0;
}

char32_t FoldWidth(char32_t c) {
    if (c >= 0xFF01 && c <= 0xFF5E) {
        return c - 0xFEE0;
    }
    if (c == 0x3000) {
        return U' ';
    }
    if (IsHalfWidthKana(c)) {
        return kFullWidthKana[c - kHalfWidthFirst];
    }
    // Indexed by the distance from 0xFFE0, so the seven entries cover exactly 0xFFE0 to 0xFFE6.
    constexpr std::array<char32_t, 7> kSigns{0xA2, 0xA3, 0xAC, 0xAF, 0xA6, 0xA5, 0x20A9};
    if (c >= 0xFFE0 && c <= 0xFFE6) {
        return kSigns[c - 0xFFE0];
    }
    return c;
}

char32_t FoldCase(char32_t c) {
    // Range 0xFF21 to 0xFF3A is folded here too, for when width is kept: 0xFF21 + 0x20 = 0xFF41.
    // 0x03A2 is left out of the Greek range.
    const bool capital = (c >= U'A' && c <= U'Z') || (c >= 0xFF21 && c <= 0xFF3A) ||
                         (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) ||
                         (c >= 0x0410 && c <= 0x042F);
    if (capital) {
        return c + 0x20;
    }
    // 0x0401 is handled apart because adding 0x20 would give 0x0421, not 0x0451.
    return c == 0x0401 ? 0x0451 : c;
}

char32_t FoldKana(char32_t c) {
    if ((c >= 0x3041 && c <= 0x3096) || c == 0x309D || c == 0x309E) {
        // Moves the character by a fixed distance into the katakana block, for example 0x3042 +
        // 0x60 = 0x30A2.
        return c + 0x60;
    }
    return c;
}

void AddForm(std::vector<std::string>& forms, std::string form) {
    if (std::find(forms.begin(), forms.end(), form) == forms.end()) {
        forms.push_back(std::move(form));
    }
}

// The characters folding can change, with room around them.
constexpr std::array<std::pair<char32_t, char32_t>, 6> kFoldedRanges{{
    {0x20, 0xAF},
    {0x0391, 0x03C9},
    {0x0401, 0x0451},
    {0x20A9, 0x20A9},
    {0x3000, 0x30FF},
    {0xFF01, 0xFFEF},
}};

} // namespace

char32_t FoldChar(char32_t c, const FoldOptions& options) {
    if (options.ignoreWidth) {
        c = FoldWidth(c);
    }
    if (!options.matchCase) {
        c = FoldCase(c);
    }
    if (options.ignoreKana) {
        c = FoldKana(c);
    }
    return c;
}

char32_t NextFolded(std::string_view text, std::size_t& i, const FoldOptions& options) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // An ASCII byte can only change by case, since the width and kana folds leave everything below
    // 0x80 as it is; so this path skips decoding.
    if (lead < 0x80) {
        ++i;
        return options.matchCase || lead < 'A' || lead > 'Z' ? lead : lead + 0x20U;
    }
    const char32_t c = utf8::Next(text, i);
    if (options.ignoreWidth && IsHalfWidthKana(c)) {
        if (const char32_t mark = SoundMarkAt(text, i); mark != 0) {
            if (const char32_t voiced = Voiced(c, mark); voiced != 0) {
                // Consumes the mark's three bytes as part of this character. The voiced result is
                // returned without passing through FoldChar.
                i += 3;
                return voiced;
            }
        }
    }
    return c == utf8::kInvalid ? c : FoldChar(c, options);
}

std::u32string FoldText(std::string_view text, const FoldOptions& options) {
    std::u32string folded;
    for (std::size_t i = 0; i < text.size();) {
        folded += NextFolded(text, i, options);
    }
    return folded;
}

bool IsTakenSoundMark(std::string_view text, std::size_t i) {
    const char32_t mark = SoundMarkAt(text, i);
    if (mark == 0 || i < 3) {
        return false;
    }
    std::size_t before = i - 3;
    const char32_t kana = utf8::Next(text, before);
    // A half-width katakana is three bytes in UTF-8, so it counts only if decoding from i - 3
    // stops exactly at i.
    return before == i && IsHalfWidthKana(kana) && Voiced(kana, mark) != 0;
}

std::vector<std::string> FormsOf(char32_t folded, const FoldOptions& options) {
    std::vector<std::string> forms;
    std::string form;
    utf8::Append(folded, form);
    // The folded character itself always comes first, even when it lies outside every range below.
    forms.push_back(form);
    for (const auto& [first, last] : kFoldedRanges) {
        for (char32_t c = first; c <= last; ++c) {
            if (FoldChar(c, options) == folded) {
                form.clear();
                utf8::Append(c, form);
                AddForm(forms, form);
            }
        }
    }
    if (!options.ignoreWidth) {
        return forms;
    }
    // Stops below the marks themselves. Voiced() gives 0 for any kana and mark that form no pair,
    // so those pairs are skipped.
    for (char32_t kana = kHalfWidthFirst; kana < kVoicedMark; ++kana) {
        for (const char32_t mark : {kVoicedMark, kSemiVoicedMark}) {
            const char32_t voiced = Voiced(kana, mark);
            if (voiced != 0 && FoldChar(voiced, options) == folded) {
                form.clear();
                utf8::Append(kana, form);
                utf8::Append(mark, form);
                AddForm(forms, form);
            }
        }
    }
    return forms;
}

} // namespace search
