/*
 * Base for game scenes: it asks the game library for its package, takes the root viewport and a
 * fresh subtype handler from it, binds the two soft keys to package entries and hangs its view
 * under the root. Input then reaches OnMsg, which sends it in turn to the subtype handler, an
 * active popup, the pen, key, command or other paths, and finally the social manager. Initialize
 * does nothing past the social and band attachments until GetEntryPoints has set the root. Unload
 * undoes Initialize and releases the package, and RemoveRef destroys the scene when its count
 * drops to zero.
 */
#include "game/BaseScene.h"

#include "application/Application.h"
#include "framework/ClassRecord.h"
#include "framework/KeyManager.h"
#include "framework/ObjectManager.h"
#include "framework/PenManager.h"
#include "game/CheatActivationController.h"
#include "game/FacebookManager.h"
#include "game/GameCommandHandler.h"
#include "game/PackageEntries.h"
#include "game/SubtypeHandler.h"
#include "game/TWNetworkGameState.h"
#include "game/TarnwickEventsTracker.h"
#include "game/View.h"
#include "game/popups/PopupManager.h"
#include "game/widgets/Hourglass.h"
#include "game/widgets/Softkey.h"
#include "graphics/Messages.h"
#include "graphics/Selection.h"
#include "graphics/Text.h"
#include "graphics/TextField.h"
#include "songs/GameLibrary.h"
#include "songs/TWFacade.h"

namespace {

// Session type of a live band game; only then does the scene attach to and detach from the band's
// network state.
constexpr int32_t kLiveMultiplayerSession = 6;
// Tracker event logged when a mail message reports param 1.
constexpr int32_t kMailSentEvent = 50002;
// Key codes of the select and clear keys: OnKeyMsg presses the matching soft key when the scene's
// own key handlers leave these keys unclaimed.
constexpr int32_t kSelectKey = 5;
constexpr int32_t kClearKey = 6;

// True only when a facade exists and its current session is the live band one.
bool InLiveBand() {
    const TWFacade* facade = TWFacade::Get();
    return facade != nullptr && facade->GetCurrentSessionType() == kLiveMultiplayerSession;
}

// Messages also forwarded to the subtype handler before any other routing.
bool IsSubtypeMessage(int32_t id) {
    return id == FrameworkMsg::kFocusChanged || id == FrameworkMsg::kSelectedChanged ||
           id == FrameworkMsg::kEnabledChanged || id == FrameworkMsg::kPushed ||
           id == FrameworkMsg::kAttached;
}

// Whether a text field's first text has an empty caption (or it has none).
bool HasEmptyCaption(TextField* field) {
    // Only the first Text child decides; a field with no Text child counts as empty.
    for (Component* child = field->GetFirstChild(); child != nullptr;
         child = child->GetNextSibling()) {
        if (const Text* text = AsKind<Text>(child)) {
            return text->GetCaption() == nullptr || text->GetCaption()->IsEmpty();
        }
    }
    return true;
}

} // namespace

// Both soft keys are made here and deleted only in the destructor, so Unload only uninitialises
// them.
BaseScene::BaseScene(int32_t sceneId, PackageId packageId)
    : mPackageId(packageId), mSelectSoftkey(new Softkey()), mClearSoftkey(new Softkey()),
      mSceneId(sceneId) {}

// The root is detached before the view is deleted, and the package the root came from is released
// after both.
BaseScene::~BaseScene() {
    if (mSubtypeHandler != nullptr) {
        mSubtypeHandler->OnDelete();
        SafeRelease(mSubtypeHandler);
    }
    if (mRoot != nullptr) {
        mRoot->SetViewport(nullptr);
        mRoot = nullptr;
    }
    DeleteView();
    ReleasePackage();
    delete mSelectSoftkey;
    delete mClearSoftkey;
}

void BaseScene::RemoveRef() {
    // At zero or below the scene releases itself, so nothing may use it after this call returns.
    if (--mRefCount <= 0) {
        OnDelete();
        BaseScene* self = this;
        SafeRelease(self);
    }
}

