#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "framework/String.h"
#include "online/TWDRXClientImpl.h"

class TWSession;

// The game-server request senders: one small class per request with one static Send and no
// instances. Each writes its parameter text with DRXParams, so no outside text (a name, a
// title, an id) can add or move a field, and hands it to the live client
// (TWDRXClientImpl::Get) with 30000 ms to connect and 30000 ms for the reply, together with
// its request command (0 for none), which the client posts only when the request really
// goes out. Each Send answers the client's outcome; kDropped also when no working client
// exists or when the sender has nothing to send (no message id, no device token).
//
// The account id and the user name are the online profile's (NetworkProfile::Get(); empty
// while there is none). Values of records the game does not keep yet (the open-jam and
// party sessions, the song's pack, the push token) are arguments. Lists are given as their
// elements; the list's delimiters are removed from each element.

// The song and the result of a posted open-jam or party score: the song (title "#" band,
// -1 as the sell id of a built-in pack) and the session's instrument, score and fans.
struct DRXScorePost {
    String title;
    String band;
    int32_t packSellId = -1;
    int32_t songId = 0;
    int32_t instrument = 0;
    int32_t score = 0;
    int32_t fans = 0;
};

using DRXOutcome = TWDRXClientImpl::Outcome;

// "loginFacebook": the social-network user id.
class LoginRequest {
public:
    static DRXOutcome Send(const String& socialUserId);
};

// "registerFacebook": the social-network user id.
class RegistrationRequest {
public:
    static DRXOutcome Send(const String& socialUserId);
};

// "lookupFriends": the list of the friends' social-network ids (up to 100 a batch).
class LookupFriendsRequest {
public:
    static DRXOutcome Send(const std::vector<String>& friendIds);
};

// "postOpenScoreSocial", request command 180.
class OJPostScoreRequest {
public:
    static DRXOutcome Send(const DRXScorePost& post);
};

// "createPartySocial", request command 189: the score, then the invited players, each
// name ":" player id.
class PPCreateRequest {
public:
    static DRXOutcome Send(const DRXScorePost& post,
                           const std::vector<std::pair<String, String>>& players);
};

// "selectInstrument", request command 186: the invitation's party id and the instrument.
class PPInviteInstrumentSelect {
public:
    static DRXOutcome Send(const String& partyId, int32_t instrument);
};

// "postPartyScore", request command 199.
class PPInviteSubmitTrackRequest {
public:
    static DRXOutcome Send(const String& partyId, int32_t score, int32_t fans);
};

// "getMessagesSocial", request command 172: the account id given.
class InboxGetMessages {
public:
    static DRXOutcome Send(const String& accountId);
};

// "deleteMsg", request command 191; nothing is sent without an id.
class InboxClearMessages {
public:
    static DRXOutcome Send(const String* messageIds, int32_t count);
};

// "deleteMsg", request command 196; nothing is sent without an id.
class InboxDeleteMessages {
public:
    static DRXOutcome Send(const String* messageIds, int32_t count);
};

// "inviteReply", request command 193.
class InboxInvitationReply {
public:
    static DRXOutcome Send(const String& messageId, const String& partyId, bool accept);
};

// "postSongScore", request command 202: the session's song, local instrument and points.
class LeaderboardPostScoreRequest {
public:
    static DRXOutcome Send(TWSession& session);
};

// "getSocialSongRanking", request command 204.
class LeaderboardScoreBySongRequest {
public:
    static DRXOutcome Send(int32_t songId, int32_t instrument);
};

// "getFriendsSocialSongRanking", request command 206: the friends' account ids.
class LeaderboardFriendsScoreBySongRequest {
public:
    static DRXOutcome Send(int32_t songId, int32_t instrument,
                           const std::vector<String>& friendIds);
};

// "getSocialFansRanking", request command 208.
class LeaderboardOnlineFansRequest {
public:
    static DRXOutcome Send();
};

// "getFriendsSocialFansRanking": the friends' account ids.
class LeaderboardFriendsOnlineFansRequest {
public:
    static DRXOutcome Send(const std::vector<String>& friendIds);
};

// "filterNames": the language code in capitals, then the list of user names.
class LeaderboardFilterUsernamesRequest {
public:
    static DRXOutcome Send(const String& languageCode, const std::vector<String>& names);
};

// "markReadMessagesSocial": the message ids as a list; nothing is sent without an id.
class InboxMarkReadMessages {
public:
    static DRXOutcome Send(const String& messageId);
    static DRXOutcome Send(const std::vector<String>& messageIds);
};

// "mtxUpdate": the account id, the configuration value "MT_SellableEntityId", the device's
// unique id and the push device token without its first and last character; nothing is
// sent while the token is empty.
class MtxUpdateRequest {
public:
    static DRXOutcome Send(const String& deviceToken);
};

// "mtxUpdate2": the account id and the configuration value "MT_SellableEntityId".
class MtxUpdate2Request {
public:
    static DRXOutcome Send();
};

// Resends the last request that ended; posts 171 when it went out.
class RetryRequest {
public:
    static bool Send();
};

// Abandons the pending request, then posts 163.
class CancelRequest {
public:
    static void Send();
};
