#pragma once

#include <cstdint>
#include <vector>

#include "framework/SingleInstance.h"
#include "game/BaseController.h"

// Watches keys and touches for the hidden code entry of the developer cheats. Created once by
// the game's registry, which gives it the key sequence that opens the entry; reached through
// Get(). For now it only keeps that sequence: the entry never opens.
class CheatActivationController : public BaseController,
                                  public SingleInstance<CheatActivationController> {
public:
    CheatActivationController() = default;
    ~CheatActivationController() override = default;

    void Initialize(const int32_t* keys, int32_t count) {
        mSequence.assign(keys, keys + (count > 0 ? count : 0));
    }
    const std::vector<int32_t>& GetActivationSequence() const { return mSequence; }
    void SetCheatingEnabled(bool enabled) { mEnabled = enabled; }
    bool IsCheatingEnabled() const { return mEnabled; }
    bool IsCheatInputActivated() const { return false; }
    // A key down (up false) or up of a scene; true when the cheat entry takes it.
    virtual bool OnKey(int32_t /*sceneId*/, int32_t /*key*/, bool /*up*/) { return false; }
    void Terminate() {}

private:
    std::vector<int32_t> mSequence;
    bool mEnabled = true;
};
