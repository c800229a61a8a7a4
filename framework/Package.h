#pragma once

#include <cstdint>

class Library;
class MemoryStream;
class Stream;

// A package: a serialised graph of typed objects read from a resource library. Loading
// builds every object in one buffer that belongs to the package, placement-constructed one
// after the other at the placement cursor, and yields the numbered entry points. References
// may point into dependency packages that were loaded first.
//
// A load runs in steps: the first reads the compression byte, inflates a compressed body and
// reads the header and the size block (the buffer is allocated and registered); each later
// step reads one entry with every object inside it; the step that reads the last entry leaves
// the package loaded. A direct load runs them all at once; the load queue runs as many as the
// frame's budget allows and the package goes on at the next frame (between steps its state is
// kReadingEntries, its inflated body or its place in the library file is kept, and it shows no
// entry until it is loaded).
//
// A package stream that is corrupt or hostile never builds a half-registered package: the
// load stops at the first fault (short stream, unknown inline type, reference to an object
// not yet read or beyond the declared counts, data past the buffer's end, a body that does
// not inflate to exactly its announced size), every object built so far is destroyed, the
// buffer is unregistered and freed, and the package is back in state 0 with HasLoadFailed().
class Package {
public:
    enum LoadState : int32_t {
        kNotLoaded = 0,
        kLoadRequested = 1,
        kCompressedBody = 2,
        kReadingHeader = 3,
        kReadingEntries = 4,
        kLoaded = 6,
    };

    // Number of primitive type counts (ids 1..15) and object type counts (ids 20..116).
    static constexpr int kPrimitiveCounts = 15;
    static constexpr int kObjectCounts = 97;
    static constexpr int kFirstObjectType = 20;
    // Largest buffer a package may ask for; a size block beyond it is refused as corrupt.
    static constexpr int64_t kMaxBufferSize = int64_t{1} << 30;
    // Largest inflated body accepted.
    static constexpr int64_t kMaxBodySize = int64_t{1} << 30;

    Package();
    ~Package();
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // Loads the package: queued (handed to the load queue, loaded after the frame's
    // rendering) or at once through the library's stream.
    void Load(bool queued);
    // Reads the package stream from the given stream's position, all at once (a load the
    // queue has begun goes on from where it stands).
    void SyncLoad(Stream& stream);
    // The rest of the load at once, from the library: opens it, seeks to the package (or to
    // where the queue's last step left off) and reads.
    void LoadFromQueue();
    // One step of the load from the library (see above). True when the load has ended: the
    // package is loaded, or the load failed and left nothing behind.
    bool LoadStep();
    // Destroys every object, frees the buffer, or cancels a queued load (destroying what its
    // steps built so far). Harmless on a package that is not loaded.
    void Unload();

    bool IsLoaded() const { return mLoadState == kLoaded; }
    // True after a load that stopped on a fault, until the next load attempt.
    bool HasLoadFailed() const { return mLoadFailed; }
    int32_t GetLoadState() const { return mLoadState; }
    void SetLoadState(int32_t state) { mLoadState = state; }

    void SetNumDependencies(int32_t count);
    void SetDependency(int32_t slot, Package* dependency);
    int32_t GetNumDependencies() const { return mDependencyCount; }
    Package* GetDependency(int32_t slot) const { return mDependencies[slot]; }

    // Entry `index`; -1 gives the next entry in stream order. Out of range: null.
    void* GetEntryPoint(int32_t index);
    // Where the next GetEntryPoint(-1) starts (a screen skips the entries its base read).
    void SetEntryCursor(int32_t index) { mNextEntry = index; }
    int32_t GetEntryCount() const { return mEntryCount; }
    // Type id of entry `index` when it was read inline, 0 when it is a reference.
    signed char GetEntryType(int32_t index) const;
    // Type id of the object entry `index` designates, read inline or referenced (0 for a
    // null entry).
    signed char GetEntryKind(int32_t index) const;

