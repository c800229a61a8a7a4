/*
 * Bridges the platform's frame and event callbacks to the framework.
 * InitializeFrameworkApplication builds the display and sound managers, installs the hosts and
 * runs the application factory. Each IPhone_Iteration then dispatches queued events through
 * FrameEventHandler, delivers a delayed login report and runs one Iteration (update, render,
 * package loading). TerminateFrameworkApplication saves and tears all of this down and resets the
 * flags so initialization can run again, while RunExitTeardown, registered with atexit, destroys
 * the package and resource singletons once. The managers, the timing base and the pending login
 * report live in file-scope globals shared by these calls.
 */
#include "host/FrameBridge.h"

#include <unistd.h>

#include <cstdlib>

#include "application/Application.h"
#include "audio/OVBuffer.h"
#include "audio/PhoneSoundManager.h"
#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "framework/Accelerometer.h"
#include "framework/Device.h"
#include "framework/EventQueue.h"
#include "framework/FrameworkTypes.h"
#include "framework/KeyManager.h"
#include "framework/Lang.h"
#include "framework/ObjectManager.h"
#include "framework/PackageLoader.h"
#include "framework/PackageRegistry.h"
#include "framework/PenManager.h"
#include "framework/Vibration.h"
#include "framework/VideoPlayer.h"
#include "graphics/DisplayManager.h"
#include "graphics/GraphicsTypes.h"
#include "graphics/Messages.h"
#include "graphics/TextureManager.h"
#include "host/PhoneApp.h"
#include "host/PhoneHosts.h"

// A weak definition: a strong one linked elsewhere replaces it. While it returns true, Iteration
// skips rendering.
__attribute__((weak)) bool IPhoneMoreGames_IsActive() {
    return false;
}

namespace {

constexpr int16_t kScreenWidth = 320;
constexpr int16_t kScreenHeight = 480;
constexpr int16_t kScreenColorDepth = 16;

ApplicationFactory gFactory = nullptr;
DisplayManager* gDisplayManager = nullptr;
SoundManager* gSoundManager = nullptr;
int32_t gLastTime = 0;
// A cancelled social login waiting for its delayed report.
constexpr int32_t kCancelledLoginDelayMs = 1000;
// Set by a cancelled login event and cleared when IPhone_Iteration delivers the report or
// initialization resets it.
bool gCancelledLoginPending = false;
int32_t gCancelledLoginDue = 0;
// False until the first orientation event, so the first orientation is applied without smoothing
// and later ones with it.
bool gSmoothOrientationChangedEvent = false;
bool gInitialized = false;
int64_t gRenderedFrames = 0;
void (*gTerminateHook)() = nullptr;

Application* App() {
    return Application::GetInstance();
}

// Game orientation of an OS orientation (1-4), 0 for any other value.
int GameOrientationOf(int32_t os) {
    switch (os) {
    case 1:
        return Application::kPortrait;
    case 2:
        return Application::kUpsideDown;
    case 3:
        return Application::kQuarterTurn;
    case 4:
        return Application::kThreeQuarterTurn;
    default:
        return 0;
    }
}

// Dropped silently when there is no application or no focus.
void SendToFocus(int32_t id, int32_t param) {
    Application* app = App();
    if (app != nullptr && app->GetCurrentFocus() != nullptr) {
        app->GetCurrentFocus()->SendMsg(nullptr, id, param);
    }
}

// The events the queue does not give to a framework manager itself.
class FrameEventHandler : public EventHandler {
public:
    void OnEvent(const IPhoneEvent& event) override {
        Application* app = App();
        switch (event.type) {
        case kEventOrientation: {
            const int orientation = GameOrientationOf(event.a);
            if (app == nullptr || orientation == 0) {
                return;
            }
            // event.b packs the width in its high 16 bits and the height in its low 16: 0x014001E0
            // gives width 320 and height 480.
            const int width = static_cast<int>(static_cast<uint32_t>(event.b) >> 16);
            const int height = event.b & 0xFFFF;
            app->OnScreenSizeChangedFromOS(width, height, true);
            app->SetGameOrientation(static_cast<Application::GameOrientation>(orientation),
                                    gSmoothOrientationChangedEvent);
            app->Invalidate();
            gSmoothOrientationChangedEvent = true;
            break;
        }
        case kEventResume:
            // Restarting the time base keeps the time spent suspended out of the next frame's
            // elapsed value.
            gLastTime = GetTimeMs();
            // A resume can arrive before the sound manager exists: the back end is skipped.
            if (gSoundManager != nullptr && gSoundManager->GetPhoneManager() != nullptr) {
                gSoundManager->GetPhoneManager()->Resume();
            }
            if (app != nullptr) {
                app->FocusGained();
            }
            break;
        case kEventVideoEnded:
            // The player restores the music and tells the focus (message -101) itself.
            VnVideoPlayer::GetInstance()->OnVideoEnd();
            break;
        case kEventSocialLogin:
            // A cancelled login is reported one second later, without holding the frames
            // in between (the frames go on; the report waits).
            if (event.a == 1) {
                gCancelledLoginPending = true;
                gCancelledLoginDue = GetTimeMs() + kCancelledLoginDelayMs;
                break;
            }
            SendToFocus(FrameworkMsg::kSocialLoginFinished, event.a);
            break;
        case kEventSocialPermission:
            SendToFocus(FrameworkMsg::kSocialPermissionFinished, event.a);
            break;
        case kEventMailFinished:
            SendToFocus(FrameworkMsg::kMailFinished, event.a);
            break;
        case kEventCrossPromo:
            SendToFocus(FrameworkMsg::kCrossPromoEvent, event.a);
            break;
        case kEventPushNotification:
            // Only values 0 to 3 are mapped through kCodes and sent to the application itself, not
            // the focus; any other value is ignored.
            if (event.a >= 0 && event.a <= 3) {
                static constexpr int32_t kCodes[] = {1, 0, 2, 3};
                if (app != nullptr) {
                    app->SendMsg(nullptr, FrameworkMsg::kPushNotification, kCodes[event.a]);
                }
                // A notification's payload is read while its message is handled, then dropped.
                if (event.a >= 2) {
                    // Popped after SendMsg returns, so the handler can still read the payload.
                    IPhoneApp_PopPushNotificationPayload();
                }
            }
            break;
        case kEventLowMemory:
            if (app != nullptr) {
                app->OnLowMemoryWarning();
            }
            break;
        default:
            break;
        }
    }

