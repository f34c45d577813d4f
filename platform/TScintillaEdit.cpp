#include "platform/TScintillaEdit.h"

#include "platform/BackgroundTask.h"
#include "codec/Cp932Unicode.h"
#include "platform/Exception.h"
#include "platform/TApplication.h"

#include <ILexer.h>
#include <ILoader.h>

#include <QByteArray>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

namespace {

constexpr int kStrikeIndicator = QsciScintillaBase::INDIC_CONTAINER;

// Restores undo collection and the insertion check when a fill ends, even by
// an exception.
class FillScope {
public:
    FillScope(TScintillaEdit& control, bool& flag) : edit(control), filling(flag) {
        filling = true;
        edit.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0UL);
    }
    ~FillScope() {
        edit.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
        edit.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1UL);
        filling = false;
    }
    FillScope(const FillScope&) = delete;
    FillScope& operator=(const FillScope&) = delete;

private:
    TScintillaEdit& edit;
    bool& filling;
};

constexpr char kTooBig[] = "テキストが大きすぎて、エディットコントロールに入りきりません。";

// Builds a new document from CP932 lines, decoded to UTF-8 a chunk at a time. The
// document's text buffer is made once, as large as the first chunk says the whole will be:
// growing it later copies the text so far, and for a moment holds it twice.
class DocumentLoader {
public:
    DocumentLoader(TScintillaEdit& control, std::size_t expected)
        : edit(control), sizeHint(expected) {}
    ~DocumentLoader() {
        if (loader) {
            loader->Release();
        }
    }
    DocumentLoader(const DocumentLoader&) = delete;
    DocumentLoader& operator=(const DocumentLoader&) = delete;

    // Appends a line and its line end; false when its text would not encode back to it.
    // A line too long to lay out is refused (UTF-8 takes at least as many bytes as CP932).
    bool Add(std::string_view text) {
        if (text.size() > TScintillaEdit::kLongestLine) {
            throw Exception(TScintillaEdit::kLineTooLong);
        }
        const size_t room = cp932::MaxDecodedSize(text.size()) + 1;
        if (used + room > capacity) {
            Flush();
            Reserve(room);
        }
        bool canonical = true;
        const size_t start = used;
        used = size_t(cp932::DecodeInto(text, chunk.get() + used, canonical) - chunk.get());
        if (used - start > TScintillaEdit::kLongestLine) {
            throw Exception(TScintillaEdit::kLineTooLong);
        }
        chunk[used++] = '\n';
        given += text.size() + 1;
        if (used >= kChunk) {
            Flush();
        }
        return canonical;
    }

    // The filled document, with one reference that the caller takes over; the lines given
    // have states 1, 2 and on. Set while no view shows the document, a state costs no
    // redraw and no notice to the view: a file of a million kept lines took 0.15 s more.
    void* Finish(const std::vector<int>& linesWithState) {
        Flush();
        // Given back before the document is shown, which takes memory of its own.
        chunk.reset();
        capacity = 0;
        if (!loader) {
            Create(0);
        }
        // The loader is the document itself, which lexers see as an IDocument.
        auto& document = dynamic_cast<Scintilla::IDocument&>(*loader);
        for (size_t i = 0; i < linesWithState.size(); ++i) {
            document.SetLineState(linesWithState[i], static_cast<int>(i + 1));
        }
        return std::exchange(loader, nullptr)->ConvertToDocument();
    }

private:
    static constexpr size_t kChunk = size_t{1} << 20;

    // Room for a chunk and the line that ends it, left uninitialised: only the pages
    // written count towards the process's memory.
    void Reserve(size_t room) {
        const size_t wanted = std::max(2 * kChunk, room);
        if (wanted > capacity) {
            chunk = std::make_unique_for_overwrite<char[]>(wanted);
            capacity = wanted;
        }
    }

