/*
 * Builds a package body in memory and tracks entries, inline objects, allocations per type and
 * padded allocations; FinishBody writes these as a header in front of the body. The typed writers
 * append little-endian values to mBody. Reference codes are int16: 0 for inline, 1 for null and k
 * + 2 for reference k. InPlace counts the bytes the reader keeps inside the package buffer. Finish
 * adds a one-byte flag and can zlib-compress the result, and LibraryWriter joins finished packages
 * behind an offset table.
 */
#include "tools/packwriter/PackageWriter.h"

#include <cstdio>
#include <cstring>

#include <zlib.h>

namespace {

void Put(std::vector<uint8_t>& out, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

void PutInt32(std::vector<uint8_t>& out, int32_t value) {
    for (int i = 0; i < 4; ++i) {
        // Shifting through uint32_t handles negative values: -1 gives FF FF FF FF.
        out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
    }
}

void PutInt16(std::vector<uint8_t>& out, int16_t value) {
    out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(value)));
    out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8));
}

} // namespace

PackageWriter& PackageWriter::Int8(int8_t value) {
    mBody.push_back(static_cast<uint8_t>(value));
    return *this;
}

PackageWriter& PackageWriter::Int16(int16_t value) {
    PutInt16(mBody, value);
    return *this;
}

PackageWriter& PackageWriter::Int32(int32_t value) {
    PutInt32(mBody, value);
    return *this;
}

PackageWriter& PackageWriter::Float(float value) {
    uint32_t bits = 0;
    // memcpy copies the float's bits unchanged: 1.0f is 0x3F800000, written as 00 00 80 3F.
    std::memcpy(&bits, &value, 4);
    PutInt32(mBody, static_cast<int32_t>(bits));
    return *this;
}

PackageWriter& PackageWriter::Raw(const void* data, size_t size) {
    Put(mBody, data, size);
    return *this;
}

PackageWriter& PackageWriter::Entry() {
    ++mEntries;
    return *this;
}

PackageWriter& PackageWriter::Inline(int typeId, bool typeByte) {
    // Code 0 marks an inline object; the type byte follows only when the reader expects one.
    Int16(0);
    if (typeByte) {
        Int8(static_cast<int8_t>(typeId));
    }
    ++mObjects;
    AddCount(typeId, 1);
    // Plain values and colours fill a 4-byte cell: the rest is padding.
    if (typeId == 1 || typeId == 2 || typeId == 3 || typeId == 20) {
        ++mPadded;
    }
    return *this;
}

PackageWriter& PackageWriter::Null() {
    return Int16(1);
}

PackageWriter& PackageWriter::Ref(int32_t k) {
    // Codes 0 and 1 are taken by inline and null, so reference 0 is written as 2.
    return Int16(static_cast<int16_t>(k + 2));
}

PackageWriter& PackageWriter::SetDependencyEntries(int32_t count) {
    mDependencyEntries = count;
    return *this;
}

PackageWriter& PackageWriter::InPlace(const void* data, size_t size) {
    Raw(data, size);
    if (size == 0) {
        AddCount(5, 1); // an empty piece still takes one 4-byte cell
    } else {
        // The bytes are counted under primitive type 2; a 6-byte piece adds 6 there and one padded
        // allocation, because 6 is not a multiple of 4.
        AddCount(2, static_cast<int32_t>(size));
        if (size % 4 != 0) {
            ++mPadded;
        }
    }
    return *this;
}

PackageWriter& PackageWriter::InPlaceWords(const std::vector<int16_t>& words) {
    std::vector<uint8_t> bytes;
    bytes.reserve(words.size() * 2);
    for (int16_t word : words) {
        PutInt16(bytes, word);
    }
    // The words are turned into little-endian bytes first, so the whole array counts as one
    // in-place piece.
    return InPlace(bytes.data(), bytes.size());
}

PackageWriter& PackageWriter::InPlaceWords(const std::vector<int32_t>& words) {
    std::vector<uint8_t> bytes;
    bytes.reserve(words.size() * 4);
    for (int32_t word : words) {
        PutInt32(bytes, word);
    }
    return InPlace(bytes.data(), bytes.size());
}

PackageWriter& PackageWriter::StringUnits(const std::u16string& units) {
    // The count is the number of units passed; through StringBody, "ab" becomes 3 units and 6
    // bytes.
    Int16(static_cast<int16_t>(units.size()));
    std::vector<uint8_t> bytes;
    for (char16_t unit : units) {
        PutInt16(bytes, static_cast<int16_t>(unit));
    }
    return InPlace(bytes.data(), bytes.size());
}

PackageWriter& PackageWriter::StringBody(const std::u16string& text) {
    std::u16string units = text;
    units.push_back(u'\0');
    return StringUnits(units);
}

PackageWriter& PackageWriter::AddCount(int typeId, int32_t delta) {
    // Ids outside 1 to 15 and 20 to 116 are not counted at all.
    if (typeId >= 1 && typeId <= 15) {
        mPrimitive[typeId] += delta;
    } else if (typeId >= 20 && typeId <= 116) {
        mObjectTypes[typeId] += delta;
    }
    return *this;
}

PackageWriter& PackageWriter::AddPaddedAllocations(int32_t delta) {
    mPadded += delta;
    return *this;
}

PackageWriter& PackageWriter::OverrideEntryCount(int32_t count) {
    mEntryOverride = count;
    return *this;
}

PackageWriter& PackageWriter::OverrideObjectCount(int32_t count) {
    mObjectOverride = count;
    return *this;
}

PackageWriter& PackageWriter::SetSkippedList(std::vector<int16_t> values) {
    mSkipped = std::move(values);
    return *this;
}

