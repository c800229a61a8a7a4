#pragma once

#include <cstdint>

#include "framework/TimeControlled.h"
#include "songs/PackageIdsGenerated.h"

class GroupNode;
class Texture;
class TimeSystem;
class TranslationNode;

// The hint to spend a full overdrive meter: once started, the prompt is hidden for 6397 ms,
// then shown until 8528 ms, and the cycle repeats (the intro animation only in the first
// 400 ms) until it is stopped. Starting it again while it runs keeps the running cycle. The
// nodes come from the HUD packages; without them the same timing is kept undrawn.
// Main thread only.
class OverdriveTutorial : public TimeControlled {
public:
    static constexpr int32_t kRootPackage = PackageIds::kOverdriveTutorialRoot;
    static constexpr int32_t kHudPackage = PackageIds::kHudBanners;
    static constexpr int32_t kShowFromMs = 6397;
    static constexpr int32_t kCycleMs = 8528;

    OverdriveTutorial() = default;
    ~OverdriveTutorial() override;
    OverdriveTutorial(const OverdriveTutorial&) = delete;
    OverdriveTutorial& operator=(const OverdriveTutorial&) = delete;

    void GetEntryPoints();
    void SetParentSceneGraph(GroupNode* parent);
    void Initialize() {}
    void Reset();
    void StartOverdriveTutorial();
    void StopOverdriveTutorial();
    bool TutorialInProgress() const { return mInProgress; }
    void ShowOverdriveTutorial();
    void OnTime(int32_t total, int32_t dt) override;
    void Unload();

    bool IsPromptShown() const { return mPromptShown; }

private:
    void EmptyGroups();

    TimeSystem* mIntroAnimation = nullptr;
    TimeSystem* mPromptAnimation = nullptr;
    GroupNode* mRoot = nullptr;
    GroupNode* mPromptGroup = nullptr;
    TranslationNode* mPromptNodes[3] = {};
    Texture* mTexture = nullptr;
    bool mInProgress = false;
    int32_t mElapsed = 0;
    bool mIntroRunning = false;
    bool mPromptShown = false;
};
