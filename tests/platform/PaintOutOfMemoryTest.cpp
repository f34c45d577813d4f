// Memory running out while the control lays a line out for a paint does not end the program:
// the user is told once, after the paint, the text stays, and the control paints and takes
// edits again once memory is there.
#include "platform/TScintillaEdit.h"
#include "tests/support/LineList.h"

#include <QApplication>
#include <QEvent>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

// Allocations of at least this many bytes fail while a test asks so.
std::atomic<std::size_t> failingFrom{SIZE_MAX};

class FailingAllocations {
public:
    explicit FailingAllocations(std::size_t bytes) { failingFrom = bytes; }
    ~FailingAllocations() { failingFrom = SIZE_MAX; }
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
};

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

} // namespace

// The program's allocations, with the failure a test asks for.
void* operator new(std::size_t size) {
    if (size >= failingFrom.load(std::memory_order_relaxed)) {
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

// Arrays too: the layout's buffers are arrays, and a sanitizer's runtime brings array forms
// that would not go through the ones above.
void* operator new[](std::size_t size) {
    return operator new(size);
}

void operator delete[](void* memory) noexcept {
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {

TEST(PaintOutOfMemoryTest, IsToldOnceAndEditingGoesOn) {
    const std::string longLine(std::size_t{4} << 20, 'a');
    TScintillaEdit edit;
    edit.resize(300, 200);
    edit.show();
    QApplication::processEvents();
    edit.SetLines(zuvtest::ListOf({longLine, "end"}));
    std::vector<AnsiString> told;
    edit.OnRefused = [&told](const AnsiString& message) { told.push_back(message); };
    {
        // The layout of the long line takes more; painting itself less.
        const FailingAllocations failing(std::size_t{1} << 20);
        edit.viewport()->repaint();
        EXPECT_TRUE(told.empty()) << "told during the paint";
        edit.viewport()->repaint();
        QApplication::processEvents();
    }
    EXPECT_EQ(told, std::vector<AnsiString>{TScintillaEdit::kNoMemoryToShow});
    EXPECT_EQ(*edit.GetLines(), zuvtest::ListOf({longLine, "end"}));

    // With memory there again, an edit is painted.
    PaintCounter counter;
    edit.viewport()->installEventFilter(&counter);
    edit.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, longLine.size() + 1, "x");
    QApplication::processEvents();
    EXPECT_GT(counter.paints, 0);
    EXPECT_EQ(*edit.GetLines(), zuvtest::ListOf({longLine, "xend"}));
    EXPECT_EQ(told.size(), 1U);
}

} // namespace
