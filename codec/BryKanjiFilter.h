// Kanji code detection and line-by-line conversion between Shift_JIS, JIS, EUC-JP and UTF-8.
#pragma once

#include "codec/Codes.h"
#include "codec/KeptLine.h"
#include "platform/AnsiString.h"
#include "platform/TStringList.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

// What converting one line found.
struct LineConversion {
    // Characters written as the geta mark 〓 because the target code has no form for them:
    // malformed bytes, JIS X 0212 characters read from EUC into any code but UTF-8, and,
    // towards EUC and JIS, the Shift_JIS rows 0xED-0xEE and 0xF0-0xFC, CR, LF, and in JIS SO,
    // SI and an ESC before '$' or '('; from UTF-8, characters that CP932 has no code for
    // (into EUC, only those that JIS X 0212 has not either); towards UTF-8, pairs that CP932
    // leaves unassigned.
    std::size_t geta = 0;
    // Converting the result back to the source code, from the JIS shift state the line was
    // read from, gives the line's bytes again (and ends in ASCII mode, as written JIS does).
    bool writesBack = true;
    // The line reads the same on its own: false for a JIS line that starts or ends in
    // katakana or kanji mode.
    bool selfContained = true;
    // The JIS shift states that reading the line started and ended in.
    JisShifts jis;

    // The line's own bytes, with their shift states, must be kept to write it back in the
    // code it was read in.
    bool MustKeepBytes() const { return !writesBack; }
    LineAsRead AsRead(std::string_view bytes) const { return {bytes, jis}; }
};

class BryKanjiFilter {
public:
    static AnsiString CodeToName(KanjiCode code);
    // Case-insensitive, "UTF8" too; any other text gives UNKNOWN.
    static KanjiCode NameToCode(const AnsiString& name);

    void SetSourceCode(KanjiCode code);
    void SetTargetCode(KanjiCode code);
    KanjiCode GetSourceCode() const { return sourceCode; }
    KanjiCode GetTargetCode() const { return targetCode; }
    // EUC and JIS converted into each other give what reading into Shift_JIS and writing
    // that gives (the NEC-selected rows 89-92 become 〓), in one step; off by default, when
    // those rows are kept.
    void SetThroughSjis(bool through) { throughSjis = through; }
    // UTF-8 converted into EUC writes a byte that starts no UTF-8 character as itself, not as
    // 〓; off by default: only in text read from EUC are such bytes the pairs that
    // SetKeepsUnassigned put there, elsewhere they are no text to keep.
    void SetWritesUnassigned(bool writes) { writesUnassigned = writes; }
    // EUC converted into UTF-8 puts a pair that CP932 leaves unassigned (row 9, the end of row
    // 47) as its two bytes, which start no UTF-8 character, not as 〓: an editor shows them as
    // bytes and writes them back; off by default.
    void SetKeepsUnassigned(bool keeps) { keepsUnassigned = keeps; }

    // The JIS shift state that reading a line starts in: ASCII after SetSourceCode.
    enum JisMode : std::uint8_t { JisAscii = 0, JisKatakana = 1, JisKanji = 2 };
    JisMode GetJisMode() const { return static_cast<JisMode>(jisMode); }
    void SetJisMode(JisMode mode) { jisMode = mode; }
    // Appends a line's bytes as read, in the code written, after the lines written before:
    // the shift to the JIS mode it was read in goes before it where those end in another
    // mode, and the lines after it go on from the mode it ends in.
    void AppendAsRead(const LineAsRead& line, AnsiString& out);
    // The shift state after reading lines (whole lines, as JIS) in any state, set by the
    // last shift in them; none when they hold no shift or the last one may be part of an
    // escape sequence before it.
    static std::optional<JisMode> JisModeAfter(std::string_view lines);

    // Detects the code of one line, makes it the source code and resets the JIS shift state.
    KanjiCode DetectSourceCode(std::string_view line);
    // Scans up to the first NUL; UNKNOWN when no byte decides.
    static KanjiCode DetectCode(const char* text);
    static KanjiCode DetectCode(std::string_view text);

    // Converts every line from the source to the target code; the JIS shift state
    // carries from one line to the next.
    std::unique_ptr<TStringList> ConvertLines(const TStringList& lines);
    AnsiString ConvertLine(const AnsiString& line);
    // The same, appended to out: lets callers convert into a buffer they reuse.
    LineConversion ConvertLineTo(std::string_view line, AnsiString& out);
    // Whether ConvertLinesTo converts between the two codes: from one known code to another
    // (within one code, a line may have to be kept as it was read).
    static bool ConvertsWholeLines(KanjiCode from, KanjiCode to);
    // Converts whole lines at once, each ended by CR LF, LF or CR as a file is read, or by
    // nothing at the end: the bytes that ConvertLineTo gives a line at a time, each followed
    // by lineEnd, the JIS shift state carrying on as there. Its count of 〓 is that of all
    // the lines together; getaLines, when given, gets the line (from 0) of each 〓 appended,
    // in order. lineCount is how many lines there are. Throws std::logic_error where
    // ConvertsWholeLines does not hold.
    LineConversion ConvertLinesTo(std::string_view lines, std::string_view lineEnd, AnsiString& out,
                                  std::size_t& lineCount,
                                  std::vector<std::size_t>* getaLines = nullptr);

