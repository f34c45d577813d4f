// Puts the replacements of a batch in place a group at a time. One sync of their file
// systems makes the whole group's content durable before any of it is renamed into place,
// and the next sync makes the renames durable; saved one by one, each file and its folder
// would be synced on their own, which costs far more than the conversion of a small file.
// A kill at any moment leaves each file of a group with its old or its new content.
#pragma once

#include "platform/FileDescriptor.h"
#include "platform/SafeFileWriter.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <sys/types.h>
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

    CommitGroup(std::size_t maxFiles, off_t maxBytes, Committed committed);

    // From any thread; the thread that fills a group commits it.
    void Add(Item item);
    // Commits what is gathered and syncs every file system a commit touched; 0, or the
    // errno of a sync that failed.
    int Finish();

private:
    std::vector<Item> TakeGroup();
    void Commit(std::vector<Item> group);
    void CommitItem(Item& item, int syncError);
    int SyncFileSystem(dev_t device, const std::string& path);

    const std::size_t maxFiles;
    const off_t maxBytes;
    const Committed committed;

    std::mutex gathering;
    std::vector<Item> items;
    off_t bytes = 0;

    std::mutex committing;                       // groups are committed one at a time, in turn
    std::map<dev_t, FileDescriptor> fileSystems; // a file on each, for syncfs
    std::mutex touching;
    std::set<dev_t> touched; // renamed into since the last sync
};
