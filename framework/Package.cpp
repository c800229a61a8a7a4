#include "framework/Package.h"

#include <cstring>
#include <new>

#include "framework/Library.h"
#include "framework/MemoryStream.h"
#include "framework/ObjectReader.h"
#include "framework/PackageLoader.h"
#include "framework/PackageRegistry.h"
#include "framework/Stream.h"
#include "framework/ZlibCompression.h"

namespace {

// Inline objects nest depth first; a stream nesting deeper than this is refused rather
// than allowed to exhaust the stack.
constexpr int32_t kMaxNesting = 1024;
// Largest entry or object table a package may declare.
constexpr int32_t kMaxTableSize = 1 << 22;
// Objects are built at addresses aligned for any type of this machine.
constexpr std::align_val_t kBufferAlignment{16};

int32_t PadTo4(int32_t size) {
    return size == 0 ? 4 : (size + 3) & ~3;
}

// Depth of inline objects being read, across nested package loads.
thread_local int32_t tNesting = 0;

} // namespace

void* PackagePlaceObject(Package& package, int32_t size, int32_t align) {
    return package.PlaceObject(size, align);
}

Package::Package() = default;

Package::~Package() {
    // A package destroyed while loaded or queued would leave its buffer registered (and
    // its objects alive) or a dangling pointer in the load queue.
    if (mLoadState != kNotLoaded) {
        Unload();
    }
    delete[] mDependencies;
    delete[] mEntries;
    delete[] mEntryTypes;
    delete[] mEntryKinds;
}

void Package::Load(bool queued) {
    // Reading a loaded package again would free its buffer under live objects; a package
    // already waiting in the queue is not queued twice.
    if (mLoadState == kLoaded) {
        return;
    }
    if (queued) {
        if (PackageLoader::GetInstance()->IsQueued(this)) {
            return;
        }
        PackageLoader::GetInstance()->InsertPackageInQueue(this);
        return;
    }
    // A load the queue has begun is finished from where it stands.
    if (mLoadState != kReadingEntries) {
        mLoadState = kLoadRequested;
    }
    LoadFromQueue();
}

void Package::LoadFromQueue() {
    while (!LoadStep()) {
    }
}

bool Package::LoadStep() {
    if (mLoadState == kLoaded) {
        return true;
    }
    if (mLoadState == kReadingEntries && mBodyStream != nullptr) {
        mStream = mBodyStream;
    } else {
        Stream* stream = nullptr;
        if (mLibrary != nullptr) {
            mLibrary->Open();
            stream = mLibrary->GetStream();
        }
        if (stream == nullptr || mLibraryIndex < 0 ||
            mLibraryIndex >= mLibrary->GetPackageCount()) {
            CleanUpFailedLoad();
            return true;
        }
        if (mLoadState == kReadingEntries) {
            stream->SetPosition(mResumePosition);
        } else {
            mLoadState = kLoadRequested;
            stream->SetPosition(mLibrary->GetPackageOffset(mLibraryIndex));
        }
        mStream = stream;
    }
    if (ReadStep()) {
        return true;
    }
    if (mStream != mBodyStream) {
        mResumePosition = mStream->GetPosition();
    }
    mStream = nullptr;
    return false;
}

int64_t Package::StreamLeft() const {
    const int32_t length = mStream->GetLength();
    return length >= 0 ? int64_t{length} - mStream->GetPosition() : INT64_MAX;
}

bool Package::ReadCount(int32_t& value) {
    SerializeBytes(&value, 4);
    if (!mReadFailed && value < 0) {
        FailLoad();
    }
    return !mReadFailed;
}

void Package::SyncLoad(Stream& stream) {
    if (mLoadState == kLoaded) {
        return;
    }
    // A load the queue has begun on a compressed package reads on from its inflated body.
    mStream = mLoadState == kReadingEntries && mBodyStream != nullptr ? mBodyStream : &stream;
    while (!ReadStep()) {
    }
}

