// The controller: creates every part at start-up, holds the document's file
// name and codes, and runs the load and save pipelines.
#pragma once

#include "codec/BryKanjiFilter.h"
#include "codec/BryNewlineFilter.h"
#include "codec/DocumentPipeline.h"
#include "platform/FileDescriptor.h"
#include "platform/FileIdentity.h"
#include "platform/TStringList.h"
#include "ui/ZuvCommands.h"

#include <memory>
#include <optional>

class ZuvView;
class ZuvAboutBox;
class ZuvMessageBox;
class ZuvFileSelector;
class ZuvExtensionSelector;
class ZuvRecovery;
struct JournalRecord;

class ZuvEditor final : public ZuvCommands {
public:
    // arguments: the command line after the program name, as bytes; the first
    // one, if any, is the file to open.
    explicit ZuvEditor(const TStringList& arguments);
    ~ZuvEditor();
    ZuvEditor(const ZuvEditor&) = delete;
    ZuvEditor& operator=(const ZuvEditor&) = delete;

    // kanjiCode UNKNOWN detects the code from the content. A regular file is read, or a pipe
    // until its writer closes it, the user able to cancel the wait.
    bool LoadFile(const AnsiString& path, KanjiCode kanjiCode);
    // confirm is asked before lines written with 〓 are put in place; none accepts them.
    bool SaveFile(const AnsiString& path, KanjiCode kanjiCode, NewlineType newlineType,
                  const GetaConfirm& confirm = {});
    // Why the latest LoadFile or SaveFile that failed did so, in the system's words where it
    // has some; the commands tell the user. Empty when the user cancelled.
    const AnsiString& FailureReason() const { return failureReason; }
    static AnsiString ExpandLongPath(const AnsiString& path);
    void UpdateStatus();

    // The user's commands, from the main window.
    bool Open() override;
    bool OpenAs() override;
    bool Save() override;
    bool SaveAs() override;
    void DropFiles(const TStringList& paths) override;
    void EditExtensions() override;
    void SaveDefaults() override;
    void ShowAbout() override;
    bool CanClose() override;

    const AnsiString& FileName() const { return fileName; }
    KanjiCode GetKanjiCode() const { return kanjiCode; }
    NewlineType GetNewlineType() const { return newlineType; }
    ZuvView* View() const { return view.get(); }
    // The journal of unsaved changes; tests write it at once with Flush.
    ZuvRecovery& Recovery() const { return *recovery; }

private:
    // The codes a save writes in.
    struct SaveCodes {
        KanjiCode kanjiCode;
        NewlineType newlineType;
    };
    // The file as the editor last read or wrote it.
    struct KnownFile {
        AnsiString path;
        FileIdentity identity;
    };

    LineSource ViewLines() const;
    // True when the caller may replace the document.
    bool QuerySave();
    bool OpenFile(bool askKanjiCode);
    bool ReadInto(const AnsiString& path, KanjiCode code);
    bool LoadFrom(const AnsiString& path, int fd, KanjiCode code);
    FileDescriptor ReadPipe(const AnsiString& path, int pipe);
    bool WriteChecked(const AnsiString& path);
    bool WriteAs(const AnsiString& path, SaveCodes codes);
    bool MayReplace(const AnsiString& path);
    void Know(const AnsiString& path, std::optional<FileIdentity> identity);
    void OfferReload();
    void OfferRecovery(const AnsiString& path);
    AnsiString RestoreQuestion(const AnsiString& path, const JournalRecord& record) const;
    void Recovered(const AnsiString& path, KanjiCode code, NewlineType newline);
    bool Failed(AnsiString reason);
    bool AcceptGeta(const std::vector<GetaLine>& geta);
    std::optional<SaveCodes> SettleCodesForExtension(const AnsiString& path);
    std::optional<SaveCodes> ConfirmSaveCodes(const AnsiString& path);
    template <class Command> bool Refreshed(Command command);

    // Made in this order and destroyed in the reverse one: the filters first,
    // then the view, whose form is the main form, then the other parts.
    std::unique_ptr<BryNewlineFilter> newlineFilter;
    std::unique_ptr<BryKanjiFilter> kanjiFilter;
    std::unique_ptr<ZuvView> view;
    std::unique_ptr<ZuvAboutBox> aboutBox;
    std::unique_ptr<ZuvMessageBox> messageBox;
    std::unique_ptr<ZuvFileSelector> fileSelector;
    std::unique_ptr<ZuvExtensionSelector> extensionSelector;
    std::unique_ptr<ZuvRecovery> recovery;
    NewlineType newlineType;
    KanjiCode kanjiCode;
    // The UTF-8 file read began with the byte order mark: saved in UTF-8, so does the file.
    bool byteOrderMark = false;
    // The latest LoadFile read a pipe: the text is in no file.
    bool readFromPipe = false;
    AnsiString fileName;
    AnsiString failureReason;
    std::optional<KnownFile> known;
    // The file as it was when the user declined to read it again: not asked again for it.
    std::optional<FileIdentity> reloadDeclined;
    bool busy = false; // a command or a question is running
};
