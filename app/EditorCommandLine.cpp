/*
 * Turns zuvedit's arguments into a request to edit files, show help or show the version, with
 * kEditorUsage as the help text.
 */
#include "app/EditorCommandLine.h"

const char* const kEditorUsage =
    "usage: zuvedit [FILE]\n"
    "       zuvedit --help | --version\n"
    "\n"
    "Opens FILE, or a new document, in ZuvEdit, the editor of Japanese plain text in\n"
    "Shift_JIS, ISO-2022-JP, EUC-JP and UTF-8; the code of FILE is detected. A FILE named\n"
    "like an option is opened as 'zuvedit -- FILE' or 'zuvedit ./FILE'.\n";

EditorCommandLine ParseEditorCommandLine(const std::vector<std::string>& args) {
    using Kind = EditorCommandLine::Kind;
    EditorCommandLine command;
    // Cleared by the first "--": after it, every argument, "--help" or a second "--" included,
    // names a file, so {"--", "--help"} gives Edit with files {"--help"}.
    bool options = true;
    for (const std::string& arg : args) {
        if (options && (arg == "--help" || arg == "--version")) {
            return {arg == "--help" ? Kind::Help : Kind::Version, {}};
        }
        if (options && arg == "--") {
            options = false;
        } else {
            command.files.push_back(arg);
        }
    }
    return command;
}
