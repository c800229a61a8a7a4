#include "menus/store/DownloadingPackMenu.h"

#include "framework/Device.h"
#include "framework/String.h"
#include "framework/TimeSystem.h"
#include "framework/VnMath.h"
#include "game/CommandIds.h"
#include "game/PackageEntries.h"
#include "game/TarnwickEventsTracker.h"
#include "game/Utilities.h"
#include "game/View.h"
#include "game/popups/PopupBuilder.h"
#include "graphics/Text.h"
#include "graphics/Viewport.h"
#include "menus/store/PackageText.h"
#include "songs/PackageIdsGenerated.h"
#include "songs/SongManager.h"
#include "songs/SongPack.h"
#include "songs/store/TWMicroTransAPI.h"

namespace {

using C = CommandIds;

constexpr PackageId kPackage = static_cast<PackageId>(LoadingMenu::kLoadingPackage);
constexpr int32_t kCaptionEntry = 4;
constexpr int32_t kFrameEntry = 5;
constexpr int32_t kBarEntry = 6;
constexpr int32_t kTipString = 8;
constexpr int32_t kCaptionString = 9;
constexpr int32_t kFailedString = 10;
constexpr int32_t kSucceededString = 11;
constexpr int32_t kFirstAnimation = 12;
constexpr int32_t kLeftOutString = 16;
// The pack was not installed: its songs would replace songs already on the device; its files
// are damaged; some of each.
constexpr int32_t kSongsTakenString = 17;
constexpr int32_t kDamagedString = 18;
constexpr int32_t kTakenOrDamagedString = 19;
constexpr int32_t kFrameGap = 5;
constexpr int32_t kSellIdKey = 2;

String* CopyOf(const String* text) {
    return text != nullptr ? new String(*text) : new String();
}

} // namespace

DownloadingPackMenu::DownloadingPackMenu() : LoadingMenu(kSceneId, kPackage, C::cmdBack) {}

int32_t DownloadingPackMenu::PackSellId() const {
    const SongManager* songs = SongManager::Get();
    const SongPack* pack = songs != nullptr ? songs->GetSongPack(mPack) : nullptr;
    return pack != nullptr ? pack->GetSellId() : -1;
}

int32_t DownloadingPackMenu::OnMsg(Component* sender, int32_t id, int32_t param) {
    if (id != kContentServerMsg) {
        return LoadingMenu::OnMsg(sender, id, param);
    }
    switch (TWMicroTransAPI::TranslateMTEvent(param)) {
    case TWMicroTransAPI::kRequestUnderWay:
        mState = kRunning;
        RegisterForTicks();
        break;
    case TWMicroTransAPI::kRequestCompleted:
        OnCompleted();
        RegisterForTicks();
        break;
    case TWMicroTransAPI::kRequestFailed:
        if (TWMicroTransAPI::GetErrorCode() == TWMicroTransAPI::kPackCannotInstall) {
            // The archive cannot be installed (the client said why on standard error):
            // another download brings the same.
            mArchiveRefused = true;
            mState = kFailed;
            RegisterForTicks();
        } else if (TWMicroTransAPI::GetErrorCode() == TWMicroTransAPI::kPackRefused) {
            // The catalogue refused what the pack holds: another download brings the same.
            const SongManager* songs = SongManager::Get();
            mRefusal = songs != nullptr ? static_cast<int32_t>(songs->GetPackRefusal()) : 0;
            mState = kFailed;
            RegisterForTicks();
        } else if (mRetries < kMaxRetries || TWMicroTransAPI::HasDownloadAdvanced()) {
            if (View* view = GetView()) {
                view->UnRegisterInGlobalTime();
            }
            // An attempt that took the download on (a slow link that keeps bringing bytes)
            // is no failure to count: the next one resumes from where it ended.
            if (!TWMicroTransAPI::HasDownloadAdvanced()) {
                ++mRetries;
            }
            mState = kRequested;
            TWMicroTransAPI::DownloadPack(PackSellId());
        } else {
            mState = kFailed;
            RegisterForTicks();
        }
        break;
    default:
        break;
    }
    return 1;
}

void DownloadingPackMenu::RegisterForTicks() {
    View* view = GetView();
    if (view != nullptr && !view->IsRegisteredInGlobalTime()) {
        view->RegisterInGlobalTime();
    }
}

void DownloadingPackMenu::OnCompleted() {
    SongManager* songs = SongManager::Get();
    // The pack is installed only when the catalogue takes it, over the ticks that follow; a
    // refused install is a failure and the pack keeps its type.
    if (songs == nullptr || !songs->BeginSongPackInstall(mPack)) {
        mRefusal = songs != nullptr ? static_cast<int32_t>(songs->GetPackRefusal()) : 0;
        mState = kFailed;
        return;
    }
    mState = kInstalling;
}

void DownloadingPackMenu::StepInstall() {
    SongManager* songs = SongManager::Get();
    bool installed = false;
    int32_t leftOut = 0;
    if (songs != nullptr && !songs->StepSongPackInstall(kInstallBudgetMs, installed, &leftOut)) {
        return;
    }
    if (!installed) {
        mRefusal = songs != nullptr ? static_cast<int32_t>(songs->GetPackRefusal()) : 0;
        mState = kFailed;
        return;
    }
    mState = kCompleted;
    mLeftOut = leftOut;
    if (TarnwickEventsTracker* tracker = TarnwickEventsTracker::Get()) {
        tracker->LogEvent(kPackDownloadEvent, kSellIdKey, String(static_cast<int>(PackSellId())),
                          -1, String());
    }
}

