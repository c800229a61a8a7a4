#pragma once

#include <string>

#include "crosspromo/App/MoreGamesPlatform.h"

// The platform without a window system: GL ES 1.1 contexts of Mesa's EGL on the display of
// the current context (or the surfaceless display when none is current), made current
// without a surface, so the library composes its window into a framebuffer of its own.
// There is no run loop (the timer is kept but fired only through FireTimer), no URL opener
// (every URL is refused), no touches but those handed to the receiver, and no movie player
// (every movie fails to start). Folders default to the working folder; the device
// identifier is the shell's, the language the OS's. Tests and hosts derive from it.
namespace moregames {

class EglPlatform : public Platform {
public:
    EglPlatform();

    PlatformContext GetCurrentContext() override;
    PlatformContext CreateContext() override;
    bool MakeCurrent(const PlatformContext& context) override;
    void DestroyContext(const PlatformContext& context) override;
    bool HasWindowFramebuffer() override { return false; }
    void Present() override {}

    void StartTimer(double seconds, void (*fire)(void*), void* data) override;
    void StopTimer() override;
    void SetTouchReceiver(TouchReceiver* receiver) override { mTouchReceiver = receiver; }
    void SetBecameActiveObserver(void (*observer)(void*), void* data) override;

    bool OpenURL(const char*) override { return false; }
    const char* GetBundleFolder() override { return mBundleFolder.c_str(); }
    const char* GetDocumentsFolder() override { return mDocumentsFolder.c_str(); }
    const char* GetUniqueDeviceID() override;
    void GetPreferredLanguage(char* dst, int size) override;
    const char* GetFontFolder() override { return mFontFolder.c_str(); }
    bool StartMovie(const char*, void (*)(void*), void*) override { return false; }

    void SetBundleFolder(const std::string& folder) { mBundleFolder = folder; }
    void SetDocumentsFolder(const std::string& folder) { mDocumentsFolder = folder; }
    void SetFontFolder(const std::string& folder) { mFontFolder = folder; }

    // The timer as a run loop would drive it.
    bool IsTimerRunning() const { return mTimerFire != nullptr; }
    double GetTimerInterval() const { return mTimerInterval; }
    // Fires the timer once; false when none runs.
    bool FireTimer();
    TouchReceiver* GetTouchReceiver() const { return mTouchReceiver; }
    // Tells the observer that the application became active again.
    void NotifyBecameActive();

private:
    std::string mBundleFolder = ".";
    std::string mDocumentsFolder = ".";
    std::string mFontFolder;
    void (*mTimerFire)(void*) = nullptr;
    void* mTimerData = nullptr;
    double mTimerInterval = 0.0;
    TouchReceiver* mTouchReceiver = nullptr;
    void (*mActiveObserver)(void*) = nullptr;
    void* mActiveData = nullptr;
};

} // namespace moregames
