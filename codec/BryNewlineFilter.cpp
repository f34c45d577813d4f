#include "codec/BryNewlineFilter.h"

#include "codec/LineEnds.h"
#include "platform/ContentHash.h"
#include "platform/SystemCalls.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <utility>

namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;
constexpr std::size_t kMinRead = std::size_t{64} << 10;
const char* const kNotOpened = "File isn't opened";

AnsiString ErrorText(int code) {
    return std::strerror(code);
}

std::size_t CountOf(const char* data, std::size_t length, char byte) {
    std::size_t count = 0;
    const char* const end = data + length;
    for (const char* p = data;
         (p = static_cast<const char*>(std::memchr(p, byte, static_cast<std::size_t>(end - p))));
         ++p) {
        ++count;
    }
    return count;
}

} // namespace

BryNewlineFilter::BryNewlineFilter()
    : buffer(std::make_unique_for_overwrite<char[]>(kBlockSize)), bufferSize(kBlockSize) {}

BryNewlineFilter::~BryNewlineFilter() {
    CloseQuietly();
}

AnsiString BryNewlineFilter::TypeToName(NewlineType type) {
    return NameOf(kNewlineTypeNames, type);
}

NewlineType BryNewlineFilter::NameToType(const AnsiString& name) {
    return NewlineTypeNamed(name);
}

bool BryNewlineFilter::SetNewlineType(NewlineType type) {
    if (static_cast<std::uint8_t>(type) > static_cast<std::uint8_t>(NewlineType::CR)) {
        return false;
    }
    newlineType = type;
    return true;
}

std::unique_ptr<TStringList> BryNewlineFilter::ReadFile(const AnsiString& name) {
    OpenForRead(name);
    return ReadAll();
}

std::unique_ptr<TStringList> BryNewlineFilter::ReadFrom(int fd) {
    AttachForRead(fd);
    return ReadAll();
}

void BryNewlineFilter::AttachForRead(int fd, off_t offset, off_t length) {
    CloseQuietly();
    fileName.clear();
    ResetError();
    Attach(fd, Mode::Reading, false);
    readOffset = offset;
    readEnd = length >= 0 ? offset + length : -1;
}

void BryNewlineFilter::AttachForWrite(int fd) {
    CloseQuietly();
    fileName.clear();
    ResetError();
    Attach(fd, Mode::Stream, false);
}

void BryNewlineFilter::AttachForWrite(BlockSink blockSink) {
    AttachForWrite(-1);
    sink = std::move(blockSink);
}

void BryNewlineFilter::WriteFile(const AnsiString& name, const TStringList& lines,
                                 const LineTransform& transform) {
    OpenForWrite(name);
    WriteAll(lines, transform);
}

void BryNewlineFilter::WriteTo(int fd, const TStringList& lines, const LineTransform& transform) {
    AttachForWrite(fd);
    WriteAll(lines, transform);
}

std::unique_ptr<TStringList> BryNewlineFilter::ReadAll() {
    auto lines = std::make_unique<TStringList>();
    try {
        if (!IsEndOfFile()) {
            ReserveForFile(*lines);
        }
        while (!IsEndOfFile()) {
            lines->Add(ReadLine());
        }
        Close();
        if (lastLineEnd != NewlineType::UNKNOWN) {
            newlineType = lastLineEnd; // a whole file read is written back with its line end
        }
    } catch (...) {
        Abandon();
        throw;
    }
    return lines;
}

// The list grows once instead of doubling: the whole file is taken to hold lines as densely
// as the block read first. Only reserved, so a guess too high costs no memory.
void BryNewlineFilter::ReserveForFile(TStringList& lines) {
    struct stat st {};
    if (fstat(handle, &st) != 0 || !S_ISREG(st.st_mode) || dataLength == 0) {
        return;
    }
    std::size_t ends = CountOf(buffer.get(), dataLength, '\n');
    if (ends == 0) {
        ends = CountOf(buffer.get(), dataLength, '\r');
    }
    const double perByte = static_cast<double>(ends + 1) / static_cast<double>(dataLength);
    const double expected = perByte * static_cast<double>(st.st_size) * 1.1 + 16;
    lines.Reserve(
        static_cast<int>(std::min(expected, static_cast<double>(std::numeric_limits<int>::max()))));
}

