#pragma once

#include <cstdint>

class IDRXHandler;

// Makes the reply handler of a request kind (DRXRequest::Request); the caller owns it.
//   0 DRXLoginHandler, 1 DRXRegistrationHandler, 2 DRXLookupFriendsHandler,
//   3 OJScorePostedHandler, 4 ValidateInviteeHandler, 5 PartyCreationHandler,
//   6 InstrumentSelectHandler, 7 InviteSubmitTrackHandler, 10 AvailableMsgHandler,
//   11 DeleteMsgHandler, 12 ClearInboxHandler, 13 InviteReplyHandler,
//   14 LBScorePostedHandler, 15 LBGetSongHandler, 16 LBFriendsGetSongHandler,
//   17 LBGetUserHandler, 18 LBFriendsGetUserHandler, 19 LBFilterUsernamesHandler,
//   20 MarkReadMessagesHandler, 21 and 22 DRXMTXUpdateHandler;
// any other kind a DRXDefaultHandler (every reply 168).
class DRXHandlerFactory {
public:
    static IDRXHandler* Create(int32_t request);
};
