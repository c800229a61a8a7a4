#pragma once

#include <cstdint>

#include "framework/String.h"

class FileStream;
class Package;
class Stream;

// A resource library file (".rlb"): a small header with the absolute file offset of each
// package stream, followed by the packages. The file is read through a 1024-byte window
// that the library keeps open while packages load.
class Library {
public:
    static constexpr int32_t kWindowSize = 1024;

    // `name` is the folder and base name; ".rlb" is appended.
    explicit Library(const String& name);
    virtual ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // (Re)reads the header from the stream's current position. A stream that delivers
    // nothing (or a negative count) gives no packages.
    void Init();
    // Reopens a closed library and rereads its header; nothing when open.
    void Open();
    // Closes the file; packages already loaded stay loaded.
    void Close();
    bool IsOpen() const { return mStream != nullptr; }
    // The system's error number when the file could not be opened; 0 when it opened (or is
    // closed).
    int GetOpenError() const;

    // A new package (state 0) bound to this library and index; the caller owns it.
    Package* NewPackage(int index);

    const String& GetName() const { return mName; }
    int16_t GetPackageCount() const { return mPackageCount; }
    int32_t GetPackageOffset(int index) const { return mOffsets[index]; }
    int32_t GetHeaderWord() const { return mHeaderWord; }
    Stream* GetStream() const;

private:
    String mName;
    int32_t* mOffsets = nullptr;
    int16_t mPackageCount = 0;
    FileStream* mStream = nullptr;
    int32_t mHeaderWord = 0;
};
