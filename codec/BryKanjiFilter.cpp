#include "codec/BryKanjiFilter.h"

#include "codec/Cp932Unicode.h"
#include "codec/LineEnds.h"
#include "platform/ByteWords.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kSo = 0x0E;
constexpr unsigned char kSi = 0x0F;
constexpr unsigned char kSS2 = 0x8E; // EUC prefix of a half-width katakana
constexpr unsigned char kSS3 = 0x8F; // EUC prefix of a JIS X 0212 character
constexpr unsigned char kLf = 0x0A;
constexpr unsigned char kCr = 0x0D;
// The escape sequences of JIS: ESC $ B shifts to kanji, ESC ( B to ASCII, ESC ( J to JIS
// Roman (ASCII here), ESC ( I to half-width katakana (as SO does); ESC $ and ESC ( with any
// other final byte shift to kanji and ASCII all the same.
constexpr unsigned char kToKanji = 0x24;  // $
constexpr unsigned char kToSingle = 0x28; // (
constexpr unsigned char kFinalB = 0x42;
constexpr unsigned char kFinalI = 0x49;
constexpr unsigned char kFinalJ = 0x4A;

// The geta mark 〓, written for a character that the target code cannot hold.
constexpr unsigned char kGetaSjis[] = {0x81, 0xAC};
constexpr unsigned char kGetaEuc[] = {0xA2, 0xAE};
constexpr unsigned char kGetaJis[] = {0x22, 0x2E};
constexpr unsigned char kGetaUtf8[] = {0xE3, 0x80, 0x93};

using lineends::IsLineEndByte;
// Either byte of an EUC kanji pair, and of a JIS X 0212 character after SS3.
constexpr bool IsEucByte(unsigned char c) {
    return c >= 0xA1 && c <= 0xFE;
}
// A Shift_JIS half-width katakana, and the byte after SS2 in EUC.
constexpr bool IsKatakana(unsigned char c) {
    return c >= 0xA1 && c <= 0xDF;
}
constexpr bool IsSjisLead(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}
constexpr bool IsSjisTrail(unsigned char c) {
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}
// Shift_JIS rows that EUC and JIS cannot hold: the NEC-selected IBM extensions (0xED-0xEE),
// the user-defined characters and the IBM extensions (0xF0-0xFC).
constexpr bool HasNoEucForm(unsigned char lead) {
    return lead == 0xED || lead == 0xEE || lead >= 0xF0;
}
// EUC rows 89-92, which the arithmetic takes to those NEC-selected Shift_JIS rows 0xED-0xEE.
constexpr bool IsNecSelectedRow(unsigned char eucLead) {
    return eucLead >= 0xF9 && eucLead <= 0xFC;
}
// A byte of a JIS kanji pair.
constexpr bool IsJisByte(unsigned char c) {
    return c >= 0x21 && c <= 0x7E;
}
// A half-width katakana in the shifted (SO) set of JIS.
constexpr bool IsJisKatakana(unsigned char c) {
    return c >= 0x21 && c <= 0x5F;
}

unsigned char* Put(unsigned char* out, unsigned char byte) {
    *out = byte;
    return out + 1;
}

unsigned char* PutEscape(unsigned char* out, unsigned char first, unsigned char second) {
    out[0] = kEsc;
    out[1] = first;
    out[2] = second;
    return out + 3;
}

const unsigned char* BytesOf(std::string_view line) {
    return reinterpret_cast<const unsigned char*>(line.data());
}

// Where a slice of whole lines from start ends: after the last line end within kSlice
// bytes, or, for a longer line, after the first one past them. A CR LF stays whole.
constexpr std::size_t kSlice = std::size_t{64} << 10;

std::size_t SliceEnd(std::string_view lines, std::size_t start) {
    const std::size_t size = lines.size();
    if (size - start <= kSlice) {
        return size;
    }
    for (std::size_t i = start + kSlice; i > start; --i) {
        if (lineends::EndsLineAt(lines, i - 1)) {
            return i;
        }
    }
    const std::size_t at = lineends::FindLineEndByte(lines, start + kSlice);
    return at == std::string_view::npos ? size : *lineends::EndOfLineEnd(lines, at, false);
}

// A scratch buffer grown for a very long line (bounds are at most 6 bytes a byte, plus 8)
// is let go again.
constexpr std::size_t kScratchKept = 1 << 20;

// Runs of bytes that need no decision (most of a real text) go eight at a time.
using bytewords::AllAscii;
using bytewords::AnyByteBelow;
using bytewords::AsciiText;
using bytewords::HasByte;
using bytewords::kEveryByte;
using bytewords::kHighBits;
using bytewords::Word;

// No control byte (SO, SI, ESC, CR, LF and the others below 0x20).
constexpr bool NoControlByte(Word word) {
    return !AnyByteBelow(word, 0x20);
}

// ASCII text that JIS holds as it is: no CR or LF, nor SO, SI or ESC, which would shift.
constexpr bool AsciiTextForJis(Word word) {
    return AllAscii(word) && (NoControlByte(word) ||
                              (!HasByte(word, kLf) && !HasByte(word, kCr) && !HasByte(word, kSo) &&
                               !HasByte(word, kSi) && !HasByte(word, kEsc)));
}

// Every byte 0x20-0x7F: ASCII mode of JIS, no shift and nothing that needs a 〓.
constexpr bool JisAsciiRun(Word word) {
    return AllAscii(word) && NoControlByte(word);
}

// Of bytes below 0x80, whether one is 0x7F: only that one carries into the high bit.
constexpr bool AnyAsciiDel(Word asciiWord) {
    return ((asciiWord + kEveryByte) & kHighBits) != 0;
}

// Every byte 0x21-0x7E: kanji pairs of JIS.
constexpr bool JisKanjiRun(Word word) {
    return AllAscii(word) && !AnyByteBelow(word, 0x21) && !AnyAsciiDel(word);
}

// Every byte 0xA1-0xFE: EUC kanji pairs, no SS2 or SS3.
constexpr bool EucKanjiRun(Word word) {
    const Word low = word & ~kHighBits;
    return (~word & kHighBits) == 0 && !AnyByteBelow(low, 0x21) && !AnyAsciiDel(low);
}

// No byte of a JIS pair (or an EUC one, high bits cleared) at or above 0x79, the first byte
// of rows 89-92: a run stops at their first bytes, and at some second bytes for nothing.
constexpr bool BelowNecSelectedRows(Word jisBytes) {
    return ((jisBytes + kEveryByte * 0x07) & kHighBits) == 0;
}

constexpr Word Same(Word word) {
    return word;
}
constexpr Word SetHighBits(Word word) {
    return word | kHighBits;
}
constexpr Word ClearHighBits(Word word) {
    return word & ~kHighBits;
}

// Maps whole words from in + i on while plain holds for them; returns the new position.
template <typename Plain, typename Map>
std::size_t MapWords(const unsigned char* in, std::size_t i, std::size_t length,
                     unsigned char*& out, Plain plain, Map map) {
    for (; i + sizeof(Word) <= length; i += sizeof(Word)) {
        Word word = bytewords::Load(in + i);
        if (!plain(word)) {
            break;
        }
        word = map(word);
        std::memcpy(out, &word, sizeof word);
        out += sizeof word;
    }
    return i;
}

