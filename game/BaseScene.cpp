#include "game/BaseScene.h"

#include "framework/ObjectManager.h"
#include "game/FacebookManager.h"
#include "game/GameCommandHandler.h"
#include "game/PopupManager.h"
#include "game/TWNetworkGameState.h"

void BaseScene::RemoveRef() {
    if (--mRefCount <= 0) {
        OnDelete();
        BaseScene* self = this;
        SafeRelease(self);
    }
}

int32_t BaseScene::OnMsg(Component* sender, int32_t id, int32_t param) {
    if (HasFlag(kSocialScene)) {
        if (FacebookManager* social = FacebookManager::Get()) {
            return social->OnMsg(sender, id, param) ? 1 : 0;
        }
    }
    return 0;
}

void BaseScene::Suspend() {
    if (PopupManager* popups = PopupManager::Get()) {
        popups->ForceHideClosingPopup();
    }
    if (TWNetworkGameState* band = TWNetworkGameState::Get()) {
        band->OnSuspend();
    }
}

int32_t BaseScene::OnCommand(int32_t command) {
    if (HasFlag(kSocialScene)) {
        FacebookManager* social = FacebookManager::Get();
        if (social != nullptr && social->OnCommand(command)) {
            return 1;
        }
    }
    GameCommandHandler* handler = GameCommandHandler::Get();
    return handler != nullptr ? handler->Execute(command) : 0;
}
