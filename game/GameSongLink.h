#pragma once

#include "songs/SongGameLink.h"

// The game's answers to the song catalogue and the tip picker: the unlock-all-songs cheat
// from the cheat container (off while there is none). Installed while it lives (the game
// application holds one for the whole run); the link it replaced comes back when it goes.
// The tips-shown count and the mystery-song question keep the default link's answers until
// the settings and the sessions carry them. Main thread only.
class GameSongLink : public SongGameLink {
public:
    GameSongLink();
    ~GameSongLink() override;
    GameSongLink(const GameSongLink&) = delete;
    GameSongLink& operator=(const GameSongLink&) = delete;

    bool IsUnlockAllSongsActive() const override;

private:
    SongGameLink* mPrevious;
};
