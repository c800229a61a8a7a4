/*
 * Runs a popup through loading, opening, showing, closing and release, with mState recording the
 * step. Load fetches the frame and content packages; once both are resident, Prepare lays the
 * popup out and Show starts the opening animation, while the popup stays registered in global time
 * so OnTime can poll the load, the open and the close. Shown enables input and soft keys; Hide
 * plays the open-close sequence backwards, and Hidden releases the popup through the popup manager
 * before telling the parent scene. Unload undoes all of it and is reached both from release and
 * from the destructor.
 */
#include "game/popups/Popup.h"

#include "application/Application.h"
#include "audio/SoundId.h"
#include "framework/ClassRecord.h"
#include "framework/ObjectManager.h"
#include "framework/PenManager.h"
#include "framework/TimeSystem.h"
#include "game/BaseScene.h"
#include "game/PackageEntries.h"
#include "game/Utilities.h"
#include "game/popups/PopupManager.h"
#include "game/widgets/Hourglass.h"
#include "game/widgets/Softkey.h"
#include "graphics/Bitmap.h"
#include "graphics/Messages.h"
#include "graphics/Palette.h"
#include "graphics/Selection.h"
#include "graphics/Shape.h"
#include "graphics/Sprite.h"
#include "graphics/Viewport.h"
#include "songs/GameLibrary.h"
#include "songs/MediaPlayer.h"

namespace {

// Entries of the frame package.
enum FrameEntry : int32_t {
    kFrameViewport = 0,
    kAreaViewport = 1,
    kBackgroundShape = 2,
    kFirstColour = 3,
    kOverlayViewport = 5,
    kEmblemSprite = 6,
    kFirstPalette = 7,
    kHeaderSprite = 9,
    kOpenCloseSequence = 10,
};
constexpr int kColourTypeId = 20;
constexpr int kPaletteTypeId = 33;

} // namespace

Popup::Popup() = default;

Popup::~Popup() {
    Unload();
}

// -------------------------------------------------------------------------------------------
// Loading

void Popup::Load() {
    if (Application* app = Application::GetInstance()) {
        app->TakeFocus();
    }
    mState = kLoading;
    if (GameLibrary* library = GameLibrary::Get()) {
        // Handles already held are kept, so a repeated Load requests no package twice.
        if (mFrameHandle == nullptr) {
            mFrameHandle = library->GetPackage(kFramePackage);
        }
        if (mContentHandle == nullptr) {
            mContentHandle = library->GetPackage(GetContentPackageId());
        }
    }
    // Both packages resident: the popup opens within this call; otherwise the hourglass shows and
    // OnTime polls on each tick.
    if (IsLoaded()) {
        GetEntryPoints();
        Prepare();
        return;
    }
    Hourglass::Show(true);
    RegisterInGlobalTime();
}

bool Popup::IsLoaded() const {
    const GameLibrary* library = GameLibrary::Get();
    return library != nullptr && mFrameHandle != nullptr && mContentHandle != nullptr &&
           library->IsPackageLoaded(mFrameHandle) && library->IsPackageLoaded(mContentHandle);
}

bool Popup::HasLoadFailed() const {
    const GameLibrary* library = GameLibrary::Get();
    return library == nullptr || mFrameHandle == nullptr || mContentHandle == nullptr ||
           library->HasLoadFailed(mFrameHandle) || library->HasLoadFailed(mContentHandle);
}

void Popup::GetEntryPoints() {
    Package* frame = mFrameHandle != nullptr ? mFrameHandle->GetPackage() : nullptr;
    Package* content = mContentHandle != nullptr ? mContentHandle->GetPackage() : nullptr;
    using PackageEntries::As;
    mFrame = As<Viewport>(frame, kFrameViewport);
    mArea = As<Viewport>(frame, kAreaViewport);
    mBackground = As<Shape>(frame, kBackgroundShape);
    // Entries 3-4 and 7-8 hold the normal and warning colour and palette; InitializeCommon picks
    // one pair.
    for (int32_t s = 0; s < 2; ++s) {
        const auto* colour = As<Color888>(frame, kFirstColour + s, kColourTypeId);
        // A missing colour entry leaves the default colour.
        mColours[s] = colour != nullptr ? *colour : Color888{};
        mPalettes[s] = As<Palette>(frame, kFirstPalette + s, kPaletteTypeId);
    }
    mOverlay = As<Viewport>(frame, kOverlayViewport);
    mEmblem = As<Sprite>(frame, kEmblemSprite);
    mHeader = As<Sprite>(frame, kHeaderSprite);
    mTimer = As<TimeSystem>(frame, kOpenCloseSequence);
    mContent = As<Viewport>(content, 0);
}

// Content is initialised first because InitializeCommon sizes the background from its height;
// InitAnim registers and stops the timer before Show plays it.
void Popup::Prepare() {
    mState = kInitialised;
    InitializeContent();
    InitializeCommon();
    InitAnim();
    Show();
}

