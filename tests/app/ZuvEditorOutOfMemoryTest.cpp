// A load or save that runs out of memory fails like an unreadable or unwritable file, and a
// load that fails after part of the file went into the control leaves the document as it was.
#include "Fixtures.h"
#include "GuiTestSupport.h"
#include "app/ZuvEditor.h"
#include "platform/SystemCalls.h"
#include "tests/support/CaseName.h"
#include "tests/support/LineList.h"
#include "tests/support/TempDir.h"
#include "ui/ZuvView.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <new>
#include <string>

namespace {

using zuvtest::DocumentBytes;

// Every read or write runs out of memory.
class NoMemoryFor : public SystemCallFaults {
public:
    explicit NoMemoryFor(SystemCall failing) : call(failing) {}
    // Runs before each system call the editor makes. Only calls of the chosen kind throw
    // std::bad_alloc; every other call gets 0 and goes ahead untouched.
    int Before(SystemCall made, const char*, std::size_t&) override {
        if (made == call) {
            throw std::bad_alloc();
        }
        return 0;
    }

private:
    SystemCall call;
};

// Sets up open.txt in EUC with CR line ends, opened when the editor is built. Because the codes
// are EUC and CR, a load that switched to the JIS/LF other.txt, even partly, would show up in
// ExpectDocumentUnchanged.
class EditorOutOfMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        zuvtest::WriteBytes(path, DocumentBytes(KanjiCode::EUC, NewlineType::CR));
        editor = std::make_unique<ZuvEditor>(zuvtest::ListOf({path.c_str()}));
        before = *editor->View()->GetLines();
        // An empty document would look the same as one a failing load had cleared, so the
        // comparison needs at least one line.
        ASSERT_GT(before.Count(), 0);
    }

    void ExpectDocumentUnchanged() {
        EXPECT_EQ(*editor->View()->GetLines(), before);
        EXPECT_EQ(editor->FileName(), path);
        EXPECT_EQ(editor->GetKanjiCode(), KanjiCode::EUC);
        EXPECT_EQ(editor->GetNewlineType(), NewlineType::CR);
    }

    zuvtest::ScopedConfigHome configHome;
    zuvtest::TempDir dir;
    const std::string path = dir.File("open.txt");
    std::unique_ptr<ZuvEditor> editor;
    TStringList before;
};

TEST_F(EditorOutOfMemoryTest, LoadFailsAndKeepsTheDocument) {
    const std::string other = dir.File("other.txt");
    zuvtest::WriteBytes(other, DocumentBytes(KanjiCode::JIS, NewlineType::LF));
    NoMemoryFor reads(SystemCall::Read);
    const ScopedSystemCallFaults installed(reads);
    // The bad_alloc from the first read must come back from LoadFile as false, not as an
    // exception.
    EXPECT_FALSE(editor->LoadFile(other, KanjiCode::UNKNOWN));
    ExpectDocumentUnchanged();
}

TEST_F(EditorOutOfMemoryTest, SaveFailsAndLeavesTheFile) {
    const std::string old = zuvtest::ReadBytes(path);
    NoMemoryFor writes(SystemCall::Write);
    const ScopedSystemCallFaults installed(writes);
    // The save uses different codes (SJIS/LF), so a half-done save would change the document's
    // state as well as the file's bytes.
    EXPECT_FALSE(editor->SaveFile(path, KanjiCode::SJIS, NewlineType::LF));
    ExpectDocumentUnchanged();
    EXPECT_EQ(zuvtest::ReadBytes(path), old);
    // Only open.txt may be left in the folder, so the failed save must leave no other file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

// The nth read and every one after it fail with EIO, or run out of memory.
class LaterReadsFail : public SystemCallFaults {
public:
    LaterReadsFail(int failingRead, bool outOfMemory) : nth(failingRead), noMemory(outOfMemory) {}
    // The pre-increment makes reads count from 1. With nth 9, reads 1 to 8 go ahead, and the 9th
    // read and every one after it fail.
    int Before(SystemCall made, const char*, std::size_t&) override {
        if (made != SystemCall::Read || ++reads < nth) {
            return 0;
        }
        if (noMemory) {
            throw std::bad_alloc();
        }
        return EIO;
    }

    // This is public so the test can check, once the load is over, that the failing read was
    // actually reached.
    int reads = 0;

private:
    const int nth;
    const bool noMemory;
};

struct MidLoadCase {
    const char* name;
    bool noMemory;

    friend void PrintTo(const MidLoadCase& c, std::ostream* os) { *os << c.name; }
};

class MidLoadFailureTest : public EditorOutOfMemoryTest,
                           public testing::WithParamInterface<MidLoadCase> {};

TEST_P(MidLoadFailureTest, KeepsTheDocument) {
    // 9 MB: reads of 1 MB each, and the control takes the text 4 MB at a time.
    std::string bytes;
    // The loop stops at the first size of at least 9 MB. With reads of 1 MB, eight reads succeed
    // before the ninth fails.
    while (bytes.size() < (std::size_t{9} << 20)) {
        bytes += "\xa4\xa2\xa4\xa4 line of EUC text\r\n";
    }
    const std::string other = dir.File("other.txt");
    zuvtest::WriteBytes(other, bytes);
    LaterReadsFail fault(9, GetParam().noMemory);
    {
        // The faults last only for the load, so the checks below run against the real system
        // calls.
        const ScopedSystemCallFaults installed(fault);
        EXPECT_FALSE(editor->LoadFile(other, KanjiCode::UNKNOWN));
    }
    // A load that stopped before its ninth read would pass without ever failing partway through.
    EXPECT_GE(fault.reads, 9) << "the load ended before the failing read";
    ExpectDocumentUnchanged();
}

INSTANTIATE_TEST_SUITE_P(Failures, MidLoadFailureTest,
                         testing::Values(MidLoadCase{"read error", false},
                                         MidLoadCase{"out of memory", true}),
                         zuvtest::CaseName());

} // namespace