std::size_t CopyAsciiText(const unsigned char* in, std::size_t i, std::size_t length,
                          unsigned char*& out) {
    return MapWords(in, i, length, out, AsciiText, Same);
}

// Whether the JIS bytes at in + i begin a shift: SO, SI or an ESC $ or ESC ( sequence.
bool StartsShift(const unsigned char* in, std::size_t i, std::size_t length) {
    if (i >= length) {
        return false;
    }
    const unsigned char c = in[i];
    return c == kSo || c == kSi ||
           (c == kEsc && i + 1 < length && (in[i + 1] == kToKanji || in[i + 1] == kToSingle));
}

// The mode that an escape sequence shifts to, by the byte after ESC and its final byte (none
// when the sequence is cut off).
std::uint8_t ModeAfterEscape(unsigned char set, int final) {
    if (set == kToKanji) {
        return BryKanjiFilter::JisKanji;
    }
    return final == kFinalI ? BryKanjiFilter::JisKatakana : BryKanjiFilter::JisAscii;
}

// Follows the shifts of a JIS line to tell whether they are exactly those that the
// conversion to JIS writes for its characters (WriteJisInto): ESC $ B before kanji, ESC ( B
// back to ASCII inside the line and ESC ( J at its end, SO and SI around katakana, and
// nothing else. Such a line writes back to its own bytes, converted from the mode it started in.
class JisShiftCheck {
public:
    enum Kind : std::uint8_t { Ascii = 0, Katakana = 1, Kanji = 2, End = 3 };
    enum Shift : unsigned {
        EscDollarB = 1,
        EscParenB = 2,
        EscParenJ = 3,
        ShiftOut = 4,
        ShiftIn = 5,
        OtherShift = 7
    };

    explicit JisShiftCheck(std::uint8_t startMode) : last(static_cast<Kind>(startMode)) {}

    // ESC $ or ESC ( by the byte after ESC and its final byte (none when cut off).
    static Shift OfEscape(unsigned char set, int final) {
        if (set == kToKanji) {
            return final == kFinalB ? EscDollarB : OtherShift;
        }
        switch (final) {
        case kFinalB:
            return EscParenB;
        case kFinalJ:
            return EscParenJ;
        default:
            return OtherShift;
        }
    }

    void Add(Shift shift) {
        exact = exact && pendingCount < 2;
        pending = pending * 8 + shift;
        ++pendingCount;
    }
    // The shifts since the last character, met by a character of kind next (or the end).
    void Meet(Kind next) {
        // [from][to]: the shifts written between a character of kind from and one of kind to.
        static constexpr unsigned kWritten[3][4] = {
            {0, ShiftOut, EscDollarB, 0},
            {ShiftIn, 0, ShiftIn * 8 + EscDollarB, ShiftIn},
            {EscParenB, EscParenB * 8 + ShiftOut, 0, EscParenJ},
        };
        exact = exact && pending == kWritten[last][next];
        pending = 0;
        pendingCount = 0;
        last = next == End ? Ascii : next;
    }
    bool Exact() const { return exact; }

private:
    bool exact = true;
    Kind last;
    unsigned pending = 0;
    unsigned pendingCount = 0;
};

// Reads the shift that starts at in + i (see StartsShift) into mode and shifts: SO, SI, or
// ESC $ or ESC ( with whatever byte follows, even one cut off by the end or a line end.
// Returns where the text after it starts.
std::size_t ReadShift(const unsigned char* in, std::size_t i, std::size_t length, bool lineEnds,
                      std::uint8_t& mode, JisShiftCheck& shifts) {
    if (in[i] == kSo) {
        mode = BryKanjiFilter::JisKatakana;
        shifts.Add(JisShiftCheck::ShiftOut);
        return i + 1;
    }
    if (in[i] == kSi) {
        mode = BryKanjiFilter::JisAscii;
        shifts.Add(JisShiftCheck::ShiftIn);
        return i + 1;
    }
    const bool cut = i + 2 == length || (lineEnds && IsLineEndByte(in[i + 2]));
    const int final = cut ? -1 : in[i + 2];
    mode = ModeAfterEscape(in[i + 1], final);
    shifts.Add(JisShiftCheck::OfEscape(in[i + 1], final));
    return i + (cut ? 2 : 3);
}

// The pair arithmetic, done once per byte value. A Shift_JIS trail byte decides both
// output bytes: whether the pair falls in the odd or the even JIS row, and the second byte.
struct SjisToEucTables {
    unsigned char lead[2][256]; // [evenRow[trail]][lead]
    unsigned char evenRow[256];
    unsigned char trail[256];
};

constexpr SjisToEucTables MakeSjisToEucTables() {
    SjisToEucTables t{};
    for (int c = 0; c < 256; ++c) {
        auto h = static_cast<unsigned char>(c < 0xA0 ? c + 0x90 : c + 0x50);
        h = static_cast<unsigned char>(h * 2);
        t.lead[0][c] = static_cast<unsigned char>((h - 1) | 0x80);
        t.lead[1][c] = static_cast<unsigned char>(h | 0x80);
        auto l = static_cast<unsigned char>(c >= 0x80 ? c - 1 : c);
        t.evenRow[c] = l >= 0x9E;
        if (l >= 0x9E) {
            l = static_cast<unsigned char>(l + 0xA2);
        }
        // 0 (never an EUC byte) marks a byte that is no Shift_JIS trail.
        t.trail[c] = IsSjisTrail(static_cast<unsigned char>(c))
                         ? static_cast<unsigned char>((l + 0xE1) | 0x80)
                         : 0;
    }
    return t;
}

struct EucToSjisTables {
    unsigned char lead[256];
    unsigned char trail[2][256]; // [lead & 1][trail]
};

constexpr EucToSjisTables MakeEucToSjisTables() {
    EucToSjisTables t{};
    for (int c = 0; c < 256; ++c) {
        const int j = c & 0x7F;
        t.lead[c] = static_cast<unsigned char>((j - 1) / 2 + (j <= 0x5E ? 0x71 : 0xB1));
        t.trail[0][c] = static_cast<unsigned char>(j + 0x7E);
        t.trail[1][c] = static_cast<unsigned char>(j + 0x1F >= 0x7F ? j + 0x20 : j + 0x1F);
    }
    return t;
}

constexpr SjisToEucTables kSjisToEucPairs = MakeSjisToEucTables();
constexpr EucToSjisTables kEucToSjisPairs = MakeEucToSjisTables();

// What a byte begins, for the steps that go byte by byte: one lookup instead of a chain of
// range tests.
enum ByteKind : std::uint8_t {
    AsciiByte,   // a character of its own (not CR or LF)
    LineEndByte, // CR or LF between lines
    PairLead,    // the first of a pair the target holds
    NoFormLead,  // the first of a Shift_JIS pair that EUC and JIS cannot hold
    KanaByte,    // a Shift_JIS half-width katakana
    KanaPrefix,  // EUC SS2
    X0212Prefix, // EUC SS3
    InvalidByte  // begins no character
};