PackageWriter::Bytes PackageWriter::FinishBody() const {
    Bytes out;
    // Header order: skipped-list size (int32) and its int16 values, entry count, padded count, 15
    // int32 primitive counts, 97 int16 counts for types 20 to 116, object count, then the body.
    PutInt32(out, static_cast<int32_t>(mSkipped.size()));
    for (int16_t v : mSkipped) {
        PutInt16(out, v);
    }
    // An override of 0 or more replaces the counted number.
    PutInt32(out, mEntryOverride >= 0 ? mEntryOverride : mEntries);
    PutInt32(out, mPadded);
    for (int id = 1; id <= 15; ++id) {
        PutInt32(out, mPrimitive[id]);
    }
    for (int id = 20; id <= 116; ++id) {
        // Type counts are stored as int16.
        PutInt16(out, static_cast<int16_t>(mObjectTypes[id]));
    }
    PutInt32(out, mObjectOverride >= 0 ? mObjectOverride : mObjects);
    out.insert(out.end(), mBody.begin(), mBody.end());
    return out;
}

PackageWriter::Bytes PackageWriter::Compress(const Bytes& body, int32_t announcedSize,
                                             bool truncateData, int level) {
    // compressBound gives the largest possible output; compress2 then sets bound to the real
    // packed size.
    uLongf bound = compressBound(static_cast<uLong>(body.size()));
    Bytes packed(bound);
    compress2(packed.data(), &bound, body.data(), static_cast<uLong>(body.size()), level);
    packed.resize(bound);
    if (truncateData) {
        // With truncateData set, only the first half of the packed bytes is kept, and the size
        // word below gives that shorter length.
        packed.resize(packed.size() / 2);
    }
    Bytes out;
    // Layout: flag 1, packed size, announced size, a zero word, then the packed bytes.
    out.push_back(1);
    PutInt32(out, static_cast<int32_t>(packed.size()));
    PutInt32(out, announcedSize);
    PutInt32(out, 0);
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

PackageWriter::Bytes PackageWriter::Finish(bool compressed) const {
    Bytes body = FinishBody();
    if (compressed) {
        // The announced size passed here is the length of the uncompressed body.
        return Compress(body, static_cast<int32_t>(body.size()));
    }
    Bytes out;
    // Flag 0 marks an uncompressed body that follows as is.
    out.push_back(0);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

int64_t PackageWriter::AnnouncedBufferSize(const std::vector<int32_t>& objectSizes) const {
    static const int32_t kPrimitiveSizes[16] = {0, 1, 1, 2, 0, 4, 0, 0, 0, 0, 4, 8, 0, 8, 4, 0};
    // Each padded allocation costs 3 bytes; with mPadded 2 and three int32 values (type 5, 4 bytes
    // each), the total is 6 + 12 = 18.
    int64_t total = int64_t{mPadded} * 3;
    for (int id = 1; id <= 15; ++id) {
        total += int64_t{mPrimitive[id]} * kPrimitiveSizes[id];
    }
    // objectSizes is indexed by type id; types at or beyond its length add nothing.
    for (int id = 20; id <= 116 && id < static_cast<int>(objectSizes.size()); ++id) {
        total += int64_t{mObjectTypes[id]} * objectSizes[id];
    }
    return total;
}

int LibraryWriter::AddPackage(const Bytes& package) {
    mPackages.push_back(package);
    // The returned value is the new package's index.
    return static_cast<int>(mPackages.size()) - 1;
}

LibraryWriter& LibraryWriter::SetHeaderWord(int32_t word) {
    mHeaderWord = word;
    return *this;
}

LibraryWriter& LibraryWriter::OverrideCount(int16_t count) {
    mCountOverride = count;
    return *this;
}

LibraryWriter& LibraryWriter::ShareIdenticalPackages(bool share) {
    mShareIdentical = share;
    return *this;
}

LibraryWriter::Bytes LibraryWriter::Build() const {
    const auto n = static_cast<int32_t>(mPackages.size());
    Bytes out;
    PutInt32(out, 0);
    PutInt32(out, mHeaderWord);
    PutInt16(out, static_cast<int16_t>(mCountOverride >= 0 ? mCountOverride : n));
    // Each package's offset, and which packages' bytes are stored (a shared copy is not).
    std::vector<int32_t> offsets;
    std::vector<bool> stored;
    // Packages start after 4 + 4 + 2 header bytes and one 4-byte offset each; three packages start
    // at 22.
    int32_t offset = 10 + 4 * n;
    for (size_t i = 0; i < mPackages.size(); ++i) {
        size_t same = i;
        if (mShareIdentical) {
            for (size_t j = 0; j < i; ++j) {
                // Only stored packages are compared, so a shared package always points to a copy
                // that is actually written.
                if (stored[j] && mPackages[j] == mPackages[i]) {
                    same = j;
                    break;
                }
            }
        }
        stored.push_back(same == i);
        if (same == i) {
            offsets.push_back(offset);
            offset += static_cast<int32_t>(mPackages[i].size());
        } else {
            offsets.push_back(offsets[same]);
        }
    }
    for (int32_t o : offsets) {
        PutInt32(out, o);
    }
    for (size_t i = 0; i < mPackages.size(); ++i) {
        if (stored[i]) {
            out.insert(out.end(), mPackages[i].begin(), mPackages[i].end());
        }
    }
    return out;
}

bool LibraryWriter::WriteFile(const std::string& path) const {
    const Bytes bytes = Build();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The fclose result is checked as well, since buffered bytes are written out when the file is
    // closed.
    return std::fclose(file) == 0 && ok;
}
