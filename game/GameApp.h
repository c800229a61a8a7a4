#pragma once

#include <cstdint>

#include "application/Application.h"

class FileHandler;
class GameAppImpl;

// The game's application object: the framework's Application with the registry of every
// game-wide manager (GameAppImpl) and the boot, run one step per frame tick until the first
// scenes are on screen.
//
// Construction seeds the shared random generator, builds the registry, registers the
// application in the global time, picks the constants of the current language and, where the
// device supports it, registers for push notifications (badge and sound).
//
// Messages: -94 (quit request) saves and exits; -97 (push notification) with 2 sets the icon
// badge from the notification's "badge" value (0 when absent) and passes the message to the
// top scene when it is active, and with 0 marks the device registered (not handled); -95
// (send the usage events) sends them unless a game scene is on top.
//
// A boot that cannot start (the game library missing, or its loading indicator package
// unreadable) writes a message naming the library to the error output, sets the program's
// exit status to 1 and exits.
class GameApp : public Application {
public:
    GameApp();
    ~GameApp() override;

    // The application object when it is a GameApp, else null.
    static GameApp* GetGameApp();

    void OnTime(int32_t total, int32_t elapsed) override;
    int32_t OnMsg(Component* sender, int32_t id, int32_t param) override;
    // Command -71 (write the records), then the save file.
    void SaveGame() override;
    // The media player first, then command -72 (or -73).
    void Suspend() override;
    void Resume() override;
    int GetGameLanguage() const override;
    // While a local band's session is current: the band's members are windows of one display,
    // of which one holds the focus, and each goes on playing without it.
    bool RunsWithoutFocus() const override;
    // Command -141, the low-memory popup.
    void OnLowMemoryWarning() override;

    void Reset();
    // Takes the focus away from every scene, saves and exits.
    void Quit();
    FileHandler* GetCurrentGameFile() const;

    GameAppImpl* GetImpl() const { return mImpl; }
    // Whether the boot has finished (or failed).
    bool IsBooted() const;
    bool HasBootFailed() const { return mBootFailed; }

private:
    GameAppImpl* mImpl = nullptr;
    bool mBootFailed = false;
};

// The factory the shell calls once to make the application: a new GameApp.
Application* NewVantorApp();
