#pragma once

#include "gameplay/vocals/VoiceElement.h"

// A sung cue on one of the four vocal tracks (chart notes 124 to 127): a gem at the note's
// start and, for a note with length, a body as long as the note on the carpet. A matching
// tap in the hit zone plays it: a cue without body is hit (2), one with a body becomes
// active (1) and is sung while held, its remaining length shrinking as the carpet passes the
// pitch line, until it completes (4) or is released early (5). Drawn from the cue atlas
// (entry 0 of the voice elements package). Main thread only.
class VoiceCue : public VoiceElement {
public:
    VoiceCue(const VocalGemEvent& event, int32_t carpetPosition, bool overdrive,
             int32_t lengthPixels, Viewport* carpetViewport);

    void Initialize() override;
    void GetEntryPoints() override;
    void SetOnScreen(int32_t carpetPosition) override;
    void Reset() override;
    bool IsActive() const override { return mState == kActive; }
    int32_t GetHalfHitTimeZone() const override { return kHalfHitZoneMs; }
    bool OnHitAttempt(int32_t track) override;
    void OnTrackReleased(int32_t track) override;
    void UpdatePlayable(int32_t time, int32_t carpetPosition) override;
    bool IsVoiceCue() const override { return true; }
    bool IsSustainable() const override { return mRemainingLength > 0; }
    bool VoiceTrackMatchesElement(int32_t track) const override;
    void DrawVoiceElement(DisplayContext& context) const override;

    int32_t GetLength() const { return mLength; }
    int32_t GetRemainingLength() const { return mRemainingLength; }
    int32_t GetBodyX() const { return mBodyX; }
    int32_t GetBodyY() const { return mBodyY; }

    // Atlas elements of a piece in a state (-1: not drawn).
    enum Piece : int32_t { kHead = 0, kMiddle = 1, kTail = 2, kGem = 3 };
    static int32_t AtlasElement(Piece piece, VoiceElementState state, bool overdrive);

private:
    int32_t mBodyX = -1;
    int32_t mBodyY = 0;
    int32_t mLength;
    int32_t mRemainingLength;
};
