/*
 * Keeps a handle to the indicator package. The indicator is shown by making the application its
 * parent and hidden by detaching it. Letting touches through marks every part of the indicator's
 * tree as pass-through and records only the parts it changed, so taking the touches again restores
 * exactly those. Unload undoes both before it releases the package.
 */
#include "game/widgets/Hourglass.h"

#include "application/Application.h"
#include "framework/ClassRecord.h"
#include "framework/Package.h"
#include "graphics/Viewport.h"
#include "songs/GameLibrary.h"

Hourglass::~Hourglass() {
    Unload();
}

void Hourglass::Load() {
    GameLibrary* library = GameLibrary::Get();
    // A second Load while the handle is held does nothing. Without a library, mRequested stays
    // false, so no failure is reported.
    if (mHandle != nullptr || library == nullptr) {
        return;
    }
    mRequested = true;
    // A null handle here counts as a failed load, because mRequested is already set.
    mHandle = library->GetPackage(kPackage);
}

bool Hourglass::IsLoaded() const {
    const GameLibrary* library = GameLibrary::Get();
    return library != nullptr && library->IsPackageLoaded(mHandle);
}

bool Hourglass::HasLoadFailed() const {
    const GameLibrary* library = GameLibrary::Get();
    return mRequested &&
           (mHandle == nullptr || (library != nullptr && library->HasLoadFailed(mHandle)));
}

Viewport* Hourglass::GetIndicator() const {
    // Null until the package is loaded.
    return IsLoaded() ? EntryPoint::GetViewport(mHandle->GetPackage(), 0) : nullptr;
}

void Hourglass::Show(bool visible) {
    if (Hourglass* hourglass = Get()) {
        hourglass->SetVisible(visible);
    }
}

void Hourglass::ShowLettingTouchesThrough() {
    if (Hourglass* hourglass = Get()) {
        hourglass->SetVisible(true, true);
    }
}

void Hourglass::SetVisible(bool visible, bool touchesThrough) {
    Viewport* indicator = GetIndicator();
    Application* app = Application::GetInstance();
    if (indicator == nullptr || app == nullptr) {
        return;
    }
    // Hiding, or showing without `touchesThrough`, always makes the indicator take the touches
    // again.
    SetTouchesThrough(*indicator, visible && touchesThrough);
    indicator->SetViewport(visible ? app : nullptr);
}

void Hourglass::SetTouchesThrough(Viewport& indicator, bool through) {
    if (!through) {
        for (Component* part : mThrough) {
            part->SetPassThrough(false);
        }
        mThrough.clear();
        return;
    }
    // Already letting touches through: a second walk would find every part pass-through and record
    // nothing.
    if (!mThrough.empty()) {
        return;
    }
    // Every part of the indicator's tree that takes touches (a viewport's own area, or one of
    // its parts, would catch them).
    std::vector<Component*> parts{&indicator};
    // Depth-first walk over the tree using an explicit stack.
    while (!parts.empty()) {
        Component* part = parts.back();
        parts.pop_back();
        // Parts that were already pass-through are not recorded, so taking touches again leaves
        // them as they were.
        if (!part->IsPassThrough()) {
            part->SetPassThrough(true);
            mThrough.push_back(part);
        }
        if (const Viewport* viewport = AsKind<Viewport>(part)) {
            for (Component* c = viewport->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
                parts.push_back(c);
            }
        }
    }
}

bool Hourglass::IsVisible() const {
    const Viewport* indicator = GetIndicator();
    return indicator != nullptr && indicator->GetViewport() != nullptr &&
           indicator->GetViewport() == Application::GetInstance();
}

void Hourglass::Unload() {
    if (mHandle == nullptr) {
        mRequested = false;
        return;
    }
    if (Viewport* indicator = GetIndicator()) {
        SetTouchesThrough(*indicator, false);
        // The indicator is only detached if it hangs from the application.
        if (IsVisible()) {
            indicator->SetViewport(nullptr);
        }
    }
    // Cleared even when no indicator was found, so no pointer to the indicator's parts outlives
    // the package.
    mThrough.clear();
    if (GameLibrary* library = GameLibrary::Get()) {
        library->ReleasePackage(mHandle);
    }
    mHandle = nullptr;
    mRequested = false;
}
