#include "cli/CommitGroup.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

// Renaming over a file frees the old one at the close after the rename, which waits for the
// disk where freed blocks are discarded at once (mount -o discard), and the disk takes many
// discards at once: the renames of a group go on several threads, each taking a share of at
// least kRenamesPerThread.
constexpr std::size_t kRenameThreads = 32;
constexpr std::size_t kRenamesPerThread = 8;

} // namespace

CommitGroup::CommitGroup(std::size_t files, off_t size, Committed done)
    : maxFiles(files), maxBytes(size), committed(std::move(done)),
      committer([this] { CommitInTurn(); }) {}

// Without Finish, what was gathered is dropped.
CommitGroup::~CommitGroup() {
    if (committer.joinable()) {
        {
            const std::lock_guard lock(gathering);
            finished = true;
        }
        handed.notify_all();
        committer.join();
    }
}

void CommitGroup::Add(Item item) {
    std::unique_lock lock(gathering);
    bytes += item.bytes;
    items.push_back(std::move(item));
    if (items.size() >= maxFiles || bytes >= maxBytes) {
        Hand(lock);
    }
}

int CommitGroup::Finish() {
    {
        std::unique_lock lock(gathering);
        if (!items.empty()) {
            Hand(lock);
        }
        finished = true;
    }
    handed.notify_all();
    committer.join();
    int failure = 0;
    for (const dev_t device : touched) {
        if (const int error = SyncFileSystem(device, {})) {
            failure = error;
        }
    }
    touched.clear();
    return failure;
}

// The gathered group goes to the committing thread once it has taken the one before.
void CommitGroup::Hand(std::unique_lock<std::mutex>& lock) {
    handed.wait(lock, [this] { return !waiting; });
    waiting = std::exchange(items, {});
    bytes = 0;
    handed.notify_all();
}

// The committing thread: each group in turn, until the last.
void CommitGroup::CommitInTurn() {
    for (;;) {
        std::vector<Item> group;
        {
            std::unique_lock lock(gathering);
            handed.wait(lock, [this] { return waiting || finished; });
            if (!waiting) {
                return;
            }
            group = std::move(*waiting);
            waiting.reset();
        }
        handed.notify_all();
        Commit(std::move(group));
    }
}

// The group's content goes to disk with one sync of each file system, which also makes the
// renames of the group before durable; a file system that fails to sync drops its files.
void CommitGroup::Commit(std::vector<Item> group) {
    std::map<dev_t, int> synced;
    for (const Item& item : group) {
        if (!synced.contains(item.device)) {
            synced[item.device] = SyncFileSystem(item.device, item.path);
            touched.erase(item.device);
        }
    }
    const std::size_t threads =
        std::clamp<std::size_t>(group.size() / kRenamesPerThread, 1, kRenameThreads);
    const std::map<dev_t, int>& syncErrors = synced;
    const auto commitShare = [&](std::size_t first) {
        for (std::size_t i = first; i < group.size(); i += threads) {
            CommitItem(group[i], syncErrors.at(group[i].device));
        }
    };
    std::vector<std::jthread> helpers;
    for (std::size_t first = 1; first < threads; ++first) {
        helpers.emplace_back(commitShare, first);
    }
    commitShare(0);
}

// From any of the threads of a commit.
void CommitGroup::CommitItem(Item& item, int syncError) {
    int error = syncError;
    if (error == 0) {
        try {
            item.replacement->CommitSyncedByCaller();
            const std::lock_guard lock(touching);
            touched.insert(item.device);
        } catch (const FileWriteError& e) {
            error = e.Code();
        }
    }
    item.replacement.reset(); // a replacement not committed is removed
    committed(item.index, error);
}

// On the committing thread, or after it ended; path names a file on the device the first
// time.
int CommitGroup::SyncFileSystem(dev_t device, const std::string& path) {
    auto found = fileSystems.find(device);
    if (found == fileSystems.end()) {
        FileDescriptor file(sys::Open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (!file.IsOpen()) {
            return errno;
        }
        found = fileSystems.emplace(device, std::move(file)).first;
    }
    return syncfs(found->second.Get()) == 0 ? 0 : errno;
}
