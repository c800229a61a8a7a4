/*
 * Game-server client. Requests go out one at a time through the HTTP engine, and replies,
 * time-outs and errors come back through OnReceive, OnTimeout and OnError. Each outcome becomes a
 * command for the network popup controller. Process either sends at once or, while a request is
 * pending, holds at most one follow-up, which is sent once the pending request ends. Send sets
 * mCurrent, EndRequest moves it to mPrevious, and Retry resends the last built URL. Every send
 * rebuilds the request line with a fresh counter, and a reply is parsed by a handler made for its
 * request kind. Settings are read from application properties once, at construction.
 */
#include "online/TWDRXClientImpl.h"

#include <utility>
#include <vector>

#include "application/Application.h"
#include "framework/StringUtils.h"
#include "game/CommandIds.h"
#include "game/LeaderboardResult.h"
#include "game/popups/NetworkPopupController.h"
#include "online/DRXDataResponse.h"
#include "online/DRXHandlerFactory.h"
#include "online/DRXRequestLine.h"
#include "online/DRXRequests.h"
#include "online/HTTPEngine.h"
#include "online/IDRXHandler.h"
#include "services/VnConnectionManager.h"
#include "songs/InviteSession.h"
#include "songs/PrivatePartySession.h"
#include "songs/Song.h"
#include "songs/SongManager.h"
#include "songs/SongPack.h"
#include "songs/TWScore.h"
#include "songs/TWSession.h"
#include "songs/TWTypes.h"

namespace {

// Ranking replies get their own size limit of at least 64 per leader that a board can hold.
static_assert(TWDRXClientImpl::kRankingReplyCap >= LeaderboardResult::kMaxLeaders * 64);

// The requests whose replies are rankings, read into a board.
bool IsRanking(DRXRequest::Request kind) {
    return kind == DRXRequest::kGetSocialSongRanking ||
           kind == DRXRequest::kGetFriendsSocialSongRanking ||
           kind == DRXRequest::kGetSocialFansRanking ||
           kind == DRXRequest::kGetFriendsSocialFansRanking;
}

constexpr int32_t kCancelRequest = 163; // a reply while nothing is pending
constexpr int32_t kNotAvailable = 164;  // the network is not reachable
constexpr int32_t kDisconnected = 165;  // an error, the network not reachable
constexpr int32_t kFailed = 166;        // an error, the connection status 0
constexpr int32_t kNotResponding = 167; // a time-out
constexpr int32_t kNetworkError = 168;  // an error, the network reachable

// The session's points; -1 while it has no score.
int32_t PointsOf(const TWSession& session) {
    const TWScore* score = session.GetScore();
    return score != nullptr ? score->GetPoints() : -1;
}

// The song and result of an open-jam session as its score posts carry them: the song looked
// up by the session's song id (empty title and band, and -1, for a song the catalogue does
// not know), -1 as the sell id of a built-in pack.
DRXScorePost ScorePostOf(const OpenJamSession& session) {
    DRXScorePost post;
    const SongManager* songs = SongManager::Get();
    const Song* song = songs != nullptr ? songs->GetSong(session.GetSongId()) : nullptr;
    if (song != nullptr) {
        post.title = song->GetTitle();
        post.band = song->GetBandName();
        const SongPack* pack = song->GetSongPack();
        post.packSellId = pack != nullptr && pack->GetType() != 0 ? pack->GetSellId() : -1;
    }
    post.songId = session.GetSongId();
    post.instrument = session.GetInstrumentLocal();
    post.score = PointsOf(session);
    post.fans = session.GetFans();
    return post;
}

int32_t ConnectionStatus() {
    return VnConnectionManager::GetInstance()->GetConnectionStatus();
}

String Setting(const char16_t* key) {
    return Application::GetPropertyValue(String(key));
}

bool IsOn(const String& value) {
    const String lower = StringUtils::ToLowerCase(value);
    return lower.Equals(String(u"true")) || lower.Equals(String(u"1"));
}

} // namespace

