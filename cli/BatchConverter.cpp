/*
 * Converts a batch of files in place on several threads. Examine looks at every input first. Then
 * Run starts Work on the calling thread and on helper threads, which take file indexes from a
 * shared atomic counter. Each file is converted under a share of cores. It either ends at once
 * through Done, or its replacement goes to the CommitGroup, whose thread later reports it to
 * Committed. Once the workers are joined, Finish syncs the file systems, and Run prints the
 * dry-run listing and the summary before any held signal is raised.
 */
#include "cli/BatchConverter.h"

#include "cli/Console.h"
#include "cli/Messages.h"
#include "codec/DocumentConverter.h"
#include "platform/DeferredSignals.h"
#include "platform/FileNames.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <set>
#include <sys/resource.h>
#include <thread>
#include <utility>

namespace {

constexpr int kExitFailure = 1;
constexpr off_t kMaxGroupBytes = off_t{64} << 20;
constexpr std::size_t kMaxGroupFiles = 1024;
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

unsigned JobsFor(const BatchOptions& batch) {
    if (batch.jobs != 0) {
        return batch.jobs;
    }
    // hardware_concurrency may return 0, so at least one job runs.
    return std::max(std::thread::hardware_concurrency(), 1u);
}

// Each replacement in a group holds a descriptor, and a few groups are in hand at once: as
// many as the limit allows, raised as far as it goes, with room left for the files being
// converted.
std::size_t GroupFiles(unsigned jobs) {
    // If the limit cannot be read, or too little is left after the reserve, a group holds one
    // file.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return 1;
    }
    // The soft limit is raised to the hard one; if setrlimit fails, the old limit stands.
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised{limit.rlim_max, limit.rlim_max};
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            limit = raised;
        }
    }
    // For example, 4 jobs reserve 64 + 32 = 96 descriptors; the rest is split among the groups in
    // hand, and each group is held to 1..1024 files.
    const rlim_t reserved = 64 + rlim_t{8} * jobs;
    if (limit.rlim_cur <= reserved) {
        return 1;
    }
    const rlim_t perGroup = (limit.rlim_cur - reserved) / CommitGroup::kGroupsInHand;
    return static_cast<std::size_t>(std::clamp<rlim_t>(perGroup, 1, kMaxGroupFiles));
}

// Nanoseconds as a long long, so the value fits the atomic lastProgress.
long long Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// cores and GroupFiles read jobs, which is only valid because jobs is declared before conversion,
// cores and commits. The commit callback runs on CommitGroup's threads, not the caller's.
BatchConverter::BatchConverter(const ConvertOptions& convert, const BatchOptions& batchOptions)
    : options(convert), batch(batchOptions), jobs(JobsFor(batchOptions)),
      conversion(convert, batchOptions.dryRun), cores(jobs),
      commits(GroupFiles(jobs), kMaxGroupBytes,
              [this](std::size_t index, int error) { Committed(index, error); }) {}

int BatchConverter::Run() {
    std::optional<DeferredSignals> signals;
    if (!batch.dryRun) {
        signals.emplace();
    }
    Examine();
    std::vector<std::thread> workers;
    // The calling thread is one worker. For example, 8 jobs and 3 files start 2 helpers, and 0
    // files start none.
    const std::size_t helpers = std::min<std::size_t>(jobs, std::max<std::size_t>(total, 1)) - 1;
    for (std::size_t i = 0; i < helpers; ++i) {
        workers.emplace_back([this] { Work(); });
    }
    Work();
    for (std::thread& worker : workers) {
        worker.join();
    }
    // Finish must come after the joins, since the workers call Add until they end.
    const int syncError = commits.Finish();
    Console::EndProgress();
    if (batch.dryRun) {
        PrintDryRun();
    }
    const bool failed = !Summarize(syncError);
    // Raised only after the summary, so the summary is printed before the signal ends the process.
    DeferredSignals::RaisePending();
    return failed ? kExitFailure : 0;
}

