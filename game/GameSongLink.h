#pragma once

#include "songs/SongGameLink.h"

// The game's answers to the song catalogue and the tip picker: the unlock-all-songs cheat
// from the cheat container (off while there is none) and the tips-shown count of the
// settings (the default link's own count while there are none). Installed while it lives
// (the game application holds one for the whole run); the link it replaced comes back when
// it goes. The mystery-song question keeps the default answer (the facade's current session).
// Main thread only.
class GameSongLink : public SongGameLink {
public:
    GameSongLink();
    ~GameSongLink() override;
    GameSongLink(const GameSongLink&) = delete;
    GameSongLink& operator=(const GameSongLink&) = delete;

    bool IsUnlockAllSongsActive() const override;
    int32_t GetTipsShownCount() const override;
    void SetTipsShownCount(int32_t count) override;

private:
    SongGameLink* mPrevious;
};
