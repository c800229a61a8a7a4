#pragma once

#include <cstdint>

#include "framework/SingleInstance.h"

// The player's lifetime results, created once by the game's registry and reached through
// Get(). For now nothing is recorded: there is no best song (-1), every best score is 0 and
// Reset has nothing to do.
class Statistics : public SingleInstance<Statistics> {
public:
    Statistics() = default;
    virtual ~Statistics() = default;

    int32_t GetBestSong() const { return -1; }
    int32_t GetBestScoreOnSong(int32_t) const { return 0; }
    int32_t GetBestInstrumentForSong(int32_t) const { return -1; }
    void Reset() {}
};
