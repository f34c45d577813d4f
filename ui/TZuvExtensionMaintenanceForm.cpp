/*
 * Builds the extension settings dialog. A list shows extension, kanji code and newline code rows,
 * and below it sit an edit field, two radio panels and the Set and Delete buttons. The list widget
 * alone holds the edited settings. Set and Delete rebuild a ZuvExtensionList from its rows with
 * GetExtensionList, change that list, and fill the widget again with SetExtensionList, which also
 * resets the input fields. A click or a key in the list copies the selected row into the fields.
 * OK and Cancel only set the modal result.
 */
#include "ui/TZuvExtensionMaintenanceForm.h"

#include "ui/FormControls.h"

#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

// In the order of the header labels set in CreateListView.
enum Column { ExtensionColumn = 0, KanjiCodeColumn = 1, NewlineTypeColumn = 2 };

AnsiString CellText(const QTreeWidgetItem* row, Column column) {
    return ToAnsiString(row->text(column));
}

} // namespace

TZuvExtensionMaintenanceForm::TZuvExtensionMaintenanceForm(QWidget* parent) : TForm(parent) {
    setObjectName(QStringLiteral("ZuvExtensionMaintenanceForm"));
    SetCaption("Z.U.V.Editorちゃん 拡張子設定");
    SetDialogFrame(this, 385, 325);
    SetFormFont(this);

    // Created in tab order. No default button: Enter in the edit field must not end
    // the dialog and drop a setting that was not Set.
    ExtensionOKButton = AddButton(this, QStringLiteral("OK"), 112, 296, 75, 25);
    ExtensionCancelButton = AddButton(this, QStringLiteral("CANCEL"), 200, 296, 75, 25);
    CreateListView();
    CreateInputFields();

    ConnectHandler(ExtensionOKButton, &QPushButton::clicked, this,
                   [this] { ExtensionOKButtonClick(); });
    ConnectHandler(ExtensionCancelButton, &QPushButton::clicked, this,
                   [this] { ExtensionCancelButtonClick(); });
    ConnectHandler(ExtensionSetButton, &QPushButton::clicked, this,
                   [this] { ExtensionSetButtonClick(); });
    ConnectHandler(ExtensionDeleteButton, &QPushButton::clicked, this,
                   [this] { ExtensionDeleteButtonClick(); });

    CenterOnScreen(this);
}

void TZuvExtensionMaintenanceForm::CreateListView() {
    ExtensionListView = new QTreeWidget(this);
    ExtensionListView->setGeometry(0, 0, 385, 185);
    ExtensionListView->setColumnCount(3);
    ExtensionListView->setHeaderLabels(
        {QStringLiteral("拡張子"), QStringLiteral("漢字コード"), QStringLiteral("改行コード")});
    // Three columns of 100 pixels each; because the last section is not stretched, the rest of the
    // 385-pixel width stays empty.
    for (int column = 0; column < 3; ++column) {
        ExtensionListView->setColumnWidth(column, 100);
    }
    ExtensionListView->header()->setStretchLastSection(false);
    // The rows have no children, so there is no tree decoration and no expanding.
    ExtensionListView->setRootIsDecorated(false);
    ExtensionListView->setItemsExpandable(false);
    ExtensionListView->setAllColumnsShowFocus(true);
    ExtensionListView->setSelectionMode(QAbstractItemView::SingleSelection);
    ExtensionListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ExtensionListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Clicks anywhere in the list and every key release show the selected row.
    ExtensionListView->viewport()->installEventFilter(this);
    // Key events go to the view and mouse events to its viewport, so both need the filter.
    ExtensionListView->installEventFilter(this);
}

