/*
 * Bridges the band state (mBand) and the peer transport. Band commands go down to
 * TWLocalNetworkBluetooth only while the network type is peer-to-peer, and the transport's
 * slot-numbered events come back through the listener overrides at the end. The found marks and
 * the waiting flag are the shared state: OnPeerFound sets them, OnPeerLeft, Release and Disconnect
 * clear them, and IsFound decides which received packets reach TWLocalMessages::Read. Every writer
 * builds its message with TWLocalMessages and passes it through Send, so the address and
 * network-type checks live in one place. Calls re-enter the band: Disconnect and OnNetworkError
 * reach the band's OnPeerLeft through the transport before they return, and a loopback Send runs
 * the band's handlers synchronously.
 */
#include "online/TWLocalNetwork.h"

#include "application/Application.h"
#include "online/TWLocalNetworkReceiver.h"
#include "songs/TWTypes.h"

TWLocalNetwork::TWLocalNetwork(TWLocalNetworkReceiver& band, std::function<int32_t()> clock,
                               PeerMedium* medium)
    : mBand(band), mClock(std::move(clock)), mTransport(*this, medium) {}

// A non-empty injected clock is used; an empty std::function falls back to
// Application::GetRealTime.
int32_t TWLocalNetwork::Now() const {
    return mClock ? mClock() : Application::GetRealTime();
}

void TWLocalNetwork::StartPeerSearching(int32_t type, bool asLeader) {
    // The type is stored even when the call returns early, so a later ConnectStop or Disconnect
    // still acts on the link.
    mNetworkType = type;
    if (type != TWTypes::kPeerToPeer || mTransport.IsConnecting()) {
        return;
    }
    const int32_t connected = GetConnectionCount();
    // Only the three band slots are counted, so searching is refused only when all three are
    // connected; with 0 to 2 connected it goes on.
    if (connected > 2) {
        return;
    }
    // The link is put into server or client mode only while no band peer is connected; with one or
    // two connected, searching resumes on the link as it is.
    if (connected == 0) {
        mTransport.Init(asLeader);
    }
    mTransport.StartPeerSearching();
}

// The connection argument is unused: the transport puts the peer in the first free slot when the
// link reports it.
void TWLocalNetwork::ConnectPeer(int32_t type, int32_t, const String& peer) {
    mNetworkType = type;
    if (type == TWTypes::kPeerToPeer) {
        mTransport.ConnectPeer(peer);
    }
}

void TWLocalNetwork::ConnectStop() {
    if (mNetworkType == TWTypes::kPeerToPeer) {
        mTransport.ConnectStop();
    }
}

void TWLocalNetwork::Disconnect() {
    if (mNetworkType == TWTypes::kPeerToPeer) {
        // Searching stops before the links drop; the transport's Disconnect reports each occupied
        // slot left, so OnPeerLeft clears the found marks and tells the band before the type is
        // reset below.
        mTransport.ConnectStop();
        mTransport.Disconnect();
    }
    mNetworkType = TWTypes::kNoNetwork;
}

void TWLocalNetwork::Disconnect(int32_t connection) {
    // Only the found mark is cleared and the band told; the transport slot stays held, so
    // IsConnected and GetConnectionCount still count it until the link reports the departure,
    // which then reaches the band no more.
    OnPeerLeft(connection);
}

bool TWLocalNetwork::IsConnected(int32_t connection) const {
    // This device is always connected to itself, whatever the network type.
    if (connection == TWTypes::kThisDevice) {
        return true;
    }
    return mNetworkType == TWTypes::kPeerToPeer && mTransport.IsConnected(connection);
}

bool TWLocalNetwork::IsConnecting() const {
    return mNetworkType == TWTypes::kPeerToPeer && mTransport.IsConnecting();
}

int32_t TWLocalNetwork::GetConnectionCount() const {
    if (mNetworkType != TWTypes::kPeerToPeer) {
        return 0;
    }
    int32_t count = 0;
    // Slot 3 is outside the loop and the transport never reports it connected, so a waiting peer
    // is not counted; the result is 0 to 3.
    for (int32_t id = 0; id < kBandSlots; ++id) {
        count += mTransport.IsConnected(id) ? 1 : 0;
    }
    return count;
}