// -------------------------------------------------------------------------------------------
// Lifecycle

void BaseScene::AttachScene() {
    SetViewport(Application::GetInstance());
}

void BaseScene::OnStartUnloading() {
    // The loading indicator shows unless the scene has kNoLoadingIndicator; OnInitialized hides it
    // again.
    Hourglass::Show(!HasFlag(kNoLoadingIndicator));
}

void BaseScene::OnInitialized() {
    Hourglass::Show(false);
}

void BaseScene::Suspend() {
    if (PopupManager* popups = PopupManager::Get()) {
        popups->ForceHideClosingPopup();
    }
    if (TWNetworkGameState* band = TWNetworkGameState::Get()) {
        band->OnSuspend();
    }
}

// A social scene lets the social manager take the command first; with no command handler the
// result is 0, not handled.
int32_t BaseScene::OnCommand(int32_t command) {
    if (HasFlag(kSocialScene)) {
        FacebookManager* social = FacebookManager::Get();
        if (social != nullptr && social->OnCommand(command)) {
            return 1;
        }
    }
    GameCommandHandler* handler = GameCommandHandler::Get();
    return handler != nullptr ? handler->Execute(command) : 0;
}

void BaseScene::Load() {
    // The request flag is set even without a library, so HasLoadFailed then reports failure; a
    // handle already held is kept, so repeated calls ask the library once.
    mLoadRequested = true;
    GameLibrary* library = GameLibrary::Get();
    if (mHandle == nullptr && library != nullptr) {
        mHandle = library->GetPackage(mPackageId);
        mPackage = mHandle != nullptr ? mHandle->GetPackage() : nullptr;
    }
}

bool BaseScene::IsLoaded() const {
    const GameLibrary* library = GameLibrary::Get();
    return library != nullptr && mHandle != nullptr && library->IsPackageLoaded(mHandle);
}

bool BaseScene::HasLoadFailed() const {
    // Before Load, or after ReleasePackage clears the flag, no failure is reported; once
    // requested, a missing library or handle counts as failure.
    if (!mLoadRequested) {
        return false;
    }
    const GameLibrary* library = GameLibrary::Get();
    return library == nullptr || mHandle == nullptr || library->HasLoadFailed(mHandle);
}

void BaseScene::GetEntryPoints() {
    // The root may be null when there is no package or no such entry; Initialize then stops after
    // its attachments.
    mRoot = PackageEntries::As<Viewport>(mPackage, kRootEntry);
    if (mPackage != nullptr) {
        mPackage->SetEntryCursor(kFirstOwnEntry);
    }
    // A handler left from an earlier call is deleted first, so only one is held at a time.
    if (mSubtypeHandler != nullptr) {
        mSubtypeHandler->OnDelete();
        SafeRelease(mSubtypeHandler);
    }
    mSubtypeHandler = new SubtypeHandler();
}

void BaseScene::CreateView() {
    // Called again, it keeps the existing view.
    if (mView == nullptr) {
        mView = new View();
    }
}

void BaseScene::DeleteView() {
    if (mView == nullptr) {
        return;
    }
    // The view is unhooked from controller, global time and parent before its release.
    mView->SetController(nullptr);
    mView->UnRegisterInGlobalTime();
    mView->SetViewport(nullptr);
    SafeRelease(mView);
}

