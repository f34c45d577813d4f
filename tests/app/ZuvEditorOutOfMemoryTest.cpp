// A load or save that runs out of memory fails like an unreadable or unwritable file.
#include "Fixtures.h"
#include "GuiTestSupport.h"
#include "app/ZuvEditor.h"
#include "platform/SystemCalls.h"
#include "tests/support/LineList.h"
#include "tests/support/TempDir.h"
#include "ui/ZuvView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>

namespace {

using zuvtest::DocumentBytes;

// Every read or write runs out of memory.
class NoMemoryFor : public SystemCallFaults {
public:
    explicit NoMemoryFor(SystemCall call) : call(call) {}
    int Before(SystemCall made, const char*, std::size_t&) override {
        if (made == call) {
            throw std::bad_alloc();
        }
        return 0;
    }

private:
    SystemCall call;
};

class EditorOutOfMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        zuvtest::WriteBytes(path, DocumentBytes(KanjiCode::EUC, NewlineType::CR));
        editor = std::make_unique<ZuvEditor>(zuvtest::ListOf({path.c_str()}));
        before = *editor->View()->GetLines();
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
    EXPECT_FALSE(editor->LoadFile(other, KanjiCode::UNKNOWN));
    ExpectDocumentUnchanged();
}

TEST_F(EditorOutOfMemoryTest, SaveFailsAndLeavesTheFile) {
    const std::string old = zuvtest::ReadBytes(path);
    NoMemoryFor writes(SystemCall::Write);
    const ScopedSystemCallFaults installed(writes);
    EXPECT_FALSE(editor->SaveFile(path, KanjiCode::SJIS, NewlineType::LF));
    ExpectDocumentUnchanged();
    EXPECT_EQ(zuvtest::ReadBytes(path), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

} // namespace
