/*
 * Maps a request kind to a newly allocated reply handler; each call returns a new object, and
 * every kind the switch does not name, including any value outside the enumeration, gets the
 * default handler.
 */
#include "online/DRXHandlerFactory.h"

#include "online/DRXDefaultHandler.h"
#include "online/DRXHandlers.h"
#include "online/DRXRequest.h"

IDRXHandler* DRXHandlerFactory::Create(int32_t request) {
    switch (request) {
    case DRXRequest::kLoginFacebook:
        return new DRXLoginHandler();
    case DRXRequest::kRegisterFacebook:
        return new DRXRegistrationHandler();
    case DRXRequest::kLookupFriends:
        return new DRXLookupFriendsHandler();
    // The confirmation handlers differ only in the method name and success command they are built
    // with.
    case DRXRequest::kPostOpenScoreSocial:
        return new OJScorePostedHandler();
    case DRXRequest::kValidateName:
        return new ValidateInviteeHandler();
    case DRXRequest::kCreatePartySocial:
        return new PartyCreationHandler();
    case DRXRequest::kSelectInstrument:
        return new InstrumentSelectHandler();
    case DRXRequest::kPostPartyScore:
        return new InviteSubmitTrackHandler();
    case DRXRequest::kGetMessagesSocial:
        return new AvailableMsgHandler();
    case DRXRequest::kDeleteMsg:
        return new DeleteMsgHandler();
    // The clear-all request is confirmed under the method name "deleteMsg", which
    // ClearInboxHandler expects.
    case DRXRequest::kDeleteAllMsg:
        return new ClearInboxHandler();
    case DRXRequest::kInviteReply:
        return new InviteReplyHandler();
    case DRXRequest::kPostSongScore:
        return new LBScorePostedHandler();
    case DRXRequest::kGetSocialSongRanking:
        return new LBGetSongHandler();
    case DRXRequest::kGetFriendsSocialSongRanking:
        return new LBFriendsGetSongHandler();
    case DRXRequest::kGetSocialFansRanking:
        return new LBGetUserHandler();
    case DRXRequest::kGetFriendsSocialFansRanking:
        return new LBFriendsGetUserHandler();
    case DRXRequest::kFilterNames:
        return new LBFilterUsernamesHandler();
    case DRXRequest::kMarkReadMessagesSocial:
        return new MarkReadMessagesHandler();
    // Both device-report kinds are read the same way, so they share one handler.
    case DRXRequest::kMtxUpdate:
    case DRXRequest::kMtxUpdate2:
        return new DRXMTXUpdateHandler();
    default:
        return new DRXDefaultHandler();
    }
}