    void Flush() {
        if (used == 0) {
            return;
        }
        if (!loader) {
            // As many UTF-8 bytes per byte given as so far, and a little more.
            const double perByte =
                static_cast<double>(used) / static_cast<double>(std::max<size_t>(given, 1));
            Create(static_cast<size_t>(perByte * static_cast<double>(std::max(sizeHint, given)) *
                                       1.02) +
                   used);
        }
        total += used;
        if (total >= static_cast<size_t>(INT_MAX) ||
            loader->AddData(chunk.get(), static_cast<Sci_Position>(used)) != 0) {
            throw Exception(kTooBig);
        }
        used = 0;
    }

    void Create(size_t bytes) {
        const auto options = static_cast<long>(QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE);
        loader = reinterpret_cast<ILoader*>(edit.SendScintilla(
            QsciScintillaBase::SCI_CREATELOADER, std::min<size_t>(bytes, INT_MAX), options));
        if (!loader) {
            throw Exception(kTooBig);
        }
    }

    TScintillaEdit& edit;
    const size_t sizeHint;
    ILoader* loader = nullptr;
    std::unique_ptr<char[]> chunk;
    size_t capacity = 0;
    size_t used = 0;  // bytes of chunk filled
    size_t given = 0; // CP932 bytes added, line ends included
    size_t total = 0; // UTF-8 bytes handed to the document
};

} // namespace

TStringList DroppedFiles(const QMimeData* mime) {
    TStringList paths;
    if (mime == nullptr) {
        return paths;
    }
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile()) {
            paths.Add(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1())
                          .toStdString());
        }
    }
    return paths;
}

TScintillaEdit::TScintillaEdit(QWidget* parent) : QsciScintilla(parent) {
    Configure();
    SetFont(TFont{.Name = kGothicFace});
}

void TScintillaEdit::Configure() {
    // Without a lexer nothing is styled: a document without style bytes holds
    // the text in half the memory.
    const long document =
        SendScintilla(SCI_CREATEDOCUMENT, 0UL, static_cast<long>(SC_DOCUMENTOPTION_STYLES_NONE));
    SendScintilla(SCI_SETDOCPOINTER, 0UL, document);
    SendScintilla(SCI_RELEASEDOCUMENT, 0UL, document);
    setUtf8(true);
    setEolMode(EolUnix);
    setMargins(0);
    // The editor shows no annotations; left visible, as QScintilla sets them, the control
    // would ask every line for its annotation each time a document is shown.
    setAnnotationDisplay(AnnotationHidden);
    SendScintilla(SCI_SETHSCROLLBAR, 0UL);
    SendScintilla(SCI_SETVSCROLLBAR, 1UL);
    setIndentationsUseTabs(true);
    SetWordWrap(true);
    SendScintilla(SCI_INDICSETSTYLE, kStrikeIndicator, INDIC_STRIKE);
    ShowRawBytes();
    // Deletions are announced too, so that kept lines keep their state (QScintilla
    // asks only for the changes themselves).
    SendScintilla(
        SCI_SETMODEVENTMASK,
        static_cast<unsigned long>(SendScintilla(SCI_GETMODEVENTMASK) | SC_MOD_BEFOREDELETE));
    connect(this, &QsciScintillaBase::SCN_STYLENEEDED, this,
            [this](int position) { MarkStyled(position); });
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
                OnModified(position, type, length);
            });
}

// The editor has no lexer, and its documents no styles: text asked for is styled at once.
// Left unstyled, each paint asked again and made the control check the layout of every
// line shown anew, the whole of a long line each time (half a second a key on 3 MB).
void TScintillaEdit::MarkStyled(int position) {
    const long styled = SendScintilla(SCI_GETENDSTYLED);
    if (position > styled) {
        SendScintilla(SCI_STARTSTYLING, static_cast<unsigned long>(styled));
        SendScintilla(SCI_SETSTYLING, static_cast<unsigned long>(position - styled), 0L);
    }
}

