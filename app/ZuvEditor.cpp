#include "app/ZuvEditor.h"

#include "app/ZuvRecovery.h"
#include "codec/DocumentConverter.h"
#include "codec/DocumentPipeline.h"
#include "document/LineCodes.h"
#include "platform/ContentHash.h"
#include "platform/Exception.h"
#include "platform/FileDescriptor.h"
#include "platform/FileNames.h"
#include "platform/FindFirst.h"
#include "platform/PipeCopy.h"
#include "platform/TRegistry.h"
#include "platform/TScintillaEdit.h"
#include "ui/ZuvAboutBox.h"
#include "ui/ZuvExtensionSelector.h"
#include "ui/ZuvFileSelector.h"
#include "ui/ZuvMessageBox.h"
#include "ui/ZuvView.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace {

constexpr char kLoadingNotice[] = "\nを、読み込み中で～す";

// What a file's lines will be read as: the code of the first deciding line unless one is
// stated, and the last line end, or UNKNOWN for none.
struct Reading {
    KanjiCode code;
    NewlineType newline;
    bool byteOrderMark; // read as UTF-8, the file starts with one
    bool tentative;     // UTF-8 as far as detection read, the rest checked while filling
};

Reading ReadingIn(DocumentConverter& converter, KanjiCode code, bool tentative) {
    code = code == KanjiCode::UNKNOWN ? KanjiCode::SJIS : code;
    return Reading{code, converter.LastLineEnd(),
                   code == KanjiCode::UTF8 && converter.HasByteOrderMark(), tentative};
}

// Only the input's own failures are caught: what they say is why the file was not read. A
// file that looks like UTF-8 is not read to its end first: the fill checks the rest.
Reading PrepareReading(DocumentConverter& converter, KanjiCode stated) {
    if (stated != KanjiCode::UNKNOWN) {
        return ReadingIn(converter, stated, false);
    }
    bool tentative = false;
    const KanjiCode guessed = converter.GuessCode(tentative);
    return ReadingIn(converter, guessed, tentative);
}

// Thrown out of a fill to leave the control as it was.
struct NotUtf8 {};

// The file's lines into the view, the bytes read into readHash; false, the view as it was,
// when a tentative reading as UTF-8 meets a line that is not.
bool Fill(ZuvView& view, DocumentConverter& converter, const Reading& reading, std::size_t sizeHint,
          ContentHash& readHash) {
    try {
        view.FillLines(reading.code, sizeHint, [&](const TScintillaEdit::LineSink& add) {
            const DocumentConverter::DecodedLineSink sink =
                [&](std::string_view text, std::string_view raw, const LineConversion& read) {
                    const LineAsRead asRead = read.AsRead(raw);
                    add(text, read.MustKeepBytes() ? &asRead : nullptr);
                };
            if (!reading.tentative) {
                converter.Decode(reading.code, sink, LineCodeFor(reading.code), &readHash);
            } else if (!converter.DecodeIfUtf8(sink, &readHash)) {
                throw NotUtf8{};
            }
        });
    } catch (const NotUtf8&) {
        return false;
    }
    return true;
}

std::size_t FileSize(int fd) {
    struct stat st {};
    return sys::Fstat(fd, &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
}

// About how many bytes the lines of the file open on fd take in the code they cross into the
// control in, judged by its first megabyte.
std::size_t LineBytes(int fd, KanjiCode code) {
    std::string sample(std::size_t{1} << 20, '\0');
    const ssize_t got = sys::Read(fd, sample.data(), sample.size(), 0);
    sample.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return LineBytesFor(code, FileSize(fd), sample);
}

// The system's text for an error number, in the user's language where it has one.
AnsiString SystemReason(int code) {
    return std::strerror(code);
}

AnsiString Reason(const BryNewlineFilterIOException& e) {
    return e.GetErrorCode() != 0 ? SystemReason(e.GetErrorCode()) : e.GetErrorMessage();
}

constexpr char kNotARegularFile[] = "普通のファイルじゃないよ";
constexpr char kNotTextQuestion[] = "テキストファイルじゃないみたいだよ。\n開く？";
constexpr char kUtf16NotYet[] = "UTF-16のファイルにはまだ対応してないよ";
constexpr char kSettingsNotStored[] = "設定を保存できなかったよ。";
constexpr char kJournalNotWritten[] = "保存してない変更の控えを書けなかったよ。";

constexpr char kPipeNotice[] = "\nを、パイプから読み込み中で～す（";
// The most bytes taken from a pipe: more than the control holds in any code.
constexpr std::size_t kPipeLimit = INT_MAX;

// Why the file open on fd is not read, or nothing: a regular file has an end that comes soon,
// and a pipe is read in the background until its writer closes it. A device (/dev/zero never
// ends) and a directory are refused before anything is read.
std::optional<AnsiString> Unreadable(int fd) {
    struct stat st {};
    if (sys::Fstat(fd, &st) != 0) {
        return SystemReason(errno);
    }
    if (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode)) {
        return std::nullopt;
    }
    return S_ISDIR(st.st_mode) ? SystemReason(EISDIR) : AnsiString(kNotARegularFile);
}

