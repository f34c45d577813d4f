// Random documents in each code through random edits, undos, redos and saves, on a stand-in
// for the edit control: every line unchanged since the fill is saved with its bytes as read,
// every other as its text, and a saved document read again saves the same.
#include "codec/BryKanjiFilter.h"
#include "codec/Utf8Check.h"
#include "document/KeptLineDecoder.h"
#include "document/LineCodes.h"
#include "tests/checks/StandInControl.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using zuvtest::StandInControl;
using SavedLines = std::vector<StandInControl::SavedLine>;

// Names the check that failed.
void Check(bool condition, int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "check at line %d failed\n", line);
        std::abort();
    }
}

constexpr KanjiCode kCodes[] = {KanjiCode::SJIS, KanjiCode::EUC, KanjiCode::JIS, KanjiCode::UTF8};

// Pieces random bytes seldom make: duplicate codes and their preferred forms, kanji, lead
// bytes without a trail, escapes of JIS, JIS X 0212 characters of EUC (one CP932 has too);
// in UTF-8 kana, emoji, an accented letter, a JIS X 0212 kanji and a character cut short.
constexpr std::string_view kPieces[] = {
    "\xed\x40",     "\xfa\x5c",     "\x87\x90",     "\x81\xe0",     "\x88\x9f",         "\x82",
    "\xff",         "\x1b$B",       "\x1b(B",       "\x1b(J",       "\x30\x21",         "a",
    "\xb0\xa1",     "\x8f\xb0\xa1", "\x8f\xa2\xb7", "\xe3\x81\x82", "\xf0\x9f\x98\x80", "\xc3\xa9",
    "\xe4\xb8\x82", "\xe3\x81"};

std::string RandomBytes(FuzzedDataProvider& data) {
    std::string bytes;
    const int pieces = data.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < pieces; ++i) {
        if (data.ConsumeBool()) {
            bytes += kPieces[data.ConsumeIntegralInRange<std::size_t>(0, std::size(kPieces) - 1)];
        } else {
            bytes += data.ConsumeRandomLengthString(8);
        }
    }
    return bytes;
}

// A line as the newline reader gives it: no line end in it.
std::string RandomLine(FuzzedDataProvider& data) {
    std::string line = RandomBytes(data);
    std::erase(line, '\n');
    std::erase(line, '\r');
    return line;
}

struct Document {
    KanjiCode code;
    KanjiCode lineCode;
    std::vector<std::string> lines;
    KeptLines kept;
    DocumentModel::KeptLineDecoder decoder;
    SavedLines saved; // as filled
};

Document RandomDocument(FuzzedDataProvider& data) {
    const KanjiCode code =
        kCodes[data.ConsumeIntegralInRange<std::size_t>(0, std::size(kCodes) - 1)];
    Document document;
    document.code = code;
    document.lineCode = LineCodeFor(code);
    if (document.lineCode != code) {
        document.decoder = KeptLineDecoderFor(code, document.lineCode);
    }
    const int count = data.ConsumeIntegralInRange(1, 12);
    for (int i = 0; i < count; ++i) {
        std::string bytes = RandomLine(data);
        if (!document.decoder || data.ConsumeBool()) {
            if (document.decoder && document.lineCode == KanjiCode::UTF8) {
                bytes = document.decoder({bytes, {}}); // an EUC line's text, as reading makes it
            }
            document.saved.push_back({bytes, std::nullopt});
            document.lines.push_back(std::move(bytes));
            continue;
        }
        const JisShifts jis{data.ConsumeIntegralInRange<std::uint8_t>(0, 2),
                            data.ConsumeIntegralInRange<std::uint8_t>(0, 2)};
        const KeptLine kept{i, bytes, jis};
        const AnsiString sjis = document.decoder(kept.AsRead());
        document.saved.push_back({sjis, KeptLine{0, bytes, jis}});
        document.lines.push_back(sjis);
        document.kept.push_back(kept);
    }
    return document;
}