bool Package::ReadStep() {
    const bool starting = mLoadState != kReadingEntries;
    if (mLoadState == kNotLoaded || mLoadState == kLoadRequested) {
        mReadFailed = false;
        mLoadFailed = false;
        signed char flag = 0;
        SerializeBytes(&flag, 1);
        mCompressed = flag != 0;
        mLoadState = mCompressed ? kCompressedBody : kReadingHeader;
    }

    if (!mReadFailed && mLoadState == kCompressedBody) {
        // The announced size, so that a body that inflates to fewer bytes is refused too.
        const int32_t headerAt = mStream->GetPosition();
        int32_t words[2] = {0, 0};
        SerializeBytes(words, 8);
        mStream->SetPosition(headerAt);
        ZlibHeader header;
        signed char* body = mReadFailed ? nullptr : Compression::Uncompress(*mStream, header);
        if (body != nullptr && header.uncompressedSize != words[1]) {
            delete[] body;
            body = nullptr;
        }
        if (body == nullptr) {
            FailLoad();
        } else {
            delete mBodyStream;
            delete[] mBody;
            mBody = body;
            mBodyStream = new MemoryStream(body, header.uncompressedSize);
            mStream = mBodyStream;
            mLoadState = kReadingHeader;
        }
    }

    if (!mReadFailed && mLoadState == kReadingHeader) {
        ReadHeaderAndAllocate();
    }

    // The first step ends with the header; each later step reads one entry.
    if (!mReadFailed && !starting && mEntriesRead < mEntryCount) {
        void* entry = ReadObjectPointer(0, true, true);
        if (!mReadFailed) {
            mEntries[mEntriesRead++] = entry;
        }
    }

    if (mReadFailed) {
        CleanUpFailedLoad();
        return true;
    }
    if (mEntriesRead < mEntryCount) {
        return false;
    }
    FinishLoad();
    return true;
}

void Package::FinishLoad() {
    mNextEntry = 0;
    ReleaseLoadTables();
    delete mBodyStream;
    delete[] mBody;
    mBodyStream = nullptr;
    mBody = nullptr;
    mLoadState = kLoaded;
    mStream = nullptr;
}

bool Package::ReadHeaderAndAllocate() {
    // A list the loader does not use: n int16 values.
    int32_t skipped = 0;
    if (!ReadCount(skipped)) {
        return false;
    }
    signed char scratch[256];
    for (int64_t left = int64_t{skipped} * 2; left > 0 && !mReadFailed;) {
        const int32_t chunk = left < 256 ? static_cast<int32_t>(left) : 256;
        SerializeBytes(scratch, chunk);
        left -= chunk;
    }

    int32_t entries = 0;
    if (!ReadCount(entries)) {
        return false;
    }
    // Every entry is a reference of at least two bytes: a count the stream cannot hold is
    // refused before its tables are allocated.
    if (entries > kMaxTableSize || int64_t{entries} * 2 > StreamLeft()) {
        FailLoad();
        return false;
    }
    ReleaseLoadTables();
    delete[] mEntries;
    delete[] mEntryTypes;
    delete[] mEntryKinds;
    mEntryCount = entries;
    mEntries = new void*[entries > 0 ? entries : 1]();
    mEntryTypes = new signed char[entries > 0 ? entries : 1]();
    mEntryKinds = new signed char[entries > 0 ? entries : 1]();

    if (!LoadBufferInfoAndAllocate()) {
        return false;
    }

    int32_t objects = 0;
    if (!ReadCount(objects)) {
        return false;
    }
    // Every inline object takes at least one 4-byte cell of the buffer and comes with a
    // reference of at least two bytes.
    if (objects > kMaxTableSize || objects > mBufferSize / 4 ||
        int64_t{objects} * 2 > StreamLeft()) {
        FailLoad();
        return false;
    }
    mObjectCount = objects;
    mObjects = new void*[objects > 0 ? objects : 1]();
    mObjectTypes = new signed char[objects > 0 ? objects : 1]();
    mObjectsRead = 0;
    mEntriesRead = 0;
    mLoadState = kReadingEntries;
    return true;
}

