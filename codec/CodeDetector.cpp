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

namespace {

// A character of three bytes that its bit patterns alone make well-formed: no lead that
// allows an overlong form (E0) or a surrogate (ED). Kana and kanji are such characters.
bool IsPlainThreeByte(const char* at) {
    const auto lead = static_cast<unsigned char>(at[0]);
    return (lead & 0xF0) == 0xE0 && lead != 0xE0 && lead != 0xED &&
           utf8::IsContinuationByte(static_cast<unsigned char>(at[1])) &&
           utf8::IsContinuationByte(static_cast<unsigned char>(at[2]));
}

} // namespace

// ASCII goes a word at a time, runs of plain three-byte characters one after another, and the
// rest through utf8::Next; no character goes on past a line end, which is ASCII.
void CodeDetector::CheckUtf8(std::string_view line) {
    const char* const data = line.data();
    const std::size_t size = line.size();
    bool wide = wideUtf8;
    for (std::size_t i = 0; i < size;) {
        if (i + sizeof(bytewords::Word) <= size && bytewords::AllAscii(bytewords::Load(data + i))) {
            i += sizeof(bytewords::Word);
            continue;
        }
        const auto lead = static_cast<unsigned char>(data[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (i + 3 <= size && IsPlainThreeByte(data + i)) {
            wide = true;
            for (i += 3; i + 3 <= size && IsPlainThreeByte(data + i);) {
                i += 3;
            }
            continue;
        }
        std::size_t next = i;
        if (utf8::Next(line, next) == utf8::kInvalid) {
            validUtf8 = false;
            break;
        }
        wide = wide || lead >= 0xE0;
        i = next;
    }
    wideUtf8 = wide;
}
