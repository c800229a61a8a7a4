/*
 * Runs three tasks in parallel while the loading screen is shown: setting up the song catalogue,
 * an optional store product-list refresh driven by store events and ticks, and, in a live band
 * session, waiting for the merged song list. mStoreState is -1 when no store work is pending, 0
 * while the request is out, and kStoreMerging while the arrived list is merged slice by slice. The
 * local list counts as ready only once that state is back to -1 and the catalogue is built. The
 * view stays registered in global time from Initialize until LeaveTime.
 */
#include "menus/road/InitSongListLoadingMenu.h"

#include "framework/EntryPoint.h"
#include "framework/GlobalTime.h"
#include "framework/String.h"
#include "framework/TimeSystem.h"
#include "framework/VnMath.h"
#include "game/CommandIds.h"
#include "game/FileManager.h"
#include "game/GameCommandHandler.h"
#include "game/PackageEntries.h"
#include "game/TWNetworkGameState.h"
#include "game/View.h"
#include "game/popups/PopupBuilder.h"
#include "songs/PackageIdsGenerated.h"
#include "songs/SongManager.h"
#include "songs/TWFacade.h"
#include "songs/TWSession.h"
#include "songs/store/TWMicroTransAPI.h"

namespace {

// The save segment written when the screen is left.
constexpr int32_t kSongSaveSegment = 8;
// Band slots 0 to 3.
constexpr int32_t kPlayers = 4;

} // namespace

InitSongListLoadingMenu::InitSongListLoadingMenu(int32_t sceneId, PackageId packageId,
                                                 int32_t command)
    : LoadingMenu(sceneId, packageId, command) {}

InitSongListLoadingMenu::~InitSongListLoadingMenu() {
    // Covers a screen destroyed without Unload. A second call does nothing because LeaveTime
    // clears mRegistered.
    LeaveTime();
}

bool InitSongListLoadingMenu::IsLiveSession() {
    const TWFacade* facade = TWFacade::Get();
    const TWSession* session = facade != nullptr ? facade->GetCurrentSession() : nullptr;
    return session != nullptr && session->IsMultiplayerLiveSession();
}

// A joiner in slot 2 with slot 0 connected is not lost. A leader with no other connected player is
// lost. A local id outside 0 to 3 always counts as lost.
bool InitSongListLoadingMenu::IsBandLost(const TWNetworkGameState& band) {
    const int32_t local = band.GetPlayerIdLocal();
    if (local < 0 || local >= kPlayers) {
        return true;
    }
    if (!band.IsLocalPlayerLeader()) {
        // The leader is the player of slot 0.
        return local == 0 || !band.IsConnected(0);
    }
    // For the leader, one other player that exists and is connected is enough to keep the band.
    for (int32_t player = 0; player < kPlayers; ++player) {
        if (player != local && band.Exists(player) && band.IsConnected(player)) {
            return false;
        }
    }
    return true;
}

void InitSongListLoadingMenu::Initialize() {
    LoadingMenu::Initialize();
    // One of the entries starting at kFirstAnimationEntry, chosen by VnMath::Random(0, 3).
    const int32_t animation = kFirstAnimationEntry + VnMath::Random(0, 3);
    if (auto* ts = PackageEntries::As<TimeSystem>(GetPackage(), animation)) {
        SetLoadingAnimation(ts);
        StartAnim(ts);
    }
    if (const String* preparing = EntryPoint::GetString(GetPackageId(), kPreparingTextEntry)) {
        // The copy is handed to SetTipCaption, which owns it from then on.
        SetTipCaption(new String(*preparing));
    }
    SongManager* songs = SongManager::Get();
    if (songs != nullptr && !songs->HasSongListBeenInitialized()) {
        songs->UpdateSongList();
    }
    if (songs != nullptr) {
        songs->ResetAvailableMultiplayerLive();
    }
    // The store refresh starts only outside live sessions, and only when the new-pack check is
    // due. Setting the state to 0 marks the request as out, which holds back readiness in OnTime;
    // store events reach this screen through its view as kStoreEventMsg.
    if (!IsLiveSession() && songs != nullptr && songs->MustCheckNewSongPack()) {
        mStoreState = 0;
        TWMicroTransAPI::SetEventListener(GetView());
        TWMicroTransAPI::Init();
        TWMicroTransAPI::DownloadProductList();
    }
    if (TimeSystem* global = GetGlobalTime(); global != nullptr && !mRegistered) {
        global->Register(GetView());
        mRegistered = true;
    }
}

int32_t InitSongListLoadingMenu::OnMsg(Component* sender, int32_t id, int32_t param) {
    // Store events are consumed here. A completion acts only while the state is 0, so one arriving
    // after a failure or after the time limit (state -1) changes nothing.
    if (id == kStoreEventMsg) {
        const int32_t event = TWMicroTransAPI::TranslateMTEvent(param);
        if (event == TWMicroTransAPI::kRequestCompleted) {
            if (mStoreState == 0) {
                RunStoreStep();
            }
        } else if (event == TWMicroTransAPI::kRequestFailed) {
            mStoreState = -1;
        }
        return 1;
    }
    // Band notices count only once the local list is ready and in a live session; before that they
    // go to the base menu. A network error is a loss at once, while a departing player is a loss
    // only when IsBandLost says so.
    if ((id == kNetworkErrorMsg || id == kPlayerLeftMsg) && mSongListReady && IsLiveSession()) {
        const TWNetworkGameState* band = TWNetworkGameState::Get();
        if (id == kNetworkErrorMsg || band == nullptr || IsBandLost(*band)) {
            ReportBandLost();
        }
        return 1;
    }
    return LoadingMenu::OnMsg(sender, id, param);
}

