// Finds the next match in a large text on a thread of its own, so that the window answers
// keys meanwhile. The text is handed over a slice at a time, copied on the GUI thread: the
// edit control's text may change or be replaced at any moment, and the thread reads only
// its own copies, never the control's memory. Results come back to the GUI thread in the
// order of the find; a result of a find that was cancelled since is dropped there.
#pragma once

#include "ui/TextSearch.h"

#include <QObject>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QThread;

class BackgroundFind : public QObject {
public:
    // A slice is copied in about a millisecond and searched in a few.
    static constexpr std::size_t kSliceBytes = std::size_t{4} << 20;

    struct Result {
        std::optional<search::Found> found;
        // The find ended because its text was changed or replaced.
        bool textGone = false;
    };
    // The text as it is now; none when it is no longer the text the find began in.
    using TextNow = std::function<std::optional<std::string_view>()>;
    using Progress = std::function<void(std::size_t searched, std::size_t total)>;
    using Done = std::function<void(const Result& result)>;

    BackgroundFind(QObject* parent, Progress progress, Done done);
    ~BackgroundFind() override;
    BackgroundFind(const BackgroundFind&) = delete;
    BackgroundFind& operator=(const BackgroundFind&) = delete;

    // Finds the next match from the place on (forward) or starting before it, going round
    // the end, as TextSearch::Find does; done is called with it unless cancelled first.
    void Start(const TextSearch& search, TextNow text, bool forward, std::size_t place);
    void Cancel();
    bool Running() const { return running; }

private:
    struct Slice;

    std::optional<search::Match> NextRange();
    void Feed();
    void Post(std::shared_ptr<Slice> slice);
    void Searched(const std::shared_ptr<Slice>& slice, unsigned forFind);
    // Whether the text is still the one the find began in, as far as can be told here.
    bool IsSameText() const;
    void Finish(const Result& result);

    Progress progress;
    Done done;
    std::unique_ptr<QThread> thread;
    std::unique_ptr<QObject> worker; // lives in the thread: what it runs goes there
    // Counts the finds started and ended; a slice searched for another count is dropped.
    std::atomic<unsigned> find{0};

    std::shared_ptr<const TextSearch> searcher; // the thread's own copy
    TextNow text;
    bool running = false;
    bool forward = true;
    bool wrapped = false; // slices handed out now are those after going round the end
    std::size_t place = 0;
    std::size_t size = 0;
    std::size_t cursor = 0; // where the next slice starts (forward) or ends
    std::size_t searched = 0;
    int inFlight = 0;
    std::vector<std::string> spares; // copies' memory, used again
};
