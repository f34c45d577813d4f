// zuvconv: converts Japanese text files between SJIS, JIS, EUC and UTF-8 with the editor's own
// load and save steps.
#include "app/ProductNames.h"
#include "cli/BatchConverter.h"
#include "cli/Console.h"
#include "cli/InputCheck.h"
#include "cli/Messages.h"
#include "cli/Options.h"
#include "cli/TreeWalk.h"
#include "codec/DocumentConverter.h"
#include "platform/DeferredSignals.h"
#include "platform/FileDescriptor.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <optional>
#include <unistd.h>

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// The name "-" stands for standard input when it is the input and for standard output when it is
// the output; Input, Write and Convert all test for it.
bool IsStandardStream(const std::string& path) {
    return path == "-";
}

void ReportOutOfMemory(const std::string& path) {
    ReportFailure(path, "out of memory");
}

void WarnGeta(const ConvertOptions& options, KanjiCode from, const GetaLine& line) {
    ::WarnGeta(options.input, from, options.to, line);
}

// The input named on the command line, open for reading, or standard input.
class Input {
public:
    // For "-" nothing is opened and the error stays 0, so Fd falls back to standard input. For a
    // path, errno is read in the next initializer, right after the open and before any other call
    // can change it.
    explicit Input(const std::string& path)
        : file(IsStandardStream(path) ? -1 : sys::Open(path.c_str(), O_RDONLY)),
          error(IsStandardStream(path) || file.IsOpen() ? 0 : errno) {}

    int Fd() const { return file.IsOpen() ? file.Get() : STDIN_FILENO; }
    // The errno of a failed open, or 0.
    int Error() const { return error; }

private:
    // Declared before error on purpose: members are set in declaration order, so the open runs
    // before error reads errno.
    FileDescriptor file;
    int error;
};

// What the conversion reads and writes, settled before anything is written.
struct Plan {
    KanjiCode from;
    NewlineType newline;
};

// For --strict: warns of every line that would be written with 〓; true when there is one.
bool WouldWriteGeta(DocumentConverter& converter, const ConvertOptions& options, KanjiCode from) {
    // CountGeta calls back once for each line that would hold a 〓, so every such line is warned of
    // before the answer is given. One such line is enough to make it true.
    bool found = false;
    converter.CountGeta(from, options.to, [&](const GetaLine& line) {
        WarnGeta(options, from, line);
        found = true;
    });
    return found;
}

// The code is detected unless one was stated. The newline is the one asked for, or else the kind
// of the input's last line end, so an unchanged file keeps its endings.
Plan Prepare(DocumentConverter& converter, const ConvertOptions& options) {
    return {DetectedOrStated(converter, options.from),
            options.newline ? *options.newline : converter.LastLineEnd()};
}

void Write(DocumentConverter& converter, const ConvertOptions& options, const Plan& plan) {
    BryNewlineFilter output;
    output.SetNewlineType(plan.newline);
    if (IsStandardStream(options.output)) {
        output.AttachForWrite(STDOUT_FILENO);
    } else {
        output.OpenForWrite(options.output);
    }
    converter.Convert(
        plan.from, options.to, output,
        [&options, &plan](const GetaLine& line) { WarnGeta(options, plan.from, line); },
        options.byteOrderMark);
    output.Close();
}

int Convert(const ConvertOptions& options) {
    const Input input(options.input);
    if (input.Error() != 0) {
        ReportFailure(options.input, std::strerror(input.Error()));
        return kExitFailure;
    }
    // Every check that can refuse the input runs before the output is opened. A refused or failing
    // input therefore never creates or truncates the output file.
    DocumentConverter converter(input.Fd());
    Plan plan{};
    try {
        plan = Prepare(converter, options);
        const std::optional<std::string> notText = NotTextReason(converter);
        if (notText && !options.force) {
            ReportFailure(options.input, *notText);
            return kExitFailure;
        }
        if (options.strict && WouldWriteGeta(converter, options, plan.from)) {
            return kExitFailure;
        }
    } catch (const BryNewlineFilterIOException& e) {
        ReportFailure(options.input, e.GetErrorMessage());
        return kExitFailure;
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory(options.input);
        return kExitFailure;
    }
    // A signal stops the write to a file, which removes what it made; then the signal ends us.
    std::optional<DeferredSignals> signals;
    // Standard output is left without deferred signals: there is no file for the write to remove,
    // so a signal may end the process at once.
    if (!IsStandardStream(options.output)) {
        signals.emplace();
    }
    try {
        Write(converter, options, plan);
    } catch (const DocumentInputError& e) {
        // By the time the write throws, it has cleaned up after itself. A signal held back during
        // it is delivered here, before the failure is reported.
        DeferredSignals::RaisePending();
        ReportFailure(options.input, e.GetErrorMessage());
        return kExitFailure;
    } catch (const BryNewlineFilterIOException& e) {
        DeferredSignals::RaisePending();
        ReportFailure(options.output, e.GetErrorMessage());
        return kExitFailure;
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory(options.output);
        return kExitFailure;
    }
    DeferredSignals::RaisePending();
    return 0;
}