void InitSongListLoadingMenu::RunStoreStep() {
    // The state goes to -1 first, so a missing manager ends the store work. Otherwise the merge
    // begins and its first slice runs right away.
    mStoreState = -1;
    SongManager* songs = SongManager::Get();
    if (songs == nullptr) {
        return;
    }
    // A long product list is merged over the next ticks, a few milliseconds of it each.
    songs->BeginStoreListUpdate(TWMicroTransAPI::GetProductList());
    mStoreState = kStoreMerging;
    ContinueStoreStep();
}

void InitSongListLoadingMenu::ContinueStoreStep() {
    SongManager* songs = SongManager::Get();
    // StepStoreListUpdate returns true once the whole list is merged. The state then returns to
    // -1, and the new-pack check runs if it is still due.
    if (songs == nullptr || songs->StepStoreListUpdate(kStoreStepBudgetMs)) {
        mStoreState = -1;
        if (songs != nullptr && songs->MustCheckNewSongPack()) {
            songs->CheckNewSongPack();
        }
    }
}

void InitSongListLoadingMenu::OnTime(int32_t total, int32_t elapsed) {
    if (mStoreState == kStoreMerging) {
        ContinueStoreStep();
    }
    const SongManager* songs = SongManager::Get();
    if (!mSongListReady) {
        // Ready needs both the store work finished and the catalogue built. In a live session, the
        // band state is then told that this device's list is ready.
        if (mStoreState == -1 && songs != nullptr && songs->HasSongListBeenInitialized()) {
            mSongListReady = true;
            if (IsLiveSession()) {
                if (TWNetworkGameState* band = TWNetworkGameState::Get()) {
                    band->OnMenuInitSongListReadyLocal();
                }
            }
        }
    } else if (!mBandLost) {
        TWNetworkGameState* band = IsLiveSession() ? TWNetworkGameState::Get() : nullptr;
        // Outside a live session this condition is false, so the tick after readiness goes
        // straight to the else branch and runs the next command.
        if (IsLiveSession() && (band == nullptr || !band->IsSongListMergedReady())) {
            if (band == nullptr || IsBandLost(*band)) {
                ReportBandLost();
            } else if (total / kMergePollMs != (total - elapsed) / kMergePollMs) {
                const GameCommandHandler* handler = GameCommandHandler::Get();
                if (handler != nullptr && handler->IsCurrentSceneReady()) {
                    band->CheckSongListMerge();
                }
            }
        } else {
            // Leaving time first stops further ticks after the next command starts; the return
            // also skips the store timer below.
            LeaveTime();
            OnMsg(nullptr, kLoadingDoneMsg, 0);
            return;
        }
    }
    // The timer keeps counting even after the store work ends; only the limit check looks at the
    // state.
    mStoreTime += elapsed;
    // Reaching 45,000 ms cancels the request and forces the state to -1, which also stops it from
    // holding back readiness.
    if (mStoreState != -1 && mStoreTime >= kStoreLimitMs) {
        TWMicroTransAPI::Cancel();
        mStoreState = -1;
    }
}

void InitSongListLoadingMenu::ReportBandLost() {
    // mBandLost limits the popup to one and also stops OnTime's waiting branch from running again.
    if (mBandLost) {
        return;
    }
    mBandLost = true;
    PopupBuilder popup;
    popup.text = EntryPoint::GetString(PackageIds::kPopupTexts, kBandLostPopupText);
    popup.selectEnabled = true;
    popup.selectCommand = CommandIds::cmdSelectAndHidePopup;
    popup.commandWhenHidden = CommandIds::cmdBack;
    popup.AddProperty(PopupBuilder::kVolatile);
    popup.Build();
}

void InitSongListLoadingMenu::CancelStoreRequest() {
    // Cancels only a request that is still pending.
    if (mStoreState != -1) {
        TWMicroTransAPI::Cancel();
        mStoreState = -1;
    }
}

void InitSongListLoadingMenu::LeaveTime() {
    if (mRegistered) {
        if (TimeSystem* global = GetGlobalTime()) {
            global->UnRegister(GetView());
        }
        mRegistered = false;
    }
}

void InitSongListLoadingMenu::Unload() {
    // The pending store request is cancelled before the view leaves global time and before the
    // base Unload.
    CancelStoreRequest();
    LeaveTime();
    LoadingMenu::Unload();
}

void InitSongListLoadingMenu::SerializeObjects(TransitionContext context) {
    // Writes only when the screen is being left; other transition contexts do nothing.
    if (context != kLeaving) {
        return;
    }
    if (FileManager* files = FileManager::Get()) {
        files->WriteObject(kSongSaveSegment);
    }
}
