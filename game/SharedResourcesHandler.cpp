/*
 * Takes the application and menu package sets from the game library and gives them back, with one
 * loaded flag per set so a second load is skipped until that set is unloaded. The menu set's last
 * place, the menu sounds, is handed to the media player on load and taken back before the menu
 * places are released.
 */
#include "game/SharedResourcesHandler.h"

#include "songs/GameLibrary.h"
#include "songs/MediaPlayer.h"

namespace {

void ReleaseAll(MetaPackage** places, int32_t count) {
    GameLibrary* library = GameLibrary::Get();
    for (int32_t i = 0; i < count; ++i) {
        // Every place is emptied even when no library exists to release into, so the next load
        // starts from empty places.
        if (places[i] != nullptr && library != nullptr) {
            library->ReleasePackage(places[i]);
        }
        places[i] = nullptr;
    }
}

} // namespace

void SharedResourcesHandler::LoadAppSharedPackages() {
    GameLibrary* library = GameLibrary::Get();
    if (mLoadedApp || library == nullptr) {
        return;
    }
    for (int32_t i = 0; i < 2; ++i) {
        mApp[i] = library->GetPackage(kAppPackages[i]);
    }
    mLoadedApp = true;
}

void SharedResourcesHandler::LoadMenuSharedPackages() {
    GameLibrary* library = GameLibrary::Get();
    if (mLoadedMenu || library == nullptr) {
        return;
    }
    for (int32_t i = 0; i < kMenuPlaces; ++i) {
        mMenu[i] = library->GetPackage(kMenuPackages[i]);
    }
    mLoadedMenu = true;
    // Place kMenuPlaces - 1 (3) holds the menu sounds, the last entry of kMenuPackages.
    if (MediaPlayer* player = MediaPlayer::Get()) {
        player->SetMenuSoundsPackage(mMenu[kMenuPlaces - 1]);
    }
}

void SharedResourcesHandler::UnloadMenuSharedPackages() {
    if (MediaPlayer* player = MediaPlayer::Get()) {
        player->StopMusic(false);
        player->StopSoundFx(false);
        player->SetMenuSoundsPackage(nullptr);
    }
    ReleaseAll(mMenu, kMenuPlaces);
    mLoadedMenu = false;
}

void SharedResourcesHandler::UnloadAppSharedPackages() {
    ReleaseAll(mApp, kAppPlaces);
    mLoadedApp = false;
}

MetaPackage* SharedResourcesHandler::GetAppPackage(int32_t place) const {
    return place >= 0 && place < kAppPlaces ? mApp[place] : nullptr;
}

MetaPackage* SharedResourcesHandler::GetMenuPackage(int32_t place) const {
    return place >= 0 && place < kMenuPlaces ? mMenu[place] : nullptr;
}