constexpr std::array<ByteKind, 256> MakeSjisKinds(bool lineEnds) {
    std::array<ByteKind, 256> kinds{};
    for (int b = 0; b < 256; ++b) {
        const auto c = static_cast<unsigned char>(b);
        kinds[c] = IsLineEndByte(c) && lineEnds    ? LineEndByte
                   : c < 0x80 && !IsLineEndByte(c) ? AsciiByte
                   : IsKatakana(c)                 ? KanaByte
                   : !IsSjisLead(c)                ? InvalidByte
                   : HasNoEucForm(c)               ? NoFormLead
                                                   : PairLead;
    }
    return kinds;
}

constexpr std::array<ByteKind, 256> MakeEucKinds(bool lineEnds) {
    std::array<ByteKind, 256> kinds{};
    for (int b = 0; b < 256; ++b) {
        const auto c = static_cast<unsigned char>(b);
        kinds[c] = IsLineEndByte(c) && lineEnds    ? LineEndByte
                   : c < 0x80 && !IsLineEndByte(c) ? AsciiByte
                   : IsEucByte(c)                  ? PairLead
                   : c == kSS2                     ? KanaPrefix
                   : c == kSS3                     ? X0212Prefix
                                                   : InvalidByte;
    }
    return kinds;
}

constexpr std::array<ByteKind, 256> kSjisKinds = MakeSjisKinds(false);
constexpr std::array<ByteKind, 256> kEucKinds = MakeEucKinds(false);
constexpr std::array<ByteKind, 256> kSjisLinesKinds = MakeSjisKinds(true);
constexpr std::array<ByteKind, 256> kEucLinesKinds = MakeEucKinds(true);

// The arithmetic of a whole pair at once, by first << 8 | second: the converted pair in the
// same form, or 0 where the two bytes are no pair that the arithmetic alone converts (those
// take the byte-by-byte way). One lookup per kanji, with no test of its bytes.
using PairTable = std::array<std::uint16_t, 0x10000>;

constexpr PairTable MakeSjisToEucPairTable() {
    PairTable table{};
    const auto& pairs = kSjisToEucPairs;
    for (int c = 0; c < 256; ++c) {
        if (kSjisKinds[static_cast<std::size_t>(c)] != PairLead) {
            continue;
        }
        for (int t = 0; t < 256; ++t) {
            if (pairs.trail[t] != 0) {
                table[static_cast<std::size_t>(c << 8 | t)] = static_cast<std::uint16_t>(
                    pairs.lead[pairs.evenRow[t]][c] << 8 | pairs.trail[t]);
            }
        }
    }
    return table;
}

// The NEC-selected rows are left out: converting them says that the line does not write back.
constexpr PairTable MakeEucToSjisPairTable() {
    PairTable table{};
    const auto& pairs = kEucToSjisPairs;
    for (int c = 0; c < 256; ++c) {
        const auto lead = static_cast<unsigned char>(c);
        if (!IsEucByte(lead) || IsNecSelectedRow(lead)) {
            continue;
        }
        for (int t = 0; t < 256; ++t) {
            if (IsEucByte(static_cast<unsigned char>(t))) {
                table[static_cast<std::size_t>(c << 8 | t)] =
                    static_cast<std::uint16_t>(pairs.lead[c] << 8 | pairs.trail[c & 1][t]);
            }
        }
    }
    return table;
}

constexpr PairTable kSjisToEucPairTable = MakeSjisToEucPairTable();
constexpr PairTable kEucToSjisPairTable = MakeEucToSjisPairTable();

// Converts the run of pairs that starts at in + i while the table knows them; returns the
// new position, i itself when the first bytes are no such pair.
std::size_t ConvertPairs(const PairTable& table, const unsigned char* in, std::size_t i,
                         std::size_t length, unsigned char*& out) {
    for (; i + 1 < length; i += 2) {
        const std::uint16_t pair = table[static_cast<std::size_t>(in[i] << 8 | in[i + 1])];
        if (pair == 0) {
            break;
        }
        out = Put(Put(out, static_cast<unsigned char>(pair >> 8)),
                  static_cast<unsigned char>(pair & 0xFF));
    }
    return i;
}

// Where reading JIS writes each character: as EUC-JP, or as Shift_JIS straight away, the
// same bytes as by way of EUC without a second pass.
struct EucSink {
    static constexpr const unsigned char (&kGeta)[2] = kGetaEuc;

    static constexpr bool HasForm(unsigned char) { return true; }
    static unsigned char* Kanji(unsigned char* p, unsigned char first, unsigned char second,
                                bool&) {
        return Put(Put(p, first | 0x80), second | 0x80);
    }
    static unsigned char* Katakana(unsigned char* p, unsigned char c) {
        return Put(Put(p, kSS2), static_cast<unsigned char>(c + 0x80));
    }
    static std::size_t KanjiRun(const unsigned char* in, std::size_t i, std::size_t length,
                                unsigned char*& p) {
        return MapWords(in, i, length, p, JisKanjiRun, SetHighBits);
    }
};

// EUC-JP as reading into Shift_JIS and writing that as EUC gives it: the NEC-selected rows
// 89-92 become 〓.
struct EucSinkThroughSjis : EucSink {
    static constexpr bool HasForm(unsigned char first) { return !IsNecSelectedRow(first | 0x80); }
    static std::size_t KanjiRun(const unsigned char* in, std::size_t i, std::size_t length,
                                unsigned char*& p) {
        return MapWords(
            in, i, length, p,
            [](Word word) { return JisKanjiRun(word) && BelowNecSelectedRows(word); }, SetHighBits);
    }
};

struct SjisSink {
    static constexpr const unsigned char (&kGeta)[2] = kGetaSjis;

    static constexpr bool HasForm(unsigned char) { return true; }
    // A NEC-selected row: written back, its Shift_JIS code would be 〓.
    static unsigned char* Kanji(unsigned char* p, unsigned char first, unsigned char second,
                                bool& exact) {
        const std::uint16_t pair = PairOf(first, second);
        if (pair != 0) {
            return Put(Put(p, static_cast<unsigned char>(pair >> 8)),
                       static_cast<unsigned char>(pair & 0xFF));
        }
        exact = false;
        const auto& pairs = kEucToSjisPairs;
        return Put(Put(p, pairs.lead[first | 0x80]), pairs.trail[first & 1][second | 0x80]);
    }
    static unsigned char* Katakana(unsigned char* p, unsigned char c) {
        return Put(p, static_cast<unsigned char>(c + 0x80));
    }
    // Pairs of 0x21-0x7E outside the NEC-selected rows.
    static std::size_t KanjiRun(const unsigned char* in, std::size_t i, std::size_t length,
                                unsigned char*& p) {
        for (; i + 1 < length && IsJisByte(in[i]) && IsJisByte(in[i + 1]); i += 2) {
            const std::uint16_t pair = PairOf(in[i], in[i + 1]);
            if (pair == 0) {
                break;
            }
            p = Put(Put(p, static_cast<unsigned char>(pair >> 8)),
                    static_cast<unsigned char>(pair & 0xFF));
        }
        return i;
    }

private:
    static std::uint16_t PairOf(unsigned char first, unsigned char second) {
        return kEucToSjisPairTable[static_cast<std::size_t>((first | 0x80) << 8 | (second | 0x80))];
    }
};

