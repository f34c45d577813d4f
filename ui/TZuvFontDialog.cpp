#include "ui/TZuvFontDialog.h"

#include "ui/FormControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// The sixteen colours of the platform's font dialog, as 0x00BBGGRR.
constexpr std::array<std::pair<TColor, const char*>, 16> kColors{{
    {0x000000, "黒"},
    {0x000080, "マルーン"},
    {0x008000, "緑"},
    {0x008080, "オリーブ"},
    {0x800000, "紺"},
    {0x800080, "紫"},
    {0x808000, "青緑"},
    {0x808080, "灰色"},
    {0xC0C0C0, "銀色"},
    {0x0000FF, "赤"},
    {0x00FF00, "ライム"},
    {0x00FFFF, "黄"},
    {0xFF0000, "青"},
    {0xFF00FF, "赤紫"},
    {0xFFFF00, "水色"},
    {0xFFFFFF, "白"},
}};

// The styles in the platform's order; the row is Bold * 2 + Italic.
constexpr std::array<const char*, 4> kStyles{"標準", "斜体", "太字", "太字 斜体"};

constexpr char kSampleText[] = "Aaあぁアァ亜宇";

// The platform's font dialog sets no size limits of its own; this is the
// largest size it accepts.
constexpr int kMaxSize = 1638;

QIcon Swatch(TColor color) {
    QPixmap pixmap(16, 12);
    pixmap.fill(ColorToQColor(color));
    return QIcon(pixmap);
}

QListWidget* AddList(QWidget* parent, int width, int height) {
    auto* list = new QListWidget(parent);
    list->setFixedSize(width, height);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

// Selects the row without the user's handlers seeing it as a choice; -1 clears. Through the
// view: a list taking the focus with no current row it was ever given makes its first row
// current, and a size typed in that the list does not hold became the list's first, 6.
void ShowRow(QListWidget* list, int row) {
    list->setCurrentIndex(row < 0 ? QModelIndex() : list->model()->index(row, 0));
    if (row < 0) {
        list->clearSelection();
    } else {
        list->scrollToItem(list->item(row), QAbstractItemView::PositionAtTop);
    }
}

} // namespace

TZuvFontDialog::TZuvFontDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("フォント"));
    SetFormFont(this);

    FamilyList = AddList(this, 180, 140);
    StyleList = AddList(this, 110, 140);
    for (const char* style : kStyles) {
        StyleList->addItem(QString::fromUtf8(style));
    }
    SizeEdit = new QLineEdit(this);
    SizeEdit->setValidator(new QIntValidator(1, kMaxSize, SizeEdit));
    SizeEdit->setFixedWidth(60);
    SizeList = AddList(this, 60, 116);
    for (const int size : QFontDatabase::standardSizes()) {
        SizeList->addItem(QString::number(size));
    }

    auto* familyLabel = new QLabel(QStringLiteral("フォント名(&F):"), this);
    familyLabel->setBuddy(FamilyList);
    auto* styleLabel = new QLabel(QStringLiteral("スタイル(&Y):"), this);
    styleLabel->setBuddy(StyleList);
    auto* sizeLabel = new QLabel(QStringLiteral("サイズ(&S):"), this);
    sizeLabel->setBuddy(SizeEdit);

    auto* effects = new QGroupBox(QStringLiteral("効果"), this);
    StrikeOutBox = new QCheckBox(QStringLiteral("取り消し線(&K)"), effects);
    UnderlineBox = new QCheckBox(QStringLiteral("下線(&U)"), effects);
    ColorBox = new QComboBox(effects);
    auto* colorLabel = new QLabel(QStringLiteral("色(&C):"), effects);
    colorLabel->setBuddy(ColorBox);
    auto* effectsLayout = new QVBoxLayout(effects);
    effectsLayout->addWidget(StrikeOutBox);
    effectsLayout->addWidget(UnderlineBox);
    effectsLayout->addWidget(colorLabel);
    effectsLayout->addWidget(ColorBox);
    effectsLayout->addStretch();

    auto* sample = new QGroupBox(QStringLiteral("サンプル"), this);
    SampleLabel = new QLabel(QString::fromUtf8(kSampleText), sample);
    SampleLabel->setTextFormat(Qt::PlainText);
    SampleLabel->setAlignment(Qt::AlignCenter);
    SampleLabel->setFixedSize(170, 70);
    auto* sampleLayout = new QVBoxLayout(sample);
    sampleLayout->addWidget(SampleLabel, 0, Qt::AlignCenter);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    Buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* sizeColumn = new QVBoxLayout;
    sizeColumn->addWidget(SizeEdit);
    sizeColumn->addWidget(SizeList);
    auto* grid = new QGridLayout(this);
    grid->addWidget(familyLabel, 0, 0);
    grid->addWidget(styleLabel, 0, 1);
    grid->addWidget(sizeLabel, 0, 2);
    grid->addWidget(FamilyList, 1, 0);
    grid->addWidget(StyleList, 1, 1);
    grid->addLayout(sizeColumn, 1, 2);
    grid->addWidget(effects, 2, 0);
    grid->addWidget(sample, 2, 1, 1, 2);
    grid->addWidget(Buttons, 3, 0, 1, 3);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(FamilyList, &QListWidget::currentRowChanged, this, [this] { FamilyChosen(); });
    connect(StyleList, &QListWidget::currentRowChanged, this, [this] { StyleChosen(); });
    connect(SizeEdit, &QLineEdit::textChanged, this, [this] { SizeTyped(); });
    connect(SizeList, &QListWidget::currentRowChanged, this, [this] { SizeChosen(); });
    connect(StrikeOutBox, &QCheckBox::toggled, this, [this] { EffectsChosen(); });
    connect(UnderlineBox, &QCheckBox::toggled, this, [this] { EffectsChosen(); });
    connect(ColorBox, &QComboBox::currentIndexChanged, this, [this] { EffectsChosen(); });

    SetFont(TFont{kProportionalGothicFace, 9});
}

