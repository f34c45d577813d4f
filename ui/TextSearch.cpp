/*
 * Finds a pattern in UTF-8 text and reports matches as byte offsets. A literal pattern goes to
 * search::LiteralSearch. A regular expression runs on a QString built from whole lines around the
 * range, and its UTF-16 positions are turned back into bytes. Find searches on from a place and
 * wraps around the end; ForEachMatch visits every match in a range, slice by slice. An empty
 * pattern or an invalid expression finds nothing.
 */
#include "ui/TextSearch.h"

#include "search/Utf16Offsets.h"

#include <Qsci/qsciscintillabase.h>

#include <cstring>

namespace {

// Start of the line holding place. For "ab\ncd" and place 3, rfind looks from 2 and finds the
// newline there, giving 3; place 0 gives 0.
std::size_t LineStart(std::string_view text, std::size_t place) {
    const std::size_t newline = place == 0 ? std::string_view::npos : text.rfind('\n', place - 1);
    return newline == std::string_view::npos ? 0 : newline + 1;
}

// Position of the first newline at or after place, or the text's size if there is none.
std::size_t LineEnd(std::string_view text, std::size_t place) {
    const std::size_t newline = text.find('\n', place);
    return newline == std::string_view::npos ? text.size() : newline;
}

// The end of the line kReach bytes past a part's end: as far as its matches may look.
std::size_t ReachEnd(std::string_view text, std::size_t partEnd) {
    // The min keeps the search start inside the text before looking for the line end.
    return LineEnd(text, std::min(text.size(), partEnd + TextSearch::kReach));
}

} // namespace

// With no regex option the pattern is searched for as its UTF-8 bytes. A regex gets
// MultilineOption, so ^ and $ match at each line, and it is case-insensitive unless matchCase is
// set.
TextSearch::TextSearch(const QString& pattern, const SearchOptions& options)
    : empty(pattern.isEmpty()) {
    if (!options.regularExpression) {
        literal.emplace(pattern.toStdString(), options.fold);
        return;
    }
    auto patternOptions =
        QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption;
    if (!options.fold.matchCase) {
        patternOptions |= QRegularExpression::CaseInsensitiveOption;
    }
    regex = QRegularExpression(pattern, patternOptions);
}

// Empty for a literal or a valid expression. The Qt error offset counts from 0, so 1 is added to
// give a 1-based position in the message.
QString TextSearch::Error() const {
    if (literal || regex.isValid()) {
        return {};
    }
    return QStringLiteral("正規表現がおかしいよ（%1文字目）").arg(regex.patternErrorOffset() + 1);
}

// Forward searches from place to the end, then wraps to 0..place. Backward searches 0..place, then
// wraps to place..end. The true flag marks a hit found only after wrapping.
std::optional<search::Found> TextSearch::Find(std::string_view text, std::size_t place,
                                              bool forward) const {
    place = std::min(place, text.size());
    const auto first =
        forward ? FindIn(text, place, text.size(), true) : FindIn(text, 0, place, false);
    if (first) {
        return search::Found{*first, false};
    }
    const auto second =
        forward ? FindIn(text, 0, place, true) : FindIn(text, place, text.size(), false);
    if (second) {
        return search::Found{*second, true};
    }
    return std::nullopt;
}

std::optional<search::Match> TextSearch::FindIn(std::string_view text, std::size_t from,
                                                std::size_t to, bool forward) const {
    // An empty pattern or an invalid expression yields no match.
    if (empty || !Error().isEmpty()) {
        return std::nullopt;
    }
    if (literal) {
        return forward ? literal->FindForward(text, from, to)
                       : literal->FindBackward(text, from, to);
    }
    return RegexFind(text, from, to, forward);
}

// The bytes a search of from..to may read. A regex reads whole lines from the line start up to
// ReachEnd. A literal reads kContextBytes either side, plus its longest match; the min stops from
// going below 0.
search::Match TextSearch::ReadRange(std::string_view text, std::size_t from, std::size_t to) const {
    if (!literal) {
        return {LineStart(text, from), ReachEnd(text, to)};
    }
    constexpr std::size_t kAround = search::LiteralSearch::kContextBytes;
    return {from - std::min(from, kAround),
            std::min(text.size(), to + literal->LongestMatch() + kAround)};
}