// The characters that stand for bytes of no CP932 character show as boxed hex.
void TScintillaEdit::ShowRawBytes() {
    for (int byte = 0; byte < 0x100; ++byte) {
        if (byte == '\n' || byte == '\r' || byte >= 0x80) {
            const QByteArray blob = "x" + QByteArray::number(byte, 16).toUpper();
            const auto raw = static_cast<unsigned char>(byte);
            SendScintilla(SCI_SETREPRESENTATION, cp932::RawByteCharacter(raw).c_str(),
                          blob.constData());
        }
    }
}

void TScintillaEdit::OnModified(int position, int type, int length) {
    if (!originals.Empty() && !filling) {
        if (type & SC_MOD_BEFOREDELETE) {
            KeepStatesOverDeletion(position, length);
        } else if ((type & SC_MOD_INSERTTEXT) && (type & SC_PERFORMED_UNDO)) {
            RestoreStatesOnUndo(position, length);
        }
    }
    if ((type & SC_MOD_INSERTTEXT) && font.StrikeOut && !filling) {
        StrikeRange(position, length);
    }
}

// Scintilla drops the states of the lines after the first one a deletion
// touches, and an undo does not bring them back: they are noted here, for the
// undo. When whole lines go, the line that moves up would take the first
// one's state; it is given its own before the deletion.
void TScintillaEdit::KeepStatesOverDeletion(int position, int length) {
    const auto start = static_cast<unsigned long>(position);
    const auto end = static_cast<unsigned long>(position + length);
    const long first = SendScintilla(SCI_LINEFROMPOSITION, start);
    const long last = SendScintilla(SCI_LINEFROMPOSITION, end);
    if (last == first) {
        return;
    }
    DeletedStates deleted{position, length, static_cast<int>(first), {}};
    bool any = false;
    for (long line = first; line <= last; ++line) {
        deleted.states.push_back(
            static_cast<int>(SendScintilla(SCI_GETLINESTATE, static_cast<unsigned long>(line))));
        any = any || deleted.states.back() != 0;
    }
    if (!any) {
        return;
    }
    if (SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(first)) == position &&
        SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(last)) ==
            position + length) {
        SendScintilla(SCI_SETLINESTATE, static_cast<unsigned long>(first),
                      static_cast<long>(deleted.states.back()));
    }
    deletions.push_back(std::move(deleted));
}

void TScintillaEdit::RestoreStatesOnUndo(int position, int length) {
    for (auto it = deletions.rbegin(); it != deletions.rend(); ++it) {
        if (it->position == position && it->length == length) {
            for (size_t k = 0; k < it->states.size(); ++k) {
                SendScintilla(SCI_SETLINESTATE, static_cast<unsigned long>(it->firstLine) + k,
                              static_cast<long>(it->states[k]));
            }
            deletions.erase(std::next(it).base());
            return;
        }
    }
}

QString TScintillaEdit::Normalized(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    std::string normalized;
    if (!cp932::NormalizeInsertion(
            std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), normalized)) {
        return text;
    }
    return QString::fromUtf8(normalized.data(), static_cast<qsizetype>(normalized.size()));
}

void TScintillaEdit::keyPressEvent(QKeyEvent* event) {
    const QString text = Normalized(event->text());
    if (text == event->text()) {
        QsciScintilla::keyPressEvent(event);
        return;
    }
    QKeyEvent typed(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                    event->nativeVirtualKey(), event->nativeModifiers(), text,
                    event->isAutoRepeat(), static_cast<ushort>(event->count()));
    QsciScintilla::keyPressEvent(&typed);
    event->setAccepted(typed.isAccepted());
}

void TScintillaEdit::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = Normalized(event->commitString());
    if (commit == event->commitString()) {
        QsciScintilla::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent composed(event->preeditString(), event->attributes());
    composed.setCommitString(commit, event->replacementStart(), event->replacementLength());
    QsciScintilla::inputMethodEvent(&composed);
    event->setAccepted(composed.isAccepted());
}

