#include "songs/HeldPackage.h"

#include "songs/GameLibrary.h"

bool HeldPackage::Request() {
    Release();
    if (GameLibrary* library = GameLibrary::Get()) {
        mHandle = library->GetPackage(mId);
    }
    return mHandle != nullptr;
}

bool HeldPackage::IsLoaded() const {
    const GameLibrary* library = GameLibrary::Get();
    return mHandle != nullptr && library != nullptr && library->IsPackageLoaded(mHandle) &&
           !library->HasLoadFailed(mHandle);
}

void HeldPackage::Release() {
    if (mHandle == nullptr) {
        return;
    }
    if (GameLibrary* library = GameLibrary::Get()) {
        library->ReleasePackage(mHandle);
    }
    mHandle = nullptr;
}