void TZuvExtensionMaintenanceForm::CreateInputFields() {
    ExtensionGroupBox = new QGroupBox(QStringLiteral("拡張子設定"), this);
    ExtensionGroupBox->setGeometry(0, 192, 385, 97);
    ExtensionEdit = new QLineEdit(ExtensionGroupBox);
    ExtensionEdit->setGeometry(64, 13, 121, 20);
    ExtensionEditLabel = AddLabel(ExtensionGroupBox, QStringLiteral("拡張子："), 16, 17);
    ExtensionCodeLabel = AddLabel(ExtensionGroupBox, QStringLiteral("漢字コード："), 16, 41);
    ExtensionNewlineLabel = AddLabel(ExtensionGroupBox, QStringLiteral("改行コード："), 16, 65);

    // The panels are children of the form, not of the group box, and are placed over the box in
    // form coordinates: 228 on the form lies inside the box, which starts at 192.
    ExtensionCodePanel = AddPanel(this, 80, 228, 225, 25);
    // The arrays passed to CheckKanjiCode and CheckedKanjiCode list these buttons in this order,
    // and the same holds for the newline buttons below.
    ExtensionSJISButton = AddRadioButton(ExtensionCodePanel, QStringLiteral("SJIS"), 0, 4, 49, 17);
    ExtensionJISButton = AddRadioButton(ExtensionCodePanel, QStringLiteral("JIS"), 56, 4, 49, 17);
    ExtensionEUCButton = AddRadioButton(ExtensionCodePanel, QStringLiteral("EUC"), 112, 4, 49, 17);
    ExtensionUTF8Button =
        AddRadioButton(ExtensionCodePanel, QStringLiteral("UTF-8"), 168, 4, 57, 17);

    ExtensionNewlinePanel = AddPanel(this, 80, 252, 161, 25);
    ExtensionCRLFButton =
        AddRadioButton(ExtensionNewlinePanel, QStringLiteral("CRLF"), 0, 4, 49, 17);
    ExtensionCRButton = AddRadioButton(ExtensionNewlinePanel, QStringLiteral("CR"), 56, 4, 49, 17);
    ExtensionLFButton = AddRadioButton(ExtensionNewlinePanel, QStringLiteral("LF"), 112, 4, 49, 17);
    // Called only once every radio button exists, since it checks one button on each panel.
    ResetInputFields();

    ExtensionSettingPanel = AddPanel(this, 312, 208, 65, 73);
    ExtensionSetButton = AddButton(ExtensionSettingPanel, QStringLiteral("設定"), 6, 8, 59, 25);
    ExtensionDeleteButton = AddButton(ExtensionSettingPanel, QStringLiteral("削除"), 6, 40, 59, 25);
}

void TZuvExtensionMaintenanceForm::ResetInputFields() {
    ExtensionEdit->clear();
    ExtensionSJISButton->setChecked(true);
    ExtensionCRLFButton->setChecked(true);
}

void TZuvExtensionMaintenanceForm::SetExtensionList(const ZuvExtensionList* list) {
    ExtensionListView->clear();
    // Each row shows the codes by their names in the tables; GetExtensionList turns those names
    // back into codes.
    for (int index = 0; index < list->Count(); ++index) {
        const ZuvExtensionInfo* info = list->GetInfo(index);
        new QTreeWidgetItem(ExtensionListView,
                            {ToQString(info->GetExtension()),
                             ToQString(NameOf(kKanjiCodeNames, info->GetKanjiCode())),
                             ToQString(NameOf(kNewlineTypeNames, info->GetNewlineType()))});
    }
    ResetInputFields();
    // Also runs after every rebuild, so the focus goes back to OK after Set and Delete.
    SetActiveControl(ExtensionOKButton);
}

std::unique_ptr<ZuvExtensionList> TZuvExtensionMaintenanceForm::GetExtensionList() const {
    auto list = std::make_unique<ZuvExtensionList>();
    for (int index = 0; index < ExtensionListView->topLevelItemCount(); ++index) {
        const QTreeWidgetItem* row = ExtensionListView->topLevelItem(index);
        auto info = std::make_unique<ZuvExtensionInfo>();
        info->SetExtension(CellText(row, ExtensionColumn));
        info->SetKanjiCode(KanjiCodeNamed(CellText(row, KanjiCodeColumn)));
        info->SetNewlineType(NewlineTypeNamed(CellText(row, NewlineTypeColumn)));
        list->AddOrReplace(info.release());
    }
    return list;
}