void BryNewlineFilter::WriteAll(const TStringList& lines, const LineTransform& transform) {
    try {
        for (const AnsiString& line : lines) {
            if (transform) {
                transform(line, output);
            } else {
                output.append(line);
            }
            EndLine();
        }
        Close();
    } catch (...) {
        // whatever stopped the write, a partial replacement must never be put in place
        Abandon();
        throw;
    }
}

void BryNewlineFilter::OpenForRead(const AnsiString& name) {
    CloseQuietly();
    fileName = name;
    ResetError();
    const int fd = sys::Open(name.c_str(), O_RDONLY);
    if (fd < 0) {
        Fail(errno);
    }
    Attach(fd, Mode::Reading, true);
}

void BryNewlineFilter::OpenForWrite(const AnsiString& name) {
    CloseQuietly();
    fileName = name;
    ResetError();
    try {
        writer = std::make_unique<SafeFileWriter>(name);
    } catch (const FileWriteError& e) {
        Fail(e.Code());
    }
    Attach(-1, Mode::Writing, false);
}

void BryNewlineFilter::Attach(int fd, Mode newMode, bool owned) {
    handle = fd;
    ownsHandle = owned;
    mode = newMode;
    readOffset = readEnd = -1;
    dataStart = dataLength = scanned = 0;
    nextEndsKnown = false;
    endOfFile = false;
    lastLineEnd = NewlineType::UNKNOWN;
    output.clear();
    writeFailed = false;
}

void BryNewlineFilter::Close() {
    endOfFile = false;
    dataStart = dataLength = scanned = 0;
    nextEndsKnown = false;
    fileName.clear();
    ResetError();
    if (mode == Mode::Closed) {
        return;
    }
    int failure = 0;
    try {
        if (IsWriting() && !writeFailed) {
            FinishWrite();
        }
    } catch (const FileWriteError& e) {
        failure = e.Code();
    } catch (...) {
        Release();
        throw;
    }
    const int closeFailure = Release();
    if (failure == 0) {
        failure = closeFailure;
    }
    if (failure != 0) {
        Fail(failure);
    }
}

void BryNewlineFilter::CloseQuietly() {
    try {
        Close();
    } catch (const BryNewlineFilterIOException&) {
        // a close that fails while another file is opened, or at destruction, is dropped
    }
}

void BryNewlineFilter::Abandon() {
    const int code = errorCode;
    AnsiString message = errorMessage;
    writeFailed = true;
    CloseQuietly();
    errorCode = code;
    errorMessage = std::move(message);
}

// Writes what is left and puts the file in place; throws FileWriteError.
void BryNewlineFilter::FinishWrite() {
    if (background) {
        background->Wait();
    }
    WriteOutput(output);
    if (writer) {
        writer->Commit();
    }
}

// Hands a block of output to the file or to the caller's descriptor.
void BryNewlineFilter::WriteOutput(const AnsiString& block) {
    if (blockHash) {
        blockHash->Update(block);
    }
    if (writer) {
        writer->Write(block);
    } else if (sink) {
        sink(block);
    } else {
        SafeFileWriter::WriteFully(handle, block);
    }
}

// Drops an uncommitted write and closes; the close's errno or 0.
int BryNewlineFilter::Release() {
    background.reset(); // waits for a block being written, whose failure no longer matters
    writing.clear();
    writing.shrink_to_fit();
    writer.reset();
    sink = nullptr;
    const int fd = std::exchange(handle, -1);
    const int failure = ownsHandle && sys::Close(fd) != 0 ? errno : 0;
    mode = Mode::Closed;
    output.clear();
    output.shrink_to_fit();
    writeFailed = false;
    return failure;
}

bool BryNewlineFilter::IsWriting() const {
    return mode == Mode::Writing || mode == Mode::Stream;
}

void BryNewlineFilter::RequireOpen() {
    if (mode == Mode::Closed) {
        Fail(0, kNotOpened);
    }
}

