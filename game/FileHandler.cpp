#include "game/FileHandler.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "framework/FileStream.h"

namespace {

// The path as 8-bit text for the log (units above U+00FF as '?').
std::string PrintablePath(const String& path) {
    std::string text;
    for (int32_t i = 0; i < path.GetLength(); ++i) {
        const char16_t unit = path.GetCharAt(i);
        text.push_back(unit <= 0xFF ? static_cast<char>(unit) : '?');
    }
    return text;
}

} // namespace

FileHandler::FileHandler(const String& path, FileSegmentStream** segments, int32_t count)
    : mPath(path), mCount(segments != nullptr && count > 0 ? count : 0), mSegments(segments) {}

FileHandler::~FileHandler() {
    if (mSegments != nullptr) {
        for (int32_t i = 0; i < mCount; ++i) {
            delete mSegments[i];
        }
        delete[] mSegments;
    }
}

FileSegmentStream* FileHandler::GetSegmentStream(int32_t index,
                                                 FileSegmentStream::Mode mode) const {
    if (index < 0 || index >= mCount) {
        return nullptr;
    }
    mSegments[index]->SetMode(mode);
    return mSegments[index];
}

void FileHandler::ResetSerializableData() {
    for (int32_t i = 0; i < mCount; ++i) {
        mSegments[i]->SetValidDataFlag(false);
    }
}

bool FileHandler::IsAnySegmentModified() const {
    for (int32_t i = 0; i < mCount; ++i) {
        if (mSegments[i]->IsModified()) {
            return true;
        }
    }
    return false;
}

int32_t FileHandler::GetFileSize() const {
    int32_t size = kHeaderSize;
    for (int32_t i = 0; i < mCount; ++i) {
        size += mSegments[i]->GetSize();
    }
    return size;
}

bool FileHandler::OnSerialize(SerializationOperation operation) {
    if (operation == kReadFile) {
        return OnReadSync();
    }
    if (operation == kWriteFile) {
        return OnWriteSync();
    }
    return false;
}

bool FileHandler::OnReadSync() {
    char narrow[4096];
    struct stat st;
    const bool named = VnCBasicFileStream::NarrowPath(mPath, narrow, sizeof(narrow));
    if (!named || ::stat(narrow, &st) != 0) {
        const int error = named ? errno : ENOENT;
        struct stat link;
        if (named && (error == ENOENT || error == ENOTDIR) && ::lstat(narrow, &link) == 0) {
            // A link that leads nowhere (to a disk not mounted yet, say) may lead to the
            // newest profile once its target is back: it is no missing file.
            Unreadable(error, false, true);
        } else if (error == ENOENT || error == ENOTDIR) {
            mReadState = kMissing;
            mReadError = 0;
        } else {
            Unreadable(error, false);
        }
        return true;
    }
    // A save always has the size of its layout: a file of any other size is damaged and is
    // not read at all (it could be of any size, up to filling the disk). Under 5 bytes it
    // counts as unreadable, as a file too short for its checksum always did.
    mReadError = 0;
    mReadRefused = false;
    const bool found = S_ISREG(st.st_mode);
    if (!found || st.st_size != GetFileSize()) {
        Discard();
        mMagic = 0;
        mReadState = found && st.st_size >= 5 ? kDamaged : kBadChecksum;
        return true;
    }
    FileStream stream(mPath, FileStream::kRead, GetFileSize() - 4, true);
    if (stream.GetOpenError() != 0) {
        Unreadable(stream.GetOpenError(), true);
    } else {
        ReadFromFileStream(&stream);
    }
    stream.Close();
    return true;
}

void FileHandler::Unreadable(int error, bool opening, bool linkToNothing) {
    Discard();
    mMagic = 0;
    mReadState = kUnreadable;
    mReadError = error;
    mReadRefused = opening;
    std::fprintf(stderr, "tarnwick: the save file %s cannot be read: %s%s; it is left as it is\n",
                 PrintablePath(mPath).c_str(),
                 linkToNothing ? "it is a link that leads nowhere: " : "",
                 FileStream::DescribeError(error).c_str());
}

void FileHandler::ReadFromFileStream(FileStream* stream) {
    ReadFromStream(*stream, stream->IsValid());
}

void FileHandler::Discard() {
    for (int32_t i = 0; i < mCount; ++i) {
        mSegments[i]->Clear();
    }
    mCounter = 0;
}

void FileHandler::ReadFromStream(Stream& stream, bool checksumValid) {
    Discard();
    mMagic = 0;
    if (!checksumValid) {
        mReadState = kBadChecksum;
        return;
    }
    signed char header[8] = {};
    const bool headerRead = stream.Read(header, 8) == 8;
    const auto word = [&header](int at) {
        return static_cast<int32_t>(
            static_cast<uint32_t>(static_cast<uint8_t>(header[at])) |
            static_cast<uint32_t>(static_cast<uint8_t>(header[at + 1])) << 8 |
            static_cast<uint32_t>(static_cast<uint8_t>(header[at + 2])) << 16 |
            static_cast<uint32_t>(static_cast<uint8_t>(header[at + 3])) << 24);
    };
    mMagic = word(0);
    if (!headerRead || mMagic != kMagic) {
        mReadState = kDamaged;
        return;
    }
    bool sound = true;
    for (int32_t i = 0; i < mCount && sound; ++i) {
        sound = mSegments[i]->Read(&stream) &&
                (!mSegments[i]->HasValidData() || mSegments[i]->IsLayoutSound());
    }
    if (!sound) {
        Discard();
        mReadState = kDamaged;
        return;
    }
    mCounter = word(4);
    mReadState = kValid;
}

bool FileHandler::OnWriteSync() {
    if (!IsAnySegmentModified()) {
        return true;
    }
    const int32_t counter = static_cast<int32_t>(static_cast<uint32_t>(mCounter) + 1u);
    FileStream stream(mPath, FileStream::kWrite, GetFileSize() - 4, true);
    stream.WriteLong(kMagic);
    stream.WriteLong(counter);
    bool ok = stream.IsValid();
    for (int32_t i = 0; i < mCount && ok; ++i) {
        ok = mSegments[i]->Write(&stream);
    }
    // Close writes the file in one piece (a temporary file, synced, renamed over the path);
    // it must run even after a failure so the buffer is freed.
    const bool closed = stream.Close();
    if (!ok || !closed) {
        // A segment that could not be put in the stream never reached the disk.
        mWriteError = ok && stream.GetWriteError() != 0 ? stream.GetWriteError() : EIO;
        std::fprintf(stderr,
                     "tarnwick: the save file %s could not be written: %s; the changes are "
                     "kept for the next save\n",
                     PrintablePath(mPath).c_str(), FileStream::DescribeError(mWriteError).c_str());
        return false;
    }
    mWriteError = 0;
    mCounter = counter;
    for (int32_t i = 0; i < mCount; ++i) {
        mSegments[i]->ClearModified();
    }
    return true;
}