void TZuvFontDialog::SetFont(const TFont& newFont) {
    given = newFont;
    font = newFont;
    givenFamily = QFontInfo(FontToQFont(given)).family();
    ShowFont();
}

bool TZuvFontDialog::Execute() {
    FamilyList->setFocus();
    if (exec() == QDialog::Accepted) {
        return true;
    }
    font = given;
    return false;
}

// Every face installed now, the given one selected; a colour outside the
// sixteen (a system colour, say) is offered first as it is.
void TZuvFontDialog::ShowFont() {
    showing = true;
    FamilyList->clear();
    for (const QString& family : QFontDatabase::families()) {
        if (!QFontDatabase::isPrivateFamily(family)) {
            FamilyList->addItem(family);
        }
    }
    QList<QListWidgetItem*> found = FamilyList->findItems(givenFamily, Qt::MatchFixedString);
    if (found.isEmpty()) {
        FamilyList->insertItem(0, givenFamily);
        found = FamilyList->findItems(givenFamily, Qt::MatchFixedString);
    }
    ShowRow(FamilyList, FamilyList->row(found.first()));

    ShowRow(StyleList, static_cast<int>(font.Bold) * 2 + static_cast<int>(font.Italic));

    const int size = font.Size > 0 ? font.Size : QFontInfo(FontToQFont(font)).pointSize();
    SizeEdit->setText(QString::number(size));
    found = SizeList->findItems(SizeEdit->text(), Qt::MatchExactly);
    ShowRow(SizeList, found.isEmpty() ? -1 : SizeList->row(found.first()));

    StrikeOutBox->setChecked(font.StrikeOut);
    UnderlineBox->setChecked(font.Underline);

    ColorBox->clear();
    for (const auto& [color, name] : kColors) {
        ColorBox->addItem(Swatch(color), QString::fromUtf8(name), QVariant::fromValue(color));
    }
    const int index = ColorBox->findData(QVariant::fromValue(font.Color));
    if (index < 0) {
        ColorBox->insertItem(0, Swatch(font.Color), QStringLiteral("今の色"),
                             QVariant::fromValue(font.Color));
    }
    ColorBox->setCurrentIndex(std::max(index, 0));
    showing = false;
    ShowSample();
}

// Choosing the face the given name resolves to gives that name back.
void TZuvFontDialog::FamilyChosen() {
    const QListWidgetItem* item = FamilyList->currentItem();
    if (showing || item == nullptr) {
        return;
    }
    font.Name = item->text().compare(givenFamily, Qt::CaseInsensitive) == 0
                    ? given.Name
                    : ToAnsiString(item->text());
    ShowSample();
}

void TZuvFontDialog::StyleChosen() {
    const int row = StyleList->currentRow();
    if (showing || row < 0) {
        return;
    }
    font.Bold = row >= 2;
    font.Italic = row % 2 == 1;
    ShowSample();
}

// Only a whole number in range counts; while the field is empty or being
// typed into, the size stays as it was.
void TZuvFontDialog::SizeTyped() {
    if (showing || !SizeEdit->hasAcceptableInput()) {
        return;
    }
    font.Size = SizeEdit->text().toInt();
    const QList<QListWidgetItem*> found = SizeList->findItems(SizeEdit->text(), Qt::MatchExactly);
    const int row = found.isEmpty() ? -1 : SizeList->row(found.first());
    // A size clicked in the list is its current row already. Scrolling the list
    // now, in the middle of the click, would have the click select the row that
    // then lies under the pointer.
    if (row != SizeList->currentRow()) {
        showing = true;
        ShowRow(SizeList, row);
        showing = false;
    }
    ShowSample();
}

void TZuvFontDialog::SizeChosen() {
    const QListWidgetItem* item = SizeList->currentItem();
    if (showing || item == nullptr) {
        return;
    }
    SizeEdit->setText(item->text()); // SizeTyped takes it
}

void TZuvFontDialog::EffectsChosen() {
    if (showing) {
        return;
    }
    font.StrikeOut = StrikeOutBox->isChecked();
    font.Underline = UnderlineBox->isChecked();
    font.Color = ColorBox->currentData().value<TColor>();
    ShowSample();
}

void TZuvFontDialog::ShowSample() {
    SampleLabel->setFont(FontToQFont(font));
    QPalette palette = SampleLabel->palette();
    palette.setColor(QPalette::WindowText, ColorToQColor(font.Color));
    SampleLabel->setPalette(palette);
}
