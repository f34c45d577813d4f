/*
 * Converts one file into its own place. Run opens and checks the file. Convert takes or detects
 * its code, refuses non-text, and streams the conversion through a newline filter into a
 * ReplacementOnChange. Run then maps exceptions and --strict refusals into the FileOutcome.
 * Failures are reported on standard error unless a deferred signal is pending. The replacement is
 * handed back only when the bytes change and writing is on.
 */
#include "cli/InPlaceConversion.h"

#include "cli/InputCheck.h"
#include "cli/Messages.h"
#include "cli/ReplacementOnChange.h"
#include "codec/DocumentConverter.h"
#include "platform/DeferredSignals.h"
#include "platform/FileDescriptor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>

namespace {

FileOutcome Failed(const std::string& path, const std::string& reason) {
    FileOutcome outcome;
    // With a deferred signal pending, the failure counts as Interrupted and is not reported;
    // otherwise the default state, Failed, is kept.
    if (DeferredSignals::Pending()) {
        outcome.state = FileOutcome::State::Interrupted;
    } else {
        ReportFailure(path, reason);
    }
    return outcome;
}

std::string StrictRefusal(std::size_t geta) {
    // E.g. 1 gives "not converted: 1 character would be written as 〓", and 3 gives "3 characters
    // would be".
    return "not converted: " + std::to_string(geta) +
           (geta == 1 ? " character would be" : " characters would be") + " written as 〓";
}

} // namespace

InPlaceConversion::InPlaceConversion(const ConvertOptions& convert, bool dry)
    : options(convert), dryRun(dry) {}

FileOutcome InPlaceConversion::Run(const std::string& path, bool staleTempsRemoved) const {
    const FileDescriptor file(sys::Open(path.c_str(), O_RDONLY));
    struct stat st {};
    // errno from whichever of open or fstat failed names the reason.
    if (!file.IsOpen() || sys::Fstat(file.Get(), &st) != 0) {
        return Failed(path, std::strerror(errno));
    }
    if (S_ISDIR(st.st_mode)) {
        return Failed(path, std::strerror(EISDIR));
    }
    if (!S_ISREG(st.st_mode)) {
        return Failed(path, "not a regular file");
    }
    FileOutcome outcome;
    try {
        Convert(file.Get(), st.st_size, path, staleTempsRemoved, outcome);
    } catch (const BryNewlineFilterIOException& e) {
        return Failed(path, e.GetErrorMessage());
    } catch (const FileWriteError& e) {
        return Failed(path, e.what());
    } catch (const std::bad_alloc&) {
        return Failed(path, "out of memory");
    }
    // The whole file was converted first, so geta holds its full count; a dry run reports nothing
    // here but still ends Failed.
    if (options.strict && outcome.geta > 0) {
        outcome.replacement.reset(); // drops what was written
        if (!dryRun) {
            ReportFailure(path, StrictRefusal(outcome.geta));
        }
        outcome.state = FileOutcome::State::Failed;
    }
    return outcome;
}

// The converted content goes to a replacement only from its first changed byte on.
void InPlaceConversion::Convert(int fd, off_t size, const std::string& path, bool staleTempsRemoved,
                                FileOutcome& outcome) const {
    DocumentConverter converter(fd);
    outcome.code = DetectedOrStated(converter, options.from);
    outcome.newline = converter.LastLineEnd();
    // Refused before any sink exists, so nothing is compared or written.
    if (const std::optional<std::string> notText = NotTextReason(converter);
        notText && !options.force) {
        outcome.notText = *notText;
        outcome.state = FileOutcome::State::NotText;
        return;
    }
    // With writing off in a dry run, the sink only tells whether bytes would change; stale temps
    // are removed here only when the caller has not done so.
    ReplacementOnChange sink(fd, size, path, !dryRun, !staleTempsRemoved);
    BryNewlineFilter output;
    output.SetNewlineType(options.newline ? *options.newline : outcome.newline);
    output.AttachForWrite([&sink](std::string_view block) { sink.Take(block); });
    // Bytes not valid in the code read mean a wrong --from or a misread file: it is left as
    // it is, and from the first of them on no line is told as written. --strict refuses it
    // for its 〓 instead.
    const bool leavesBadBytes = !options.force && !options.strict;
    std::size_t bad = 0;
    converter.Convert(
        outcome.code, options.to, output,
        [&](const GetaLine& line) {
            outcome.geta += line.count;
            bad += line.bad;
            // bad accumulates across lines, so lines before the first bad byte are still warned
            // about, but none from it on.
            if (!dryRun && !(leavesBadBytes && bad != 0)) {
                WarnGeta(path, outcome.code, options.to, line);
            }
        },
        options.byteOrderMark);
    // Closing output before the sink finishes lets any block it still holds reach the sink.
    output.Close();
    // outcome.replacement is left empty here, so nothing is committed for this file.
    if (leavesBadBytes && bad != 0) {
        outcome.notText = NotValid(bad, outcome.code);
        outcome.state = FileOutcome::State::NotText;
        return;
    }
    // Finish also catches content shorter than the file, which block comparison alone never sees.
    const bool changed = sink.Finish();
    outcome.state = changed ? FileOutcome::State::Converted : FileOutcome::State::Unchanged;
    outcome.replacement = sink.Replacement();
}
