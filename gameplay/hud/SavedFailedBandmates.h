#pragma once

#include <cstdint>

#include "framework/TimeControlled.h"
#include "songs/PackageIdsGenerated.h"

class GroupNode;
class Texture;
class TimeSystem;
class TranslationNode;

// The banners of a live band's saving rule: the failed banner with the saves used (spent
// markers) and left, the saved banner after a bandmate spent overdrive on this player, and
// the deploy-to-save prompt offered to a player who can save a failed bandmate. States:
// 0 nothing, 1 failed coming in, 2 failed leaving, 3 pause, 4 saved shown, 5 saved leaving,
// 7 prompt shown, 8 prompt retracting. The fail count read from the band is held to 0-3
// (three markers exist). The nodes come from the HUD package; without it the same states run
// undrawn. Main thread only.
class SavedFailedBandmates : public TimeControlled {
public:
    static constexpr int32_t kHudPackage = PackageIds::kHudBanners;
    enum State : int32_t {
        kIdle = 0,
        kFailed = 1,
        kFailedLeaving = 2,
        kPauseBeforeSaved = 3,
        kSaved = 4,
        kSavedLeaving = 5,
        kDeployToSave = 7,
        kRetracting = 8
    };

    SavedFailedBandmates() = default;
    ~SavedFailedBandmates() override;
    SavedFailedBandmates(const SavedFailedBandmates&) = delete;
    SavedFailedBandmates& operator=(const SavedFailedBandmates&) = delete;

    void GetEntryPoints();
    void SetParentSceneGraph(GroupNode* parent);
    void Initialize() {}
    void Reset();
    bool IsAnimInProgress() const { return mState != kIdle; }
    void FailedAnim();
    void SavedAnim();
    void StartDeployToSaveAnim();
    void RetractDeployToSaveAnim();
    void OnTime(int32_t total, int32_t dt) override;
    void Unload();

    State GetState() const { return mState; }
    // The markers last laid out: how many are spent (of three).
    int32_t GetSpentMarkers() const { return mSpentMarkers; }

private:
    void EmptyGroups();
    // Group g (1 to 6) gets node n (6 to 22).
    void Put(int32_t group, int32_t node);

    TimeSystem* mBannerAnimation = nullptr;
    TimeSystem* mDeployAnimation = nullptr;
    TimeSystem* mSecondDeployAnimation = nullptr;
    // The root, then groups 1 to 6.
    GroupNode* mGroups[7] = {};
    // Nodes 6 to 22 at index node - 6.
    TranslationNode* mNodes[17] = {};
    State mState = kIdle;
    int32_t mElapsed = 0;
    Texture* mDeployTexture = nullptr;
    Texture* mSavedTexture = nullptr;
    int32_t mSpentMarkers = 0;
};
