#include "game/widgets/Hourglass.h"

#include "application/Application.h"
#include "framework/Package.h"
#include "songs/GameLibrary.h"

Hourglass::~Hourglass() {
    Unload();
}

void Hourglass::Load() {
    GameLibrary* library = GameLibrary::Get();
    if (mHandle != nullptr || library == nullptr) {
        return;
    }
    mRequested = true;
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
    return IsLoaded() ? EntryPoint::GetViewport(mHandle->GetPackage(), 0) : nullptr;
}

void Hourglass::Show(bool visible) {
    if (Hourglass* hourglass = Get()) {
        hourglass->SetVisible(visible);
    }
}

void Hourglass::SetVisible(bool visible) {
    Viewport* indicator = GetIndicator();
    Application* app = Application::GetInstance();
    if (indicator == nullptr || app == nullptr) {
        return;
    }
    indicator->SetViewport(visible ? app : nullptr);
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
    if (IsVisible()) {
        GetIndicator()->SetViewport(nullptr);
    }
    if (GameLibrary* library = GameLibrary::Get()) {
        library->ReleasePackage(mHandle);
    }
    mHandle = nullptr;
    mRequested = false;
}