void TZuvExtensionMaintenanceForm::ShowSelectedItem() {
    const QList<QTreeWidgetItem*> selected = ExtensionListView->selectedItems();
    // With nothing selected, for example after a click on empty space, the fields stay as they
    // are.
    if (selected.isEmpty()) {
        return;
    }
    const QTreeWidgetItem* row = selected.first();
    ExtensionEdit->setText(row->text(ExtensionColumn));
    const KanjiCode code = ValueNamed(kKanjiCodeNames, CellText(row, KanjiCodeColumn));
    // A row with an unknown kanji code name fills only the extension field; the radio buttons keep
    // their last state.
    if (code == KanjiCode::UNKNOWN) {
        return;
    }
    CheckKanjiCode(
        {ExtensionSJISButton, ExtensionJISButton, ExtensionEUCButton, ExtensionUTF8Button}, code);
    // An unknown newline name leaves the newline buttons as they are.
    CheckNewlineType({ExtensionCRLFButton, ExtensionCRButton, ExtensionLFButton},
                     ValueNamed(kNewlineTypeNames, CellText(row, NewlineTypeColumn)));
}

void TZuvExtensionMaintenanceForm::ExtensionListViewClick() {
    ShowSelectedItem();
}

void TZuvExtensionMaintenanceForm::ExtensionListViewKeyUp(int, Qt::KeyboardModifiers) {
    ShowSelectedItem();
}

void TZuvExtensionMaintenanceForm::ExtensionSetButtonClick() {
    auto info = std::make_unique<ZuvExtensionInfo>();
    info->SetExtension(ToAnsiString(ExtensionEdit->text()));
    const KanjiCode code = CheckedKanjiCode(
        {ExtensionSJISButton, ExtensionJISButton, ExtensionEUCButton, ExtensionUTF8Button});
    const NewlineType type =
        CheckedNewlineType({ExtensionCRLFButton, ExtensionCRButton, ExtensionLFButton});
    // An empty extension, or a panel with nothing checked, adds nothing, and the list stays as it
    // was.
    if (info->GetExtension().empty() || code == KanjiCode::UNKNOWN ||
        type == NewlineType::UNKNOWN) {
        return;
    }
    info->SetKanjiCode(code);
    info->SetNewlineType(type);
    // The rows are read back into a list, the new setting is added there, and the widget is
    // refilled from that list, which also resets the input fields.
    const std::unique_ptr<ZuvExtensionList> list = GetExtensionList();
    list->AddOrReplace(info.release());
    SetExtensionList(list.get());
}

void TZuvExtensionMaintenanceForm::ExtensionDeleteButtonClick() {
    const AnsiString extension =
        ZuvExtensionInfo::NormalizeExtension(ToAnsiString(ExtensionEdit->text()));
    // A text that normalises to nothing deletes nothing.
    if (extension.empty()) {
        return;
    }
    const std::unique_ptr<ZuvExtensionList> list = GetExtensionList();
    const int index = list->IndexOfExtension(extension);
    if (index < 0) {
        return;
    }
    // The info at that index is taken into a unique_ptr before Delete removes it from the list,
    // and is freed when this function returns.
    const std::unique_ptr<ZuvExtensionInfo> removed(list->GetInfo(index));
    list->Delete(index);
    SetExtensionList(list.get());
}

void TZuvExtensionMaintenanceForm::ExtensionOKButtonClick() {
    // The dialog's runner sees mrOk and reads the list back with GetExtensionList.
    SetModalResult(mrOk);
}

void TZuvExtensionMaintenanceForm::ExtensionCancelButtonClick() {
    SetModalResult(mrCancel);
}

bool TZuvExtensionMaintenanceForm::eventFilter(QObject* watched, QEvent* event) {
    // Runs on release, once the press has moved the selection, so the fields show the row selected
    // now.
    if (watched == ExtensionListView->viewport() && event->type() == QEvent::MouseButtonRelease) {
        Guarded([this] { ExtensionListViewClick(); });
    } else if (watched == ExtensionListView && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        Guarded([this, key] { ExtensionListViewKeyUp(key->key(), key->modifiers()); });
    }
    // Nothing is filtered out here; the event goes on to TForm's filter.
    return TForm::eventFilter(watched, event);
}
