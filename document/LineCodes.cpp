/*
 * Picks the code a document's lines cross in and the codec for it, picks the codec for entered
 * text, and estimates how many bytes the lines take in the crossing code.
 */
#include "document/LineCodes.h"

#include "document/Cp932LineCodec.h"
#include "document/Utf8LineCodec.h"

#include <algorithm>

KanjiCode LineCodeFor(KanjiCode fileCode) {
    return fileCode == KanjiCode::UTF8 || fileCode == KanjiCode::EUC ? KanjiCode::UTF8
                                                                     : KanjiCode::SJIS;
}

// Each pair of bytes of 0x80 and above takes one more; a JIS X 0212 character, three of
// them, takes none more, but is rare.
std::size_t LineBytesFor(KanjiCode fileCode, std::size_t fileBytes, std::string_view sample) {
    // Only an EUC file's lines change code on the way in, so only its size is scaled; any other
    // code, or an empty sample, gives the file's size as it is.
    if (LineCodeFor(fileCode) != KanjiCode::UTF8 || fileCode == KanjiCode::UTF8 || sample.empty()) {
        return fileBytes;
    }
    const auto high =
        static_cast<std::size_t>(std::count_if(sample.begin(), sample.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x80;
        }));
    // A 1000-byte file whose 100-byte sample holds 40 high bytes: 1000 + 1000 × 40 / 200 = 1200.
    return fileBytes +
           static_cast<std::size_t>(static_cast<double>(fileBytes) * static_cast<double>(high) /
                                    (2.0 * static_cast<double>(sample.size())));
}

const LineCodec& LineCodecFor(KanjiCode lineCode) {
    if (lineCode == KanjiCode::UTF8) {
        return Utf8LineCodec::Shared();
    }
    return Cp932LineCodec::Shared();
}

const LineCodec& EntryCodecFor(KanjiCode fileCode) {
    return LineCodecFor(fileCode == KanjiCode::UTF8 ? KanjiCode::UTF8 : KanjiCode::SJIS);
}
