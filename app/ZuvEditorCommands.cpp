// The user's commands: their questions, dialogs and the document bookkeeping
// around the load and save pipelines.
#include "app/ZuvEditor.h"

#include "app/ZuvRecovery.h"
#include "codec/DocumentPipeline.h"
#include "platform/FileNames.h"
#include "platform/ScopedFlag.h"
#include "settings/ZuvExtensionManager.h"
#include "ui/ExtensionSettingsDialog.h"
#include "ui/ZuvAboutBox.h"
#include "ui/ZuvExtensionSelector.h"
#include "ui/ZuvFileSelector.h"
#include "ui/ZuvMessageBox.h"
#include "ui/ZuvView.h"

#include <QApplication>

#include <utility>

namespace {

constexpr char kSaveQuestion[] = "更新されてるよ。\n保存する？";
constexpr char kOverwriteQuestion[] = "\nに上書きするの？";
constexpr char kSaveCodesNotice[] = " の\n漢字コードを指定してね。\n保存するよ。";
constexpr char kOpenCodeNotice[] = " の\n漢字コードを指定してね。\n読み込むよ。";
constexpr char kDefaultsQuestion[] = "今のウインドウサイズとフォントを\nデフォルトとして保存する？";
constexpr char kCloseQuestion[] = "まだ保存してないよ。\n本当に終了していいの？";
constexpr char kOpenFailed[] = "開けなかったよ。";
constexpr char kSaveFailed[] = "保存できなかったよ。";
constexpr char kChangedOnDiskQuestion[] =
    "ほかのプログラムがこのファイルを書き換えたよ。\n上書きする？";
constexpr char kRestoreQuestion[] = "前回保存してない変更が残ってるよ。\n元に戻す？";
constexpr char kRestoreChangedQuestion[] =
    "前回保存してない変更が残ってるよ。\nファイルは書き換えられてるけど元に戻す？";
constexpr char kRestoreGoneQuestion[] =
    "\n前回保存してない変更が残ってるよ。\nファイルは消えてるけど元に戻す？";
constexpr char kRestoredAside[] = "元のファイルが変わってて元の場所に戻せなかったから、\n変えたとこ"
                                  "ろだけ新しいファイルに戻したよ。";
constexpr char kReloadQuestion[] = "ファイルが書き換えられたよ。\n読み込み直す？";

// What could not be done, to which file and why.
AnsiString FailureText(const char* failed, const AnsiString& path, const AnsiString& reason) {
    return AnsiString(failed) + "\n（" + DisplayFileName(path) + ": " + reason + "）";
}

// Asked before a save that would write 〓 for characters the code cannot hold.
AnsiString GetaQuestion(std::size_t characters, int firstLine) {
    return std::to_string(characters) + "個の文字は〓になっちゃうよ（最初は" +
           std::to_string(firstLine) + "行目）。\n保存する？";
}

} // namespace

template <class Command> bool ZuvEditor::Refreshed(Command command) {
    const ScopedFlag running(busy);
    const bool done = command();
    UpdateStatus();
    return done;
}

bool ZuvEditor::Open() {
    return Refreshed([this] { return OpenFile(false); });
}

bool ZuvEditor::OpenAs() {
    return Refreshed([this] { return OpenFile(true); });
}

bool ZuvEditor::Save() {
    return Refreshed([this] {
        return WriteChecked(fileName.empty() ? fileSelector->SelectSaveFileName() : fileName);
    });
}

bool ZuvEditor::SaveAs() {
    return Refreshed([this] {
        const AnsiString path = fileSelector->SelectSaveFileName();
        if (path.empty()) {
            return false;
        }
        extensionSelector->SetKanjiCode(kanjiCode);
        extensionSelector->SetNewlineType(newlineType);
        const std::optional<SaveCodes> codes = ConfirmSaveCodes(path);
        return codes && WriteAs(path, *codes);
    });
}

// Only the first file is opened, as the file manager gives its path.
void ZuvEditor::DropFiles(const TStringList& paths) {
    Refreshed([&] {
        return !paths.IsEmpty() && QuerySave() && ReadInto(paths.Strings(0), KanjiCode::UNKNOWN);
    });
}

void ZuvEditor::EditExtensions() {
    ZuvExtensionManager manager(RunExtensionSettingsDialog);
    if (manager.EditSettings()) {
        manager.SaveSettings();
    }
}

void ZuvEditor::SaveDefaults() {
    if (messageBox->AskYesNo(kDefaultsQuestion) == AnswerYes) {
        view->SaveWindowSettings();
    }
}

void ZuvEditor::ShowAbout() {
    aboutBox->Show();
}

