// The find bar under the text: a field for what to find, and in replace mode one for what
// to put instead, the search options, and a note of what the last command did. It acts on
// the edit control through its public interface; every replacement goes through the
// control's own insertion, in one undo step.
#pragma once

#include "ui/BackgroundFind.h"
#include "ui/MatchHighlighter.h"
#include "ui/TextSearch.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class TScintillaEdit;

class TZuvFindBar : public QWidget {
public:
    TZuvFindBar(TScintillaEdit* control, QWidget* parent);

    QLineEdit* FindField;
    QPushButton* FindNextButton;
    QPushButton* FindPreviousButton;
    QPushButton* CloseButton;
    QLabel* ReplaceLabel;
    QLineEdit* ReplaceField;
    QPushButton* ReplaceButton;
    QPushButton* ReplaceAllButton;
    QCheckBox* MatchCaseBox;
    QCheckBox* IgnoreWidthBox;
    QCheckBox* IgnoreKanaBox;
    QCheckBox* RegexBox;
    QLabel* NoteLabel;

    // Open the bar, taking a selection within one line as what to find.
    void OpenFind();
    void OpenReplace();
    // Select the next match (the one before); false when there is none or when the find goes
    // on in the background, as it does over a large text.
    bool FindNext();
    bool FindPrevious();
    // Replaces the selected match, if it is one, and selects the next.
    void ReplaceCurrent();
    // Replaces every match, or every match in the selection when one is made; the count.
    int ReplaceAll();
    // Hides the bar and gives the focus back to the text.
    void CloseBar();
    // Whether replacements must be cut to what CP932 holds, as typed text is.
    void SetCp932Only(bool only) { cp932Only = only; }

    QString Note() const { return NoteLabel->text(); }
    bool Finding() const { return background->Running(); }
    const MatchHighlighter& Highlighter() const { return *highlighter; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateControls();
    void Open(bool replace);
    void TakeSelection();
    // The search the fields and options describe; null, with the reason told, when the
    // regular expression is wrong or the field empty.
    std::shared_ptr<const TextSearch> CurrentSearch();
    void SearchChanged();
    bool Find(bool forward);
    void StartBackgroundFind(const TextSearch& current, bool forward, std::size_t place);
    void BackgroundFound(const BackgroundFind::Result& result);
    // Selects the match found and tells whether the find went round; tells when none was.
    void ShowFound(const std::optional<search::Found>& result, bool forward);
    void CancelFind();
    void SelectMatch(const search::Match& match);
    std::string ReplacementFor(const QRegularExpressionMatch* groups) const;
    // The selection that limits すべて置換; none when nothing or only the current match is.
    std::optional<search::Match> Scope() const;
    search::Match Selection() const;
    void Tell(const QString& note);

    TScintillaEdit* edit;
    MatchHighlighter* highlighter;
    std::shared_ptr<const TextSearch> search;
    // The match the bar selected last and the selection it took into the field: neither
    // limits すべて置換.
    std::optional<search::Match> found;
    std::optional<search::Match> taken;
    bool cp932Only = true;
    // A find over a large text; a new find, a change of the search or of the text ends it.
    BackgroundFind* background;
    bool backgroundForward = true;
};