    // Reads raw bytes of the package stream (little-endian numbers). After a fault the
    // destination is zero-filled.
    void SerializeBytes(void* dst, int32_t count);
    // Reads one reference: inline object, null, or an object read earlier / a dependency
    // entry.
    void* SerializePointer(signed char expectedType, bool readTypeByte, bool record);
    void* ReadObjectPointer(signed char expectedType, bool readTypeByte, bool record);
    // Sets a stream to read plain values from, with no load step.
    void StartImmediateStreamReading(Stream& stream);
    Stream* GetStream() const { return mStream; }

    // Takes `size` bytes of in-place data at the cursor; the cursor advances by the size
    // padded to a multiple of 4 (4 for size 0). Null (and the load fails) when the data
    // would pass the buffer's end.
    void* PlaceData(int32_t size);
    // Takes room for an object at the cursor, aligned; null (load failed) past the end.
    void* PlaceObject(int32_t size, int32_t align);
    // Ends the current load as failed (used by readers that meet malformed data).
    void FailLoad();
    bool IsReadFailing() const { return mReadFailed; }

    // Whether p lies in this package's buffer.
    bool Holds(const void* p) const;
    const signed char* GetBuffer() const { return mBuffer; }
    int32_t GetBufferSize() const { return mBufferSize; }
    const signed char* GetCursor() const { return mCursor; }

    // While unloading: true only the first time for p's 4-byte cell.
    bool DeleteRequest(const void* p) const;
    bool IsUnloading() const { return mUnloading; }

    Library* GetLibrary() const { return mLibrary; }
    int16_t GetLibraryIndex() const { return mLibraryIndex; }
    bool IsCompressed() const { return mCompressed; }

private:
    friend class Library;

    // One step from the current stream; true when the load has ended (see LoadStep).
    bool ReadStep();
    void FinishLoad();
    bool ReadHeaderAndAllocate();
    // The object of index k of the reference list and its type id; false when k designates
    // no object read so far.
    bool ResolveReference(int32_t k, void*& target, signed char& kind);
    bool LoadBufferInfoAndAllocate();
    bool InflateBody(signed char*& block, int32_t& blockSize);
    // Destroys what a load built so far, frees its buffer, tables and inflated body, and
    // returns the package to state 0.
    void DiscardLoad();
    // The same for a load that failed: HasLoadFailed() from now on.
    void CleanUpFailedLoad();
    void FreeBuffer();
    void ReleaseLoadTables();
    bool ReadCount(int32_t& value);
    // Bytes left in the stream being read; the largest value when its length is unknown.
    int64_t StreamLeft() const;

    bool mCompressed = false;
    Library* mLibrary = nullptr;
    Stream* mStream = nullptr;
    // The inflated body of a compressed package and the stream over it, kept from the step
    // that inflates it to the end of the load.
    signed char* mBody = nullptr;
    MemoryStream* mBodyStream = nullptr;
    // Where the next step of an uncompressed package reads in the library file: other loads
    // move the library's stream between steps.
    int32_t mResumePosition = 0;
    int16_t mLibraryIndex = 0;
    int32_t mDependencyCount = 0;
    Package** mDependencies = nullptr;
    int32_t mEntryCount = 0;
    int32_t mLoadState = kNotLoaded;
    void** mEntries = nullptr;
    // Inline objects in reading order with their type ids (0 while not built); only
    // during a load.
    void** mObjects = nullptr;
    signed char* mObjectTypes = nullptr;
    signed char* mEntryTypes = nullptr;
    // Type id of the object each entry designates (inline or referenced; 0 for null), so
    // that references to it can be checked against the type their field expects.
    signed char* mEntryKinds = nullptr;
    int32_t mBufferSize = 0;
    signed char* mBuffer = nullptr;
    signed char* mCursor = nullptr;
    mutable uint8_t* mDeletionBitmap = nullptr;
    int32_t mEntriesRead = 0;
    int32_t mObjectsRead = 0;
    int32_t mObjectCount = 0;
    int32_t mNextEntry = 0;
    // Object-table slot (and type) of the object the reader is about to place.
    int32_t mPendingSlot = -1;
    signed char mPendingType = 0;
    bool mUnloading = false;
    bool mReadFailed = false;
    bool mLoadFailed = false;
};