// Quitting knowingly without saving discards the changes and their journal.
bool ZuvEditor::CanClose() {
    if (!view->IsModified()) {
        return true;
    }
    if (messageBox->AskYesNo(kCloseQuestion) != AnswerYes) {
        return false;
    }
    recovery->Discard();
    return true;
}

bool ZuvEditor::QuerySave() {
    if (!view->IsModified() || messageBox->AskYesNo(kSaveQuestion) != AnswerYes) {
        return true;
    }
    const bool overwrite =
        !fileName.empty() &&
        messageBox->AskYesNo(DisplayFileName(fileName) + kOverwriteQuestion) == AnswerYes;
    return WriteChecked(overwrite ? fileName : fileSelector->SelectSaveFileName());
}

bool ZuvEditor::OpenFile(bool askKanjiCode) {
    if (!QuerySave()) {
        return false;
    }
    const AnsiString path = fileSelector->SelectOpenFileName();
    if (path.empty()) {
        return false;
    }
    if (!askKanjiCode) {
        return ReadInto(path, KanjiCode::UNKNOWN);
    }
    // Preset with the open document's code, not an extension setting.
    extensionSelector->SetKanjiCode(kanjiCode);
    return extensionSelector->ExecuteForOpen(DisplayFileName(path) + kOpenCodeNotice) &&
           ReadInto(path, extensionSelector->GetKanjiCode());
}

// A file that cannot be read is told of; the document stays as it was, as it does when the
// user cancelled. Text read from a pipe is in no file: it becomes a new document not saved
// yet, and a save asks for a name rather than write into the pipe.
bool ZuvEditor::ReadInto(const AnsiString& path, KanjiCode code) {
    if (!LoadFile(path, code)) {
        if (!FailureReason().empty()) {
            messageBox->Tell(FailureText(kOpenFailed, path, FailureReason()));
        }
        return false;
    }
    fileName = readFromPipe ? AnsiString() : path;
    view->SetModified(readFromPipe);
    // The document before was saved or knowingly discarded: its journal goes.
    recovery->Reset(fileName, known ? std::optional(known->identity) : std::nullopt, kanjiCode,
                    newlineType);
    if (!readFromPipe) {
        OfferRecovery(path);
    }
    return true;
}

// Writes to path, empty when the user cancelled, after the extension check.
bool ZuvEditor::WriteChecked(const AnsiString& path) {
    if (path.empty()) {
        return false;
    }
    const std::optional<SaveCodes> codes = SettleCodesForExtension(path);
    return codes && WriteAs(path, *codes);
}

// One pass writes the lines beside the file and counts the 〓; the question comes before the
// file is replaced. The codes become the document's unless the user refused the 〓, even if
// the write fails, which is told of; refusing writes nothing and keeps the codes as they were.
bool ZuvEditor::WriteAs(const AnsiString& path, SaveCodes codes) {
    if (!MayReplace(path)) {
        return false;
    }
    bool refused = false;
    const bool written =
        SaveFile(path, codes.kanjiCode, codes.newlineType, [&](const std::vector<GetaLine>& geta) {
            refused = !AcceptGeta(geta);
            return !refused;
        });
    if (refused) {
        return false;
    }
    kanjiCode = codes.kanjiCode;
    newlineType = codes.newlineType;
    view->UseCode(kanjiCode);
    // Saved in another code, the document no longer is the UTF-8 file that had the mark.
    byteOrderMark = byteOrderMark && kanjiCode == KanjiCode::UTF8;
    if (!written) {
        messageBox->Tell(FailureText(kSaveFailed, path, FailureReason()));
        return false;
    }
    view->SetModified(false);
    fileName = path;
    recovery->Reset(path, known ? std::optional(known->identity) : std::nullopt, kanjiCode,
                    newlineType);
    return true;
}

// Asks before replacing a file that another program changed since the editor read or wrote
// it; a file deleted meanwhile is written anew without asking.
bool ZuvEditor::MayReplace(const AnsiString& path) {
    return !known || known->path != path ||
           CompareWithDisk(path, known->identity) != FileChange::Changed ||
           messageBox->AskYesNo(kChangedOnDiskQuestion) == AnswerYes;
}

// When the window comes back and the file changed on disk under an unchanged document, offers
// to read it again in the document's code; a modified document is left to the save's check.
// Asked once for each state of the file, and never in the middle of another command or dialog.
void ZuvEditor::OfferReload() {
    if (busy || !known || view->IsModified() || QApplication::activeModalWidget() != nullptr) {
        return;
    }
    const ScopedFlag running(busy);
    // Coming back to the window reads no file whose status did not move: a change in the tick
    // of the last read or write waits for the save's check.
    constexpr ContentCheck kCheck = ContentCheck::WhenStatusMoved;
    if (CompareWithDisk(known->path, known->identity, kCheck) != FileChange::Changed ||
        (reloadDeclined &&
         CompareWithDisk(known->path, *reloadDeclined, kCheck) == FileChange::None)) {
        return;
    }
    if (messageBox->AskYesNo(kReloadQuestion) != AnswerYes) {
        reloadDeclined = FileIdentity::OfPath(known->path);
        return;
    }
    const AnsiString path = known->path; // a read renews what is known
    ReadInto(path, kanjiCode);
    UpdateStatus();
}

