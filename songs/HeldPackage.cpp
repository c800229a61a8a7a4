/*
 * Keeps one package reference per holder. Request first gives back any held handle, then records
 * the live library's serial with the new handle. Owner uses that serial to ignore a handle from a
 * library that has gone.
 */
#include "songs/HeldPackage.h"

#include "songs/GameLibrary.h"

GameLibrary* HeldPackage::Owner() const {
    GameLibrary* library = GameLibrary::Get();
    return mHandle != nullptr && library != nullptr && library->GetSerial() == mLibrarySerial
               ? library
               : nullptr;
}

bool HeldPackage::Request() {
    Release();
    if (GameLibrary* library = GameLibrary::Get()) {
        mLibrarySerial = library->GetSerial();
        mHandle = library->GetPackage(mId);
    }
    // Set even when nothing was obtained, so HasLoadFailed reports a refused request or a missing
    // library.
    mRequested = true;
    return mHandle != nullptr;
}

bool HeldPackage::IsLoaded() const {
    const GameLibrary* library = Owner();
    return library != nullptr && library->IsPackageLoaded(mHandle) &&
           !library->HasLoadFailed(mHandle);
}

bool HeldPackage::HasLoadFailed() const {
    if (!mRequested) {
        return false;
    }
    const GameLibrary* library = Owner();
    return library == nullptr || library->HasLoadFailed(mHandle);
}

const MetaPackage* HeldPackage::GetHandle() const {
    return Owner() != nullptr ? mHandle : nullptr;
}

void HeldPackage::Release() {
    if (GameLibrary* library = Owner()) {
        library->ReleasePackage(mHandle);
    }
    mHandle = nullptr;
    mLibrarySerial = 0;
    mRequested = false;
}
