/*
 * Connects the controller to the main window. Document lines pass through to the form's edit
 * control, while the view records two codes: the code of the kept lines' original bytes (keptCode)
 * and the code the control's lines are saved in (lineCode). Each load or code change also sets
 * whether the find bar is limited to CP932. Window size and font are read from the registry when
 * the view is made, and SaveWindowSettings writes them back. The command methods only forward to
 * the ZuvCommands given at construction.
 */
#include "ui/ZuvView.h"

#include "document/KeptLineDecoder.h"
#include "document/LineCodes.h"
#include "platform/TRegistryTransaction.h"
#include "platform/Utf8.h"
#include "registry/BryRegistry.h"

#include <memory>
#include <utility>

namespace {

// "BryApp" here and "BRyApp" for the extension settings: the same key, since key
// names compare without case, spelt as each has always been stored.
constexpr char kViewKey[] = "Software\\BryApp\\ZuvEditorChan\\View";
// The font values sit in a subkey of the view key, opened after the view key has been closed.
constexpr char kFontKey[] = "Software\\BryApp\\ZuvEditorChan\\View\\Font";
// The stored face name is passed through utf8::CutAtCharacter with this byte count before it is
// used.
constexpr std::size_t kFaceNameBytes = 31;

} // namespace

// The form is made before LoadWindowSettings so the stored size and font have a window and edit
// control to go to; SetView gives the form this view.
ZuvView::ZuvView(ZuvCommands* owner) : editor(owner) {
    form = Application->CreateForm<TZuvViewForm>();
    form->SetView(this);
    LoadWindowSettings();
}

ZuvView::~ZuvView() {
    delete form.data();
}

void ZuvView::Show() {
    form->Show();
}

bool ZuvView::IsModified() const {
    return form->IsModified();
}

void ZuvView::SetModified(bool modified) {
    form->SetModified(modified);
}

// Without origins, the form's plain lines are returned. With them, origins is reset to keptCode
// with empty other parts, and the form fills kept.
std::unique_ptr<TStringList> ZuvView::GetLines(LineOrigins* origins) const {
    if (!origins) {
        return form->GetLines();
    }
    *origins = LineOrigins{keptCode, {}, {}};
    return form->GetLines(&origins->kept);
}

void ZuvView::ForEachLine(const TScintillaEdit::LineSink& visit) const {
    form->ForEachLine(visit);
}

// The lines are always Shift_JIS here. A decoder from code to Shift_JIS is made only when there
// are kept lines; afterwards lineCode is Shift_JIS and the find bar keeps to CP932.
void ZuvView::SetLines(const TStringList& lines, LineOrigins origins) {
    const KanjiCode code = origins.code;
    TScintillaEdit::KeptLineDecoder toSjis;
    if (!origins.kept.empty()) {
        toSjis = KeptLineDecoderFor(code, KanjiCode::SJIS);
    }
    form->SetLines(lines, std::move(origins.kept), std::move(toSjis));
    keptCode = code;
    lineCode = KanjiCode::SJIS;
    form->FindBar->SetCp932Only(true);
}

void ZuvView::FillLines(KanjiCode code, std::size_t sizeHint,
                        const std::function<void(const TScintillaEdit::LineSink&)>& produce) {
    // The control's line code comes from the file's code through LineCodeFor. Kept lines are
    // decoded from code into it, entry is cut to what code holds, and only a UTF-8 file lifts the
    // find bar's CP932 limit.
    const KanjiCode lines = LineCodeFor(code);
    form->FillLines(sizeHint, KeptLineDecoderFor(code, lines), produce, LineCodecFor(lines));
    keptCode = code;
    lineCode = lines;
    form->ViewEdit->SetEntryCodec(EntryCodecFor(code));
    form->FindBar->SetCp932Only(code != KanjiCode::UTF8);
}

void ZuvView::UseCode(KanjiCode code) {
    TScintillaEdit& edit = *form->ViewEdit;
    // Moving to UTF-8 re-encodes the control's lines once and sets keptCode to UNKNOWN. Moving
    // away from UTF-8 leaves lineCode as UTF-8 and changes only entry and the find bar.
    if (code == KanjiCode::UTF8 && lineCode != KanjiCode::UTF8) {
        edit.SetLineCodec(LineCodecFor(KanjiCode::UTF8));
        lineCode = KanjiCode::UTF8;
        keptCode = KanjiCode::UNKNOWN;
    }
    edit.SetEntryCodec(EntryCodecFor(code));
    form->FindBar->SetCp932Only(code != KanjiCode::UTF8);
}