QByteArray TScintillaEdit::fromMimeData(const QMimeData* source, bool& rectangular) const {
    const QByteArray text = QsciScintilla::fromMimeData(source, rectangular);
    std::string normalized;
    if (!cp932::NormalizeInsertion(
            std::string_view(text.constData(), static_cast<size_t>(text.size())), normalized)) {
        return text;
    }
    return QByteArray(normalized.data(), static_cast<qsizetype>(normalized.size()));
}

void TScintillaEdit::StrikeRange(int position, int length) {
    SendScintilla(SCI_SETINDICATORCURRENT, kStrikeIndicator);
    SendScintilla(font.StrikeOut ? SCI_INDICATORFILLRANGE : SCI_INDICATORCLEARRANGE,
                  static_cast<unsigned long>(position), static_cast<long>(length));
}

void TScintillaEdit::SetLines(const TStringList& lines, KeptLines kept, KeptLineDecoder decoder) {
    size_t bytes = 0;
    for (const AnsiString& line : lines) {
        bytes += line.size() + 1;
    }
    const bool withKept = static_cast<bool>(decoder);
    FillLines(bytes, std::move(decoder), [&](const LineSink& add) {
        auto nextKept = kept.begin();
        int index = 0;
        for (const AnsiString& line : lines) {
            if (withKept && nextKept != kept.end() && nextKept->index == index) {
                const LineAsRead asRead = nextKept->AsRead();
                add(line, &asRead);
                ++nextKept;
            } else {
                add(line, nullptr);
            }
            ++index;
        }
    });
}

void TScintillaEdit::FillLines(std::size_t sizeHint, KeptLineDecoder decoder,
                               const std::function<void(const LineSink&)>& produce) {
    const bool wasModified = Modified();
    DocumentLoader loader(*this, sizeHint);
    std::vector<int> linesWithState;
    // Taken over only once the text is known to fit, so a refused fill keeps the old ones.
    OriginalLines newOriginals(sizeHint);
    int index = 0;
    produce([&](std::string_view text, const LineAsRead* asRead) {
        const bool canonical = loader.Add(text);
        if (asRead && decoder) {
            newOriginals.Add(asRead->bytes, true, asRead->jis);
            linesWithState.push_back(index);
        } else if (!canonical) {
            newOriginals.Add(text, false);
            linesWithState.push_back(index);
        }
        ++index;
    });
    void* const document = loader.Finish(linesWithState);
    originals = std::move(newOriginals);
    toSjis = std::move(decoder);
    deletions.clear();
    ShowDocument(document);
    StrikeRange(0, static_cast<int>(SendScintilla(SCI_GETLENGTH)));
    SetModified(wasModified);
    SetWordWrap(true);
    // The new document is shown from its top, the caret at its start. Not made visible
    // through the caret, which would lay out and wrap the lines around it before the window
    // needs them, and the whole of a line of megabytes.
    SendScintilla(SCI_SETEMPTYSELECTION, 0UL);
    SendScintilla(SCI_SETFIRSTVISIBLELINE, 0UL);
}

// Puts the filled document in the old one's place, which goes with its undo history.
void TScintillaEdit::ShowDocument(void* document) {
    FillScope scope(*this, filling);
    SetWordWrap(false);
    SendScintilla(SCI_SETDOCPOINTER, 0UL, document);
    SendScintilla(SCI_RELEASEDOCUMENT, 0UL, document);
    // A document brings its own line end mode, and showing one resets representations.
    setEolMode(EolUnix);
    ShowRawBytes();
}

std::string_view TScintillaEdit::DocumentText() const {
    const auto* text = reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER));
    return std::string_view(text, static_cast<size_t>(SendScintilla(SCI_GETLENGTH)));
}

long TScintillaEdit::LineState(int line) const {
    return originals.Empty() ? 0
                             : SendScintilla(SCI_GETLINESTATE, static_cast<unsigned long>(line));
}

