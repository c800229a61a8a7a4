#include "game/GameSongLink.h"

#include "game/Cheat.h"
#include "game/CheatContainer.h"

GameSongLink::GameSongLink() : mPrevious(SongGameLink::Install(this)) {}

GameSongLink::~GameSongLink() {
    SongGameLink::Install(mPrevious);
}

bool GameSongLink::IsUnlockAllSongsActive() const {
    const CheatContainer* cheats = CheatContainer::Get();
    const Cheat* cheat = cheats != nullptr ? cheats->GetCheat(Cheat::kUnlockAllSongs) : nullptr;
    return cheat != nullptr && cheat->IsActivated();
}
