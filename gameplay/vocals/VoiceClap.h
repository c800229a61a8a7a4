#pragma once

#include "gameplay/vocals/VoiceElement.h"

// A clap of the vocal chart (chart note 96): a tap on any of the four tracks in the hit zone
// plays it. It stands at y 104 of the carpet, 44 pixels wide around its start, and is drawn
// from the clap atlas (entry 1 of the voice elements package): element 0 while waiting,
// element 1 once missed, nothing otherwise. Main thread only.
class VoiceClap : public VoiceElement {
public:
    static constexpr int32_t kY = 104;
    static constexpr int32_t kHalfWidth = 22;

    using VoiceElement::VoiceElement;

    void Initialize() override;
    void GetEntryPoints() override;
    int32_t GetHalfHitTimeZone() const override { return kHalfHitZoneMs; }
    bool OnHitAttempt(int32_t track) override;
    void UpdatePlayable(int32_t time, int32_t carpetPosition) override;
    bool IsVoiceClap() const override { return true; }
    bool VoiceTrackMatchesElement(int32_t track) const override { return track != -1; }
    void DrawVoiceElement(DisplayContext& context) const override;
};