// A line whose state survived the edits is unchanged when its text still is
// what it was given as; asRead then holds the bytes it was read with, if kept.
// Touches nothing of the control, so it may run on another thread.
void TScintillaEdit::LineBytes(long state, std::string_view text, std::optional<LineAsRead>& asRead,
                               AnsiString& bytes) const {
    asRead.reset();
    if (state > 0 && static_cast<size_t>(state) <= originals.Count()) {
        const OriginalLines::Line original = originals.Number(static_cast<size_t>(state));
        const LineAsRead read{original.bytes, original.jis};
        bytes = original.asRead ? toSjis(read) : AnsiString(original.bytes);
        if (cp932::Decode(bytes) == text) {
            if (original.asRead) {
                asRead = read;
            }
            return;
        }
    }
    cp932::EncodeInto(text, bytes);
}

// Lines of the text with their states, gathered on the control's thread.
struct TScintillaEdit::LineBatch {
    std::vector<std::string_view> texts;
    std::vector<long> states;
    // Their CP932 forms one after another, where each ends, and the bytes as read of
    // those given with them.
    AnsiString bytes;
    std::vector<size_t> ends;
    std::vector<std::optional<LineAsRead>> asRead;
};

// Takes lines from start on until the batch holds a block's worth or the text ends.
void TScintillaEdit::GatherLines(std::string_view text, size_t& start, int& line,
                                 LineBatch& batch) const {
    constexpr size_t kBatchBytes = size_t{1} << 20;
    batch.texts.clear();
    batch.states.clear();
    for (size_t taken = 0; start < text.size() && taken < kBatchBytes; ++line) {
        const void* newline = std::memchr(text.data() + start, '\n', text.size() - start);
        const size_t end =
            newline ? static_cast<size_t>(static_cast<const char*>(newline) - text.data())
                    : text.size();
        batch.texts.push_back(text.substr(start, end - start));
        batch.states.push_back(LineState(line));
        taken += end + 1 - start;
        start = end + 1;
    }
}

void TScintillaEdit::EncodeLines(LineBatch& batch) const {
    batch.bytes.clear();
    batch.ends.clear();
    batch.asRead.clear();
    AnsiString bytes;
    for (size_t i = 0; i < batch.texts.size(); ++i) {
        std::optional<LineAsRead> asRead;
        LineBytes(batch.states[i], batch.texts[i], asRead, bytes);
        batch.bytes.append(bytes);
        batch.ends.push_back(batch.bytes.size());
        batch.asRead.push_back(asRead);
    }
}

void TScintillaEdit::VisitLines(const LineBatch& batch, const LineSink& visit) {
    size_t start = 0;
    for (size_t i = 0; i < batch.ends.size(); ++i) {
        const std::string_view bytes(batch.bytes.data() + start, batch.ends[i] - start);
        const std::optional<LineAsRead>& original = batch.asRead[i];
        visit(bytes, original ? &*original : nullptr);
        start = batch.ends[i];
    }
}

// A batch of lines is encoded on a second thread while the caller is handed the batch
// before: encoding and what the caller does with the bytes (converting, writing) each
// have a core. Nothing changes the text meanwhile, so the other thread reads it as it is.
void TScintillaEdit::ForEachLine(const LineSink& visit) const {
    const std::string_view text = DocumentText();
    LineBatch batches[2];
    BackgroundTask encoder; // last, so that it ends before the batches go
    size_t start = 0;
    int line = 0;
    bool encoding = false; // the other batch is being encoded
    for (int next = 0;; next ^= 1) {
        LineBatch& gathered = batches[next];
        GatherLines(text, start, line, gathered);
        encoder.Wait();
        if (!gathered.texts.empty()) {
            encoder.Run([this, &gathered] { EncodeLines(gathered); });
        }
        if (encoding) {
            VisitLines(batches[next ^ 1], visit);
        }
        encoding = !gathered.texts.empty();
        if (!encoding) {
            return;
        }
    }
}

