#pragma once

#include <cstdint>

#include "songs/TWTypes.h"

class GameplayEventSender;
class HitListener;

// Makes the score keeper of an instrument: guitar, bass, drums or vocals, with every value at
// its start; null for any other instrument. The caller owns it.
class HitListenerFactory {
public:
    static HitListener* Create(int32_t instrument, GameplayEventSender& sender,
                               TWTypes::Difficulty difficulty, int32_t baseScore);

    HitListenerFactory() = delete;
};
