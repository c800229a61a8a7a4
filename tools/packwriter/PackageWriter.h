#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "framework/MemoryStream.h"
#include "framework/Package.h"

// Writes package streams and resource library files byte by byte: the inverse of the
// package reader. The body (the entry references and everything inside them) is emitted in
// stream order; the header (entry count, size block, object count) is counted from what was
// emitted and put in front when the package is finished. Counts can be overridden to make
// deliberately corrupt packages.
//
//   PackageWriter w;
//   w.Entry().Inline(5).Int32(7);   // an int32 entry holding 7
//   std::vector<uint8_t> bytes = w.Finish();
class PackageWriter {
public:
    using Bytes = std::vector<uint8_t>;

    // Plain bytes of the body (little-endian).
    PackageWriter& Int8(int8_t value);
    PackageWriter& Int16(int16_t value);
    PackageWriter& Int32(int32_t value);
    PackageWriter& Float(float value);
    PackageWriter& Raw(const void* data, size_t size);

    // Marks the start of the next entry point (counts one entry); the entry's reference
    // follows (Inline, Null or Ref).
    PackageWriter& Entry();
    // An inline object: reference 0, then its type byte when `typeByte`, then the body the
    // caller writes. Counts one object of the type in the size block (plain cells also
    // count one padded allocation) and one inline object.
    PackageWriter& Inline(int typeId, bool typeByte = true);
    // Reference 1.
    PackageWriter& Null();
    // Reference to index k of the list "entries of the dependencies, then own inline
    // objects in reading order" (written as k + 2).
    PackageWriter& Ref(int32_t k);
    // Reference to own inline object number i (0 = first read), after `dependencyEntries`.
    PackageWriter& OwnRef(int32_t objectIndex) { return Ref(mDependencyEntries + objectIndex); }
    // A raw reference value, for out-of-range cases.
    PackageWriter& RawRef(int16_t r) { return Int16(r); }
    // Entries of all dependencies together (for OwnRef).
    PackageWriter& SetDependencyEntries(int32_t count);

    // In-place data: the bytes are emitted and weighed in the size block as the reader
    // places them (padded to 4, 4 for an empty piece).
    PackageWriter& InPlace(const void* data, size_t size);
    // In-place data of little-endian 16-bit or 32-bit words.
    PackageWriter& InPlaceWords(const std::vector<int16_t>& words);
    PackageWriter& InPlaceWords(const std::vector<int32_t>& words);
    // A String body: int16 n (the terminating 0 unit counted) and the n units in place.
    PackageWriter& StringBody(const std::u16string& text);
    // A String body with an explicit unit list (n = units.size(), no terminator added).
    PackageWriter& StringUnits(const std::u16string& units);

    // Number of inline objects written so far (the index the next one gets).
    int32_t GetObjectCount() const { return mObjects; }
    int32_t GetEntryCount() const { return mEntries; }

    // Size block and header adjustments.
    PackageWriter& AddCount(int typeId, int32_t delta);
    PackageWriter& AddPaddedAllocations(int32_t delta);
    PackageWriter& OverrideEntryCount(int32_t count);
    PackageWriter& OverrideObjectCount(int32_t count);
    PackageWriter& SetSkippedList(std::vector<int16_t> values);

    // The package stream: compression byte, [zlib header and body], header, body.
    Bytes Finish(bool compressed = false) const;
    // Only steps 3 onward (the part that is compressed).
    Bytes FinishBody() const;

    // Buffer bytes the size block announces (without the reader's alignment slack).
    int64_t AnnouncedBufferSize(const std::vector<int32_t>& objectSizes) const;

    // A compressed package around an already built body, with chosen header words, at a
    // zlib compression level (1 fastest, 9 smallest; the bytes depend only on the input).
    static Bytes Compress(const Bytes& body, int32_t announcedSize, bool truncateData = false,
                          int level = 1);

private:
    Bytes mBody;
    int32_t mEntries = 0;
    int32_t mObjects = 0;
    int32_t mDependencyEntries = 0;
    int32_t mPadded = 0;
    int32_t mPrimitive[16] = {};
    int32_t mObjectTypes[117] = {};
    int32_t mEntryOverride = -1;
    int32_t mObjectOverride = -1;
    std::vector<int16_t> mSkipped;
};

// Writes a resource library: two header words, N and the package offsets, then the packages.
class LibraryWriter {
public:
    using Bytes = std::vector<uint8_t>;

    // Appends a package stream; returns its index.
    int AddPackage(const Bytes& package);
    LibraryWriter& SetHeaderWord(int32_t word);
    // Declares N regardless of the packages added (for corrupt headers).
    LibraryWriter& OverrideCount(int16_t count);
    // Stores packages with identical bytes once, their offsets pointing at the same bytes.
    LibraryWriter& ShareIdenticalPackages(bool share);

    Bytes Build() const;
    // Writes Build() to a file; false on failure.
    bool WriteFile(const std::string& path) const;

private:
    std::vector<Bytes> mPackages;
    int32_t mHeaderWord = 0;
    int32_t mCountOverride = -1;
    bool mShareIdentical = false;
};

// A package read synchronously from its own copy of the bytes, unloaded when it goes. The
// dependencies fill the package's slots in order before the load.
struct LoadedPackage {
    std::vector<uint8_t> bytes;
    MemoryStream stream;
    Package package;

    explicit LoadedPackage(std::vector<uint8_t> data, const std::vector<Package*>& deps = {})
        : bytes(std::move(data)),
          stream(reinterpret_cast<signed char*>(bytes.data()), static_cast<int32_t>(bytes.size())) {
        package.SetNumDependencies(static_cast<int32_t>(deps.size()));
        for (size_t i = 0; i < deps.size(); ++i) {
            package.SetDependency(static_cast<int32_t>(i), deps[i]);
        }
        package.SyncLoad(stream);
    }
    ~LoadedPackage() { package.Unload(); }
};