void Popup::InitializeCommon() {
    // Warning popups use the second colour and palette.
    const int32_t s = mType == kWarningType ? 1 : 0;
    if (mBackground == nullptr || mArea == nullptr) {
        return;
    }
    mBackground->SetColor(mColours[s]);
    const int32_t contentHeight = mContent != nullptr ? mContent->GetHeight() : 0;
    // The background is anchored to the bottom of the screen: its top is kScreenHeight minus the
    // content height, one margin and the bottom offset.
    const auto height =
        static_cast<int16_t>(contentHeight + kContentMargin + GetPopupBottomOffset());
    mBackground->SetSize(mArea->GetWidth(), height);
    mBackground->SetTopLeft(mArea->GetLeft(), static_cast<int16_t>(kScreenHeight - height));
    const int16_t x = mBackground->GetLeft();
    const int16_t y = mBackground->GetTop();
    const int16_t width = mBackground->GetWidth();
    if (mHeader != nullptr) {
        // The header is centred horizontally on the background and sits directly above it.
        mHeader->SetTopLeft(static_cast<int16_t>(x - (mHeader->GetWidth() - width) / 2),
                            static_cast<int16_t>(y - mHeader->GetHeight()));
    }
    if (mOverlay != nullptr) {
        mOverlay->SetRect(x, y, width, height);
    }
    if (mEmblem != nullptr) {
        if (Bitmap* bitmap = mEmblem->GetBitmap(); bitmap != nullptr && mPalettes[s] != nullptr) {
            bitmap->SetPalette(mPalettes[s]);
        }
        mEmblem->SetTopLeft(static_cast<int16_t>(x - (mEmblem->GetWidth() - width) / 2),
                            static_cast<int16_t>((height - mEmblem->GetHeight()) / 2));
    }
    if (mContent != nullptr) {
        // The content moves into the area viewport, inset by one margin from the background's
        // top-left corner.
        mContent->SetViewport(mArea);
        mContent->SetTopLeft(static_cast<int16_t>(x + kContentMargin),
                             static_cast<int16_t>(y + kContentMargin));
    }
}

// -------------------------------------------------------------------------------------------
// The timer sequence

void Popup::OnTime(int32_t, int32_t) {
    // Polled on each global tick while the popup is registered; other states do nothing.
    switch (mState) {
    case kLoading:
        if (IsLoaded()) {
            UnRegisterInGlobalTime();
            Hourglass::Show(false);
            // Cancelled while loading: the popup is released without telling the scene.
            if (mCancelled) {
                ReleaseUnshown(false);
                return;
            }
            GetEntryPoints();
            Prepare();
        } else if (HasLoadFailed()) {
            UnRegisterInGlobalTime();
            Hourglass::Show(false);
            // A failed load tells the scene as a dismissal unless the popup was cancelled.
            ReleaseUnshown(!mCancelled);
        }
        break;
    case kOpening:
        // Without a timer the opening completes on the first tick.
        if (mTimer == nullptr || mTimer->GetTotalTime() >= kOpenMs) {
            UnRegisterInGlobalTime();
            Shown();
        }
        break;
    case kClosing:
        // The closing sequence plays backwards and ends once the total time drops below 0.
        if (mTimer == nullptr || mTimer->GetTotalTime() < 0) {
            UnRegisterInGlobalTime();
            Hidden();
        }
        break;
    default:
        break;
    }
}

void Popup::InitAnim() {
    if (mTimer != nullptr) {
        // Registered but stopped, so the sequence stays still until StartOpeningAnims plays it
        // from 0.
        mTimer->RegisterInGlobalTime();
        mTimer->Stop();
    }
}

void Popup::StartOpeningAnims() {
    // The popup registers itself so OnTime can watch the timer.
    RegisterInGlobalTime();
    if (mTimer != nullptr) {
        Utilities::StartAnimationTimeSystem(*mTimer, 0);
    }
}

void Popup::StartClosingAnims() {
    RegisterInGlobalTime();
    if (mTimer != nullptr) {
        Utilities::StartAnimationTimeSystemInverse(*mTimer, kCloseFromMs);
    }
}

// -------------------------------------------------------------------------------------------
// Showing and hiding

void Popup::Show() {
    // Input stays off through the opening animation and is turned back on in Shown.
    VnPenManager::SetInputActive(false);
    if (mParent != nullptr) {
        mParent->InsertPopupViewport(mFrame);
    }
    mState = kOpening;
    if (IsSoundEnabled()) {
        if (MediaPlayer* player = MediaPlayer::Get()) {
            player->PlaySoundFx(SoundId::kPopupOpens, false);
        }
    }
    StartOpeningAnims();
}

void Popup::Shown() {
    mState = kShown;
    UpdatePopupSoftKeys();
    // The command goes to the parent only after the state is kShown.
    if (mParent != nullptr && mCommandWhenShown != 0) {
        mParent->OnCommand(mCommandWhenShown);
    }
    TakeFocus();
    VnPenManager::SetInputActive(true);
}

