#include "cli/CommitGroup.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

// Renaming over a file frees the old one, which waits for the disk where freed blocks are
// discarded at once (mount -o discard): the renames of a group go on several threads, each
// taking a share of at least kRenamesPerThread.
constexpr std::size_t kRenameThreads = 8;
constexpr std::size_t kRenamesPerThread = 32;

} // namespace

CommitGroup::CommitGroup(std::size_t files, off_t size, Committed done)
    : maxFiles(files), maxBytes(size), committed(std::move(done)) {}

void CommitGroup::Add(Item item) {
    std::vector<Item> full;
    {
        const std::lock_guard lock(gathering);
        bytes += item.bytes;
        items.push_back(std::move(item));
        if (items.size() >= maxFiles || bytes >= maxBytes) {
            full = TakeGroup();
        }
    }
    if (!full.empty()) {
        Commit(std::move(full));
    }
}

int CommitGroup::Finish() {
    std::vector<Item> rest;
    {
        const std::lock_guard lock(gathering);
        rest = TakeGroup();
    }
    Commit(std::move(rest));
    const std::lock_guard lock(committing);
    int failure = 0;
    for (const dev_t device : touched) {
        if (const int error = SyncFileSystem(device, {})) {
            failure = error;
        }
    }
    touched.clear();
    return failure;
}

// Called with gathering held.
std::vector<CommitGroup::Item> CommitGroup::TakeGroup() {
    bytes = 0;
    return std::exchange(items, {});
}

// The group's content goes to disk with one sync of each file system, which also makes the
// renames of the group before durable; a file system that fails to sync drops its files.
void CommitGroup::Commit(std::vector<Item> group) {
    const std::lock_guard lock(committing);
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

// Called with committing held, from any of the threads of a commit.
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

// Called with committing held; path names a file on the device the first time.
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
