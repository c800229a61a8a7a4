#pragma once

#include <cstdint>

#include "framework/EntryPoint.h"
#include "framework/Lang.h"

class Package;

// The reference-counted handle of one loaded package of the game's resource library, in one
// language. The game library (GameLibrary) creates handles on demand, hands them out with one
// more reference from GetPackage and takes them back with ReleasePackage; a handle is never
// deleted before the library. A handle is empty (no package, count 0) or holding (package
// present, count 1 or more); the package itself may still be queued or loading.
//
// The handle also remembers the dependency handles its package was built with, so that every
// later request and release of it takes and gives back exactly those, whatever the library's
// tables say by then.
class MetaPackage {
public:
    // No dependency list is longer than 18; the handle has room for 20.
    static constexpr int kMaxDependencies = 20;
    // The id of no package.
    static constexpr PackageId kNoPackage = 138;

    MetaPackage() = default;
    virtual ~MetaPackage();
    MetaPackage(const MetaPackage&) = delete;
    MetaPackage& operator=(const MetaPackage&) = delete;

    int32_t GetRefCount() const { return mRefCount; }
    void AddRef() { ++mRefCount; }
    void RemoveRef() { --mRefCount; }
    VnLang::Type GetLanguage() const { return mLanguage; }
    bool IsLanguageDependant() const { return mLanguageDependant; }
    void MarkAsLanguageDependant() { mLanguageDependant = true; }
    PackageId GetPackageId() const { return mPackageId; }
    // The package held, or null when the handle is empty.
    Package* GetPackage() const { return mPackage; }

    // Takes the package (owned from now on), its id and language; language-dependent when the
    // id has bit 31. The reference count is left alone.
    void SetPackage(Package* package, PackageId id, VnLang::Type language);
    // The dependency handles (null for a place that holds no package), in list order.
    void SetDependencies(MetaPackage* const* dependencies, int count);
    int GetDependencyCount() const { return mDependencyCount; }
    MetaPackage* GetDependency(int i) const { return mDependencies[i]; }
    // The order in which packages were given to handles; the library unloads the most recent
    // first when it goes, so a package never outlives one it depends on.
    uint32_t GetSequence() const { return mSequence; }

    // Unloads the package (a queued one leaves the queue), releases it and empties the handle:
    // count 0, English, not language-dependent, no dependencies.
    void ReleasePackage();

private:
    Package* mPackage = nullptr;
    PackageId mPackageId = kNoPackage;
    int32_t mRefCount = 0;
    VnLang::Type mLanguage = VnLang::kEnglish;
    bool mLanguageDependant = false;
    uint32_t mSequence = 0;
    MetaPackage* mDependencies[kMaxDependencies] = {};
    int mDependencyCount = 0;
};
