// The plain-text edit control: a QsciScintilla holding UTF-8 with LF line ends and a
// state per line, with undo and the user's events. What its lines are in a file is the
// document model's (document/): it converts lines at the boundary, so that lines the user
// has not changed come back byte for byte, with the bytes they were read with where those
// differ, and cuts text that enters by typing, input method, paste or drop down at once to
// what the file's code can hold, so the screen shows what a save writes.
#pragma once

#include "codec/KeptLine.h"
#include "document/Cp932LineCodec.h"
#include "document/DocumentModel.h"
#include "document/EditedLines.h"
#include "document/TextFill.h"
#include "platform/TFont.h"
#include "platform/TStringList.h"

#include <Qsci/qsciscintilla.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class QMimeData;

// The local files among dropped URLs, in order, percent-decoded to byte paths;
// empty when the drop holds none.
TStringList DroppedFiles(const QMimeData* mime);

class TScintillaEdit : public QsciScintilla {
public:
    explicit TScintillaEdit(QWidget* parent = nullptr);

    // The longest line a document is filled with, and what a fill with a longer one throws.
    static constexpr std::size_t kLongestLine = TextFill::kLongestLine;
    static constexpr const auto& kLineTooLong = TextFill::kLineTooLong;

    // Gives the CP932 form of bytes a line was read with, read from the JIS shift state
    // they were read in.
    using KeptLineDecoder = DocumentModel::KeptLineDecoder;

    // SetLines and GetLines take the whole document at once: the tests hold the streamed
    // FillLines and ForEachLine, which the editor uses, to them.
    // Replaces the text in one bulk fill without undo history; the caret goes
    // to the start and word wrap is on afterwards. The modified flag is kept.
    // kept: the bytes, as read, of lines whose text would not write back to
    // them, with their JIS shift states; they are held, with the line's state, while the
    // line is unchanged.
    // toSjis gives their CP932 form (needed when kept is not empty).
    void SetLines(const TStringList& lines, KeptLines kept = {}, KeptLineDecoder toSjis = {});
    // Takes a line's CP932 text and, for a kept line, the bytes it was read with.
    using LineSink = DocumentModel::LineSink;
    // The same fill with the lines handed over one at a time by produce, so no list of
    // them is held: the text goes into a new document a chunk at a time and takes the old
    // one's place only once produce has returned, so whatever stops the fill leaves the
    // control as it was. sizeHint: about how many bytes the lines hold in all. The lines are
    // in codec's code, as are those handed over later and the text entering.
    void FillLines(std::size_t sizeHint, KeptLineDecoder toSjis,
                   const std::function<void(const LineSink&)>& produce,
                   const LineCodec& codec = Cp932LineCodec::Shared());
    // The text stays as it is, and its lines are in codec's code from now on, none of them
    // kept; so is the text entering.
    void SetLineCodec(const LineCodec& codec);
    // Text entering from now on is cut as codec cuts it.
    void SetEntryCodec(const LineCodec& codec) { entry = &codec; }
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
    // Tells the user of an edit refused, the document left as it was, or of text that
    // could not be shown.
    std::function<void(const AnsiString& message)> OnRefused;

    // What an edit that would make a line longer than kLongestLine tells.
    static constexpr char kEditRefused[] =
        "1行が長すぎて表示できなくなっちゃうよ（64MBまで）。\n変更しなかったよ。";
    // What memory running out while the text is laid out tells, once for each document.
    static constexpr char kNoMemoryToShow[] =
        "メモリが足りなくて表示できないよ。\nテキストはそのままだよ。";
    // Whether putting the replacements in place (in order, none overlapping) would make a
    // line longer than kLongestLine; if so OnRefused is told, and the text must stay as it is.
    bool RefusesReplacements(const std::vector<edited_lines::Replacement>& replacements) const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Typed, composed, pasted and dropped text enters in the form a save writes.
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QByteArray fromMimeData(const QMimeData* source, bool& rectangular) const override;
    // A paste that would make a line too long is refused here.
    bool canInsertFromMimeData(const QMimeData* source) const override;
    // Memory running out while the control lays a line out, to paint it or to answer a key
    // or a click, leaves the text as it is and the window open.
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void Configure();
    // Shows the characters that stand for bytes of no character as boxed hex, or stops.
    void ShowRawBytes(bool show = true);
    void MarkStyled(int position);
    void ShowDocument(void* document);
    void OnModified(int position, int type, int length);
    QString Normalized(const QString& text) const;
    bool TypedPastScintilla(const QKeyEvent& event, const QString& text);
    void StrikeRange(int position, int length);
    bool RefusesDrop(const QDropEvent& event) const;
    template <class Handle> bool Survived(QEvent* event, Handle handle);
    void MemoryRanOut(const QEvent& event);

    TFont font;
    DocumentModel model{Cp932LineCodec::Shared()};
    const LineCodec* entry = &Cp932LineCodec::Shared();
    bool filling = false;
    bool forcedModified = false;
    bool dragging = false; // in a drag event: a drop is checked where it lands
    bool memoryFailureTold = false;
};
