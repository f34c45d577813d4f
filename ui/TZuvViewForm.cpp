/*
 * Builds the main window: the edit control with the find bar under it, the menu bar, window-wide
 * find keys and a status bar. File, option, help and close commands, and dropped files, go to the
 * ZuvView given by SetView; View starts as nullptr, so SetView must come before any of them
 * reaches it. Edit commands and the font act on ViewEdit directly, and the line methods pass
 * straight through to it. ShowStatus writes the title and the first two status panels.
 */
#include "ui/TZuvViewForm.h"

#include "platform/Ascii.h"
#include "platform/Utf8.h"
#include "ui/ZuvView.h"

#include <QClipboard>
#include <QDropEvent>
#include <QFont>
#include <QGuiApplication>
#include <QMimeData>
#include <QVBoxLayout>

namespace {

// ShowStatus puts this before the shown file name; the two trailing spaces separate it from the
// name.
constexpr char kTitlePrefix[] = "Z.U.V.Editorちゃん  ";
// Stands in the title while the file name is empty.
constexpr char kNewFileTitle[] = "(新規ファイル)";

// Width and text alignment of one status panel.
struct PanelLayout {
    int width;
    Qt::Alignment alignment;
};
// One entry per element of statusPanels; CreateStatusBar indexes both with the same i, so the
// counts must match.
constexpr std::array<PanelLayout, 3> kPanelLayouts{{
    {50, Qt::AlignCenter},                  // kanji code
    {60, Qt::AlignCenter},                  // newline type
    {50, Qt::AlignLeft | Qt::AlignVCenter}, // never written
}};

// A menu item with no handler; AddCommand builds on it, and the hidden find items use it as it is.
QAction* AddItem(QMenu* menu, const char* caption) {
    return menu->addAction(QString::fromUtf8(caption));
}

} // namespace

// Walks the name one UTF-8 sequence at a time; CharLength gives 0 where no valid sequence starts.
// The bytes 61 FF 62 come out as a\xFFb.
AnsiString DisplayFileName(const AnsiString& fileName) {
    AnsiString shown;
    shown.reserve(fileName.size());
    for (std::size_t i = 0; i < fileName.size();) {
        const std::size_t length = utf8::CharLength(fileName, i);
        if (length > 0) {
            shown.append(fileName, i, length);
            i += length;
            continue;
        }
        // Consumes just the one bad byte, so the loop always moves on and resyncs at the next
        // byte.
        const auto invalid = static_cast<unsigned char>(fileName[i++]);
        shown += "\\x";
        ascii::AppendHexByte(shown, invalid, ascii::HexLetters::kUpper);
    }
    return shown;
}

// The order matters: CreateFindBar moves ViewEdit into the central widget and hands it to the find
// bar, and UseEditMenuAsContextMenu needs both the Edit menu from CreateMenus and the find actions
// from CreateFindBar.
TZuvViewForm::TZuvViewForm() {
    SetCaption("Z.U.V.Editorちゃん");
    // The window, its menus and the status bar use the proportional face; the edit control gets
    // the fixed-pitch face below.
    setFont(FontToQFont(TFont{kProportionalGothicFace, 9}));
    ViewEdit = new TScintillaEdit(this);
    ViewEdit->SetFont(TFont{kGothicFace, 9});
    // Files dropped on the text take the same path as files dropped on the rest of the window.
    ViewEdit->OnDropFiles = [this](const TStringList& paths) { DropFiles(paths); };
    CreateFindBar();
    CreateMenus();
    UseEditMenuAsContextMenu();
    CreateStatusBar();
    setAcceptDrops(true);
    // Closing asks the view, which decides for the document.
    OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
    SetSize(524, 560);
    SetActiveControl(ViewEdit);
}

