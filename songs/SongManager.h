#pragma once

#include <cstdint>

#include "framework/SingleInstance.h"

class Song;
class SongPool;

// The song catalogue, created once by the game's registry and reached through Get(). For now
// it lists no song: GetSong answers null, no song is ready to play, the song-list loading
// screen is never needed, and releasing, resetting and unloading have nothing to do.
class SongManager : public SingleInstance<SongManager> {
public:
    SongManager() = default;
    virtual ~SongManager() = default;

    // The song of an id (0 to 255), or null.
    Song* GetSong(int32_t) const { return nullptr; }
    bool IsSongReady(int32_t, int32_t) const { return false; }
    bool MustShowInitSongListLoadingMenu() const { return false; }
    void ReleaseAllSongs() {}
    void SetLocked(int32_t, bool) {}
    void SetLocked(const SongPool&, bool) {}
    void Reset() {}
    void Unload() {}
};
