#pragma once

#include <vector>

#include "framework/EntryPoint.h"
#include "framework/SingleInstance.h"

class Component;
class MetaPackage;
class Viewport;

// The loading indicator: the viewport at entry 0 of package 0 of the game library, shown over
// everything by attaching it to the application object. Created once by the game's registry
// and reached through Get(). Without a loaded package, showing and hiding do nothing.
//
// Shown, it takes every touch (nothing under it can be pressed while a screen loads), unless it
// was shown letting the touches through: a screen that waits on the network shows it so and
// freezes its own parts, so that its ← can still leave. Showing or hiding it in any other way
// makes it take the touches again.
class Hourglass : public SingleInstance<Hourglass> {
public:
    static constexpr PackageId kPackage = 0;

    Hourglass() = default;
    // Unloads.
    virtual ~Hourglass();
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;

    // Asks the game library for the package and keeps the handle (once).
    void Load();
    bool IsLoaded() const;
    // Whether the package was asked for and could not be loaded.
    bool HasLoadFailed() const;
    // Shows or hides the indicator; shown, it takes the touches unless `touchesThrough`.
    void SetVisible(bool visible, bool touchesThrough = false);
    // SetVisible on the live indicator; nothing when there is none.
    static void Show(bool visible);
    // Shows the live indicator letting the touches through to the screen under it.
    static void ShowLettingTouchesThrough();
    // Whether the indicator lets the touches through.
    bool LetsTouchesThrough() const { return !mThrough.empty(); }
    // Whether the indicator is attached to the application.
    bool IsVisible() const;
    // Hides the indicator, releases the package and forgets the handle.
    void Unload();
    Viewport* GetIndicator() const;

private:
    // Makes the indicator's parts that take touches let them through, or takes them again.
    void SetTouchesThrough(Viewport& indicator, bool through);

    MetaPackage* mHandle = nullptr;
    // The parts made to let the touches through, to be made to take them again.
    std::vector<Component*> mThrough;
    bool mRequested = false;
};
