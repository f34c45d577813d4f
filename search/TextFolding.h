// The forms of a character that a search takes as the same: full-width and half-width
// letters, digits, symbols and katakana (a half-width katakana and its sound mark as one
// voiced character), hiragana and katakana, capital and small letters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace search {

struct FoldOptions {
    bool matchCase = false;
    bool ignoreWidth = true;
    bool ignoreKana = false;

    // Nothing folds: the text is compared byte for byte.
    bool Exact() const { return matchCase && !ignoreWidth && !ignoreKana; }
};

// The one form a character takes under the options.
char32_t FoldChar(char32_t c, const FoldOptions& options);

// The folded character that starts at text[i] (i < text.size()), i moved past what it took:
// with width ignored, a half-width katakana and the sound mark after it that voices it are one
// character. A byte that starts no character gives utf8::kInvalid.
char32_t NextFolded(std::string_view text, std::size_t& i, const FoldOptions& options);

// The folded characters of a UTF-8 text.
std::u32string FoldText(std::string_view text, const FoldOptions& options);

// Whether text[i] is a half-width sound mark that the half-width katakana before it takes in
// when width is ignored: no match starts there.
bool IsTakenSoundMark(std::string_view text, std::size_t i);

// Every UTF-8 form that folds to the folded character, single characters and half-width
// pairs alike.
std::vector<std::string> FormsOf(char32_t folded, const FoldOptions& options);

} // namespace search