int32_t TWLocalNetwork::GetPeerCandidateCount() const {
    return mNetworkType == TWTypes::kPeerToPeer ? mTransport.GetPeerCandidateCount() : 0;
}

int32_t TWLocalNetwork::GetPeerCandidateIds(String* ids, int32_t max) const {
    return mNetworkType == TWTypes::kPeerToPeer ? mTransport.GetPeerCandidateIds(ids, max) : 0;
}

String TWLocalNetwork::GetPeerCandidateDeviceName(const String& peer) const {
    return mNetworkType == TWTypes::kPeerToPeer ? mTransport.GetPeerCandidateDeviceName(peer)
                                                : String();
}

// The found mark is kept here; it is cleared when the link reports the peer left, through
// OnPeerLeft, which then tells the band. Slot 3 is taken here although IsFound rejects it.
void TWLocalNetwork::TurnAway(int32_t connection) {
    const TWLocalMessages::Message full = TWLocalMessages::BandFull();
    mTransport.TurnAway(connection, full.bytes, full.length);
}

void TWLocalNetwork::Release(int32_t connection) {
    if (!IsFound(connection)) {
        return;
    }
    // The marks are cleared before ReleasePeer empties the transport slot, so the departure the
    // link reports later matches no slot and the band never hears of it.
    mFound[connection] = false;
    mFoundTimes[connection] = 0;
    mTransport.ReleasePeer(connection);
}

bool TWLocalNetwork::AdmitWaitingPeer() {
    if (!mPeerWaiting) {
        return false;
    }
    // The loop takes the lowest slot that is not connected and that MovePeer can fill; for
    // example, with slots 0 and 2 connected the waiting peer moves to 1.
    for (int32_t id = 0; id < kBandSlots; ++id) {
        if (!mTransport.IsConnected(id) && mTransport.MovePeer(kWaitingSlot, id)) {
            // The flag is cleared before OnPeerFound, so the band meets the peer as an ordinary
            // newly found connection with no peer waiting.
            mPeerWaiting = false;
            OnPeerFound(id, true);
            return true;
        }
    }
    return false;
}

void TWLocalNetwork::TurnAwayWaitingPeer() {
    // Clearing the flag first keeps a second call from sending BandFull again; slot 3 is freed
    // when the link reports the departure.
    if (mPeerWaiting) {
        mPeerWaiting = false;
        TurnAway(kWaitingSlot);
    }
}

bool TWLocalNetwork::IsFound(int32_t connection) const {
    // The bounds are checked first so mFound is never indexed outside 0 to 2; slot 3 and negative
    // senders are never found.
    return connection >= 0 && connection < kBandSlots && mFound[connection];
}

void TWLocalNetwork::Send(int32_t to, const TWLocalMessages::Message& message) {
    // Negative addresses, addresses above kAllPeersAndThisDevice and empty messages are dropped
    // silently, as is everything while not on the peer link.
    if (to < 0 || to > TWTypes::kAllPeersAndThisDevice || message.length <= 0 ||
        mNetworkType != TWTypes::kPeerToPeer) {
        return;
    }
    mTransport.WriteData(to, message.bytes, message.length);
}

void TWLocalNetwork::WriteKeepAlive(int32_t to) {
    Send(to, TWLocalMessages::KeepAlive());
}

void TWLocalNetwork::WritePlayerLeft(int32_t to, int32_t player) {
    Send(to, TWLocalMessages::PlayerLeft(player));
}

void TWLocalNetwork::WritePlayerFound(int32_t to, int32_t player, const String& name) {
    Send(to, TWLocalMessages::PlayerFound(player, name));
}

void TWLocalNetwork::WritePlayerFoundSelf(int32_t to, int32_t player) {
    Send(to, TWLocalMessages::PlayerFoundSelf(player));
}

void TWLocalNetwork::WritePlayerFoundSelfInfo(int32_t to, int32_t player, const String& name) {
    Send(to, TWLocalMessages::PlayerFoundSelfInfo(player, name));
}

