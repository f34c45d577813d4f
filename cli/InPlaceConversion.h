// One file of a batch converted into its own place: what was found, and the replacement to
// commit when its bytes change.
#pragma once

#include "cli/Options.h"
#include "platform/SafeFileWriter.h"

#include <cstddef>
#include <memory>
#include <string>

struct FileOutcome {
    // NotText: no text, UTF-16, or bytes not valid in the code read, and not forced; left as
    // it is.
    enum class State { Converted, Unchanged, Failed, Interrupted, NotText } state = State::Failed;
    KanjiCode code = KanjiCode::UNKNOWN;         // as detected, or as stated with --from
    NewlineType newline = NewlineType::UNKNOWN;  // the last line end read
    std::size_t geta = 0;                        // characters written as 〓
    std::string notText;                         // why, for NotText
    std::unique_ptr<SafeFileWriter> replacement; // Converted, unless a dry run
};

class InPlaceConversion {
public:
    InPlaceConversion(const ConvertOptions& options, bool dryRun);

    // Reports a failure on standard error, and each line with 〓 unless a dry run; a failure
    // that a deferred signal caused is Interrupted and not reported, nor is NotText.
    // staleTempsRemoved: the caller has removed what killed saves left in the file's folder.
    FileOutcome Run(const std::string& path, bool staleTempsRemoved) const;

private:
    void Convert(int fd, off_t size, const std::string& path, bool staleTempsRemoved,
                 FileOutcome& outcome) const;

    const ConvertOptions& options;
    const bool dryRun;
};
