/*
 * Parses zuvconv's arguments into a Command. ParseCommandLine walks them once through ArgReader,
 * filling ConvertOptions and BatchOptions and noting which kinds of option appeared. It then picks
 * the kind: Help or Version at once, Guess, Batch for --in-place, or a single Convert. Last it
 * checks the combinations. Every bad argument ends in a UsageError with a reason, and kUsage and
 * kHelp hold the text printed for usage and help.
 */
#include "cli/Options.h"

#include "platform/AnsiString.h"

const char* const kUsage =
    "usage: zuvconv [--from auto|sjis|jis|euc|utf8] [--to sjis|jis|euc|utf8]\n"
    "               [--newline keep|crlf|lf|cr] [--bom] [--strict] [--force] [-o OUTPUT]\n"
    "               [INPUT]\n"
    "       zuvconv --in-place [-r] [--dry-run] [--keep-mtime] [-j N] [--from ...]\n"
    "               [--to ...] [--newline ...] [--bom] [--strict] [--force] FILE...\n"
    "       zuvconv --guess INPUT...\n"
    "       zuvconv --help | --version\n";

// Begins with a blank line because it is printed right after kUsage.
const char* const kHelp =
    "\n"
    "Converts INPUT (default: standard input) as ZuvEdit reads and saves it, to OUTPUT\n"
    "(default: standard output).\n"
    "\n"
    "  --from CODE     code of the input; auto (the default) detects it\n"
    "  --to CODE       code of the output; sjis by default (utf8 may be written utf-8)\n"
    "  --newline TYPE  line end written after every line; keep (the default) writes the\n"
    "                  type read\n"
    "  --bom           start output in UTF-8 with the byte order mark; without it none is\n"
    "                  written (one read is never text)\n"
    "  --strict        write nothing and exit 1 when a character would be written as 〓\n"
    "  --force         convert a file that is not text (it has NUL or the control bytes of\n"
    "                  a binary format) or is UTF-16, which are otherwise refused, and with\n"
    "                  --in-place one with bytes not valid in the code it is read in\n"
    "  -o OUTPUT       write to the file OUTPUT, replaced in one step\n"
    "  --in-place      convert each FILE into its own place, replaced in one step as by -o;\n"
    "                  a file whose bytes would not change is not rewritten\n"
    "  --dry-run       with --in-place: change nothing, print for each FILE its code, line\n"
    "                  end, whether it would change and how many 〓 it would get\n"
    "  --keep-mtime    with --in-place: a rewritten FILE keeps its modification time\n"
    "  -j N            with --in-place: convert N files at once (default: the number of cores)\n"
    "  -r, --recursive with --in-place: a FILE that is a folder stands for the regular files of\n"
    "                  its tree, taken in name order; a link to a folder in it is not followed\n"
    "  --guess         print the detected code and line end of each INPUT\n"
    "\n"
    "Converted to the code it was read in, every line keeps the bytes it was read with.\n"
    "A character that the output code cannot hold (a JIS X 0212 character into SJIS or JIS,\n"
    "an IBM extension or user-defined character into EUC or JIS, a character of UTF-8 that\n"
    "Shift_JIS has no code for, into EUC one that JIS X 0212 has not either, an invalid\n"
    "byte) is written as the geta mark 〓, and each line with one is reported on standard\n"
    "error, bytes that start no character of the input code first:\n"
    "  zuvconv: INPUT:LINE: N bytes are not valid CODE, written as 〓\n"
    "  zuvconv: INPUT:LINE: N characters have no CODE form, written as 〓\n"
    "The exit status stays 0 unless --strict is given.\n"
    "\n"
    "With --in-place a FILE that cannot be read or written, or that --strict refuses, is\n"
    "reported as 'zuvconv: FILE: REASON' and the others go on; the exit status is 1 if any\n"
    "failed. At the end standard error gets how many files were converted, unchanged and\n"
    "failed and how many 〓 were written. SIGINT, SIGTERM or SIGHUP undo the file in hand;\n"
    "every other FILE is converted completely or untouched, and the summary names those done.\n"
    "A FILE with bytes not valid in the code it is read in (a wrong --from) is left as it\n"
    "is unless --force is given, reported as 'zuvconv: FILE: N bytes are not valid CODE,\n"
    "left as it is' and counted as skipped.\n"
    "\n"
    "--from auto reads a file as UTF-8 when it starts with the byte order mark; otherwise the\n"
    "first line that shows a code gives a first opinion, which the text that follows (64 KB\n"
    "from its first byte beyond ASCII) can overturn: a code the bytes are not\n"
    "well-formed in loses to one they are, valid UTF-8 is UTF-8, and SJIS and EUC are told\n"
    "apart by which reads as Japanese. A file that is not text, or is UTF-16, is refused:\n"
    "  zuvconv: INPUT: not a text file (NUL at byte N)\n"
    "with exit status 1 (--in-place leaves it as it is and counts it as skipped) unless\n"
    "--force is given. --guess prints BINARY or UTF-16LE/UTF-16BE for such a file.\n";