// What writing JIS reads, a character at a time from a byte of 0x80 or above: EUC-JP, or
// Shift_JIS straight away, the same bytes as by way of EUC without a second pass.
struct EucSource {
    static constexpr std::size_t kKatakanaLength = 2;

    static bool Kanji(const unsigned char* in, std::size_t i, std::size_t length,
                      unsigned char& first, unsigned char& second) {
        if (!IsEucByte(in[i]) || i + 1 >= length || !IsEucByte(in[i + 1])) {
            return false;
        }
        first = in[i] & 0x7F;
        second = in[i + 1] & 0x7F;
        return true;
    }
    static std::size_t KanjiRun(const unsigned char* in, std::size_t i, std::size_t length,
                                unsigned char*& p) {
        return MapWords(in, i, length, p, EucKanjiRun, ClearHighBits);
    }
    static bool Katakana(const unsigned char* in, std::size_t i, std::size_t length,
                         unsigned char& kana) {
        if (in[i] != kSS2 || i + 1 >= length || !IsKatakana(in[i + 1])) {
            return false;
        }
        kana = static_cast<unsigned char>(in[i + 1] - 0x80);
        return true;
    }
    // The bytes one 〓 stands for: a JIS X 0212 character, or one byte.
    static std::size_t Unreadable(const unsigned char* in, std::size_t i, std::size_t length) {
        const bool x0212 =
            in[i] == kSS3 && i + 2 < length && IsEucByte(in[i + 1]) && IsEucByte(in[i + 2]);
        return x0212 ? 3 : 1;
    }
};

// EUC-JP read as reading it into Shift_JIS and writing that gives it: a pair of the
// NEC-selected rows 89-92 is one 〓.
struct EucSourceThroughSjis : EucSource {
    static bool Kanji(const unsigned char* in, std::size_t i, std::size_t length,
                      unsigned char& first, unsigned char& second) {
        return !IsNecSelectedRow(in[i]) && EucSource::Kanji(in, i, length, first, second);
    }
    static std::size_t KanjiRun(const unsigned char* in, std::size_t i, std::size_t length,
                                unsigned char*& p) {
        return MapWords(
            in, i, length, p,
            [](Word word) { return EucKanjiRun(word) && BelowNecSelectedRows(word & ~kHighBits); },
            ClearHighBits);
    }
    static std::size_t Unreadable(const unsigned char* in, std::size_t i, std::size_t length) {
        const bool necPair = IsNecSelectedRow(in[i]) && i + 1 < length && IsEucByte(in[i + 1]);
        return necPair ? 2 : EucSource::Unreadable(in, i, length);
    }
};

struct SjisSource {
    static constexpr std::size_t kKatakanaLength = 1;

    static bool Kanji(const unsigned char* in, std::size_t i, std::size_t length,
                      unsigned char& first, unsigned char& second) {
        const std::uint16_t pair = i + 1 < length ? EucPairOf(in + i) : 0;
        first = static_cast<unsigned char>((pair >> 8) & 0x7F);
        second = static_cast<unsigned char>(pair & 0x7F);
        return pair != 0;
    }
    static std::size_t KanjiRun(const unsigned char* in, std::size_t i, std::size_t length,
                                unsigned char*& p) {
        for (; i + 1 < length; i += 2) {
            const std::uint16_t pair = EucPairOf(in + i);
            if (pair == 0) {
                break;
            }
            p = Put(Put(p, static_cast<unsigned char>((pair >> 8) & 0x7F)),
                    static_cast<unsigned char>(pair & 0x7F));
        }
        return i;
    }
    static bool Katakana(const unsigned char* in, std::size_t i, std::size_t, unsigned char& kana) {
        kana = static_cast<unsigned char>(in[i] - 0x80);
        return kSjisKinds[in[i]] == KanaByte;
    }
    // The pair of a row without EUC form is one character.
    static std::size_t Unreadable(const unsigned char* in, std::size_t i, std::size_t length) {
        return kSjisKinds[in[i]] == NoFormLead && i + 1 < length && IsSjisTrail(in[i + 1]) ? 2 : 1;
    }

private:
    static std::uint16_t EucPairOf(const unsigned char* pair) {
        return kSjisToEucPairTable[static_cast<std::size_t>(pair[0] << 8 | pair[1])];
    }
};

// The EUC bytes after SS3 of the JIS X 0212 character that c, which CP932 has no code for,
// maps to (first << 8 | second), or 0.
std::uint16_t X0212CodeOf(const cp932::FileForms& forms, char32_t c) {
    return c < forms.x0212Code.size() ? forms.x0212Code[c] : 0;
}

} // namespace

AnsiString BryKanjiFilter::CodeToName(KanjiCode code) {
    return NameOf(kKanjiCodeNames, code);
}

KanjiCode BryKanjiFilter::NameToCode(const AnsiString& name) {
    return KanjiCodeNamed(name);
}

void BryKanjiFilter::SetSourceCode(KanjiCode code) {
    sourceCode = code;
    jisMode = JisAscii;
}

void BryKanjiFilter::SetTargetCode(KanjiCode code) {
    targetCode = code;
}

KanjiCode BryKanjiFilter::DetectSourceCode(std::string_view line) {
    SetSourceCode(DetectCode(line));
    return sourceCode;
}

KanjiCode BryKanjiFilter::DetectCode(const char* text) {
    return DetectCode(std::string_view(text));
}

KanjiCode BryKanjiFilter::DetectCode(std::string_view text) {
    const unsigned char* const bytes = BytesOf(text);
    const std::size_t length = text.size();
    bool leadSeen = false; // previous byte was 0xE0-0xFF, a lead in both codes
    for (std::size_t i = 0; i < length && bytes[i] != 0; ++i) {
        const unsigned char c = bytes[i];
        if (leadSeen) {
            if (c >= 0x80 && c <= 0xA0) {
                return KanjiCode::SJIS;
            }
            if (c <= 0x20 || c == 0x7F) {
                return KanjiCode::UNKNOWN;
            }
            leadSeen = false;
            continue;
        }
        if (c == kEsc) {
            const int next = i + 1 < length ? bytes[i + 1] : 0;
            return next == kToKanji || next == kToSingle ? KanjiCode::JIS : KanjiCode::UNKNOWN;
        }
        if (c >= 0x80 && c <= 0x9F) {
            return KanjiCode::SJIS;
        }
        if (c >= 0xA0 && c <= 0xDF) {
            return KanjiCode::EUC;
        }
        leadSeen = c >= 0xE0;
    }
    return KanjiCode::UNKNOWN;
}

std::optional<BryKanjiFilter::JisMode> BryKanjiFilter::JisModeAfter(std::string_view lines) {
    const unsigned char* const in = BytesOf(lines);
    for (std::size_t p = lines.size(); p-- > 0;) {
        if (in[p] >= 0x20 || !StartsShift(in, p, lines.size())) {
            continue;
        }
        // The third byte of an escape sequence shifts nothing.
        if (p >= 2 && StartsShift(in, p - 2, p) && in[p - 2] == kEsc) {
            return std::nullopt;
        }
        switch (in[p]) {
        case kSo:
            return JisKatakana;
        case kSi:
            return JisAscii;
        default:
            return static_cast<JisMode>(
                ModeAfterEscape(in[p + 1], p + 2 < lines.size() ? in[p + 2] : -1));
        }
    }
    return std::nullopt;
}