bool Package::LoadBufferInfoAndAllocate() {
    static thread_local int sizes[kTypeIdCount];
    std::memset(sizes, 0, sizeof(sizes));
    GetObjectSizes(sizes);

    int64_t total = 0;
    // What the counts ask of the rest of the stream: a byte for each value of a plain type
    // (in-place data is read byte for byte; a value of its own comes with its reference),
    // two bytes for each object (the reference that introduces it).
    int64_t needed = 0;
    int32_t paddedAllocations = 0;
    if (!ReadCount(paddedAllocations)) {
        return false;
    }
    for (int id = 1; id <= kPrimitiveCounts; ++id) {
        int32_t count = 0;
        if (!ReadCount(count)) {
            return false;
        }
        if (count > 0 && sizes[id] < 0) {
            FailLoad();
            return false;
        }
        total += int64_t{count} * sizes[id];
        needed += count;
    }
    for (int id = kFirstObjectType; id < kFirstObjectType + kObjectCounts; ++id) {
        int16_t count = 0;
        SerializeBytes(&count, 2);
        if (mReadFailed || count < 0 || (count > 0 && sizes[id] < 0)) {
            FailLoad();
            return false;
        }
        // Each object takes its size padded to 4 bytes at the cursor.
        total += int64_t{count} * PadTo4(sizes[id]);
        needed += int64_t{count} * 2;
        // Objects aligned beyond the 4 bytes the format pads to need some slack each.
        const int32_t align = TypeTable::Get(id).align;
        if (count > 0 && align > 4) {
            total += int64_t{count} * (align - 4);
        }
    }
    total += int64_t{paddedAllocations} * 3;
    if (total > kMaxBufferSize) {
        FailLoad();
        return false;
    }
    // The rest of the stream must be able to fill what the counts announce (and each padded
    // piece of in-place data follows at least one byte of its own): a few hundred bytes
    // asking for a buffer of a gigabyte are refused before it is allocated.
    const int64_t left = StreamLeft() - 4; // O follows
    if (needed > left || paddedAllocations > left) {
        FailLoad();
        return false;
    }

    FreeBuffer();
    mBufferSize = static_cast<int32_t>(total);
    mBuffer = static_cast<signed char*>(::operator new[](static_cast<size_t>(total > 0 ? total : 1),
                                                         kBufferAlignment, std::nothrow));
    if (mBuffer == nullptr) {
        mBufferSize = 0;
        FailLoad();
        return false;
    }
    mCursor = mBuffer;
    PackageRegistry::Register(this);
    return true;
}

void Package::FreeBuffer() {
    if (mBuffer != nullptr) {
        PackageRegistry::Unregister(this);
        ::operator delete[](mBuffer, kBufferAlignment);
    }
    mBuffer = nullptr;
    mCursor = nullptr;
    mBufferSize = 0;
}

void Package::ReleaseLoadTables() {
    delete[] mObjects;
    delete[] mObjectTypes;
    mObjects = nullptr;
    mObjectTypes = nullptr;
}

void Package::FailLoad() {
    mReadFailed = true;
}

void Package::CleanUpFailedLoad() {
    DiscardLoad();
    mLoadFailed = true;
}

void Package::DiscardLoad() {
    if (mBuffer != nullptr) {
        // Destroy what was built, each object once, parents (earlier in reading order)
        // first so that they release their own parts.
        mUnloading = true;
        mDeletionBitmap = new uint8_t[(static_cast<size_t>(mBufferSize) + 31) / 32 + 1]();
        for (int32_t i = 0; i < mObjectsRead; ++i) {
            if (mObjectTypes[i] != 0 && DeleteRequest(mObjects[i])) {
                Destruct(mObjects[i], mObjectTypes[i]);
            }
        }
        delete[] mDeletionBitmap;
        mDeletionBitmap = nullptr;
        mUnloading = false;
    }
    FreeBuffer();
    ReleaseLoadTables();
    delete[] mEntries;
    delete[] mEntryTypes;
    delete[] mEntryKinds;
    mEntries = nullptr;
    mEntryTypes = nullptr;
    mEntryKinds = nullptr;
    mEntryCount = 0;
    mEntriesRead = 0;
    mObjectsRead = 0;
    mObjectCount = 0;
    mNextEntry = 0;
    delete mBodyStream;
    delete[] mBody;
    mBodyStream = nullptr;
    mBody = nullptr;
    mResumePosition = 0;
    mLoadState = kNotLoaded;
    mReadFailed = false;
    mStream = nullptr;
}

