/*
 * Keeps the fixed array of registered players dense and in order. Registering refuses a player
 * whose Sound is already listed, which includes the player itself, and refuses any player once 16
 * are listed; callers learn of a refusal only through IsRegisteredUnlocked.
 */
#include "audio/MixerSoundManager.h"

#include "audio/AudioConstants.h"
#include "audio/MixerSoundPlayer.h"

MixerSoundManagerImp::MixerSoundManagerImp() : mSampleRate(gSoundSampleRate) {}

bool MixerSoundManagerImp::IsRegisteredUnlocked(MixerSoundPlayerImp const& player) const {
    for (int i = 0; i < mCount; ++i) {
        if (mPlayers[i] == &player) {
            return true;
        }
    }
    return false;
}

void MixerSoundManagerImp::RegisterSoundPlayerUnlocked(MixerSoundPlayerImp& player) {
    for (int i = 0; i < mCount; ++i) {
        if (mPlayers[i]->GetSound() == player.GetSound()) {
            return;
        }
    }
    if (mCount < kMaxPlayers) {
        mPlayers[mCount++] = &player;
    }
}

void MixerSoundManagerImp::UnregisterSoundPlayerUnlocked(MixerSoundPlayerImp& player) {
    for (int i = 0; i < mCount; ++i) {
        if (mPlayers[i] == &player) {
            for (int j = i + 1; j < mCount; ++j) {
                mPlayers[j - 1] = mPlayers[j];
            }
            // Clearing the freed last slot keeps every entry past mCount null.
            mPlayers[--mCount] = nullptr;
            return;
        }
    }
}
