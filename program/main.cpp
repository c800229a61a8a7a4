// The program: the shell of this machine around the application the factory creates.

#include <signal.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "application/Application.h"
#include "crosspromo/Core/CoreEvents.h"
#include "framework/KeyManager.h"
#include "framework/PackageLoader.h"
#include "framework/PenManager.h"
#include "game/BaseScene.h"
#include "game/CommandIds.h"
#include "game/GameApp.h"
#include "game/GameCommandHandler.h"
#include "game/GameManagerFactory.h"
#include "game/SceneTransitionController.h"
#include "game/TarnwickEventsTracker.h"
#include "gameplay/GameplayScenes.h"
#include "gameplay/instruments/InstrumentsGameScene.h"
#include "graphics/DisplayContext.h"
#include "graphics/Messages.h"
#include "host/FrameBridge.h"
#include "host/PhoneApp.h"
#include "host/Shell.h"
#include "host/ShellHooks.h"
#include "menus/MenuScreens.h"
#include "online/OnlineManagerFactory.h"
#include "program/BandAutomation.h"
#include "program/FrameTimes.h"
#include "program/MoreGamesBridge.h"
#include "program/PhoneDeviceServices.h"
#include "program/ProgramShellHooks.h"
#include "services/SocketPeerMedium.h"
#include "services/VnEventTrackerManager.h"
#include "services/VnMTContentStoreClient.h"

namespace {

bool gLogInput = false;
// --band host|join|look: into a local band without touches.
BandAutomation::Role gBandRole = BandAutomation::kNone;
// The program's own options, listed by --help after the shell's.
const char* ProgramUsage() {
    return "  --band host|join|look\n"
           "                     go into a local band without touches: host one, join the\n"
           "                     first band found, or look at the bands found (reports each\n"
           "                     screen, and the bands listed, on standard output)\n"
           "  --log-input        report the touches, keys and more-games messages on standard\n"
           "                     output instead of showing the game's screens\n"
           "  --report-screens   report each screen and, at every frame of a song, its song time\n"
           "                     with the frame's moment on the monotonic clock, without a band\n"
           "  --verbose          also trace the more-games screen's touches on standard output\n"
           "  --frame-times      at exit, print how long the ticks took on each screen (median,\n"
           "                     95th and 99th percentile, longest, longest in CPU time) and the\n"
           "                     time from the start to the first frame that shows the main menu;\n"
           "                     SIGUSR1 prints the table of the ticks since the start or the\n"
           "                     last SIGUSR1 at the end of the tick, and begins it again\n"
           "  --help             this list\n";
}

// A full-screen component over the game that holds the focus. The key "m" issues the main
// menu's more-games command (-33) from anywhere, for runs without the screens. With
// --log-input it also takes the touches and reports the pen, key and more-games messages it
// receives on standard output; otherwise touches pass through it.
class ProgramProbe : public Component {
public:
    void OnDraw(DisplayContext&) const override {}
    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override {
        if (id >= FrameworkMsg::kPenUp && id <= FrameworkMsg::kPenCancelled) {
            std::printf("pen %d x=%d y=%d index=%d self=%d\n", id, PenParamX(param),
                        PenParamY(param), PenParamIndex(param), sender == this ? 1 : 0);
            std::fflush(stdout);
            return 1;
        }
        if (gLogInput && (id == FrameworkMsg::kKeyDown || id == FrameworkMsg::kKeyUp)) {
            std::printf("key %d code=%d\n", id, param);
            std::fflush(stdout);
        }
        if (id == FrameworkMsg::kKeyDown && param == VnKeyManager::AsciiToVantorKey('m') &&
            !IPhoneMoreGames_IsActive()) {
            if (GameCommandHandler* handler = GameCommandHandler::Get()) {
                handler->Execute(CommandIds::cmdGotoMoreGamesMenuFromMainMenu);
            }
            return 1;
        }
        if (id == FrameworkMsg::kCrossPromoEvent) {
            if (gLogInput) {
                std::printf("moregames %d\n", param);
                std::fflush(stdout);
            }
            return 1;
        }
        return Component::OnMsg(sender, id, param);
    }
};

PhoneDeviceServices gDeviceServices;

// --frame-times: the ticks' times per screen, printed at exit, and when SIGUSR1 asks for them
// (at the end of the tick it comes in, the table then begun again).
FrameTimes* gFrameTimes = nullptr;
volatile std::sig_atomic_t gFrameTimesAsked = 0;

void AskFrameTimes(int) {
    gFrameTimesAsked = 1;
}

// The screen whose view the frame showed: the one on screen, else one opening; -1 while only
// what stands over the screens (the hourglass) is drawn.
int32_t ShownSceneId(const GameCommandHandler* commands) {
    const SceneTransitionController* transitions =
        commands != nullptr ? commands->GetTransitionController() : nullptr;
    if (transitions == nullptr) {
        return -1;
    }
    if (const BaseScene* current = transitions->GetCurrentScene()) {
        return current->GetSceneId();
    }
    const BaseScene* incoming = transitions->GetIncomingScene();
    return incoming != nullptr &&
                   incoming->GetTransitionState() == SceneTransitionController::kOpening
               ? incoming->GetSceneId()
               : -1;
}

void OnTickDone(int64_t tickUs, int64_t cpuUs, bool rendered) {
    const GameCommandHandler* commands = GameCommandHandler::Get();
    const int32_t scene = commands != nullptr ? commands->GetCurrentSceneId() : -1;
    gFrameTimes->Add(scene, ShownSceneId(commands), tickUs, cpuUs, rendered,
                     FrameTimes::Clock::now());
    // The package loads the frame served since the last tick, counted on the screen the
    // tick ended on.
    static PackageLoader::Totals last;
    const PackageLoader::Totals& now = PackageLoader::GetInstance()->GetTotals();
    if (now.bytes != last.bytes || now.us != last.us) {
        gFrameTimes->AddLoads(scene, now.bytes - last.bytes, now.us - last.us);
        last = now;
    }
    if (gFrameTimesAsked != 0) {
        gFrameTimesAsked = 0;
        gFrameTimes->Print(stdout);
        gFrameTimes->Restart();
    }
}

void PrintFrameTimes() {
    gFrameTimes->Print(stdout);
}

// The game's managers and screens: the gameplay library's scenes first, then the menus'
// screens; an order neither makes gets the game library's plain scene.
class ProgramManagerFactory : public OnlineManagerFactory {
public:
    BaseScene* NewScene(const SceneOrder& order) override {
        BaseScene* scene = GameplayScenes::NewScene(order);
        if (scene == nullptr) {
            scene = MenuScreens::NewScreen(order);
        }
        return scene != nullptr ? scene : OnlineManagerFactory::NewScene(order);
    }
};
ProgramManagerFactory gManagerFactory;
VnMTContentStoreClient gStoreClient;
// The peer-to-peer session service of this machine (UDP discovery and TCP links).
SocketPeerMedium gPeerMedium(SocketPeerMedium::ConfigFromEnvironment());

// With --log-input the game's screens are left out, so that the probe alone takes the touches
// and keys it reports (the screens would take the focus and the pen from it).
class NoScreens : public OnlineManagerFactory {
public:
    BaseScene* NewScene(const SceneOrder&) override { return nullptr; }
};
NoScreens gNoScreens;

// The game's application with the probe over it.
Application* NewProgramApp() {
    DeviceServices::Install(&gDeviceServices);
    InstrumentsGameScene::SetMachineVersion(IPhoneApp_GetMachineVersion());
    if (gLogInput) {
        GameManagerFactory::Install(&gNoScreens);
    } else {
        GameManagerFactory::Install(&gManagerFactory);
    }
    PeerMedium::Install(&gPeerMedium);
    // The song-pack store and the game's usage events go through the content server.
    ContentStoreClient::Install(&gStoreClient);
    TarnwickEventsTracker::SetFrameworkTracker(VnEventTrackerManager::GetInstance());
    Application* app = NewVantorApp();
    auto* probe = new ProgramProbe(); // the tree owns its children
    probe->SetRect(0, 0, app->GetWidth(), app->GetHeight());
    probe->SetPassThrough(!gLogInput);
    probe->SetViewport(app);
    probe->TakeFocus();
    if (gLogInput) {
        VnPenManager::Get()->Activate();
    }
    if (gBandRole != BandAutomation::kNone) {
        // The time tree owns what is registered in it.
        (new BandAutomation(gBandRole))->RegisterInGlobalTime();
    }
    return app;
}

} // namespace