std::unique_ptr<TStringList> BryKanjiFilter::ConvertLines(const TStringList& lines) {
    auto result = std::make_unique<TStringList>();
    result->Reserve(lines.Count());
    for (const AnsiString& line : lines) {
        result->Add(ConvertLine(line));
    }
    return result;
}

AnsiString BryKanjiFilter::ConvertLine(const AnsiString& line) {
    return Converted(line, sourceCode, targetCode);
}

LineConversion BryKanjiFilter::ConvertLineTo(std::string_view line, AnsiString& out) {
    Tally tally;
    return AppendConverted<false>(line, sourceCode, targetCode, out, tally);
}

bool BryKanjiFilter::ConvertsWholeLines(KanjiCode from, KanjiCode to) {
    return from != to && from != KanjiCode::UNKNOWN && to != KanjiCode::UNKNOWN;
}

// Lines are kept apart by their ends alone: no character takes a CR or an LF in, an escape
// sequence cut off by a line's end takes none, and JIS is written back to ASCII before each.
// They go in slices of whole lines, so that the scratch stays small and in the cache.
LineConversion BryKanjiFilter::ConvertLinesTo(std::string_view lines, std::string_view lineEnd,
                                              AnsiString& out, std::size_t& lineCount,
                                              std::vector<std::size_t>* getaLines) {
    if (!ConvertsWholeLines(sourceCode, targetCode)) {
        throw std::logic_error("whole lines convert only from one known code to another");
    }
    Tally tally;
    tally.lineEnd = lineEnd;
    for (std::size_t start = 0; start < lines.size();) {
        const std::size_t end = SliceEnd(lines, start);
        // Each 〓 takes at least a byte: a slice has room for them all.
        if (getaLines != nullptr && getaLineRoom < end - start) {
            noted = std::make_unique_for_overwrite<std::size_t[]>(end - start);
            getaLineRoom = end - start;
        }
        tally.getaLine = getaLines != nullptr ? noted.get() : nullptr;
        AppendConverted<true>(lines.substr(start, end - start), sourceCode, targetCode, out, tally);
        if (getaLines != nullptr) {
            getaLines->insert(getaLines->end(), noted.get(), tally.getaLine);
        }
        start = end;
    }
    if (getaLineRoom > kScratchKept / sizeof(std::size_t)) {
        noted.reset(); // grown for a very long line
        getaLineRoom = 0;
    }
    lineCount = tally.lineEnds;
    if (!lines.empty() && !IsLineEndByte(static_cast<unsigned char>(lines.back()))) {
        out.append(lineEnd); // the last line, which had none
        ++lineCount;
    }
    return Found(tally);
}

AnsiString BryKanjiFilter::SjisToEuc(const AnsiString& line) {
    return Converted(line, KanjiCode::SJIS, KanjiCode::EUC);
}

AnsiString BryKanjiFilter::EucToSjis(const AnsiString& line) {
    return Converted(line, KanjiCode::EUC, KanjiCode::SJIS);
}

AnsiString BryKanjiFilter::JisToEuc(const AnsiString& line) {
    return Converted(line, KanjiCode::JIS, KanjiCode::EUC);
}

AnsiString BryKanjiFilter::EucToJis(const AnsiString& line) {
    return Converted(line, KanjiCode::EUC, KanjiCode::JIS);
}

AnsiString BryKanjiFilter::SjisToJis(const AnsiString& line) {
    return Converted(line, KanjiCode::SJIS, KanjiCode::JIS);
}

AnsiString BryKanjiFilter::JisToSjis(const AnsiString& line) {
    return Converted(line, KanjiCode::JIS, KanjiCode::SJIS);
}

AnsiString BryKanjiFilter::Converted(const AnsiString& line, KanjiCode from, KanjiCode to) {
    AnsiString result;
    Tally tally;
    AppendConverted<false>(line, from, to, result, tally);
    return result;
}

// Bounds: every step but those towards JIS and UTF-8 at most doubles a line (a half-width katakana
// or a 〓 for one byte). Towards JIS a character of one byte can take six (SI, ESC $ B and a
// 〓), plus the return at the line's end; between lines, a byte of a line end takes five
// at most (the return and CR LF).
template <bool lineEnds>
LineConversion BryKanjiFilter::AppendConverted(std::string_view line, KanjiCode from, KanjiCode to,
                                               AnsiString& out, Tally& tally) {
    using enum KanjiCode;
    const unsigned char* const in = BytesOf(line);
    const std::size_t length = line.size();
    if (from == SJIS && to == EUC) {
        AppendVia(out, 2 * length,
                  [&](unsigned char* p) { return SjisToEucInto<lineEnds>(in, length, p, tally); });
    } else if (from == EUC && to == SJIS) {
        AppendVia(out, 2 * length,
                  [&](unsigned char* p) { return EucToSjisInto<lineEnds>(in, length, p, tally); });
    } else if (from == JIS && to == EUC) {
        AppendVia(out, 2 * length, [&](unsigned char* p) {
            return throughSjis ? ReadJisInto<EucSinkThroughSjis, lineEnds>(in, length, p, tally)
                               : ReadJisInto<EucSink, lineEnds>(in, length, p, tally);
        });
    } else if (from == EUC && to == JIS) {
        AppendVia(out, 6 * length + 8, [&](unsigned char* p) {
            return throughSjis ? WriteJisInto<EucSourceThroughSjis, lineEnds>(in, length, p, tally)
                               : WriteJisInto<EucSource, lineEnds>(in, length, p, tally);
        });
    } else if (from == SJIS && to == JIS) {
        AppendVia(out, 6 * length + 8, [&](unsigned char* p) {
            return WriteJisInto<SjisSource, lineEnds>(in, length, p, tally);
        });
    } else if (from == JIS && to == SJIS) {
        AppendVia(out, 2 * length, [&](unsigned char* p) {
            return ReadJisInto<SjisSink, lineEnds>(in, length, p, tally);
        });
    } else if (from == SJIS && to == UTF8) {
        AppendVia(out, 3 * length + 4,
                  [&](unsigned char* p) { return SjisToUtf8Into<lineEnds>(in, length, p, tally); });
    } else if (from == UTF8 && to == SJIS) {
        AppendVia(out, 2 * length,
                  [&](unsigned char* p) { return Utf8ToSjisInto<lineEnds>(in, length, p, tally); });
    } else if (from == EUC && to == UTF8) {
        AppendVia(out, 3 * length + 4, [&](unsigned char* p) {
            return EucToUtf8Into<lineEnds>(in, length, p, tally, keepsUnassigned);
        });
    } else if (from == UTF8 && to == EUC) {
        AppendUtf8ToEuc<lineEnds>(line, out, tally);
    } else if ((from == JIS && to == UTF8) || (from == UTF8 && to == JIS)) {
        AppendThroughSjis<lineEnds>(line, from, to, out, tally);
    } else {
        out.append(line);
    }
    if (length > kScratchKept / 8 && convertedRoom > kScratchKept) {
        converted.reset();
        convertedRoom = 0;
    }
    return Found(tally);
}