void BaseScene::Initialize() {
    // These attachments come before the root check, so they happen even for a scene with no root;
    // Unload undoes both.
    if (HasFlag(kSocialScene)) {
        if (FacebookManager* social = FacebookManager::Get()) {
            social->SetScene(this);
        }
    }
    if (InLiveBand()) {
        if (TWNetworkGameState* band = TWNetworkGameState::Get()) {
            band->SetController(this);
        }
    }
    if (mRoot == nullptr) {
        return;
    }
    PopupManager* popups = PopupManager::Get();
    // Each soft key is bound to its package entry and the popup manager told at once, so it holds
    // the scene's current keys.
    mSelectSoftkey->Initialize(Softkey::kSelect,
                               PackageEntries::As<Selection>(mPackage, kSelectSoftkeyEntry));
    if (popups != nullptr) {
        popups->OnSoftkeySelectUpdated(mSelectSoftkey);
    }
    mClearSoftkey->Initialize(Softkey::kClear,
                              PackageEntries::As<Selection>(mPackage, kClearSoftkeyEntry));
    if (popups != nullptr) {
        popups->OnSoftkeyClearUpdated(mClearSoftkey);
    }
    // The view becomes a child of the root and stops letting input pass through.
    if (mView != nullptr) {
        mRoot->SetViewport(mView);
        mView->SetPassThrough(false);
    }
}

void BaseScene::ReceiveFocus() {
    if (mView != nullptr) {
        mView->TakeFocus();
    }
    // Pen input is enabled whenever the scene takes focus; Unload disables it first.
    VnPenManager::SetInputActive(true);
}

void BaseScene::Unload() {
    VnPenManager::SetInputActive(false);
    if (HasFlag(kSocialScene)) {
        if (FacebookManager* social = FacebookManager::Get()) {
            social->SetScene(nullptr);
        }
    }
    if (InLiveBand()) {
        // The next scene may have taken the band's notices already (it initialises before
        // this one unloads): only this scene's own attachment is undone.
        TWNetworkGameState* band = TWNetworkGameState::Get();
        if (band != nullptr && band->GetController() == this) {
            band->SetController(nullptr);
        }
    }
    if (PopupManager* popups = PopupManager::Get()) {
        popups->ReleaseCurrentPopup();
    }
    mSelectSoftkey->Uninitialize();
    mClearSoftkey->Uninitialize();
    if (mView != nullptr) {
        mView->UnRegisterInGlobalTime();
    }
    // The root is detached before ReleasePackage, as it is an entry of that package.
    if (mRoot != nullptr) {
        mRoot->SetViewport(nullptr);
        mRoot = nullptr;
    }
    ReleasePackage();
    // A later GetEntryPoints makes a fresh handler.
    if (mSubtypeHandler != nullptr) {
        mSubtypeHandler->OnDelete();
        SafeRelease(mSubtypeHandler);
    }
}

void BaseScene::ReleasePackage() {
    // The flag is cleared even when no handle is held, so HasLoadFailed stops reporting failure.
    mLoadRequested = false;
    if (mHandle != nullptr) {
        if (GameLibrary* library = GameLibrary::Get()) {
            library->ReleasePackage(mHandle);
        }
        mHandle = nullptr;
        mPackage = nullptr;
    }
}

void BaseScene::OnPopupHidden() {
    if (PopupManager* popups = PopupManager::Get()) {
        popups->OnPopupHidden(mSelectSoftkey, mClearSoftkey);
    }
    // The popup manager is handed both soft keys, then the scene takes focus back.
    ReceiveFocus();
}

// -------------------------------------------------------------------------------------------
// Views, popups and soft keys

void BaseScene::SetViewport(Viewport* parent) {
    if (mView != nullptr) {
        mView->SetViewport(parent);
    }
}

void BaseScene::InsertPopupViewport(Viewport* popup) {
    // Popups hang under the package root when there is one, else under the scene's view; with
    // neither, nothing is inserted.
    Viewport* parent = mRoot != nullptr ? mRoot : mView;
    if (popup == nullptr || parent == nullptr) {
        return;
    }
    popup->SetViewport(parent);
    popup->BringToFront();
    popup->SetVisible(true);
    // While a popup is up, both keys lose their command and are disabled but raised above it; the
    // clear key shows its empty label.
    for (Softkey* key : {mSelectSoftkey, mClearSoftkey}) {
        key->SetCommand(0);
        key->BringToFront();
        key->SetEnabled(false);
    }
    mClearSoftkey->SetIndexedSpriteFrameIndex(kClearLabelFrameEmpty);
}

