#include "ui/TZuvExtensionSelectForm.h"

#include "ui/FormControls.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>

#include <algorithm>

namespace {

// Shows a control character of a file name as \xNN, as the title does with
// bytes that are not UTF-8, so the name stays on its line.
QString OneLine(const QString& text) {
    QString shown;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            shown += QStringLiteral("\\x") +
                     QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
        } else {
            shown += c;
        }
    }
    return shown;
}

// The notice is the path with its particle, then two lines saying what the
// dialog is for. The label does not wrap: the first line is elided in the
// middle to the label's width, so that the other two lines always show.
QString FitNotice(const QLabel& label, const QString& notice) {
    const QStringList lines = notice.split(u'\n');
    const qsizetype tail = std::min<qsizetype>(2, lines.size() - 1);
    const QFontMetrics metrics = label.fontMetrics();
    const int width = label.contentsRect().width();
    QStringList shown{metrics.elidedText(OneLine(lines.mid(0, lines.size() - tail).join(u'\n')),
                                         Qt::ElideMiddle, width)};
    for (const QString& line : lines.mid(lines.size() - tail)) {
        shown += metrics.elidedText(OneLine(line), Qt::ElideRight, width);
    }
    return shown.join(u'\n');
}

} // namespace

TZuvExtensionSelectForm::TZuvExtensionSelectForm(QWidget* parent) : TForm(parent) {
    setObjectName(QStringLiteral("ZuvExtensionSelectForm"));
    SetCaption("Z.U.V.Editorちゃん コード確認");
    SetDialogFrame(this, 348, 144);
    SetFormFont(this);

    NoticeLabel = AddCenteredLabel(this, 16, 8, 313, 41);
    NoticeLabel->setWordWrap(false);
    ExtensionKanjiLabel = AddLabel(this, QStringLiteral("漢字コード："), 48, 56);
    ExtensionNewlineLabel = AddLabel(this, QStringLiteral("改行コード："), 48, 86);

    // Created in tab order: the newline panel first, then the code panel, then the buttons.
    ExtensionNewlinePanel = AddPanel(this, 112, 80, 161, 25);
    ExtensionCRLFButton =
        AddRadioButton(ExtensionNewlinePanel, QStringLiteral("CRLF"), 0, 4, 49, 17);
    ExtensionCRButton = AddRadioButton(ExtensionNewlinePanel, QStringLiteral("CR"), 56, 4, 49, 17);
    ExtensionLFButton = AddRadioButton(ExtensionNewlinePanel, QStringLiteral("LF"), 112, 4, 49, 17);
    ExtensionCRLFButton->setChecked(true);

    ExtensionCodePanel = AddPanel(this, 112, 52, 225, 25);
    ExtensionSJISButton = AddRadioButton(ExtensionCodePanel, QStringLiteral("SJIS"), 0, 0, 49, 21);
    ExtensionJISButton = AddRadioButton(ExtensionCodePanel, QStringLiteral("JIS"), 56, 4, 49, 17);
    ExtensionEUCButton = AddRadioButton(ExtensionCodePanel, QStringLiteral("EUC"), 112, 4, 49, 17);
    ExtensionUTF8Button =
        AddRadioButton(ExtensionCodePanel, QStringLiteral("UTF-8"), 168, 4, 57, 17);
    ExtensionSJISButton->setChecked(true);

    OkButton = AddButton(this, QStringLiteral("うん"), 100, 112, 75, 25);
    CancelButton = AddButton(this, QStringLiteral("ううん"), 188, 112, 75, 25);
    // Enter on a radio button confirms the codes just chosen.
    SetDefaultButton(OkButton);
    ConnectHandler(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    ConnectHandler(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });

    CenterOnScreen(this);
}

void TZuvExtensionSelectForm::SetKanjiCode(KanjiCode code) {
    CheckKanjiCode(
        {ExtensionSJISButton, ExtensionJISButton, ExtensionEUCButton, ExtensionUTF8Button}, code);
}

void TZuvExtensionSelectForm::SetNewlineType(NewlineType type) {
    CheckNewlineType({ExtensionCRLFButton, ExtensionCRButton, ExtensionLFButton}, type);
}

KanjiCode TZuvExtensionSelectForm::GetKanjiCode() const {
    return CheckedKanjiCode(
        {ExtensionSJISButton, ExtensionJISButton, ExtensionEUCButton, ExtensionUTF8Button});
}

NewlineType TZuvExtensionSelectForm::GetNewlineType() const {
    return CheckedNewlineType({ExtensionCRLFButton, ExtensionCRButton, ExtensionLFButton});
}

bool TZuvExtensionSelectForm::Execute(const AnsiString& notice) {
    const QString text = ToQString(notice);
    const QString shown = FitNotice(*NoticeLabel, text);
    NoticeLabel->setText(shown);
    NoticeLabel->setToolTip(shown == text ? QString() : text);
    SetActiveControl(OkButton);
    return ShowModal() == mrOk;
}

void TZuvExtensionSelectForm::OkButtonClick() {
    SetModalResult(mrOk);
}

void TZuvExtensionSelectForm::CancelButtonClick() {
    SetModalResult(mrCancel);
}