// Every file is looked at once before any is converted: a file named twice (or by two of its
// hard links) is converted once, and each folder is cleared once of what killed saves left
// (a symlink's target is left to its own save). A folder of a tree that could not be read
// fails as a file would.
void BatchConverter::Examine() {
    files.resize(batch.inputs.size());
    std::set<std::pair<dev_t, ino_t>> seen;
    std::set<std::string> folders;
    for (std::size_t i = 0; i < files.size(); ++i) {
        File& file = files[i];
        file.path = batch.inputs[i];
        // lstat only tells whether the path is a symlink; st is overwritten by the stat below.
        const bool link = lstat(file.path.c_str(), &file.st) == 0 && S_ISLNK(file.st.st_mode);
        if (!batch.dryRun && !link) {
            const std::string folder = ExtractFileDir(file.path);
            if (folders.insert(folder).second) {
                SafeFileWriter::RemoveStaleTemps(folder);
            }
            // Also set when an earlier file of the same folder did the clearing.
            file.staleTempsRemoved = true;
        }
        // stat follows links, so duplicates are found by the target's device and inode; a file
        // that fails here still counts in total.
        if (stat(file.path.c_str(), &file.st) != 0) {
            ReportFailure(file.path, std::strerror(errno));
            file.state = State::Failed;
        } else if (!seen.insert({file.st.st_dev, file.st.st_ino}).second) {
            file.state = State::Skipped;
            continue;
        }
        ++total;
    }
    // Unreadable folders go after the named inputs, so their indexes never clash with the inputs'.
    for (const UnreadableFolder& folder : batch.unreadableFolders) {
        ReportFailure(folder.path, std::strerror(folder.error));
        File& file = files.emplace_back();
        file.path = folder.path;
        file.state = State::Failed;
        ++total;
    }
}

void BatchConverter::Work() {
    // Each index is taken by exactly one thread. Once a signal is pending, no new file is started.
    // Skipped and Failed entries are passed over.
    for (std::size_t index; !DeferredSignals::Pending() && (index = next++) < files.size();) {
        if (files[index].state == State::Waiting) {
            Convert(index);
        }
    }
}

// A file longer than a chunk is converted on two threads, so it takes two cores.
void BatchConverter::Convert(std::size_t index) {
    File& file = files[index];
    // Acquire may grant fewer cores than wanted, so exactly what was taken is released.
    const unsigned wanted =
        file.st.st_size > static_cast<off_t>(DocumentConverter::kChunkSize) ? 2 : 1;
    const unsigned taken = cores.Acquire(wanted);
    FileOutcome outcome = conversion.Run(file.path, file.staleTempsRemoved);
    cores.Release(taken);
    file.code = outcome.code;
    file.newline = outcome.newline;
    file.geta = outcome.geta;
    file.notText = outcome.notText;
    // The final state comes later, from Committed; the size counts toward the group's byte limit.
    if (outcome.replacement) {
        commits.Add(
            {index, file.path, file.st.st_dev, file.st.st_size, std::move(outcome.replacement)});
        return;
    }
    switch (outcome.state) {
    case FileOutcome::State::Converted:
        return Done(index, State::Converted); // a dry run
    case FileOutcome::State::Unchanged:
        return Done(index, State::Unchanged);
    case FileOutcome::State::Failed:
        return Done(index, State::Failed);
    case FileOutcome::State::Interrupted:
        return Done(index, State::Interrupted);
    case FileOutcome::State::NotText:
        // In a dry run, PrintDryRun reports this file instead of standard error.
        if (!batch.dryRun) {
            ReportFailure(file.path, file.notText + ", left as it is");
        }
        return Done(index, State::NotText);
    }
}

void BatchConverter::Committed(std::size_t index, int error) {
    File& file = files[index];
    if (error == 0) {
        // A replacement that is in place but lost its times counts as failed.
        Done(index, KeepTimes(file) ? State::Converted : State::Failed);
    } else if (error == EINTR && DeferredSignals::Pending()) {
        return Done(index, State::Interrupted);
    } else {
        ReportFailure(file.path, std::strerror(error));
        return Done(index, State::Failed);
    }
}

// With --keep-mtime the replacement gets the times the file had; false when it cannot.
bool BatchConverter::KeepTimes(const File& file) {
    if (!batch.keepMtime) {
        return true;
    }
    // These are the times stat saw before conversion; flag 0 means a symlink's target gets them.
    const timespec times[2] = {file.st.st_atim, file.st.st_mtim};
    if (utimensat(AT_FDCWD, file.path.c_str(), times, 0) != 0) {
        ReportFailure(file.path, std::string("converted, but its modification time is lost: ") +
                                     std::strerror(errno));
        return false;
    }
    return true;
}

