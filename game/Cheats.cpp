/*
 * Gives the developer cheats their effects. The language, circuit and tip-viewer cheats act once
 * on Activate and hand a command to GameCommandHandler. AutoPlayCheat walks the chart's gems with
 * mCursor, handling one gem per MonitorAutoplay call and posting key events. NewCheat picks the
 * class for an id.
 */
#include "game/Cheats.h"

#include <iterator>

#include "framework/EventQueue.h"
#include "framework/Lang.h"
#include "game/CommandIds.h"
#include "game/GameCommandHandler.h"
#include "game/Rewards.h"
#include "game/Settings.h"
#include "songs/CircuitCity.h"
#include "songs/CircuitContext.h"
#include "songs/CircuitEvent.h"
#include "songs/Event.h"
#include "songs/SongData.h"
#include "songs/SongManager.h"
#include "songs/TWFacade.h"

namespace {

// The order is the parameter typed after the language cheat's code: digit 2 picks Spanish.
constexpr VnLang::Type kLanguages[] = {VnLang::kGerman, VnLang::kEnglish, VnLang::kSpanish,
                                       VnLang::kFrench, VnLang::kItalian};

void Execute(int32_t command) {
    if (GameCommandHandler* handler = GameCommandHandler::Get()) {
        handler->Execute(command);
    }
}

} // namespace

// Unlike the other cheats here, it does not call Cheat::Activate.
void LanguageCheat::Activate(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(std::size(kLanguages))) {
        return;
    }
    if (Settings* settings = Settings::Get()) {
        settings->SetApplicationLanguage(kLanguages[index]);
    }
    Execute(CommandIds::cmdReloadCurrentScene);
}

// Example: gems at 1000 ms on lanes 0 and 2 take two calls once songTimeMs passes 1000. They press
// keys 4 then 9 with no release between, as their start times are equal; a gem at 1500 first
// releases both.
void AutoPlayCheat::MonitorAutoplay(int32_t sceneId, int32_t songTimeMs, const SongData& data) {
    static constexpr int32_t kLaneKeys[4] = {4, 8, 9, 10};
    static constexpr int32_t kVocalKeys[4] = {9, 12, 15, 18};
    const TWArray<GemEvent>& gems = data.GetGemsArray();
    if (mCursor < 0 || mCursor >= gems.GetCount()) {
        return;
    }
    const GemEvent* gem = gems[mCursor];
    if (gem == nullptr) {
        ++mCursor;
        return;
    }
    if (gem->GetStartTime() >= songTimeMs) {
        return;
    }
    if (gem->GetStartTime() > mLastPressedTime) {
        for (int32_t lane = 0; lane < 4; ++lane) {
            if (mLanePressed[lane]) {
                const int32_t key = sceneId == kVocalsSceneId ? kVocalKeys[lane] : kLaneKeys[lane];
                AddEvent(kEventKey, key, 1);
                mLanePressed[lane] = false;
            }
        }
    }
    const int32_t lane =
        sceneId == kVocalsSceneId ? gem->GetValue() - kFirstVocalTrack : gem->GetValue();
    // The cursor moves before the lane check, so a gem of another lane is passed over for good.
    ++mCursor;
    if (lane < 0 || lane >= 4) {
        return;
    }
    const int32_t key = sceneId == kVocalsSceneId ? kVocalKeys[lane] : kLaneKeys[lane];
    if (AddEvent(kEventKey, key, 0) != 0) {
        mLanePressed[lane] = true;
    }
    // Updated even when the queue refused the key-down.
    mLastPressedTime = gem->GetStartTime();
}

void CompleteCircuitCheat::Activate(int32_t parameter) {
    Cheat::Activate(parameter);
    if (TWFacade* facade = TWFacade::Get()) {
        CircuitContext& tour = facade->GetCircuitContext();
        SongManager* songs = SongManager::Get();
        for (int32_t c = 0; c < tour.GetCityCount(); ++c) {
            const CircuitCity* city = tour.GetCity(c);
            for (int32_t e = 0; city != nullptr && e < city->GetEventCount(); ++e) {
                CircuitEvent* event = city->GetEventAt(e);
                // CompleteWithFiveStars answers the song id a gig drew, or -1 for none; each drawn
                // song is unlocked.
                const TWTypes::SongId drawn =
                    event != nullptr ? event->CompleteWithFiveStars() : -1;
                if (drawn >= 0 && songs != nullptr) {
                    songs->SetLocked(drawn, false);
                }
            }
        }
    }
    if (Rewards* rewards = Rewards::Get()) {
        // Every progression index from 0 to kProgressionCount - 1 is marked obtained.
        for (int32_t r = 0; r < TWTypes::kProgressionCount; ++r) {
            rewards->SetProgressionRewardObtained(r);
        }
    }
    Execute(CommandIds::cmdPopAllAndGotoMainMenu);
}

void TipViewerCheat::Activate(int32_t parameter) {
    Cheat::Activate(parameter);
    Execute(CommandIds::cmdGoToTipViewer);
}

// The caller owns the returned cheat.
Cheat* NewCheat(int32_t id) {
    switch (id) {
    case Cheat::kLanguage:
        return new LanguageCheat();
    case Cheat::kAutoPlay:
        return new AutoPlayCheat();
    case Cheat::kUnlockAllSongs:
        return new UnlockAllSongsCheat();
    case Cheat::kCompleteCircuit:
        return new CompleteCircuitCheat();
    case Cheat::kTipViewer:
        return new TipViewerCheat();
    default:
        return new Cheat();
    }
}
