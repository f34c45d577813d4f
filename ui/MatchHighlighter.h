// Marks the matches of a search in the part of the edit control's text that shows, again
// whenever the text changes or scrolls, until cleared.
#pragma once

#include "ui/TextSearch.h"

#include <QObject>

#include <cstddef>
#include <memory>

class QsciScintillaBase;

class MatchHighlighter : public QObject {
public:
    // The control marks struck-out text with its first container indicator.
    static constexpr int kIndicator = 9;

    explicit MatchHighlighter(QsciScintillaBase* control);

    void Show(std::shared_ptr<const TextSearch> search);
    void Clear();
    // The byte range marked last, [first, second).
    std::pair<std::size_t, std::size_t> MarkedRange() const { return marked; }

private:
    void Refresh();
    std::pair<std::size_t, std::size_t> ShownRange() const;

    QsciScintillaBase* edit;
    std::shared_ptr<const TextSearch> shown;
    std::pair<std::size_t, std::size_t> marked{0, 0};
    bool changed = true; // the text changed since it was last marked
};
