/*
 * Holds the single application object and its published pointer, sets Qt up to use Japanese, and
 * keeps track of the forms. Forms are held as QPointers, so a form deleted elsewhere turns null.
 * The first form added becomes the main form, and closing it ends Run's event loop. After that,
 * the forms still alive are deleted.
 */
#include "platform/TApplication.h"

#include "platform/ProgramIdentity.h"
#include "platform/TFont.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

#include <algorithm>

namespace {

TApplication applicationObject;

// Texts of Qt's dialogs that its Japanese translation (Qt 6.4) lacks.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    // Nothing is ever loaded into this translator, so without this override it would report itself
    // empty.
    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override {
        struct Text {
            const char* context;
            const char* source;
            const char* japanese;
        };
        static constexpr Text kTexts[] = {
            // The file dialog's type column.
            {"QAbstractFileIconProvider", "Folder", "フォルダー"},
            {"QAbstractFileIconProvider", "Drive", "ドライブ"},
            {"QAbstractFileIconProvider", "Unknown", "不明"},
            // Renaming a file in the file dialog to a name that cannot be used.
            {"QFileSystemModel",
             "<b>The name \"%1\" cannot be used.</b><p>Try using another name, with fewer "
             "characters or no punctuation marks.",
             "<b>\"%1\" "
             "という名前は使えません。</b><p>文字を減らすか、記号を使わない名前にしてください。"},
        };
        // Linear search by context and source text. The null QString returned on a miss tells Qt
        // to ask the next translator.
        for (const Text& text : kTexts) {
            if (qstrcmp(context, text.context) == 0 && qstrcmp(sourceText, text.source) == 0) {
                return QString::fromUtf8(text.japanese);
            }
        }
        return {};
    }
};

} // namespace

TApplication* Application = &applicationObject;

void TApplication::Initialize() {
    // Only the main form ends the run, not the last window closed.
    QApplication::setQuitOnLastWindowClosed(false);
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    LoadQtTranslation();
    RegisterFontSubstitutes();
}

// Without the translation file Qt's dialogs stay usable, in English.
void TApplication::LoadQtTranslation() {
    // Once the translation is in place, further calls do nothing.
    if (!qtTranslation.isNull()) {
        return;
    }
    QObject* application = QCoreApplication::instance();
    // Parented to the application, so Qt deletes it along with the application. A failed load
    // deletes it at once and leaves qtTranslation null.
    auto* translator = new QTranslator(application);
    if (!translator->load(QStringLiteral("qtbase_ja"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    // Installed last, so asked first.
    QCoreApplication::installTranslator(new MissingQtTexts(application));
    // Set only after a successful load, so QtTranslationLoaded reports on Qt's catalogue and not
    // on MissingQtTexts.
    qtTranslation = translator;
}

void TApplication::AddForm(QWidget* form) {
    // Entries for forms already deleted are dropped first. If the main form has been deleted, the
    // next form added becomes the main form.
    std::erase_if(forms, [](const QPointer<QWidget>& f) { return f.isNull(); });
    forms.emplace_back(form);
    if (mainForm.isNull()) {
        mainForm = form;
    }
}

void TApplication::Run() {
    // running is true only while exec runs, so FormClosed ignores closes that happen while
    // DestroyForms tears the forms down.
    running = true;
    QApplication::exec();
    running = false;
    DestroyForms();
}

void TApplication::DestroyForms() {
    for (const QPointer<QWidget>& form : forms) {
        // A form deleted elsewhere has null data here, and deleting null does nothing.
        delete form.data();
    }
    forms.clear();
}

void TApplication::ShowException(const Exception& exception) {
    QMessageBox::critical(QApplication::activeWindow(), QString::fromStdString(Program().caption),
                          QString::fromUtf8(exception.Message().data(),
                                            static_cast<qsizetype>(exception.Message().size())));
}

void TApplication::FormClosed(const QWidget* form) {
    if (running && form == mainForm) {
        QApplication::exit(0);
    }
}
