#include "platform/TScintillaEdit.h"

#include "platform/Exception.h"
#include "platform/ScopedFlag.h"
#include "platform/TApplication.h"

#include <ILexer.h>
#include <ILoader.h>

#include <QByteArray>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <new>
#include <string>
#include <utility>
#include <vector>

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

std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

constexpr char kTooBig[] = "テキストが大きすぎて、エディットコントロールに入りきりません。";

// Builds a new document from chunks of text. Its text buffer is made once, as large as the
// first chunk says the whole will be: growing it later copies the text so far, and for a
// moment holds it twice.
class DocumentLoader {
public:
    explicit DocumentLoader(TScintillaEdit& control) : edit(control) {}
    ~DocumentLoader() {
        if (loader) {
            loader->Release();
        }
    }
    DocumentLoader(const DocumentLoader&) = delete;
    DocumentLoader& operator=(const DocumentLoader&) = delete;

    void Append(std::string_view chunk, std::size_t expected) {
        if (!loader) {
            Create(expected);
        }
        total += chunk.size();
        if (total >= static_cast<size_t>(INT_MAX) ||
            loader->AddData(chunk.data(), static_cast<Sci_Position>(chunk.size())) != 0) {
            throw Exception(kTooBig);
        }
    }

    // The filled document, with one reference that the caller takes over; each line given
    // gets its state. Set while no view shows the document, a state costs no redraw and no
    // notice to the view: a file of a million kept lines took 0.15 s more.
    void* Finish(const std::vector<int>& linesWithState) {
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
    void Create(size_t bytes) {
        const auto options = static_cast<long>(QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE);
        loader = reinterpret_cast<ILoader*>(edit.SendScintilla(
            QsciScintillaBase::SCI_CREATELOADER, std::min<size_t>(bytes, INT_MAX), options));
        if (!loader) {
            throw Exception(kTooBig);
        }
    }

    TScintillaEdit& edit;
    ILoader* loader = nullptr;
    size_t total = 0; // bytes handed to the document
};

// The control's lines as the document model sees them.
class ScintillaLines final : public ControlLines {
public:
    explicit ScintillaLines(const QsciScintillaBase& control) : edit(control) {}

    std::string_view Text() const override {
        const auto* text = reinterpret_cast<const char*>(
            edit.SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
        return std::string_view(
            text, static_cast<size_t>(edit.SendScintilla(QsciScintillaBase::SCI_GETLENGTH)));
    }
    int LineFromPosition(int position) const override {
        return static_cast<int>(edit.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                                   static_cast<unsigned long>(position)));
    }
    int PositionFromLine(int line) const override {
        return static_cast<int>(edit.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                                                   static_cast<unsigned long>(line)));
    }
    int LineState(int line) const override {
        return static_cast<int>(edit.SendScintilla(QsciScintillaBase::SCI_GETLINESTATE,
                                                   static_cast<unsigned long>(line)));
    }
    void SetLineState(int line, int state) override {
        edit.SendScintilla(QsciScintillaBase::SCI_SETLINESTATE, static_cast<unsigned long>(line),
                           static_cast<long>(state));
    }

private:
    const QsciScintillaBase& edit;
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

void TScintillaEdit::ShowRawBytes(bool show) {
    for (int byte = 0; byte < 0x100; ++byte) {
        if (byte == '\n' || byte == '\r' || byte >= 0x80) {
            const std::string raw =
                model.Codec().RawByteCharacter(static_cast<unsigned char>(byte));
            if (raw.empty()) {
                continue;
            }
            if (show) {
                const QByteArray blob = "x" + QByteArray::number(byte, 16).toUpper();
                SendScintilla(SCI_SETREPRESENTATION, raw.c_str(), blob.constData());
            } else {
                // The character goes as the first argument, as it does to set one.
                SendScintilla(SCI_CLEARREPRESENTATION, raw.c_str(),
                              static_cast<const char*>(nullptr));
            }
        }
    }
}

void TScintillaEdit::OnModified(int position, int type, int length) {
    if (filling) {
        return;
    }
    ScintillaLines lines(*this);
    const bool byUndo = (type & SC_PERFORMED_UNDO) != 0;
    if (type & SC_MOD_BEFOREDELETE) {
        model.BeforeDeletion(lines, position, length, byUndo);
    } else if (type & SC_MOD_INSERTTEXT) {
        model.AfterInsertion(lines, position, length, byUndo);
        if (font.StrikeOut) {
            StrikeRange(position, length);
        }
    }
}

QString TScintillaEdit::Normalized(const QString& text) const {
    const QByteArray utf8 = text.toUtf8();
    std::string normalized;
    if (!entry->NormalizeInsertion(
            std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), normalized)) {
        return text;
    }
    return QString::fromUtf8(normalized.data(), static_cast<qsizetype>(normalized.size()));
}

// Scintilla takes typed text only when its first character is a printable one: a character
// beyond the BMP (its first half a surrogate) or of private use would be dropped, and goes in
// as the selection's replacement. Keys with Ctrl, Alt or Meta stay commands.
bool TScintillaEdit::TypedPastScintilla(const QKeyEvent& event, const QString& text) {
    const auto commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (text.isEmpty() || (event.modifiers() & commands) ||
        !(text[0].isHighSurrogate() || text[0].category() == QChar::Other_PrivateUse)) {
        return false;
    }
    const QByteArray utf8 = text.toUtf8();
    SendScintilla(SCI_REPLACESEL, 0UL, utf8.constData());
    return true;
}