void BryNewlineFilter::RequireReading() {
    RequireOpen();
    if (mode != Mode::Reading) {
        Fail(EBADF);
    }
}

// Writes go to either kind of output: a file of our own or a descriptor the caller owns.
void BryNewlineFilter::RequireWriting() {
    RequireOpen();
    if (!IsWriting()) {
        Fail(EBADF);
    }
}

void BryNewlineFilter::ResetError() {
    errorCode = 0;
    errorMessage.clear();
}

void BryNewlineFilter::Fail(int code, AnsiString message) {
    errorCode = code;
    errorMessage = message;
    throw BryNewlineFilterIOException(code, std::move(message));
}

void BryNewlineFilter::Fail(int code) {
    Fail(code, ErrorText(code));
}

bool BryNewlineFilter::IsEndOfFile() {
    RequireReading();
    if (dataStart == dataLength && !endOfFile) {
        FillBuffer();
    }
    return endOfFile && dataStart == dataLength;
}

AnsiString BryNewlineFilter::ReadLine() {
    return AnsiString(ReadLineView());
}

std::string_view BryNewlineFilter::ReadLineView() {
    RequireReading();
    for (;;) {
        const std::size_t end = FindLineEnd();
        CheckLineLength(end);
        if (end == dataLength && endOfFile) {
            return ExtractLine(end, 0);
        }
        const std::string_view data(buffer.get(), dataLength);
        const std::optional<std::size_t> after =
            end == dataLength ? std::nullopt : lineends::EndOfLineEnd(data, end, !endOfFile);
        if (!after) {
            scanned = end - dataStart;
            FillBuffer();
            continue;
        }
        lastLineEnd = lineends::TypeOf(data.substr(end, *after - end));
        return ExtractLine(end, *after - end);
    }
}

// The line from dataStart, read up to end so far.
void BryNewlineFilter::CheckLineLength(std::size_t end) {
    if (longestLine != 0 && end - dataStart > longestLine) {
        Fail(EFBIG);
    }
}

std::string_view BryNewlineFilter::ReadRestView() {
    RequireReading();
    while (!endOfFile) {
        FillBuffer();
    }
    const std::string_view rest(buffer.get() + dataStart, dataLength - dataStart);
    dataStart = dataLength;
    scanned = 0;
    return rest;
}

// Position of the first CR or LF after the scanned bytes, or dataLength. Where each of
// them comes next is kept until it is passed, so a file without CR is searched for CR once
// per read, not once per line.
std::size_t BryNewlineFilter::FindLineEnd() {
    const std::size_t from = dataStart + scanned;
    if (!nextEndsKnown || nextLf < from) {
        nextLf = Find(from, '\n');
    }
    if (!nextEndsKnown || nextCr < from) {
        nextCr = Find(from, '\r');
    }
    nextEndsKnown = true;
    return std::min(nextLf, nextCr);
}

std::size_t BryNewlineFilter::Find(std::size_t from, char byte) const {
    const char* const base = buffer.get();
    const void* found = std::memchr(base + from, byte, dataLength - from);
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - base) : dataLength;
}

std::string_view BryNewlineFilter::ExtractLine(std::size_t end, std::size_t skip) {
    const std::string_view line(buffer.get() + dataStart, end - dataStart);
    dataStart = end + skip;
    scanned = 0;
    return line;
}

void BryNewlineFilter::FillBuffer() {
    if (endOfFile) {
        return;
    }
    if (background) {
        background->Wait(); // the block being hashed may move now
    }
    MakeRoom();
    ResetError();
    std::size_t room = bufferSize - dataLength;
    if (readEnd >= 0) {
        room = std::min(room, static_cast<std::size_t>(readEnd - readOffset));
    }
    const ssize_t got =
        room == 0 ? 0 : sys::Read(handle, buffer.get() + dataLength, room, readOffset);
    if (got < 0) {
        Fail(errno);
    }
    if (readOffset >= 0) {
        readOffset += got;
    }
    if (got == 0) {
        if (readOffset < readEnd) {
            Fail(EIO); // the file shrank while it was read
        }
        endOfFile = true;
    }
    if (got > 0 && blockHash) {
        HashRead({buffer.get() + dataLength, static_cast<std::size_t>(got)});
    }
    dataLength += static_cast<std::size_t>(got);
    nextEndsKnown = false;
}