    void OnSuspendEvent() override {
        // Sound stops first, then vibration, and only then does the application hear that it lost
        // focus.
        if (gSoundManager != nullptr) {
            gSoundManager->StopAllSoundPlayers();
            if (gSoundManager->GetPhoneManager() != nullptr) {
                gSoundManager->GetPhoneManager()->Suspend();
            }
        }
        if (VibrationManager* vibration = VibrationManager::Peek()) {
            vibration->Stop();
        }
        if (Application* app = App()) {
            app->FocusLost();
        }
    }

    void OnQuitRequest() override {
        if (Application* app = App()) {
            app->SendQuitRequestMsg();
        }
    }
};

// File-scope instance shared by the start-up registration, InitializeFrameworkApplication and
// GetFrameEventHandler.
FrameEventHandler gHandler;

// Registers the handler before any event can be posted (launch events come early), and the
// exit-time teardown before anything it tears down can exist.
[[maybe_unused]] const bool gHandlerInstalled = [] {
    SetEventHandler(&gHandler);
    std::atexit(&RunExitTeardown);
    return true;
}();

bool gTornDown = false;

} // namespace

void RegisterProgramTypes() {
    RegisterFrameworkTypes();
    RegisterGraphicsTypes();
    RegisterAudioTypes();
}

EventHandler* GetFrameEventHandler() {
    return &gHandler;
}

void SetApplicationFactory(ApplicationFactory factory) {
    gFactory = factory;
}

bool InitializeFrameworkApplication(Presenter* presenter) {
    // A repeated call does nothing. After a failed call gInitialized stays false, so a later call
    // tries again.
    if (gInitialized) {
        return true;
    }
    SetEventHandler(&gHandler);
    RegisterProgramTypes();
    auto* display = new DisplayManager(presenter);
    VideoMode mode(kScreenWidth, kScreenHeight, kScreenColorDepth);
    // Swaps so the mode is always portrait (width not above height); with 320x480 no swap happens.
    if (mode.width > mode.height) {
        std::swap(mode.width, mode.height);
    }
    DisplayManager::SetInstance(display);
    // On failure the instance is cleared before the delete, so nothing is left pointing at the
    // freed manager.
    if (!display->Initialize(mode, mode, false)) {
        DisplayManager::SetInstance(nullptr);
        delete display;
        return false;
    }
    gDisplayManager = display;

    // The sound manager may be null; each later use checks for that.
    gSoundManager = SoundManager::Get();
    if (gSoundManager != nullptr && gSoundManager->GetPhoneManager() != nullptr) {
        gSoundManager->GetPhoneManager()->Construct();
    }

    InstallPhoneHosts(gDisplayManager, gSoundManager);
    VnLang::SetPropertyReader(&Application::GetPropertyValue);
    // Runs after the hosts and the property reader are in place, so whatever the factory builds
    // finds them.
    if (gFactory != nullptr) {
        gFactory();
    }
    // The time base starts after the factory, so start-up time is not counted in the first frame's
    // elapsed value.
    gLastTime = GetTimeMs();
    gCancelledLoginPending = false;
    gInitialized = true;
    return true;
}

