// What the find bar looks for in the edit control's UTF-8 text: literal text folded as the
// options say, or a regular expression over the text as Unicode, "\n" matching a line end.
#pragma once

#include "search/LiteralSearch.h"

#include <QRegularExpression>
#include <QString>

#include <functional>
#include <optional>
#include <string_view>

struct SearchOptions {
    search::FoldOptions fold;
    bool regularExpression = false;
};

class TextSearch {
public:
    // A large text is searched a part of this many bytes at a time; a regular expression's
    // match may reach kReach bytes past the part it starts in, and no further.
    static constexpr std::size_t kSliceBytes = std::size_t{16} << 20;
    static constexpr std::size_t kReach = std::size_t{64} << 10;

    TextSearch(const QString& pattern, const SearchOptions& options);

    bool Empty() const { return empty; }
    // Why the regular expression cannot be used; empty when it can.
    QString Error() const;

    // The next match from the place on (forward) or starting before it, going round the end.
    std::optional<search::Found> Find(std::string_view text, std::size_t place, bool forward) const;

    // The first (forward) or the last match that starts in [from, to).
    std::optional<search::Match> FindIn(std::string_view text, std::size_t from, std::size_t to,
                                        bool forward) const;
    // The part of the text that FindIn over [from, to) reads: in a copy of it alone, FindIn
    // finds the same match.
    search::Match ReadRange(std::string_view text, std::size_t from, std::size_t to) const;
    // A match and, for a regular expression, what it took.
    using Visit =
        std::function<void(const search::Match& match, const QRegularExpressionMatch* groups)>;
    // Each match that starts in [from, to), in order, none overlapping; empty matches of a
    // regular expression are left out. A regular expression goes over a part at a time, so
    // that no copy of the whole text is made.
    void ForEachMatch(std::string_view text, std::size_t from, std::size_t to,
                      const Visit& visit) const;

    // The text a match is replaced with: the replacement as typed, or for a regular expression
    // with \0 to \9 standing for what its groups took, \n for a line end, \t for a tab and a
    // doubled backslash for one.
    static QString Expand(const QString& replacement, const QRegularExpressionMatch* groups);

private:
    // Matches of the regular expression over text[subjectStart, subjectEnd) that start in
    // [from, to); subjectStart is a line start. Stops when visit returns true.
    void
    RegexMatches(std::string_view text, std::size_t subjectStart, std::size_t subjectEnd,
                 std::size_t from, std::size_t to,
                 const std::function<bool(const search::Match& match,
                                          const QRegularExpressionMatch& groups)>& visit) const;
    std::optional<search::Match> RegexFind(std::string_view text, std::size_t from, std::size_t to,
                                           bool forward) const;

    bool empty;
    std::optional<search::LiteralSearch> literal;
    QRegularExpression regex;
};

class QsciScintillaBase;

// The edit control's text as one run of UTF-8, valid until the text changes.
std::string_view ControlText(const QsciScintillaBase& control);