// Offers the journals an earlier run left for the document just read (or the new document,
// with those of files gone since), the latest first; うん rebuilds it as it was on screen, in
// its codes and marked modified, ううん keeps that journal aside for this run. Changes that no
// longer fit the file, or whose file is gone, go into a new document instead, and the user is
// told so: none is put where it may not belong.
void ZuvEditor::OfferRecovery(const AnsiString& path) {
    const std::vector<RecoveryJournal::Found> left = recovery->Left(path);
    if (!left.empty()) {
        UpdateStatus(); // the question stands over the file it is about
    }
    for (const RecoveryJournal::Found& found : left) {
        if (messageBox->AskYesNo(RestoreQuestion(path, found.record)) != AnswerYes) {
            recovery->KeepAside(found);
            continue;
        }
        const auto code = static_cast<KanjiCode>(found.record.kanjiCode);
        const auto newline = static_cast<NewlineType>(found.record.newlineType);
        if (!path.empty() && code != kanjiCode && !LoadFile(path, code)) {
            messageBox->Tell(FailureText(kOpenFailed, path, FailureReason()));
            return;
        }
        Recovered(path, code, newline);
        if (found.record.path == path && recovery->Fits(found.record)) {
            recovery->Restore(found);
            view->SetModified(true);
            return;
        }
        fileName.clear();
        Know(fileName, std::nullopt);
        byteOrderMark = false;
        Recovered(fileName, code, newline);
        recovery->RestoreAside(found);
        view->SetModified(true);
        UpdateStatus();
        messageBox->Tell(AnsiString(kRestoredAside) + "\n（" + DisplayFileName(found.record.path) +
                         "）");
        return;
    }
}

// Says whether the file changed since the journal was written, or is gone.
AnsiString ZuvEditor::RestoreQuestion(const AnsiString& path, const JournalRecord& record) const {
    if (!record.base) {
        return kRestoreQuestion;
    }
    if (record.path != path) {
        return DisplayFileName(record.path) + kRestoreGoneQuestion;
    }
    const bool changedSince = known && (record.base->size != known->identity.size ||
                                        record.base->contentHash != known->identity.contentHash);
    return changedSince ? kRestoreChangedQuestion : kRestoreQuestion;
}

// The codes the journal was written in, where they are codes at all.
void ZuvEditor::Recovered(const AnsiString& path, KanjiCode code, NewlineType newline) {
    if (code >= KanjiCode::SJIS && code <= KanjiCode::UTF8) {
        kanjiCode = code;
        view->UseCode(kanjiCode);
    }
    if (newline >= NewlineType::CR_LF && newline <= NewlineType::CR) {
        newlineType = newline;
    }
    recovery->Reset(path, known && !path.empty() ? std::optional(known->identity) : std::nullopt,
                    kanjiCode, newlineType);
}

// Says how many characters the code cannot hold, and the first line with one.
bool ZuvEditor::AcceptGeta(const std::vector<GetaLine>& geta) {
    std::size_t characters = 0;
    for (const GetaLine& line : geta) {
        characters += line.count;
    }
    return messageBox->AskYesNo(GetaQuestion(characters, geta.front().index + 1)) == AnswerYes;
}

// Asks only when the extension has a setting that differs from the document's codes.
std::optional<ZuvEditor::SaveCodes> ZuvEditor::SettleCodesForExtension(const AnsiString& path) {
    const ZuvExtensionManager manager;
    const ZuvExtensionInfo* setting = manager.FindByExtension(ExtractFileExt(path));
    if (!setting ||
        (setting->GetKanjiCode() == kanjiCode && setting->GetNewlineType() == newlineType)) {
        return SaveCodes{kanjiCode, newlineType};
    }
    extensionSelector->SetKanjiCode(setting->GetKanjiCode());
    extensionSelector->SetNewlineType(setting->GetNewlineType());
    return ConfirmSaveCodes(path);
}

std::optional<ZuvEditor::SaveCodes> ZuvEditor::ConfirmSaveCodes(const AnsiString& path) {
    if (!extensionSelector->ExecuteForSave(DisplayFileName(path) + kSaveCodesNotice)) {
        return std::nullopt;
    }
    return SaveCodes{extensionSelector->GetKanjiCode(), extensionSelector->GetNewlineType()};
}
