/*
 * Implements a byte stream over one file. In write mode the content grows in a memory buffer
 * behind a header of HeaderSize bytes and reaches the disk only in Close, with a CRC-32 stored in
 * the first 4 bytes when checksumming. In read mode a checksummed file is read whole and verified
 * once. Otherwise the file is read through a window, where mWindowStart is the window's file
 * offset and mPosition the place inside it. Positions given to callers leave out the header.
 */
#include "framework/FileStream.h"

#include "framework/PlainFile.h"

#include <zlib.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>

namespace {

constexpr int32_t kPathMax = 4096;
constexpr int32_t kMinWindow = 16384;

// zlib's CRC-32 of everything after the first 4 bytes, which hold the stored checksum; 4 bytes or
// fewer give 0.
uint32_t ContentCrc(const signed char* buffer, int32_t length) {
    if (length <= 4) {
        return 0;
    }
    return static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(buffer + 4), static_cast<uInt>(length - 4)));
}

uint32_t LoadLE32(const signed char* p) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
           (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

void StoreLE32(signed char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<signed char>((v >> (8 * i)) & 0xFF);
    }
}

} // namespace

FileStream::FileStream(const String& path, FileMode mode, int32_t bufferSize, bool checksum)
    : mPath(path), mMode(mode), mChecksum(checksum) {
    if (mode == kRead) {
        InitReadMode(bufferSize);
        return;
    }
    // The buffer reserves the header plus the asked size, a negative size counting as 0. The
    // header is zeroed and size, length and position start after it, so the first write lands
    // behind it.
    const int32_t header = HeaderSize();
    mValid = Reserve(std::max<int64_t>(bufferSize, 0) + header);
    if (mValid) {
        std::memset(mBuffer, 0, static_cast<size_t>(header));
    }
    mSize = mLength = mPosition = header;
}

FileStream::~FileStream() {
    if (mFd >= 0) {
        ::close(mFd);
    }
    delete[] mBuffer;
}

void FileStream::InitReadMode(int32_t bufferSize) {
    char narrow[kPathMax];
    struct stat st = {};
    if (!VnCBasicFileStream::NarrowPath(mPath, narrow, kPathMax)) {
        mOpenError = ENAMETOOLONG;
    } else {
        // Something other than a plain file at the path reads as a file that cannot be
        // opened (kErrorNotAPlainFile), and is never waited on.
        mFd = OpenPlainFileForReading(narrow, mOpenError, &st);
    }
    // A file too large for the 32-bit positions is not read.
    const int32_t fileSize =
        mFd >= 0 && st.st_size <= INT32_MAX ? static_cast<int32_t>(st.st_size) : 0;
    // -1 stands for no readable content (no file, an empty one or one too large), and GetSize then
    // reports -1.
    mSize = fileSize > 0 ? fileSize : -1;
    // A checksum needs the whole file at once, so that buffer is the file's size; otherwise the
    // caller's size is the window.
    mCapacity = mChecksum ? mSize : bufferSize;
    // Example: a 1024-byte request on a 100000-byte file gets a 16384-byte window; on a 3000-byte
    // file it gets 3000.
    if (!mChecksum && bufferSize > 0 && bufferSize < kMinWindow) {
        // Windows of at least 16 KiB (never more than the file): each window is one read of
        // the file, and a read per kilobyte costs more than the load it feeds. What reads
        // return is the same for any window size.
        mCapacity = std::min(kMinWindow, std::max(bufferSize, mSize));
    }
    // A capacity of 0 or less, as for a checksummed read with no file, allocates nothing.
    if (mCapacity <= 0) {
        mCapacity = 0;
        return;
    }
    mBuffer = new (std::nothrow) signed char[static_cast<size_t>(mCapacity)];
    if (mBuffer == nullptr) {
        mCapacity = 0;
        return;
    }
    const int32_t loaded = RefreshBuffer(0);
    if (loaded < 0) {
        return;
    }
    if (mChecksum) {
        // The file must hold the 4-byte checksum and at least one content byte, must have been
        // read in full, and the stored value must match the CRC of the rest.
        mValid = mSize >= 5 && loaded == mSize && LoadLE32(mBuffer) == ContentCrc(mBuffer, mLength);
        // The whole file is in memory: nothing more is read from it.
        ::close(mFd);
        mFd = -1;
    } else {
        mValid = true;
    }
}

