/*
 * Builds the find bar's controls, turns the find field and option boxes into a cached TextSearch,
 * and finds in the edit control's text either at once or, when the text is longer than one slice,
 * through BackgroundFind, whose progress and result come back through the two callbacks given in
 * the constructor. Any insertion or deletion in the control cancels a running find, and any change
 * of the field or an option drops the cached search so the next use rebuilds it. Replacements are
 * first offered to the control's RefusesReplacements and then made with Scintilla's target
 * replace. The fields found and taken record selections the bar made itself, so Scope can tell
 * them from a selection the user made.
 */
#include "ui/TZuvFindBar.h"

#include "codec/Cp932Unicode.h"
#include "platform/TScintillaEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>

#include <vector>

namespace {

using Sci = QsciScintillaBase;

// Lines kept between the current match and the window's edge.
constexpr long kContextLines = 3;
// A selection taken into the field is at most this long.
constexpr std::size_t kLongestTaken = 1000;

// Not auto-default and focused only by Tab, so a click leaves the focus where it was and Enter in
// the fields is left to the event filter.
QPushButton* Button(const char* caption, QWidget* parent) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QCheckBox* Option(const char* caption, bool checked, QWidget* parent) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setChecked(checked);
    return box;
}

} // namespace

TZuvFindBar::TZuvFindBar(TScintillaEdit* control, QWidget* parent)
    : QWidget(parent), edit(control), highlighter(new MatchHighlighter(control)),
      background(new BackgroundFind(
          this,
          [this](std::size_t searched, std::size_t total) {
              // Percent of the text searched; the max with 1 keeps a zero total from dividing by
              // zero, e.g. 300 of 1200 bytes shows 25%.
              Tell(QStringLiteral("検索中… %1%")
                       .arg(searched * 100 / std::max<std::size_t>(1, total)));
          },
          [this](const BackgroundFind::Result& result) { BackgroundFound(result); })) {
    CreateControls();
    connect(edit, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int, int type, const char*, int, int, int, int, int, int, int) {
                // Only insertions and deletions end the find; other kinds of modification leave it
                // running.
                if (type & (Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT)) {
                    CancelFind();
                }
            });
    // The bar starts hidden; Open shows it.
    hide();
}

