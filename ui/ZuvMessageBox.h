// The editor's own message windows: the loading notice, the yes/no question and the box
// that tells of a failure with "うん" only. The forms are made once and reused.
#pragma once

#include "platform/AnsiString.h"
#include "ui/TZuvMessageBoxForm.h"
#include "ui/TZuvMessageBoxFormYN.h"

#include <QPointer>

#include <functional>

class ZuvEditor;

class ZuvMessageBox {
public:
    explicit ZuvMessageBox(ZuvEditor* editor);
    ~ZuvMessageBox();
    ZuvMessageBox(const ZuvMessageBox&) = delete;
    ZuvMessageBox& operator=(const ZuvMessageBox&) = delete;

    // Shows the notice, painted before this returns, and returns at once.
    void ShowNotice(const AnsiString& text);
    void HideNotice();
    // Asks modally; closing the question counts as no.
    ZuvAnswer AskYesNo(const AnsiString& question);
    // Tells modally, with the "うん" button only; a text too long for the question's two
    // lines makes the box taller for that once.
    void Tell(const AnsiString& text);
    // Shows text, followed by what progress says, with a "キャンセル" button, until done says
    // the work ended (asked every tenth of a second); false when the user cancelled first.
    bool WaitUntil(const AnsiString& text, const std::function<bool()>& done,
                   const std::function<AnsiString()>& progress);

private:
    // The editor that owns this part, kept as every part keeps it; nothing here reads it yet.
    [[maybe_unused]] ZuvEditor* editor;
    // The answer to the latest question, kept with the box as the question form keeps it.
    ZuvAnswer lastAnswer = AnswerNo;
    // The application owns the forms too and may delete them first.
    QPointer<TZuvMessageBoxForm> noticeForm;
    QPointer<TZuvMessageBoxFormYN> questionForm;
};
