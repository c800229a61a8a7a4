#pragma once

#include "framework/Array.h"
#include "framework/Stream.h"
#include "framework/String.h"

#include <cstdint>
#include <cstdio>
#include <string>

// The framework's file stream. A file is read into one memory buffer (the whole file, or a
// sliding window of it) and written in one piece when the stream is closed. A stream in read
// mode keeps its file open from construction to Close (or destruction), so that loading a
// window is one positioned read; a written file is opened only at Close.
//
// With the checksum flag the file begins with a little-endian CRC-32 of every byte after
// it; the word is checked when the file is opened for reading and written at Close.
// Stream positions count content bytes, so position 0 is then file offset 4.
//
// Reads never pass the bytes the file holds and return the count really read; the write
// buffer grows with what is written. Closing a file written in write mode replaces it
// atomically (a temporary file beside it, flushed, then renamed over it); Close reports
// whether the data reached the disk.
class FileStream : public Stream {
public:
    enum FileMode { kRead = 0, kWrite = 1, kAppend = 2 };
    enum StreamSeekOrigin { kSeekStart = 0, kSeekEnd = 1, kSeekCurrent = 2 };

    // Path, mode, buffer size (the window in read mode without checksum, raised to 16 KiB or
    // the file's size when smaller; the initial write buffer otherwise) and the checksum
    // flag. The existing file is not read in write or append mode.
    FileStream(const String& path, FileMode mode, int32_t bufferSize, bool checksum);
    // Frees the buffer if Close was not called; never writes.
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    void Skip(int32_t count) override;
    int32_t Read(signed char* dst, int32_t count) override;
    int32_t Write(const signed char* src, int32_t count) override;
    int32_t GetPosition() const override;
    void SetPosition(int32_t position) override;
    bool IsValid() const override { return mValid; }
    // In write and append modes stores the checksum word and writes the buffer (write
    // replaces the file atomically, append adds to its end); false when that failed or
    // the stream was already closed. Frees the buffer in every mode.
    bool Close() override;

    // Content size in bytes (without the checksum word); -1 when unknown.
    int32_t GetSize() const;
    int32_t GetLength() const override { return GetSize(); }
    int GetFileErrorState() const { return 0; }
    // In read mode, the system's error number when the file could not be opened (ENOENT for
    // a missing file or a link that leads nowhere), kErrorNotAPlainFile (framework/PlainFile.h)
    // for a folder, a named pipe, a device or a socket at the path; 0 when it opened.
    int GetOpenError() const { return mOpenError; }
    // After a Close that failed in write or append mode, the system's error number of the
    // failed write (ENOSPC, EACCES, ...; EIO when the stream broke before it reached the
    // disk); 0 otherwise.
    int GetWriteError() const { return mWriteError; }

    bool IsEndOfFile() const;
    // The next line (bytes taken as ISO 8859-1 units, stopping at a zero byte): a line
    // feed ends it and a carriage return right before it is dropped; lines longer than
    // 2047 bytes come back in pieces of 2047.
    String ReadLine();

    static bool FileExists(const String& path);
    static bool FileDelete(const String& path);
    // An error number as text for a message (kErrorNotAPlainFile too); for too many open
    // files, with the limit.
    static std::string DescribeError(int error);
    // Names of the entries of a folder (owned by the caller), null when it cannot be read.
    static PtrArray<String>* ListAllFiles(const String& folder);
    // True when the free-space query succeeds and reports at least `bytes` free.
    static bool IsSpaceAvailable(int64_t bytes);

    static constexpr int32_t kLineBufferSize = 2048;

private:
    void InitReadMode(int32_t bufferSize);
    // Loads the window at a file offset; the count read, -1 when the file is not open.
    int32_t RefreshBuffer(int32_t offset);
    // Up to `count` bytes at a file offset straight from the open file; the count read.
    int32_t ReadAt(signed char* dst, int64_t offset, int32_t count) const;
    // Makes room for `needed` buffer bytes in write and append modes.
    bool Reserve(int64_t needed);
    int32_t HeaderSize() const { return mChecksum ? 4 : 0; }
    bool Windowed() const { return mMode == kRead && !mChecksum; }

    String mPath;
    FileMode mMode;
    int32_t mSize = -1;
    bool mChecksum;
    bool mValid = false;
    int32_t mWindowStart = 0;
    int32_t mCapacity = 0;
    signed char* mBuffer = nullptr;
    int32_t mLength = 0;
    int32_t mPosition = 0;
    bool mClosed = false;
    int mFd = -1; // the file, open in read mode until Close
    int mOpenError = 0;
    int mWriteError = 0;
};

// A thin wrapper of a stdio file (byte mode). Paths reach the OS one UTF-16 unit to one byte;
// a path with a unit above U+00FF does not open. In read mode only a plain file opens (or a
// link to one): anything else at the path is not open, and never waited on.
class VnCBasicFileStream {
public:
    VnCBasicFileStream(const String& path, FileStream::FileMode mode);
    virtual ~VnCBasicFileStream();
    VnCBasicFileStream(const VnCBasicFileStream&) = delete;
    VnCBasicFileStream& operator=(const VnCBasicFileStream&) = delete;

    bool IsOpen() const;
    void Close();
    int32_t GetSize() const;
    int32_t GetCurrentPosition() const;
    bool Seek(FileStream::StreamSeekOrigin origin, int32_t offset);
    int32_t Read(signed char* dst, int32_t count);

    // Whether the path opens for reading (a named pipe is opened without waiting for a writer).
    static bool FileExists(const String& path);
    // The file's size, 0 when it cannot be opened.
    static int32_t GetFileSize(const String& path);
    // Up to `count` bytes from `offset`; the count read, 0 when the file cannot be opened (or
    // is no plain file).
    static int32_t ReadFile(const String& path, signed char* dst, int offset, int count);
    // Write mode: replaces the file atomically. Append mode: adds to its end (on failure
    // the file is cut back to its old length). True when every byte reached the disk; else
    // `error`, when given, receives the error number of the call that failed (ENOSPC for a
    // full disk, EACCES, EISDIR for a folder at the path, ...).
    static bool WriteFile(const String& path, const signed char* src, int count,
                          FileStream::FileMode mode, int* error = nullptr);

    // The OS form of a path (one byte per unit); false for a unit above U+00FF or a 0 unit.
    static bool NarrowPath(const String& path, char* out, int32_t outSize);

protected:
    std::FILE* mFile = nullptr;
    FileStream::FileMode mMode;
};

// The folder operations of the platform, on top of the basic file stream.
class IPhoneBasicFileStream : public VnCBasicFileStream {
public:
    IPhoneBasicFileStream(const String& path, FileStream::FileMode mode)
        : VnCBasicFileStream(path, mode) {}

    // Entry names of a folder in the order the OS lists them ("." and ".." left out;
    // names cut at 255 bytes, each byte one unit); null when the folder cannot be read.
    static PtrArray<String>* ListAllFiles(const String& folder);
    // True when the file was removed.
    static bool FileDelete(const String& path);
    // Free bytes on the file system of the documents folder; -1 when the query fails. A
    // figure set with SetAvailableSpace (or the setting TARNWICK_FREE_SPACE_BYTES, read once)
    // is answered instead of the file system's.
    static int64_t GetAvailableSpace();
    // The free-space figure answered from now on; a negative figure measures the disk again.
    static void SetAvailableSpace(int64_t bytes);
    // The folder whose file system GetAvailableSpace measures (the data folder).
    static void SetDocumentsFolder(const String& folder);
    // Creates a folder with its intermediate folders; true when it exists afterwards.
    static bool CreateDirectory(const String& path);
};