void TWLocalNetwork::WriteNetworkStatusUpdate(int32_t to, int32_t player, int32_t flags) {
    Send(to, TWLocalMessages::NetworkStatusUpdate(player, flags));
}

void TWLocalNetwork::WriteMenuInitSongListReady(int32_t to, const BitArray& songs) {
    Send(to, TWLocalMessages::MenuInitSongListReady(songs));
}

void TWLocalNetwork::WriteMenuInitSongListReadyMerged(int32_t to, const BitArray& songs) {
    Send(to, TWLocalMessages::MenuInitSongListReadyMerged(songs));
}

void TWLocalNetwork::WriteMenuSongListUpdate(int32_t to, int32_t sort, int32_t scroll,
                                             int32_t row) {
    Send(to, TWLocalMessages::MenuSongListUpdate(sort, scroll, row));
}

void TWLocalNetwork::WriteMenuSongListReady(int32_t to, int32_t song) {
    Send(to, TWLocalMessages::MenuSongListReady(song));
}

void TWLocalNetwork::WriteMenuMusicianSelectUpdateQuery(int32_t to, int32_t instrument) {
    Send(to, TWLocalMessages::MenuMusicianSelectUpdateQuery(instrument));
}

void TWLocalNetwork::WriteMenuMusicianSelectUpdate(int32_t to, int32_t player, int32_t instrument) {
    Send(to, TWLocalMessages::MenuMusicianSelectUpdate(player, instrument));
}

void TWLocalNetwork::WriteMenuDifficultySelectUpdate(int32_t to, int32_t player,
                                                     int32_t difficulty) {
    Send(to, TWLocalMessages::MenuDifficultySelectUpdate(player, difficulty));
}

void TWLocalNetwork::WriteMenuCommandSynchronized(int32_t to, int32_t player, int32_t scene,
                                                  int32_t command) {
    Send(to, TWLocalMessages::MenuCommandSynchronized(player, scene, command));
}

void TWLocalNetwork::WriteSongSpecUpdate(int32_t to, int32_t player, int32_t baseScore,
                                         int32_t noteCount) {
    Send(to, TWLocalMessages::SongSpecUpdate(player, baseScore, noteCount));
}

void TWLocalNetwork::WriteGameStartReady(int32_t to) {
    Send(to, TWLocalMessages::GameStartReady());
}

// The V1 and V2 clock-sync writers are sent the same way through Send; nothing here chooses
// between them by protocol version.
void TWLocalNetwork::V1WriteClockSynchReady(int32_t to) {
    Send(to, TWLocalMessages::V1ClockSynchReady());
}

void TWLocalNetwork::V1WriteClockSynchReadyOk(int32_t to) {
    Send(to, TWLocalMessages::V1ClockSynchReadyOk());
}

void TWLocalNetwork::V1WriteClockSynch(int32_t to, int32_t leaderTime) {
    Send(to, TWLocalMessages::V1ClockSynch(leaderTime));
}

void TWLocalNetwork::V1WriteClockSynchOk(int32_t to, int32_t leaderTime) {
    Send(to, TWLocalMessages::V1ClockSynchOk(leaderTime));
}

void TWLocalNetwork::V1WriteGameStart(int32_t to, int32_t leaderTime) {
    Send(to, TWLocalMessages::V1GameStart(leaderTime));
}

void TWLocalNetwork::WriteGameStateUpdate(int32_t to, int32_t player,
                                          const TWNetworkPlayerGameState& state) {
    Send(to, TWLocalMessages::GameStateUpdate(player, state));
}

void TWLocalNetwork::WriteUnisonBonusStart(int32_t to) {
    Send(to, TWLocalMessages::UnisonBonusStart());
}

void TWLocalNetwork::WriteUnisonBonusFailed(int32_t to) {
    Send(to, TWLocalMessages::UnisonBonusFailed());
}

void TWLocalNetwork::WriteUnisonBonusUpdate(int32_t to, int32_t instrument) {
    Send(to, TWLocalMessages::UnisonBonusUpdate(instrument));
}

