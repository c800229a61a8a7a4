#pragma once

#include "framework/SingleInstance.h"
#include "game/popups/MessagePopup.h"

// The application's one request popup: a message over an animated ellipsis ("", ".", ". .",
// ". . ." one step every 300 ms while it is up, starting after step 3), shown while a request
// runs. Created once by the game's registry and reached through Get(); the popup manager
// resets it instead of destroying it, so building it twice queues the same object twice.
class RequestPopup : public MessagePopup, public SingleInstance<RequestPopup> {
public:
    static constexpr int32_t kEllipsisStepMs = 300;
    static constexpr int32_t kSteps = 4;

    RequestPopup() = default;
    ~RequestPopup() override;

    using SingleInstance<RequestPopup>::Get;

    void OnTime(int32_t total, int32_t elapsed) override;
    void GetEntryPoints() override;
    void InitializeContent() override;
    void Shown() override;
    void Unload() override;
    // The caption of the current step.
    void UpdateEllipsis();
    int32_t GetEllipsisStep() const { return mStep; }
    const String& GetEllipsis() const { return mEllipsis; }

private:
    String mEllipsis;
    Text* mEllipsisText = nullptr;
    int32_t mStep = kSteps - 1;
    int32_t mElapsed = 0;
};
