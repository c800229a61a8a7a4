#pragma once

#include <cstdint>

#include "framework/String.h"
#include "songs/FileSegmentStream.h"

class FileStream;
class Stream;

// One save file: its path, its segments, its write counter and the magic number it last
// read. The file is a little-endian CRC-32 of everything after it, the magic 0x952ff000
// (little-endian), the write counter (little-endian), then each segment in index order (a
// little-endian valid flag and the body).
//
// Reading (OnReadSync) never fails as a whole: a missing file, a file that cannot be opened,
// a bad checksum, a wrong magic, a file too short for its segments, or a valid segment whose
// fixed text runs past its body all leave every segment not valid and the counter at 0, and
// the read state says which. Only a valid file sets the counter and the segments' flags and
// bodies.
//
// Writing (OnWriteSync) writes nothing when no segment is modified. Otherwise the whole file
// goes to a temporary file beside the path, is flushed to the disk and renamed over it, so
// the path holds either the old file or the new one, whole. Only when that succeeded does
// the counter rise and do the modified flags clear; a failure is logged and reported, and
// the next write tries again with the same changes.
//
// Main thread only.
class FileHandler {
public:
    static constexpr int32_t kMagic = static_cast<int32_t>(0x952ff000u);
    // CRC word, magic and counter.
    static constexpr int32_t kHeaderSize = 12;

    enum SerializationOperation : int32_t { kReadFile = 0, kWriteFile = 1 };
    // What the last read found.
    enum ReadState : int32_t {
        kNotRead = 0,     // no read yet
        kMissing = 1,     // no file at the path
        kBadChecksum = 2, // unreadable, under 5 bytes, or a checksum mismatch
        kDamaged = 3,     // not of a save's size, or a good checksum but a wrong magic or a
                          // bad text count
        kValid = 4,
        kUnreadable = 5, // a file is there but could not be opened (no right to read it,
                         // too many files open, a link that leads nowhere): said on
                         // standard error
    };

    // Takes ownership of the array (allocated with new[]) and of its segments.
    FileHandler(const String& path, FileSegmentStream** segments, int32_t count);
    virtual ~FileHandler();
    FileHandler(const FileHandler&) = delete;
    FileHandler& operator=(const FileHandler&) = delete;

    const String& GetPathname() const { return mPath; }
    void SetPathname(const String& path) { mPath = path; }

    int32_t GetSegmentCount() const { return mCount; }
    // The segment in that mode with its cursor at 0; null for an index out of range.
    FileSegmentStream* GetSegmentStream(int32_t index, FileSegmentStream::Mode mode) const;
    // Clears the valid flag of every segment.
    void ResetSerializableData();
    bool IsAnySegmentModified() const;

    // 0 reads the file, 1 writes it; the result of OnReadSync or OnWriteSync.
    bool OnSerialize(SerializationOperation operation);
    // Reads the file at the path into the segments; always true.
    bool OnReadSync();
    // Reads a save file's contents (everything after the checksum word) from a stream whose
    // checksum verdict is given. Bounded by the stream: a short stream leaves the file damaged.
    void ReadFromStream(Stream& stream, bool checksumValid);
    void ReadFromFileStream(FileStream* stream);
    // True when the file on disk holds every change: nothing was modified, or the new file
    // was written whole. False (logged with its cause) when the write failed.
    bool OnWriteSync();
    // The error number of the last write that failed (ENOSPC, EACCES, EISDIR, ...); 0 after
    // a write that held.
    int GetWriteError() const { return mWriteError; }
    // When the last read found the file unreadable, the error number of the call that failed;
    // 0 otherwise. IsUnreadableFileRefused tells whether it was the file itself that could
    // not be opened (rather than its path looked up).
    int GetReadError() const { return mReadError; }
    bool IsUnreadableFileRefused() const { return mReadRefused; }

    int32_t GetWriteCounter() const { return mCounter; }
    // The magic as last read: 0 until a file with a good checksum is read, then the value at
    // offset 4, right or wrong.
    int32_t GetMagic() const { return mMagic; }
    ReadState GetReadState() const { return mReadState; }
    // The bytes of the whole file: header and segments (8672 for the game's table).
    int32_t GetFileSize() const;

private:
    // Every segment not valid, bodies zeroed, counter 0.
    void Discard();
    // The file could not be looked up or, `opening`, opened for that error number:
    // kUnreadable, and a message (which names a link that leads nowhere as one).
    void Unreadable(int error, bool opening, bool linkToNothing = false);

    String mPath;
    int32_t mCount;
    FileSegmentStream** mSegments;
    int32_t mCounter = 0;
    int32_t mMagic = 0;
    ReadState mReadState = kNotRead;
    int mWriteError = 0;
    int mReadError = 0;
    bool mReadRefused = false;
};
