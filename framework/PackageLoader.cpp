#include "framework/PackageLoader.h"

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
    while (mQueue.GetCount() > 0) {
        Package* head = mQueue[0];
        head->LoadFromQueue();
        if (!head->IsLoaded() && !head->HasLoadFailed()) {
            // Not finished and not broken: it stays at the head and is tried again later.
            return;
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
