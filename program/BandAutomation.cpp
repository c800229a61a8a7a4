/*
 * Drives the program through the band menus on the main thread's ticks and prints what it sees on
 * standard output. OnTime first hooks this object to the scene transition controller as its
 * observer. Each tick it then reports the screen standing shown, a newly raised popup and, during
 * play, the song time. Only once the current scene is ready does it act: from the main menu to the
 * band menu, then to the host's lobby or the band list, and for a joiner a tap on the first band.
 * OnStateChange reports screens, and the results' texts, as they take input.
 */
#include "program/BandAutomation.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/Device.h"
#include "framework/String.h"
#include "game/BaseScene.h"
#include "game/CommandIds.h"
#include "game/GameAppImpl.h"
#include "game/GameCommandHandler.h"
#include "game/SceneStack.h"
#include "game/SceneTransitionController.h"
#include "game/TWNetworkGameState.h"
#include "game/popups/PopupManager.h"
#include "gameplay/GameScene.h"
#include "graphics/Text.h"
#include "menus/results/MultiplayerLiveResultsScreen.h"

namespace {

constexpr int32_t kMainMenuScene = 16;
constexpr int32_t kBandMenuScene = 17;
constexpr int32_t kGameListScene = 18;
// Sent to the band list as a tap on its first row would be.
constexpr int32_t kFirstBandCommand = CommandIds::cmdFirstSongCommand;
// Least gap between two choices of a band while no link forms, measured by the deltas summed in
// mSinceChoice.
constexpr int32_t kRetryMs = 2000;

// A text as UTF-8 on one line (its line breaks as spaces); empty for none.
std::string OneLine(const String* text) {
    std::string line;
    if (text == nullptr || text->GetData() == nullptr) {
        return line;
    }
    // Any zero byte left in the buffer is skipped below, so padding or a terminator never reaches
    // the line.
    std::vector<signed char> bytes(
        static_cast<size_t>(String::GetUtf8EncodedDataSize(text->GetData())));
    String::ConvertCharToUtf8(text->GetData(), bytes.data());
    for (const signed char byte : bytes) {
        if (byte != 0) {
            // Each break byte maps on its own, so "a\r\nb" becomes "a  b" with two spaces.
            line.push_back(byte == '\n' || byte == '\r' ? ' ' : static_cast<char>(byte));
        }
    }
    return line;
}

// What a text component shows, on one line; empty when it is hidden or missing.
std::string Shown(const Text* text) {
    return text != nullptr && text->IsVisible() ? OneLine(text->GetDisplayedCaption())
                                                : std::string();
}

} // namespace

// Exact, case-sensitive match: "Host" or a null text gives kNone like any unknown word.
BandAutomation::Role BandAutomation::RoleOf(const char* text) {
    if (text != nullptr && std::strcmp(text, "host") == 0) {
        return kHost;
    }
    if (text != nullptr && std::strcmp(text, "join") == 0) {
        return kJoin;
    }
    if (text != nullptr && std::strcmp(text, "look") == 0) {
        return kLook;
    }
    return kNone;
}

void BandAutomation::OnTime(int32_t, int32_t delta) {
    GameCommandHandler* commands = GameCommandHandler::Get();
    const GameAppImpl* game = GameAppImpl::Get();
    if (mRole == kNone || commands == nullptr || game == nullptr) {
        return;
    }
    // The controller may be absent on early ticks; it is taken on the first tick it exists and is
    // never swapped afterwards.
    if (mTransitions == nullptr && game->GetSceneTransitionController() != nullptr) {
        mTransitions = game->GetSceneTransitionController();
        mTransitions->SetObserver(this);
    }
    // Reports come before the ready check, so screens and popups that appear mid-transition are
    // still reported.
    ReportShownScene(mTransitions);
    ReportPopup();
    // Nothing below acts on a scene that is still changing.
    if (!commands->IsCurrentSceneReady()) {
        return;
    }
    const int32_t scene = commands->GetCurrentSceneId();
    BaseScene* top = game->GetSceneStack() != nullptr ? game->GetSceneStack()->GetTop() : nullptr;
    ReportSongTime(dynamic_cast<const GameScene*>(top));
    // With --report-screens the object never acts and never reports the band list.
    if (mRole == kReportOnly) {
        return;
    }
    if (scene == kGameListScene) {
        ReportBandsListed();
    } else {
        mListedIds.clear(); // listed again when the list comes back
    }
    const PopupManager* popups = PopupManager::Get();
    // An active or pending popup blocks every action, so no command reaches a screen under a
    // popup.
    if (popups != nullptr && (popups->HasActivePopup() || popups->IsPopupPending())) {
        return;
    }
    // mEntered lets the main menu step happen once; a later return to the main menu stays there.
    if (scene == kMainMenuScene && !mEntered) {
        mEntered = true;
        commands->Execute(CommandIds::cmdGotoMenuMultiplayerLive);
        return;
    }
    // No flag guards this: the command goes out on every ready tick with the band menu on top and
    // no popup.
    if (scene == kBandMenuScene && top != nullptr) {
        top->OnCommand(mRole == kHost ? CommandIds::cmdGotoMenuMultiplayerLiveLobbyServer
                                      : CommandIds::cmdGotoMenuMultiplayerLiveGameList);
        return;
    }
    // Counted only on ticks that reach this point, so time behind a popup or on the menus does not
    // count toward the retry.
    mSinceChoice += delta;
    const TWNetworkGameState* band = TWNetworkGameState::Get();
    // After a choice a joiner waits kRetryMs: with 16 ms deltas, the tap repeats after 125 ticks
    // if no link has formed.
    if (mRole != kJoin || scene != kGameListScene || top == nullptr || band == nullptr ||
        band->GetPeerCandidateCount() == 0 || band->GetConnectionCount() > 0 ||
        (mChosen && mSinceChoice < kRetryMs)) {
        return;
    }
    mChosen = true;
    mSinceChoice = 0;
    top->OnCommand(kFirstBandCommand);
}

