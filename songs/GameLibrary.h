#pragma once

#include <cstdint>

#include "framework/EntryPoint.h"
#include "framework/Lang.h"
#include "framework/SingleInstance.h"
#include "songs/MetaPackage.h"
#include "songs/PackageIdsGenerated.h"

class Library;
class Package;

// The game's single gateway to its resource library "gamelib" (gamelib.rlb in the bundle
// folder). Callers ask for a package by its 32-bit id and get a reference-counted handle
// (MetaPackage); they give it back with ReleasePackage. Ids: bits 0-14 the slot (0 to 137,
// the place in the table of handles), bits 15-29 the library entry, bit 31 set when the
// package exists once per language in five consecutive entries (German, English, Spanish,
// French, Italian), the entry opened being the id's entry plus the language's index.
//
// Dependencies come from a fixed table and are requested first, in list order, each gaining
// a reference; dependency i of the table becomes dependency i of the framework package. A
// package that depends on a language-dependent one is language-dependent itself, so after a
// language change a second copy is built in the slot's other handle. Loads go through the
// framework's load queue unless the immediate load mode is on. The instrument context names
// the two instrument-specific gameplay packages behind the ids 0x338067 and 0x35006a.
//
// Failures, all answered with null and without changing any reference count:
// - the id 138 (no package; as a dependency its place simply stays empty) and any slot past
//   137; a language-dependent id asked in a language outside the five;
// - a request that would need a third copy of a package in its slot;
// - a package (or one of its dependencies) that failed to load: an immediate load answers
//   null at once; a queued load shows the failure through HasLoadFailed, and from then on
//   every new request for it answers null until the last holder releases it.
// A handle remembers the dependency handles it took, so releasing a package gives back exactly
// what its request took (also after the instrument context changed), and reference counts
// return to where they were. Main thread only.
class GameLibrary : public PreLoadedPackageSource, public SingleInstance<GameLibrary> {
public:
    using PackageId = ::PackageId;

    static constexpr int32_t kSlotCount = 138;
    static constexpr int32_t kHandleCount = 2 * kSlotCount;
    static constexpr PackageId kNoPackage = MetaPackage::kNoPackage;
    static constexpr int32_t kMaxDependencies = MetaPackage::kMaxDependencies;
    static constexpr PackageId kInstrumentFirstPackage = PackageIds::kInstrumentFirst;
    static constexpr PackageId kInstrumentSecondPackage = PackageIds::kPlayLine;

    // Opens "gamelib" in the application's bundle folder; installs itself as the package
    // source of the typed entry-point getters.
    GameLibrary();
    // Deletes every handle (most recently loaded package first), then closes the library.
    ~GameLibrary() override;

    // A number no other library of this process has had, not even one made later at the same
    // address: what a holder of a handle compares to tell its library from the next one.
    uint64_t GetSerial() const { return mSerial; }

    // Whether the library file was found and lists at least one package.
    bool IsLibraryAvailable() const;
    // The path of the library file, for messages.
    const String& GetLibraryPath() const;
    // The system's error number when the library file could not be opened, else 0.
    int GetLibraryOpenError() const;

    // A handle holding one more reference, in the operating language, or null (see above).
    MetaPackage* GetPackage(PackageId id);
    MetaPackage* GetPackage(PackageId id, VnLang::Type language);
    // Drops one reference of the handle and, recursively, of the dependencies its request
    // took; the last reference unloads the package. Null or an empty handle: nothing.
    void ReleasePackage(MetaPackage* handle);
    // The package of a handle that some holder keeps, in the operating language, without
    // changing any count; null when nobody holds it loaded (nothing is loaded then).
    Package* GetPreLoadedPackage(PackageId id) override;
    // The sound package of an instrument (guitar 0, bass 1, drums 2, vocals 3), or null.
    MetaPackage* GetInstrumentSoundsPackage(int32_t instrument);

    bool IsPackageLoaded(const MetaPackage* handle) const;
    // Whether the handle's package, or one of its dependencies, failed to load.
    bool HasLoadFailed(const MetaPackage* handle) const;

    bool SetImmediateLoadModeEnabled(bool enabled);
    bool IsImmediateLoadModeEnabled() const { return mImmediateLoad; }
    // A language outside the five is ignored.
    void SetOperatingLanguage(VnLang::Type language);
    VnLang::Type GetOperatingLanguage() const { return mLanguage; }
    // Guitar and bass: 0x340068 and 0x35806b; drums: 0x348069 and 0x36006c; any other value:
    // none (138) for both.
    void SetInstrumentGameSceneContext(int32_t instrument);
    PackageId GetInstrumentContext(int index) const { return mInstrumentContext[index & 1]; }

    static bool IsMultilingualPackage(PackageId id) {
        return (static_cast<uint32_t>(id) & 0x80000000u) != 0;
    }
    static int32_t GetSlot(PackageId id) { return static_cast<int32_t>(id & 0x7fff); }
    static int32_t GetEntry(PackageId id) {
        return static_cast<int32_t>((static_cast<uint32_t>(id) & 0x3fffffffu) >> 15);
    }
    // Fills `out` (room for `capacity`) with the id's dependencies in order; returns the list's
    // length (0 for an id without a row), copying at most `capacity` of them.
    int32_t GetPackageDependencies(PackageId id, PackageId* out, int32_t capacity) const;
    // The handle already holding this package in this language, or null.
    MetaPackage* GetPackageFromArray(PackageId id, VnLang::Type language) const;
    // The handle at a place of the table (places 2 * slot and 2 * slot + 1), or null.
    const MetaPackage* GetHandle(int32_t place) const {
        return place >= 0 && place < kHandleCount ? mHandles[place] : nullptr;
    }

private:
    MetaPackage* GetPackage(PackageId id, VnLang::Type language, int depth);
    // A free handle of the slot (created when absent), or null when both hold packages.
    MetaPackage* FreeHandle(int32_t slot);
    // One more reference on the handle and on every dependency it took.
    void Acquire(MetaPackage* handle);
    static int LanguageIndex(VnLang::Type language);

    const uint64_t mSerial;
    Library* mLibrary = nullptr;
    bool mImmediateLoad = false;
    MetaPackage* mHandles[kHandleCount] = {};
    VnLang::Type mLanguage = VnLang::kEnglish;
    PackageId mInstrumentContext[2] = {PackageIds::kStringsContextFirst,
                                       PackageIds::kPlayLineStrings};
};
