// Puts the replacements of a batch in place a group at a time. One sync of their file
// systems makes the whole group's content durable before any of it is renamed into place,
// and the next sync makes the renames durable; saved one by one, each file and its folder
// would be synced on their own, which costs far more than the conversion of a small file.
// A kill at any moment leaves each file of a group with its old or its new content.
// Groups are committed on a thread of their own, which mostly waits for the disk, while the
// files of the next group are converted.
#pragma once

#include "platform/FileDescriptor.h"
#include "platform/SafeFileWriter.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

class CommitGroup {
public:
    struct Item {
        std::size_t index;
        std::string path;
        dev_t device; // of the file, so of its replacement
        off_t bytes;  // to bound what a group holds
        std::unique_ptr<SafeFileWriter> replacement;
    };
    // Told for each item once it is in place (error 0) or dropped (its errno), from any
    // thread.
    using Committed = std::function<void(std::size_t index, int error)>;

    // Groups in hand at once (each item holds a descriptor): one gathered, one waiting for
    // the committing thread and the one it commits.
    static constexpr std::size_t kGroupsInHand = 3;

    CommitGroup(std::size_t maxFiles, off_t maxBytes, Committed committed);
    ~CommitGroup();
    CommitGroup(const CommitGroup&) = delete;
    CommitGroup& operator=(const CommitGroup&) = delete;

    // From any thread; waits while a full group is still waiting for the committing thread.
    void Add(Item item);
    // Commits what is gathered and syncs every file system a commit touched; 0, or the
    // errno of a sync that failed.
    int Finish();

private:
    void Hand(std::unique_lock<std::mutex>& lock);
    void CommitInTurn();
    void Commit(std::vector<Item> group);
    void CommitItem(Item& item, int syncError);
    int SyncFileSystem(dev_t device, const std::string& path);

    const std::size_t maxFiles;
    const off_t maxBytes;
    const Committed committed;

    std::mutex gathering;
    std::condition_variable handed; // a group came to waiting, or it was taken, or the end
    std::vector<Item> items;
    off_t bytes = 0;
    std::optional<std::vector<Item>> waiting; // full, for the committing thread
    bool finished = false;                    // no more groups come

    std::map<dev_t, FileDescriptor> fileSystems; // a file on each, for syncfs
    std::mutex touching;
    std::set<dev_t> touched; // renamed into since the last sync

    std::thread committer; // last: it starts once the rest is made
};
