#include "game/SceneTransitionController.h"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "application/Application.h"
#include "framework/EntryPoint.h"
#include "framework/ObjectManager.h"
#include "framework/PenManager.h"
#include "game/BaseScene.h"
#include "game/Controllable.h"
#include "game/FConstantsManager.h"
#include "game/GameAppImpl.h"
#include "game/SceneStack.h"
#include "game/SceneTransitionListener.h"
#include "game/Settings.h"
#include "game/SharedResourcesHandler.h"
#include "game/View.h"
#include "game/popups/PopupManager.h"
#include "game/widgets/Hourglass.h"
#include "graphics/DisplayContext.h"
#include "graphics/DisplayManager.h"
#include "graphics/Shape.h"
#include "songs/GameLibrary.h"
#include "songs/PackageIdsGenerated.h"

namespace {

// The game library's file as UTF-8, for messages.
std::string LibraryPath() {
    const GameLibrary* library = GameLibrary::Get();
    if (library == nullptr) {
        return "gamelib.rlb";
    }
    const String& path = library->GetLibraryPath();
    std::vector<signed char> bytes(String::GetUtf8EncodedDataSize(path.GetData()));
    String::ConvertCharToUtf8(path.GetData(), bytes.data());
    return std::string(reinterpret_cast<const char*>(bytes.data()));
}

// The main display context's rectangle: through the application's display link, else the
// display manager's context, else the application's own rectangle, else the phone screen.
VnRect DisplayRect() {
    const ApplicationLinks& links = Application::GetLinks();
    DisplayContext* context = links.display != nullptr ? links.display->GetMainContext()
                                                       : DisplayManager::GetMainDisplayContext();
    if (context != nullptr) {
        return VnRect(0, 0, context->GetScreenWidth(), context->GetScreenHeight());
    }
    if (links.display != nullptr) {
        return links.display->GetVideoModeRect();
    }
    if (const Application* app = Application::GetInstance()) {
        return app->GetRect();
    }
    return VnRect(0, 0, 320, 480);
}

void FocusOnApplication() {
    if (Application* app = Application::GetInstance()) {
        app->TakeFocus();
    }
}

} // namespace

SceneTransitionController::SceneTransitionController()
    : mDriver(new Controllable()), mShared(new SharedResourcesHandler()),
      mContainer(new Viewport()), mBackdrop(new Shape()) {
    mDriver->SetController(this);
    const VnRect display = DisplayRect();
    mContainer->SetRect(display);
    mBackdrop->SetColor(Color888{0, 0, 0});
    mBackdrop->SetRect(display);
    if (Application* app = Application::GetInstance()) {
        mContainer->SetViewport(app);
        mBackdrop->SetViewport(app);
        mBackdrop->SendToBack();
    }
}

SceneTransitionController::~SceneTransitionController() {
    if (!mTerminated) {
        Terminate();
    }
    mDriver->SetController(nullptr);
    mDriver->UnRegisterInGlobalTime();
    SafeRelease(mDriver);
    SafeRelease(mShared);
    mContainer->SetViewport(nullptr);
    SafeRelease(mContainer);
    mBackdrop->SetViewport(nullptr);
    SafeRelease(mBackdrop);
}

void SceneTransitionController::SetState(BaseScene* scene, int32_t state) {
    const int32_t from = scene->GetTransitionState();
    scene->SetTransitionState(state);
    if (mObserver != nullptr) {
        mObserver->OnStateChange(scene, from, state);
    }
}

// -------------------------------------------------------------------------------------------
// Requests

void SceneTransitionController::EnqueueTransition(BaseScene* scene) {
    const VnRect display = DisplayRect();
    if (mContainer->GetWidth() != display.width || mContainer->GetHeight() != display.height) {
        // The screen was rotated: the container leaves the screen until a view is built for
        // the new size; the backdrop covers it meanwhile.
        mContainer->SetViewport(nullptr);
        mContainer->SetRect(display);
        if (Application* app = Application::GetInstance()) {
            mBackdrop->SetViewport(app);
            mBackdrop->SetRect(display);
            mBackdrop->SendToBack();
        }
    }
    if (mTerminated || scene == nullptr) {
        return;
    }
    scene->AddRef();
    if (mCurrent != nullptr) {
        StartTransition(scene, mCurrent);
    } else if (mIncoming == nullptr && !mLeaving) {
        StartTransition(scene, nullptr);
    } else {
        if (mQueued != nullptr) {
            mQueued->RemoveRef();
        }
        mQueued = scene;
    }
}

void SceneTransitionController::StartTransition(BaseScene* incoming, BaseScene* outgoing) {
    if (outgoing != nullptr) {
        outgoing->OnTransitionStart(false);
        FocusOnApplication();
        if (mCurrent != nullptr && mCurrent != outgoing) {
            mCurrent->RemoveRef();
        }
        mIncoming = incoming;
        mOutgoing = outgoing;
        mCurrent = nullptr;
        mLeaving = true;
        mDriver->RegisterInGlobalTime();
        outgoing->SerializeObjects(BaseScene::kLeaving);
    } else {
        FocusOnApplication();
        if (mOutgoing != nullptr) {
            ReleaseOutgoing();
        }
        if (mCurrent != nullptr) {
            mCurrent->RemoveRef();
            mCurrent = nullptr;
        }
        mIncoming = incoming;
        mLeaving = false;
        mDriver->RegisterInGlobalTime();
    }
    VnPenManager::SetInputActive(false);
}

