#include "document/KeptLineDecoder.h"

#include "codec/BryKanjiFilter.h"

#include <memory>

DocumentModel::KeptLineDecoder KeptLineDecoderFor(KanjiCode code) {
    auto filter = std::make_shared<BryKanjiFilter>();
    return [code, filter](const LineAsRead& line) {
        filter->SetSourceCode(code);
        filter->SetTargetCode(KanjiCode::SJIS);
        filter->SetJisMode(static_cast<BryKanjiFilter::JisMode>(line.jis.start));
        AnsiString sjis;
        filter->ConvertLineTo(line.bytes, sjis);
        return sjis;
    };
}
