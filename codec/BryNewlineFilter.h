// Reads a text file into lines, recording its line ends, and writes lines with a chosen
// line end through SafeFileWriter, so no failed or killed write loses the old file.
#pragma once

#include "codec/BryNewlineFilterIOException.h"
#include "codec/Codes.h"
#include "platform/AnsiString.h"
#include "platform/BackgroundTask.h"
#include "platform/SafeFileWriter.h"
#include "platform/TStringList.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <sys/types.h>

class ContentHash;

class BryNewlineFilter {
public:
    BryNewlineFilter();
    ~BryNewlineFilter();
    BryNewlineFilter(const BryNewlineFilter&) = delete;
    BryNewlineFilter& operator=(const BryNewlineFilter&) = delete;

    static AnsiString TypeToName(NewlineType type);
    // Case-insensitive; any other text gives UNKNOWN.
    static NewlineType NameToType(const AnsiString& name);

    bool SetNewlineType(NewlineType type);
    NewlineType GetNewlineType() const { return newlineType; }

    // Appends each line as it is to be written to out, so that no converted copy of a list
    // is held and no line passes through a string of its own.
    using LineTransform = std::function<void(std::string_view line, AnsiString& out)>;

    // A whole file as a list of lines, and a list written whole: the tests' reference model
    // (tests/support/ListPipeline.h) and the benchmarks use them, the programs read and write
    // line by line (below). Both throw BryNewlineFilterIOException.
    std::unique_ptr<TStringList> ReadFile(const AnsiString& fileName);
    void WriteFile(const AnsiString& fileName, const TStringList& lines,
                   const LineTransform& transform = {});
    // The same on a descriptor the caller keeps open (standard input and output); zuvconv
    // holds a pipe it cannot read twice with ReadFrom when no temporary file can take it.
    std::unique_ptr<TStringList> ReadFrom(int fd);
    void WriteTo(int fd, const TStringList& lines, const LineTransform& transform = {});

    // Line by line on a descriptor the caller keeps open. A regular file can be read again
    // from offset with positioned reads; -1 reads on from where the descriptor is. A length
    // other than -1 reads only that much, and a file that ends before it fails with EIO.
    void AttachForRead(int fd, off_t offset = -1, off_t length = -1);
    void AttachForWrite(int fd);
    // Written blocks go to sink instead, in order, perhaps on another thread; what it throws
    // (FileWriteError) fails the write as a failed write call does.
    using BlockSink = std::function<void(std::string_view block)>;
    void AttachForWrite(BlockSink sink);
    // The next line as a view into the read buffer, valid until the next call on the filter.
    std::string_view ReadLineView();
    // A line longer than bytes fails ReadLineView with EFBIG as soon as that many are read,
    // before the line is held whole; 0, the default, takes lines of any length.
    void SetLongestLine(std::size_t bytes) { longestLine = bytes; }
    // All that is left to read, as one view into the read buffer, valid until the next call
    // on the filter: for a caller that reads a bounded range whole.
    std::string_view ReadRestView();
    // Writes the line as transform makes it, and the line end.
    void WriteLine(std::string_view line, const LineTransform& transform);
    // Writes lines that already end in LineEnd(); block is left empty for the caller to
    // fill again.
    void WriteBlock(AnsiString& block);
    // The bytes written after each line.
    std::string_view LineEnd() const;
    // Every block read or written from now on goes into hash as well, in order, until this is
    // called with nullptr: a block read is hashed on a thread of its own while its lines are
    // taken, one written on the thread that writes it. The hash is whole once the filter is
    // closed, or this is called again (which waits for a read block's hash). Not called while
    // a write is open.
    void HashBlocks(ContentHash* hash);
    // HashBlocks for as long as this lasts; a null hash hashes nothing.
    class BlockHashing {
    public:
        BlockHashing(BryNewlineFilter& hashed, ContentHash* hash) : filter(hashed) {
            filter.HashBlocks(hash);
        }
        ~BlockHashing() { filter.HashBlocks(nullptr); }
        BlockHashing(const BlockHashing&) = delete;
        BlockHashing& operator=(const BlockHashing&) = delete;

    private:
        BryNewlineFilter& filter;
    };
    // The line end that reading the regular file open on fd from offset would meet last,
    // or UNKNOWN for none; the descriptor's position is unchanged.
    NewlineType LastLineEndOf(int fd, off_t offset);

    void OpenForRead(const AnsiString& fileName);
    // The target changes only when Close commits the write (see SafeFileWriter).
    void OpenForWrite(const AnsiString& fileName);
    // Finishes a write (the target is replaced only if no write failed) and resets reading.
    void Close();
    // Closes without replacing anything, keeping the last failure's code and text: for a
    // write that something else stopped.
    void Abandon();
    AnsiString ReadLine();
    void WriteLine(const AnsiString& line);
    bool IsEndOfFile();

    int GetErrorCode() const { return errorCode; }
    const AnsiString& GetErrorMessage() const { return errorMessage; }

private:
    enum class Mode : std::uint8_t {
        Closed,
        Reading,
        Writing, // through a SafeFileWriter, committed by Close
        Stream   // to a descriptor the caller owns
    };

    std::unique_ptr<TStringList> ReadAll();
    void ReserveForFile(TStringList& lines);
    void WriteAll(const TStringList& lines, const LineTransform& transform);
    void Attach(int fd, Mode newMode, bool owned);
    void CloseQuietly();
    void FillBuffer();
    void HashRead(std::string_view block);
    void MakeRoom();
    std::size_t FindLineEnd();
    std::size_t Find(std::size_t from, char byte) const;
    std::string_view ExtractLine(std::size_t end, std::size_t skip);
    void CheckLineLength(std::size_t end);
    void EndLine();
    void FlushOutput();
    void FinishWrite();
    void WriteOutput(const AnsiString& block);
    int Release();
    void ResetError();
    [[noreturn]] void Fail(int code, AnsiString message);
    [[noreturn]] void Fail(int code);
    void RequireOpen();
    void RequireReading();
    void RequireWriting();
    bool IsWriting() const;

    AnsiString fileName;
    int handle = -1; // -1 when closed: descriptor 0 is standard input
    bool ownsHandle = false;
    off_t readOffset = -1; // where the next positioned read starts, -1 for plain reads
    off_t readEnd = -1;    // where positioned reads stop, -1 at the end of the file
    Mode mode = Mode::Closed;
    int errorCode = 0;
    AnsiString errorMessage;

    std::unique_ptr<char[]> buffer;
    std::size_t bufferSize = 0;
    std::size_t dataStart = 0;  // first byte not yet taken out as a line
    std::size_t dataLength = 0; // end of the bytes held
    std::size_t scanned = 0;    // bytes after dataStart known to hold no line end
    std::size_t nextLf = 0;     // first LF at or after the scan position, or dataLength
    std::size_t nextCr = 0;     // the same for CR
    bool nextEndsKnown = false;
    bool endOfFile = false;
    std::size_t longestLine = 0;

    std::unique_ptr<SafeFileWriter> writer;     // while writing a file
    BlockSink sink;                             // while writing to a caller's sink
    AnsiString output;                          // gathered output not yet written
    AnsiString writing;                         // a full block handed to background
    std::unique_ptr<BackgroundTask> background; // writes blocks, or hashes those read
    bool writeFailed = false;
    ContentHash* blockHash = nullptr;

    // The line end writes use, and the last one a read met: two things, as a line read never
    // changes how the next one is written.
    NewlineType newlineType = NewlineType::UNKNOWN;
    NewlineType lastLineEnd = NewlineType::UNKNOWN;
};