// The file commands have the usual shortcut keys, which the edit control leaves
// alone; its own keys (Ctrl+Z, Ctrl+X, ...) have no menu shortcut. The find
// menu is there but never shown.
void TZuvViewForm::CreateMenus() {
    MainMenu = menuBar();
    MainMenu_File = MainMenu->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    MainMenu_File_Open = AddCommand(MainMenu_File, "開く(&O)...",
                                    &TZuvViewForm::MainMenu_File_OpenClick, Qt::CTRL | Qt::Key_O);
    MainMenu_File_OpenAs = AddCommand(MainMenu_File, "コードを指定して開く(&C)...",
                                      &TZuvViewForm::MainMenu_File_OpenAsClick);
    MainMenu_File_Save = AddCommand(MainMenu_File, "上書き保存(&S)",
                                    &TZuvViewForm::MainMenu_File_SaveClick, Qt::CTRL | Qt::Key_S);
    MainMenu_File_SaveAs =
        AddCommand(MainMenu_File, "名前を付けて保存(&A)...",
                   &TZuvViewForm::MainMenu_File_SaveAsClick, Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    N1 = MainMenu_File->addSeparator();
    MainMenu_File_Exit = AddCommand(MainMenu_File, "終了(&X)",
                                    &TZuvViewForm::MainMenu_File_ExitClick, Qt::CTRL | Qt::Key_Q);

    MainMenu_Edit = MainMenu->addMenu(QStringLiteral("編集(&E)"));
    // Enabling is worked out each time the menu opens, including when it opens as the context
    // menu.
    ConnectHandler(MainMenu_Edit, &QMenu::aboutToShow, this, [this] { MainMenu_EditClick(); });
    MainMenu_Edit_Undo =
        AddCommand(MainMenu_Edit, "元に戻す(&U)", &TZuvViewForm::MainMenu_Edit_UndoClick);
    N2 = MainMenu_Edit->addSeparator();
    MainMenu_Edit_Cut =
        AddCommand(MainMenu_Edit, "切り取り(&T)", &TZuvViewForm::MainMenu_Edit_CutClick);
    MainMenu_Edit_Copy =
        AddCommand(MainMenu_Edit, "コピー(&C)", &TZuvViewForm::MainMenu_Edit_CopyClick);
    MainMenu_Edit_Paste =
        AddCommand(MainMenu_Edit, "張り付け(&P)", &TZuvViewForm::MainMenu_Edit_PasteClick);
    MainMenu_Edit_Delete =
        AddCommand(MainMenu_Edit, "削除(&D)", &TZuvViewForm::MainMenu_Edit_DeleteClick);
    N3 = MainMenu_Edit->addSeparator();
    MainMenu_Edit_SelectAll =
        AddCommand(MainMenu_Edit, "すべて選択(&L)", &TZuvViewForm::MainMenu_Edit_SelectAllClick);

    MainMenu_Find = MainMenu->addMenu(QStringLiteral("検索(&S)"));
    MainMenu_Find_Find = AddItem(MainMenu_Find, "検索(&F)...");
    MainMenu_Find_Replace = AddItem(MainMenu_Find, "検索と置換(&R)...");
    // Its two items have no handlers; find is reached through the actions that CreateFindBar adds.
    MainMenu_Find->menuAction()->setVisible(false);

    MainMenu_Show = MainMenu->addMenu(QStringLiteral("表示(&V)"));
    MainMenu_Show_Font =
        AddCommand(MainMenu_Show, "フォント(&F)...", &TZuvViewForm::MainMenu_Show_FontClick);

    MainMenu_Option = MainMenu->addMenu(QStringLiteral("ｵﾌﾟｼｮﾝ(&O)"));
    MainMenu_Option_Extension = AddCommand(MainMenu_Option, "拡張子設定(&E)...",
                                           &TZuvViewForm::MainMenu_Option_ExtensionClick);
    MainMenu_Option_Defaults = AddCommand(MainMenu_Option, "デフォルト設定(&E)...",
                                          &TZuvViewForm::MainMenu_Option_DefaultsClick);

    MainMenu_Help = MainMenu->addMenu(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    MainMenu_Help_About =
        AddCommand(MainMenu_Help, "ﾊﾞｰｼﾞｮﾝ情報(&A)...", &TZuvViewForm::MainMenu_Help_AboutClick);
}

// The bar sits under the text, above the status bar. Its keys belong to the window, so that
// they work while the text has the focus.
void TZuvViewForm::CreateFindBar() {
    // Zero margins and spacing keep the text and the bar flush against each other and against the
    // window edges.
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // ViewEdit was created with the form as parent; it is moved here so the layout manages it.
    ViewEdit->setParent(central);
    layout->addWidget(ViewEdit, 1);
    FindBar = new TZuvFindBar(ViewEdit, central);
    layout->addWidget(FindBar);
    setCentralWidget(central);
    // Added to the window rather than to a menu, so each shortcut fires whichever child has the
    // focus.
    ContextMenu_Find = AddKey("検索(&F)...", Qt::CTRL | Qt::Key_F, [this] { FindBar->OpenFind(); });
    ContextMenu_Replace =
        AddKey("置換(&R)...", Qt::CTRL | Qt::Key_H, [this] { FindBar->OpenReplace(); });
    FindNextKey = AddKey("次を検索", Qt::Key_F3, [this] { FindBar->FindNext(); });
    FindPreviousKey =
        AddKey("前を検索", Qt::SHIFT | Qt::Key_F3, [this] { FindBar->FindPrevious(); });
}

// The action belongs to the form and sits in no menu; its caption shows only when the context menu
// borrows it.
QAction* TZuvViewForm::AddKey(const char* caption, const QKeySequence& shortcut,
                              const std::function<void()>& command) {
    auto* key = new QAction(QString::fromUtf8(caption), this);
    key->setShortcut(shortcut);
    addAction(key);
    // The lambda holds its own copy of command, so the caller's function object need not outlive
    // the call.
    ConnectHandler(key, &QAction::triggered, this, [command] { command(); });
    return key;
}

// QScintilla's own context menu is English and enables Paste by its own rule;
// the edit control's context menu is the Edit menu instead, enabled as it is
// when it opens from the menu bar.
void TZuvViewForm::UseEditMenuAsContextMenu() {
    // Stops QScintilla building its own menu; the signal below shows the Edit menu instead.
    ViewEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ViewEdit, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        // Find and replace end the menu here only: the menu bar's Edit menu stays as it is.
        QAction* separator = MainMenu_Edit->addSeparator();
        MainMenu_Edit->addAction(ContextMenu_Find);
        MainMenu_Edit->addAction(ContextMenu_Replace);
        // The request's position is in viewport coordinates, hence the viewport's mapping; exec
        // blocks until the menu closes.
        MainMenu_Edit->exec(ViewEdit->viewport()->mapToGlobal(position));
        // Takes the additions off again so the menu-bar Edit menu never shows them. The separator
        // was created by addSeparator and is deleted here, but the find actions belong to the form
        // and are kept for the next time.
        for (QAction* item : {separator, ContextMenu_Find, ContextMenu_Replace}) {
            MainMenu_Edit->removeAction(item);
        }
        delete separator;
    });
}