int main(int argc, char** argv) {
    const FrameTimes::Clock::time_point start = FrameTimes::Clock::now();
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)) {
            std::printf("%s%s", ShellUsage(), ProgramUsage());
            return 0;
        }
        if (i > 0 && std::strcmp(argv[i], "--verbose") == 0) {
            moregames::Core_SetTracing(true);
            continue;
        }
        if (i > 0 && std::strcmp(argv[i], "--frame-times") == 0) {
            if (gFrameTimes == nullptr) {
                gFrameTimes = new FrameTimes(start); // kept to the end of the process
                std::atexit(&PrintFrameTimes);
                struct sigaction asked {};
                asked.sa_handler = &AskFrameTimes;
                sigemptyset(&asked.sa_mask);
                asked.sa_flags = SA_RESTART;
                sigaction(SIGUSR1, &asked, nullptr);
            }
            continue;
        }
        if (i > 0 && std::strcmp(argv[i], "--log-input") == 0) {
            gLogInput = true; // report pen and key messages on standard output, no screens
            continue;
        }
        if (i > 0 && std::strcmp(argv[i], "--report-screens") == 0) {
            // Report every screen and the song time on standard output, for a driver.
            if (gBandRole == BandAutomation::kNone) {
                gBandRole = BandAutomation::kReportOnly;
            }
            continue;
        }
        if (i + 1 < argc && std::strcmp(argv[i], "--band") == 0) {
            gBandRole = BandAutomation::RoleOf(argv[++i]);
            if (gBandRole == BandAutomation::kNone) {
                std::fprintf(stderr, "--band needs host, join or look\n");
                return 2;
            }
            continue;
        }
        args.push_back(argv[i]);
    }
    ShellOptions options;
    std::string error;
    if (!ParseShellOptions(static_cast<int>(args.size()), args.data(), options, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    InstallProgramShellHooks();
    if (gFrameTimes != nullptr) {
        ShellHooks hooks = GetShellHooks();
        hooks.tickDone = &OnTickDone;
        SetShellHooks(hooks);
    }
    SetApplicationFactory(&NewProgramApp);
    return RunShell(options, argv[0]);
}