// Between the steps, line ends are single LFs: both count the same lines, so the 〓 of
// each are noted by the same line numbers, and a sort puts them in order again.
template <bool lineEnds>
void BryKanjiFilter::AppendThroughSjis(std::string_view line, KanjiCode from, KanjiCode to,
                                       AnsiString& out, Tally& tally) {
    const std::string_view lineEnd = tally.lineEnd;
    const std::size_t linesBefore = tally.lineEnds;
    std::size_t* const notedFrom = tally.getaLine;
    sjisStep.clear();
    tally.lineEnd = "\n";
    AppendConverted<lineEnds>(line, from, KanjiCode::SJIS, sjisStep, tally);
    tally.lineEnd = lineEnd;
    tally.lineEnds = linesBefore;
    AppendConverted<lineEnds>(sjisStep, KanjiCode::SJIS, to, out, tally);
    if (notedFrom != nullptr) {
        std::sort(notedFrom, tally.getaLine);
    }
}

// Through Shift_JIS in the pieces between the characters that EUC holds though CP932 has not,
// each of which ends a piece.
template <bool lineEnds>
void BryKanjiFilter::AppendUtf8ToEuc(std::string_view line, AnsiString& out, Tally& tally) {
    using enum KanjiCode;
    const cp932::FileForms& forms = cp932::GetFileForms();
    tally.eucStop = writesUnassigned ? Tally::EucStop::X0212AndBytes : Tally::EucStop::X0212;
    for (std::size_t piece = 0;;) {
        tally.stoppedAt = std::string_view::npos;
        AppendThroughSjis<lineEnds>(line.substr(piece), UTF8, EUC, out, tally);
        if (tally.stoppedAt == std::string_view::npos) {
            break;
        }
        const std::size_t at = piece + tally.stoppedAt;
        piece = at;
        const std::uint16_t code = X0212CodeOf(forms, utf8::Next(line, piece));
        const char x0212[] = {static_cast<char>(kSS3), static_cast<char>(code >> 8),
                              static_cast<char>(code & 0xFF)};
        out.append(code != 0 ? std::string_view(x0212, sizeof x0212) : line.substr(at, 1));
    }
    tally.eucStop = Tally::EucStop::None;
}

// The scratch only grows, and is not cleared: only what the steps write takes memory.
template <typename Step>
void BryKanjiFilter::AppendVia(AnsiString& out, std::size_t bound, Step step) {
    if (convertedRoom < bound) {
        converted = std::make_unique_for_overwrite<unsigned char[]>(bound);
        convertedRoom = bound;
    }
    unsigned char* const begin = converted.get();
    out.append(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(step(begin) - begin));
}

// A line end between lines read together: CR LF, LF or CR, written as the line end chosen.
unsigned char* BryKanjiFilter::PutLineEnd(unsigned char* p, const unsigned char* in, std::size_t& i,
                                          std::size_t length, Tally& tally) {
    i = *lineends::EndOfLineEnd({reinterpret_cast<const char*>(in), length}, i, false);
    ++tally.lineEnds;
    for (const char c : tally.lineEnd) {
        p = Put(p, static_cast<unsigned char>(c));
    }
    return p;
}

LineConversion BryKanjiFilter::Found(const Tally& tally) {
    const bool selfContained = tally.jis == JisShifts{};
    return {tally.geta, tally.exact, selfContained, tally.jis};
}

template <std::size_t size>
unsigned char* BryKanjiFilter::PutGeta(unsigned char* p, const unsigned char (&geta)[size],
                                       Tally& tally) {
    CountGeta(tally);
    std::memcpy(p, geta, size);
    return p + size;
}

// The lines ended so far are the lines before the one the 〓 is in. Noted without a call:
// one in the steps' loops slows them for every byte.
void BryKanjiFilter::CountGeta(Tally& tally) {
    ++tally.geta;
    tally.exact = false;
    if (tally.getaLine != nullptr) {
        *tally.getaLine++ = tally.lineEnds;
    }
}

// A byte that begins no Shift_JIS character that EUC holds (a lead byte without its trail
// too) becomes one 〓; so does a pair of the rows EUC has no place for.
template <bool lineEnds>
unsigned char* BryKanjiFilter::SjisToEucInto(const unsigned char* in, std::size_t length,
                                             unsigned char* p, Tally& tally) {
    const auto& kinds = lineEnds ? kSjisLinesKinds : kSjisKinds;
    for (std::size_t i = 0; i < length;) {
        const unsigned char c = in[i];
        const ByteKind kind = kinds[c];
        if (kind == AsciiByte) {
            p = Put(p, c);
            i = CopyAsciiText(in, i + 1, length, p);
            continue;
        }
        if constexpr (lineEnds) {
            if (kind == LineEndByte) {
                p = PutLineEnd(p, in, i, length, tally);
                continue;
            }
        }
        const std::size_t next = ConvertPairs(kSjisToEucPairTable, in, i, length, p);
        if (next != i) {
            i = next;
        } else if (kind == KanaByte) {
            p = Put(Put(p, kSS2), c);
            ++i;
        } else {
            // The pair of a row without EUC form is one character.
            const bool pair = kind == NoFormLead && i + 1 < length && IsSjisTrail(in[i + 1]);
            p = PutGeta(p, kGetaEuc, tally);
            i += pair ? 2 : 1;
        }
    }
    return p;
}

// A JIS X 0212 character (SS3 and two bytes) has no Shift_JIS form: one 〓. A byte that
// begins no EUC character becomes one 〓 and takes nothing after it.
template <bool lineEnds>
unsigned char* BryKanjiFilter::EucToSjisInto(const unsigned char* in, std::size_t length,
                                             unsigned char* p, Tally& tally) {
    const auto& kinds = lineEnds ? kEucLinesKinds : kEucKinds;
    for (std::size_t i = 0; i < length;) {
        const unsigned char c = in[i];
        const ByteKind kind = kinds[c];
        if (kind == AsciiByte) {
            p = Put(p, c);
            i = CopyAsciiText(in, i + 1, length, p);
            continue;
        }
        if constexpr (lineEnds) {
            if (kind == LineEndByte) {
                p = PutLineEnd(p, in, i, length, tally);
                continue;
            }
        }
        const bool hasNext = i + 1 < length;
        if (kind == KanaPrefix && hasNext && IsKatakana(in[i + 1])) {
            p = Put(p, in[i + 1]);
            i += 2;
            continue;
        }
        const std::size_t next = ConvertPairs(kEucToSjisPairTable, in, i, length, p);
        if (next != i) {
            i = next;
        } else if (kind == PairLead && hasNext && IsEucByte(in[i + 1])) {
            // A NEC-selected row: written back, its Shift_JIS code would be 〓.
            tally.exact = false;
            const auto& pairs = kEucToSjisPairs;
            p = Put(Put(p, pairs.lead[c]), pairs.trail[c & 1][in[i + 1]]);
            i += 2;
        } else {
            const bool x0212 = kind == X0212Prefix && i + 2 < length && IsEucByte(in[i + 1]) &&
                               IsEucByte(in[i + 2]);
            p = PutGeta(p, kGetaSjis, tally);
            i += x0212 ? 3 : 1;
        }
    }
    return p;
}

