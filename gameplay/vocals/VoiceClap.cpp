/*
 * Gives a clap its fixed geometry, its judgement and its drawing. Initialize sets a constant y and
 * a carpet span 22 pixels either side of its position before the base class detaches it. A tap on
 * any track while waiting marks it hit.
 */
#include "gameplay/vocals/VoiceClap.h"

#include "game/PackageEntries.h"
#include "graphics/BitmapMap.h"

void VoiceClap::Initialize() {
    mY = kY;
    mOnScreenY = kY;
    mCarpetStart = mCarpetPosition - kHalfWidth;
    mCarpetEnd = mCarpetPosition + kHalfWidth;
    VoiceElement::Initialize();
}

void VoiceClap::GetEntryPoints() {
    mAtlas = PackageEntries::As<BitmapMap>(kAtlasPackage, 1);
}

bool VoiceClap::OnHitAttempt(int32_t track) {
    if (!VoiceTrackMatchesElement(track) || mState != kWaiting) {
        return false;
    }
    mState = kHit;
    return true;
}

void VoiceClap::UpdatePlayable(int32_t time, int32_t) {
    // The zone is checked on both sides, so any time outside it turns a waiting clap missed; hit
    // claps keep their state.
    if (mState == kWaiting && !IsHitable(time)) {
        mState = kMissed;
    }
}

void VoiceClap::DrawVoiceElement(DisplayContext& context) const {
    if (mAtlas == nullptr || (mState != kWaiting && mState != kMissed)) {
        return;
    }
    mAtlas->DrawElementAt(mState == kWaiting ? 0 : 1, context, static_cast<int16_t>(mX),
                          static_cast<int16_t>(mY), false, false, 255);
}
