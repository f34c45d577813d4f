// Between the controller and the main window: the document text as lines,
// the modified flag, the title and status bar, and the stored window settings.
#pragma once

#include "codec/Codes.h"
#include "codec/DocumentPipeline.h"
#include "ui/TZuvViewForm.h"
#include "ui/ZuvCommands.h"

#include <QPointer>

#include <memory>

class ZuvView {
public:
    explicit ZuvView(ZuvCommands* editor);
    ~ZuvView();
    ZuvView(const ZuvView&) = delete;
    ZuvView& operator=(const ZuvView&) = delete;

    void Show();
    bool IsModified() const;
    void SetModified(bool modified);
    // GetLines and SetLines take the whole document at once: the tests hold the editor's
    // streamed fill and save (FillLines, ForEachLine) to them.
    // origins, if given, receives the bytes as read of the unchanged lines that
    // SetLines was given as kept, and the code they are in.
    std::unique_ptr<TStringList> GetLines(LineOrigins* origins = nullptr) const;
    // The same lines one at a time, in LineCode(), with the bytes as read of unchanged kept
    // lines, which are in KeptCode().
    void ForEachLine(const TScintillaEdit::LineSink& visit) const;
    KanjiCode KeptCode() const { return keptCode; }
    KanjiCode LineCode() const { return lineCode; }
    // Shift_JIS lines; the kept lines of origins are held while they stay unchanged.
    void SetLines(const TStringList& lines, LineOrigins origins = {});
    // The lines of a document in code handed over one at a time (see
    // TScintillaEdit::FillLines), in LineCodeFor(code); kept lines' bytes are in code.
    void FillLines(KanjiCode code, std::size_t sizeHint,
                   const std::function<void(const TScintillaEdit::LineSink&)>& produce);
    // The document is in code from now on, saved or restored in it: text entering is cut to
    // what code holds, and once in UTF-8 the lines are UTF-8 as the text stands (never back,
    // so that nothing shown is lost unasked when it is saved in a legacy code).
    void UseCode(KanjiCode code);
    void ShowStatus(const AnsiString& fileName, KanjiCode kanjiCode, NewlineType newlineType);
    void LoadWindowSettings();
    void SaveWindowSettings();

    // The main window's commands, passed on to the controller.
    bool CanClose();
    void ShowAbout();
    bool Open();
    bool OpenAs();
    bool Save();
    bool SaveAs();
    void EditExtensions();
    void DropFiles(const TStringList& paths);
    void SaveDefaults();

    // The main window, for the controller's dialogs and for tests.
    TZuvViewForm* Form() const { return form; }

private:
    ZuvCommands* editor;
    // The application deletes its forms when the run ends; the pointer notices.
    QPointer<TZuvViewForm> form;
    KanjiCode keptCode = KanjiCode::UNKNOWN; // the code of the kept lines' bytes
    KanjiCode lineCode = KanjiCode::SJIS;    // of the lines the control's text is saved as
};
