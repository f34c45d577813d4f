#include "codec/CodeDetector.h"

#include "codec/Utf8Check.h"
#include "platform/Utf8.h"

void CodeDetector::Add(std::string_view line) {
    if (first) {
        first = false;
        byteOrderMark = line.starts_with(kByteOrderMark);
    }
    if (legacy == KanjiCode::UNKNOWN) {
        legacy = BryKanjiFilter::DetectCode(line);
    }
    if (!Settled()) {
        const std::uint64_t before = evidence.Bytes();
        evidence.Add(line);
        if (!textFrom && evidence.BeyondAscii()) {
            textFrom = before;
        }
    }
    if (validUtf8 && !byteOrderMark) {
        CheckUtf8(line);
    }
}

bool CodeDetector::Settled() const {
    return textFrom && evidence.Bytes() - *textFrom >= kEvidenceBytes;
}

// Past the evidence, only a file that may still be UTF-8 is read on.
bool CodeDetector::Decided() const {
    return byteOrderMark || evidence.HasNul() || (Settled() && !validUtf8);
}

KanjiCode CodeDetector::Code() const {
    if (byteOrderMark || (validUtf8 && wideUtf8)) {
        return KanjiCode::UTF8;
    }
    // Escape sequences in seven-bit text: nothing else reads it. One cut off at the end
    // is the start of one.
    const bool jisCut = legacy == KanjiCode::UNKNOWN && evidence.EndsInEscape();
    if ((legacy == KanjiCode::JIS || jisCut) && !evidence.BeyondAscii()) {
        return KanjiCode::JIS;
    }
    return evidence.Best(legacy, validUtf8);
}

std::optional<TextEvidence::BinaryMark> CodeDetector::Binary() const {
    return byteOrderMark ? std::nullopt : evidence.Binary();
}

namespace {

// How many bytes at the end of text begin a character that the end cuts off.
std::size_t CutOffTail(std::string_view text) {
    std::size_t start = text.size();
    while (start > 0 && text.size() - start < 3 &&
           utf8::IsContinuationByte(static_cast<unsigned char>(text[start - 1]))) {
        --start;
    }
    if (start == 0) {
        return 0;
    }
    const auto lead = static_cast<unsigned char>(text[start - 1]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    const std::size_t tail = text.size() - start + 1;
    return length > tail ? tail : 0;
}

} // namespace

// A character cut off by the line's end is no fault of the last line: a file cut short.
void CodeDetector::CheckUtf8(std::string_view line) {
    if (utf8Cut) {
        validUtf8 = false;
        return;
    }
    const std::size_t tail = CutOffTail(line);
    const utf8check::Result result = utf8check::Check(line.substr(0, line.size() - tail));
    validUtf8 = result.valid;
    wideUtf8 = wideUtf8 || result.wide;
    utf8Cut = tail != 0;
}
