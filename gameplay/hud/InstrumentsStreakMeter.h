#pragma once

#include <cstdint>

#include "gameplay/hud/StreakMeter.h"

class Appearance;
class AnimatedOpacitySingleTextureAppearance;
class GroupNode;
class KeyFrameController;
class MeshNode;
class Package;
class Texture;
class TranslationNode;

// The streak meter of the guitar, bass and drums scene, drawn with 3D nodes of the
// instrument scene package: one digit node per multiplier (2, 3, 4, 5, 6, 8, 10, 12) with its
// own animation, a glow on the wheel (red for 833 ms when the multiplier is lost, white for
// 500 ms when it rises) worn through an animated-opacity copy of the package's glow
// appearance that the meter owns, and two overdrive nodes with their animations. The meter
// is in the global time from Initialize to Unload so that it can end the glows. A missing
// object leaves its part out. Main thread only.
class InstrumentsStreakMeter : public StreakMeter {
public:
    static constexpr int32_t kDigits = 8;
    static constexpr int32_t kLostGlowMs = 833;
    static constexpr int32_t kRaisedGlowMs = 500;

    InstrumentsStreakMeter() = default;
    ~InstrumentsStreakMeter() override;

    // Every object of the scene package the meter takes beyond the base's.
    void SetSpecificEntryPoints(Package* package);
    void Initialize() override;
    void Unload() override;
    void OnTime(int32_t total, int32_t elapsed) override;
    bool IsAnimationOver(Animation animation) const;

    // The digit node shown (0 to 7 for 2 to 12), or -1.
    int32_t GetShownDigitNode() const;
    Texture* GetGlowTexture() const;

protected:
    void ShowDigit(int32_t multiplier, bool immediate) override;
    void StartAnimation(Animation animation, int32_t start) override;
    void StopAnimation(Animation animation) override;
    void StartMultiplierAnimation(int32_t multiplier, int32_t start) override;
    void ResetMultiplierAnimation() override;
    void ResetWheelGlowAnimation() override;
    void SetBoxBackground(BoxState state) override;

private:
    void AnimateWheelGlow(Animation animation, Texture* texture);

    TranslationNode* mDigitNodes[kDigits] = {};
    TimeSystem* mDigitAnimations[kDigits] = {};
    GroupNode* mDigitParent = nullptr;
    Appearance* mGlowSource = nullptr;
    TranslationNode* mGlowNode = nullptr;
    AnimatedOpacitySingleTextureAppearance* mGlow = nullptr;
    MeshNode* mGlowMesh = nullptr;
    Texture* mRedGlow = nullptr;
    Texture* mWhiteGlow = nullptr;
    KeyFrameController* mOpacityControllers[2] = {};
    TranslationNode* mOverdriveNodes[2] = {};
    TimeSystem* mOverdriveAnimations[2] = {};
    GroupNode* mGlowParent = nullptr;
    GroupNode* mSpareGlowParent = nullptr;
    GroupNode* mOverdriveParent = nullptr;
};