// Compares the ids listed now with those of the last call and prints the device name of each new
// one. The count is printed only when it changes; it starts at -1, so the first visit prints it
// even when it is 0.
void BandAutomation::ReportBandsListed() {
    const TWNetworkGameState* band = TWNetworkGameState::Get();
    const int32_t count = band != nullptr ? band->GetPeerCandidateCount() : 0;
    int32_t listed = 0;
    std::vector<String> ids(static_cast<size_t>(std::max(count, 0)));
    if (count > 0) {
        // As the list counts them: each name once.
        listed = band->GetPeerCandidateIds(ids.data(), count);
    }
    // Trims to the number GetPeerCandidateIds reports as written; a negative return leaves the
    // vector empty.
    ids.resize(static_cast<size_t>(std::max(listed, 0)));
    for (const String& id : ids) {
        if (std::find(mListedIds.begin(), mListedIds.end(), id) == mListedIds.end()) {
            const String name = band->GetPeerCandidateDeviceName(id);
            std::printf("%slisted %s\n", Prefix(), OneLine(&name).c_str());
            std::fflush(stdout);
        }
    }
    mListedIds = std::move(ids);
    if (listed != mBandsListed) {
        mBandsListed = listed;
        std::printf("%sbands %d\n", Prefix(), listed);
        std::fflush(stdout);
    }
}

// Only a screen reaching kActive with nothing queued behind it is reported; a screen about to be
// replaced is not.
void BandAutomation::OnStateChange(BaseScene* scene, int32_t, int32_t to) {
    // Reported as the screen takes input, not at the next tick: a touch the screen takes at
    // once (one held while it opened) may take it away before then.
    if (to == SceneTransitionController::kActive && mTransitions != nullptr &&
        mTransitions->GetQueuedScene() == nullptr && mRole != kNone) {
        // The results' texts come first: a driver that sees the screen has them.
        if (const auto* results = dynamic_cast<const MultiplayerLiveResultsScreen*>(scene)) {
            ReportBandResults(*results);
        }
        std::printf("%sscene %d\n", Prefix(), scene->GetSceneId());
        std::fflush(stdout);
    }
}

// The completion line wins when it is visible; otherwise the score line is used, which is empty
// when that is hidden too.
void BandAutomation::ReportBandResults(const MultiplayerLiveResultsScreen& results) const {
    std::string line = Shown(results.GetCompletionLine());
    if (line.empty()) {
        line = Shown(results.GetBandScoreLine());
    }
    std::printf("%sresults %s: %s\n", Prefix(), Shown(results.GetResultTitle()).c_str(),
                line.c_str());
}

void BandAutomation::ReportShownScene(const SceneTransitionController* transitions) {
    const BaseScene* incoming = transitions != nullptr ? transitions->GetIncomingScene() : nullptr;
    // With no incoming scene, or zero opening ticks, the record is cleared, so the next opening
    // prints again even for the same scene object.
    if (incoming == nullptr || transitions->GetOpeningTicks() == 0) {
        mShownScene = nullptr;
        return;
    }
    if (incoming != mShownScene) {
        mShownScene = incoming;
        std::printf("%sshown %d\n", Prefix(), incoming->GetSceneId());
        std::fflush(stdout);
    }
}

void BandAutomation::ReportPopup() {
    const PopupManager* popups = PopupManager::Get();
    const Popup* active = popups != nullptr ? popups->GetActivePopup() : nullptr;
    // Prints only when the active pointer changes. A popup closing resets the record silently, so
    // a later popup prints even at the same address.
    if (active == mReportedPopup) {
        return;
    }
    mReportedPopup = active;
    if (active == nullptr) {
        return;
    }
    std::printf("%spopup %s\n", Prefix(), OneLine(active->GetMessage()).c_str());
    std::fflush(stdout);
}

void BandAutomation::ReportSongTime(const GameScene* game) const {
    if (game != nullptr && game->GetGameState() == GameScene::kPlaying) {
        // The moment of the scene's frame on the monotonic clock (this may run before or after
        // the scene in the frame), so that the song time can be set against the sound the
        // audio device writes.
        const long long us = std::chrono::duration_cast<std::chrono::microseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count() -
                             1000LL * (GetTimeMs() - game->GetLastTickTime());
        std::printf("%ssong time %d at %lld\n", Prefix(), game->GetSongTime(), us);
        std::fflush(stdout);
    }
}