void ZuvView::ShowStatus(const AnsiString& fileName, KanjiCode kanjiCode, NewlineType newlineType) {
    form->ShowStatus(fileName, BryKanjiFilter::CodeToName(kanjiCode),
                     BryNewlineFilter::TypeToName(newlineType));
}

// Stops at the first value that cannot be read; what was applied before stays.
void ZuvView::LoadWindowSettings() {
    BryRegistry registry;
    TScintillaEdit& edit = *form->ViewEdit;
    // Copies the control's font, applies one change and sets it back, so each group of values
    // takes effect before a later read can throw.
    const auto changeFont = [&edit](auto change) {
        TFont font = edit.Font();
        change(font);
        edit.SetFont(font);
    };
    try {
        if (registry.OpenKeyPath(kViewKey)) {
            form->SetWidth(registry.ReadInteger("Width"));
            form->SetHeight(registry.ReadInteger("Height"));
            registry.CloseKey();
        }
        if (registry.OpenKeyPath(kFontKey)) {
            // All four style flags are read before any is applied, so a failed read leaves the
            // style unchanged as a whole.
            const bool italic = registry.ReadBool("Italic");
            const bool bold = registry.ReadBool("Bold");
            const bool underline = registry.ReadBool("Underline");
            const bool strikeOut = registry.ReadBool("Strikeout");
            changeFont([&](TFont& font) {
                font.Italic = italic;
                font.Bold = bold;
                font.Underline = underline;
                font.StrikeOut = strikeOut;
            });
            const int size = registry.ReadInteger("Size");
            changeFont([size](TFont& font) { font.Size = size; });
            const auto color = static_cast<TColor>(registry.ReadInteger("Color"));
            changeFont([color](TFont& font) { font.Color = color; });
            const AnsiString name =
                AnsiString(utf8::CutAtCharacter(registry.ReadString("Name"), kFaceNameBytes));
            // An empty name, including one cut to nothing, keeps the current face.
            if (!name.empty()) {
                changeFont([&name](TFont& font) { font.Name = name; });
            }
            registry.CloseKey();
        }
    } catch (const Exception&) {
        // A missing or mistyped value keeps the design value from here on.
    }
}

// One change of the hive, so that a kill leaves the old settings or the new ones. Stops at
// the first failed write; what was written before it is kept.
void ZuvView::SaveWindowSettings() {
    TRegistryTransaction transaction;
    BryRegistry registry;
    const TFont& font = form->ViewEdit->Font();
    try {
        if (registry.OpenKeyPath(kViewKey)) {
            registry.WriteInteger("Width", form->Width());
            registry.WriteInteger("Height", form->Height());
            registry.CloseKey();
        }
        if (registry.OpenKeyPath(kFontKey)) {
            registry.WriteBool("Italic", font.Italic);
            registry.WriteBool("Bold", font.Bold);
            registry.WriteBool("Underline", font.Underline);
            registry.WriteBool("Strikeout", font.StrikeOut);
            registry.WriteInteger("Size", font.Size);
            registry.WriteInteger("Color", static_cast<int>(font.Color));
            registry.WriteString("Name", font.Name);
            registry.CloseKey();
        }
    } catch (const Exception&) {
        // the value could not be set; the ones before it are written below
    }
    // Commit is reached whether or not a write above threw, since that exception is caught first.
    try {
        transaction.Commit();
    } catch (const Exception&) {
        // The registry could not be written and tells so; the old settings stay.
    }
}

// From here on, each command method returns or does just what the controller does.
bool ZuvView::CanClose() {
    return editor->CanClose();
}

void ZuvView::ShowAbout() {
    editor->ShowAbout();
}

bool ZuvView::Open() {
    return editor->Open();
}

bool ZuvView::OpenAs() {
    return editor->OpenAs();
}

bool ZuvView::Save() {
    return editor->Save();
}

bool ZuvView::SaveAs() {
    return editor->SaveAs();
}

void ZuvView::EditExtensions() {
    editor->EditExtensions();
}

void ZuvView::DropFiles(const TStringList& paths) {
    editor->DropFiles(paths);
}

void ZuvView::SaveDefaults() {
    editor->SaveDefaults();
}