TWDRXClientImpl::TWDRXClientImpl() : mHandlerFactory(DRXHandlerFactory::Create) {
    // Only "true" or "1", in any letter case, turns on HTTPS; any other value means plain HTTP.
    mSecure = IsOn(Setting(u"DRX_SECURE"));
    mServerURL.SetProtocol(String(mSecure ? u"https://" : u"http://"));
    mServerURL.SetAddress(Setting(u"DRX_ADDRESS"));
    mServerURL.SetPort(Setting(u"DRX_PORT"));
    mApplicationCode = Setting(u"DRX_APPCODE");
    mClassCode = Setting(u"DRX_CLASSCODE");
    mServletURI = Setting(u"DRX_SERVLET_URI");
    mHardwareId = Setting(u"DRX_HARDWAREID");
}

TWDRXClientImpl::~TWDRXClientImpl() = default;

TWDRXClientImpl* TWDRXClientImpl::Get() {
    return dynamic_cast<TWDRXClientImpl*>(TWDRXClient::Get());
}

void TWDRXClientImpl::PostCommand(int32_t command) {
    if (NetworkPopupController* controller = NetworkPopupController::Get()) {
        controller->OnCommand(command);
    }
}

void TWDRXClientImpl::SetHandlerFactory(HandlerFactory factory) {
    // An empty factory restores the default, so mHandlerFactory is never empty.
    mHandlerFactory = factory ? std::move(factory) : HandlerFactory(DRXHandlerFactory::Create);
}

TWDRXClientImpl::Outcome TWDRXClientImpl::Process(DRXRequest::Request kind, const String& params,
                                                  int32_t connectTimeoutMs, int32_t readTimeoutMs,
                                                  int32_t requestCommand) {
    if (kind == DRXRequest::kNone) {
        return Outcome::kDropped;
    }
    PendingRequest request{kind, params, connectTimeoutMs, readTimeoutMs, requestCommand};
    // One request is in flight and one more may wait; a third arriving while both slots are taken
    // is dropped, not queued.
    if (IsPending()) {
        if (mFollowUp.has_value()) {
            return Outcome::kDropped;
        }
        mFollowUp = std::move(request);
        return Outcome::kHeld;
    }
    return Send(request);
}

TWDRXClientImpl::Outcome TWDRXClientImpl::Send(const PendingRequest& request) {
    HTTPEngine* engine = HTTPEngine::Get();
    if (engine == nullptr || ConnectionStatus() != VnConnectionManager::kReachable) {
        PostCommand(kNotAvailable);
        return Outcome::kNotReachable;
    }
    mCurrent = request.kind;
    // A handler is reused only when the same kind is sent again after the last request of that
    // kind ended; any other kind gets a new one.
    if (request.kind != mPrevious || mHandler == nullptr) {
        mHandler.reset(mHandlerFactory(request.kind));
    }
    UpdateUri(request.kind, request.params);
    // The limit is set on every send, so a ranking's larger limit does not carry over to the next
    // request.
    engine->SetMaximumReplySize(IsRanking(request.kind) ? kRankingReplyCap
                                                        : HTTPEngine::kDefaultMaximumReplySize);
    engine->SetConnectTimeout(request.connectTimeoutMs);
    engine->SetReadTimeout(request.readTimeoutMs);
    engine->Get(mServerURL, mSecure);
    // A request command of zero opens no popup, and the popup command is posted only after the
    // request is actually out.
    if (request.requestCommand != 0) {
        PostCommand(request.requestCommand);
    }
    return Outcome::kSent;
}

void TWDRXClientImpl::UpdateUri(DRXRequest::Request kind, const String& params) {
    const String line =
        DRXRequestLine::Build(mCounter, mApplicationCode, mHardwareId, mClassCode, kind, params);
    // The counter wraps instead of overflowing (it is only ever compared for equality).
    mCounter = static_cast<int32_t>(static_cast<uint32_t>(mCounter) + 1u);
    mServerURL.SetURI(DRXRequestLine::MakeURI(mServletURI, line));
}

// Resends the last URL exactly as built, counter included, with the same handler and engine
// time-outs. Returns false while a request is pending or before any request has ended.
bool TWDRXClientImpl::Retry() {
    HTTPEngine* engine = HTTPEngine::Get();
    if (IsPending() || mPrevious == DRXRequest::kNone || engine == nullptr) {
        return false;
    }
    mCurrent = mPrevious;
    engine->Get(mServerURL, mSecure);
    return true;
}

void TWDRXClientImpl::Cancel() {
    if (HTTPEngine* engine = HTTPEngine::Get()) {
        engine->Cancel();
    }
    // The held follow-up is dropped along with the pending request, and no command is posted.
    mFollowUp.reset();
    EndRequest();
}

