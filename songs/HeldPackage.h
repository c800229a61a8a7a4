#pragma once

#include <cstdint>

#include "framework/EntryPoint.h"

class GameLibrary;
class MetaPackage;

// One package of the game library held by an object for as long as it needs it: Request asks
// the library for it (the load starts; a package already held is given back first), IsLoaded
// polls it, Release gives it back. The holder's destructor gives back what is still held.
// Without a game library, or when the library refuses the id, nothing is held and the package
// never counts as loaded. A handle is only ever given back to the library that gave it: once
// that library has gone, the handle is forgotten. HasLoadFailed tells a holder waiting on
// IsLoaded that the package will never come: the request was refused, the load (or the load
// of a dependency) failed, or the library that gave the handle has gone. Main thread only.
class HeldPackage {
public:
    explicit HeldPackage(PackageId id) : mId(id) {}
    ~HeldPackage() { Release(); }
    HeldPackage(const HeldPackage&) = delete;
    HeldPackage& operator=(const HeldPackage&) = delete;

    // False when nothing could be requested.
    bool Request();
    bool IsLoaded() const;
    // Whether a package was requested and cannot be had (see above); false before a Request
    // and after a Release.
    bool HasLoadFailed() const;
    void Release();

    PackageId GetId() const { return mId; }
    // The handle held, or null.
    const MetaPackage* GetHandle() const;

private:
    // The library that gave the handle, while it is still the live one (told by its serial:
    // a later library may be made at the address of the one that has gone).
    GameLibrary* Owner() const;

    PackageId mId;
    uint64_t mLibrarySerial = 0;
    MetaPackage* mHandle = nullptr;
    bool mRequested = false;
};
