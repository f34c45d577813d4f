#include "cli/TreeWalk.h"

#include "platform/FileNames.h"
#include "platform/SafeFileWriter.h"
#include "platform/SystemCalls.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <utility>

namespace {

bool IsFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

TreeWalk::TreeWalk(std::vector<UnreadableFolder>& unreadableFolders)
    : unreadable(unreadableFolders) {}

void TreeWalk::Expand(BatchOptions& batch) {
    TreeWalk walk(batch.unreadableFolders);
    for (const std::string& input : batch.inputs) {
        if (IsFolder(input)) {
            walk.Walk(input);
        } else {
            walk.files.push_back(input);
        }
    }
    batch.inputs = std::move(walk.files);
}

// Names are taken in byte order, so that a batch over a tree goes the same way every time.
// What a save puts beside a file is left out: a temporary file is another save's work in
// hand or is removed before the batch, and a copy of old content is kept for a crash.
void TreeWalk::Walk(const std::string& folder) {
    std::vector<std::string> names;
    if (sys::ReadFolder(folder.c_str(), names) != 0) {
        unreadable.push_back({folder, errno});
        return;
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (!SafeFileWriter::IsSaveFileName(name)) {
            Visit(JoinPath(folder, name));
        }
    }
}

// Only regular files are converted; a link to one is taken, and the batch converts the file
// once however often it is reached. A link to a folder is not followed: it may lead out of
// the tree, or into it again.
void TreeWalk::Visit(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        files.push_back(path); // the batch tells why it fails
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        Walk(path);
        return;
    }
    if (S_ISLNK(st.st_mode) && stat(path.c_str(), &st) != 0) {
        return; // a link to nothing
    }
    if (S_ISREG(st.st_mode)) {
        files.push_back(path);
    }
}