void Package::Unload() {
    if (mLoadState != kLoaded) {
        // Queued or never loaded: cancel the request, and destroy what the steps of a load
        // the queue has begun built so far.
        PackageLoader::GetInstance()->RemovePackageFromQueue(this);
        DiscardLoad();
        return;
    }
    mUnloading = true;
    mDeletionBitmap = new uint8_t[(static_cast<size_t>(mBufferSize) + 31) / 32 + 1]();
    for (int32_t i = 0; i < mEntriesRead; ++i) {
        void* entry = mEntries[i];
        Package* owner = PackageRegistry::FindOwner(entry);
        if (owner != nullptr && owner->DeleteRequest(entry) && mEntryTypes[i] != 0) {
            Destruct(entry, mEntryTypes[i]);
        }
    }
    FreeBuffer();
    delete[] mDeletionBitmap;
    mDeletionBitmap = nullptr;
    delete[] mEntryTypes;
    delete[] mEntryKinds;
    mEntryTypes = nullptr;
    mEntryKinds = nullptr;
    mUnloading = false;
    ReleaseLoadTables();
    delete[] mEntries;
    mEntries = nullptr;
    mEntryCount = 0;
    mEntriesRead = 0;
    mNextEntry = 0;
    mLoadState = kNotLoaded;
}

void Package::SetNumDependencies(int32_t count) {
    delete[] mDependencies;
    mDependencyCount = count > 0 ? count : 0;
    mDependencies = mDependencyCount > 0 ? new Package*[mDependencyCount]() : nullptr;
}

void Package::SetDependency(int32_t slot, Package* dependency) {
    if (slot >= 0 && slot < mDependencyCount) {
        mDependencies[slot] = dependency;
    }
}

void* Package::GetEntryPoint(int32_t index) {
    if (mLoadState != kLoaded) {
        return nullptr;
    }
    if (index == -1) {
        index = mNextEntry++;
    }
    if (index < 0 || index >= mEntriesRead) {
        return nullptr;
    }
    return mEntries[index];
}

signed char Package::GetEntryType(int32_t index) const {
    return (mLoadState == kLoaded && index >= 0 && index < mEntriesRead) ? mEntryTypes[index] : 0;
}

signed char Package::GetEntryKind(int32_t index) const {
    return (mLoadState == kLoaded && index >= 0 && index < mEntriesRead && mEntryKinds != nullptr)
               ? mEntryKinds[index]
               : 0;
}

void Package::SerializeBytes(void* dst, int32_t count) {
    if (count <= 0) {
        if (count < 0) {
            FailLoad();
        }
        return;
    }
    int32_t got = 0;
    if (!mReadFailed && mStream != nullptr) {
        got = mStream->Read(static_cast<signed char*>(dst), count);
        if (got < 0) {
            got = 0;
        }
    }
    if (got != count) {
        std::memset(static_cast<signed char*>(dst) + got, 0, static_cast<size_t>(count - got));
        FailLoad();
    }
}

void* Package::SerializePointer(signed char expectedType, bool readTypeByte, bool record) {
    return ReadObjectPointer(expectedType, readTypeByte, record);
}