// The shortcut defaults to an empty sequence, which leaves the item without a key.
QAction* TZuvViewForm::AddCommand(QMenu* menu, const char* caption, void (TZuvViewForm::*handler)(),
                                  const QKeySequence& shortcut) {
    QAction* item = AddItem(menu, caption);
    item->setShortcut(shortcut);
    // The member pointer is captured by value and called on this form when the item fires.
    ConnectHandler(item, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return item;
}

// The answer comes entirely from the view.
void TZuvViewForm::FormCloseQuery(bool& canClose) {
    canClose = View->CanClose();
}

void TZuvViewForm::MainMenu_File_ExitClick() {
    Close();
}

void TZuvViewForm::MainMenu_Help_AboutClick() {
    View->ShowAbout();
}

void TZuvViewForm::MainMenu_File_OpenClick() {
    View->Open();
}

void TZuvViewForm::MainMenu_File_OpenAsClick() {
    View->OpenAs();
}

void TZuvViewForm::MainMenu_File_SaveClick() {
    View->Save();
}

void TZuvViewForm::MainMenu_File_SaveAsClick() {
    View->SaveAs();
}

void TZuvViewForm::MainMenu_Option_ExtensionClick() {
    View->EditExtensions();
}

void TZuvViewForm::MainMenu_Option_DefaultsClick() {
    View->SaveDefaults();
}

// The font lasts for this run; only the default-settings command stores it.
void TZuvViewForm::MainMenu_Show_FontClick() {
    TZuvFontDialog& dialog = ViewFontDialog();
    dialog.SetFont(ViewEdit->Font());
    if (dialog.Execute()) {
        ViewEdit->SetFont(dialog.Font());
    }
}

// Created once and reused; its parent, the form, owns and deletes it.
TZuvFontDialog& TZuvViewForm::ViewFontDialog() {
    if (fontDialog == nullptr) {
        fontDialog = new TZuvFontDialog(this);
    }
    return *fontDialog;
}

void TZuvViewForm::MainMenu_Edit_UndoClick() {
    ViewEdit->Undo();
}

void TZuvViewForm::MainMenu_Edit_CutClick() {
    ViewEdit->CutToClipboard();
}

void TZuvViewForm::MainMenu_Edit_CopyClick() {
    ViewEdit->CopyToClipboard();
}

void TZuvViewForm::MainMenu_Edit_PasteClick() {
    ViewEdit->PasteFromClipboard();
}

void TZuvViewForm::MainMenu_Edit_DeleteClick() {
    ViewEdit->ClearSelection();
}

void TZuvViewForm::MainMenu_Edit_SelectAllClick() {
    ViewEdit->SelectAll();
}

// Run each time the Edit menu opens.
void TZuvViewForm::MainMenu_EditClick() {
    // Cut, Copy and Delete need a selection. Paste needs text on the clipboard, and mimeData may
    // be null. Undo is always enabled.
    const bool selected = ViewEdit->SelLength() > 0;
    MainMenu_Edit_Cut->setEnabled(selected);
    MainMenu_Edit_Copy->setEnabled(selected);
    MainMenu_Edit_Delete->setEnabled(selected);
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    MainMenu_Edit_Paste->setEnabled(clipboard != nullptr && clipboard->hasText());
    MainMenu_Edit_Undo->setEnabled(true);
}

// Unless the drag carries at least one file that DroppedFiles accepts, nothing is accepted and no
// drop is offered.
void TZuvViewForm::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedFiles(event->mimeData()).IsEmpty()) {
        event->acceptProposedAction();
    }
}

