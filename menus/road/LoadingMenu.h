#pragma once

#include <cstdint>

#include "game/CommandIds.h"
#include "game/Menu.h"
#include "songs/PackageIdsGenerated.h"

class String;
class Text;
class TimeSystem;

// A menu shown while something loads: a tip text (entry 3 of the loading package), both soft
// keys disabled, no loading indicator, and one command run each time the screen receives
// message 55 (loading done). Suspending the application while the screen is active cancels a
// running content transfer.
class LoadingMenu : public Menu {
public:
    static constexpr int32_t kLoadingDoneMsg = 55;
    static constexpr uint32_t kLoadingPackage = packages::kLoadingScreens;
    static constexpr int32_t kTipEntry = 3;
    static constexpr int32_t kCancelTransferCommand = CommandIds::cmdMTCancel;

    LoadingMenu(int32_t sceneId, PackageId packageId, int32_t command);
    ~LoadingMenu() override;

    virtual void RemovePendingPopups();
    void PlayMenuTransitionSound(bool) override {}

    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override;
    void Suspend() override;
    void GetEntryPoints() override;
    void Initialize() override;
    void Unload() override;

    // The text takes the string (font tags split) and is centred vertically in its parent.
    void SetTipCaption(String* caption);
    Text* GetTipText() const { return mTipText; }
    int32_t GetCommand() const { return mCommand; }

protected:
    // The screen's own animation, owned: stopped and freed in Unload.
    void SetLoadingAnimation(TimeSystem* animation) { mLoadingAnimation = animation; }

private:
    int32_t mCommand;
    Text* mTipText = nullptr;
    TimeSystem* mLoadingAnimation = nullptr;
};
