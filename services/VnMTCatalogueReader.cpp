/*
 * Hands catalogue replies to one worker thread and returns their readings, with job numbers under
 * mLock deciding which reading is still wanted. Start copies a reply and raises mJob. Run wakes
 * whenever mDone lags mJob, reads the latest job outside the lock, and files the result as
 * mReading or as stale. Take succeeds once mDone reaches mWanted. Readings no longer wanted go
 * back to the owner's thread and are destroyed there after the lock is released.
 */
#include "services/VnMTCatalogueReader.h"

#include <utility>

#include "framework/String.h"

VnMTCatalogueReader::~VnMTCatalogueReader() {
    {
        // Quit is set under the lock so Run cannot miss it between its check and its wait; a
        // reading under way finishes before join returns.
        std::lock_guard<std::mutex> hold(mLock);
        mQuit = true;
    }
    mWake.notify_one();
    if (mThread.joinable()) {
        mThread.join();
    }
}

std::vector<VnMTXRequest::Reading> VnMTCatalogueReader::TakeStale() {
    // Called with the lock held once no job or a new one is wanted: the reading in hand is
    // nobody's any more.
    std::vector<VnMTXRequest::Reading> stale;
    stale.swap(mStale);
    stale.push_back(std::move(mReading));
    mReading = VnMTXRequest::Reading();
    return stale;
}

void VnMTCatalogueReader::Start(const signed char* data, int length, const String* fieldNames,
                                const String& prefix) {
    std::vector<VnMTXRequest::Reading> stale;
    {
        std::lock_guard<std::mutex> hold(mLock);
        mWanted = 0;
        stale = TakeStale();
        mBytes.assign(data, data + (data != nullptr && length > 0 ? length : 0));
        mFieldNames = fieldNames;
        mPrefix.assign(prefix.GetData(), static_cast<size_t>(prefix.GetLength()));
        // Job numbers start at 1, so 0 stays free to mean that no job is wanted.
        mWanted = ++mJob;
    }
    if (!mThread.joinable()) {
        mThread = std::thread([this] { Run(); });
    }
    mWake.notify_one();
}

bool VnMTCatalogueReader::Take(VnMTXRequest::Reading& reading) {
    // Declared before the guard, so the stale readings are destroyed after the lock is released.
    std::vector<VnMTXRequest::Reading> stale;
    std::lock_guard<std::mutex> hold(mLock);
    stale.swap(mStale);
    if (mWanted == 0 || mDone != mWanted) {
        return false;
    }
    reading = std::move(mReading);
    mReading = VnMTXRequest::Reading();
    mWanted = 0;
    return true;
}

void VnMTCatalogueReader::Drop() {
    std::vector<VnMTXRequest::Reading> stale;
    std::lock_guard<std::mutex> hold(mLock);
    mWanted = 0;
    stale = TakeStale();
}

void VnMTCatalogueReader::Run() {
    std::unique_lock<std::mutex> hold(mLock);
    for (;;) {
        mWake.wait(hold, [this] { return mQuit || mDone != mJob; });
        if (mQuit) {
            return;
        }
        // Starts made during a read leave only the latest job's bytes, so the skipped jobs are
        // never read.
        const uint64_t job = mJob;
        std::vector<signed char> bytes = std::move(mBytes);
        mBytes.clear();
        const String* fieldNames = mFieldNames;
        const std::u16string prefix = mPrefix;
        hold.unlock();
        VnMTXRequest::Reading reading = VnMTXRequest::Read(
            VnMTRequest::kAllProductInfo, bytes.data(), static_cast<int>(bytes.size()), fieldNames,
            prefix.c_str(), static_cast<int32_t>(prefix.size()));
        hold.lock();
        // A reading nobody waits for any more (dropped, or a newer job started) waits for the
        // owner's thread to destroy it.
        if (job == mWanted) {
            mReading = std::move(reading);
        } else {
            mStale.push_back(std::move(reading));
        }
        mDone = job;
    }
}
