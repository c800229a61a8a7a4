/*
 * Connects the framework's application calls to the game. The boot process is stepped on each
 * global time tick until it reports its end. Framework and game messages are answered here, and
 * suspend, resume, save and quit become game commands. Most managers are reached through their
 * Get(), which may answer null, so each such call is checked first. The registry (mImpl) is made
 * in the constructor and released last in the destructor, after the application has left the
 * global time.
 */
#include "game/GameApp.h"

#include <cstdio>

#include "framework/ObjectManager.h"
#include "framework/VnMath.h"
#include "game/BaseScene.h"
#include "game/BootAppProcess.h"
#include "game/CommandIds.h"
#include "game/DeviceServices.h"
#include "game/FConstantsManager.h"
#include "game/FileManager.h"
#include "game/GameAppImpl.h"
#include "game/GameCommandHandler.h"
#include "game/SceneStack.h"
#include "game/Settings.h"
#include "game/TarnwickEventsTracker.h"
#include "graphics/Messages.h"
#include "songs/MediaPlayer.h"
#include "songs/TWFacade.h"
#include "songs/TWTypes.h"

namespace {

// Push-notification event parameters and kinds.
constexpr int32_t kPushRegistered = 0;
// The push parameter for a notification received while running; its badge value is shown and the
// message goes to the top scene.
constexpr int32_t kPushReceived = 2;
constexpr int32_t kBadgeAndSound = 3;
// The usage-event store asks to be sent.
constexpr int32_t kSendTrackingMsg = -95;

// Does nothing when GameCommandHandler::Get() answers null, so commands sent before the handler
// exists are dropped.
void Execute(int32_t command) {
    if (GameCommandHandler* handler = GameCommandHandler::Get()) {
        handler->Execute(command);
    }
}

// Null when there is no registry or no scene stack, so callers need only test the answer.
BaseScene* TopScene(const GameAppImpl* impl) {
    return impl != nullptr && impl->GetSceneStack() != nullptr ? impl->GetSceneStack()->GetTop()
                                                               : nullptr;
}

} // namespace

Application* NewVantorApp() {
    return new GameApp();
}

GameApp::GameApp() {
    // The shared generator is seeded from the time of day, so each run draws another sequence.
    VnMath::Seed(static_cast<int32_t>(GetTimeOfDayMs()));
    mImpl = new GameAppImpl();
    // Registered only once the registry exists, since OnTime reads its boot process.
    RegisterInGlobalTime();
    // The constants manager is one of the registry's objects, so this must follow its
    // construction.
    mImpl->GetConstantsManager()->RefreshConstants();
    DeviceServices* services = DeviceServices::Get();
    if (services->IsPushNotificationSupported()) {
        services->RegisterForPushNotifications(kBadgeAndSound);
    }
}

GameApp::~GameApp() {
    // Leaves the global time before the registry is released, so no tick can reach a freed boot
    // process.
    UnRegisterInGlobalTime();
    SafeRelease(mImpl);
}

GameApp* GameApp::GetGameApp() {
    return dynamic_cast<GameApp*>(Application::GetInstance());
}

bool GameApp::IsBooted() const {
    // The boot process is released once it reports its end, after success or failure alike, so
    // null means the boot is over.
    return mImpl->GetBootProcess() == nullptr;
}

void GameApp::OnTime(int32_t, int32_t) {
    BootAppProcess* boot = mImpl->GetBootProcess();
    // boot->OnTime() answers true only when the boot has ended; until then this tick does nothing
    // more.
    if (boot == nullptr || !boot->OnTime()) {
        return;
    }
    UnRegisterInGlobalTime();
    if (boot->HasFailed()) {
        mBootFailed = true;
        std::fprintf(stderr, "tarnwick: %s\n", boot->GetFailure().c_str());
        std::fflush(stderr);
        SetExitStatus(1);
        // Released on failure as on success, so IsBooted answers true here as well.
        mImpl->ReleaseBootProcess();
        Exit();
        return;
    }
    mImpl->ReleaseBootProcess();
}

int32_t GameApp::OnMsg(Component* sender, int32_t id, int32_t param) {
    switch (id) {
    case FrameworkMsg::kQuitRequest:
        Quit();
        return 1;
    case FrameworkMsg::kPushNotification:
        if (param == kPushReceived) {
            DeviceServices* services = DeviceServices::Get();
            const int32_t badge = services->GetNotificationIntValue(String(u"badge"));
            // A negative value is clamped, so -1 shows badge 0.
            services->SetIconBadgeNumber(badge < 0 ? 0 : badge);
            BaseScene* top = TopScene(mImpl);
            // Only a scene fully active, not one in transition, is handed the notification.
            if (top != nullptr && top->GetTransitionState() == BaseScene::kActiveState) {
                top->OnMsg(sender, id, param);
            }
            return 1;
        }
        if (param == kPushRegistered) {
            mImpl->SetPushRegistered(true);
        }
        // A registration is recorded but answered as not handled (0), as is any other push
        // parameter.
        return 0;
    case kSendTrackingMsg:
        if (param == 0) {
            const BaseScene* top = TopScene(mImpl);
            // While a game scene is on top the request is refused (0), so no events are sent
            // during play; otherwise it counts as handled (1), even when there is no tracker.
            if (top != nullptr && top->HasFlag(BaseScene::kGameScene)) {
                return 0;
            }
            if (TarnwickEventsTracker* tracker = TarnwickEventsTracker::Get()) {
                tracker->SendEventsToServer();
            }
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

void GameApp::SaveGame() {
    // The records write their segments first, so the OnSave below sees the run's last changes.
    Execute(CommandIds::cmdWriteSerializableObjects);
    FileManager* files = FileManager::Get();
    // The last save of the run: nothing can be shown any more, and no later save comes.
    if (files != nullptr && !files->OnSave() && !files->AreSavesWithheld()) {
        std::fprintf(stderr, "tarnwick: the game closes with changes that could not be saved: "
                             "they are lost\n");
    }
}

void GameApp::Suspend() {
    if (MediaPlayer* player = MediaPlayer::Get()) {
        player->Suspend();
    }
    Execute(CommandIds::cmdSuspend);
}

void GameApp::Resume() {
    if (MediaPlayer* player = MediaPlayer::Get()) {
        player->Resume();
    }
    Execute(CommandIds::cmdResume);
}

bool GameApp::RunsWithoutFocus() const {
    const TWFacade* facade = TWFacade::Get();
    return facade != nullptr && facade->GetCurrentSessionType() == TWTypes::kMultiplayerLive;
}

int GameApp::GetGameLanguage() const {
    const Settings* settings = Settings::Get();
    return settings != nullptr ? settings->GetApplicationLanguage() : VnLang::kEnglish;
}

void GameApp::OnLowMemoryWarning() {
    Execute(CommandIds::cmdGotoWarningLowMemoryPopup);
}

void GameApp::Reset() {
    mImpl->Reset();
}

void GameApp::Quit() {
    TakeFocus();
    // The framework's termination, which Exit runs, makes the run's last save (SaveGame): a
    // save here as well wrote the game twice, and a failing one told twice that the changes
    // are lost.
    Exit();
}

FileHandler* GameApp::GetCurrentGameFile() const {
    // Null while no FileManager exists.
    return FileManager::Get() != nullptr ? FileManager::Get()->GetGameFile() : nullptr;
}
