// zuvedit [FILE]: the editor, opening FILE when one is given.
#include "app/EditorCommandLine.h"
#include "app/ProductNames.h"
#include "app/ZuvEditor.h"
#include "platform/TApplication.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The arguments after the program name, as bytes.
std::vector<std::string> Arguments(int argc, char** argv) {
    return {argv + 1, argv + argc};
}

TStringList FileList(const std::vector<std::string>& files) {
    TStringList list;
    for (const std::string& file : files) {
        list.Add(file);
    }
    return list;
}

int Answer(EditorCommandLine::Kind question) {
    std::fputs(question == EditorCommandLine::Kind::Help ? kEditorUsage
                                                         : "zuvedit " ZUV_VERSION "\n",
               stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    // Answered before Qt starts: no window, and no display needed.
    const EditorCommandLine asked = ParseEditorCommandLine(Arguments(argc, argv));
    if (asked.kind != EditorCommandLine::Kind::Edit) {
        return Answer(asked.kind);
    }
    SetProgramIdentity(ProductIdentity());
    std::signal(SIGXFSZ, SIG_IGN); // a file-size limit fails the save with EFBIG instead
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("zuvedit"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/zuvedit/zuvedit.png")));
    Application->Initialize();
    try {
        // Qt has taken its own options out of argv; "--" stays for us to drop.
        const EditorCommandLine command = ParseEditorCommandLine(Arguments(argc, argv));
        const auto editor = std::make_unique<ZuvEditor>(FileList(command.files));
        Application->Run();
    } catch (const Exception& exception) {
        Application->ShowException(exception);
    }
    return 0;
}
