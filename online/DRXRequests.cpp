/*
 * Implements each request sender as a short chain that writes fields into a DRXParams in the
 * server's order and passes the text to Process. Process looks up the live client and hands it the
 * request kind, the text, one timeout used for both connecting and the reply, and the popup
 * command. A missing client ends the send as kDropped. The account id and user name are read from
 * the profile at send time, so sending before the profile exists writes empty fields. Retry and
 * Cancel talk to the client directly and post their own commands.
 */
#include "online/DRXRequests.h"

#include "application/Application.h"
#include "framework/Device.h"
#include "game/NetworkProfile.h"
#include "online/DRXParams.h"
#include "songs/TWSession.h"

namespace {

constexpr int32_t kTimeoutMs = TWDRXClientImpl::kDefaultTimeoutMs;
// These two are posted directly by RetryRequest and CancelRequest, unlike the request commands
// below, which go through Process.
constexpr int32_t kRetryLastRequest = 171;
constexpr int32_t kCancelRequest = 163;

// Request commands (the controller shows their waiting popups).
constexpr int32_t kRequestInboxGetMessages = 172;
constexpr int32_t kRequestSubmitOpenJamTrack = 180;
constexpr int32_t kRequestValidateInstrument = 186;
constexpr int32_t kRequestCreatePrivateParty = 189;
constexpr int32_t kRequestClearMessages = 191;
constexpr int32_t kRequestInvitationReply = 193;
constexpr int32_t kRequestDeleteMessages = 196;
constexpr int32_t kRequestInviteSubmitTrack = 199;
constexpr int32_t kRequestLeaderboardPostSongScore = 202;
constexpr int32_t kRequestLeaderboardScoreBySong = 204;
constexpr int32_t kRequestLeaderboardFriendScoreBySong = 206;
constexpr int32_t kRequestLeaderboardOnlineFans = 208;

// requestCommand defaults to 0 for senders without a waiting popup; both timeout arguments are
// kTimeoutMs.
DRXOutcome Process(DRXRequest::Request kind, const DRXParams& params, int32_t requestCommand = 0) {
    TWDRXClientImpl* client = TWDRXClientImpl::Get();
    if (client == nullptr) {
        return DRXOutcome::kDropped;
    }
    return client->Process(kind, params.GetText(), kTimeoutMs, kTimeoutMs, requestCommand);
}

String AccountId() {
    const NetworkProfile* profile = NetworkProfile::Get();
    // Returns an empty String when no profile exists, so the field is still written and the later
    // fields keep their places.
    return profile != nullptr ? profile->GetAccountId() : String();
}

String UserName() {
    const NetworkProfile* profile = NetworkProfile::Get();
    return profile != nullptr ? profile->GetUserName() : String();
}

// Account, user name, song, pack, song id, instrument, score and fans, each with its "|".
DRXParams ScoreFields(const DRXScorePost& post) {
    // Every value ends with its field delimiter, so callers can append more fields or a list after
    // it.
    DRXParams params;
    params.AddField(AccountId())
        .AddField(UserName())
        .AddSongField(post.title, post.band)
        .AddField(post.packSellId)
        .AddField(post.songId)
        .AddField(post.instrument)
        .AddField(post.score)
        .AddField(post.fans);
    return params;
}

DRXOutcome SendMessageIds(const String* ids, int32_t count, int32_t requestCommand) {
    // A null array or a count of zero or less sends nothing. Otherwise the first count ids are
    // copied into the list.
    if (ids == nullptr || count <= 0) {
        return DRXOutcome::kDropped;
    }
    DRXParams params;
    params.AddField(AccountId()).AddList(std::vector<String>(ids, ids + count));
    // Clearing and deleting share one server method and differ only in the command posted.
    return Process(DRXRequest::kDeleteMsg, params, requestCommand);
}

String SellableEntityId() {
    return Application::GetPropertyValue(String(u"MT_SellableEntityId"));
}

} // namespace

DRXOutcome LoginRequest::Send(const String& socialUserId) {
    return Process(DRXRequest::kLoginFacebook, DRXParams().AddValue(socialUserId));
}

DRXOutcome RegistrationRequest::Send(const String& socialUserId) {
    return Process(DRXRequest::kRegisterFacebook, DRXParams().AddValue(socialUserId));
}

DRXOutcome LookupFriendsRequest::Send(const std::vector<String>& friendIds) {
    return Process(DRXRequest::kLookupFriends, DRXParams().AddList(friendIds));
}

DRXOutcome OJPostScoreRequest::Send(const DRXScorePost& post) {
    return Process(DRXRequest::kPostOpenScoreSocial, ScoreFields(post), kRequestSubmitOpenJamTrack);
}

DRXOutcome PPCreateRequest::Send(const DRXScorePost& post,
                                 const std::vector<std::pair<String, String>>& players) {
    // Party creation writes the score fields and then the player list, which comes last.
    DRXParams params = ScoreFields(post);
    params.AddPairList(players);
    return Process(DRXRequest::kCreatePartySocial, params, kRequestCreatePrivateParty);
}

DRXOutcome PPInviteInstrumentSelect::Send(const String& partyId, int32_t instrument) {
    DRXParams params;
    // The instrument is written with AddValue, so no field delimiter ends the text.
    params.AddField(AccountId()).AddField(partyId).AddValue(instrument);
    return Process(DRXRequest::kSelectInstrument, params, kRequestValidateInstrument);
}