void TWDRXClientImpl::OnReceive(String reply) {
    // A reply arriving with no pending request, for example after Cancel, posts the plain cancel
    // command instead of being parsed.
    int32_t result = kCancelRequest;
    if (IsPending()) {
        result = mHandler != nullptr ? mHandler->Handle(DRXDataResponse(reply)) : kNetworkError;
        EndRequest();
    }
    PostCommand(result);
    // The follow-up goes out only after the result command is posted, so popups come in request
    // order.
    SendFollowUp();
}

void TWDRXClientImpl::OnTimeout() {
    PostCommand(kNotResponding);
    EndRequest();
    SendFollowUp();
}

void TWDRXClientImpl::OnError() {
    const HTTPEngine* engine = HTTPEngine::Get();
    // A ranking refused for its size gets its own command instead of a connection error.
    if (engine != nullptr && engine->WasRefusedForSize() && IsRanking(mCurrent)) {
        PostCommand(CommandIds::cmdNetworkLeaderboardTooLong);
        EndRequest();
        SendFollowUp();
        return;
    }
    const int32_t status = ConnectionStatus();
    // The current connection status picks the error: not reachable gives 165, status 0 gives 166,
    // and any other status gives 168.
    PostCommand(status == VnConnectionManager::kNotReachable ? kDisconnected
                : status == 0                                ? kFailed
                                                             : kNetworkError);
    EndRequest();
    SendFollowUp();
}

void TWDRXClientImpl::EndRequest() {
    // mPrevious is what Retry resends and what lets Send reuse the handler.
    mPrevious = mCurrent;
    mCurrent = DRXRequest::kNone;
}

void TWDRXClientImpl::SendFollowUp() {
    if (IsPending() || !mFollowUp.has_value()) {
        return; // the listener may already have sent the next request
    }
    // A follow-up that finds the network unreachable is not kept; Send posts the not-available
    // command for it instead.
    const PendingRequest request = std::move(*mFollowUp);
    mFollowUp.reset();
    Send(request);
}

void TWDRXClientImpl::SendCancelRequest() {
    CancelRequest::Send();
}

void TWDRXClientImpl::SendRetryRequest() {
    RetryRequest::Send();
}

void TWDRXClientImpl::SendLeaderboardPostScore(TWSession& session) {
    LeaderboardPostScoreRequest::Send(session);
}

void TWDRXClientImpl::SendOpenJamPostScore(TWSession& session) {
    // A session that is not open-jam posts nothing.
    if (const auto* openJam = dynamic_cast<const OpenJamSession*>(&session)) {
        OJPostScoreRequest::Send(ScorePostOf(*openJam));
    }
}

void TWDRXClientImpl::SendCreatePrivateParty(TWSession& session) {
    if (session.GetSessionType() != TWTypes::kPrivateParty) {
        return;
    }
    // The session is chosen by its type value, not by dynamic_cast, so a private-party type must
    // belong to a PrivatePartySession.
    const auto& party = static_cast<const PrivatePartySession&>(session);
    std::vector<std::pair<String, String>> players;
    // Players are sent as (name, id) pairs in index order.
    for (int32_t i = 0; i < party.GetPlayerCount(); ++i) {
        players.emplace_back(party.GetPlayerName(i), party.GetPlayerId(i));
    }
    PPCreateRequest::Send(ScorePostOf(party), players);
}

void TWDRXClientImpl::SendInviteSubmitTrack(TWSession& session) {
    // Like the party creation above, this relies on the invite type value matching an
    // InviteSession.
    if (session.GetSessionType() == TWTypes::kInvite) {
        const auto& invite = static_cast<const InviteSession&>(session);
        PPInviteSubmitTrackRequest::Send(invite.GetPartyId(), PointsOf(invite), invite.GetFans());
    }
}

void TWDRXClientImpl::SendLeaderboardScoreBySong(int32_t songId, int32_t instrument) {
    LeaderboardScoreBySongRequest::Send(songId, instrument);
}

void TWDRXClientImpl::SendInviteInstrumentSelect(TWSession& session) {
    // Only invite sessions send their instrument choice; any other session sends nothing.
    if (session.GetSessionType() == TWTypes::kInvite) {
        const auto& invite = static_cast<InviteSession&>(session);
        PPInviteInstrumentSelect::Send(invite.GetPartyId(), invite.GetInstrumentLocal());
    }
}
