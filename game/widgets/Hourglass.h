#pragma once

#include "framework/EntryPoint.h"
#include "framework/SingleInstance.h"

class MetaPackage;
class Viewport;

// The loading indicator: the viewport at entry 0 of package 0 of the game library, shown over
// everything by attaching it to the application object. Created once by the game's registry
// and reached through Get(). Without a loaded package, showing and hiding do nothing.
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
    void SetVisible(bool visible);
    // SetVisible on the live indicator; nothing when there is none.
    static void Show(bool visible);
    // Whether the indicator is attached to the application.
    bool IsVisible() const;
    // Hides the indicator, releases the package and forgets the handle.
    void Unload();
    Viewport* GetIndicator() const;

private:
    MetaPackage* mHandle = nullptr;
    bool mRequested = false;
};
