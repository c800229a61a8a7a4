/*
 * Reads a sound's encoded bytes from a file through the blob's decoder interface. The file is
 * opened lazily on the first read or seek, and Close releases the file and rewinds the position.
 */
#include "audio/OggFileReader.h"

#include <algorithm>
#include <climits>

#include "framework/FileStream.h"

OggFileReader::~OggFileReader() {
    Close();
}

void OggFileReader::SetFileName(String const& name) {
    mFileName = name;
}

bool OggFileReader::Open() {
    if (mFileName.IsEmpty()) {
        return false;
    }
    auto* file = new IPhoneBasicFileStream(mFileName, FileStream::kRead);
    // A failed open leaves any earlier file, size and position untouched.
    if (!file->IsOpen()) {
        delete file;
        return false;
    }
    delete mFile;
    mFile = file;
    mSize = file->GetSize();
    mPosition = 0;
    mOpen = true;
    return true;
}

size_t OggFileReader::Read(void* buffer, size_t size, size_t count) {
    if (!mOpen && !Open()) {
        return 0;
    }
    if (size == 0) {
        return 0;
    }
    // Caps one request at INT32_MAX bytes because the stream takes a 32-bit count.
    size_t const want = std::min<size_t>(size * count, INT32_MAX);
    int32_t const got = mFile->Read(static_cast<signed char*>(buffer), static_cast<int32_t>(want));
    if (got <= 0) {
        return 0;
    }
    mPosition += got;
    return static_cast<size_t>(got) / size;
}

int OggFileReader::Seek(int64_t& offset, int& whence) {
    if (!mOpen && !Open()) {
        return -1;
    }
    int64_t target = 0;
    // Unlike the blob, the target is worked out from the file's own position and size.
    if (!SeekTarget(offset, whence, mFile->GetCurrentPosition(), mFile->GetSize(), target)) {
        return -1;
    }
    if (!mFile->Seek(FileStream::kSeekStart, static_cast<int32_t>(target))) {
        return -1;
    }
    mPosition = mFile->GetCurrentPosition();
    // A seek to the end with offset 0 refreshes the size from where the file ends.
    if (whence == 2 && offset == 0) {
        mSize = static_cast<int32_t>(mPosition);
    }
    return 0;
}

void OggFileReader::Close() {
    if (mOpen) {
        mFile->Close();
        delete mFile;
        mFile = nullptr;
        mOpen = false;
    }
    mPosition = 0;
}
