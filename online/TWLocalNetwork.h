#pragma once

#include <cstdint>
#include <functional>

#include "framework/String.h"
#include "online/TWLocalMessages.h"
#include "online/TWLocalNetworkBluetooth.h"
#include "online/TWLocalSubNetworkListener.h"

class BitArray;
class PeerMedium;
class TWLocalNetworkReceiver;
class TWNetworkPlayerGameState;
class TWScore;

// The band's message layer over the peer link: it keeps which of the peer slots 0 to 2 were
// found, turns the transport's events into band events, sends the messages of
// TWLocalMessages and reads received packets for the band (TWLocalNetworkReceiver). A fourth
// peer (slot 3) is never part of the band: one this device accepted while the three were held
// waits there, unannounced and unread, for the band to free a connection for it
// (AdmitWaitingPeer) or to turn it away; any other is refused and its link dropped.
//
// Writers take the destination connection first: 0 to 2 a peer slot, 4 this device, 5 all
// connected peers, 6 all connected peers and this device (3 is delivered like 6). Nothing is
// sent to any other address (a missing player's -1), nor while the network type is not 1,
// the peer link; nothing is reported either. A message to this device is read
// synchronously, before the writer returns, so the band's handlers are re-entered.
//
// The reader drops messages from a slot that was never found or has left, from slot 3 and
// from a negative sender; messages this device sent itself (sender 4) are always read. A
// link error first shuts the network down (each found peer reported left, in slot order),
// then reaches the band. Main thread only.
class TWLocalNetwork : public TWLocalSubNetworkListener {
public:
    static constexpr int32_t kBandSlots = 3;
    // The transport's slot beyond the band's, where an accepted peer waits.
    static constexpr int32_t kWaitingSlot = TWLocalNetworkBluetooth::kSlots - 1;

    // clock: the real-time clock for the found marks (empty: Application::GetRealTime);
    // medium: the device's peer-to-peer service (null: the installed one).
    TWLocalNetwork(TWLocalNetworkReceiver& band, std::function<int32_t()> clock,
                   PeerMedium* medium = nullptr);
    ~TWLocalNetwork() override = default;
    TWLocalNetwork(const TWLocalNetwork&) = delete;
    TWLocalNetwork& operator=(const TWLocalNetwork&) = delete;

    static int32_t GetNetworkProtocolVersion() { return TWLocalMessages::kProtocolVersion; }

    int32_t GetNetworkType() const { return mNetworkType; }
    // Type 1, not while connecting, at most 2 connected peers: searches (first initialising
    // the link, as leader or joiner, when no peer is connected).
    void StartPeerSearching(int32_t type, bool asLeader);
    void ConnectPeer(int32_t type, int32_t connection, const String& peer);
    void ConnectStop();
    // Stops, drops every link (peers reported left) and sets the network type to 0.
    void Disconnect();
    void Terminate() { Disconnect(); }
    void OnSuspend() { Disconnect(); }
    // Treats the connection as left (the link itself is untouched).
    void Disconnect(int32_t connection);
    // Tells the peer on the connection (0 to 3) that the band is full and drops its link.
    void TurnAway(int32_t connection);
    // Drops the link of a found connection (0 to 2) and forgets it at once: the band hears
    // of no departure, and the connection is free for another peer.
    void Release(int32_t connection);
    // A peer accepted while the band's connections were held waits on slot 3.
    bool HasWaitingPeer() const { return mPeerWaiting; }
    // Gives the waiting peer the first free connection and reports it found; false, with
    // nothing done, when no peer waits or no connection is free.
    bool AdmitWaitingPeer();
    // Tells the waiting peer that the band is full and drops its link.
    void TurnAwayWaitingPeer();
    bool IsConnected(int32_t connection) const;
    bool IsConnecting() const;
    int32_t GetConnectionCount() const;
    int32_t GetPeerCandidateCount() const;
    int32_t GetPeerCandidateIds(String* ids, int32_t max) const;
    String GetPeerCandidateDeviceName(const String& peer) const;
    bool IsFound(int32_t connection) const;

    // Writers (TWLocalMessages); each sends one message.
    void WriteKeepAlive(int32_t to);
    void WritePlayerLeft(int32_t to, int32_t player);
    void WritePlayerFound(int32_t to, int32_t player, const String& name);
    void WritePlayerFoundSelf(int32_t to, int32_t player);
    void WritePlayerFoundSelfInfo(int32_t to, int32_t player, const String& name);
    void WriteNetworkStatusUpdate(int32_t to, int32_t player, int32_t flags);
    void WriteMenuInitSongListReady(int32_t to, const BitArray& songs);
    void WriteMenuInitSongListReadyMerged(int32_t to, const BitArray& songs);
    void WriteMenuSongListUpdate(int32_t to, int32_t sort, int32_t scroll, int32_t row);
    void WriteMenuSongListReady(int32_t to, int32_t song);
    void WriteMenuMusicianSelectUpdateQuery(int32_t to, int32_t instrument);
    void WriteMenuMusicianSelectUpdate(int32_t to, int32_t player, int32_t instrument);
    void WriteMenuDifficultySelectUpdate(int32_t to, int32_t player, int32_t difficulty);
    void WriteMenuCommandSynchronized(int32_t to, int32_t player, int32_t scene, int32_t command);
    void WriteSongSpecUpdate(int32_t to, int32_t player, int32_t baseScore, int32_t noteCount);
    void WriteGameStartReady(int32_t to);
    void V1WriteClockSynchReady(int32_t to);
    void V1WriteClockSynchReadyOk(int32_t to);
    void V1WriteClockSynch(int32_t to, int32_t leaderTime);
    void V1WriteClockSynchOk(int32_t to, int32_t leaderTime);
    void V1WriteGameStart(int32_t to, int32_t leaderTime);
    void WriteGameStateUpdate(int32_t to, int32_t player, const TWNetworkPlayerGameState& state);
    void WriteUnisonBonusStart(int32_t to);
    void WriteUnisonBonusFailed(int32_t to);
    void WriteUnisonBonusUpdate(int32_t to, int32_t instrument);
    void WriteUnisonBonusSucceed(int32_t to);
    void WritePlayerSavior(int32_t to);
    void WritePlayerScore(int32_t to, int32_t player, const TWScore& score);
    void V2WriteNetworkProtocolAvailable(int32_t to);
    void V2WriteClockSynch(int32_t to, int32_t leaderTime);
    void V2WriteClockSynchOk(int32_t to, int32_t leaderTime, int32_t ownTime);
    void V2WriteGameStart(int32_t to, int32_t start);
    // Sends an already built message (the leader's relays).
    void Send(int32_t to, const TWLocalMessages::Message& message);

    // TWLocalSubNetworkListener
    void OnNetworkError(int32_t kind) override;
    void OnPeerCandidateAdd(const String& peer) override;
    void OnPeerCandidateRemove(const String& peer) override;
    void OnPeerLeft(int32_t connection) override;
    void OnPeerFound(int32_t connection, bool accepted) override;
    int32_t OnPeerMessageReceived(int32_t connection, const signed char* bytes, int32_t position,
                                  int32_t length) override;

    TWLocalNetworkBluetooth& GetTransport() { return mTransport; }

private:
    int32_t Now() const;

    TWLocalNetworkReceiver& mBand;
    std::function<int32_t()> mClock;
    int32_t mNetworkType = 0;
    TWLocalNetworkBluetooth mTransport;
    int32_t mFoundTimes[kBandSlots] = {};
    bool mFound[kBandSlots] = {};
    bool mPeerWaiting = false;
};