void TZuvFindBar::CreateControls() {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setVerticalSpacing(2);
    FindField = new QLineEdit(this);
    FindNextButton = Button("次を検索", this);
    FindPreviousButton = Button("前を検索", this);
    CloseButton = Button("閉じる", this);
    ReplaceLabel = new QLabel(QStringLiteral("置換後"), this);
    ReplaceField = new QLineEdit(this);
    ReplaceButton = Button("置換", this);
    ReplaceAllButton = Button("すべて置換", this);
    MatchCaseBox = Option("大文字と小文字を区別する", false, this);
    IgnoreWidthBox = Option("全角と半角を区別しない", true, this);
    IgnoreKanaBox = Option("ひらがなとカタカナを区別しない", false, this);
    RegexBox = Option("正規表現", false, this);
    NoteLabel = new QLabel(this);

    layout->addWidget(new QLabel(QStringLiteral("検索"), this), 0, 0);
    layout->addWidget(FindField, 0, 1);
    layout->addWidget(FindNextButton, 0, 2);
    layout->addWidget(FindPreviousButton, 0, 3);
    layout->addWidget(CloseButton, 0, 4);
    layout->addWidget(ReplaceLabel, 1, 0);
    layout->addWidget(ReplaceField, 1, 1);
    layout->addWidget(ReplaceButton, 1, 2);
    layout->addWidget(ReplaceAllButton, 1, 3);
    // Two rows of options, so that the bar fits the window's design width; a long note
    // is cut rather than widening the window.
    NoteLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    const std::vector<std::vector<QWidget*>> optionRows{{MatchCaseBox, IgnoreWidthBox},
                                                        {IgnoreKanaBox, RegexBox, NoteLabel}};
    for (std::size_t row = 0; row < optionRows.size(); ++row) {
        auto* options = new QHBoxLayout;
        for (QWidget* each : optionRows[row]) {
            // The note alone gets stretch factor 1, so it takes the width left in the second row.
            options->addWidget(each, each == NoteLabel ? 1 : 0);
        }
        if (row == 0) {
            options->addStretch();
        }
        // Option rows go below the find and replace rows, spanning all five columns.
        layout->addLayout(options, static_cast<int>(row) + 2, 0, 1, 5);
    }

    const std::vector<QWidget*> tabOrder{FindField,          ReplaceField,  FindNextButton,
                                         FindPreviousButton, ReplaceButton, ReplaceAllButton,
                                         CloseButton,        MatchCaseBox,  IgnoreWidthBox,
                                         IgnoreKanaBox,      RegexBox};
    // Chains the widgets pairwise, so Tab moves through them in the listed order.
    for (std::size_t i = 1; i < tabOrder.size(); ++i) {
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    }
    // Lets eventFilter catch Enter in both fields.
    FindField->installEventFilter(this);
    ReplaceField->installEventFilter(this);
    connect(FindField, &QLineEdit::textChanged, this, [this] { SearchChanged(); });
    for (QCheckBox* box : {MatchCaseBox, IgnoreWidthBox, IgnoreKanaBox, RegexBox}) {
        connect(box, &QCheckBox::toggled, this, [this] { SearchChanged(); });
    }
    connect(FindNextButton, &QPushButton::clicked, this, [this] { FindNext(); });
    connect(FindPreviousButton, &QPushButton::clicked, this, [this] { FindPrevious(); });
    connect(ReplaceButton, &QPushButton::clicked, this, [this] { ReplaceCurrent(); });
    connect(ReplaceAllButton, &QPushButton::clicked, this, [this] { ReplaceAll(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { CloseBar(); });
}

void TZuvFindBar::OpenFind() {
    Open(false);
}

void TZuvFindBar::OpenReplace() {
    Open(true);
}

void TZuvFindBar::Open(bool replace) {
    for (QWidget* each :
         std::vector<QWidget*>{ReplaceLabel, ReplaceField, ReplaceButton, ReplaceAllButton}) {
        // The replace widgets show only in replace mode and are hidden in find mode.
        each->setVisible(replace);
    }
    TakeSelection();
    show();
    FindField->setFocus();
    FindField->selectAll();
    // Highlights matches at once when the field already holds a usable search.
    if (const auto current = CurrentSearch()) {
        highlighter->Show(current);
    }
}

void TZuvFindBar::TakeSelection() {
    const search::Match selection = Selection();
    // An empty selection, or one longer than kLongestTaken bytes, leaves the field as it is.
    if (selection.start == selection.end || selection.end - selection.start > kLongestTaken) {
        return;
    }
    const std::string_view text =
        ControlText(*edit).substr(selection.start, selection.end - selection.start);
    // A selection that spans lines is not taken.
    if (text.find('\n') != std::string_view::npos) {
        return;
    }
    FindField->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    // Remembered so that Scope does not treat this selection as a limit for すべて置換.
    taken = selection;
}

void TZuvFindBar::CloseBar() {
    CancelFind();
    hide();
    highlighter->Clear();
    edit->setFocus();
}

void TZuvFindBar::SearchChanged() {
    CancelFind();
    // Drops the cached search so CurrentSearch rebuilds it from the new field and options.
    search.reset();
    NoteLabel->clear();
    // While hidden, the field can change without any highlighting.
    if (!isVisible()) {
        return;
    }
    if (const auto current = CurrentSearch()) {
        highlighter->Show(current);
    } else {
        highlighter->Clear();
    }
}

std::shared_ptr<const TextSearch> TZuvFindBar::CurrentSearch() {
    // Built lazily and kept until SearchChanged resets it.
    if (!search) {
        const SearchOptions options{{.matchCase = MatchCaseBox->isChecked(),
                                     .ignoreWidth = IgnoreWidthBox->isChecked(),
                                     .ignoreKana = IgnoreKanaBox->isChecked()},
                                    RegexBox->isChecked()};
        search = std::make_shared<const TextSearch>(FindField->text(), options);
    }
    // A faulty expression is told in the note; an empty search returns null with nothing told.
    if (const QString error = search->Error(); !error.isEmpty()) {
        Tell(error);
        return nullptr;
    }
    return search->Empty() ? nullptr : search;
}

bool TZuvFindBar::FindNext() {
    return Find(true);
}

bool TZuvFindBar::FindPrevious() {
    return Find(false);
}

bool TZuvFindBar::Find(bool forward) {
    // With nothing to find, the bar is opened in find mode and focused instead of searching.
    if (FindField->text().isEmpty()) {
        OpenFind();
        return false;
    }
    const auto current = CurrentSearch();
    if (!current) {
        return false;
    }
    // Ends any earlier background find before starting this one.
    CancelFind();
    const search::Match selection = Selection();
    // Forward starts at the selection's end so the current match is not found again; backward
    // starts at its start.
    const std::size_t place = forward ? selection.end : selection.start;
    const std::string_view text = ControlText(*edit);
    // A text over one slice is searched in the background; the result arrives later through
    // BackgroundFound, so false is returned now.
    if (text.size() > BackgroundFind::kSliceBytes) {
        StartBackgroundFind(*current, forward, place);
        return false;
    }
    const auto result = current->Find(text, place, forward);
    ShowFound(result, forward);
    return result.has_value();
}

void TZuvFindBar::ShowFound(const std::optional<search::Found>& result, bool forward) {
    if (!result) {
        Tell(QStringLiteral("見つからないよ"));
        return;
    }
    SelectMatch(result->match);
    if (result->wrapped) {
        Tell(forward ? QStringLiteral("先頭から検索したよ") : QStringLiteral("末尾から検索したよ"));
    } else {
        NoteLabel->clear();
    }
}

void TZuvFindBar::CancelFind() {
    // The note is cleared only when a find was running, so a note such as 見つからないよ stays otherwise.
    if (background->Running()) {
        background->Cancel();
        NoteLabel->clear();
    }
}

// The find copies the text a slice at a time while it is the text the find began in: the
// same document (a file opened replaces it without a change of text being told) and no
// change since, which ends the find at once.
void TZuvFindBar::StartBackgroundFind(const TextSearch& current, bool forward, std::size_t place) {
    const QPointer<TScintillaEdit> control(edit);
    // The document pointer is captured so the slice callback can see that another document
    // replaced this one.
    const auto document = edit->SendScintilla(Sci::SCI_GETDOCPOINTER);
    background->Start(
        current,
        [control, document]() -> std::optional<std::string_view> {
            // A destroyed control makes the QPointer null; either that or a new document returns
            // nullopt, which ends the find.
            if (!control || control->SendScintilla(Sci::SCI_GETDOCPOINTER) != document) {
                return std::nullopt;
            }
            return ControlText(*control);
        },
        forward, place);
    // The progress note and the direction are set only when Start left a find running;
    // BackgroundFound reads the direction.
    if (background->Running()) {
        Tell(QStringLiteral("検索中… 0%"));
        backgroundForward = forward;
    }
}

void TZuvFindBar::BackgroundFound(const BackgroundFind::Result& result) {
    // When the text went away mid-find, nothing is selected and the note is just cleared.
    if (result.textGone) {
        NoteLabel->clear();
        return;
    }
    ShowFound(result.found, backgroundForward);
}

void TZuvFindBar::SelectMatch(const search::Match& match) {
    // A strict caret policy with kContextLines of slop makes SETSEL scroll so that three lines
    // stay between the match and the window's edge; afterwards the policy is set to plain
    // CARET_EVEN.
    edit->SendScintilla(
        Sci::SCI_SETYCARETPOLICY,
        static_cast<unsigned long>(Sci::CARET_SLOP | Sci::CARET_STRICT | Sci::CARET_EVEN),
        kContextLines);
    edit->SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(match.start),
                        static_cast<long>(match.end));
    edit->SendScintilla(Sci::SCI_SETYCARETPOLICY, static_cast<unsigned long>(Sci::CARET_EVEN), 0L);
    // Recorded so Scope does not take this match as a limit.
    found = match;
}

std::string TZuvFindBar::ReplacementFor(const QRegularExpressionMatch* groups) const {
    // Group references are filled from groups; ReplaceAll passes null for its common text.
    const QByteArray typed = TextSearch::Expand(ReplaceField->text(), groups).toUtf8();
    std::string text(typed.constData(), static_cast<std::size_t>(typed.size()));
    std::string normalized;
    // When cp932Only is set and NormalizeInsertion returns true, its normalized text replaces what
    // was typed.
    if (cp932Only && cp932::NormalizeInsertion(text, normalized)) {
        return normalized;
    }
    return text;
}

void TZuvFindBar::ReplaceCurrent() {
    const auto current = CurrentSearch();
    if (!current) {
        return;
    }
    const search::Match selection = Selection();
    std::optional<std::string> replacement;
    // Only matches starting at the selection's start are looked at, and only one equal to the
    // whole selection gives a replacement, so a selection that is not a match is left and FindNext
    // simply moves on.
    current->ForEachMatch(ControlText(*edit), selection.start, selection.start + 1,
                          [&](const search::Match& match, const QRegularExpressionMatch* groups) {
                              if (match == selection) {
                                  replacement = ReplacementFor(groups);
                              }
                          });
    // An empty selection is never replaced, and the control may refuse the replacement.
    if (replacement && selection.end > selection.start &&
        !edit->RefusesReplacements({{selection.start, selection.end, *replacement}})) {
        edit->SendScintilla(Sci::SCI_SETTARGETRANGE, static_cast<unsigned long>(selection.start),
                            static_cast<long>(selection.end));
        edit->SendScintilla(Sci::SCI_REPLACETARGET, replacement->size(), replacement->data());
        // The caret goes after the new text so FindNext continues past it, e.g. start 10 and 4
        // bytes of replacement put it at 14.
        const auto end = static_cast<unsigned long>(selection.start + replacement->size());
        edit->SendScintilla(Sci::SCI_SETSEL, end, static_cast<long>(end));
    }
    FindNext();
}

int TZuvFindBar::ReplaceAll() {
    const auto current = CurrentSearch();
    if (!current) {
        return 0;
    }
    const std::string_view text = ControlText(*edit);
    const auto scope = Scope();
    // Without a scope the whole text is the range.
    const search::Match range = scope.value_or(search::Match{0, text.size()});
    // Regular expressions may put what their groups took into each replacement.
    std::vector<search::Match> matches;
    std::vector<std::string> replacements;
    const std::string common = ReplacementFor(nullptr);
    current->ForEachMatch(text, range.start, range.end,
                          [&](const search::Match& match, const QRegularExpressionMatch* groups) {
                              // A match that runs past the range's end is dropped.
                              if (match.end <= range.end) {
                                  matches.push_back(match);
                                  // When groups are given, each match gets its own replacement,
                                  // kept at the same index as the match.
                                  if (groups) {
                                      replacements.push_back(ReplacementFor(groups));
                                  }
                              }
                          });
    if (matches.empty()) {
        Tell(QStringLiteral("見つからないよ"));
        return 0;
    }
    std::vector<edited_lines::Replacement> planned;
    for (std::size_t i = 0; i < matches.size(); ++i) {
        planned.push_back(
            {matches[i].start, matches[i].end, replacements.empty() ? common : replacements[i]});
    }
    // The control refuses all the replacements or none.
    if (edit->RefusesReplacements(planned)) {
        return 0;
    }
    // From the last match back, so that the places of those before stay as found.
    long grown = 0;
    // All the replacements make one undo step.
    edit->SendScintilla(Sci::SCI_BEGINUNDOACTION);
    for (std::size_t i = matches.size(); i-- > 0;) {
        const std::string& replacement = replacements.empty() ? common : replacements[i];
        edit->SendScintilla(Sci::SCI_SETTARGETRANGE, static_cast<unsigned long>(matches[i].start),
                            static_cast<long>(matches[i].end));
        edit->SendScintilla(Sci::SCI_REPLACETARGET, replacement.size(), replacement.data());
        grown += static_cast<long>(replacement.size()) -
                 static_cast<long>(matches[i].end - matches[i].start);
    }
    edit->SendScintilla(Sci::SCI_ENDUNDOACTION);
    // The scope is selected again, its end moved by grown, so it still covers the replaced text.
    if (scope) {
        edit->SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(scope->start),
                            static_cast<long>(scope->end) + grown);
    }
    // The last match's places are stale after the replacements.
    found.reset();
    Tell(QStringLiteral("%1個置換したよ").arg(matches.size()));
    return static_cast<int>(matches.size());
}

