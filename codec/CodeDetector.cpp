#include "codec/CodeDetector.h"

#include "platform/ByteWords.h"
#include "platform/Utf8.h"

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

// ASCII goes a word at a time; no character goes on past a line end, which is ASCII.
void CodeDetector::CheckUtf8(std::string_view line) {
    const std::size_t size = line.size();
    for (std::size_t i = 0; i < size;) {
        if (i + sizeof(bytewords::Word) <= size &&
            bytewords::AllAscii(bytewords::Load(line.data() + i))) {
            i += sizeof(bytewords::Word);
            continue;
        }
        const auto lead = static_cast<unsigned char>(line[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (utf8::Next(line, i) == utf8::kInvalid) {
            validUtf8 = false;
            return;
        }
        wideUtf8 = wideUtf8 || lead >= 0xE0;
    }
}
