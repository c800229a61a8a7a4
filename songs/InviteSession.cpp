/*
 * Answers the invitation's track submission with the network invite-submit command.
 */
#include "songs/InviteSession.h"

#include "songs/SessionCommands.h"

int32_t InviteSession::GetSubmitTrackSelectionCommand() const {
    return SessionCommands::kNetworkRequestInviteSubmitTrack;
}
