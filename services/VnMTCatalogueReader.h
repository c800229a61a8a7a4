#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "services/VnMTXRequest.h"

class String;

// Reads catalogue replies on a thread of its own, so that a catalogue as large as a reply may
// be (tens of thousands of products) is decoded, parsed and made into product records while
// the frames go on. One reply at a time, started and taken on the thread that owns the reader
// (the client's, the main thread); the thread is started with the first reply and ended with
// the reader, which waits for the reply under way. The reading touches nothing of the client:
// it works on a copy of the reply's bytes, the client's field-name table (fixed for the
// client's life) and a copy of its game-code prefix.
class VnMTCatalogueReader {
public:
    VnMTCatalogueReader() = default;
    ~VnMTCatalogueReader();
    VnMTCatalogueReader(const VnMTCatalogueReader&) = delete;
    VnMTCatalogueReader& operator=(const VnMTCatalogueReader&) = delete;

    // Starts reading a copy of a catalogue reply; a reply read before and not taken is
    // dropped.
    void Start(const signed char* data, int length, const String* fieldNames, const String& prefix);
    // True once the reply started last was read: its reading is moved into `reading`.
    bool Take(VnMTXRequest::Reading& reading);
    // Drops the reply being read: its reading is thrown away when it comes.
    void Drop();

private:
    void Run();
    // Takes the stale readings out, with the one in hand (to be destroyed by the caller,
    // outside the lock).
    std::vector<VnMTXRequest::Reading> TakeStale();

    std::mutex mLock;
    std::condition_variable mWake;
    std::thread mThread;
    bool mQuit = false;
    // The job, guarded by mLock: bytes to read (with its table and prefix) and, once read,
    // its reading.
    uint64_t mJob = 0;    // the number of the last job started
    uint64_t mDone = 0;   // the number of the last job read
    uint64_t mWanted = 0; // the job whose reading is wanted (0: none)
    std::vector<signed char> mBytes;
    const String* mFieldNames = nullptr;
    std::u16string mPrefix;
    VnMTXRequest::Reading mReading;
    // Readings nobody waits for any more: records hold texts whose release asks the package
    // registry of the main thread, so they are destroyed on the owner's thread, never on the
    // reader's.
    std::vector<VnMTXRequest::Reading> mStale;
};
