/*
 * Keeps indicator marks on the matches of one search in the bytes of a Scintilla control that
 * show, plus a margin on either side. Show sets the search and marks at once. After that, the
 * control's update notices call Refresh, which marks again only when the shown range moved or an
 * insert or delete set changed. Clear drops the search and every mark. The search is asked only
 * for matches in the shown range, so the work follows the window, not the length of the text.
 */
#include "ui/MatchHighlighter.h"

#include <Qsci/qsciscintillabase.h>

#include <QColor>

#include <algorithm>

namespace {

// Characters of a match that starts above the window or ends below it still show.
constexpr std::size_t kMargin = 1024;

} // namespace

MatchHighlighter::MatchHighlighter(QsciScintillaBase* control) : QObject(control), edit(control) {
    // Full boxes in a translucent yellow, drawn under the text so the characters stay readable.
    edit->SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, kIndicator,
                        QsciScintillaBase::INDIC_FULLBOX);
    edit->SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, kIndicator, QColor(255, 200, 0));
    edit->SendScintilla(QsciScintillaBase::SCI_INDICSETALPHA, kIndicator, 110L);
    edit->SendScintilla(QsciScintillaBase::SCI_INDICSETUNDER, kIndicator, 1L);
    connect(edit, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int) { Refresh(); });
    connect(edit, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int, int type, const char*, int, int, int, int, int, int, int) {
                // Only inserts and deletes count as changes to the text; the indicator changes
                // that marking itself makes do not.
                if (type &
                    (QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT)) {
                    changed = true;
                }
            });
}

void MatchHighlighter::Show(std::shared_ptr<const TextSearch> search) {
    shown = std::move(search);
    // A new search may match anywhere, so the next Refresh clears every old mark.
    changed = true;
    Refresh();
}

void MatchHighlighter::Clear() {
    shown.reset();
    edit->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kIndicator);
    // Clears the whole text, so a later Show starts with no marks.
    edit->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0UL,
                        edit->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    marked = {0, 0};
}

std::pair<std::size_t, std::size_t> MatchHighlighter::ShownRange() const {
    const QRect area = edit->viewport()->rect();
    // The characters nearest the top-left and bottom-right corners of the viewport bound the bytes
    // that show, since the text runs in order between them.
    const auto first = static_cast<std::size_t>(edit->SendScintilla(
        QsciScintillaBase::SCI_POSITIONFROMPOINT, 0UL, static_cast<long>(area.top())));
    const auto last = static_cast<std::size_t>(edit->SendScintilla(
        QsciScintillaBase::SCI_POSITIONFROMPOINT, static_cast<unsigned long>(area.right()),
        static_cast<long>(area.bottom())));
    const auto length =
        static_cast<std::size_t>(edit->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    // The margin is clamped at both ends: a first position of 300 gives 0, and a last position
    // within 1024 of the length gives the length.
    return {first > kMargin ? first - kMargin : 0, std::min(length, last + kMargin)};
}

// Marking changes no text, but the control reports the change and so comes back here:
// only a new range, text or search is marked again.
void MatchHighlighter::Refresh() {
    if (!shown) {
        return;
    }
    const auto range = ShownRange();
    if (!changed && range == marked) {
        return;
    }
    edit->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, kIndicator);
    // Marks move with the text: after a change they may lie anywhere.
    const auto clearFrom = changed ? std::size_t{0} : marked.first;
    const auto clearTo =
        changed ? static_cast<std::size_t>(edit->SendScintilla(QsciScintillaBase::SCI_GETLENGTH))
                : marked.second;
    edit->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE,
                        static_cast<unsigned long>(clearFrom),
                        static_cast<long>(clearTo - clearFrom));
    changed = false;
    marked = range;
    const std::string_view text = ControlText(*edit);
    // Matches are found only inside the range; the regular-expression match passed along is not
    // used here.
    shown->ForEachMatch(text, range.first, range.second,
                        [&](const search::Match& match, const QRegularExpressionMatch*) {
                            edit->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE,
                                                static_cast<unsigned long>(match.start),
                                                static_cast<long>(match.end - match.start));
                        });
}