DRXOutcome PPInviteSubmitTrackRequest::Send(const String& partyId, int32_t score, int32_t fans) {
    DRXParams params;
    params.AddField(AccountId())
        .AddField(UserName())
        .AddField(partyId)
        .AddField(score)
        .AddValue(fans);
    return Process(DRXRequest::kPostPartyScore, params, kRequestInviteSubmitTrack);
}

DRXOutcome InboxGetMessages::Send(const String& accountId) {
    return Process(DRXRequest::kGetMessagesSocial, DRXParams().AddValue(accountId),
                   kRequestInboxGetMessages);
}

DRXOutcome InboxClearMessages::Send(const String* messageIds, int32_t count) {
    return SendMessageIds(messageIds, count, kRequestClearMessages);
}

DRXOutcome InboxDeleteMessages::Send(const String* messageIds, int32_t count) {
    return SendMessageIds(messageIds, count, kRequestDeleteMessages);
}

DRXOutcome InboxInvitationReply::Send(const String& messageId, const String& partyId, bool accept) {
    DRXParams params;
    params.AddField(AccountId()).AddField(messageId).AddField(partyId).AddFlagValue(accept);
    return Process(DRXRequest::kInviteReply, params, kRequestInvitationReply);
}

DRXOutcome LeaderboardPostScoreRequest::Send(TWSession& session) {
    const TWScore* score = session.GetScore();
    DRXParams params;
    // Without a score, the points field is -1. All four values use AddField, so the text ends with
    // a field delimiter.
    params.AddField(AccountId())
        .AddField(session.GetSongId())
        .AddField(session.GetInstrumentLocal())
        .AddField(score != nullptr ? score->GetPoints() : -1);
    return Process(DRXRequest::kPostSongScore, params, kRequestLeaderboardPostSongScore);
}

DRXOutcome LeaderboardScoreBySongRequest::Send(int32_t songId, int32_t instrument) {
    DRXParams params;
    params.AddField(AccountId()).AddField(songId).AddField(instrument);
    return Process(DRXRequest::kGetSocialSongRanking, params, kRequestLeaderboardScoreBySong);
}

DRXOutcome LeaderboardFriendsScoreBySongRequest::Send(int32_t songId, int32_t instrument,
                                                      const std::vector<String>& friendIds) {
    DRXParams params;
    params.AddField(AccountId()).AddField(songId).AddField(instrument).AddList(friendIds);
    return Process(DRXRequest::kGetFriendsSocialSongRanking, params,
                   kRequestLeaderboardFriendScoreBySong);
}

DRXOutcome LeaderboardOnlineFansRequest::Send() {
    return Process(DRXRequest::kGetSocialFansRanking, DRXParams().AddField(AccountId()),
                   kRequestLeaderboardOnlineFans);
}

DRXOutcome LeaderboardFriendsOnlineFansRequest::Send(const std::vector<String>& friendIds) {
    DRXParams params;
    params.AddField(AccountId()).AddList(friendIds);
    // No request command is passed, so the client receives 0.
    return Process(DRXRequest::kGetFriendsSocialFansRanking, params);
}

DRXOutcome LeaderboardFilterUsernamesRequest::Send(const String& languageCode,
                                                   const std::vector<String>& names) {
    DRXParams params;
    params.AddField(languageCode).AddList(names);
    return Process(DRXRequest::kFilterNames, params);
}

DRXOutcome InboxMarkReadMessages::Send(const String& messageId) {
    // A single id is sent as a one-element list through the vector overload.
    return Send(std::vector<String>{messageId});
}

DRXOutcome InboxMarkReadMessages::Send(const std::vector<String>& messageIds) {
    if (messageIds.empty()) {
        return DRXOutcome::kDropped;
    }
    DRXParams params;
    params.AddField(AccountId()).AddList(messageIds);
    return Process(DRXRequest::kMarkReadMessagesSocial, params);
}

DRXOutcome MtxUpdateRequest::Send(const String& deviceToken) {
    // Checked first, so the substring below is never taken of an empty token.
    if (deviceToken.IsEmpty()) {
        return DRXOutcome::kDropped;
    }
    DRXParams params;
    params.AddField(AccountId())
        .AddField(SellableEntityId())
        .AddField(VnDeviceImplementor::GetUniqueDeviceID())
        .AddValue(deviceToken.Substring(1, deviceToken.GetLength() - 2));
    return Process(DRXRequest::kMtxUpdate, params);
}

DRXOutcome MtxUpdate2Request::Send() {
    DRXParams params;
    params.AddField(AccountId()).AddValue(SellableEntityId());
    return Process(DRXRequest::kMtxUpdate2, params);
}

bool RetryRequest::Send() {
    TWDRXClientImpl* client = TWDRXClientImpl::Get();
    // The outcome of Retry gates the command: 171 is posted only when Retry returns true.
    if (client == nullptr || !client->Retry()) {
        return false;
    }
    client->PostCommand(kRetryLastRequest);
    return true;
}

void CancelRequest::Send() {
    if (TWDRXClientImpl* client = TWDRXClientImpl::Get()) {
        // The pending request is abandoned before 163 is posted. With no client, neither happens.
        client->Cancel();
        client->PostCommand(kCancelRequest);
    }
}
