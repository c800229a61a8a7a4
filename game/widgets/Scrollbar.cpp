/*
 * Draws a scroll position bar from the scrollbar package. It places the root at the right edge of
 * the scroller's first element, sizes the track to the visible window and gives the thumb a length
 * proportional to the visible share. UpdateActivePosition then moves the thumb in proportion to
 * the window's scroll offset. `mCut` is subtracted from the visible size both in the thumb length
 * and in the scroll range. Calls go in order: Load, GetEntryPoints once loaded, SetScroller, then
 * UpdateActivePosition on each scroll.
 */
#include "game/widgets/Scrollbar.h"

#include "game/PackageEntries.h"
#include "graphics/Scroller.h"
#include "graphics/Viewport.h"
#include "songs/GameLibrary.h"

namespace {

int ContentOffset(const Scroller& scroller) {
    const Viewport* window = scroller.GetWindow();
    if (window == nullptr) {
        return 0;
    }
    // The offset along the scroller's own axis.
    return scroller.IsVertical() ? window->GetOffset().y : window->GetOffset().x;
}

Component* FirstChildOf(Component* component) {
    auto* viewport = AsKind<Viewport>(component);
    return viewport != nullptr ? viewport->GetFirstChild() : nullptr;
}

} // namespace

Scrollbar::~Scrollbar() {
    Unload();
}

void Scrollbar::Load() {
    mRequested = true;
    // The package is asked for only once, though mRequested is set on every call.
    if (mPackage == nullptr) {
        if (GameLibrary* library = GameLibrary::Get()) {
            mPackage = library->GetPackage(static_cast<PackageId>(kPackage));
        }
    }
}

bool Scrollbar::IsLoaded() const {
    const GameLibrary* library = GameLibrary::Get();
    return mPackage != nullptr && library != nullptr && library->IsPackageLoaded(mPackage);
}

bool Scrollbar::HasLoadFailed() const {
    const GameLibrary* library = GameLibrary::Get();
    // Asking without a library also counts as a failure.
    return mRequested &&
           (library == nullptr || mPackage == nullptr || library->HasLoadFailed(mPackage));
}

void Scrollbar::GetEntryPoints() {
    // The entry is looked up by package id, not through mPackage.
    mRoot = PackageEntries::As<Viewport>(static_cast<PackageId>(kPackage), 0);
    mTrack = mRoot != nullptr ? mRoot->GetChild(kTrackChild) : nullptr;
    mThumb = mRoot != nullptr ? mRoot->GetChild(kThumbChild) : nullptr;
    // Either track and thumb are both present or all three pointers stay null.
    if (mTrack == nullptr || mThumb == nullptr) {
        mRoot = nullptr;
        mTrack = nullptr;
        mThumb = nullptr;
    }
}

void Scrollbar::SetViewport(Viewport* parent) {
    if (mRoot != nullptr) {
        mRoot->SetViewport(parent);
    }
}

void Scrollbar::SetTopLeft(int16_t x, int16_t y) {
    if (mRoot != nullptr) {
        mRoot->SetTopLeft(x, y);
    }
}

void Scrollbar::SetScroller(Scroller* scroller, int32_t cut) {
    mScroller = scroller;
    mCut = cut;
    if (scroller == nullptr || scroller->GetNumElements() < 1 || mRoot == nullptr) {
        return;
    }
    const Component* first = scroller->GetElementAt(0);
    if (first != nullptr) {
        // A first element at absolute left 10 and 290 wide puts the bar at x = 300, level with the
        // scroller's top.
        mRoot->SetTopLeft(static_cast<int16_t>(first->GetAbsoluteLeft() + first->GetWidth()),
                          scroller->GetAbsoluteTop());
    }
    InitializeScrollbarPosition();
}

void Scrollbar::InitializeScrollbarPosition() {
    if (mScroller == nullptr || mRoot == nullptr || mScroller->GetNumElements() < 1) {
        return;
    }
    const int32_t visible = mScroller->GetVisibleWindowSize();
    const int32_t total = mScroller->GetTotalScrollingSize();
    const Component* trackPicture = FirstChildOf(mTrack);
    const auto w = static_cast<int16_t>(trackPicture != nullptr ? trackPicture->GetWidth() : 0);
    // No content (a total of 0) gives a full-length thumb instead of a division by zero.
    const int32_t thumb = total > 0 ? visible * (visible - mCut) / total : visible;
    const auto v = static_cast<int16_t>(visible);
    mTrack->SetSize(w, v);
    if (Component* picture = FirstChildOf(mTrack)) {
        picture->SetSize(w, v);
    }
    // A visible height of 200, a cut of 20 and a total of 600 give a thumb of 200*180/600 = 60. A
    // total of 100 with no cut gives 400, which is capped at 200.
    mThumb->SetSize(w, static_cast<int16_t>(thumb < visible ? thumb : visible));
    if (Component* picture = FirstChildOf(mThumb)) {
        picture->SetSize(w, v);
    }
    // The root is kWidth wide whatever the track picture's width.
    mRoot->SetSize(kWidth, v);
    UpdateActivePosition();
}

void Scrollbar::UpdateActivePosition() {
    // mTrack is non-null whenever mThumb is, because GetEntryPoints sets both or neither.
    if (mScroller == nullptr || mThumb == nullptr) {
        return;
    }
    const int32_t range =
        mScroller->GetTotalScrollingSize() - (mScroller->GetVisibleWindowSize() - mCut);
    const int32_t top = range == 0 ? 0
                                   : (mTrack->GetHeight() - mThumb->GetHeight()) *
                                         ContentOffset(*mScroller) / range;
    mThumb->SetTopLeft(mThumb->GetLeft(), static_cast<int16_t>(top));
}

void Scrollbar::SetVisibleIfNeeded(bool visible) {
    if (mRoot == nullptr) {
        return;
    }
    const bool needed =
        visible && mScroller != nullptr && mScroller->GetNumElements() >= 1 &&
        mScroller->GetTotalScrollingSize() > mScroller->GetVisibleWindowSize() - mCut;
    mRoot->SetVisible(needed);
    mTrack->SetVisible(needed);
    mThumb->SetVisible(needed);
}

void Scrollbar::Unload() {
    if (mRoot != nullptr) {
        // The root is detached from its parent before the pointers are dropped.
        mRoot->SetViewport(nullptr);
    }
    // Root, track and thumb belong to the package: forgetting them gives them back.
    mRoot = nullptr;
    mTrack = nullptr;
    mThumb = nullptr;
    mScroller = nullptr;
    mRequested = false;
    if (mPackage != nullptr) {
        if (GameLibrary* library = GameLibrary::Get()) {
            library->ReleasePackage(mPackage);
        }
        mPackage = nullptr;
    }
}
