#include "document/LineCodes.h"

#include "document/Cp932LineCodec.h"
#include "document/Utf8LineCodec.h"

KanjiCode LineCodeFor(KanjiCode fileCode) {
    return fileCode == KanjiCode::UTF8 || fileCode == KanjiCode::EUC ? KanjiCode::UTF8
                                                                     : KanjiCode::SJIS;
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