// A changed line of an EUC document, written in EUC, reads back as it is shown, its JIS X 0212
// characters too, unless a 〓 went for a character EUC cannot hold, or the line holds bytes
// of no character (pairs CP932 leaves unassigned), which are written as they are and may
// make a character with what an edit put next to them.
void CheckWrittenInEuc(std::string_view shown) {
    if (!utf8check::Check(shown).valid) {
        return;
    }
    BryKanjiFilter filter;
    filter.SetSourceCode(KanjiCode::UTF8);
    filter.SetTargetCode(KanjiCode::EUC);
    filter.SetThroughSjis(true);
    filter.SetWritesUnassigned(true);
    AnsiString euc;
    if (filter.ConvertLineTo(shown, euc).geta != 0) {
        return;
    }
    filter.SetSourceCode(KanjiCode::EUC);
    filter.SetTargetCode(KanjiCode::UTF8);
    AnsiString back;
    filter.ConvertLineTo(euc, back);
    Check(back == shown);
}

// Back to the start of the character that position is in.
int CharacterStart(std::string_view text, int position) {
    while (position > 0 &&
           (static_cast<unsigned char>(text[static_cast<std::size_t>(position)]) & 0xC0) == 0x80) {
        --position;
    }
    return position;
}

int RandomPosition(FuzzedDataProvider& data, std::string_view text) {
    const int position = data.ConsumeIntegralInRange(0, static_cast<int>(text.size()));
    return position == static_cast<int>(text.size()) ? position : CharacterStart(text, position);
}

// What the control lets in of typed or pasted text.
std::string Typed(FuzzedDataProvider& data, const LineCodec& codec) {
    std::string text = codec.Decode(RandomBytes(data));
    if (data.ConsumeBool()) {
        text += '\n';
    }
    std::string normalized;
    return codec.NormalizeInsertion(text, normalized) ? normalized : text;
}

bool HasRawBytes(std::string_view text) {
    for (const std::string_view raw : {"\xef\x9c", "\xef\x9d", "\xef\x9e", "\xef\x9f"}) {
        if (text.find(raw) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

SavedLines CheckSave(StandInControl& control, const Document& document) {
    const LineCodec& codec = control.Model().Codec();
    const SavedLines saved = control.Save();
    // The empty place after a final line end is no line.
    const std::string_view text = control.Text();
    const bool openEnd = !text.empty() && text.back() != '\n';
    Check(static_cast<int>(saved.size()) == control.LineCount() - (openEnd ? 0 : 1));
    for (int line = 0; line < static_cast<int>(saved.size()); ++line) {
        const StandInControl::SavedLine& each = saved[static_cast<std::size_t>(line)];
        if (each.asRead) {
            Check(document.decoder(each.asRead->AsRead()) == each.bytes);
        }
        if (const auto from = control.UnchangedFrom(line)) {
            Check(each == document.saved[static_cast<std::size_t>(*from)]);
            continue;
        }
        // Bytes of no character next to each other may make one when written.
        const std::string_view shown = control.Line(line);
        Check(codec.Decode(each.bytes) == shown ||
              (HasRawBytes(shown) && each.bytes == codec.Encode(shown)));
        if (document.code == KanjiCode::EUC) {
            CheckWrittenInEuc(shown);
        }
    }
    return saved;
}

// The saved lines read again, as a file's lines are, save as they are.
void CheckReadAgain(const SavedLines& saved, const Document& document) {
    Document again{document.code, document.lineCode, {}, {}, document.decoder, {}};
    for (std::size_t i = 0; i < saved.size(); ++i) {
        again.lines.push_back(saved[i].bytes);
        if (saved[i].asRead) {
            again.kept.push_back(
                {static_cast<int>(i), saved[i].asRead->bytes, saved[i].asRead->jis});
        }
    }
    StandInControl control(LineCodecFor(again.lineCode));
    control.Fill(again.lines, again.kept, again.decoder);
    Check(control.Save() == saved);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    const Document document = RandomDocument(data);
    StandInControl control(LineCodecFor(document.lineCode));
    control.Fill(document.lines, document.kept, document.decoder);
    while (data.remaining_bytes() > 0) {
        switch (data.ConsumeIntegralInRange(0, 4)) {
        case 0: {
            const int position = RandomPosition(data, control.Text());
            control.Insert(position, Typed(data, EntryCodecFor(document.code)));
            break;
        }
        case 1: {
            const int from = RandomPosition(data, control.Text());
            const int to = RandomPosition(data, control.Text());
            if (from != to) {
                control.Delete(std::min(from, to), std::abs(to - from));
            }
            break;
        }
        case 2:
            control.Undo();
            break;
        case 3:
            control.Redo();
            break;
        default:
            CheckSave(control, document);
        }
    }
    CheckReadAgain(CheckSave(control, document), document);
    return 0;
}
