#include "framework/PackageLoader.h"

#include "framework/Library.h"
#include "framework/Package.h"
#include "framework/Stream.h"

namespace {

// The bytes a package takes in its library file: from its offset to the next package's, or
// to the end of the file for the last one; 0 when the offsets say nothing sensible.
int64_t StoredSize(const Package& package) {
    Library* library = package.GetLibrary();
    const int index = package.GetLibraryIndex();
    if (library == nullptr || index < 0 || index >= library->GetPackageCount()) {
        return 0;
    }
    const int64_t from = library->GetPackageOffset(index);
    int64_t to = -1;
    if (index + 1 < library->GetPackageCount()) {
        to = library->GetPackageOffset(index + 1);
    } else if (const Stream* stream = library->GetStream()) {
        to = stream->GetLength();
    }
    return to > from ? to - from : 0;
}

} // namespace

PackageLoader* PackageLoader::GetInstance() {
    // Never destroyed, like the package registry: packages in static storage may leave
    // the queue during exit.
    static auto* loader = new PackageLoader();
    return loader;
}

void PackageLoader::InsertPackageInQueue(Package* package) {
    package->SetLoadState(Package::kLoadRequested);
    mQueue.Add(package);
    mQueuedAt.push_back(Clock::now());
}

void PackageLoader::RemovePackageFromQueue(Package* package) {
    const int32_t i = mQueue.Find(package);
    if (i < 0) {
        return;
    }
    mQueue.RemoveAt(i);
    mQueuedAt.erase(mQueuedAt.begin() + i);
}

bool PackageLoader::IsQueued(const Package* package) const {
    for (int32_t i = 0; i < mQueue.GetCount(); ++i) {
        if (mQueue[i] == package) {
            return true;
        }
    }
    return false;
}

bool PackageLoader::IsHeadDue(Clock::time_point now) const {
    return mLatencyMs <= 0 || now - mQueuedAt.front() >= std::chrono::milliseconds(mLatencyMs);
}

void PackageLoader::LoadQueuedPackages() {
    LoadQueuedPackages(-1);
}

void PackageLoader::LoadQueuedPackages(int64_t budgetUs) {
    const auto start = Clock::now();
    auto stepStart = start;
    bool first = true;
    while (mQueue.GetCount() > 0) {
        if (!first && budgetUs >= 0 && stepStart - start >= std::chrono::microseconds(budgetUs)) {
            return; // the rest waits for the next call
        }
        if (budgetUs >= 0 && !IsHeadDue(stepStart)) {
            return; // its latency has not passed: the frames go on meanwhile
        }
        first = false;
        Package* head = mQueue[0];
        const bool ended = head->LoadStep();
        const auto stepEnd = Clock::now();
        mTotals.us +=
            std::chrono::duration_cast<std::chrono::microseconds>(stepEnd - stepStart).count();
        stepStart = stepEnd;
        if (!ended) {
            continue; // not finished: it stays at the head and goes on with its next step
        }
        if (head->IsLoaded()) {
            ++mTotals.packages;
            mTotals.bytes += StoredSize(*head);
        }
        RemovePackageFromQueue(head);
    }
}

void PackageLoader::CancelAll() {
    while (mQueue.GetCount() > 0) {
        Package* package = mQueue[mQueue.GetCount() - 1];
        package->Unload(); // takes it out of the queue
        if (mQueue.GetCount() > 0 && mQueue[mQueue.GetCount() - 1] == package) {
            mQueue.RemoveAt(mQueue.GetCount() - 1);
            mQueuedAt.pop_back();
        }
    }
}
