// Walks every widget of a window and collects each text a user can read there:
// the title, labels, buttons, group boxes, tool tips, combo box items, list and
// header texts, actions (menus, tool buttons, context menus). English() keeps
// those that hold an English word, so a test can require a Japanese window.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

namespace zuvtest {

// Where a text was found, and the text.
struct Caption {
    std::string where;
    QString text;
};

// Captions the program itself has in these forms (code names, "OK", "CANCEL", the
// version line, the question's title) and texts that are not words.
inline bool IsAllowed(const QString& text) {
    static const QStringList kWhole{
        QStringLiteral("OK"),
        QStringLiteral("CANCEL"),
        QStringLiteral("SJIS"),
        QStringLiteral("JIS"),
        QStringLiteral("EUC"),
        QStringLiteral("UTF-8"),
        QStringLiteral("UNKNOWN"),
        QStringLiteral("CRLF"),
        QStringLiteral("CR LF"),
        QStringLiteral("CR"),
        QStringLiteral("LF"),
        QStringLiteral("Version β7"),
        QStringLiteral("Z.U.V.Editorちゃん MessageBox"),
        QStringLiteral("Aaあぁアァ亜宇"), // the font sample, as the platform's dialog has it
    };
    return kWhole.contains(text);
}

// True when the text holds a run of two or more Latin letters that is not a
// name (the program's, a size unit), an absolute path (the user's data) or an
// allowed caption.
inline bool LooksEnglish(QString text) {
    text.remove(u'&');
    if (IsAllowed(text)) {
        return false;
    }
    static const QRegularExpression kPath(QStringLiteral("(^|\\s)/\\S*"));
    text.remove(kPath);
    static const QStringList kNames{QStringLiteral("Z.U.V.Editor"),  QStringLiteral("ZuvEdit"),
                                    QStringLiteral("Copyright (C)"), QStringLiteral("KiB"),
                                    QStringLiteral("MiB"),           QStringLiteral("GiB")};
    for (const QString& name : kNames) {
        text.replace(name, QString());
    }
    static const QRegularExpression kWord(QStringLiteral("[A-Za-z]{2,}"));
    return kWord.match(text).hasMatch();
}

namespace detail {

inline std::string Where(const QObject* object, const char* what) {
    return std::string(object->metaObject()->className()) + " '" +
           object->objectName().toStdString() + "' " + what;
}

inline void Add(std::vector<Caption>& captions, const QObject* object, const char* what,
                const QString& text) {
    if (!text.isEmpty()) {
        captions.push_back({Where(object, what), text});
    }
}

// The rows under the view's root; the first column is skipped in the views
// whose first column holds data (file names, font names).
inline void AddItems(std::vector<Caption>& captions, const QAbstractItemView* view,
                     bool firstColumnIsData) {
    const QAbstractItemModel* model = view->model();
    if (model == nullptr) {
        return;
    }
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < model->rowCount(root); ++row) {
        for (int column = firstColumnIsData ? 1 : 0; column < model->columnCount(root); ++column) {
            const QModelIndex index = model->index(row, column, root);
            Add(captions, view, "item", index.data(Qt::DisplayRole).toString());
            Add(captions, view, "item tip", index.data(Qt::ToolTipRole).toString());
        }
    }
}

} // namespace detail

inline std::vector<Caption> Captions(const QWidget* window,
                                     const std::vector<const QWidget*>& dataViews = {}) {
    std::vector<Caption> captions;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(const_cast<QWidget*>(window));
    for (const QWidget* widget : widgets) {
        using detail::Add;
        if (widget->isWindow()) {
            Add(captions, widget, "title", widget->windowTitle());
        }
        Add(captions, widget, "tool tip", widget->toolTip());
        Add(captions, widget, "what's this", widget->whatsThis());
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            Add(captions, widget, "text", label->text());
        }
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            Add(captions, widget, "text", button->text());
        }
        if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
            Add(captions, widget, "title", group->title());
        }
        if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
            Add(captions, widget, "placeholder", edit->placeholderText());
        }
        if (const auto* menu = qobject_cast<const QMenu*>(widget)) {
            Add(captions, widget, "title", menu->title());
        }
        if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
            for (int i = 0; i < combo->count(); ++i) {
                // A folder in the file dialog's "look in" list is data.
                if (!combo->itemText(i).startsWith(u'/')) {
                    Add(captions, widget, "item", combo->itemText(i));
                }
            }
        }
        if (const auto* header = qobject_cast<const QHeaderView*>(widget)) {
            for (int i = 0; header->model() != nullptr && i < header->count(); ++i) {
                Add(captions, widget, "section",
                    header->model()->headerData(i, header->orientation()).toString());
            }
        } else if (const auto* view = qobject_cast<const QAbstractItemView*>(widget)) {
            const bool data =
                std::find(dataViews.begin(), dataViews.end(), widget) != dataViews.end();
            detail::AddItems(captions, view, data);
        }
        for (const QAction* action : widget->actions()) {
            Add(captions, action, "text", action->text());
            Add(captions, action, "tool tip", action->toolTip());
        }
    }
    for (const QAction* action : window->findChildren<QAction*>()) {
        detail::Add(captions, action, "text", action->text());
        detail::Add(captions, action, "tool tip", action->toolTip());
    }
    return captions;
}

// "where: text" of each caption in English.
inline std::vector<std::string> English(const std::vector<Caption>& captions) {
    std::vector<std::string> english;
    for (const Caption& caption : captions) {
        if (LooksEnglish(caption.text)) {
            english.push_back(caption.where + ": " + caption.text.toStdString());
        }
    }
    return english;
}

} // namespace zuvtest
