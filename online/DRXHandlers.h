#pragma once

#include <cstdint>

#include "online/BaseDRXHandler.h"

// The reply handlers of the game-server requests, one per request kind (DRXHandlerFactory
// makes them). Each reads its reply, writes what it learns into the game's records (the
// online profile, the inbox, the leaderboard store, the current session, the social-network
// manager's friends) and answers one command id for the network result controller; none
// shows anything. Every handler answers 168 for an "ERROR" reply and, unless it recovers,
// for an "ERROR_EXT" one (see BaseDRXHandler); a reply it cannot read is OnParsingError
// (168) unless said otherwise.
//
// Replies are outside bytes: a list is read only as far as the reply holds values (a count
// beyond them makes the list short, and so unreadable), a reply that breaks off leaves the
// records as far as the handler had written them, and no count makes a handler loop beyond
// the reply's length.

// Accepts a "VOID" reply naming the expected method exactly: the success command, else 168.
class DRXConfirmationHandler : public BaseDRXHandler {
public:
    DRXConfirmationHandler(const char16_t* method, int32_t success)
        : mMethod(method), mSuccess(success) {}
    int32_t Process(const DRXDataResponse& reply) override;

private:
    const char16_t* mMethod;
    int32_t mSuccess;
};

// "postOpenScoreSocial" confirmed: 181.
class OJScorePostedHandler : public DRXConfirmationHandler {
public:
    OJScorePostedHandler() : DRXConfirmationHandler(u"postOpenScoreSocial", 181) {}
};

// "createPartySocial" confirmed: 190.
class PartyCreationHandler : public DRXConfirmationHandler {
public:
    PartyCreationHandler() : DRXConfirmationHandler(u"createPartySocial", 190) {}
};

// "postPartyScore" confirmed: 200.
class InviteSubmitTrackHandler : public DRXConfirmationHandler {
public:
    InviteSubmitTrackHandler() : DRXConfirmationHandler(u"postPartyScore", 200) {}
};

// "deleteMsg" confirmed: 197.
class DeleteMsgHandler : public DRXConfirmationHandler {
public:
    DeleteMsgHandler() : DRXConfirmationHandler(u"deleteMsg", 197) {}
};

// The answer to "deleteAllMsg": a confirmation naming "deleteMsg" gives 192.
class ClearInboxHandler : public DRXConfirmationHandler {
public:
    ClearInboxHandler() : DRXConfirmationHandler(u"deleteMsg", 192) {}
};

// "postSongScore" confirmed: 203.
class LBScorePostedHandler : public DRXConfirmationHandler {
public:
    LBScorePostedHandler() : DRXConfirmationHandler(u"postSongScore", 203) {}
};

// "VOID" then "markReadMessagesSocial", read through the decoder: 214.
class MarkReadMessagesHandler : public BaseDRXHandler {
public:
    int32_t Process(const DRXDataResponse& reply) override;
};

// The login: "STRING" account id, "STRING" (not used), "INTEGER" total fans, a list of the
// new invitations (only their number counts). An empty account id, or a list of a negative
// count, is no login (168). The profile gets the account id, the social network's name of
// the player, the total fans, the fans gained (the new total less the stored one when the
// account is the last-login account; otherwise 0, and the account becomes the last-login
// account) and the invitation count, only once the whole reply was read. 177 fans and
// invitations, 179 invitations only, 178 fans only, 176 neither. "ERROR_EXT": 168.
class DRXLoginHandler : public BaseDRXHandler {
public:
    int32_t OnRecoverableError(int32_t errorId, const String& message) override;
    int32_t Process(const DRXDataResponse& reply) override;
};

// The registration: a reply whose first value is the account's id ("STRING", not empty), or
// the void confirmation of "registerFacebook", has the social-network manager asked for the
// player's own information (233) and answers 0 (no popup). Any other reply is not the
// registration's: 168 at once, and the login goes no further. "ERROR_EXT": 168.
class DRXRegistrationHandler : public BaseDRXHandler {
public:
    int32_t OnRecoverableError(int32_t errorId, const String& message) override;
    int32_t Process(const DRXDataResponse& reply) override;
};

