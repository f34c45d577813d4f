/*
 * Helpers the dialog forms call while they are built. They convert between AnsiString and QString
 * as UTF-8, set the common font and frame, and centre the form. Factories create controls owned by
 * their parent at fixed pixel geometry. The radio-button panels map between an array of buttons
 * and a code through the name tables. Each radio button added to a panel connects its toggled
 * signal, so that the panel's tab stops keep following the checked button.
 */
#include "ui/FormControls.h"

#include "platform/TFont.h"

#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStringList>
#include <QWidget>

#include <algorithm>

QString ToQString(const AnsiString& text) {
    // The bytes are read as UTF-8 together with their count, so a string holding a zero byte is
    // kept whole.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

AnsiString ToAnsiString(const QString& text) {
    return text.toUtf8().toStdString();
}

void SetFormFont(QWidget* form) {
    QFont font(QString::fromUtf8(kProportionalGothicFace));
    font.setPixelSize(12);
    form->setFont(font);
}

void SetDialogFrame(QWidget* form, int clientWidth, int clientHeight) {
    // Without the minimise and maximise hints only the close box shows, and the fixed size keeps
    // the frame from being resized.
    form->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint);
    form->setFixedSize(clientWidth, clientHeight);
}

void CenterOnScreen(QWidget* form) {
    // A form that is not yet shown may have no screen; the primary screen is used then, and with
    // no screen at all the form stays where it is.
    const QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    QRect frame = form->frameGeometry();
    // The form is centred on the available area, which leaves out the taskbar; frameGeometry
    // includes the title bar.
    frame.moveCenter(screen->availableGeometry().center());
    form->move(frame.topLeft());
}

QLabel* AddLabel(QWidget* parent, const QString& caption, int left, int top) {
    auto* label = new QLabel(caption, parent);
    // Plain text, so a caption that looks like HTML is shown as typed.
    label->setTextFormat(Qt::PlainText);
    label->move(left, top);
    // Sized to fit the caption, since only a position is given.
    label->adjustSize();
    return label;
}

QLabel* AddCenteredLabel(QWidget* parent, int left, int top, int width, int height) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    label->setGeometry(left, top, width, height);
    return label;
}

QString BreakAtSpaces(const QFontMetrics& metrics, const QString& text, int width) {
    QStringList lines;
    // Each phrase joins the last line when the joined line still fits, and starts a new line
    // otherwise. With width 100 and phrases 60 and 50 pixels wide, the second phrase gets a line
    // of its own. An empty text gives an empty result.
    for (const QString& phrase : text.split(u' ')) {
        if (!lines.isEmpty() && metrics.horizontalAdvance(lines.last() + u' ' + phrase) <= width) {
            lines.last() += u' ' + phrase;
        } else {
            lines += phrase;
        }
    }
    return lines.join(u'\n');
}

QPushButton* AddButton(QWidget* parent, const QString& caption, int left, int top, int width,
                       int height) {
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(left, top, width, height);
    // The form decides what Enter presses (TForm); a button that had the focus once
    // must not become the default, nor look like it.
    button->setAutoDefault(false);
    return button;
}

QFrame* AddPanel(QWidget* parent, int left, int top, int width, int height) {
    auto* panel = new QFrame(parent);
    panel->setFrameShape(QFrame::NoFrame);
    panel->setGeometry(left, top, width, height);
    return panel;
}

namespace {

// Tab reaches a panel at its checked button (at any, while none is checked): the arrow keys
// move the check along only from a checked button, and from another one they moved the focus
// alone, so Enter then confirmed a code other than the focused one.
void SetTabStops(const QWidget* panel) {
    // Only the panel's own buttons are taken; buttons inside nested widgets belong to other
    // groups.
    const auto buttons = panel->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    const bool anyChecked = std::any_of(buttons.begin(), buttons.end(),
                                        [](const QRadioButton* b) { return b->isChecked(); });
    for (QRadioButton* button : buttons) {
        // While none is checked, every button takes Tab; otherwise only the checked one does, and
        // the rest still take the focus on a click.
        button->setFocusPolicy(!anyChecked || button->isChecked() ? Qt::StrongFocus
                                                                  : Qt::ClickFocus);
    }
}

} // namespace

QRadioButton* AddRadioButton(QWidget* parent, const QString& caption, int left, int top, int width,
                             int height) {
    auto* button = new QRadioButton(caption, parent);
    button->setGeometry(left, top, width, height);
    // The connection is tied to the parent, so it ends with the panel, and any toggle redoes the
    // tab stops of the whole panel.
    QObject::connect(button, &QRadioButton::toggled, parent, [parent] { SetTabStops(parent); });
    // Also run now, because the new button changes which buttons the panel holds.
    SetTabStops(parent);
    return button;
}

namespace {

// buttons[i] stands for names[i].value.
template <typename Names, typename Value>
void CheckButtonOf(const std::array<QRadioButton*, std::tuple_size_v<Names>>& buttons,
                   const Names& names, Value value) {
    const std::size_t i = IndexOf(names, value);
    // A value outside the table leaves every button as it is.
    if (i < names.size()) {
        buttons[i]->setChecked(true);
    }
}

// Returns the value of the first checked button in table order. decltype(names[0].value) names the
// code's enum, whose UNKNOWN is returned when no button is checked.
template <typename Names>
auto CheckedValue(const std::array<QRadioButton*, std::tuple_size_v<Names>>& buttons,
                  const Names& names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (buttons[i]->isChecked()) {
            return names[i].value;
        }
    }
    return decltype(names[0].value)::UNKNOWN;
}

} // namespace

void CheckKanjiCode(const KanjiCodeButtons& buttons, KanjiCode code) {
    CheckButtonOf(buttons, kKanjiCodeNames, code);
}

void CheckNewlineType(const NewlineTypeButtons& buttons, NewlineType type) {
    CheckButtonOf(buttons, kNewlineTypeNames, type);
}

KanjiCode CheckedKanjiCode(const KanjiCodeButtons& buttons) {
    return CheckedValue(buttons, kKanjiCodeNames);
}

NewlineType CheckedNewlineType(const NewlineTypeButtons& buttons) {
    return CheckedValue(buttons, kNewlineTypeNames);
}
