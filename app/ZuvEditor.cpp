#include "app/ZuvEditor.h"

#include "codec/DocumentConverter.h"
#include "codec/DocumentPipeline.h"
#include "platform/FileDescriptor.h"
#include "platform/FileNames.h"
#include "platform/FindFirst.h"
#include "ui/ZuvAboutBox.h"
#include "ui/ZuvExtensionSelector.h"
#include "ui/ZuvFileSelector.h"
#include "ui/ZuvMessageBox.h"
#include "ui/ZuvView.h"

#include <fcntl.h>
#include <new>
#include <optional>
#include <string_view>
#include <sys/stat.h>

namespace {

constexpr char kLoadingNotice[] = "\nを、読み込み中で～す";

// What a file's lines will be read as: the code of the first deciding line unless one is
// stated, and the last line end, or UNKNOWN for none.
struct Reading {
    KanjiCode code;
    NewlineType newline;
};

std::optional<Reading> PrepareReading(DocumentConverter& converter, KanjiCode stated) {
    try {
        const KanjiCode code = stated != KanjiCode::UNKNOWN ? stated : converter.DetectCode();
        return Reading{code == KanjiCode::UNKNOWN ? KanjiCode::SJIS : code,
                       converter.LastLineEnd()};
    } catch (const BryNewlineFilterIOException&) {
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::size_t FileSize(int fd) {
    struct stat st {};
    return sys::Fstat(fd, &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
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
    fileSelector = std::make_unique<ZuvFileSelector>(this);
    extensionSelector = std::make_unique<ZuvExtensionSelector>(this);
    UpdateStatus();
    view->Show();
    if (!arguments.IsEmpty()) {
        const AnsiString path = ExpandLongPath(arguments.Strings(0));
        if (LoadFile(path, KanjiCode::UNKNOWN)) {
            fileName = path;
        }
    }
    view->SetModified(false);
    UpdateStatus();
}

ZuvEditor::~ZuvEditor() = default;

// The lines go from the file into the control as they are read: the document is never held
// twice. A file that cannot be read, or runs out of memory, leaves the control as it was.
bool ZuvEditor::LoadFile(const AnsiString& path, KanjiCode code) {
    const FileDescriptor file(sys::Open(path.c_str(), O_RDONLY));
    if (!file.IsOpen()) {
        return false;
    }
    DocumentConverter converter(file.Get());
    const std::optional<Reading> reading = PrepareReading(converter, code);
    if (!reading) {
        return false;
    }
    messageBox->ShowNotice(DisplayFileName(path) + kLoadingNotice);
    try {
        view->FillLines(
            reading->code, FileSize(file.Get()), [&](const TScintillaEdit::LineSink& add) {
                converter.Decode(reading->code, [&](std::string_view sjis, std::string_view raw,
                                                    const LineConversion& read) {
                    const LineAsRead asRead = read.AsRead(raw);
                    add(sjis, read.MustKeepBytes() ? &asRead : nullptr);
                });
            });
    } catch (const BryNewlineFilterIOException&) {
        messageBox->HideNotice();
        return false;
    } catch (const std::bad_alloc&) { // a document too big for memory: like an unreadable file
        messageBox->HideNotice();
        return false;
    } catch (...) {
        messageBox->HideNotice();
        throw;
    }
    messageBox->HideNotice();
    // Recorded only once the text is in the control, so a failed fill keeps the old codes. A
    // file without line ends keeps the line end the filter has.
    if (reading->newline != NewlineType::UNKNOWN) {
        newlineFilter->SetNewlineType(reading->newline);
    }
    newlineType = newlineFilter->GetNewlineType();
    kanjiCode = reading->code;
    return true;
}

// Unchanged kept lines go out with the bytes they were read with when saved in the code read;
// the lines go from the control to the file one at a time, never all copied at once.
bool ZuvEditor::SaveFile(const AnsiString& path, KanjiCode code, NewlineType type,
                         const GetaConfirm& confirm) {
    try {
        return WriteLines(*newlineFilter, *kanjiFilter, path, ViewLines(), code, type,
                          view->KeptCode(), confirm);
    } catch (const BryNewlineFilterIOException&) {
        return false;
    } catch (const std::bad_alloc&) { // the write was abandoned: the file is as it was
        return false;
    }
    return true;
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
    if (dir.back() == '/') {
        return dir + *name;
    }
    return ExpandLongPath(dir) + "/" + *name;
}

void ZuvEditor::UpdateStatus() {
    view->ShowStatus(fileName, kanjiCode, newlineType);
}