namespace {

// UNKNOWN is also what --from uses for detection, so only --from passes allowAuto, and "auto"
// matches in any letter case.
KanjiCode ParseCode(const std::string& name, bool allowAuto) {
    if (allowAuto && AnsiUpperCase(name) == "AUTO") {
        return KanjiCode::UNKNOWN;
    }
    const KanjiCode code = KanjiCodeNamed(name);
    // A name KanjiCodeNamed does not know comes back as UNKNOWN, which here is an error rather
    // than detection.
    if (code == KanjiCode::UNKNOWN) {
        throw UsageError{"unknown kanji code '" + name + "'"};
    }
    return code;
}

std::optional<NewlineType> ParseNewline(const std::string& name) {
    const std::string upper = AnsiUpperCase(name);
    // keep maps to no value, which the conversion reads as the line end type the input ended with.
    if (upper == "KEEP") {
        return std::nullopt;
    }
    for (const NewlineTypeName& entry : kNewlineTypeNames) {
        // The name is upper-cased before it is compared with each entry's shortName.
        if (upper == entry.shortName) {
            return entry.value;
        }
    }
    throw UsageError{"unknown newline type '" + name + "'"};
}

// Upper bound for -j, which also keeps the digit loop below from overflowing.
constexpr unsigned kMaxJobs = 1024;

unsigned ParseJobs(const std::string& value) {
    unsigned jobs = 0;
    for (const char c : value) {
        // Checking the bound before each multiply keeps jobs at most 1024*10+9 = 10249; e.g.
        // "99999" reaches 9999, the next digit resets it to 0, and the error follows.
        if (c < '0' || c > '9' || jobs > kMaxJobs) {
            jobs = 0;
            break;
        }
        jobs = jobs * 10 + static_cast<unsigned>(c - '0');
    }
    // Catches an empty value, 0, any non-digit, and values such as "2000" that pass the loop yet
    // exceed 1024.
    if (jobs == 0 || jobs > kMaxJobs) {
        throw UsageError{"-j needs a number of files from 1 to " + std::to_string(kMaxJobs)};
    }
    return jobs;
}

bool IsOption(const std::string& arg) {
    // A lone "-" is not an option, so it falls through as an input naming standard input.
    return arg.size() > 1 && arg[0] == '-';
}

// Walks the argument list once; it refers to the caller's vector, which must outlive it.
class ArgReader {
public:
    explicit ArgReader(const std::vector<std::string>& given) : args(given) {}
    bool Done() const { return next == args.size(); }
    const std::string& Next() { return args[next++]; }
    // Takes the next argument whatever it looks like, so "-o -" sets the output to "-" and "--from
    // --to" fails as an unknown code.
    const std::string& ValueOf(const std::string& option) {
        if (Done()) {
            throw UsageError{"option '" + option + "' needs an argument"};
        }
        return Next();
    }

private:
    const std::vector<std::string>& args;
    std::size_t next = 0;
};

// What the batch options ask of the rest of the command line.
void CheckBatch(const Command& command, bool inPlace, bool batchOption,
                const std::vector<std::string>& inputs) {
    if (!inPlace) {
        if (batchOption) {
            throw UsageError{"--dry-run, --keep-mtime, -j and -r go with --in-place"};
        }
        return;
    }
    // "-" is the default, so -o is refused unless it was given as "-".
    if (command.convert.output != "-") {
        throw UsageError{"--in-place writes each FILE in its own place: no -o"};
    }
    if (inputs.empty()) {
        throw UsageError{"--in-place needs at least one FILE"};
    }
    // Even after --, "-" is refused, as there is no file to write back.
    for (const std::string& input : inputs) {
        if (input == "-") {
            throw UsageError{"--in-place cannot write standard input back"};
        }
    }
}

} // namespace

