/*
 * Maps an instrument number to a new score keeper for that instrument, built with the given
 * sender, difficulty and base score; the caller owns and deletes the result.
 */
#include "gameplay/HitListenerFactory.h"

#include "gameplay/InstrumentHitListener.h"

HitListener* HitListenerFactory::Create(int32_t instrument, GameplayEventSender& sender,
                                        TWTypes::Difficulty difficulty, int32_t baseScore) {
    switch (instrument) {
    case TWTypes::kGuitar:
        return new GuitarHitListener(sender, difficulty, baseScore);
    case TWTypes::kBass:
        return new BassHitListener(sender, difficulty, baseScore);
    case TWTypes::kDrums:
        return new DrumsHitListener(sender, difficulty, baseScore);
    case TWTypes::kVocals:
        return new VocalsHitListener(sender, difficulty, baseScore);
    // Any other value, negative ones included, yields null, so callers must check the result.
    default:
        return nullptr;
    }
}