// -------------------------------------------------------------------------------------------
// The state machine

void SceneTransitionController::OnTime(int32_t, int32_t) {
    if (mLeaving && mOutgoing != nullptr) {
        StepLeaving();
    } else if (mLeaving) {
        mLeaving = false;
        TakeQueued();
    }
    if (mIncoming != nullptr && !mLeaving) {
        StepIncoming();
    }
    if (mCurrent != nullptr || (mIncoming == nullptr && !mLeaving)) {
        mDriver->UnRegisterInGlobalTime();
    }
}

void SceneTransitionController::StepLeaving() {
    BaseScene* out = mOutgoing;
    switch (out->GetTransitionState()) {
    case kActive:
        SceneTransitionListener::SceneUnloadingStarted(out);
        out->StartClosingAnims();
        SetState(out, kClosing);
        [[fallthrough]];
    case kClosing:
        if (out->IsClosingAnimsEnded()) {
            Hourglass::Show(true);
            out->OnStartUnloading();
            SetState(out, kUnloadingStarted);
        }
        break;
    case kUnloadingStarted:
        SetState(out, kSaving);
        break;
    case kSaving:
        if (out->SaveFiles(BaseScene::kLeaving)) {
            SetState(out, kClosed);
            mLeaving = false;
            TakeQueued();
        }
        break;
    default:
        // Closed (9), or a scene that never came on screen: nothing more to close.
        mLeaving = false;
        TakeQueued();
        break;
    }
}

void SceneTransitionController::TakeQueued() {
    if (mQueued == nullptr) {
        return;
    }
    BaseScene* replaced = mIncoming;
    mIncoming = mQueued;
    mQueued = nullptr;
    if (replaced != nullptr) {
        replaced->RemoveRef();
    }
}

void SceneTransitionController::StepIncoming() {
    BaseScene* in = mIncoming;
    if (in->GetTransitionState() == kClosed) {
        // The scene closed for this very request (it was on screen, or still closing when it
        // was asked for again): it is unloaded and loaded afresh.
        if (in == mOutgoing) {
            BaseScene* self = mOutgoing;
            mOutgoing = nullptr;
            UnloadScene(self);
            self->RemoveRef();
        } else {
            UnloadScene(in);
        }
    }
    switch (in->GetTransitionState()) {
    case kNotLoaded:
        StartLoading();
        [[fallthrough]];
    case kLoading:
        if (!in->IsLoaded()) {
            if (in->HasLoadFailed()) {
                AbandonIncoming();
            }
            break;
        }
        SetState(in, kSaving);
        [[fallthrough]];
    case kSaving:
        if (!in->SaveFiles(BaseScene::kEntering)) {
            break;
        }
        SetState(in, kLoaded);
        if (!in->HasFlag(BaseScene::kGameScene)) {
            break;
        }
        [[fallthrough]];
    case kLoaded:
        BuildView();
        break;
    case kOpening:
        if (!in->IsOpeningAnimsEnded()) {
            break;
        }
        if (mOpeningTicks == 0 && mQueued == nullptr) {
            // The screen stands in its final layout: a touch from now on is meant for what it
            // shows, and reaches it once it takes input.
            VnPenManager::HoldInput();
        }
        if (++mOpeningTicks >= kOpeningTicks) {
            FinishOpening();
        }
        break;
    default:
        break;
    }
}

void SceneTransitionController::StartLoading() {
    BaseScene* in = mIncoming;
    GameLibrary* library = GameLibrary::Get();
    const Settings* settings = Settings::Get();
    const VnLang::Type language =
        settings != nullptr ? settings->GetApplicationLanguage() : VnLang::kEnglish;
    bool previousMode = false;
    // The packages go through the load queue, which the frame serves a few at a time after
    // drawing, so that a new screen's loads do not hold up one tick for all of them; the
    // scene waits in its loading state until its package is there. A change of language
    // while the shared packages are loaded is the exception: they are unloaded while what is
    // on screen draws with them, and they come back at once, before anything is drawn again.
    const bool languageChanged = language != mShared->GetLanguage();
    const bool sharedReloaded =
        languageChanged && (mShared->AreAppPackagesLoaded() || mShared->AreMenuPackagesLoaded());
    if (library != nullptr) {
        library->SetOperatingLanguage(language);
        previousMode = library->SetImmediateLoadModeEnabled(sharedReloaded);
    }
    if (languageChanged) {
        mShared->SetLanguage(language);
        const GameAppImpl* registry = GameAppImpl::Get();
        if (registry != nullptr && registry->GetConstantsManager() != nullptr) {
            registry->GetConstantsManager()->RefreshConstants();
        }
        mShared->UnloadMenuSharedPackages();
        mShared->UnloadAppSharedPackages();
    }
    mShared->LoadAppSharedPackages();
    if (in->HasFlag(BaseScene::kGameScene)) {
        if (mOutgoing != nullptr) {
            ReleaseOutgoing();
        }
        mShared->UnloadMenuSharedPackages();
    } else {
        mShared->LoadMenuSharedPackages();
    }
    in->SerializeObjects(BaseScene::kEntering);
    SceneTransitionListener::SceneLoadingStarted(in);
    in->Load();
    SetState(in, kLoading);
    if (library != nullptr) {
        library->SetImmediateLoadModeEnabled(previousMode);
    }
    const VnRect display = DisplayRect();
    mCapturedWidth = display.width;
    mCapturedHeight = display.height;
}

