#include "songs/HeldPackage.h"

#include "songs/GameLibrary.h"

GameLibrary* HeldPackage::Owner() const {
    GameLibrary* library = GameLibrary::Get();
    return mHandle != nullptr && library == mLibrary ? library : nullptr;
}

bool HeldPackage::Request() {
    Release();
    mLibrary = GameLibrary::Get();
    if (mLibrary != nullptr) {
        mHandle = mLibrary->GetPackage(mId);
    }
    return mHandle != nullptr;
}

bool HeldPackage::IsLoaded() const {
    const GameLibrary* library = Owner();
    return library != nullptr && library->IsPackageLoaded(mHandle) &&
           !library->HasLoadFailed(mHandle);
}

const MetaPackage* HeldPackage::GetHandle() const {
    return Owner() != nullptr ? mHandle : nullptr;
}

void HeldPackage::Release() {
    if (GameLibrary* library = Owner()) {
        library->ReleasePackage(mHandle);
    }
    mHandle = nullptr;
    mLibrary = nullptr;
}
