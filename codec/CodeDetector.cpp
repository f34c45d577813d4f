#include "codec/CodeDetector.h"

#include "codec/Utf8Check.h"

void CodeDetector::Add(std::string_view line) {
    if (first) {
        first = false;
        byteOrderMark = line.starts_with(kByteOrderMark);
    }
    if (legacy == KanjiCode::UNKNOWN) {
        legacy = BryKanjiFilter::DetectCode(line);
    }
    if (validUtf8 && !byteOrderMark) {
        CheckUtf8(line);
    }
}

KanjiCode CodeDetector::Code() const {
    return byteOrderMark || (validUtf8 && wideUtf8) ? KanjiCode::UTF8 : legacy;
}

void CodeDetector::CheckUtf8(std::string_view line) {
    const utf8check::Result result = utf8check::Check(line);
    validUtf8 = result.valid;
    wideUtf8 = wideUtf8 || result.wide;
}
