#include "platform/PipeCopy.h"
#include "tests/support/CaseName.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The bytes an open file holds from where it is read.
std::string ReadAll(int fd) {
    std::string bytes;
    char block[4096];
    for (ssize_t got; (got = ::read(fd, block, sizeof block)) > 0;) {
        bytes.append(block, static_cast<std::size_t>(got));
    }
    return bytes;
}

// A named pipe in a test folder, its read end opened without waiting as the editor opens it.
class PipeCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        reader = FileDescriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK));
        ASSERT_TRUE(reader.IsOpen());
    }

    // A writer that writes bytes, blocking while the pipe is full, and closes the pipe.
    std::thread Writer(const std::string& bytes) const {
        return std::thread([this, bytes] {
            FileDescriptor writer(::open(path.c_str(), O_WRONLY));
            for (std::size_t done = 0; done < bytes.size();) {
                const ssize_t put = ::write(writer.Get(), bytes.data() + done, bytes.size() - done);
                ASSERT_GT(put, 0);
                done += static_cast<std::size_t>(put);
            }
        });
    }

    zuvtest::TempDir dir;
    const std::string path = dir.File("fifo");
    FileDescriptor reader;
};

struct PipeCase {
    const char* name;
    std::size_t bytes;
    std::size_t limit;
    int error;
    friend void PrintTo(const PipeCase& c, std::ostream* os) { *os << c.name; }
};

class PipeCopyRows : public PipeCopyTest, public ::testing::WithParamInterface<PipeCase> {};

// The writer comes after the copy started: till then the copy waits.
TEST_P(PipeCopyRows, CopiesUntilTheWriterCloses) {
    const PipeCase& c = GetParam();
    std::string bytes(c.bytes, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>('a' + i % 23);
    }
    PipeCopy copy(reader.Get(), c.limit);
    std::thread writer = Writer(bytes);
    copy.Wait();
    writer.join();
    EXPECT_TRUE(copy.Finished());
    EXPECT_EQ(copy.Error(), c.error);
    if (c.error == 0) {
        EXPECT_EQ(copy.Copied(), bytes.size());
        const FileDescriptor copied = copy.TakeCopy();
        EXPECT_TRUE(ReadAll(copied.Get()) == bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Pipes, PipeCopyRows,
                         ::testing::Values(PipeCase{"Empty", 0, 100, 0},
                                           PipeCase{"Short", 10, 100, 0},
                                           // More than the pipe holds at once, up to the limit.
                                           PipeCase{"UpToTheLimit", 1 << 20, 1 << 20, 0},
                                           PipeCase{"PastTheLimit", (1 << 20) + 1, 1 << 20, EFBIG}),
                         zuvtest::CaseName());

// A writer that never closes, or none at all, leaves the copy waiting until it is cancelled.
TEST_F(PipeCopyTest, CancelEndsAWaitForAWriter) {
    for (const bool withWriter : {false, true}) {
        SCOPED_TRACE(withWriter ? "a writer that never closes" : "no writer");
        FileDescriptor writer(withWriter ? ::open(path.c_str(), O_WRONLY | O_NONBLOCK) : -1);
        ASSERT_EQ(writer.IsOpen(), withWriter);
        if (withWriter) {
            ASSERT_EQ(::write(writer.Get(), "abc", 3), 3);
        }
        PipeCopy copy(reader.Get(), 100);
        copy.Cancel();
        copy.Wait();
        EXPECT_TRUE(copy.Finished());
    }
}

} // namespace
