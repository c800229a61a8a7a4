/*
 * Keeps a handle's package, id, language, dependencies and load order. SetPackage stamps each
 * package from one process-wide counter, and ReleasePackage unloads it and empties every field.
 */
#include "songs/MetaPackage.h"

#include "framework/ObjectManager.h"
#include "framework/Package.h"

namespace {
// Starts at 1, so the 0 of an empty handle never marks a package.
uint32_t gNextSequence = 1;
} // namespace

MetaPackage::~MetaPackage() {
    ReleasePackage();
}

void MetaPackage::SetPackage(Package* package, PackageId id, VnLang::Type language) {
    mPackage = package;
    mPackageId = id;
    mLanguage = language;
    // This only sets the flag: a handle already marked stays language-dependent until
    // ReleasePackage.
    if ((static_cast<uint32_t>(id) & 0x80000000u) != 0) {
        mLanguageDependant = true;
    }
    mSequence = gNextSequence++;
}

void MetaPackage::SetDependencies(MetaPackage* const* dependencies, int count) {
    // Example: a count of 25 keeps 20. With count 0 the array is never read, so null is allowed.
    mDependencyCount = count < 0 ? 0 : count > kMaxDependencies ? kMaxDependencies : count;
    for (int i = 0; i < kMaxDependencies; ++i) {
        mDependencies[i] = i < mDependencyCount ? dependencies[i] : nullptr;
    }
}

void MetaPackage::ReleasePackage() {
    if (mPackage != nullptr) {
        // Unloading also takes a queued package out of the queue.
        mPackage->Unload();
        SafeRelease(mPackage);
    }
    mPackageId = kNoPackage;
    mRefCount = 0;
    mLanguage = VnLang::kEnglish;
    mLanguageDependant = false;
    mSequence = 0;
    SetDependencies(nullptr, 0);
}
