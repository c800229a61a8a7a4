/*
 * Installs itself as the song catalogue's link when constructed and puts the previous link back
 * when destroyed, so links that exist at the same time must be destroyed in reverse order of
 * creation. Each answer reads the cheat container or the settings afresh.
 */
#include "game/GameSongLink.h"

#include "game/Cheat.h"
#include "game/CheatContainer.h"
#include "game/Settings.h"

GameSongLink::GameSongLink() : mPrevious(SongGameLink::Install(this)) {}

GameSongLink::~GameSongLink() {
    SongGameLink::Install(mPrevious);
}

bool GameSongLink::IsUnlockAllSongsActive() const {
    const CheatContainer* cheats = CheatContainer::Get();
    // A missing container and a cheat the container does not hold both read as off.
    const Cheat* cheat = cheats != nullptr ? cheats->GetCheat(Cheat::kUnlockAllSongs) : nullptr;
    return cheat != nullptr && cheat->IsActivated();
}

int32_t GameSongLink::GetTipsShownCount() const {
    const Settings* settings = Settings::Get();
    return settings != nullptr ? settings->GetTipsShown() : SongGameLink::GetTipsShownCount();
}

void GameSongLink::SetTipsShownCount(int32_t count) {
    if (Settings* settings = Settings::Get()) {
        settings->SetTipsShown(count);
    } else {
        SongGameLink::SetTipsShownCount(count);
    }
}
