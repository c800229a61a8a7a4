#pragma once

#include <cstdint>

#include "songs/PackageIdsGenerated.h"

class Component;
class MetaPackage;
class Scroller;
class Viewport;

// The thin bar beside a scroller showing which part of its content is in view. Its pictures
// come from the scrollbar package: entry 0 is the root viewport, whose child 0 is the track
// and child 1 the thumb (each with a first child, its picture). Owned by the menu that shows
// it, which loads it with the scene, attaches it hidden, shows it when the list needs it and
// places the thumb on every scroll notification of its scroller.
//
// Degenerate lists are safe: a thumb is only sized for a scroller with elements and a total
// scrolling size above 0; a list whose content fits (or has no elements) shows no scrollbar;
// a package without the expected children leaves the scrollbar without pictures (every call
// then does nothing).
class Scrollbar {
public:
    static constexpr uint32_t kPackage = packages::kScrollbar;
    static constexpr int32_t kTrackChild = 0;
    static constexpr int32_t kThumbChild = 1;
    static constexpr int16_t kWidth = 8;
    static constexpr int16_t kAtRightX = 312;

    Scrollbar() = default;
    virtual ~Scrollbar();
    Scrollbar(const Scrollbar&) = delete;
    Scrollbar& operator=(const Scrollbar&) = delete;

    void Load();
    bool IsLoaded() const;
    // Whether the package was asked for and cannot be had (refused, missing or damaged).
    bool HasLoadFailed() const;
    void GetEntryPoints();
    void SetViewport(Viewport* parent);
    void SetTopLeft(int16_t x, int16_t y);
    void SetScroller(Scroller* scroller, int32_t cut);
    Scroller* GetScroller() const { return mScroller; }
    void UpdateActivePosition();
    void SetVisibleIfNeeded(bool visible);
    void InitializeScrollbarPosition();
    void Unload();

    Viewport* GetRoot() const { return mRoot; }
    Component* GetTrack() const { return mTrack; }
    Component* GetThumb() const { return mThumb; }

private:
    Scroller* mScroller = nullptr;
    int32_t mCut = 0;
    MetaPackage* mPackage = nullptr;
    bool mRequested = false;
    Viewport* mRoot = nullptr;
    Component* mTrack = nullptr;
    Component* mThumb = nullptr;
};
