#pragma once

#include <cstdint>

// What the more-games screen needs of the machine it runs on: GL contexts and the window they
// draw into, a repeating timer on the main run loop, the touches of its window, the URL
// opener, the bundle and documents folders, the device identifier, the user's language, the
// movie player and the fonts. The host installs its own Platform before the first start;
// without one the library uses EglPlatform (surfaceless EGL contexts, no timer source, no
// URL opener), which tests extend.
//
// Everything is called on the main thread. A platform must outlive every session started
// while it is installed.
namespace moregames {

// A GL context as the platform knows it (with whatever it needs to make it current again).
struct PlatformContext {
    void* handle[4] = {};
    bool IsNull() const { return handle[1] == nullptr; }
};

// One touch of the window, in the window's portrait points.
struct PlatformTouch {
    intptr_t id = 0;
    float x = 0.0f;
    float y = 0.0f;
    uint32_t tapCount = 1;
};

// Receives the touches of the window while the screen is up.
class TouchReceiver {
public:
    virtual ~TouchReceiver() = default;
    virtual void TouchesBegan(const PlatformTouch* touches, int count) = 0;
    virtual void TouchesMoved(const PlatformTouch* touches, int count) = 0;
    virtual void TouchesEnded(const PlatformTouch* touches, int count) = 0;
};

class Platform {
public:
    virtual ~Platform() = default;

    // GL: the current context (null when none), a new ES 1.1 context made current (null
    // when none can be made), making one current (false when that fails; a null context
    // makes none current) and destroying one.
    virtual PlatformContext GetCurrentContext() = 0;
    virtual PlatformContext CreateContext() = 0;
    virtual bool MakeCurrent(const PlatformContext& context) = 0;
    virtual void DestroyContext(const PlatformContext& context) = 0;
    // True when framebuffer 0 of the library's context is the window on screen; otherwise
    // the library composes the window into a framebuffer of its own.
    virtual bool HasWindowFramebuffer() = 0;
    // The window's frame is complete in the bound framebuffer of the current context.
    virtual void Present() = 0;
    // The main screen's bounds in points.
    virtual float GetScreenWidth() { return 320.0f; }
    virtual float GetScreenHeight() { return 480.0f; }

    // The repeating timer of the screen: fire(data) about every `seconds` on the main run
    // loop until stopped. One timer at a time; starting replaces it.
    virtual void StartTimer(double seconds, void (*fire)(void*), void* data) = 0;
    virtual void StopTimer() = 0;

    // The window's touches go to the receiver (null: nobody takes them).
    virtual void SetTouchReceiver(TouchReceiver* receiver) = 0;
    // Called when the application becomes active again (null: nobody).
    virtual void SetBecameActiveObserver(void (*observer)(void*), void* data) = 0;

    // Hands the URL to the system's opener; false when it was not opened.
    virtual bool OpenURL(const char* url) = 0;
    // The application bundle's folder and the user's documents folder (no trailing "/"
    // needed).
    virtual const char* GetBundleFolder() = 0;
    virtual const char* GetDocumentsFolder() = 0;
    virtual const char* GetUniqueDeviceID() = 0;
    // The first of the user's preferred languages ("de", "en_GB" ...), or "".
    virtual void GetPreferredLanguage(char* dst, int size) = 0;
    // The folder of the label fonts.
    virtual const char* GetFontFolder() = 0;

    // Starts a movie from a file or an http(s) URL; ended(data) is called once when it
    // finishes, later, on the main run loop. False when it cannot be started (ended is then
    // never called). One movie at a time.
    virtual bool StartMovie(const char* location, void (*ended)(void*), void* data) = 0;
};

// The installed platform (null: the built-in EglPlatform).
void SetPlatform(Platform* platform);
Platform& GetPlatform();

} // namespace moregames