void Popup::Hide() {
    // The first Hide starts the closing; input stays off until the popup is gone.
    if (mState != kClosing) {
        mState = kClosing;
        StartClosingAnims();
        VnPenManager::SetInputActive(false);
        return;
    }
    // Hidden again while closing: the closing ends at once.
    if (mTimer != nullptr) {
        // With the time below 0, the kClosing branch of OnTime calls Hidden at once.
        mTimer->SetTotalTime(-1);
    }
    OnTime(0, 0);
}

void Popup::Hidden() {
    if (mState == kLoading) {
        Hourglass::Show(false);
        Unload();
    } else if (mState != kIdle) {
        mState = kHidden;
        if (mFrame != nullptr) {
            mFrame->SetVisible(false);
        }
    }
    // The scene and command are copied first, because ReleaseSelf may destroy this popup.
    BaseScene* scene = mParent;
    const int32_t command = mCommandWhenHidden;
    ReleaseSelf(); // this popup may be gone from here on
    if (scene != nullptr) {
        scene->OnPopupHidden();
        if (command != 0) {
            scene->OnCommand(command);
        }
    }
}

void Popup::ReleaseUnshown(bool dismissed) {
    BaseScene* scene = mParent;
    const int32_t command = mCommandWhenHidden;
    ReleaseSelf(); // this popup may be gone from here on
    // With dismissed false the scene is not told, as for a popup cancelled while loading.
    if (dismissed && scene != nullptr) {
        scene->OnPopupHidden();
        if (command != 0) {
            scene->OnCommand(command);
        }
    }
}

void Popup::ReleaseSelf() {
    PopupManager* manager = PopupManager::Get();
    // The active popup is released through the manager; any other popup is only unloaded.
    if (manager != nullptr && manager->GetActivePopup() == this) {
        manager->ReleaseCurrentPopup();
    } else {
        Unload();
    }
}

bool Popup::IsShown() const {
    return mContent != nullptr && mContent->IsVisible() && mState != kIdle;
}

void Popup::TakeFocus() {
    if (mFrame != nullptr) {
        mFrame->TakeFocus();
    }
}

int32_t Popup::OnMsg(Component* sender, int32_t id, int32_t param) {
    // A push with parameter 3 from a selection clears its selected state; every message returns 0.
    if (id == FrameworkMsg::kPushed && param == 3) {
        if (Selection* selection = AsKind<Selection>(sender)) {
            selection->SetSelectedState(false, false, false);
        }
    }
    return 0;
}

void Popup::Unload() {
    if (mFrame != nullptr) {
        // The frame is detached from its parent viewport before it is released.
        mFrame->SetViewport(nullptr);
        Viewport* frame = mFrame;
        SafeRelease(frame);
    }
    if (mContent != nullptr) {
        mContent->SetViewport(nullptr);
    }
    if (mTimer != nullptr) {
        mTimer->UnRegisterInGlobalTime();
    }
    UnRegisterInGlobalTime();
    if (GameLibrary* library = GameLibrary::Get()) {
        library->ReleasePackage(mFrameHandle);
        library->ReleasePackage(mContentHandle);
    }
    // Every handle and entry is cleared, so a later Unload, as from the destructor, finds nothing
    // left to detach or unregister.
    mFrameHandle = nullptr;
    mContentHandle = nullptr;
    mFrame = nullptr;
    mContent = nullptr;
    mArea = nullptr;
    mBackground = nullptr;
    mOverlay = nullptr;
    mEmblem = nullptr;
    mHeader = nullptr;
    mTimer = nullptr;
    mPalettes[0] = mPalettes[1] = nullptr;
    mState = kIdle;
    mCommandWhenShown = 0;
    mCommandWhenHidden = 0;
    mCancelled = false;
}

// -------------------------------------------------------------------------------------------
// Soft keys and sounds

void Popup::Reset() {
    // The shown command and the soft-key enabled flags are kept.
    mCommandWhenHidden = 0;
    mSelectCommand = kDefaultSelectCommand;
    mClearCommand = kDefaultClearCommand;
}

bool Popup::IsSoundEnabled() const {
    // Sounds play only when enabled and the parent scene has the menu flag.
    return mSoundEnabled && mParent != nullptr && mParent->HasFlag(BaseScene::kMenu);
}

void Popup::PlaySound(PopupSoundType type) {
    if (!IsSoundEnabled()) {
        return;
    }
    if (MediaPlayer* player = MediaPlayer::Get()) {
        // Any type other than cancel plays the select sound.
        player->PlaySoundFx(
            type == kCancelSound ? SoundId::kPopupCancel : SoundId::kRandomPopupSelect, false);
    }
}

void Popup::ClearSoftKeys() {
    // Both keys get command 0 and are disabled.
    Softkey::Update(mSelectKey, 0, false);
    Softkey::Update(mClearKey, 0, false);
}

void Popup::UpdatePopupSoftKeys() {
    Softkey::Update(mSelectKey, mSelectCommand, mSelectEnabled);
    Softkey::Update(mClearKey, mClearCommand, mClearEnabled);
}
