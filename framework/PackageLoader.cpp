#include "framework/PackageLoader.h"

#include <chrono>

#include "framework/Package.h"

PackageLoader* PackageLoader::GetInstance() {
    // Never destroyed, like the package registry: packages in static storage may leave
    // the queue during exit.
    static auto* loader = new PackageLoader();
    return loader;
}

void PackageLoader::InsertPackageInQueue(Package* package) {
    package->SetLoadState(Package::kLoadRequested);
    mQueue.Add(package);
}

void PackageLoader::RemovePackageFromQueue(Package* package) {
    mQueue.Remove(package);
}

bool PackageLoader::IsQueued(const Package* package) const {
    for (int32_t i = 0; i < mQueue.GetCount(); ++i) {
        if (mQueue[i] == package) {
            return true;
        }
    }
    return false;
}

void PackageLoader::LoadQueuedPackages() {
    LoadQueuedPackages(-1);
}

void PackageLoader::LoadQueuedPackages(int64_t budgetUs) {
    const auto start = std::chrono::steady_clock::now();
    bool first = true;
    while (mQueue.GetCount() > 0) {
        if (!first && budgetUs >= 0 &&
            std::chrono::steady_clock::now() - start >= std::chrono::microseconds(budgetUs)) {
            return; // the rest waits for the next call
        }
        first = false;
        Package* head = mQueue[0];
        if (!head->LoadStep()) {
            continue; // not finished: it stays at the head and goes on with its next step
        }
        mQueue.Remove(head);
    }
}

void PackageLoader::CancelAll() {
    while (mQueue.GetCount() > 0) {
        Package* package = mQueue[mQueue.GetCount() - 1];
        package->Unload(); // takes it out of the queue
        if (mQueue.GetCount() > 0 && mQueue[mQueue.GetCount() - 1] == package) {
            mQueue.RemoveAt(mQueue.GetCount() - 1);
        }
    }
}