void BryNewlineFilter::HashBlocks(ContentHash* hash) {
    if (background && !IsWriting()) {
        background->Wait();
    }
    blockHash = hash;
}

// The block stays where it is until the next read, which waits for the hash first.
void BryNewlineFilter::HashRead(std::string_view block) {
    if (!background) {
        background = std::make_unique<BackgroundTask>();
    }
    background->Run([hash = blockHash, block] { hash->Update(block); });
}

// Moves the unfinished line to the front, or grows the buffer for a long line, only
// when the free tail is too short for an efficient read.
void BryNewlineFilter::MakeRoom() {
    if (bufferSize - dataLength >= kMinRead) {
        return;
    }
    const std::size_t held = dataLength - dataStart;
    if (dataStart > 0) {
        std::memmove(buffer.get(), buffer.get() + dataStart, held);
        dataStart = 0;
        dataLength = held;
    }
    if (bufferSize - dataLength < kMinRead) {
        auto larger = std::make_unique_for_overwrite<char[]>(2 * bufferSize);
        std::memcpy(larger.get(), buffer.get(), dataLength);
        buffer = std::move(larger);
        bufferSize *= 2;
    }
}

void BryNewlineFilter::WriteLine(const AnsiString& line) {
    RequireWriting();
    ResetError();
    output.append(line);
    EndLine();
}

void BryNewlineFilter::WriteLine(std::string_view line, const LineTransform& transform) {
    RequireWriting();
    ResetError();
    transform(line, output);
    EndLine();
}

// Reads backwards from the end a block at a time.
NewlineType BryNewlineFilter::LastLineEndOf(int fd, off_t offset) {
    ResetError();
    struct stat st {};
    if (sys::Fstat(fd, &st) != 0) {
        Fail(errno);
    }
    const auto block = std::make_unique_for_overwrite<char[]>(kBlockSize);
    bool lfAfter = false; // the block read before ended in an LF: a CR here pairs with it
    for (off_t end = st.st_size; end > offset;) {
        const auto length = static_cast<std::size_t>(std::min<off_t>(end - offset, kBlockSize));
        const off_t start = end - static_cast<off_t>(length);
        const ssize_t got = sys::Read(fd, block.get(), length, start);
        if (got < 0) {
            Fail(errno);
        }
        if (static_cast<std::size_t>(got) != length) {
            Fail(EIO); // the file shrank while it was read
        }
        for (std::size_t i = length; i-- > 0;) {
            const char c = block[i];
            if (lfAfter) {
                return c == '\r' ? NewlineType::CR_LF : NewlineType::LF;
            }
            if (c == '\r') {
                return NewlineType::CR;
            }
            lfAfter = c == '\n';
        }
        end = start;
    }
    return lfAfter ? NewlineType::LF : NewlineType::UNKNOWN;
}

std::string_view BryNewlineFilter::LineEnd() const {
    return lineends::TextOf(newlineType);
}

void BryNewlineFilter::EndLine() {
    output.append(LineEnd());
    if (output.size() >= kBlockSize) {
        FlushOutput();
    }
}

void BryNewlineFilter::WriteBlock(AnsiString& block) {
    RequireWriting();
    ResetError();
    if (output.empty()) {
        std::swap(output, block); // no copy: the block's buffer goes on to be written
    } else {
        output.append(block);
    }
    block.clear();
    if (output.size() >= kBlockSize) {
        FlushOutput();
        // The caller gets the buffer written before, as large as a block: filling it again
        // takes no new memory.
        std::swap(output, block);
    }
}

// The full block is written on a thread of its own while the next one is gathered; a
// failure shows at the next flush or at the close.
void BryNewlineFilter::FlushOutput() {
    try {
        if (!background) {
            background = std::make_unique<BackgroundTask>();
        }
        background->Wait();
        std::swap(output, writing);
        background->Run([this] { WriteOutput(writing); });
    } catch (const FileWriteError& e) {
        writeFailed = true;
        Fail(e.Code());
    }
    output.clear();
}
