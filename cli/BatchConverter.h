// zuvconv --in-place: converts many files, each into its own place, several at once.
#pragma once

#include "cli/CommitGroup.h"
#include "cli/CpuBudget.h"
#include "cli/InPlaceConversion.h"
#include "cli/Options.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <sys/stat.h>
#include <vector>

class BatchConverter {
public:
    BatchConverter(const ConvertOptions& convert, const BatchOptions& batch);

    // The exit status: 1 if any file failed, else 0; a signal that came ends the process
    // with that signal once every file is whole and the summary is out.
    int Run();

private:
    // Skipped: named before; NotText: no text, UTF-16, or bytes not valid in the code read,
    // left as it is.
    enum class State { Waiting, Skipped, Converted, Unchanged, Failed, Interrupted, NotText };
    struct File {
        std::string path;
        struct stat st {};
        State state = State::Waiting;
        KanjiCode code = KanjiCode::UNKNOWN;
        NewlineType newline = NewlineType::UNKNOWN;
        std::size_t geta = 0;
        std::string notText;            // why, for NotText
        bool staleTempsRemoved = false; // from its folder, before the batch
    };

    void Examine();
    void Work();
    void Convert(std::size_t index);
    void Committed(std::size_t index, int error);
    bool KeepTimes(const File& file);
    void Done(std::size_t index, State state);
    void ShowProgress();
    void PrintDryRun() const;
    bool Summarize(int syncError) const;

    const ConvertOptions& options;
    const BatchOptions& batch;
    const unsigned jobs;
    std::vector<File> files;
    std::size_t total = 0; // files to convert: named once and statted
    InPlaceConversion conversion;
    CpuBudget cores;
    CommitGroup commits;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> finished{0};
    std::atomic<long long> lastProgress{0}; // steady-clock nanoseconds
};