void BaseScene::SoftkeySelectSetEnabled(bool enabled) {
    mSelectSoftkey->SetEnabled(enabled);
    if (PopupManager* popups = PopupManager::Get()) {
        // Each soft-key setter reports the change to the popup manager.
        popups->OnSoftkeySelectUpdated(mSelectSoftkey);
    }
}

void BaseScene::SoftkeySelectSetCommand(int32_t command) {
    mSelectSoftkey->SetCommand(command);
    if (PopupManager* popups = PopupManager::Get()) {
        popups->OnSoftkeySelectUpdated(mSelectSoftkey);
    }
}

void BaseScene::SoftkeyClearSetEnabled(bool enabled) {
    mClearSoftkey->SetEnabled(enabled);
    if (PopupManager* popups = PopupManager::Get()) {
        popups->OnSoftkeyClearUpdated(mClearSoftkey);
    }
}

void BaseScene::SoftkeyClearSetCommand(int32_t command) {
    mClearSoftkey->SetCommand(command);
    if (PopupManager* popups = PopupManager::Get()) {
        popups->OnSoftkeyClearUpdated(mClearSoftkey);
    }
}

void BaseScene::OnSubtypeChange(Selection* selection) {
    if (mSubtypeHandler != nullptr) {
        mSubtypeHandler->OnSubtypeChange(selection);
    }
}

// -------------------------------------------------------------------------------------------
// Message routing

int32_t BaseScene::OnMsg(Component* sender, int32_t id, int32_t param) {
    // The subtype handler sees its messages even when an active popup then consumes them.
    if (IsSubtypeMessage(id) && mSubtypeHandler != nullptr) {
        mSubtypeHandler->OnSubtype(this, sender, id, param);
    }
    PopupManager* popups = PopupManager::Get();
    // An active popup that handles the message ends routing with 1.
    if (popups != nullptr && popups->HasActivePopup() && popups->OnMsg(sender, id, param) != 0) {
        return 1;
    }
    int32_t handled = 0;
    switch (id) {
    case FrameworkMsg::kPenUp:
    case FrameworkMsg::kPenDown:
    case FrameworkMsg::kPenDrag:
    case FrameworkMsg::kPenLeft:
        handled = OnPenMsg(sender, id, param);
        break;
    case FrameworkMsg::kKeyUp:
    case FrameworkMsg::kKeyDown:
    case FrameworkMsg::kKeyPressed: {
        const VnKeyManager* keys = VnKeyManager::Peek();
        const CheatActivationController* cheats = CheatActivationController::Get();
        // Keys reach the scene only while the on-screen keyboard is closed, unless cheat input is
        // active.
        const bool keyboardOpen = keys != nullptr && keys->IsOnScreenKeyboardEnabled();
        const bool cheatInput = cheats != nullptr && cheats->IsCheatInputActivated();
        if (!keyboardOpen || cheatInput) {
            handled = OnKeyMsg(sender, id, param);
        }
        break;
    }
    case FrameworkMsg::kPushed:
        // Only a push with param 0 runs the selection's command.
        if (param == 0) {
            if (const Selection* selection = AsKind<Selection>(sender)) {
                handled = OnCommand(selection->GetCommand());
            }
        }
        break;
    case FrameworkMsg::kFocusChanged:
        OnTextFieldFocus(sender);
        break;
    case FrameworkMsg::kVideoEnded:
        OnVideoEnd();
        break;
    case FrameworkMsg::kMailFinished:
        // Only param 1 logs the mail event.
        if (param == 1) {
            if (TarnwickEventsTracker* tracker = TarnwickEventsTracker::Get()) {
                tracker->LogEvent(kMailSentEvent, -1, String(), -1, String());
            }
        }
        break;
    case kPopupWaitingMsg: {
        const GameCommandHandler* handler = GameCommandHandler::Get();
        // The waiting popup shows only once the command handler reports the current scene ready;
        // otherwise the message stays unhandled.
        if (popups != nullptr && handler != nullptr && handler->IsCurrentSceneReady()) {
            popups->ShowPopup(this, mSelectSoftkey, mClearSoftkey);
            handled = 1;
        }
        break;
    }
    case kPopupHiddenBeforeShownMsg:
        // The popup was hidden before it showed: focus returns and the command carried in param
        // runs; always handled.
        OnPopupHidden();
        OnCommand(param);
        handled = 1;
        break;
    default:
        break;
    }
    // The social manager sees only what nothing above handled.
    if (handled == 0 && HasFlag(kSocialScene)) {
        if (FacebookManager* social = FacebookManager::Get()) {
            handled = social->OnMsg(sender, id, param) ? 1 : 0;
        }
    }
    return handled;
}

