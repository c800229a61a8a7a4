#include "program/ProgramShellHooks.h"

#include "framework/KeyManager.h"
#include "game/CommandIds.h"
#include "game/GameAppImpl.h"
#include "game/GameCommandHandler.h"
#include "game/SceneFactory.h"
#include "game/SceneStack.h"
#include "game/popups/PopupManager.h"
#include "gameplay/GameScene.h"
#include "host/ShellHooks.h"
#include "program/MoreGamesBridge.h"
#include "services/HTTPSocket.h"
#include "services/IPhoneHTTPSocket.h"
#include "services/VnBrowser.h"
#include "services/VnConnectionManager.h"
#include "services/VnMTContentStoreClient.h"
#include "services/VnMailClient.h"
#include "services/VnPushNotificationManager.h"

namespace {

bool StartServices() {
    HTTPSocket::ApplyTrustedAuthoritySetting();
    return IPhoneHTTPSocket_StartReadThread();
}

void StopServices() {
    VnConnectionManager::DestroyInstance();
    VnBrowser::DestroyInstance();
    IPhoneHTTPSocket_StopReadThread();
}

bool TakeTouch(int64_t touchId, int phase, float x, float y) {
    // While the more-games screen is up its window takes the touches.
    return IPhoneMoreGames_Touch(touchId, phase, x, y);
}

// The key m opens the more-games screen where the main menu's last row does: on the main menu
// taking input, with no popup over it. Elsewhere the key goes to the game as any letter does.
bool TakeKey(int32_t key, bool released) {
    if (released || key != VnKeyManager::AsciiToVantorKey('m') || IPhoneMoreGames_IsActive()) {
        return false;
    }
    GameCommandHandler* commands = GameCommandHandler::Get();
    const PopupManager* popups = PopupManager::Get();
    if (commands == nullptr || commands->GetCurrentSceneId() != SceneFactory::kMainMenuSceneId ||
        !commands->IsCurrentSceneReady() || (popups != nullptr && popups->HasActivePopup())) {
        return false;
    }
    commands->Execute(CommandIds::cmdGotoMoreGamesMenuFromMainMenu);
    return true;
}

// The song time of the song on the screen while it runs: played, or played on by the band after
// this player failed.
bool SongTime(int32_t& ms) {
    const GameAppImpl* game = GameAppImpl::Get();
    const SceneStack* stack = game != nullptr ? game->GetSceneStack() : nullptr;
    const auto* scene =
        dynamic_cast<const GameScene*>(stack != nullptr ? stack->GetTop() : nullptr);
    if (scene == nullptr || (scene->GetGameState() != GameScene::kPlaying &&
                             scene->GetGameState() != GameScene::kLocalPlayerFailed)) {
        return false;
    }
    ms = scene->GetSongTime();
    return true;
}

void ReleaseManagers() {
    VnMailClient::Destroy();
    VnPushNotificationManager::DestroyInstance();
}

} // namespace

void InstallProgramShellHooks() {
    ShellHooks hooks;
    hooks.tidyDataFolder = &VnMTContentStoreClient::TidyDataFolder;
    hooks.startServices = &StartServices;
    hooks.stopServices = &StopServices;
    hooks.takeTouch = &TakeTouch;
    hooks.takeKey = &TakeKey;
    hooks.releaseManagers = &ReleaseManagers;
    hooks.songTime = &SongTime;
    SetShellHooks(hooks);
}
