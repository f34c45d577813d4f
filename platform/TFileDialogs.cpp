/*
 * Builds Qt's non-native file dialog with Japanese titles and a single catch-all filter. Its file
 * model is wrapped in a proxy that writes sizes and dates in the default locale.
 * TFileDialog::Execute creates a new dialog each time and preselects the last name. When the user
 * accepts, it stores the first selected path as bytes. In open mode, accept first asks before
 * returning a name that does not exist.
 */
#include "platform/TFileDialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

namespace {

// Qt's file model writes sizes and dates in the system's locale ("1,006
// bytes", "12 Dec 2026"); the program's texts are Japanese whatever that is,
// so those two columns are written in the default locale (TApplication).
class LocalDetailsModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        // files is null when the source model is not a QFileSystemModel. In that case, as for any
        // role other than display, the data passes through unchanged.
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || files == nullptr || !index.isValid()) {
            return QIdentityProxyModel::data(index, role);
        }
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        // The column numbers follow QFileSystemModel's order: name 0, size 1, type 2, date
        // modified 3.
        case kSizeColumn:
            // Folders show an empty size cell.
            return files->isDir(source) ? QString()
                                        : QLocale().formattedDataSize(files->size(source));
        case kDateColumn:
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }

private:
    static constexpr int kSizeColumn = 1;
    static constexpr int kDateColumn = 3;
};

class FileDialog : public QFileDialog {
public:
    FileDialog(QWidget* parent, AcceptMode mode) : QFileDialog(parent) {
        setOption(DontUseNativeDialog);
        // The save dialog does not confirm overwriting an existing file.
        setOption(DontConfirmOverwrite);
        setAcceptMode(mode);
        setFileMode(AnyFile);
        // Shown as its name only; "*" is every file here, where "*.*" would
        // miss the names without a dot.
        setOption(HideNameFilterDetails);
        setNameFilter(QStringLiteral("すべてのファイル (*)"));
        setWindowTitle(mode == AcceptOpen ? QStringLiteral("開く")
                                          : QStringLiteral("名前を付けて保存"));
        // The dialog owns the proxy through its parent.
        setProxyModel(new LocalDetailsModel(this));
        WidenDetailColumns();
    }

protected:
    void accept() override {
        if (acceptMode() == AcceptOpen && !ConfirmMissingFile()) {
            return;
        }
        QFileDialog::accept();
    }

private:
    // Qt's default widths cut the Japanese type names and dates short.
    void WidenDetailColumns() {
        // findChild returns null when the dialog has no header. In that case Qt's widths stay as
        // they are.
        auto* header = findChild<QHeaderView*>();
        if (header == nullptr) {
            return;
        }
        const QFontMetrics metrics = header->fontMetrics();
        const int padding = metrics.horizontalAdvance(QStringLiteral("MM"));
        // Indexed by column. Column 0 is sized to 24 M widths instead, so its empty entry is never
        // measured, and columns 1 to 3 each get their sample's width plus two M widths of padding.
        const QString widest[] = {QString(), QStringLiteral("1,023.99 KiB"),
                                  QStringLiteral("C++ ソースコード"),
                                  QStringLiteral("2000/00/00 00:00")};
        header->resizeSection(0, metrics.horizontalAdvance(QString(24, u'M')));
        for (int column = 1; column < 4 && column < header->count(); ++column) {
            header->resizeSection(column, metrics.horizontalAdvance(widest[column]) + padding);
        }
        // The dialog is only ever enlarged, to at least 760 by 440 pixels.
        resize(std::max(width(), 760), std::max(height(), 440));
    }

    // A name that does not exist is returned only when the user agrees.
    bool ConfirmMissingFile() {
        const QStringList files = selectedFiles();
        // An empty selection, or a first file that exists, is accepted without asking.
        if (files.isEmpty() || QFileInfo::exists(files.first())) {
            return true;
        }
        QMessageBox question(QMessageBox::Question, windowTitle(),
                             files.first() + QStringLiteral("\nこのファイルは存在しません。\n"
                                                            "ファイルを作成しますか?"),
                             QMessageBox::NoButton, this);
        const QPushButton* yes = question.addButton(QStringLiteral("はい"), QMessageBox::YesRole);
        question.addButton(QStringLiteral("いいえ"), QMessageBox::NoRole);
        question.exec();
        // Any answer other than Yes, including closing the box, counts as refusal and keeps the
        // dialog open.
        return question.clickedButton() == static_cast<const QAbstractButton*>(yes);
    }
};

} // namespace

bool TFileDialog::Execute() {
    FileDialog dialog(QApplication::activeWindow(), mode);
    if (!fileName.empty()) {
        dialog.selectFile(QFile::decodeName(QByteArray::fromStdString(fileName)));
    }
    // A rejected or empty dialog leaves fileName as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    fileName = QFile::encodeName(dialog.selectedFiles().first()).toStdString();
    return true;
}