void BaseScene::OnTextFieldFocus(Component* sender) {
    Selection* selection = AsKind<Selection>(sender);
    if (selection == nullptr) {
        return;
    }
    const int32_t tag = selection->GetSubtypeCode();
    // Only selections with subtype codes 16, 19 or 20 update the clear key's label.
    if (tag != 16 && tag != 19 && tag != 20) {
        return;
    }
    TextField* field = AsKind<TextField>(selection->GetFocusTarget());
    if (field == nullptr) {
        return;
    }
    const PopupManager* popups = PopupManager::Get();
    const bool popupUp = popups != nullptr && popups->HasActivePopup();
    // The empty frame shows while a popup is up or the field's text is empty; otherwise the text
    // frame.
    mClearSoftkey->SetIndexedSpriteFrameIndex(
        popupUp || HasEmptyCaption(field) ? kClearLabelFrameEmpty : kClearLabelFrameText);
}

int32_t BaseScene::OnKeyMsg(Component*, int32_t id, int32_t key) {
    if (id == FrameworkMsg::kKeyDown || id == FrameworkMsg::kKeyUp) {
        CheatActivationController* cheats = CheatActivationController::Get();
        // Down and up, not repeats, go to the cheat controller first with the scene id and whether
        // the key rose; a key it takes stops here.
        if (cheats != nullptr && cheats->OnKey(mSceneId, key, id == FrameworkMsg::kKeyUp)) {
            return 1;
        }
    }
    bool taken = false;
    if (id == FrameworkMsg::kKeyUp) {
        // kKeyPressed is the held-down repeat path; any other id reaching this is kKeyDown.
        taken = OnKeyUp(key);
    } else if (id == FrameworkMsg::kKeyPressed) {
        taken = OnKeyDownOrRepeat(key);
    } else {
        taken = OnKeyDown(key);
    }
    if (taken) {
        return 1;
    }
    // Unclaimed select and clear keys press their soft key on down or repeat and release it on up;
    // either way the key is consumed.
    if (key == kClearKey || key == kSelectKey) {
        Softkey* softkey = key == kClearKey ? mClearSoftkey : mSelectSoftkey;
        softkey->SetPushed(id != FrameworkMsg::kKeyUp);
        return 1;
    }
    return 0;
}

int32_t BaseScene::OnPenMsg(Component* sender, int32_t id, int32_t param) {
    // The pen param packs the pen index and the x and y position; they are narrowed to 8 and 16
    // bits.
    const auto pen = static_cast<int8_t>(PenParamIndex(param));
    const auto x = static_cast<int16_t>(PenParamX(param));
    const auto y = static_cast<int16_t>(PenParamY(param));
    switch (id) {
    case FrameworkMsg::kPenDown:
        return OnPenDown(sender, pen, x, y) ? 1 : 0;
    case FrameworkMsg::kPenDrag:
        return OnPenMove(sender, pen, x, y) ? 1 : 0;
    case FrameworkMsg::kPenUp:
        return OnPenUp(sender, pen, x, y) ? 1 : 0;
    // kPenLeft arrives here and is never handled.
    default:
        return 0;
    }
}