// A byte that begins no CP932 character (a lead byte without its trail too, CR and LF within
// a line) and a pair that CP932 leaves unassigned become one 〓 each.
template <bool lineEnds>
unsigned char* BryKanjiFilter::SjisToUtf8Into(const unsigned char* in, std::size_t length,
                                              unsigned char* p, Tally& tally) {
    const cp932::FileForms& forms = cp932::GetFileForms();
    for (std::size_t i = 0; i < length;) {
        const unsigned char c = in[i];
        if (c < 0x80 && !IsLineEndByte(c)) {
            p = Put(p, c);
            i = CopyAsciiText(in, i + 1, length, p);
            continue;
        }
        if constexpr (lineEnds) {
            if (IsLineEndByte(c)) {
                p = PutLineEnd(p, in, i, length, tally);
                continue;
            }
        }
        std::uint32_t packed = i + 1 < length ? forms.pair[std::size_t{c} << 8 | in[i + 1]] : 0;
        const std::size_t taken = packed != 0 ? 2 : 1;
        if (packed == 0) {
            packed = forms.single[c];
        }
        i += taken;
        if (packed == 0) {
            p = PutGeta(p, kGetaUtf8, tally);
            continue;
        }
        tally.exact = tally.exact && (packed & cp932::FileForms::kNonCanonical) == 0;
        // Four bytes are written, the count of them kept: the bound allows it.
        std::memcpy(p, &packed, 4);
        p += (packed >> cp932::FileForms::kCountShift) & 3;
    }
    return p;
}

namespace {

std::string_view TextOf(const unsigned char* in, std::size_t length) {
    return {reinterpret_cast<const char*>(in), length};
}

unsigned char* PutUtf8(unsigned char* p, char32_t c) {
    if (c < 0x800) {
        return Put(Put(p, static_cast<unsigned char>(0xC0 | c >> 6)),
                   static_cast<unsigned char>(0x80 | (c & 0x3F)));
    }
    p = Put(p, static_cast<unsigned char>(0xE0 | c >> 12));
    p = Put(p, static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F)));
    return Put(p, static_cast<unsigned char>(0x80 | (c & 0x3F)));
}

// The BMP character at in + i of UTF-8 and its CP932 code, i moved past it; kNoCode for one
// that CP932 cannot hold and for bytes of no character.
struct Utf8Character {
    char32_t c;
    std::uint16_t code;
};

Utf8Character NextUtf8(const cp932::FileForms& forms, std::string_view text, std::size_t& i) {
    const char32_t c = utf8::Next(text, i);
    return {c, c < forms.code.size() ? forms.code[c] : cp932::FileForms::kNoCode};
}

// Converts the run of three-byte characters (kana and kanji) at in + i whose codes are pairs
// that read back as them; returns the new position. The rest go the general way.
std::size_t ConvertKanjiRun(const cp932::FileForms& forms, const unsigned char* in, std::size_t i,
                            std::size_t length, unsigned char*& out) {
    for (; i + 2 < length && (in[i] & 0xF0) == 0xE0; i += 3) {
        const unsigned char b1 = in[i + 1];
        const unsigned char b2 = in[i + 2];
        const auto c = static_cast<char32_t>((in[i] & 0x0F) << 12 | (b1 & 0x3F) << 6 | (b2 & 0x3F));
        // Surrogates have no code; an overlong form is below U+0800.
        if (!utf8::IsContinuationByte(b1) || !utf8::IsContinuationByte(b2) || c < 0x800) {
            break;
        }
        const std::uint16_t code = forms.plainPair[c];
        if (code == 0) {
            break;
        }
        out = Put(Put(out, static_cast<unsigned char>(code >> 8)),
                  static_cast<unsigned char>(code & 0xFF));
    }
    return i;
}

} // namespace

// Characters that CP932 cannot hold and bytes of no character become one 〓 each; the other
// form of a wave dash and its kin is written as the one code, but does not read back as it was.
template <bool lineEnds>
unsigned char* BryKanjiFilter::Utf8ToSjisInto(const unsigned char* in, std::size_t length,
                                              unsigned char* p, Tally& tally) {
    const cp932::FileForms& forms = cp932::GetFileForms();
    const std::string_view text = TextOf(in, length);
    for (std::size_t i = 0; i < length;) {
        const unsigned char c = in[i];
        if (c < 0x80 && !IsLineEndByte(c)) {
            p = Put(p, c);
            i = CopyAsciiText(in, i + 1, length, p);
            continue;
        }
        if constexpr (lineEnds) {
            if (IsLineEndByte(c)) {
                p = PutLineEnd(p, in, i, length, tally);
                continue;
            }
        }
        if (const std::size_t after = ConvertKanjiRun(forms, in, i, length, p); after != i) {
            i = after;
            continue;
        }
        const std::size_t at = i;
        const Utf8Character next = NextUtf8(forms, text, i);
        if (next.code == cp932::FileForms::kNoCode) {
            if (tally.eucStop != Tally::EucStop::None &&
                (X0212CodeOf(forms, next.c) != 0 ||
                 (next.c == utf8::kInvalid && tally.eucStop == Tally::EucStop::X0212AndBytes))) {
                tally.stoppedAt = at;
                return p;
            }
            p = PutGeta(p, kGetaSjis, tally);
            continue;
        }
        tally.exact = tally.exact && forms.readsBack[next.c];
        if (next.code >= 0x100) {
            p = Put(p, static_cast<unsigned char>(next.code >> 8));
        }
        p = Put(p, static_cast<unsigned char>(next.code & 0xFF));
    }
    return p;
}

// As from EUC into Shift_JIS and on into UTF-8, but a JIS X 0212 character is written as
// the character it is (it does not write back); a pair that CP932 leaves unassigned, a JIS X 0212
// character that glibc does not map and a byte of no character become one 〓 each; with
// keepUnassigned such a pair is put as its bytes.
template <bool lineEnds>
unsigned char* BryKanjiFilter::EucToUtf8Into(const unsigned char* in, std::size_t length,
                                             unsigned char* p, Tally& tally, bool keepUnassigned) {
    const cp932::FileForms& forms = cp932::GetFileForms();
    const auto& kinds = lineEnds ? kEucLinesKinds : kEucKinds;
    const auto& pairs = kEucToSjisPairs;
    for (std::size_t i = 0; i < length;) {
        const unsigned char c = in[i];
        const ByteKind kind = kinds[c];
        if (kind == AsciiByte) {
            p = Put(p, c);
            i = CopyAsciiText(in, i + 1, length, p);
            continue;
        }
        if constexpr (lineEnds) {
            if (kind == LineEndByte) {
                p = PutLineEnd(p, in, i, length, tally);
                continue;
            }
        }
        std::uint32_t packed = 0;
        if (kind == KanaPrefix && i + 1 < length && IsKatakana(in[i + 1])) {
            packed = forms.single[in[i + 1]];
            i += 2;
        } else if (kind == PairLead && i + 1 < length && IsEucByte(in[i + 1])) {
            packed = forms.pair[std::size_t{pairs.lead[c]} << 8 | pairs.trail[c & 1][in[i + 1]]];
            i += 2;
            if (packed == 0 && keepUnassigned) {
                tally.exact = false;
                p = Put(Put(p, c), in[i - 1]);
                continue;
            }
        } else if (kind == X0212Prefix && i + 2 < length && IsEucByte(in[i + 1]) &&
                   IsEucByte(in[i + 2])) {
            const char32_t x0212 =
                forms.x0212[static_cast<std::size_t>((in[i + 1] - 0xA1) * 94 + in[i + 2] - 0xA1)];
            i += 3;
            if (x0212 != 0) {
                tally.exact = false; // UTF-8 is read by way of CP932, which has no place for it
                p = PutUtf8(p, x0212);
                continue;
            }
        } else {
            ++i;
        }
        if (packed == 0) {
            p = PutGeta(p, kGetaUtf8, tally);
            continue;
        }
        tally.exact = tally.exact && (packed & cp932::FileForms::kNonCanonical) == 0;
        std::memcpy(p, &packed, 4);
        p += (packed >> cp932::FileForms::kCountShift) & 3;
    }
    return p;
}

