// The network result controller over a menu of a whole game application that takes its popups
// at once: the popup on screen is then the manager's active one, not a waiting one.

#include "tests/game/SceneWorld.h"

#include "game/popups/PopupManager.h"
#include "game/popups/RequestPopup.h"
#include "online/NetworkPopupControllerImpl.h"

namespace {

using namespace sceneworld;

class OnScreenTest : public SceneWorld {
protected:
    void SetUp() override {
        SceneWorld::SetUp();
        BootToMainMenu();
        popups = PopupManager::Get();
        controller = std::make_unique<NetworkPopupControllerImpl>();
    }
    void TearDown() override {
        controller.reset();
        SceneWorld::TearDown();
    }
    // Ticks until the request popup is the active one and fully up.
    bool RunUntilWaitingShown() {
        for (int i = 0; i < 60; ++i) {
            const Popup* active = popups->GetActivePopup();
            if (active != nullptr && active == RequestPopup::Get() &&
                active->GetState() == Popup::kShown) {
                return true;
            }
            Tick();
        }
        return false;
    }

    PopupManager* popups = nullptr;
    std::unique_ptr<NetworkPopupControllerImpl> controller;
};

TEST_F(OnScreenTest, TheActivePopupIsTheOneOnScreen) {
    // A second inbox request while the first's waiting popup is up queues nothing.
    ASSERT_TRUE(controller->OnCommand(C::cmdNetworkRequestInboxGetMessages));
    ASSERT_TRUE(RunUntilWaitingShown());
    ASSERT_FALSE(popups->IsPopupPending());
    EXPECT_EQ(NetworkPopupControllerImpl::Current(), popups->GetActivePopup());
    EXPECT_TRUE(controller->OnCommand(C::cmdNetworkRequestInboxGetMessages));
    EXPECT_FALSE(popups->IsPopupPending());

    // The reply gives the shown waiting popup its closing command and starts closing it.
    EXPECT_TRUE(controller->OnCommand(C::cmdNetworkResponseInboxGetMessages));
    const Popup* active = popups->GetActivePopup();
    ASSERT_EQ(active, RequestPopup::Get());
    EXPECT_EQ(active->GetCommandWhenHidden(), C::cmdGotoMessageListMenu);
    EXPECT_GE(active->GetState(), Popup::kClosing);
}

} // namespace
