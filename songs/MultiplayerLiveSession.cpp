/*
 * Answers the session queries of a live band game by reading BandState for who is in each slot and
 * what they play, and by looping over the four per-slot scores it keeps to apply the band rules.
 * Setting a song goes through BandState too, and clearing empties the scores before the band's
 * game data.
 */
#include "songs/MultiplayerLiveSession.h"

#include "songs/BandState.h"
#include "songs/SessionCommands.h"

namespace {

// Read-only access for the const queries; SetSongId and ClearScore use the mutable pointer from
// BandState::Get() directly.
const BandState& Band() {
    return *BandState::Get();
}

} // namespace

void MultiplayerLiveSession::SetSongId(TWTypes::SongId songId) {
    TWSession::SetSongId(songId);
    // The base session records the song on every device, but only the leader's device hands the
    // choice to the band state.
    if (BandState::Get()->IsLocalPlayerLeader()) {
        BandState::Get()->OnMenuSongListReadyLocal(songId);
    }
}

int32_t MultiplayerLiveSession::GetInstrumentLocal() const {
    return Band().GetInstrumentLocal();
}

int32_t MultiplayerLiveSession::GetInstrument(TWTypes::Player player) const {
    return Band().GetInstrument(player);
}

int32_t MultiplayerLiveSession::GetDifficultyLocal() const {
    return Band().GetDifficultyLocal();
}

int32_t MultiplayerLiveSession::GetDifficulty(TWTypes::Player player) const {
    return Band().GetDifficulty(player);
}

int32_t MultiplayerLiveSession::GetDifficulty(TWTypes::Instruments instrument) const {
    return Band().GetDifficultyOfInstrument(instrument);
}

TWScore* MultiplayerLiveSession::GetScore(TWTypes::Player player) const {
    // A slot outside the valid range gives null instead of indexing past the four scores.
    return TWTypes::IsValidPlayer(player) ? &mScores[player] : nullptr;
}

TWScore* MultiplayerLiveSession::GetScore() const {
    // When this device has no valid slot, the player check in GetScore(player) turns it into null.
    return GetScore(Band().GetPlayerIdLocal());
}

int32_t MultiplayerLiveSession::GetPlayerCount() const {
    return Band().GetPlayerCount();
}

int32_t MultiplayerLiveSession::GetBandCompletePercent() const {
    int32_t percent = 0;
    for (TWTypes::Player p = 0; p < TWTypes::kPlayerCount; ++p) {
        const int32_t played = mScores[p].GetSongDurationCompletePercent();
        // Points of -1 mark an unfilled score, and a completion above 100 is skipped; for example,
        // filled scores at 40 and 120 plus an unfilled one at 70 give 40.
        if (Band().Exists(p) && mScores[p].GetPoints() != -1 && played > percent && played <= 100) {
            percent = played;
        }
    }
    return percent;
}

int32_t MultiplayerLiveSession::GetPlayer(int32_t instrument) const {
    return Band().GetPlayerIdOfInstrument(instrument);
}

bool MultiplayerLiveSession::IsSuccess() const {
    for (TWTypes::Player p = 0; p < TWTypes::kPlayerCount; ++p) {
        // One passed score from any occupied slot is enough for the whole band.
        if (Band().Exists(p) && mScores[p].IsSongSucceeded()) {
            return true;
        }
    }
    return false;
}

bool MultiplayerLiveSession::IsGameplayOver() const {
    for (TWTypes::Player p = 0; p < TWTypes::kPlayerCount; ++p) {
        // A connected slot whose score is still unfilled keeps the game going; slots that are not
        // connected are not waited for.
        if (Band().IsConnected(p) && mScores[p].GetPoints() == -1) {
            return false;
        }
    }
    return true;
}

int32_t MultiplayerLiveSession::GetAvailableInstruments() const {
    // Starts from every instrument and clears the bit of each valid instrument another slot plays,
    // so this device's own instrument stays available.
    int32_t mask = AvailableInstrument::kAll;
    const int32_t local = Band().GetPlayerIdLocal();
    for (TWTypes::Player p = 0; p < TWTypes::kPlayerCount; ++p) {
        const int32_t instrument = Band().GetInstrument(p);
        if (p != local && TWTypes::IsValidInstrument(instrument)) {
            mask &= ~AvailableInstrument::GetBit(instrument);
        }
    }
    return mask;
}

int32_t MultiplayerLiveSession::GetResultScreenCommand() const {
    return SessionCommands::kGotoMultiplayerLiveResultScreen;
}

void MultiplayerLiveSession::ClearScore() {
    // The scores are emptied first, then the band's per-song data.
    for (TWScore& score : mScores) {
        score.Reset();
    }
    BandState::Get()->ClearGameData();
}
