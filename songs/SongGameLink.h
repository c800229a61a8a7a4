#pragma once

#include <cstdint>

// The narrow link through which the song catalogue and the tip picker reach the game above
// them: the unlock-all-songs cheat, the settings' count of tips shown in order, and whether
// the current session hides its song's identity (a mystery song of the solo tour). The game
// application installs its link at start-up; until then (and in tools and tests that install
// none) a default link answers: no cheat, a tips count kept in itself, and the mystery
// question from the game facade's current session (no facade or no session: no mystery).
// Main thread only.
class SongGameLink {
public:
    virtual ~SongGameLink() = default;

    virtual bool IsUnlockAllSongsActive() const { return false; }
    virtual int32_t GetTipsShownCount() const { return mTipsShown; }
    virtual void SetTipsShownCount(int32_t count) { mTipsShown = count; }
    virtual bool IsCurrentSongAMystery() const;

    // Installs a link (not owned; null restores the default) and returns the previous one.
    static SongGameLink* Install(SongGameLink* link);
    // The installed link, or the default one.
    static SongGameLink& Get();

private:
    int32_t mTipsShown = 0;
};
