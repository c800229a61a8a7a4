/*
 * Opens the named .rlb file on construction and reads its header: a skipped 4-byte word, the
 * 4-byte header word, a 16-bit package count, and that many 4-byte offsets. Close releases the
 * file, and Open reopens it and rereads the header. The library owns the offsets table, which is
 * freed on every Init and in the destructor. NewPackage only binds a new package to this library
 * and an index.
 */
#include "framework/Library.h"

#include "framework/FileStream.h"
#include "framework/Package.h"

namespace {

FileStream* OpenLibraryStream(const String& name) {
    return new FileStream(name, FileStream::kRead, Library::kWindowSize, false);
}

} // namespace

Library::Library(const String& name) : mName(name + u".rlb") {
    mStream = OpenLibraryStream(mName);
    Init();
}

Library::~Library() {
    delete[] mOffsets;
    if (mStream != nullptr) {
        mStream->Close();
        delete mStream;
    }
}

int Library::GetOpenError() const {
    return mStream != nullptr ? mStream->GetOpenError() : 0;
}

Stream* Library::GetStream() const {
    return mStream;
}

void Library::Init() {
    // Clearing first means an Init that stops early leaves no offsets from an earlier read.
    delete[] mOffsets;
    mOffsets = nullptr;
    mPackageCount = 0;
    mHeaderWord = 0;
    if (mStream == nullptr) {
        return;
    }
    Package reader;
    reader.StartImmediateStreamReading(*mStream);
    int32_t unused = 0;
    reader.SerializeBytes(&unused, 4);
    int32_t word = 0;
    reader.SerializeBytes(&word, 4);
    int16_t count = 0;
    reader.SerializeBytes(&count, 2);
    mHeaderWord = word;
    // A failed read, or a count of zero or less, leaves no packages; mHeaderWord is kept even
    // then.
    if (reader.IsReadFailing() || count <= 0) {
        return;
    }
    // The table is zero-filled, so entries past a short read hold 0, and mPackageCount excludes
    // them.
    mOffsets = new int32_t[count]();
    int16_t read = 0;
    while (read < count) {
        reader.SerializeBytes(&mOffsets[read], 4);
        if (reader.IsReadFailing()) {
            break;
        }
        ++read;
    }
    // A header cut short keeps only the packages whose offsets were read completely.
    mPackageCount = read;
}

void Library::Open() {
    if (mStream == nullptr) {
        mStream = OpenLibraryStream(mName);
        Init();
    }
}

void Library::Close() {
    if (mStream != nullptr) {
        mStream->Close();
        delete mStream;
        mStream = nullptr;
    }
}

Package* Library::NewPackage(int index) {
    auto* package = new Package();
    package->mLibrary = this;
    package->mLibraryIndex = static_cast<int16_t>(index);
    return package;
}