// One batch of the friends lookup: a list of objects "user id~account id"; each friend with
// an account (not empty, not "UNKNOWN") is marked as using the game with that account. Then,
// whatever the reply held, 240 when every friend was looked up, else 250 (the next batch).
// "ERROR_EXT": 168.
class DRXLookupFriendsHandler : public BaseDRXHandler {
public:
    int32_t OnRecoverableError(int32_t errorId, const String& message) override;
    int32_t Process(const DRXDataResponse& reply) override;
};

// The device report: 215 for "BOOLEAN" true, 216 for anything else.
class DRXMTXUpdateHandler : public BaseDRXHandler {
public:
    int32_t Process(const DRXDataResponse& reply) override;
};

// The rankings, decoded into the leaderboard store by the game's leaderboard decoders: the
// players' or friends' board of a song (205, 207) or of the online fans (209, 211).
class DRXRankingHandler : public BaseDRXHandler {
public:
    DRXRankingHandler(bool songBoard, bool friends, int32_t success)
        : mSongBoard(songBoard), mFriends(friends), mSuccess(success) {}
    int32_t Process(const DRXDataResponse& reply) override;

private:
    bool mSongBoard;
    bool mFriends;
    int32_t mSuccess;
};

class LBGetSongHandler : public DRXRankingHandler {
public:
    LBGetSongHandler() : DRXRankingHandler(true, false, 205) {}
};

class LBFriendsGetSongHandler : public DRXRankingHandler {
public:
    LBFriendsGetSongHandler() : DRXRankingHandler(true, true, 207) {}
};

class LBGetUserHandler : public DRXRankingHandler {
public:
    LBGetUserHandler() : DRXRankingHandler(false, false, 209) {}
};

class LBFriendsGetUserHandler : public DRXRankingHandler {
public:
    LBFriendsGetUserHandler() : DRXRankingHandler(false, true, 211) {}
};

// The names of the players' board that the server's filter lets through: every board entry
// whose name, as it was sent (DRXParams::CleanListElement), equals one of them is confirmed.
// An empty name confirms nothing. 47, also for an empty list.
class LBFilterUsernamesHandler : public BaseDRXHandler {
public:
    int32_t Process(const DRXDataResponse& reply) override;
};

// The inbox: a list of message elements. The inbox is emptied (the trash stays) and refilled
// in reply order; a message without a valid song is dropped and its id, in reading order,
// goes into one "deleteMsg" request sent after the last element. A message whose read mark
// still waits to reach the server stays read. An element of an unknown type ends the reading
// with 168: the messages before it stay and nothing is deleted. Otherwise 174.
class AvailableMsgHandler : public BaseDRXHandler {
public:
    int32_t Process(const DRXDataResponse& reply) override;
};

// Accepting or declining a party invitation: "INTEGER" m, the instruments still free (at most
// the lowest four bits, else 168). 0: declined, 195. Otherwise the invitation session becomes
// current with the mask m: 194.
class InviteReplyHandler : public BaseDRXHandler {
public:
    int32_t Process(const DRXDataResponse& reply) override;
};

// The instrument chosen in an invited party: "INTEGER" m. 0: valid, 187. Otherwise the chosen
// instrument was taken: the current session's instrument is cleared and its mask becomes m,
// 188.
class InstrumentSelectHandler : public BaseDRXHandler {
public:
    int32_t Process(const DRXDataResponse& reply) override;
};

// A name typed for a private-party invitation: "STRING" account id, "STRING" name, added to
// the current private-party session (PrivatePartySession::AddPlayerInfo, which never passes
// its four slots). 183 while more invited players remain to be checked (fewer added than the
// invited count less one, both as they were before), 184 when this was the last. Without a
// private party current: 168. "ERROR_EXT" -1061 or -1012 (no such user): 185.
class ValidateInviteeHandler : public BaseDRXHandler {
public:
    static constexpr int32_t kUnknownUserErrors[] = {-1061, -1012};

    int32_t OnRecoverableError(int32_t errorId, const String& message) override;
    int32_t Process(const DRXDataResponse& reply) override;
};
