/*
 * Gives the open jam's two command ids: the multiplayer results screen and the request that
 * submits the played track.
 */
#include "songs/OpenJamSession.h"

#include "songs/SessionCommands.h"

int32_t OpenJamSession::GetResultScreenCommand() const {
    return SessionCommands::kGotoMultiPlayersResultScreen;
}

int32_t OpenJamSession::GetSubmitTrackSelectionCommand() const {
    return SessionCommands::kNetworkRequestSubmitOpenJamTrack;
}