    AnsiString SjisToEuc(const AnsiString& line);
    AnsiString EucToSjis(const AnsiString& line);
    AnsiString JisToEuc(const AnsiString& line);
    AnsiString EucToJis(const AnsiString& line);
    AnsiString SjisToJis(const AnsiString& line);
    AnsiString JisToSjis(const AnsiString& line);

private:
    // Counts what a step met: characters written as 〓, and whether the line writes back.
    struct Tally {
        std::size_t geta = 0;
        bool exact = true;
        JisShifts jis;
        // Lines converted together: the line end written, how many were ended, and where
        // wanted, where the line of the next 〓 goes.
        std::string_view lineEnd;
        std::size_t lineEnds = 0;
        std::size_t* getaLine = nullptr;
        // From UTF-8 on the way into EUC: the step ends before the first character CP932 has
        // no code for that EUC holds as a JIS X 0212 character (or, with bytes, that is a byte
        // of no character) and notes where it starts, or npos.
        enum class EucStop : std::uint8_t { None, X0212, X0212AndBytes };
        EucStop eucStop = EucStop::None;
        std::size_t stoppedAt = std::string_view::npos;
    };

    // With lineEnds, line holds whole lines, each with its end.
    template <bool lineEnds>
    LineConversion AppendConverted(std::string_view line, KanjiCode from, KanjiCode to,
                                   AnsiString& out, Tally& tally);
    // From the code from into Shift_JIS and on into the code to, the 〓 of both steps noted
    // in the order of their lines.
    template <bool lineEnds>
    void AppendThroughSjis(std::string_view line, KanjiCode from, KanjiCode to, AnsiString& out,
                           Tally& tally);
    // From UTF-8 into EUC by way of Shift_JIS; a character CP932 has no code for goes as the
    // JIS X 0212 character (SS3 and two bytes) that maps to it where there is one.
    template <bool lineEnds>
    void AppendUtf8ToEuc(std::string_view line, AnsiString& out, Tally& tally);
    AnsiString Converted(const AnsiString& line, KanjiCode from, KanjiCode to);
    // Gives step room for bound bytes in the scratch and appends what it wrote to out.
    template <typename Step> void AppendVia(AnsiString& out, std::size_t bound, Step step);

    // Each step writes at out, which has room for the worst case, and returns the end of
    // what it wrote. With lineEnds, CR LF, LF and CR end lines, each written as the tally's
    // line end; else CR and LF are each a 〓.
    template <bool lineEnds>
    static unsigned char* SjisToEucInto(const unsigned char* in, std::size_t length,
                                        unsigned char* out, Tally& tally);
    template <bool lineEnds>
    static unsigned char* EucToSjisInto(const unsigned char* in, std::size_t length,
                                        unsigned char* out, Tally& tally);
    // Between CP932 and UTF-8 by Microsoft's mapping; EUC-JP's JIS X 0212 characters as
    // glibc's "EUC-JP" maps them.
    template <bool lineEnds>
    static unsigned char* SjisToUtf8Into(const unsigned char* in, std::size_t length,
                                         unsigned char* out, Tally& tally);
    template <bool lineEnds>
    static unsigned char* Utf8ToSjisInto(const unsigned char* in, std::size_t length,
                                         unsigned char* out, Tally& tally);
    template <bool lineEnds>
    static unsigned char* EucToUtf8Into(const unsigned char* in, std::size_t length,
                                        unsigned char* out, Tally& tally, bool keepUnassigned);
    // Sink writes each character read in the code converted to.
    template <typename Sink, bool lineEnds>
    unsigned char* ReadJisInto(const unsigned char* in, std::size_t length, unsigned char* out,
                               Tally& tally);
    // Source reads each character in the code converted from.
    template <typename Source, bool lineEnds>
    unsigned char* WriteJisInto(const unsigned char* in, std::size_t length, unsigned char* out,
                                Tally& tally);
    static unsigned char* PutLineEnd(unsigned char* out, const unsigned char* in, std::size_t& i,
                                     std::size_t length, Tally& tally);
    // Back to ASCII, as at the end of a line.
    static unsigned char* EndJisLine(unsigned char* out, std::uint8_t& mode);
    template <std::size_t size>
    static unsigned char* PutGeta(unsigned char* out, const unsigned char (&geta)[size],
                                  Tally& tally);
    static void CountGeta(Tally& tally);
    static LineConversion Found(const Tally& tally);
    // From mode to the mode to, as inside a line.
    static unsigned char* PutShift(unsigned char* out, std::uint8_t& mode, std::uint8_t to);
    static unsigned char* PutJisKanji(unsigned char* out, std::uint8_t& mode, unsigned char first,
                                      unsigned char second);
    static unsigned char* PutJisGeta(unsigned char* out, std::uint8_t& mode, Tally& tally);

    KanjiCode sourceCode = KanjiCode::UNKNOWN;
    KanjiCode targetCode = KanjiCode::UNKNOWN;
    std::uint8_t jisMode = JisAscii;
    bool throughSjis = false;
    bool writesUnassigned = false;
    bool keepsUnassigned = false;
    std::unique_ptr<unsigned char[]> converted; // a step's output before it is appended
    AnsiString sjisStep; // the first step's output on the way through Shift_JIS
    std::size_t convertedRoom = 0;
    std::unique_ptr<std::size_t[]> noted; // the lines of a slice's 〓 before they are appended
    std::size_t getaLineRoom = 0;
};
