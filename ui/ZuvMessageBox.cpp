/*
 * Reuses one notice form and one yes/no form for all of the editor's messages. The yes/no form
 * serves three ways: as a question with both buttons, as a one-button telling box, and as a wait
 * box that a timer closes when the work ends. For the last two, a TellLayout is held for the modal
 * run. It records the form's sizes when made and puts them back when destroyed, so each run leaves
 * the question layout as it found it.
 */
#include "ui/ZuvMessageBox.h"

#include "ui/FormControls.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

// The question form laid out for telling while it lives: the one button in the middle, the
// form as tall as the text needs; the question's own layout comes back afterwards.
class TellLayout {
public:
    explicit TellLayout(TZuvMessageBoxFormYN& shown)
        : form(shown), formSize(form.size()), labelSize(form.NoticeLabel->size()),
          yesPlace(form.YesButton->geometry()) {
        QLabel& label = *form.NoticeLabel;
        // needed is how far the wrapped text reaches below the form's top. Any part past the Yes
        // button's top is added to the form, the label and the button. For example, a label at y
        // 10 needing 60 pixels, with Yes at y 50, gives an extra of 20; text needing less gives 0.
        const int needed = label.y() + label.heightForWidth(label.width());
        const int extra = std::max(0, needed - yesPlace.y());
        form.setFixedSize(formSize.width(), formSize.height() + extra);
        label.resize(labelSize.width(), labelSize.height() + extra);
        // Centres the Yes button across the form's width, lowered by the same extra as the label
        // grew.
        form.YesButton->move((formSize.width() - yesPlace.width()) / 2, yesPlace.y() + extra);
        form.NoButton->hide();
        CenterOnScreen(&form);
    }
    ~TellLayout() {
        form.NoButton->show();
        form.YesButton->setGeometry(yesPlace);
        form.NoticeLabel->resize(labelSize);
        form.setFixedSize(formSize);
        CenterOnScreen(&form);
    }
    TellLayout(const TellLayout&) = delete;
    TellLayout& operator=(const TellLayout&) = delete;

private:
    TZuvMessageBoxFormYN& form;
    const QSize formSize;
    const QSize labelSize;
    const QRect yesPlace;
};

} // namespace

ZuvMessageBox::ZuvMessageBox(ZuvEditor* owner)
    : editor(owner), noticeForm(Application->CreateForm<TZuvMessageBoxForm>()),
      questionForm(Application->CreateForm<TZuvMessageBoxFormYN>()) {}

ZuvMessageBox::~ZuvMessageBox() {
    delete noticeForm.data();
    delete questionForm.data();
}

void ZuvMessageBox::ShowNotice(const AnsiString& text) {
    noticeForm->NoticeLabel->setText(ToQString(text));
    noticeForm->Show();
    noticeForm->Update();
}

void ZuvMessageBox::HideNotice() {
    noticeForm->Close();
}

ZuvAnswer ZuvMessageBox::AskYesNo(const AnsiString& question) {
    questionForm->NoticeLabel->setText(ToQString(question));
    lastAnswer = questionForm->ShowModal() == mrYes ? AnswerYes : AnswerNo;
    return lastAnswer;
}

void ZuvMessageBox::Tell(const AnsiString& text) {
    questionForm->NoticeLabel->setText(ToQString(text));
    const TellLayout layout(*questionForm);
    questionForm->ShowModal();
}

bool ZuvMessageBox::WaitUntil(const AnsiString& text, const std::function<bool()>& done,
                              const std::function<AnsiString()>& progress) {
    // Work that has already finished returns true without showing the box at all.
    if (done()) {
        return true;
    }
    // Rebuilds the label from text plus the current progress, so each poll shows fresh progress.
    const auto show = [&] { questionForm->NoticeLabel->setText(ToQString(text + progress())); };
    show();
    const TellLayout layout(*questionForm);
    const QString yes = questionForm->YesButton->text();
    questionForm->YesButton->setText(QStringLiteral("キャンセル"));
    QTimer poll;
    // Every 100 ms the timer asks done. Setting mrOk ends ShowModal, which then counts as
    // finished; any other result, such as the Yes button now captioned キャンセル, counts as cancelled.
    QObject::connect(&poll, &QTimer::timeout, questionForm, [&] {
        if (done()) {
            questionForm->SetModalResult(mrOk);
        } else {
            show();
        }
    });
    poll.start(100);
    const bool finished = questionForm->ShowModal() == mrOk;
    // The caption goes back before layout is destroyed at scope end, leaving the question form as
    // AskYesNo expects it.
    questionForm->YesButton->setText(yes);
    return finished;
}
