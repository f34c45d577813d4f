// zuvconv --in-place -r: the files of the trees named, listed before any is converted.
#pragma once

#include "cli/Options.h"

#include <string>
#include <vector>

class TreeWalk {
public:
    // Puts in place of each of batch.inputs that is a folder (or a link to one) the files of
    // its tree; the other inputs stay where they are, as named. The folders that cannot be
    // read go to batch.unreadableFolders.
    static void Expand(BatchOptions& batch);

private:
    explicit TreeWalk(std::vector<UnreadableFolder>& unreadableFolders);
    void Walk(const std::string& folder);
    void Visit(const std::string& path);

    std::vector<std::string> files;
    std::vector<UnreadableFolder>& unreadable;
};
