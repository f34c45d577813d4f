// The plain-text edit control: a QsciScintilla holding UTF-8 with LF line
// ends, whose lines go in and out as CP932 bytes without loss. Lines the user
// has not changed come back byte for byte, with the bytes they were read with
// where those differ; text that enters by typing, input method, paste or drop
// is cut down at once to what CP932 can hold, so the screen shows what a save
// writes.
#pragma once

#include "platform/KeptLine.h"
#include "platform/OriginalLines.h"
#include "platform/TFont.h"
#include "platform/TStringList.h"

#include <Qsci/qsciscintilla.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class QMimeData;

// The local files among dropped URLs, in order, percent-decoded to byte paths;
// empty when the drop holds none.
TStringList DroppedFiles(const QMimeData* mime);

class TScintillaEdit : public QsciScintilla {
public:
    explicit TScintillaEdit(QWidget* parent = nullptr);

    // The longest line a document is filled with, in bytes of UTF-8, and what a fill with a
    // longer one throws (as Exception). The control lays a line out whole to draw any part of
    // it, six bytes a byte (the text, its styles, a 4-byte position), and again for each key
    // typed in it: a file of one 1 GB line asked for gigabytes in the first paint and ended the
    // editor. Measured under Xvfb, a line of 66 MB of UTF-8 shows and settles after 2.6 s of
    // processor time with a peak of 820 MB (one of 20 MB of CP932, 33 MB of UTF-8: 1.5 s,
    // 430 MB). Any line of 20 MB of CP932 (at most 60 MB of UTF-8) still fits.
    static constexpr std::size_t kLongestLine = std::size_t{64} << 20;
    static constexpr char kLineTooLong[] = "1行が長すぎて表示できないよ（64MBまで）";

    // Gives the CP932 form of bytes a line was read with, read from the JIS shift state
    // they were read in.
    using KeptLineDecoder = std::function<AnsiString(const LineAsRead& line)>;

    // Replaces the text in one bulk fill without undo history; the caret goes
    // to the start and word wrap is on afterwards. The modified flag is kept.
    // kept: the bytes, as read, of lines whose text would not write back to
    // them, with their JIS shift states; they are held, with the line's state, while the
    // line is unchanged.
    // toSjis gives their CP932 form (needed when kept is not empty).
    void SetLines(const TStringList& lines, KeptLines kept = {}, KeptLineDecoder toSjis = {});
    // Takes a line's CP932 text and, for a kept line, the bytes it was read with.
    using LineSink = std::function<void(std::string_view text, const LineAsRead* asRead)>;
    // The same fill with the lines handed over one at a time by produce, so no list of
    // them is held: the text goes into a new document a chunk at a time and takes the old
    // one's place only once produce has returned, so whatever stops the fill leaves the
    // control as it was. sizeHint: about how many bytes the lines hold in all.
    void FillLines(std::size_t sizeHint, KeptLineDecoder toSjis,
                   const std::function<void(const LineSink&)>& produce);
    // The document's lines; the empty place after a final line break is not a
    // line. kept, if given, receives the bytes as read of the unchanged kept lines.
    std::unique_ptr<TStringList> GetLines(KeptLines* kept = nullptr) const;
    // The same lines handed over one at a time, asRead pointing at the bytes as read of
    // an unchanged kept line: nothing holds them all.
    void ForEachLine(const LineSink& visit) const;

    bool Modified() const;
    void SetModified(bool modified);

    bool WordWrap() const;
    void SetWordWrap(bool wrap);

    void Undo();
    void CutToClipboard();
    void CopyToClipboard();
    void PasteFromClipboard();
    void ClearSelection();
    void SelectAll();
    // In bytes of the control's text; 0 when nothing is selected.
    int SelLength() const;

    const TFont& Font() const { return font; }
    void SetFont(const TFont& newFont);

    // Local files dropped on the control (in order, as byte paths); they are
    // not inserted as text.
    std::function<void(const TStringList& paths)> OnDropFiles;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Typed, composed, pasted and dropped text enters in the form a save writes.
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QByteArray fromMimeData(const QMimeData* source, bool& rectangular) const override;

private:
    void Configure();
    void ShowRawBytes();
    void MarkStyled(int position);
    void ShowDocument(void* document);
    void OnModified(int position, int type, int length);
    void KeepStatesOverDeletion(int position, int length);
    void RestoreStatesOnUndo(int position, int length);
    static QString Normalized(const QString& text);
    void StrikeRange(int position, int length);
    std::string_view DocumentText() const;
    // The state of line (0 when no line has one).
    long LineState(int line) const;
    // The CP932 bytes of a line with that state into bytes.
    void LineBytes(long state, std::string_view text, std::optional<LineAsRead>& asRead,
                   AnsiString& bytes) const;
    struct LineBatch;
    void GatherLines(std::string_view text, size_t& start, int& line, LineBatch& batch) const;
    void EncodeLines(LineBatch& batch) const;
    static void VisitLines(const LineBatch& batch, const LineSink& visit);

    TFont font;
    // The lines that encoding their text would not reproduce (duplicate codes)
    // and the kept lines, whose CP932 form toSjis gives; a line's state is its number here.
    OriginalLines originals;
    KeptLineDecoder toSjis;
    // The states of lines that a deletion took, for its undo.
    struct DeletedStates {
        int position;
        int length;
        int firstLine;
        std::vector<int> states;
    };
    std::vector<DeletedStates> deletions;
    bool filling = false;
    bool forcedModified = false;
};
