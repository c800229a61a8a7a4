/*
 * Prepares one song for one instrument while the loading screen is shown. Initialize picks the
 * instrument's animation, the tip fonts and a tip or trivia caption. ReceiveFocus starts the song
 * load through SongManager on its first call only, runs one time-budgeted slice, and registers the
 * view in global time. OnTime then runs one more slice per tick until the load reports done.
 * EndLoad checks the result with IsSongPrepared and either sends loading-done to the screen itself
 * or releases the songs and raises the failure popup; Unload during a load cancels it.
 */
#include "menus/road/DownloadSongLoadingMenu.h"

#include "framework/EntryPoint.h"
#include "framework/String.h"
#include "framework/TimeSystem.h"
#include "game/CommandIds.h"
#include "game/PackageEntries.h"
#include "game/View.h"
#include "game/popups/PopupBuilder.h"
#include "graphics/Font.h"
#include "graphics/Text.h"
#include "songs/MidiDecoder.h"
#include "songs/PackageIdsGenerated.h"
#include "songs/Song.h"
#include "songs/SongData.h"
#include "songs/SongManager.h"
#include "songs/TWFacade.h"
#include "songs/TWSession.h"
#include "songs/TWTypes.h"
#include "songs/store/TWMicroTransAPI.h"
#include "songs/texts/TipAndTrivia.h"

namespace {

// Loading animations by instrument: guitar, bass, drums, vocals.
constexpr int32_t kInstrumentCount = 4;

// Returns null when there is no facade or the facade has no current session; callers treat both
// cases the same.
const TWSession* CurrentSession() {
    const TWFacade* facade = TWFacade::Get();
    return facade != nullptr ? facade->GetCurrentSession() : nullptr;
}

} // namespace

DownloadSongLoadingMenu::DownloadSongLoadingMenu(int32_t sceneId, PackageId packageId,
                                                 int32_t command, int32_t songId,
                                                 int32_t instrument)
    : LoadingMenu(sceneId, packageId, command), mSongId(songId), mInstrument(instrument) {}

void DownloadSongLoadingMenu::Initialize() {
    LoadingMenu::Initialize();
    const TWSession* session = CurrentSession();
    // The session's local instrument takes precedence, and the constructor's value is used only
    // when there is no session. A value outside 0 to 3 leaves the screen without a loading
    // animation.
    const int32_t instrument = session != nullptr ? session->GetInstrumentLocal() : mInstrument;
    if (instrument >= 0 && instrument < kInstrumentCount) {
        if (auto* animation =
                PackageEntries::As<TimeSystem>(GetPackage(), kFirstAnimationEntry + instrument)) {
            // Handing the animation to the base class makes LoadingMenu stop and release it in
            // Unload or in its destructor.
            SetLoadingAnimation(animation);
            StartAnim(animation);
        }
    }
    if (Text* tip = GetTipText()) {
        const Font* plain = PackageEntries::As<Font>(PackageIds::kMenuFonts, kTipFont);
        const Font* accent = PackageEntries::As<Font>(PackageIds::kMenuFonts, kTipAccentFont);
        // Both fonts must be present; if either is missing, the tip text keeps its single font.
        if (plain != nullptr && accent != nullptr) {
            // Markup font 1 is the text's plain font.
            const Font* fonts[3] = {plain, plain, accent};
            tip->SetMultipleFonts(fonts, 3);
        }
    }
    // The song is looked up by the session's song id, not mSongId. Without a session or manager,
    // no caption is set here.
    const SongManager* songs = SongManager::Get();
    const Song* song =
        songs != nullptr && session != nullptr ? songs->GetSong(session->GetSongId()) : nullptr;
    if (song != nullptr) {
        // SetTipCaption takes the string: the tip text keeps it, or the string is deleted when the
        // screen has no tip text.
        if (String* tip = TipAndTrivia::GetTipOrTrivia(*song)) {
            SetTipCaption(tip);
        }
    }
}

