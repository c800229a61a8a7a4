#pragma once

#include <cstdint>
#include <memory>

#include "framework/ApplicationLinks.h"
#include "framework/FixedPoint.h"
#include "framework/String.h"
#include "graphics/ComponentHost.h"
#include "graphics/Viewport.h"

class TimeSystem;

// The root of the user-interface tree and the framework's view of the running program:
// a viewport covering the whole screen that owns the keyboard focus, turns OS keys into
// key messages with auto-repeat, steers the master volume from the volume keys, owns the
// root time system, animates screen rotation, keeps the redraw flag and reads
// config.txt. There is at most one; the game derives its own class from it.
class Application : public Viewport, public ComponentHost {
public:
    enum GameOrientation : int32_t {
        kPortrait = 1,
        kQuarterTurn = 2,
        kUpsideDown = 4,
        kThreeQuarterTurn = 8,
    };

    static constexpr int kKeyRemapCount = 150;
    static constexpr int32_t kKeyJustPressed = 2147483647;
    static constexpr int32_t kFirstRepeatDelay = 350; // counter starts at -350
    static constexpr int32_t kRepeatInterval = 150;
    static constexpr int kVolumeStep = 51;

    Application();
    ~Application() override;

    static Application* GetInstance();

    // The links to the surrounding subsystems. Install them before constructing the
    // application (the display link gives its rectangle).
    static void SetLinks(const ApplicationLinks& links);
    static const ApplicationLinks& GetLinks();

    // Hooks, in slot order.
    virtual void FocusLost();
    virtual void FocusGained();
    virtual bool QuitRequest() { return true; }
    virtual void SaveGame() {}
    virtual void Suspend() {}
    virtual void Resume() {}
    virtual void OnScreenSizeChange() {}
    virtual void OnSliderChange(bool) {}
    virtual void OnMasterVolumeChange(short) {}
    virtual void OnFrameLimit(int) {}
    virtual int GetGameLanguage() const { return 11; }
    virtual void OnLowMemoryWarning() = 0;
    // Whether the application goes on while another window holds the focus: the shell then
    // suspends it only when its window is minimized or hidden (or the program closes). By
    // default losing the focus suspends it too.
    virtual bool RunsWithoutFocus() const { return false; }

    Component* GetHitTestComponent(int16_t x, int16_t y) override {
        return Viewport::GetHitTestComponent(x, y);
    }
    void OnDraw(DisplayContext& context) const override { Viewport::OnDraw(context); }

    void Kill() {}

    // ComponentHost
    Viewport* GetRootComponent() override { return this; }
    void RequestRedraw() override { mRedrawNeeded = true; }
    bool IsRedrawNeeded() const override { return mRedrawNeeded; }
    void ClearRedrawRequest() override { mRedrawNeeded = false; }
    Component* GetCurrentFocus() const override { return mFocus; }
    void SetCurrentFocus(Component* target) override;
    Component* GetPenCapture() const override { return mPenCapture; }
    void SetPenCapture(Component* component) override { mPenCapture = component; }

    // One frame: key auto-repeat, content-server tick, root time, rotation.
    void Iteration(int32_t time, int32_t elapsed);
    void OnKeyFromOS(int32_t key, bool released);
    // Replaces a key code in every key message (0: unchanged); forgets the held key.
    void SetKeyRemap(int32_t key, int16_t code);
    int16_t GetKeyRemap(int32_t key) const;
    // The default remaps: 20, 26 and 145 (return) become 5; 22, 23 (backspace), 27 become 6.
    void InstallDefaultKeyRemaps();
    int32_t GetHeldKey() const { return mHeldKey; }
    // Forgets the held key without sending its release (a new screen starts with none).
    void ForgetHeldKey() { mHeldKey = 0; }

    void SendQuitRequestMsg();
    void Exit();
    // The status the program ends with once the application exits (0 unless set).
    static void SetExitStatus(int status);
    static int GetExitStatus();
    void OnSuspendFromOS();
    void OnResumeFromOS();
    bool IsSuspended() const { return mSuspended; }
    void OnScreenSizeChangedFromOS(int width, int height, bool notify);

    bool SetGameOrientation(GameOrientation orientation, bool smooth);
    GameOrientation GetCurrentGameOrientation() const { return mOrientation; }
    static VnFixed GetOrientationAngle(GameOrientation orientation);
    void RotateScreen(int32_t elapsed);
    VnFixed GetTargetScreenAngle() const { return mTargetAngle; }

    TimeSystem* GetRootTimeSystem() const { return mRootTime.get(); }

    // The bundle and data folders, each ending in "/". The phone shell gives them as
    // UTF-8 paths once at start-up.
    static void SetFolders(const char* bundleUtf8, const char* documentsUtf8);
    static String GetDir();
    static String GetDataDir();
    // The value of a key in the bundle's config.txt, or "NULL": the first line that begins
    // with the key, after any blanks and tabs, followed by one separating character (anything
    // that cannot go on a key's name) gives the rest of the line, leading blanks and tabs
    // skipped. A line whose first character other than a blank or tab is "#" is a comment.
    static String GetPropertyValue(const String& key);
    static String GetVersionString();
    static String GetKorvelBuildString() { return GetVersionString(); }
    static int32_t GetRealTime();
    // The wall clock in milliseconds since 1 January 2001 00:00:00 UTC.
    static int64_t GetTimeOfDayMs();

private:
    // Releases the held key as the OS would.
    void ReleaseHeldKey();
    int32_t Remap(int32_t key) const;
    DisplayContext* MainContext() const;

    bool mSuspended = false;
    bool mRedrawNeeded = true;
    int32_t mHeldKey = 0;
    int16_t mKeyRemap[kKeyRemapCount] = {};
    int32_t mRepeatCounter = 0;
    std::unique_ptr<TimeSystem> mRootTime;
    Component* mFocus = nullptr;
    Component* mPenCapture = nullptr;
    int16_t mSavedWidth = 0;
    int16_t mSavedHeight = 0;
    GameOrientation mOrientation = kPortrait;
    VnFixed mTargetAngle = VnFixed::FromFloat(0.0f);
    int32_t mRotationDelay = 0;
    float mRotationSpeed = 0.005f;
    bool mKeyboardWasShown = false;
    ComponentHost* mPreviousHost = nullptr;
};
