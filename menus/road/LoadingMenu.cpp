/*
 * Provides the shared behaviour of loading screens. Construction stores the command to run and
 * turns off the loading indicator. GetEntryPoints finds the tip text in the loading package. OnMsg
 * turns the loading-done message into that command. The loading animation set by a subclass is
 * owned here and released in Unload, or in the destructor if Unload did not run.
 */
#include "menus/road/LoadingMenu.h"

#include "framework/ObjectManager.h"
#include "framework/String.h"
#include "framework/TimeSystem.h"
#include "game/GameCommandHandler.h"
#include "game/PackageEntries.h"
#include "game/Utilities.h"
#include "game/popups/PopupManager.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"

LoadingMenu::LoadingMenu(int32_t sceneId, PackageId packageId, int32_t command)
    : Menu(sceneId, packageId), mCommand(command) {
    AddFlags(kNoLoadingIndicator);
}

LoadingMenu::~LoadingMenu() {
    // Unload normally releases the animation already; this covers a screen destroyed without
    // Unload.
    if (mLoadingAnimation != nullptr) {
        Utilities::StopAnimationTimeSystem(*mLoadingAnimation);
        SafeRelease(mLoadingAnimation);
    }
}

void LoadingMenu::RemovePendingPopups() {
    if (PopupManager* popups = PopupManager::Get()) {
        popups->RemovePendingPopups();
    }
}

int32_t LoadingMenu::OnMsg(Component* sender, int32_t id, int32_t param) {
    // The message is consumed even when there is no command handler to run the command.
    if (id == kLoadingDoneMsg) {
        if (GameCommandHandler* handler = GameCommandHandler::Get()) {
            handler->Execute(mCommand);
        }
        return 1;
    }
    return Menu::OnMsg(sender, id, param);
}

void LoadingMenu::Suspend() {
    const GameCommandHandler* handler = GameCommandHandler::Get();
    // The cancel is sent only when the current scene is ready; otherwise only the base Suspend
    // runs.
    if (handler != nullptr && handler->IsCurrentSceneReady()) {
        OnCommand(kCancelTransferCommand);
    }
    BaseScene::Suspend();
}

void LoadingMenu::GetEntryPoints() {
    Menu::GetEntryPoints();
    mTipText = PackageEntries::As<Text>(static_cast<PackageId>(kLoadingPackage), kTipEntry);
}

void LoadingMenu::Initialize() {
    Menu::Initialize();
    SoftkeySelectSetEnabled(false);
    SoftkeyClearSetEnabled(false);
}

void LoadingMenu::Unload() {
    // Pending popups go first, before the animation and the base menu are torn down.
    RemovePendingPopups();
    if (mLoadingAnimation != nullptr) {
        Utilities::StopAnimationTimeSystem(*mLoadingAnimation);
        SafeRelease(mLoadingAnimation);
    }
    Menu::Unload();
}

void LoadingMenu::SetTipCaption(String* caption) {
    // With no tip text the caption is deleted so it cannot leak, which means callers must pass a
    // string allocated with new.
    if (mTipText == nullptr) {
        delete caption;
        return;
    }
    mTipText->SetCaption(caption, true);
    if (const Viewport* parent = mTipText->GetViewport()) {
        // Vertical centring: in a parent 200 high, a text 50 high is placed at (200 - 50) / 2 =
        // 75, and its left edge stays where it was.
        mTipText->SetTopLeft(
            mTipText->GetLeft(),
            static_cast<int16_t>((parent->GetHeight() - mTipText->GetHeight()) / 2));
    }
}
