#pragma once

#include <cstdint>
#include <vector>

#include "framework/SingleInstance.h"
#include "game/BaseController.h"
#include "game/Controllable.h"

// Watches touches and keys for the hidden code entry of the developer cheats and matches the
// digits typed into it against the codes of the cheats in the CheatContainer. Created once by
// the game's registry, which gives it the key sequence that opens the entry; reached through
// Get().
//
// The entry opens by a gesture (a first finger held while a second taps three times within
// 30 pixels of its first tap, each tap within 500 ms of the one before) or by typing the
// activation sequence (at most 3000 ms between two of its keys). While it is open the input
// mapper is on the cheat-entry mapping, the on-screen keyboard shows and touches are off. A
// complete code switches its cheat on (sound effect 20) or off (0) and closes the entry; a
// digit that no code starts with, a non-digit key, or 3000 ms without a key (when the keys
// opened it) close it too. Switching any cheat on marks the run as cheated for good (the
// results screens then post no scores). The codes, the sequence and every key are settings
// (config.txt), never built in. While cheating is disabled (during a song) nothing opens the
// entry. Main thread only.
class CheatActivationController : public BaseController,
                                  public SingleInstance<CheatActivationController> {
public:
    static constexpr int32_t kTypedCapacity = 13;
    static constexpr int32_t kTimeOutMs = 3000;
    static constexpr int32_t kTapWindowMs = 500;
    static constexpr int32_t kTapDistance = 30;
    static constexpr int32_t kTapsToOpen = 3;
    static constexpr int32_t kFirstDigitKey = 7;
    static constexpr int32_t kLastDigitKey = 16;
    static constexpr int32_t kSwitchedOnSound = 20;
    static constexpr int32_t kSwitchedOffSound = 0;

    CheatActivationController();
    ~CheatActivationController() override;

    // Keeps the sequence and starts listening to the pen manager.
    void Initialize(const int32_t* keys, int32_t count);
    const std::vector<int32_t>& GetActivationSequence() const { return mSequence; }
    void SetCheatingEnabled(bool enabled) { mEnabled = enabled; }
    bool IsCheatingEnabled() const { return mEnabled; }
    bool IsCheatInputActivated() const { return mEntryOpen; }
    bool IsCheatUsed() const { return mCheatUsed; }
    // A key down (up false) or up of a scene; true when the cheat entry takes it.
    virtual bool OnKey(int32_t sceneId, int32_t key, bool up);
    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override;
    void OnTime(int32_t total, int32_t elapsed) override;
    void ActivateInput();
    void DeactivateInput();
    void DetectCheatActivation(int32_t key);
    // Stops the time-out and the pen listening; called before the controller is destroyed.
    void Terminate();

    Controllable* GetControllable() { return &mControllable; }

private:
    void ClearGesture();
    void StartTimer();
    void StopTimer();

    Controllable mControllable;
    std::vector<int32_t> mSequence;
    int32_t mElapsed = 0;
    bool mEntryOpen = false;
    int32_t mTyped[kTypedCapacity] = {};
    int32_t mTypedCount = 0;
    int32_t mSavedMapping = -1;
    bool mCheatUsed = false;
    bool mEnabled = true;
    int16_t mFirstX = -100;
    int16_t mFirstY = -100;
    int16_t mAnchorX = -100;
    int16_t mAnchorY = -100;
    int32_t mTapCount = 0;
    int32_t mLastTapTime = 0;
    bool mListening = false;
};