// The files are read again from the drop's own data. DropFiles runs inside Guarded.
void TZuvViewForm::dropEvent(QDropEvent* event) {
    const TStringList paths = DroppedFiles(event->mimeData());
    if (paths.IsEmpty()) {
        return;
    }
    event->acceptProposedAction();
    Guarded([&] { DropFiles(paths); });
}

void TZuvViewForm::DropFiles(const TStringList& paths) {
    View->DropFiles(paths);
}

void TZuvViewForm::CreateStatusBar() {
    ViewStatusBar = new QStatusBar(this);
    ViewStatusBar->setSizeGripEnabled(true);
    // statusPanels and kPanelLayouts both hold three entries, so i indexes both.
    for (std::size_t i = 0; i < statusPanels.size(); ++i) {
        auto* panel = new QLabel(ViewStatusBar);
        panel->setFixedWidth(kPanelLayouts[i].width);
        panel->setAlignment(kPanelLayouts[i].alignment);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        ViewStatusBar->addWidget(panel);
        statusPanels[i] = panel;
    }
    setStatusBar(ViewStatusBar);
}

bool TZuvViewForm::IsModified() const {
    return ViewEdit->Modified();
}

void TZuvViewForm::SetModified(bool modified) {
    ViewEdit->SetModified(modified);
}

std::unique_ptr<TStringList> TZuvViewForm::GetLines(KeptLines* kept) const {
    return ViewEdit->GetLines(kept);
}

void TZuvViewForm::ForEachLine(const TScintillaEdit::LineSink& visit) const {
    ViewEdit->ForEachLine(visit);
}

void TZuvViewForm::SetLines(const TStringList& lines, KeptLines kept,
                            TScintillaEdit::KeptLineDecoder toSjis) {
    ViewEdit->SetLines(lines, std::move(kept), std::move(toSjis));
}

void TZuvViewForm::FillLines(std::size_t sizeHint, TScintillaEdit::KeptLineDecoder toSjis,
                             const std::function<void(const TScintillaEdit::LineSink&)>& produce,
                             const LineCodec& codec) {
    ViewEdit->FillLines(sizeHint, std::move(toSjis), produce, codec);
}

void TZuvViewForm::ShowStatus(const AnsiString& fileName, const AnsiString& kanjiCodeName,
                              const AnsiString& newlineTypeName) {
    // An empty name gives the new-file title; any other name goes through DisplayFileName, so
    // bytes that are not valid UTF-8 show as \xNN.
    SetCaption(kTitlePrefix +
               (fileName.empty() ? AnsiString(kNewFileTitle) : DisplayFileName(fileName)));
    // Only panels 0 and 1 are written; panel 2 stays empty.
    statusPanels[0]->setText(QString::fromStdString(kanjiCodeName));
    statusPanels[1]->setText(QString::fromStdString(newlineTypeName));
}

AnsiString TZuvViewForm::StatusText(int panel) const {
    // at() throws std::out_of_range for any panel outside 0 to 2; a negative panel becomes a huge
    // size_t and also throws.
    return statusPanels.at(static_cast<std::size_t>(panel))->text().toStdString();
}