void TWLocalNetwork::WriteUnisonBonusSucceed(int32_t to) {
    Send(to, TWLocalMessages::UnisonBonusSucceed());
}

void TWLocalNetwork::WritePlayerSavior(int32_t to) {
    Send(to, TWLocalMessages::PlayerSavior());
}

void TWLocalNetwork::WritePlayerScore(int32_t to, int32_t player, const TWScore& score) {
    Send(to, TWLocalMessages::PlayerScore(player, score));
}

void TWLocalNetwork::V2WriteNetworkProtocolAvailable(int32_t to) {
    Send(to, TWLocalMessages::NetworkProtocolAvailable());
}

void TWLocalNetwork::V2WriteClockSynch(int32_t to, int32_t leaderTime) {
    Send(to, TWLocalMessages::V2ClockSynch(leaderTime));
}

void TWLocalNetwork::V2WriteClockSynchOk(int32_t to, int32_t leaderTime, int32_t ownTime) {
    Send(to, TWLocalMessages::V2ClockSynchOk(leaderTime, ownTime));
}

void TWLocalNetwork::V2WriteGameStart(int32_t to, int32_t start) {
    Send(to, TWLocalMessages::V2GameStart(start));
}

void TWLocalNetwork::OnNetworkError(int32_t kind) {
    // The network is torn down before the band hears the error, so the band sees each found peer
    // leave first and then finds the network type already reset.
    if (mNetworkType == TWTypes::kPeerToPeer) {
        Disconnect();
    }
    mBand.OnNetworkError(kind);
}

void TWLocalNetwork::OnPeerCandidateAdd(const String&) {
    // The candidate id is not passed on; the band re-reads the list through GetPeerCandidateIds.
    mBand.OnPeerCandidateUpdate();
}

void TWLocalNetwork::OnPeerCandidateRemove(const String&) {
    mBand.OnPeerCandidateUpdate();
}

void TWLocalNetwork::OnPeerLeft(int32_t connection) {
    // Slot 3 is never found, so its departure only clears the waiting flag and the band is not
    // told.
    if (connection == kWaitingSlot) {
        mPeerWaiting = false;
    }
    // Connections never found, already released or already reported are ignored, so each found
    // peer's departure reaches the band at most once.
    if (!IsFound(connection)) {
        return;
    }
    mFound[connection] = false;
    mFoundTimes[connection] = 0;
    mBand.OnPeerLeft(connection);
}

void TWLocalNetwork::OnPeerFound(int32_t connection, bool accepted) {
    if (connection < 0 || connection >= kBandSlots) {
        // A peer beyond the band's three. One this device accepted waits while the band
        // sees whether it can take it (a connection may be held by a device that has not
        // become a player); any other is refused, told the band is full and its link
        // dropped, so that its device does not wait for a slot.
        if (accepted && connection == kWaitingSlot && !mPeerWaiting) {
            // The flag is set before asking the band so HasWaitingPeer is true inside
            // OnPeerWaiting, which may admit the peer or turn it away there and then; a false
            // answer clears it and falls through to TurnAway.
            mPeerWaiting = true;
            if (mBand.OnPeerWaiting()) {
                return;
            }
            mPeerWaiting = false;
        }
        TurnAway(connection);
        return;
    }
    // A repeated report keeps the first found time and does not announce the peer again.
    if (mFound[connection]) {
        return;
    }
    mFound[connection] = true;
    mFoundTimes[connection] = Now();
    // A peer found without acceptance is still marked, so its messages are read, but the band is
    // not told of it.
    if (accepted) {
        mBand.OnPeerFound(connection);
    }
}

int32_t TWLocalNetwork::OnPeerMessageReceived(int32_t connection, const signed char* bytes,
                                              int32_t position, int32_t length) {
    // Returning length skips the rest of the packet, and the transport's read loop ends because
    // the position has reached length. Sender 4 bypasses the found check.
    if (connection != TWTypes::kThisDevice && !IsFound(connection)) {
        return length;
    }
    return TWLocalMessages::Read(mBand, connection, bytes, position, length);
}
