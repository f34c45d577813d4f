// zuvconv: converts Japanese text files between SJIS, JIS and EUC with the editor's own
// load and save steps.
#include "cli/Options.h"
#include "codec/DocumentPipeline.h"
#include "platform/DeferredSignals.h"

#include <csignal>
#include <cstdio>
#include <new>
#include <optional>
#include <unistd.h>

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

// The converted document is never freed: the end of the process takes its millions of lines
// back at once, where freeing them one by one is a fifth of the run for 2.5 million lines.
// Held here, it stays reachable, so leak checkers still report every other leak but not this.
TStringList* convertedLines = nullptr;

bool IsStandardStream(const std::string& path) {
    return path == "-";
}

void ReportFailure(const std::string& path, const BryNewlineFilterIOException& e) {
    std::fprintf(stderr, "zuvconv: %s: %s\n", path.c_str(), e.GetErrorMessage().c_str());
}

void ReportOutOfMemory(const std::string& path) {
    std::fprintf(stderr, "zuvconv: %s: out of memory\n", path.c_str());
}

// A line of the input written with 〓 for characters that the output code cannot hold.
void WarnGeta(const ConvertOptions& options, const GetaLine& line) {
    const bool one = line.count == 1;
    std::fprintf(stderr, "zuvconv: %s:%d: %zu %s no %s form, written as 〓\n",
                 options.input.c_str(), line.index + 1, line.count,
                 one ? "character has" : "characters have",
                 BryKanjiFilter::CodeToName(options.to).c_str());
}

// For --strict: warns of every line that would be written with 〓; true when there is one.
bool WouldWriteGeta(BryKanjiFilter& kanjiFilter, const TStringList& lines,
                    const LineOrigins& origins, const ConvertOptions& options) {
    const std::vector<GetaLine> geta = CountGeta(kanjiFilter, lines, options.to, origins);
    for (const GetaLine& line : geta)
        WarnGeta(options, line);
    return !geta.empty();
}

// Lines keep the bytes they were read with only if writeCode is the code read.
LoadedDocument Load(BryNewlineFilter& newlineFilter, BryKanjiFilter& kanjiFilter,
                    const std::string& input, KanjiCode from, KanjiCode writeCode) {
    // A file without line ends reports UNKNOWN, not what an earlier file had.
    newlineFilter.SetNewlineType(NewlineType::UNKNOWN);
    if (IsStandardStream(input))
        return ReadDocumentFrom(newlineFilter, kanjiFilter, STDIN_FILENO, from, writeCode);
    return ReadDocument(newlineFilter, kanjiFilter, input, from, writeCode);
}

int Convert(const ConvertOptions& options) {
    BryNewlineFilter newlineFilter;
    BryKanjiFilter kanjiFilter;
    LoadedDocument document;
    try {
        document = Load(newlineFilter, kanjiFilter, options.input, options.from, options.to);
    } catch (const BryNewlineFilterIOException& e) {
        ReportFailure(options.input, e);
        return ExitFailure;
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory(options.input);
        return ExitFailure;
    }
    convertedLines = document.lines.release();
    const NewlineType newline = options.newline.value_or(document.newlineType);
    if (options.strict && WouldWriteGeta(kanjiFilter, *convertedLines, document.origins, options))
        return ExitFailure;
    const GetaReport warn = [&options](const GetaLine& line) { WarnGeta(options, line); };
    // A signal stops the write to a file, which removes what it made; then the signal ends us.
    std::optional<DeferredSignals> signals;
    if (!IsStandardStream(options.output))
        signals.emplace();
    try {
        if (IsStandardStream(options.output))
            WriteDocumentTo(newlineFilter, kanjiFilter, STDOUT_FILENO, *convertedLines, options.to,
                            newline, document.origins, warn);
        else
            WriteDocument(newlineFilter, kanjiFilter, options.output, *convertedLines, options.to,
                          newline, document.origins, warn);
    } catch (const BryNewlineFilterIOException& e) {
        DeferredSignals::RaisePending();
        ReportFailure(options.output, e);
        return ExitFailure;
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory(options.output);
        return ExitFailure;
    }
    DeferredSignals::RaisePending();
    return 0;
}

int Guess(const std::vector<std::string>& inputs) {
    BryNewlineFilter newlineFilter;
    BryKanjiFilter kanjiFilter;
    int status = 0;
    for (const std::string& input : inputs) {
        try {
            // Nothing is written: no code is the code read, so no line's bytes are kept.
            const LoadedDocument document =
                Load(newlineFilter, kanjiFilter, input, KanjiCode::UNKNOWN, KanjiCode::UNKNOWN);
            std::printf("%s: %s %s\n", input.c_str(),
                        BryKanjiFilter::CodeToName(document.detectedCode).c_str(),
                        BryNewlineFilter::TypeToName(document.newlineType).c_str());
        } catch (const BryNewlineFilterIOException& e) {
            ReportFailure(input, e);
            status = ExitFailure;
        } catch (const std::bad_alloc&) {
            ReportOutOfMemory(input);
            status = ExitFailure;
        }
    }
    return std::fflush(stdout) == 0 ? status : ExitFailure;
}

} // namespace

int main(int argc, char** argv) {
    std::signal(SIGXFSZ, SIG_IGN); // a file-size limit fails the write with EFBIG instead
    Command command;
    try {
        command = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& e) {
        std::fprintf(stderr, "zuvconv: %s\n%s", e.reason.c_str(), Usage);
        return ExitUsage;
    }
    switch (command.kind) {
    case Command::Kind::Help:
        std::fputs(Usage, stdout);
        std::fputs(Help, stdout);
        return std::fflush(stdout) == 0 ? 0 : ExitFailure;
    case Command::Kind::Guess:
        return Guess(command.guessInputs);
    case Command::Kind::Convert:
        break;
    }
    return Convert(command.convert);
}
