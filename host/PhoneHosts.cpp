/*
 * Adapts the framework's pen, key, shell and sound interfaces to the Application singleton and its
 * managers. Most adapter methods look up the application or manager on each call and return a
 * neutral value, or do nothing, when it is absent. InstallPhoneHosts sets the pen and key hosts,
 * fills the application's links, registers the volume listener and installs the movie player.
 * UninstallPhoneHosts removes the movie player first and the links last.
 */
#include "host/PhoneHosts.h"

#include "application/Application.h"
#include "audio/SoundManager.h"
#include "framework/Accelerometer.h"
#include "framework/KeyManager.h"
#include "framework/PenManager.h"
#include "framework/VideoPlayer.h"
#include "graphics/DisplayManager.h"
#include "graphics/Messages.h"
#include "host/FrameBridge.h"
#include "host/MoviePlayer.h"
#include "host/ShellHooks.h"

namespace {

class AppPenHost : public PenHost {
public:
    // Without an application, the root size reads 0 by 0 and the orientation reads 1.
    int16_t GetRootWidth() const override {
        Application* app = Application::GetInstance();
        return app != nullptr ? app->GetWidth() : 0;
    }
    int16_t GetRootHeight() const override {
        Application* app = Application::GetInstance();
        return app != nullptr ? app->GetHeight() : 0;
    }
    int GetGameOrientation() const override {
        Application* app = Application::GetInstance();
        return app != nullptr ? app->GetCurrentGameOrientation() : 1;
    }
    Component* HitTest(int16_t x, int16_t y) override {
        Application* app = Application::GetInstance();
        // Null when there is no application, and SendPenMsg drops any message with a null target.
        return app != nullptr ? app->GetHitTestComponent(x, y) : nullptr;
    }
    void SendPenMsg(Component* to, Component* sender, int32_t id, int32_t param) override {
        if (to != nullptr) {
            to->SendMsg(sender, id, param);
        }
    }
};

class AppKeyHost : public KeyHost {
public:
    void InstallDefaultKeyRemaps() override {
        if (Application* app = Application::GetInstance()) {
            app->InstallDefaultKeyRemaps();
        }
    }
    void SendKeyboardClosing() override {
        Application* app = Application::GetInstance();
        if (app != nullptr && app->GetCurrentFocus() != nullptr) {
            // Parameter -1 goes with the keyboard-closed message. Nothing is sent when no
            // component has focus.
            app->GetCurrentFocus()->SendMsg(nullptr, FrameworkMsg::kKeyboardClosed, -1);
        }
    }
};

class ShellLink : public PhoneShellLink {
public:
    bool IsOnScreenKeyboardEnabled() const override {
        VnKeyManager* keys = VnKeyManager::Peek();
        // Reads false when Peek finds no key manager.
        return keys != nullptr && keys->IsOnScreenKeyboardEnabled();
    }
    void EnableOnScreenKeyboard(bool show) override {
        VnKeyManager::GetInstance()->EnableOnScreenKeyboard(show);
    }
    void OnAppPaused() override {
        if (VnAccelerometer* accelerometer = VnAccelerometer::Peek()) {
            accelerometer->OnAppPaused();
        }
        // Suspending stops a playing movie; its end arrives through the event queue.
        if (VnVideoPlayer* player = VnVideoPlayer::Peek()) {
            player->OnAppPaused();
        }
    }
    void OnAppResumed() override {
        VnPenManager::Get()->OnAppResumed();
        if (VnAccelerometer* accelerometer = VnAccelerometer::Peek()) {
            accelerometer->OnAppResumed();
        }
    }
    void ReleaseManagers() override {
        // The framework managers are destroyed first, then the shell hook's own release runs when
        // one is set.
        VnKeyManager::Destroy();
        VnPenManager::Destroy();
        VnAccelerometer::Destroy();
        VnVideoPlayer::Destroy();
        if (GetShellHooks().releaseManagers != nullptr) {
            GetShellHooks().releaseManagers();
        }
    }
    void OnExit() override { OnExitEvent(); }
};

class SoundLink : public SoundManagerLink {
public:
    int GetMasterVolume() const override {
        SoundManager* sound = SoundManager::Peek();
        return sound != nullptr ? sound->GetMasterVolume() : 0;
    }
    void SetMasterVolume(int volume) override {
        if (SoundManager* sound = SoundManager::Peek()) {
            // Clamped to 0..255 before narrowing to short: 300 sets 255, -4 sets 0.
            sound->SetMasterVolume(static_cast<short>(volume < 0     ? 0
                                                      : volume > 255 ? 255
                                                                     : volume));
        }
    }
};

// The sound manager reports every master volume change; the application hears of it.
void ForwardMasterVolume(short volume) {
    if (Application* app = Application::GetInstance()) {
        app->OnMasterVolumeChange(volume);
    }
}

AppPenHost gPenHost;
AppKeyHost gKeyHost;
ShellLink gShellLink;
SoundLink gSoundLink;

} // namespace

void InstallPhoneHosts(DisplayManager* display, SoundManager* sound) {
    VnPenManager::SetHost(&gPenHost);
    VnKeyManager::SetHost(&gKeyHost);
    // Read-modify-write, so only display, sound and shell change and the links' other fields keep
    // their values.
    ApplicationLinks links = Application::GetLinks();
    links.display = display;
    // The sound link is offered only when a sound manager is passed in.
    links.sound = sound != nullptr ? &gSoundLink : nullptr;
    links.shell = &gShellLink;
    Application::SetLinks(links);
    SoundManager::SetMasterVolumeListener(&ForwardMasterVolume);
    InstallMoviePlayer();
}

void UninstallPhoneHosts() {
    UninstallMoviePlayer();
    SoundManager::SetMasterVolumeListener(nullptr);
    VnPenManager::SetHost(nullptr);
    VnKeyManager::SetHost(nullptr);
    // As in InstallPhoneHosts, only display, sound and shell are reset, and the other link fields
    // are kept.
    ApplicationLinks links = Application::GetLinks();
    links.display = nullptr;
    links.sound = nullptr;
    links.shell = nullptr;
    Application::SetLinks(links);
}
