#pragma once

#include <cstdint>

#include "framework/TimeControlled.h"
#include "songs/PackageIdsGenerated.h"
#include "songs/TWTypes.h"

class GroupNode;
class Appearance;
class Texture;
class TimeSystem;
class TranslationNode;

// The unison bonus banner of a live band: it comes in (400 ms) with one icon slot per
// assigned instrument (an odd count uses the three-slot layout, an even count the four-slot
// one; one or two players start at slot 1), lights an instrument's icon as it completes its
// part, and on StopAnim holds until 1000 ms after its start before leaving (400 ms). The
// nodes come from the HUD package; without it the same states run undrawn. Instruments
// outside 0-3 are ignored. Main thread only.
class UnisonBonus : public TimeControlled {
public:
    static constexpr int32_t kHudPackage = PackageIds::kHudBanners;
    enum State : int32_t {
        kIdle = 0,
        kComingIn = 1,
        kHolding = 2,
        kLeaving = 3,
        kStopDuringEntry = 4
    };

    UnisonBonus() = default;
    ~UnisonBonus() override;
    UnisonBonus(const UnisonBonus&) = delete;
    UnisonBonus& operator=(const UnisonBonus&) = delete;

    void GetEntryPoints();
    void SetParentSceneGraph(GroupNode* parent);
    void Initialize();
    // The banner comes in with an icon per assigned instrument (four flags).
    void StartAnim(const bool* assigned);
    void Update(int32_t instrument);
    void StopAnim();
    void OnTime(int32_t total, int32_t dt) override;
    void Reset();
    void Unload();

    bool IsRunning() const { return mState != kIdle; }
    State GetState() const { return mState; }
    bool IsOddLayout() const { return mOddLayout; }
    // The slot (0 to 3) of an instrument in the banner, -1 when it has none.
    int32_t GetSlot(int32_t instrument) const { return mSlot[instrument]; }
    bool IsLit(int32_t instrument) const { return mLit[instrument]; }

private:
    void SetIconsLit(bool lit);

    TimeSystem* mAnimation = nullptr;
    TranslationNode* mBanner = nullptr;
    Texture* mLitTexture = nullptr;
    Texture* mUnlitTexture = nullptr;
    Appearance* mIcons[TWTypes::kInstrumentCount] = {};
    GroupNode* mRoot = nullptr;
    GroupNode* mSlotParent = nullptr;
    TranslationNode* mFrame = nullptr;
    GroupNode* mEvenSlots[4] = {};
    TranslationNode* mEvenPositions[4] = {};
    GroupNode* mOddSlots[3] = {};
    TranslationNode* mOddPositions[3] = {};
    TranslationNode* mIconNodes[TWTypes::kInstrumentCount] = {};
    bool mAssigned[TWTypes::kInstrumentCount] = {};
    State mState = kIdle;
    int32_t mElapsed = 0;

    bool mOddLayout = false;
    int32_t mSlot[TWTypes::kInstrumentCount] = {-1, -1, -1, -1};
    bool mLit[TWTypes::kInstrumentCount] = {};
};