bool IsPipe(int fd) {
    struct stat st {};
    return sys::Fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
}

std::optional<FileIdentity> WithHash(std::optional<FileIdentity> identity,
                                     const ContentHash& hash) {
    if (identity) {
        identity->contentHash = hash.Digest();
    }
    return identity;
}

} // namespace

// The view comes first: its form is the first one created and so the main form.
ZuvEditor::ZuvEditor(const TStringList& arguments) {
    newlineFilter = std::make_unique<BryNewlineFilter>();
    newlineFilter->SetNewlineType(NewlineType::CR_LF);
    newlineType = NewlineType::CR_LF;
    kanjiFilter = std::make_unique<BryKanjiFilter>();
    kanjiFilter->SetSourceCode(KanjiCode::SJIS);
    kanjiFilter->SetTargetCode(KanjiCode::SJIS);
    kanjiCode = KanjiCode::SJIS;
    view = std::make_unique<ZuvView>(this);
    aboutBox = std::make_unique<ZuvAboutBox>(this);
    messageBox = std::make_unique<ZuvMessageBox>(this);
    // The registry tells a place it cannot write to once; editing goes on either way.
    TRegistry::SetFailureHandler([this](const AnsiString& reason) {
        messageBox->Tell(AnsiString(kSettingsNotStored) + "\n（" + reason + "）");
    });
    // An edit refused, or text that cannot be shown, is told; the document stays.
    view->Form()->ViewEdit->OnRefused = [this](const AnsiString& message) {
        messageBox->Tell(message);
    };
    fileSelector = std::make_unique<ZuvFileSelector>(this);
    extensionSelector = std::make_unique<ZuvExtensionSelector>(this);
    // Editing and saving go on when the journal cannot be written; told once.
    recovery =
        std::make_unique<ZuvRecovery>(*view->Form()->ViewEdit, [this](const AnsiString& reason) {
            messageBox->Tell(AnsiString(kJournalNotWritten) + "\n（" + reason + "）");
        });
    UpdateStatus();
    view->Show();
    if (arguments.IsEmpty() ||
        !ReadInto(ExpandLongPath(arguments.Strings(0)), KanjiCode::UNKNOWN)) {
        view->SetModified(false);
        recovery->Reset(fileName, std::nullopt, kanjiCode, newlineType);
        OfferRecovery(fileName);
    }
    UpdateStatus();
    view->Form()->OnActivate = [this] { OfferReload(); };
}

ZuvEditor::~ZuvEditor() {
    TRegistry::SetFailureHandler(nullptr);
}

// The lines go from the file into the control as they are read: the document is never held
// twice. A file that cannot be read or shown leaves the control as it was. The file is opened
// without waiting, so a pipe without a writer cannot hold the window up.
bool ZuvEditor::LoadFile(const AnsiString& path, KanjiCode code) {
    readFromPipe = false;
    const FileDescriptor file(sys::Open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY));
    if (!file.IsOpen()) {
        return Failed(SystemReason(errno));
    }
    if (std::optional<AnsiString> refusal = Unreadable(file.Get())) {
        return Failed(std::move(*refusal));
    }
    if (!IsPipe(file.Get())) {
        return LoadFrom(path, file.Get(), code);
    }
    const FileDescriptor copy = ReadPipe(path, file.Get());
    if (!copy.IsOpen() || !LoadFrom(path, copy.Get(), code)) {
        return false;
    }
    // Nothing on disk to watch for changes.
    Know(path, std::nullopt);
    readFromPipe = true;
    return true;
}

// What the pipe gives until its writer closes it, read on a thread of its own while the window
// shows how much came and the user may cancel. None when cancelled (no reason) or failed.
FileDescriptor ZuvEditor::ReadPipe(const AnsiString& path, int pipe) {
    PipeCopy copy(pipe, kPipeLimit);
    const bool finished = messageBox->WaitUntil(
        DisplayFileName(path) + kPipeNotice, [&copy] { return copy.Finished(); },
        [&copy] { return std::to_string(copy.Copied() >> 10) + "KB）"; });
    if (!finished) {
        Failed("");
        return FileDescriptor();
    }
    FileDescriptor taken = copy.TakeCopy();
    if (copy.Error() != 0) {
        Failed(SystemReason(copy.Error()));
        return FileDescriptor();
    }
    return taken;
}

