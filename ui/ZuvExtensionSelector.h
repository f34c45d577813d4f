// Confirms the kanji code (reading) or the kanji code and newline type (writing)
// before a file is read or written. Holds the pre-set and the confirmed codes.
#pragma once

#include "codec/Codes.h"
#include "platform/AnsiString.h"
#include "ui/TZuvExtensionSelectForm.h"

#include <QPointer>

class ZuvEditor;

class ZuvExtensionSelector {
public:
    explicit ZuvExtensionSelector(ZuvEditor* editor);
    ~ZuvExtensionSelector();
    ZuvExtensionSelector(const ZuvExtensionSelector&) = delete;
    ZuvExtensionSelector& operator=(const ZuvExtensionSelector&) = delete;

    void SetKanjiCode(KanjiCode code);
    void SetNewlineType(NewlineType type);
    KanjiCode GetKanjiCode() const { return kanjiCode; }
    NewlineType GetNewlineType() const { return newlineType; }

    // Kanji code only; the newline panel is hidden.
    bool ExecuteForOpen(const AnsiString& notice);
    // Kanji code and newline type.
    bool ExecuteForSave(const AnsiString& notice);

private:
    bool Execute(const AnsiString& notice);

    // The editor that owns this part; kept though nothing reads it yet, like the
    // view's, so every part can reach the controller the same way.
    [[maybe_unused]] ZuvEditor* editor;
    // The application owns the form too and may delete it first.
    QPointer<TZuvExtensionSelectForm> form;
    bool confirmed = false;
    KanjiCode kanjiCode = KanjiCode::SJIS;
    NewlineType newlineType = NewlineType::CR_LF;
};
