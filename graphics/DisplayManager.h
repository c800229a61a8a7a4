#pragma once

#include <cstdint>

#include "framework/ApplicationLinks.h"
#include "framework/Rect.h"
#include "graphics/DisplayContext.h"

class Presenter;

// Owns the one display context of the program (the main display context) and the device's
// video mode. The shell creates it at start-up, installs it as the instance, initialises it
// and asks it to render each frame; a change of screen size reorients the same context.
class DisplayManager : public DisplayManagerLink {
public:
    // Frames are presented through the presenter (not owned; null presents nothing).
    explicit DisplayManager(Presenter* presenter = nullptr);
    ~DisplayManager() override;
    DisplayManager(const DisplayManager&) = delete;
    DisplayManager& operator=(const DisplayManager&) = delete;

    // Stores the device mode; reorients the existing context to the application mode or
    // creates it. True when a context exists afterwards. The flag is not used.
    bool Initialize(const VideoMode& deviceMode, const VideoMode& applicationMode, bool flag);

    // The installed instance (never created here); SetInstance returns the previous one.
    static DisplayManager* GetInstance();
    static DisplayManager* SetInstance(DisplayManager* manager);
    // The instance's context, or null.
    static DisplayContext* GetMainDisplayContext();
    // The main context's screen rectangle; empty without one.
    static VnRect GetVideoModeRectProxy();
    // The platform's context for a mode, GL set up; null when it cannot be initialised.
    static DisplayContext* CreateContext(const VideoMode& mode, Presenter* presenter);

    DisplayContext* GetContext() const { return mMainDisplayContext; }
    const VideoMode& GetDeviceMode() const { return mDeviceMode; }
    // The application's mode (the context's video mode).
    VideoMode GetVideoMode() const;
    // One frame of the component tree, when there is a context.
    void RenderApplication();

    // DisplayManagerLink.
    VnRect GetVideoModeRect() const override;
    DisplayContext* GetMainContext() override { return mMainDisplayContext; }
    void ChangeVideoModeSize(int16_t width, int16_t height) override;

private:
    Presenter* mPresenter;
    VideoMode mDeviceMode{0, 0, 0};
    DisplayContext* mMainDisplayContext = nullptr;
};