void* Package::ReadObjectPointer(signed char expectedType, bool readTypeByte, bool record) {
    int16_t r = 0;
    SerializeBytes(&r, 2);
    if (mReadFailed) {
        return nullptr;
    }
    const bool recording = record && mEntryTypes != nullptr && mEntriesRead < mEntryCount;
    if (r == 0) {
        signed char type = expectedType;
        if (readTypeByte) {
            SerializeBytes(&type, 1);
        }
        if (recording) {
            mEntryTypes[mEntriesRead] = type;
            mEntryKinds[mEntriesRead] = type;
        }
        const TypeRow& row = TypeTable::Get(type);
        if (mReadFailed || row.read == nullptr || mObjects == nullptr ||
            !TypeTable::IsKindOf(type, expectedType) || mObjectsRead >= mObjectCount ||
            tNesting >= kMaxNesting) {
            FailLoad();
            return nullptr;
        }
        // The object is in the table before its body is read, so that objects inside
        // the body may refer back to it.
        // The first placement the reader makes is the object itself (PlaceObject records
        // it there, built, before its body is read).
        const int32_t slot = mObjectsRead++;
        mObjects[slot] = nullptr;
        mObjectTypes[slot] = 0;
        mPendingSlot = slot;
        mPendingType = type;
        ++tNesting;
        void* object = row.read(*this);
        --tNesting;
        mPendingSlot = -1;
        if (object == nullptr || object != mObjects[slot]) {
            FailLoad();
            return nullptr;
        }
        return mReadFailed ? nullptr : object;
    }
    if (recording) {
        mEntryTypes[mEntriesRead] = 0;
        mEntryKinds[mEntriesRead] = 0;
    }
    if (r == 1) {
        return nullptr;
    }
    if (r < 0) {
        FailLoad();
        return nullptr;
    }
    signed char kind = 0;
    void* target = nullptr;
    // A reference must designate an object of the type its field expects: anything else
    // would later be used, and destroyed, as the wrong class.
    if (!ResolveReference(r - 2, target, kind) ||
        (target != nullptr && !TypeTable::IsKindOf(kind, expectedType))) {
        FailLoad();
        return nullptr;
    }
    if (recording) {
        mEntryKinds[mEntriesRead] = kind;
    }
    return target;
}

bool Package::ResolveReference(int32_t k, void*& target, signed char& kind) {
    for (int32_t i = 0; i < mDependencyCount; ++i) {
        Package* dependency = mDependencies[i];
        if (dependency == nullptr) {
            continue;
        }
        if (!dependency->IsLoaded()) {
            // Numbering through a dependency that is not loaded would be wrong.
            return false;
        }
        if (k < dependency->mEntriesRead) {
            kind = dependency->mEntryKinds[k];
            target = dependency->mEntries[k];
            return true;
        }
        k -= dependency->mEntriesRead;
    }
    if (mObjects != nullptr && k < mObjectsRead && mObjects[k] != nullptr) {
        kind = mObjectTypes[k];
        target = mObjects[k];
        return true;
    }
    // An object not yet read, or beyond the declared count.
    return false;
}

void Package::StartImmediateStreamReading(Stream& stream) {
    mStream = &stream;
    mReadFailed = false;
}

void* Package::PlaceObject(int32_t size, int32_t align) {
    if (mReadFailed || mBuffer == nullptr || size < 0) {
        FailLoad();
        return nullptr;
    }
    if (align < 4) {
        align = 4;
    }
    const auto start = reinterpret_cast<uintptr_t>(mBuffer);
    const auto cursor = reinterpret_cast<uintptr_t>(mCursor);
    const uintptr_t aligned = (cursor + align - 1) & ~uintptr_t(align - 1);
    const uintptr_t end = aligned + static_cast<uintptr_t>(PadTo4(size));
    if (end > start + static_cast<uintptr_t>(mBufferSize)) {
        FailLoad();
        return nullptr;
    }
    mCursor = mBuffer + (end - start);
    signed char* placed = mBuffer + (aligned - start);
    if (mPendingSlot >= 0) {
        mObjects[mPendingSlot] = placed;
        mObjectTypes[mPendingSlot] = mPendingType;
        mPendingSlot = -1;
    }
    return placed;
}

void* Package::PlaceData(int32_t size) {
    void* at = PlaceObject(size, 4);
    if (at != nullptr) {
        const int32_t padded = PadTo4(size);
        std::memset(static_cast<signed char*>(at) + size, 0, static_cast<size_t>(padded - size));
    }
    return at;
}

bool Package::Holds(const void* p) const {
    const auto address = reinterpret_cast<uintptr_t>(p);
    const auto start = reinterpret_cast<uintptr_t>(mBuffer);
    return mBuffer != nullptr && address >= start &&
           address < start + static_cast<uintptr_t>(mBufferSize);
}

bool Package::DeleteRequest(const void* p) const {
    if (!mUnloading || mDeletionBitmap == nullptr || !Holds(p)) {
        return false;
    }
    const size_t cell = (reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(mBuffer)) / 4;
    const uint8_t bit = static_cast<uint8_t>(1u << (cell % 8));
    if (mDeletionBitmap[cell / 8] & bit) {
        return false;
    }
    mDeletionBitmap[cell / 8] |= bit;
    return true;
}
