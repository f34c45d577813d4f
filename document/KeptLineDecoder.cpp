/*
 * Builds the decoder that turns a kept line's bytes, as read, into the line code through one
 * filter.
 */
#include "document/KeptLineDecoder.h"

#include "codec/BryKanjiFilter.h"

#include <memory>

DocumentModel::KeptLineDecoder KeptLineDecoderFor(KanjiCode code, KanjiCode lineCode) {
    auto filter = std::make_shared<BryKanjiFilter>();
    filter->SetKeepsUnassigned(true); // as the load reads them
    // The codes and JIS mode are set on every call because each line starts from its own shift
    // state while all lines share the one filter.
    return [code, lineCode, filter](const LineAsRead& line) {
        filter->SetSourceCode(code);
        filter->SetTargetCode(lineCode);
        filter->SetJisMode(static_cast<BryKanjiFilter::JisMode>(line.jis.start));
        AnsiString text;
        filter->ConvertLineTo(line.bytes, text);
        return text;
    };
}