int32_t FileStream::ReadAt(signed char* dst, int64_t offset, int32_t count) const {
    int32_t done = 0;
    // Repeats pread at the advancing offset, retrying after interrupts. End of file or an error
    // stops it early, so the count may be short, and it is 0 with no descriptor.
    while (mFd >= 0 && done < count) {
        const ssize_t n = ::pread(mFd, dst + done, static_cast<size_t>(count - done),
                                  static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<int32_t>(n);
    }
    return done;
}

int32_t FileStream::RefreshBuffer(int32_t offset) {
    if (mFd < 0) {
        return -1;
    }
    mWindowStart = offset;
    int32_t count = 0;
    // A window never reads past the file's end; an offset at or past it, or a negative one, loads
    // nothing.
    const int32_t want = std::min(mSize - offset, mCapacity);
    if (want >= 1 && offset >= 0) {
        count = ReadAt(mBuffer, offset, want);
    }
    mLength = count;
    mPosition = HeaderSize();
    return count;
}

bool FileStream::Reserve(int64_t needed) {
    if (needed <= mCapacity) {
        return true;
    }
    if (needed > INT32_MAX) {
        return false;
    }
    // At least doubling, with 16 as floor and INT32_MAX as ceiling, keeps growth rare for many
    // small writes; only the mLength bytes written are copied. Example: capacity 100 and a need of
    // 130 give 200.
    int64_t capacity = std::max<int64_t>(needed, static_cast<int64_t>(mCapacity) * 2);
    capacity = std::min<int64_t>(std::max<int64_t>(capacity, 16), INT32_MAX);
    signed char* grown = new (std::nothrow) signed char[static_cast<size_t>(capacity)];
    if (grown == nullptr) {
        return false;
    }
    if (mBuffer != nullptr) {
        std::memcpy(grown, mBuffer, static_cast<size_t>(mLength));
        delete[] mBuffer;
    }
    mBuffer = grown;
    mCapacity = static_cast<int32_t>(capacity);
    return true;
}

void FileStream::Skip(int32_t count) {
    mPosition += count;
}

int32_t FileStream::Read(signed char* dst, int32_t count) {
    if (mBuffer == nullptr || count <= 0) {
        return 0;
    }
    if (!Windowed()) {
        if (mPosition < 0 || mPosition >= mLength) {
            return 0;
        }
        const int32_t n = std::min(count, mLength - mPosition);
        std::memcpy(dst, mBuffer + mPosition, static_cast<size_t>(n));
        mPosition += n;
        return n;
    }
    int32_t copied = 0;
    while (copied < count) {
        if (mPosition < 0 || mPosition >= mLength) {
            // The window is used up (or the position left it): load the window that
            // starts at the current file offset.
            const int64_t offset = static_cast<int64_t>(mWindowStart) + mPosition;
            if (offset < 0 || offset >= mSize) {
                break;
            }
            const int32_t rest = count - copied;
            // Example: with a 16384-byte window that is used up, a 20000-byte read goes straight
            // into dst, and the empty window then starts after the bytes read.
            if (rest >= mCapacity) {
                // A read of a window or more goes straight to the destination; the
                // window is then empty at the new position.
                const int32_t got =
                    ReadAt(dst + copied, offset,
                           std::min<int32_t>(rest, mSize - static_cast<int32_t>(offset)));
                if (got <= 0) {
                    break;
                }
                copied += got;
                mWindowStart = static_cast<int32_t>(offset) + got;
                mLength = mPosition = 0;
                continue;
            }
            const int32_t got =
                ReadAt(mBuffer, offset,
                       std::min<int32_t>(mCapacity, mSize - static_cast<int32_t>(offset)));
            if (got <= 0) {
                break;
            }
            mWindowStart = static_cast<int32_t>(offset);
            mLength = got;
            mPosition = 0;
        }
        const int32_t n = std::min(count - copied, mLength - mPosition);
        std::memcpy(dst + copied, mBuffer + mPosition, static_cast<size_t>(n));
        mPosition += n;
        copied += n;
    }
    return copied;
}

int32_t FileStream::Write(const signed char* src, int32_t count) {
    if (mMode == kRead || mClosed || count <= 0 || mPosition < 0) {
        return 0;
    }
    const int64_t end = static_cast<int64_t>(mPosition) + count;
    if (!Reserve(end)) {
        mValid = false;
        return 0;
    }
    if (mPosition > mLength) {
        // A gap left by moving past the end reads as zeros.
        std::memset(mBuffer + mLength, 0, static_cast<size_t>(mPosition - mLength));
    }
    std::memcpy(mBuffer + mPosition, src, static_cast<size_t>(count));
    mPosition = static_cast<int32_t>(end);
    // Only a write that extends the content moves length and size; overwriting inside it keeps
    // them.
    if (mPosition > mLength) {
        mLength = mSize = mPosition;
    }
    return count;
}

int32_t FileStream::GetPosition() const {
    return mWindowStart + mPosition - HeaderSize();
}

void FileStream::SetPosition(int32_t position) {
    if (!Windowed()) {
        mPosition = position + HeaderSize();
        return;
    }
    const int32_t w = mCapacity;
    // Only a position inside the file that falls in another window-sized block reloads, at that
    // block's start. Example: window 16384 and position 40000 load from 32768 and leave mPosition
    // 7232. A position outside the file keeps the window, and Read then returns nothing.
    if (w > 0 && position >= 0 && position / w != mWindowStart / w && position < mSize) {
        RefreshBuffer(w * (position / w));
    }
    mPosition = position - mWindowStart;
}

int32_t FileStream::GetSize() const {
    return mSize < 0 ? -1 : mSize - HeaderSize();
}

bool FileStream::IsEndOfFile() const {
    return static_cast<int64_t>(mWindowStart) + mPosition >= mSize;
}

String FileStream::ReadLine() {
    // Holds the last byte read so that a carriage return just before the newline can be dropped. A
    // line ends at a newline, at end of file or when the buffer is nearly full, and a newline
    // first gives an empty string.
    unsigned char line[kLineBufferSize];
    int32_t count = 0;
    unsigned char held = static_cast<unsigned char>(ReadByte());
    if (held == '\n') {
        return String();
    }
    if (IsEndOfFile()) {
        line[count++] = held;
    } else {
        for (;;) {
            const unsigned char next = static_cast<unsigned char>(ReadByte());
            if (next == '\n') {
                if (held != '\r') {
                    line[count++] = held;
                }
                break;
            }
            line[count++] = held;
            held = next;
            if (IsEndOfFile() || count == kLineBufferSize - 2) {
                line[count++] = held;
                break;
            }
        }
    }
    // Each byte becomes one UTF-16 unit without decoding, and a zero byte ends the string early,
    // since String takes a terminated array.
    char16_t units[kLineBufferSize];
    int32_t n = 0;
    while (n < count && line[n] != 0) {
        units[n] = line[n];
        ++n;
    }
    units[n] = 0;
    return String(units);
}

bool FileStream::Close() {
    if (mClosed) {
        return false;
    }
    mClosed = true;
    if (mFd >= 0) {
        ::close(mFd);
        mFd = -1;
    }
    bool ok = true;
    // The checksum goes into the header just before the write; a buffer that failed to grow makes
    // Close fail with EIO and write nothing.
    if (mMode != kRead) {
        ok = mBuffer != nullptr && mValid;
        if (ok) {
            if (mChecksum) {
                StoreLE32(mBuffer, ContentCrc(mBuffer, mLength));
            }
            ok = VnCBasicFileStream::WriteFile(mPath, mBuffer, mLength, mMode, &mWriteError);
        } else {
            mWriteError = EIO;
        }
    }
    // Afterwards Read and Write return 0, and another Close returns false.
    delete[] mBuffer;
    mBuffer = nullptr;
    mCapacity = mLength = 0;
    return ok;
}

std::string FileStream::DescribeError(int error) {
    if (error == kErrorNotAPlainFile) {
        return "not a plain file (a folder, a named pipe, a device or a socket)";
    }
    std::string text = std::strerror(error);
    struct rlimit limit;
    // For too many open files the text adds the current limit, unless it is unlimited.
    if ((error == EMFILE || error == ENFILE) && ::getrlimit(RLIMIT_NOFILE, &limit) == 0 &&
        limit.rlim_cur != RLIM_INFINITY) {
        text += " (the limit of open files is " + std::to_string(limit.rlim_cur) +
                "; raise it, e.g. with ulimit -n)";
    }
    return text;
}

bool FileStream::FileExists(const String& path) {
    return VnCBasicFileStream::FileExists(path);
}

bool FileStream::FileDelete(const String& path) {
    return IPhoneBasicFileStream::FileDelete(path);
}

PtrArray<String>* FileStream::ListAllFiles(const String& folder) {
    return IPhoneBasicFileStream::ListAllFiles(folder);
}

bool FileStream::IsSpaceAvailable(int64_t bytes) {
    const int64_t space = IPhoneBasicFileStream::GetAvailableSpace();
    return space >= 0 && space >= bytes;
}