bool IsFrameworkInitialized() {
    return gInitialized;
}

void IPhone_Iteration() {
    // Events are processed even while the application is suspended, so a resume event can still
    // arrive; only the frame itself is skipped.
    ProcessEvents();
    // Due once the clock reaches the due time: a login cancelled at 5000 ms is reported, with
    // parameter 1, on the first iteration at or after 6000 ms.
    if (gCancelledLoginPending && GetTimeMs() - gCancelledLoginDue >= 0) {
        gCancelledLoginPending = false;
        SendToFocus(FrameworkMsg::kSocialLoginFinished, 1);
    }
    Application* app = App();
    if (app != nullptr && !app->IsSuspended()) {
        Iteration();
    }
}

void Iteration() {
    Application* app = App();
    if (app == nullptr) {
        return;
    }
    const int32_t now = GetTimeMs();
    // Elapsed time is measured from the previous frame's start: a last time of 1000 and a now of
    // 1033 give 33.
    const int32_t elapsed = now - gLastTime;
    app->Iteration(now, elapsed);
    // Rendering happens only when the application asks for a redraw.
    if (!IPhoneMoreGames_IsActive() && app->IsRedrawNeeded() && gDisplayManager != nullptr) {
        gDisplayManager->RenderApplication();
        ++gRenderedFrames;
    }
    if (PackageLoader* loader = PackageLoader::GetInstance()) {
        // Queued packages are loaded within a fixed time budget after the frame, so a backlog
        // spreads over several frames.
        loader->LoadQueuedPackages(PackageLoader::kFrameBudgetUs);
    }
    // Updated last, so the next elapsed value covers this whole frame including rendering and
    // loading.
    gLastTime = now;
}

void TerminateFrameworkApplication() {
    if (Application* app = App()) {
        // The game is saved while the application and its managers still exist.
        app->SaveGame();
        // A running vibration is registered in the application's time tree, which would
        // release it with the tree: it leaves the tree first.
        if (VibrationManager* vibration = VibrationManager::Peek()) {
            vibration->Stop();
        }
        // The hosts and managers are removed only after the application that uses them has been
        // released.
        SafeRelease(app);
    }
    UninstallPhoneHosts();
    if (gDisplayManager != nullptr) {
        DisplayManager::SetInstance(nullptr);
        delete gDisplayManager;
        gDisplayManager = nullptr;
    }
    if (gSoundManager != nullptr) {
        SoundManager::Destroy();
        gSoundManager = nullptr;
    }
    gInitialized = false;
    gSmoothOrientationChangedEvent = false;
}

void RunExitTeardown() {
    // Runs at most once, whether reached through atexit or by a direct call.
    if (gTornDown) {
        return;
    }
    gTornDown = true;
    IPhoneApp_ReleasePushNotificationPayloads();
    // Packages go first: their objects may still use the managers below while they are
    // destroyed (a bitmap hands its texture back to the texture manager).
    if (PackageLoader* loader = PackageLoader::GetInstance()) {
        loader->CancelAll();
    }
    PackageRegistry::UnloadAll();
    // Textures and sound buffers are destroyed only after the package objects that hand resources
    // back to them.
    GLTextureManager::Destroy();
    OVBuffer::DestroyInstance();
    if (VibrationManager* vibration = VibrationManager::Peek()) {
        vibration->Stop();
    }
    VibrationManager::Destroy();
}

void OnExitEvent() {
    TerminateFrameworkApplication();
    // The hook runs after teardown, so it sees the framework uninitialized.
    if (gTerminateHook != nullptr) {
        gTerminateHook();
    }
}

void SetTerminateHook(void (*hook)()) {
    gTerminateHook = hook;
}

void IPhone_KeyboardEntry(unsigned char ch) {
    const Key::Type key = VnKeyManager::AsciiToVantorKey(ch);
    if (Application* app = App()) {
        // Each typed character becomes one pair of calls for the same key, with the flag false and
        // then true.
        app->OnKeyFromOS(key, false);
        app->OnKeyFromOS(key, true);
    }
}

int IPhone_GetNbTouchSupported() {
    return SpecConstants::GetNbTouchDetected();
}

DisplayManager* GetFrameDisplayManager() {
    return gDisplayManager;
}

SoundManager* GetFrameSoundManager() {
    return gSoundManager;
}

int32_t GetLastFrameTime() {
    return gLastTime;
}

int64_t GetRenderedFrameCount() {
    return gRenderedFrames;
}