std::unique_ptr<TStringList> TScintillaEdit::GetLines(KeptLines* kept) const {
    if (kept) {
        kept->clear();
    }
    auto lines = std::make_unique<TStringList>();
    lines->Reserve(static_cast<int>(SendScintilla(SCI_GETLINECOUNT)));
    ForEachLine([&](std::string_view text, const LineAsRead* asRead) {
        if (asRead && kept) {
            kept->push_back({lines->Count(), AnsiString(asRead->bytes), asRead->jis});
        }
        lines->Add(AnsiString(text));
    });
    return lines;
}

bool TScintillaEdit::Modified() const {
    return forcedModified || SendScintilla(SCI_GETMODIFY) != 0;
}

void TScintillaEdit::SetModified(bool modified) {
    forcedModified = modified;
    if (!modified) {
        SendScintilla(SCI_SETSAVEPOINT);
    }
}

bool TScintillaEdit::WordWrap() const {
    return wrapMode() != WrapNone;
}

void TScintillaEdit::SetWordWrap(bool wrap) {
    setWrapMode(wrap ? WrapWord : WrapNone);
    // QScintilla caches the layout of every line while wrapping: about 16
    // bytes per byte of text, and wrapping that slows with the document's
    // square. Layouts of the lines on screen are all that painting reuses.
    SendScintilla(SCI_SETLAYOUTCACHE, static_cast<unsigned long>(SC_CACHE_PAGE));
}

void TScintillaEdit::Undo() {
    undo();
}
void TScintillaEdit::CutToClipboard() {
    cut();
}
void TScintillaEdit::CopyToClipboard() {
    copy();
}
void TScintillaEdit::PasteFromClipboard() {
    paste();
}
void TScintillaEdit::ClearSelection() {
    removeSelectedText();
}
void TScintillaEdit::SelectAll() {
    selectAll(true);
}

int TScintillaEdit::SelLength() const {
    return static_cast<int>(SendScintilla(SCI_GETSELECTIONEND) -
                            SendScintilla(SCI_GETSELECTIONSTART));
}

void TScintillaEdit::SetFont(const TFont& newFont) {
    font = newFont;
    QsciScintilla::setFont(FontToQFont(font));
    const auto style = static_cast<unsigned long>(STYLE_DEFAULT);
    // QsciScintilla passes the face to Scintilla as Latin-1, which turns a
    // Japanese name into question marks and so into some proportional face;
    // Scintilla takes UTF-8, which Qt then resolves through its substitutes.
    SendScintilla(SCI_STYLESETFONT, style, font.Name.c_str());
    const QColor color = ColorToQColor(font.Color);
    SendScintilla(SCI_STYLESETFORE, style, color);
    SendScintilla(SCI_STYLESETBOLD, style, static_cast<long>(font.Bold));
    SendScintilla(SCI_STYLESETITALIC, style, static_cast<long>(font.Italic));
    SendScintilla(SCI_STYLESETUNDERLINE, style, static_cast<long>(font.Underline));
    SendScintilla(SCI_STYLECLEARALL);
    SendScintilla(SCI_INDICSETFORE, static_cast<unsigned long>(kStrikeIndicator), color);
    StrikeRange(0, static_cast<int>(SendScintilla(SCI_GETLENGTH)));
}

void TScintillaEdit::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedFiles(event->mimeData()).IsEmpty()) {
        event->acceptProposedAction();
        return;
    }
    QsciScintilla::dragEnterEvent(event);
}

void TScintillaEdit::dragMoveEvent(QDragMoveEvent* event) {
    if (!DroppedFiles(event->mimeData()).IsEmpty()) {
        event->acceptProposedAction();
        return;
    }
    QsciScintilla::dragMoveEvent(event);
}

void TScintillaEdit::dropEvent(QDropEvent* event) {
    if (const TStringList paths = DroppedFiles(event->mimeData()); !paths.IsEmpty()) {
        event->acceptProposedAction();
        if (OnDropFiles) {
            Guarded([&] { OnDropFiles(paths); });
        }
        return;
    }
    QsciScintilla::dropEvent(event);
}