search::Match TZuvFindBar::Selection() const {
    return {static_cast<std::size_t>(edit->SendScintilla(Sci::SCI_GETSELECTIONSTART)),
            static_cast<std::size_t>(edit->SendScintilla(Sci::SCI_GETSELECTIONEND))};
}

std::optional<search::Match> TZuvFindBar::Scope() const {
    const search::Match selection = Selection();
    // Selections the bar made itself, the last match or the taken text, do not limit the
    // replacement.
    if (selection.start == selection.end || selection == found || selection == taken) {
        return std::nullopt;
    }
    return selection;
}

void TZuvFindBar::Tell(const QString& note) {
    NoteLabel->setText(note);
}

bool TZuvFindBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // In the replace field Ctrl+Enter replaces all and plain Enter replaces the current
            // match; Shift+Enter there, and any Enter in the find field, finds, backwards with
            // Shift. The key is consumed.
            if (watched == ReplaceField && (key->modifiers() & Qt::ControlModifier)) {
                ReplaceAll();
            } else if (watched == ReplaceField && !(key->modifiers() & Qt::ShiftModifier)) {
                ReplaceCurrent();
            } else {
                Find(!(key->modifiers() & Qt::ShiftModifier));
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TZuvFindBar::keyPressEvent(QKeyEvent* event) {
    // Escape closes the bar from anywhere inside it.
    if (event->key() == Qt::Key_Escape) {
        CloseBar();
        return;
    }
    QWidget::keyPressEvent(event);
}