// The code detected and the last line end, without converting; BINARY for a file that is no
// text, and UTF-16 with its byte order.
void PrintGuess(const std::string& path) {
    const Input input(path);
    if (input.Error() != 0) {
        // The open error is thrown in the same form as a read error, so Guess reports both through
        // one handler.
        throw BryNewlineFilterIOException(input.Error(), std::strerror(input.Error()));
    }
    DocumentConverter converter(input.Fd());
    const KanjiCode code = converter.DetectCode();
    // A UTF-16 file is named with its byte order only, for example "a.txt: UTF-16LE"; no code or
    // line end follows.
    if (converter.Utf16() != Utf16Order::None) {
        std::printf("%s: UTF-16%s\n", path.c_str(),
                    converter.Utf16() == Utf16Order::LittleEndian ? "LE" : "BE");
        return;
    }
    if (converter.Binary()) {
        std::printf("%s: BINARY\n", path.c_str());
        return;
    }
    const NewlineType newline = converter.LastLineEnd();
    std::printf("%s: %s %s\n", path.c_str(), BryKanjiFilter::CodeToName(code).c_str(),
                BryNewlineFilter::TypeToName(newline).c_str());
}

int Guess(const std::vector<std::string>& inputs) {
    int status = 0;
    // A failing input is reported and the loop goes on to the next one. The status becomes 1 if
    // any input failed.
    for (const std::string& input : inputs) {
        try {
            PrintGuess(input);
        } catch (const BryNewlineFilterIOException& e) {
            ReportFailure(input, e.GetErrorMessage());
            status = kExitFailure;
        } catch (const std::bad_alloc&) {
            ReportOutOfMemory(input);
            status = kExitFailure;
        }
    }
    // Flushing is checked so that a failed write of the guesses to standard output also gives
    // status 1, even when every input was read.
    return std::fflush(stdout) == 0 ? status : kExitFailure;
}

} // namespace

int main(int argc, char** argv) {
    SetProgramIdentity(ProductIdentity());
    Console::BufferUnlessTerminal();
    std::signal(SIGXFSZ, SIG_IGN); // a file-size limit fails the write with EFBIG instead
    Command command;
    try {
        // argv[0] is left out. A UsageError prints its reason and the usage text to standard error
        // and exits with 2.
        command = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& e) {
        std::fprintf(stderr, "zuvconv: %s\n%s", e.reason.c_str(), kUsage);
        return kExitUsage;
    }
    switch (command.kind) {
    case Command::Kind::Help:
        std::fputs(kUsage, stdout);
        std::fputs(kHelp, stdout);
        // Help and version likewise fail with 1 when standard output cannot take the text.
        return std::fflush(stdout) == 0 ? 0 : kExitFailure;
    case Command::Kind::Version:
        std::fputs("zuvconv " ZUV_VERSION "\n", stdout);
        return std::fflush(stdout) == 0 ? 0 : kExitFailure;
    case Command::Kind::Guess:
        return Guess(command.guessInputs);
    case Command::Kind::Batch:
        // With -r, each folder among the inputs is replaced by the files of its tree before the
        // batch sees the list. Folders that cannot be read are recorded in the batch options.
        if (command.batch.recursive) {
            TreeWalk::Expand(command.batch);
        }
        return BatchConverter(command.convert, command.batch).Run();
    // Only a single conversion leaves the switch; every other kind returns inside it.
    case Command::Kind::Convert:
        break;
    }
    return Convert(command.convert);
}