// The lines of the file open on fd go into the control.
bool ZuvEditor::LoadFrom(const AnsiString& path, int fd, KanjiCode code) {
    // Taken before the file is read, with the hash of the bytes the lines are made of: a
    // change by another program while it is read shows later.
    std::optional<FileIdentity> identity = FileIdentity::WithoutHash(fd);
    ContentHash readHash;
    bool noticeShown = false;
    try {
        DocumentConverter converter(fd);
        // A line the control would refuse is refused before it is read whole: CP932 takes
        // no more bytes than UTF-8.
        converter.SetLongestLine(TScintillaEdit::kLongestLine);
        Reading reading = PrepareReading(converter, code);
        if (converter.Utf16() != Utf16Order::None) {
            return Failed(kUtf16NotYet);
        }
        // Opened, a file that is no text keeps the bytes of every line not changed.
        if (converter.Binary() && messageBox->AskYesNo(kNotTextQuestion) != AnswerYes) {
            return Failed("");
        }
        const std::size_t lineBytes = LineBytes(fd, reading.code);
        messageBox->ShowNotice(DisplayFileName(path) + kLoadingNotice);
        noticeShown = true;
        if (!Fill(*view, converter, reading, lineBytes, readHash)) {
            reading = ReadingIn(converter, converter.DetectCode(), false);
            readHash = ContentHash();
            Fill(*view, converter, reading, LineBytes(fd, reading.code), readHash);
        }
        messageBox->HideNotice();
        // Recorded only once the text is in the control, so a failed fill keeps the old
        // codes. A file without line ends keeps the line end the filter has.
        if (reading.newline != NewlineType::UNKNOWN) {
            newlineFilter->SetNewlineType(reading.newline);
        }
        newlineType = newlineFilter->GetNewlineType();
        kanjiCode = reading.code;
        Know(path, WithHash(identity, readHash));
        byteOrderMark = reading.byteOrderMark;
        return true;
    } catch (const DocumentInputError& e) { // EFBIG: a line longer than the control takes
        failureReason = e.GetErrorCode() == EFBIG ? TScintillaEdit::kLineTooLong : Reason(e);
    } catch (const BryNewlineFilterIOException& e) {
        failureReason = Reason(e);
    } catch (const std::bad_alloc&) { // a document too big for memory: like an unreadable file
        failureReason = SystemReason(ENOMEM);
    } catch (const Exception& e) { // one the control cannot hold or lay out
        failureReason = e.Message();
    } catch (...) {
        if (noticeShown) {
            messageBox->HideNotice();
        }
        throw;
    }
    if (noticeShown) {
        messageBox->HideNotice();
    }
    return false;
}

// Unchanged kept lines go out with the bytes they were read with when saved in the code read;
// the lines go from the control to the file one at a time, never all copied at once.
bool ZuvEditor::SaveFile(const AnsiString& path, KanjiCode code, NewlineType type,
                         const GetaConfirm& confirm) {
    ContentHash writtenHash;
    const BryNewlineFilter::BlockHashing hashing(*newlineFilter, &writtenHash);
    try {
        const bool written = WriteLines(*newlineFilter, *kanjiFilter, path, ViewLines(), code, type,
                                        view->KeptCode(), confirm, byteOrderMark, view->LineCode());
        // Taken after the file is in place, with the hash of the bytes written.
        if (written) {
            Know(path, WithHash(FileIdentity::WithoutHash(path), writtenHash));
        }
        return written;
    } catch (const BryNewlineFilterIOException& e) {
        return Failed(Reason(e));
    } catch (const std::bad_alloc&) { // the write was abandoned: the file is as it was
        return Failed(SystemReason(ENOMEM));
    }
}

// A file whose identity cannot be taken is not watched: no question can come from it.
void ZuvEditor::Know(const AnsiString& path, std::optional<FileIdentity> identity) {
    known.reset();
    reloadDeclined.reset();
    if (identity) {
        known = KnownFile{path, *identity};
    }
}

bool ZuvEditor::Failed(AnsiString reason) {
    failureReason = std::move(reason);
    return false;
}

LineSource ZuvEditor::ViewLines() const {
    return [this](const LineSink& sink) { view->ForEachLine(sink); };
}

// Each component becomes the name its directory entry has on disk; a path
// naming no entry stays as given.
AnsiString ZuvEditor::ExpandLongPath(const AnsiString& path) {
    const std::optional<AnsiString> name = FindFirstName(path);
    if (!name) {
        return path;
    }
    const AnsiString dir = ExtractFileDir(path);
    if (dir.empty()) {
        return *name;
    }
    return dir.back() == '/' ? dir + *name : JoinPath(ExpandLongPath(dir), *name);
}

void ZuvEditor::UpdateStatus() {
    view->ShowStatus(fileName, kanjiCode, newlineType);
}
