/*
 * Runs one find at a time over a text, a slice after another. Start resets the state, and Feed
 * takes ranges from NextRange, copies each with the part the search reads around it (from
 * ReadRange), and Post queues the copy to the worker on the thread. Each searched slice comes back
 * queued to the GUI thread in Searched. Searched returns the copy's memory to spares and stops on
 * a match or a changed text; otherwise it reports progress and feeds the next slice. The counter
 * find marks which find a slice belongs to: Cancel and the destructor bump it, so a late slice is
 * skipped before its search and dropped on its return. Finish releases the searcher, the text and
 * the spares, then calls done.
 */
#include "ui/BackgroundFind.h"

#include <QThread>

#include <algorithm>
#include <utility>

namespace {

// Slices copied ahead: the next is ready when the thread is done with one.
constexpr int kMostInFlight = 2;

} // namespace

// One range handed to the thread. The copy holds the bytes from offset on that the search reads
// for range, and match is filled in on the thread, in text positions. wrapped tells whether the
// range was handed out after going round the end.
struct BackgroundFind::Slice {
    search::Match range; // searched, in the text
    bool wrapped;
    std::size_t offset; // of the copy in the text
    std::string copy;
    std::optional<search::Match> match; // in the text
};

BackgroundFind::BackgroundFind(QObject* parent, Progress onProgress, Done onDone)
    : QObject(parent), progress(std::move(onProgress)), done(std::move(onDone)),
      thread(std::make_unique<QThread>()), worker(std::make_unique<QObject>()) {
    // From here on the worker's queued calls run on the thread, which is started next so that they
    // are processed.
    worker->moveToThread(thread.get());
    thread->start();
}

// Waits for the slice the thread is on, if any; those queued are never searched.
BackgroundFind::~BackgroundFind() {
    // Bumped before quitting, so a slice whose count check comes after this line skips its search.
    ++find;
    thread->quit();
    thread->wait();
}

void BackgroundFind::Start(const TextSearch& search, TextNow textNow, bool findForward,
                           std::size_t from) {
    // A find still under way is cancelled first, so its slices are dropped when they come back.
    Cancel();
    const auto now = textNow();
    // With no text there is nothing to search: done is not called, and running stays false.
    if (!now) {
        return;
    }
    // The search is copied once and shared with the thread, so the caller's object may change or
    // go away meanwhile.
    searcher = std::make_shared<const TextSearch>(search);
    text = std::move(textNow);
    running = true;
    forward = findForward;
    wrapped = false;
    size = now->size();
    // A place past the end is clamped: with size 100 and from 250, the find starts at 100.
    place = std::min(from, size);
    cursor = place;
    searched = 0;
    inFlight = 0;
    Feed();
}

void BackgroundFind::Cancel() {
    if (running) {
        running = false;
        // Only a running find bumps the count, so calling Cancel twice, or on an idle object,
        // changes nothing.
        ++find;
    }
}

// From the place to the end, then round from the start to the place (backwards: from the
// place to the start, then from the end back to it); none when every slice is handed out.
std::optional<search::Match> BackgroundFind::NextRange() {
    // Going forward before wrapping, or backward after wrapping, covers [place, size); the other
    // two cases cover [0, place).
    const bool upper = forward != wrapped; // the part after the place
    const std::size_t low = upper ? place : 0;
    const std::size_t high = upper ? size : place;
    // The cursor has reached the end of this part in its direction. The find then switches to the
    // other part once, and stops the second time.
    if (cursor == (forward ? high : low)) {
        if (wrapped) {
            return std::nullopt;
        }
        wrapped = true;
        // Forward from place 10 in a text of size 30, this covers 10–30 and then 0–10.
        cursor = forward ? 0 : size;
        return NextRange();
    }
    // A backward slice ends at the cursor and reaches back at most kSliceBytes, but not past low.
    // The min keeps the subtraction from going below zero: with the cursor at 1 MiB and low 0,
    // from is 0.
    const std::size_t from =
        forward ? cursor : std::max(low, cursor - std::min(cursor, kSliceBytes));
    const std::size_t to = forward ? std::min(high, cursor + kSliceBytes) : cursor;
    cursor = forward ? to : from;
    return search::Match{from, to};
}

void BackgroundFind::Feed() {
    // At most kMostInFlight slices are queued at once; Searched calls Feed again as each one comes
    // back.
    while (inFlight < kMostInFlight) {
        const auto range = NextRange();
        if (!range) {
            break;
        }
        // Checked before each copy, because the control's text may differ between two calls.
        if (!IsSameText()) {
            Finish(Result{.found = std::nullopt, .textGone = true});
            return;
        }
        const std::string_view now = *text();
        // The copy reaches as far as the search looks around the range, so a find in the copy
        // gives what a find in the whole text gives.
        const search::Match read = searcher->ReadRange(now, range->start, range->end);
        auto slice = std::make_shared<Slice>(Slice{*range, wrapped, read.start, {}, {}});
        // Reuses the memory of a copy already searched instead of allocating a new one for each
        // slice.
        if (!spares.empty()) {
            slice->copy = std::move(spares.back());
            spares.pop_back();
        }
        slice->copy.assign(now.substr(read.start, read.end - read.start));
        Post(std::move(slice));
        ++inFlight;
    }
    // Nothing is queued and nothing is left to hand out, so the whole text was searched without a
    // match; done gets an empty Result.
    if (inFlight == 0) {
        Finish(Result{});
    }
}

void BackgroundFind::Post(std::shared_ptr<Slice> slice) {
    const unsigned forFind = find;
    QMetaObject::invokeMethod(
        worker.get(),
        [this, slice, forFind, search = searcher, ahead = forward] {
            if (find == forFind) {
                const std::size_t offset = slice->offset;
                // The search works in positions of the copy, so the range is shifted by the copy's
                // offset, and the match is shifted back.
                const auto match = search->FindIn(slice->copy, slice->range.start - offset,
                                                  slice->range.end - offset, ahead);
                if (match) {
                    slice->match = search::Match{match->start + offset, match->end + offset};
                }
            }
            // The slice is sent back even when its search was skipped; Searched then drops it if
            // the find has moved on.
            QMetaObject::invokeMethod(
                this, [this, slice, forFind] { Searched(slice, forFind); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void BackgroundFind::Searched(const std::shared_ptr<Slice>& slice, unsigned forFind) {
    // A slice of a cancelled or earlier find. inFlight now belongs to the new find and is left
    // alone.
    if (forFind != find) {
        return;
    }
    --inFlight;
    spares.push_back(std::move(slice->copy));
    if (!IsSameText()) {
        Finish(Result{.found = std::nullopt, .textGone = true});
        return;
    }
    // The slices are searched and returned in the order they were posted, so the first slice that
    // holds a match holds the nearest one.
    if (slice->match) {
        Finish(Result{.found = search::Found{*slice->match, slice->wrapped}});
        return;
    }
    searched += slice->range.end - slice->range.start;
    progress(searched, size);
    Feed();
}

bool BackgroundFind::IsSameText() const {
    const auto now = text();
    // A TextNow that returns none, or a text of another length, counts as a different text; an
    // edit that keeps the length passes.
    return now && now->size() == size;
}

void BackgroundFind::Finish(const Result& result) {
    // The state is released before done is called, so done sees Running() false and may start a
    // new find.
    Cancel();
    searcher.reset();
    text = nullptr;
    spares.clear();
    done(result);
}