void SceneTransitionController::BuildView() {
    BaseScene* in = mIncoming;
    Application* app = Application::GetInstance();
    if (in->GetView() == nullptr) {
        const VnRect display = DisplayRect();
        if (app != nullptr) {
            app->SetRect(display);
        }
        in->CreateView();
        if (View* view = in->GetView()) {
            view->SetController(in);
            view->SetRect(app != nullptr ? app->GetRect() : display);
        }
        if (PopupManager* popups = PopupManager::Get()) {
            popups->ReleaseVolatilePopups();
        }
        if (mOutgoing != nullptr) {
            ReleaseOutgoing();
        }
        in->GetEntryPoints();
    }
    in->SetViewport(mContainer);
    // The size is taken again now, so that a rotation during the load cannot leave the
    // container off the screen.
    const VnRect display = DisplayRect();
    mCapturedWidth = display.width;
    mCapturedHeight = display.height;
    FitToDisplay();
    AttachContainer();
    in->Initialize();
    in->OnInitialized();
    SetState(in, kOpening);
    in->StartOpeningAnims();
}

void SceneTransitionController::FitToDisplay() {
    if (mContainer->GetWidth() != mCapturedWidth || mContainer->GetHeight() != mCapturedHeight) {
        mContainer->SetRect(0, 0, mCapturedWidth, mCapturedHeight);
    }
}

void SceneTransitionController::AttachContainer() {
    Application* app = Application::GetInstance();
    if (app == nullptr) {
        return;
    }
    if (mContainer->GetViewport() != app) {
        mContainer->SetViewport(app);
    }
    mBackdrop->SetViewport(nullptr);
}

void SceneTransitionController::FinishOpening() {
    BaseScene* in = mIncoming;
    mOpeningTicks = 0;
    if (Application* app = Application::GetInstance()) {
        app->ForgetHeldKey();
    }
    mCurrent = in;
    mIncoming = nullptr;
    SetState(in, kActive);
    if (mQueued == nullptr) {
        in->ReceiveFocus();
        return;
    }
    BaseScene* next = mQueued;
    mQueued = nullptr;
    StartTransition(next, in);
}

// -------------------------------------------------------------------------------------------
// Releasing and abandoning scenes

void SceneTransitionController::UnloadScene(BaseScene* scene) {
    scene->SetViewport(nullptr);
    if (scene->GetTransitionState() != kNotLoaded) {
        scene->Unload();
        scene->DeleteView();
        SetState(scene, kNotLoaded);
    }
}

void SceneTransitionController::ReleaseOutgoing() {
    BaseScene* out = mOutgoing;
    mOutgoing = nullptr;
    UnloadScene(out);
    out->RemoveRef();
}

void SceneTransitionController::AbandonIncoming() {
    BaseScene* failed = mIncoming;
    mIncoming = nullptr;
    mOpeningTicks = 0;
    UnloadScene(failed);
    const int32_t failedId = failed->GetSceneId();
    if (mStack != nullptr) {
        mStack->Remove(failed);
    }
    failed->RemoveRef();
    // A package of the game library that cannot be loaded means the library is damaged: any
    // other screen may need it too, and the screen before may be one that never came (the
    // boot's screens lie under the one that failed). Nothing can be shown for sure, so the run
    // ends with the message rather than leave the player on the loading indicator.
    std::fprintf(stderr, "tarnwick: screen %d could not be loaded from %s\n", failedId,
                 LibraryPath().c_str());
    std::fflush(stderr);
    Application::SetExitStatus(1);
    if (Application* app = Application::GetInstance()) {
        app->Exit();
    }
}

void SceneTransitionController::Terminate() {
    mDriver->UnRegisterInGlobalTime();
    for (BaseScene** held : {&mIncoming, &mOutgoing, &mCurrent}) {
        if (BaseScene* scene = *held) {
            *held = nullptr;
            UnloadScene(scene);
            scene->RemoveRef();
        }
    }
    if (mQueued != nullptr) {
        BaseScene* queued = mQueued;
        mQueued = nullptr;
        queued->RemoveRef();
    }
    mLeaving = false;
    mShared->UnloadMenuSharedPackages();
    mShared->UnloadAppSharedPackages();
    mTerminated = true;
}
