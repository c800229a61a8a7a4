#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "framework/String.h"
#include "game/TWDRXClient.h"
#include "online/DRXRequest.h"
#include "online/IHTTPListener.h"
#include "services/VnURL.h"

class IDRXHandler;
class TWSession;

// The game's one client of the game server: the working form of the game's TWDRXClient,
// made by the online services' manager factory. It numbers every request, turns a request kind
// and its parameter text into the request line ("counter|app|hardware|class|method|params",
// percent-encoded after the servlet URI), sends it as a GET through the HTTP request engine
// (HTTPEngine::Get()) and is that engine's listener. One request is pending at a time.
// Every outcome goes to the network result controller (NetworkPopupController::Get(), none
// while it does not exist) as a command id:
//   the reply's result from the handler of the request's kind (DRXHandlerFactory);
//   163 a reply while nothing is pending; 164 the network not reachable (nothing is sent
//   and the counter does not move); 165, 166 or 168 an engine error while the connection
//   status is 2, 0 or anything else; 167 an engine time-out.
// A request sent with a request command posts that command when, and only when, the
// request really goes out (the controller then shows its waiting popup).
//
// A request made while another is pending is held as the one follow-up and goes out once
// the pending one has ended by a reply, an error or a time-out (after that outcome was
// handed over); a further request while one is already held is dropped and Process says
// so. Cancel abandons the pending request and the held one. Retry resends the last
// request that ended, with its counter, parameters and time-outs, only while idle.
//
// Configuration, read once from config.txt at construction (a missing key reads "NULL"):
// DRX_ADDRESS, DRX_PORT, DRX_SERVLET_URI, DRX_APPCODE, DRX_CLASSCODE, DRX_HARDWAREID, and
// DRX_SECURE ("true" or "1": requests go over https with the peer verified). Nothing here
// writes a URL, an id or a code to any log. Main thread only. The constructor records the
// client for Get() (TWDRXClient::Get() answers it too), the destructor clears it.
class TWDRXClientImpl : public TWDRXClient, public IHTTPListener {
public:
    static constexpr int32_t kDefaultTimeoutMs = 30000;
    // The most a ranking reply may carry: as many rows as a board holds, each at most some
    // 45 bytes (a 20-digit user id, a score and a rank), fit with room. A longer reply is
    // refused as soon as it passes this, before the rest is read, and told as a ranking too
    // long for a board.
    static constexpr int32_t kRankingReplyCap = 1365 * 64 + 4096;

    enum class Outcome : int32_t {
        kNotReachable = 0, // 164 was posted; nothing sent
        kSent = 1,
        kHeld = 2,    // waits as the follow-up of the pending request
        kDropped = 3, // not sent, and never will be (a request is pending and a follow-up
                      // already held, or there is nothing to send)
    };

    using HandlerFactory = std::function<IDRXHandler*(int32_t request)>;

    TWDRXClientImpl();
    ~TWDRXClientImpl() override;
    TWDRXClientImpl(const TWDRXClientImpl&) = delete;
    TWDRXClientImpl& operator=(const TWDRXClientImpl&) = delete;

    // The live client when it is this working form, else null.
    static TWDRXClientImpl* Get();

    // Hands a command id to the network result controller (the senders' retry and cancel
    // commands).
    static void PostCommand(int32_t command);
    // Replaces the maker of reply handlers (DRXHandlerFactory::Create by default).
    void SetHandlerFactory(HandlerFactory factory);

    // Sends one request of `kind` with its parameter text (see DRXParams). `requestCommand`
    // (0 for none) is posted when the request goes out. A kind of 24, the mark of no
    // request, is never sent (kDropped).
    Outcome Process(DRXRequest::Request kind, const String& params, int32_t connectTimeoutMs,
                    int32_t readTimeoutMs, int32_t requestCommand = 0);
    // Builds the request line with the current counter, raises the counter and makes the
    // encoded line the server URL's URI.
    void UpdateUri(DRXRequest::Request kind, const String& params);
    // Resends the last request that ended; true when it went out (false while one is
    // pending or before any request ended).
    bool Retry();
    // Abandons the pending request (its reply is never delivered) and the held follow-up.
    void Cancel();

    void OnError() override;
    void OnReceive(String reply) override;
    void OnTimeout() override;

    // The requests the game's command handler sends (see DRXRequests).
    void SendCancelRequest() override;
    void SendRetryRequest() override;
    void SendLeaderboardPostScore(TWSession& session) override;
    // The result of a song played for the game server: posted to an open jam (any open-jam
    // session, invitations and parties included), creating a party with its invited players
    // (a private-party session only) or answering an invitation with the track (an
    // invitation session only). A session of another kind sends nothing.
    void SendOpenJamPostScore(TWSession& session) override;
    void SendCreatePrivateParty(TWSession& session) override;
    void SendInviteSubmitTrack(TWSession& session) override;
    void SendLeaderboardScoreBySong(int32_t songId, int32_t instrument) override;
    void SendInviteInstrumentSelect(TWSession& session) override;

    bool IsPending() const { return mCurrent != DRXRequest::kNone; }
    bool HasFollowUp() const { return mFollowUp.has_value(); }
    int32_t GetRequestCounter() const { return mCounter; }
    DRXRequest::Request GetCurrentRequest() const { return mCurrent; }
    DRXRequest::Request GetPreviousRequest() const { return mPrevious; }
    bool IsSecure() const { return mSecure; }
    const VnURL& GetServerURL() const { return mServerURL; }

private:
    struct PendingRequest {
        DRXRequest::Request kind;
        String params;
        int32_t connectTimeoutMs;
        int32_t readTimeoutMs;
        int32_t requestCommand;
    };

    Outcome Send(const PendingRequest& request);
    // The pending request ended: previous = current, nothing pending.
    void EndRequest();
    void SendFollowUp();

    int32_t mCounter = 0;
    VnURL mServerURL;
    DRXRequest::Request mCurrent = DRXRequest::kNone;
    DRXRequest::Request mPrevious = DRXRequest::kNone;
    std::unique_ptr<IDRXHandler> mHandler;
    String mApplicationCode;
    String mClassCode;
    String mServletURI;
    String mHardwareId;
    bool mSecure = false;
    HandlerFactory mHandlerFactory;
    std::optional<PendingRequest> mFollowUp;
};