void DownloadingPackMenu::OnTime(int32_t, int32_t) {
    if (mState == kInstalling) {
        StepInstall();
        return;
    }
    if (mState == kRunning) {
        if (mProgressBar != nullptr) {
            const int32_t percent = TWMicroTransAPI::GetTransCompletionPct();
            const int32_t width = percent < 0 ? 0 : percent * kBarFullWidth / 100;
            mProgressBar->SetSize(static_cast<int16_t>(width), kBarHeight);
        }
        return;
    }
    if ((mState != kCompleted && mState != kFailed) || mEnded) {
        return;
    }
    mEnded = true;
    const bool succeeded = mState == kCompleted;
    if (View* view = GetView()) {
        view->UnRegisterInGlobalTime();
    }
    OnMsg(GetView(), kLoadingDoneMsg, 0);
    PopupBuilder builder;
    // A pack installed without some of its songs (they would have replaced songs already on
    // the device, or their files were damaged) says so; a pack refused for what it holds
    // says why.
    using Refusal = SongManager::PackRefusal;
    int32_t string = mLeftOut > 0 ? kLeftOutString : kSucceededString;
    if (!succeeded) {
        switch (static_cast<Refusal>(mRefusal)) {
        case Refusal::kSongsTaken:
            string = kSongsTakenString;
            break;
        case Refusal::kDamaged:
            string = kDamagedString;
            break;
        case Refusal::kTakenOrDamaged:
            string = kTakenOrDamagedString;
            break;
        default:
            string = kFailedString;
            break;
        }
    }
    const String* text = !succeeded && mArchiveRefused
                             ? PackageText(PackageIds::kPopupTexts, kCannotInstallText)
                             : PackageText(kPackage, string);
    builder.text = text;
    builder.type = succeeded ? 0 : 1;
    builder.selectCommand = C::cmdSelectAndHidePopup;
    builder.selectEnabled = true;
    builder.soundEnabled = true;
    builder.Build();
}

void DownloadingPackMenu::GetEntryPoints() {
    LoadingMenu::GetEntryPoints();
    mCaption = PackageEntries::As<Text>(kPackage, kCaptionEntry);
    mProgressFrame = PackageEntries::As<Viewport>(kPackage, kFrameEntry);
    mProgressBar = PackageEntries::As<Viewport>(kPackage, kBarEntry);
}

void DownloadingPackMenu::Initialize() {
    LoadingMenu::Initialize();
    if (auto* animation =
            PackageEntries::As<TimeSystem>(kPackage, kFirstAnimation + VnMath::Random(0, 3))) {
        Utilities::StartAnimationTimeSystem(*animation, 0);
        SetLoadingAnimation(animation);
    }
    SetTipCaption(CopyOf(PackageText(kPackage, kTipString)));
    if (mCaption != nullptr) {
        mCaption->SetCaption(CopyOf(PackageText(kPackage, kCaptionString)), false);
    }
    if (mProgressFrame != nullptr) {
        const Text* tip = GetTipText();
        const int32_t y = tip != nullptr ? tip->GetAbsoluteTop() + tip->GetHeight() + kFrameGap
                                         : mProgressFrame->GetTop();
        mProgressFrame->SetTopLeft(mProgressFrame->GetLeft(), static_cast<int16_t>(y));
        mProgressFrame->SetVisible(true);
    }
    if (mProgressBar != nullptr) {
        mProgressBar->SetSize(0, kBarHeight);
    }
    mState = kRequested;
    mEnded = false;
    mLeftOut = 0;
    mRefusal = 0;
    mArchiveRefused = false;
    SongManager* songs = SongManager::Get();
    mPack = songs != nullptr ? songs->GetDownloadSongPackId() : -1;
    if (SongPack* pack = songs != nullptr ? songs->GetSongPack(mPack) : nullptr) {
        if (!pack->HasStartedDownload()) {
            pack->DeleteZipFile();
            pack->OnStartingDownload();
        }
    }
    TWMicroTransAPI::SetEventListener(GetView());
    TWMicroTransAPI::DownloadPack(PackSellId());
    VnDeviceImplementor::EnableIdleTimer(false);
    SoftkeyClearSetCommand(C::cmdBack);
    SoftkeyClearSetEnabled(true);
}

void DownloadingPackMenu::Unload() {
    TWMicroTransAPI::Cancel();
    if (mState == kInstalling) {
        // Left before its songs were all judged: the pack is not installed, as when the
        // screen is left before its files are in place (the next start clears what moved in).
        if (SongManager* songs = SongManager::Get()) {
            songs->CancelSongPackInstall();
        }
        mState = kFailed;
    }
    VnDeviceImplementor::EnableIdleTimer(true);
    if (View* view = GetView()) {
        view->UnRegisterInGlobalTime();
    }
    mCaption = nullptr;
    mProgressFrame = nullptr;
    mProgressBar = nullptr;
    LoadingMenu::Unload();
}
