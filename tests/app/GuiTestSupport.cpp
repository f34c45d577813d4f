/*
 * Helpers for GUI tests that drop files onto a widget, read a dialog's visible label text and
 * click or check its buttons by caption. DialogScript holds a queue of steps and passes Answer to
 * its ModalDriver through Otherwise, so each dialog that reaches Answer gets the next step in
 * order. Each step writes what it saw into a record string, which Answer stores. Dialogs that
 * arrive after the last step are closed and their text is kept in the unexpected list.
 */
#include "GuiTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMimeData>
#include <QRadioButton>
#include <QUrl>

namespace zuvtest {

// The mime data stays on the stack; sendEvent delivers each event synchronously, so the data
// outlives both events.
void DropFiles(QWidget* target, const std::vector<std::string>& paths) {
    QMimeData mime;
    QList<QUrl> urls;
    for (const std::string& path : paths) {
        urls.append(QUrl::fromLocalFile(QString::fromStdString(path)));
    }
    mime.setUrls(urls);
    // As in a real drag, the target sees the drag enter before the drop.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

std::string DialogText(const QWidget* dialog) {
    std::string text;
    // Labels come in findChildren order; hidden or empty labels are skipped. Labels "A" and "B"
    // give "A|B", and no labels give an empty string.
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(dialog) || label->text().isEmpty()) {
            continue;
        }
        text += (text.empty() ? "" : "|") + label->text().toStdString();
    }
    return text;
}

bool ClickButton(QWidget* dialog, const std::string& caption) {
    // Only the first visible button whose caption matches is clicked, and hidden buttons never
    // match.
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(dialog) && button->text().toStdString() == caption) {
            button->click();
            return true;
        }
    }
    return false;
}

namespace {

// The caption of the checked radio button among these captions, or "-".
std::string Checked(const QWidget* dialog, std::initializer_list<const char*> captions) {
    for (const QRadioButton* button : dialog->findChildren<QRadioButton*>()) {
        for (const char* caption : captions) {
            if (button->text() == QString::fromUtf8(caption) && button->isChecked()) {
                // Returns the matching caption, or "-" when no listed button is checked.
                return caption;
            }
        }
    }
    return "-";
}

bool NewlinePanelShown(const QWidget* dialog) {
    for (const QRadioButton* button : dialog->findChildren<QRadioButton*>()) {
        // The CRLF button's visibility stands for the whole newline panel; with no CRLF button
        // this returns false.
        if (button->text() == QStringLiteral("CRLF")) {
            return button->isVisibleTo(dialog);
        }
    }
    return false;
}

void CheckRadio(QWidget* dialog, const std::string& caption) {
    // Every button with this caption is checked; an unknown caption changes nothing.
    for (QRadioButton* button : dialog->findChildren<QRadioButton*>()) {
        if (button->text().toStdString() == caption) {
            button->setChecked(true);
        }
    }
}

} // namespace

DialogScript::DialogScript() {
    driver.Otherwise([this](QWidget* dialog) { Answer(dialog); });
}

DialogScript& DialogScript::Then(Step step) {
    // Returns *this so steps can be chained.
    steps.push_back(std::move(step));
    return *this;
}

DialogScript& DialogScript::Question(const std::string& text, Reply reply) {
    return Then([text, reply](QWidget* dialog, std::string& record) {
        // An exact match records just "question"; otherwise the record carries the real text, so a
        // mismatch shows up in the test output.
        record = DialogText(dialog) == text ? "question" : "question: " + DialogText(dialog);
        if (reply == Reply::CloseBox) {
            dialog->close();
        } else if (!ClickButton(dialog, reply == Reply::Yes ? "うん" : "ううん")) {
            record += " (no button)";
            // With no button to click, the dialog is still closed and the record says so.
            dialog->close();
        }
    });
}

DialogScript& DialogScript::Told(const std::string& text) {
    return Then([text](QWidget* dialog, std::string& record) {
        record = DialogText(dialog) == text ? "told" : "told: " + DialogText(dialog);
        // The "ううん" button is tried first; finding it means the box had a second button, which the
        // record reports.
        if (ClickButton(dialog, "ううん")) {
            record += " (with ううん)";
        } else if (!ClickButton(dialog, "うん")) {
            record += " (no button)";
            dialog->close();
        }
    });
}

DialogScript& DialogScript::File(const std::string& path) {
    return Then([path](QWidget* dialog, std::string& record) {
        auto* fileDialog = qobject_cast<QFileDialog*>(dialog);
        if (!fileDialog) {
            record = "not a file dialog: " + DialogText(dialog);
            dialog->close();
            return;
        }
        // The record is "open" or "save", taken from the dialog's accept mode; an empty path
        // cancels.
        record = fileDialog->acceptMode() == QFileDialog::AcceptOpen ? "open" : "save";
        if (path.empty()) {
            fileDialog->reject();
            return;
        }
        fileDialog->selectFile(QString::fromStdString(path));
        static_cast<QDialog*>(fileDialog)->accept(); // QFileDialog::accept is protected
    });
}

DialogScript& DialogScript::Codes(const std::string& kanji, const std::string& newline) {
    return Then([kanji, newline](QWidget* dialog, std::string& record) {
        // A record looks like "SJIS CRLF", or just "UTF-8" when the newline panel is hidden.
        record = Checked(dialog, {"SJIS", "JIS", "EUC", "UTF-8"});
        if (NewlinePanelShown(dialog)) {
            record += " " + Checked(dialog, {"CRLF", "CR", "LF"});
        }
        // An empty kanji cancels, and newline is then ignored.
        if (kanji.empty()) {
            ClickButton(dialog, "ううん");
            return;
        }
        CheckRadio(dialog, kanji);
        CheckRadio(dialog, newline);
        ClickButton(dialog, "うん");
    });
}

void DialogScript::Answer(QWidget* dialog) {
    if (next == steps.size()) {
        unexpected.push_back(DialogText(dialog));
        dialog->close();
        return;
    }
    std::string record;
    // next advances before the step runs, so a dialog opened from inside a step gets the following
    // step; that inner record is pushed first.
    steps[next++](dialog, record);
    records.push_back(record);
}

} // namespace zuvtest