void TScintillaEdit::keyPressEvent(QKeyEvent* event) {
    const QString text = Normalized(event->text());
    if (TypedPastScintilla(*event, text)) {
        event->accept();
        return;
    }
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
    if (!entry->NormalizeInsertion(
            std::string_view(text.constData(), static_cast<size_t>(text.size())), normalized)) {
        return text;
    }
    return QByteArray(normalized.data(), static_cast<qsizetype>(normalized.size()));
}

bool TScintillaEdit::RefusesReplacements(
    const std::vector<edited_lines::Replacement>& replacements) const {
    if (edited_lines::Longest(ScintillaLines(*this).Text(), replacements) <= kLongestLine) {
        return false;
    }
    if (OnRefused) {
        OnRefused(kEditRefused);
    }
    return true;
}

// A paste replaces the selection; a drop is checked where it lands.
bool TScintillaEdit::canInsertFromMimeData(const QMimeData* source) const {
    if (!QsciScintilla::canInsertFromMimeData(source) || dragging) {
        return QsciScintilla::canInsertFromMimeData(source);
    }
    bool rectangular = false;
    const QByteArray text = fromMimeData(source, rectangular);
    return !RefusesReplacements(
        {{static_cast<std::size_t>(SendScintilla(SCI_GETSELECTIONSTART)),
          static_cast<std::size_t>(SendScintilla(SCI_GETSELECTIONEND)), View(text)}});
}

// Text dragged from this control and moved leaves its place as it lands.
bool TScintillaEdit::RefusesDrop(const QDropEvent& event) const {
    const QPoint at = event.position().toPoint();
    const auto position = static_cast<std::size_t>(SendScintilla(
        SCI_POSITIONFROMPOINT, static_cast<unsigned long>(at.x()), static_cast<long>(at.y())));
    bool rectangular = false;
    const QByteArray text = fromMimeData(event.mimeData(), rectangular);
    std::vector<edited_lines::Replacement> replacements{{position, position, View(text)}};
    const auto start = static_cast<std::size_t>(SendScintilla(SCI_GETSELECTIONSTART));
    const auto end = static_cast<std::size_t>(SendScintilla(SCI_GETSELECTIONEND));
    if (event.source() == this && event.dropAction() == Qt::MoveAction && start < end &&
        (position <= start || position >= end)) {
        const edited_lines::Replacement moved{start, end, {}};
        replacements.insert(position <= start ? replacements.end() : replacements.begin(), moved);
    }
    return RefusesReplacements(replacements);
}

bool TScintillaEdit::event(QEvent* event) {
    return Survived(event, [&] { return QsciScintilla::event(event); });
}

bool TScintillaEdit::viewportEvent(QEvent* event) {
    return Survived(event, [&] { return QsciScintilla::viewportEvent(event); });
}

template <class Handle> bool TScintillaEdit::Survived(QEvent* event, Handle handle) {
    try {
        return handle();
    } catch (const std::bad_alloc&) {
        MemoryRanOut(*event);
        return true;
    }
}

// A paint leaves blank paper. The user hears of it once for each document, after the event,
// which must not wait for an answer.
void TScintillaEdit::MemoryRanOut(const QEvent& event) {
    if (event.type() == QEvent::Paint) {
        QPainter(viewport()).fillRect(viewport()->rect(), paper());
    }
    if (std::exchange(memoryFailureTold, true)) {
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (OnRefused) {
                Guarded([this] { OnRefused(kNoMemoryToShow); });
            }
        },
        Qt::QueuedConnection);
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
                               const std::function<void(const LineSink&)>& produce,
                               const LineCodec& codec) {
    const bool wasModified = Modified();
    DocumentLoader loader(*this);
    TextFill fill(
        codec, sizeHint, static_cast<bool>(decoder),
        [&](std::string_view chunk, std::size_t expected) { loader.Append(chunk, expected); });
    produce([&](std::string_view bytes, const LineAsRead* asRead) { fill.Add(bytes, asRead); });
    fill.Finish();
    void* const document = loader.Finish(fill.LinesWithState());
    // Only now that the text is known to fit: a refused fill keeps the old lines.
    model.SetCodec(codec);
    model.Replace(fill.TakeOriginals(), std::move(decoder));
    entry = &codec;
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

void TScintillaEdit::SetLineCodec(const LineCodec& codec) {
    ShowRawBytes(false);
    model.SetCodec(codec);
    entry = &codec;
    ShowRawBytes();
}

// Puts the filled document in the old one's place, which goes with its undo history.
void TScintillaEdit::ShowDocument(void* document) {
    FillScope scope(*this, filling);
    memoryFailureTold = false;
    SetWordWrap(false);
    SendScintilla(SCI_SETDOCPOINTER, 0UL, document);
    SendScintilla(SCI_RELEASEDOCUMENT, 0UL, document);
    // A document brings its own line end mode, and showing one resets representations.
    setEolMode(EolUnix);
    ShowRawBytes();
}

void TScintillaEdit::ForEachLine(const LineSink& visit) const {
    model.ForEachLine(ScintillaLines(*this), visit);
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
    const ScopedFlag scope(dragging);
    QsciScintilla::dragEnterEvent(event);
}

void TScintillaEdit::dragMoveEvent(QDragMoveEvent* event) {
    if (!DroppedFiles(event->mimeData()).IsEmpty()) {
        event->acceptProposedAction();
        return;
    }
    const ScopedFlag scope(dragging);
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
    if (!event->mimeData()->hasUrls() && RefusesDrop(*event)) {
        event->ignore();
        return;
    }
    const ScopedFlag scope(dragging);
    QsciScintilla::dropEvent(event);
}