// Static, so it can be called without a screen. It fails when any of these holds: no manager, the
// song not marked ready for the instrument, no song or MIDI buffer, or a trial decode that does
// not give both a positive duration and an OK status.
bool DownloadSongLoadingMenu::IsSongPrepared(int32_t songId, int32_t instrument) {
    const SongManager* songs = SongManager::Get();
    if (songs == nullptr || !songs->IsSongReady(songId, instrument)) {
        return false;
    }
    const Song* song = songs->GetSong(songId);
    if (song == nullptr || song->GetMidiBuffer() == nullptr) {
        return false;
    }
    // The chart must decode whole for the instrument; a damaged one would fail in the game.
    SongData chart;
    // The trial decode uses only the easy level. The chart is a local and is discarded when the
    // check returns.
    chart.SetupSongData(instrument, TWTypes::kEasy);
    MidiDecoder::Status status = MidiDecoder::kOk;
    const int32_t duration =
        MidiDecoder::BuildTargets(song->GetMidiBuffer(), song->GetMidiBufferSize(), chart, &status);
    // A zero or negative duration counts as a failure even when the status stays kOk.
    return duration > 0 && status == MidiDecoder::kOk;
}

void DownloadSongLoadingMenu::ReceiveFocus() {
    Menu::ReceiveFocus();
    // mPrepared makes the load start only on the first focus; later focus calls only do the base
    // work.
    if (mPrepared) {
        return;
    }
    mPrepared = true;
    if (TWMicroTransAPI::GetProductCount() > 0) {
        TWMicroTransAPI::ClearProductList();
    }
    SongManager* songs = SongManager::Get();
    // A load that cannot begin goes straight to EndLoad, which decides from IsSongPrepared alone.
    // A song already in memory still goes on; anything else reports the failure.
    if (songs == nullptr || !songs->BeginSongLoad(mSongId, mInstrument)) {
        EndLoad();
        return;
    }
    // mLoading is set before the first slice so that Unload cancels the load if the screen is left
    // from here on.
    mLoading = true;
    // The first slice now, as the screen takes focus; the rest a slice a tick.
    if (songs->StepSongLoad(kLoadBudgetMs)) {
        EndLoad();
        return;
    }
    // Registering only when not already registered keeps a single entry in global time; OnTime
    // unregisters it when the load ends.
    if (View* view = GetView(); view != nullptr && !view->IsRegisteredInGlobalTime()) {
        view->RegisterInGlobalTime();
    }
}

// Runs one kLoadBudgetMs slice per tick. A missing manager is treated as a finished load so the
// screen does not wait forever; EndLoad then fails because IsSongPrepared also needs the manager.
void DownloadSongLoadingMenu::OnTime(int32_t, int32_t) {
    if (!mLoading) {
        return;
    }
    SongManager* songs = SongManager::Get();
    if (songs != nullptr && !songs->StepSongLoad(kLoadBudgetMs)) {
        return;
    }
    // The view leaves global time before EndLoad, so no further tick reaches a load that has
    // ended.
    if (View* view = GetView()) {
        view->UnRegisterInGlobalTime();
    }
    EndLoad();
}

void DownloadSongLoadingMenu::EndLoad() {
    // Cleared first so that a later Unload does not cancel a load that has already ended.
    mLoading = false;
    if (!IsSongPrepared(mSongId, mInstrument)) {
        if (SongManager* songs = SongManager::Get()) {
            // On failure every song is released, not only this one, before the popup is shown.
            songs->ReleaseAllSongs();
        }
        ReportFailure();
        return;
    }
    // LoadingMenu::OnMsg turns this message into the command given at construction.
    OnMsg(nullptr, kLoadingDoneMsg, 0);
}

// The cancel must come before the base Unload, which removes pending popups and releases the
// animation.
void DownloadSongLoadingMenu::Unload() {
    if (mLoading) {
        // Left before the song loaded: nothing of it is kept.
        mLoading = false;
        if (SongManager* songs = SongManager::Get()) {
            songs->CancelSongLoad();
        }
    }
    LoadingMenu::Unload();
}

// mFailed stays set for HasFailed. A circuit session returns to the event list on dismissal; any
// other session, or no session, returns to the song list.
void DownloadSongLoadingMenu::ReportFailure() {
    mFailed = true;
    const TWSession* session = CurrentSession();
    PopupBuilder popup;
    popup.text = EntryPoint::GetString(PackageIds::kPopupTexts, kSongNotLoadedText);
    popup.selectEnabled = true;
    popup.selectCommand = CommandIds::cmdSelectAndHidePopup;
    popup.commandWhenHidden = session != nullptr && session->IsCircuitSession()
                                  ? CommandIds::cmdPopAllAndPushToLaunchEventListMenu
                                  : CommandIds::cmdPopAllAndPushToLaunchSongListMenu;
    popup.Build();
}
