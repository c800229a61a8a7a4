#pragma once

#include <cstdint>

#include "framework/EntryPoint.h"
#include "framework/Lang.h"
#include "songs/PackageIdsGenerated.h"

class MetaPackage;

// The packages kept loaded across scene changes, in two sets held through the game library:
// the application set (needed by every scene, songs included: the application texts and the
// popup texts) and the menu set (the menu fonts, the menu transition, the menu texts and the
// menu sounds, which the media player gets). Each set is either wholly held or wholly empty:
// loading a set does nothing while its first place is held, unloading releases every place.
// The handler also remembers the language its packages were loaded in, which the scene
// transition controller compares with the settings.
//
// A package the library cannot give leaves its place empty (the rest of the set is still
// taken); the destructor releases nothing (the transition controller unloads both sets).
// Main thread only.
class SharedResourcesHandler {
public:
    static constexpr int32_t kAppPlaces = 8;
    static constexpr int32_t kMenuPlaces = 4;
    static constexpr PackageId kAppPackages[2] = {PackageIds::kAppTexts, PackageIds::kPopupTexts};
    static constexpr PackageId kMenuPackages[kMenuPlaces] = {
        PackageIds::kMenuFonts, PackageIds::kMenuTransition, PackageIds::kMenuTexts,
        PackageIds::kMenuSounds};
    // No language yet.
    static constexpr int32_t kNoLanguage = -1;

    SharedResourcesHandler() = default;
    virtual ~SharedResourcesHandler() = default;
    SharedResourcesHandler(const SharedResourcesHandler&) = delete;
    SharedResourcesHandler& operator=(const SharedResourcesHandler&) = delete;

    void LoadAppSharedPackages();
    // Also gives the menu sounds package to the media player.
    void LoadMenuSharedPackages();
    // Stops the media player's music and effects, takes the menu sounds away from it, then
    // releases every menu place.
    void UnloadMenuSharedPackages();
    void UnloadAppSharedPackages();

    bool AreAppPackagesLoaded() const { return mLoadedApp; }
    bool AreMenuPackagesLoaded() const { return mLoadedMenu; }
    MetaPackage* GetAppPackage(int32_t place) const;
    MetaPackage* GetMenuPackage(int32_t place) const;

    int32_t GetLanguage() const { return mLanguage; }
    void SetLanguage(int32_t language) { mLanguage = language; }

private:
    MetaPackage* mApp[kAppPlaces] = {};
    MetaPackage* mMenu[kMenuPlaces] = {};
    // Whether each set was taken (its places may be empty when the library failed them).
    bool mLoadedApp = false;
    bool mLoadedMenu = false;
    int32_t mLanguage = kNoLanguage;
};