std::optional<search::Match> TextSearch::RegexFind(std::string_view text, std::size_t from,
                                                   std::size_t to, bool forward) const {
    // Forward stops at the first hit. Backward returns false to keep going, so found ends as the
    // last match starting before to.
    std::optional<search::Match> found;
    RegexMatches(text, LineStart(text, from), ReachEnd(text, to), from, to,
                 [&](const search::Match& match, const QRegularExpressionMatch&) {
                     found = match;
                     return forward;
                 });
    return found;
}

void TextSearch::ForEachMatch(std::string_view text, std::size_t from, std::size_t to,
                              const Visit& visit) const {
    if (empty || !Error().isEmpty()) {
        return;
    }
    if (literal) {
        while (const auto match = literal->FindForward(text, from, to)) {
            visit(*match, nullptr);
            // After an empty match the search moves one byte on, so it cannot find the same spot
            // forever.
            from = match->end > match->start ? match->end : match->start + 1;
        }
        return;
    }
    // The regex walks slices of up to kSliceBytes. A match running past a slice's end moves the
    // next slice's start to that match's end, so that match is not visited twice.
    for (std::size_t part = from; part < to;) {
        const std::size_t partEnd = std::min(to, part + kSliceBytes);
        std::size_t next = partEnd;
        RegexMatches(text, LineStart(text, part), ReachEnd(text, partEnd), part, partEnd,
                     [&](const search::Match& match, const QRegularExpressionMatch& groups) {
                         visit(match, &groups);
                         next = std::max(next, match.end);
                         return false;
                     });
        part = next;
    }
}

void TextSearch::RegexMatches(
    std::string_view text, std::size_t subjectStart, std::size_t subjectEnd, std::size_t from,
    std::size_t to,
    const std::function<bool(const search::Match& match, const QRegularExpressionMatch& groups)>&
        visit) const {
    const std::string_view part = text.substr(subjectStart, subjectEnd - subjectStart);
    const QString subject = QString::fromUtf8(part.data(), static_cast<qsizetype>(part.size()));
    const auto startUnits =
        static_cast<qsizetype>(search::Utf16Length(text.substr(subjectStart, from - subjectStart)));
    // Bytes and code units go forward together, each match's start from the one before.
    std::size_t byte = subjectStart;
    qsizetype unit = 0;
    // Matching starts at from's UTF-16 offset, but the subject begins at the line start, so ^ and
    // lookbehind still see the text before from.
    auto matches = regex.globalMatch(subject, startUnits);
    while (matches.hasNext()) {
        const QRegularExpressionMatch groups = matches.next();
        // Empty matches are skipped.
        if (groups.capturedLength() == 0) {
            continue;
        }
        // Advances from the previous match start by the UTF-16 units between the two starts, so
        // each conversion covers only the new stretch.
        byte = search::Utf8Advance(text, byte,
                                   static_cast<std::size_t>(groups.capturedStart() - unit));
        unit = groups.capturedStart();
        // A match starting at or past to is outside the range; later ones start later still.
        if (byte >= to) {
            return;
        }
        const std::size_t end =
            search::Utf8Advance(text, byte, static_cast<std::size_t>(groups.capturedLength()));
        if (visit(search::Match{byte, end}, groups)) {
            return;
        }
    }
}

QString TextSearch::Expand(const QString& replacement, const QRegularExpressionMatch* groups) {
    if (groups == nullptr) {
        return replacement;
    }
    QString expanded;
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement[i];
        if (c != u'\\' || i + 1 == replacement.size()) {
            expanded += c;
            continue;
        }
        const QChar next = replacement[++i];
        if (next.isDigit()) {
            expanded += groups->captured(next.digitValue());
        } else if (next == u'n') {
            expanded += u'\n';
        } else if (next == u't') {
            expanded += u'\t';
        } else {
            expanded += next;
        }
    }
    return expanded;
}

std::string_view ControlText(const QsciScintillaBase& control) {
    // Points into Scintilla's own buffer, so the view holds only until the text next changes.
    const auto* text = reinterpret_cast<const char*>(
        control.SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    const auto length =
        static_cast<std::size_t>(control.SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    return {text == nullptr ? "" : text, length};
}