// Each mode takes only its own bytes: a byte of 0x80 or above, CR or LF in ASCII mode, a
// kanji-mode byte outside 0x21-0x7E (or without its second byte) and a katakana-mode byte
// outside 0x21-0x5F become one 〓 each. Between lines, CR and LF end a line in any mode,
// which carries on into the next.
template <typename Sink, bool lineEnds>
unsigned char* BryKanjiFilter::ReadJisInto(const unsigned char* in, std::size_t length,
                                           unsigned char* p, Tally& tally) {
    // The mode in a local: what p points at cannot alias it.
    std::uint8_t mode = jisMode;
    JisShiftCheck shifts(mode);
    const std::uint8_t startMode = mode;
    for (std::size_t i = 0; i < length;) {
        if (mode == JisAscii) {
            i = MapWords(in, i, length, p, JisAsciiRun, Same);
        } else if (mode == JisKanji) {
            i = Sink::KanjiRun(in, i, length, p);
        }
        if (i == length) {
            break;
        }
        const unsigned char c = in[i];
        if (lineEnds && IsLineEndByte(c)) {
            p = PutLineEnd(p, in, i, length, tally);
        } else if (c < 0x20 && StartsShift(in, i, length)) {
            i = ReadShift(in, i, length, lineEnds, mode, shifts);
            if (i >= length || in[i] >= 0x20 || !StartsShift(in, i, length)) {
                shifts.Meet(i < length ? static_cast<JisShiftCheck::Kind>(mode)
                                       : JisShiftCheck::End);
            }
        } else if (mode == JisAscii) {
            p = c < 0x80 && !IsLineEndByte(c) ? Put(p, c) : PutGeta(p, Sink::kGeta, tally);
            ++i;
        } else if (mode == JisKatakana) {
            p = IsJisKatakana(c) ? Sink::Katakana(p, c) : PutGeta(p, Sink::kGeta, tally);
            ++i;
        } else if (IsJisByte(c) && i + 1 < length && IsJisByte(in[i + 1])) {
            p = Sink::HasForm(c) ? Sink::Kanji(p, c, in[i + 1], tally.exact)
                                 : PutGeta(p, Sink::kGeta, tally);
            i += 2;
        } else {
            p = PutGeta(p, Sink::kGeta, tally);
            ++i;
        }
    }
    shifts.Meet(JisShiftCheck::End);
    tally.exact = tally.exact && shifts.Exact();
    tally.jis = {startMode, mode};
    jisMode = mode;
    return p;
}

// Shifts inside a line as the conversion to JIS writes them: back to ASCII by ESC ( B or SI
// first, so kanji never switch to katakana directly, nor katakana to kanji.
unsigned char* BryKanjiFilter::PutShift(unsigned char* p, std::uint8_t& mode, std::uint8_t to) {
    if (mode == to) {
        return p;
    }
    if (mode == JisKanji) {
        p = PutEscape(p, kToSingle, kFinalB);
    } else if (mode == JisKatakana) {
        p = Put(p, kSi);
    }
    if (to == JisKanji) {
        p = PutEscape(p, kToKanji, kFinalB);
    } else if (to == JisKatakana) {
        p = Put(p, kSo);
    }
    mode = to;
    return p;
}

// Puts a kanji-mode pair, shifting to kanji first.
unsigned char* BryKanjiFilter::PutJisKanji(unsigned char* p, std::uint8_t& mode,
                                           unsigned char first, unsigned char second) {
    p = PutShift(p, mode, JisKanji);
    return Put(Put(p, first), second);
}

unsigned char* BryKanjiFilter::PutJisGeta(unsigned char* p, std::uint8_t& mode, Tally& tally) {
    CountGeta(tally);
    return PutJisKanji(p, mode, kGetaJis[0], kGetaJis[1]);
}

// Only JIS has shift states; in the other codes both are ASCII, and nothing is shifted.
void BryKanjiFilter::AppendAsRead(const LineAsRead& line, AnsiString& out) {
    unsigned char shift[6];
    const unsigned char* const end = PutShift(shift, jisMode, line.jis.start);
    out.append(reinterpret_cast<const char*>(shift), static_cast<std::size_t>(end - shift));
    out.append(line.bytes);
    jisMode = line.jis.end;
}

// The return at a line's end is ESC ( J, not ESC ( B.
unsigned char* BryKanjiFilter::EndJisLine(unsigned char* p, std::uint8_t& mode) {
    if (mode == JisKanji) {
        p = PutEscape(p, kToSingle, kFinalJ);
    } else if (mode == JisKatakana) {
        p = Put(p, kSi);
    }
    mode = JisAscii;
    return p;
}

// Only ASCII text, katakana and kanji pairs of 0x21-0x7E are written; anything else,
// including a JIS X 0212 character, and CR, LF, SO, SI and an ESC that would start a
// sequence, becomes a 〓 in kanji mode. Between lines, CR and LF end a line.
template <typename Source, bool lineEnds>
unsigned char* BryKanjiFilter::WriteJisInto(const unsigned char* in, std::size_t length,
                                            unsigned char* p, Tally& tally) {
    std::uint8_t mode = jisMode; // in a local: what p points at cannot alias it
    for (std::size_t i = 0; i < length;) {
        const unsigned char c = in[i];
        unsigned char first = 0;
        unsigned char second = 0;
        if (lineEnds && IsLineEndByte(c)) {
            p = PutLineEnd(EndJisLine(p, mode), in, i, length, tally);
        } else if (c < 0x80) {
            if (c < 0x20 && (IsLineEndByte(c) || StartsShift(in, i, length))) {
                p = PutJisGeta(p, mode, tally);
                ++i;
                continue;
            }
            p = Put(PutShift(p, mode, JisAscii), c);
            i = MapWords(in, i + 1, length, p, AsciiTextForJis, Same);
        } else if (Source::Kanji(in, i, length, first, second)) {
            p = PutJisKanji(p, mode, first, second);
            i = Source::KanjiRun(in, i + 2, length, p);
        } else if (Source::Katakana(in, i, length, first)) {
            p = Put(PutShift(p, mode, JisKatakana), first);
            i += Source::kKatakanaLength;
        } else {
            p = PutJisGeta(p, mode, tally);
            i += Source::Unreadable(in, i, length);
        }
    }
    p = EndJisLine(p, mode);
    jisMode = mode;
    return p;
}