Command ParseCommandLine(const std::vector<std::string>& args) {
    Command command;
    ConvertOptions& convert = command.convert;
    std::vector<std::string> inputs;
    // Set by every option that --guess refuses, including --in-place and the batch options.
    bool converting = false; // a conversion option was given
    bool guessing = false;
    bool inPlace = false;
    bool batchOption = false; // an option that only a batch takes
    for (ArgReader reader(args); !reader.Done();) {
        const std::string& arg = reader.Next();
        // --help and --version return at once, so arguments after them go unchecked, while an
        // error in an earlier argument has already thrown.
        if (arg == "--help") {
            command.kind = Command::Kind::Help;
            return command;
        }
        if (arg == "--version") {
            command.kind = Command::Kind::Version;
            return command;
        }
        if (arg == "--guess") {
            guessing = true;
        } else if (arg == "--from") {
            convert.from = ParseCode(reader.ValueOf(arg), true);
            converting = true;
        } else if (arg == "--to") {
            convert.to = ParseCode(reader.ValueOf(arg), false);
            converting = true;
        } else if (arg == "--newline") {
            convert.newline = ParseNewline(reader.ValueOf(arg));
            converting = true;
        } else if (arg == "--bom") {
            convert.byteOrderMark = true;
            converting = true;
        } else if (arg == "--strict") {
            convert.strict = true;
            converting = true;
        } else if (arg == "--force") {
            convert.force = true;
            converting = true;
        } else if (arg == "-o") {
            convert.output = reader.ValueOf(arg);
            converting = true;
        } else if (arg == "--in-place") {
            // --in-place is itself a conversion option, so --guess refuses it too.
            inPlace = converting = true;
        } else if (arg == "--dry-run") {
            command.batch.dryRun = batchOption = converting = true;
        } else if (arg == "--keep-mtime") {
            command.batch.keepMtime = batchOption = converting = true;
        } else if (arg == "-r" || arg == "--recursive") {
            command.batch.recursive = batchOption = converting = true;
        } else if (arg == "-j" || (arg.starts_with("-j") && arg.size() > 2)) {
            command.batch.jobs = ParseJobs(arg == "-j" ? reader.ValueOf(arg) : arg.substr(2));
            batchOption = converting = true;
        } else if (arg == "--") {
            while (!reader.Done()) {
                inputs.push_back(reader.Next());
            }
        } else if (IsOption(arg)) {
            throw UsageError{"unknown option '" + arg + "'"};
        } else {
            inputs.push_back(arg);
        }
    }
    // Guess is settled before CheckBatch, and --guess with --in-place has already failed here
    // because --in-place sets converting.
    if (guessing) {
        if (converting) {
            throw UsageError{"--guess takes no conversion options"};
        }
        if (inputs.empty()) {
            throw UsageError{"--guess needs at least one INPUT"};
        }
        command.kind = Command::Kind::Guess;
        command.guessInputs = std::move(inputs);
        return command;
    }
    CheckBatch(command, inPlace, batchOption, inputs);
    if (inPlace) {
        command.kind = Command::Kind::Batch;
        command.batch.inputs = std::move(inputs);
        return command;
    }
    // A single conversion takes one stream; with no input, input stays "-", standard input.
    if (inputs.size() > 1) {
        throw UsageError{"only one INPUT can be converted at a time"};
    }
    if (!inputs.empty()) {
        convert.input = inputs.front();
    }
    return command;
}