void BatchConverter::Done(std::size_t index, State state) {
    // Called from the worker, committer and rename threads. Each index is finished once, and
    // finished is atomic.
    files[index].state = state;
    ++finished;
    ShowProgress();
}

// On a terminal, at most ten times a second.
void BatchConverter::ShowProgress() {
    if (!Console::IsTerminal()) {
        return;
    }
    const long long now = Now();
    long long last = lastProgress.load();
    const long long interval =
        std::chrono::duration_cast<std::chrono::nanoseconds>(kProgressInterval).count();
    // The compare-exchange lets only one thread print per interval. For example, with last at 0
    // and now at 150 ms, the first thread swaps and prints; a racing thread fails and returns.
    if (now - last < interval || !lastProgress.compare_exchange_strong(last, now)) {
        return;
    }
    Console::Progress("zuvconv: " + std::to_string(finished.load()) + "/" + std::to_string(total) +
                      " files");
}

// One line a file in the order named: "PATH: CODE NEWLINE, what would happen, N 〓".
void BatchConverter::PrintDryRun() const {
    for (const File& file : files) {
        const char* what = nullptr;
        switch (file.state) {
        case State::Converted:
            what = "would change";
            break;
        case State::Unchanged:
            what = "unchanged";
            break;
        case State::NotText:
            std::printf("%s: %s, would skip\n", file.path.c_str(), file.notText.c_str());
            continue;
        case State::Failed:
            // A failure is listed only when it was refused under --strict with 〓 to write.
            if (file.geta == 0 || !options.strict) {
                continue; // told on standard error
            }
            what = "refused by --strict";
            break;
        default:
            continue;
        }
        std::printf("%s: %s %s, %s, %zu 〓\n", file.path.c_str(),
                    BryKanjiFilter::CodeToName(file.code).c_str(),
                    BryNewlineFilter::TypeToName(file.newline).c_str(), what, file.geta);
    }
    std::fflush(stdout);
}

// How many files went which way; after a signal, which were converted. true when none failed.
bool BatchConverter::Summarize(int syncError) const {
    std::size_t converted = 0, unchanged = 0, failed = 0, notText = 0, geta = 0;
    for (const File& file : files) {
        // Each comparison adds 0 or 1; 〓 is counted only for converted files.
        converted += file.state == State::Converted;
        unchanged += file.state == State::Unchanged;
        failed += file.state == State::Failed;
        notText += file.state == State::NotText;
        geta += file.state == State::Converted ? file.geta : 0;
    }
    if (syncError != 0) {
        Console::Line(std::string("zuvconv: syncing the converted files: ") +
                      std::strerror(syncError));
        // A failed sync counts as one more failure, so the exit status is 1.
        ++failed;
    }
    const int signal = DeferredSignals::Pending();
    if (signal != 0) {
        // After a signal, each converted file is named so the user knows which changed.
        for (const File& file : files) {
            if (file.state == State::Converted) {
                Console::Line("zuvconv: " + file.path + ": converted");
            }
        }
    }
    std::string summary = "zuvconv: ";
    if (signal != 0) {
        summary += std::string("interrupted by SIG") + sigabbrev_np(signal) + ": ";
    }
    summary += batch.dryRun ? "dry run: " + std::to_string(converted) + " would change, "
                            : std::to_string(converted) + " converted, ";
    summary += std::to_string(unchanged) + " unchanged, " + std::to_string(failed) + " failed, ";
    if (signal != 0) {
        // Interrupted files and never-started files: for example, total 10 with 4 converted, 1
        // unchanged and 1 failed leaves 4.
        summary +=
            std::to_string(total - converted - unchanged - failed - notText) + " not converted, ";
    }
    summary += std::to_string(geta) + (batch.dryRun ? " 〓 would be written" : " 〓 written");
    if (notText != 0) {
        summary += ", " + std::to_string(notText) + (batch.dryRun ? " would skip" : " skipped");
    }
    Console::Line(summary);
    return failed == 0;
}
