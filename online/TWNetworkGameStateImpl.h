#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "framework/String.h"
#include "game/TWNetworkGameState.h"
#include "online/TWLocalMessages.h"
#include "online/TWLocalNetworkReceiver.h"
#include "songs/TWTypes.h"

class BitArray;
class CommandHandler;
class PeerMedium;
class SongManager;
class TWFacade;
class TWLocalNetwork;
class TWNetworkPlayerGameState;
class TWNetworkPlayerState;
class TWScore;

// The working local band, made by the online services' manager factory: up to four players
// on up to four devices over the peer link (TWLocalNetwork), player 0 the leader, which
// arbitrates requests and broadcasts. It gives players their slots as devices join, merges
// the devices' song lists, arbitrates instruments, mirrors menu commands, synchronises the
// song start (version 2: the leader measures every device's round trip and clock offset and
// tells each the start in its own clock; version 1: one ping and a fixed delay), exchanges
// every player's in-game state, judges the unison bonus, counts saves and collects scores.
// What happens reaches the current screen as notices through the controller.
//
// A device the leader takes in is a member once it sends its player (its device name); until
// then its place shows nowhere, counts for nothing and holds the band back in nothing (the
// start included), it goes at the member bound, and a newcomer that finds no other place takes
// it (one that comes while the device may still answer waits for it on the leader's spare
// link). A newcomer is told the band is full only when every place holds a member.
//
// A joiner whose leader is lost drops the band and goes back to the list of bands, which is
// told of the lost link as it comes (so the player learns why the song or menu was left).
//
// Peers are not trusted:
// - A message about player p is taken only when it came on p's connection (joiners reach
//   every other player through the leader's link, so the leader relays each joiner's
//   player messages to the others); a device never takes another's word about its own
//   player.
// - Messages only the leader sends are taken only from the leader's connection, and
//   messages meant for the leader only by the leader.
// - Menu commands: the leader runs and relays one only when its player field is the
//   sender's slot, joiners only from the leader; either way only the band screens'
//   commands pass (CommandHandler::ExecutePeerCommand). A song is started only when it is
//   in the band's merged list.
// - Start countdowns are held within 0 to kMaxCountdownMs, measurements with a negative
//   round trip are dropped, and a ready call while a synchronisation runs is ignored.
//
// Everything it needs from the device is injectable (Environment), so several bands run in
// one process. Main thread only; messages to this device are read synchronously, so many
// operations re-enter the band before they return.
class TWNetworkGameStateImpl : public TWNetworkGameState, public TWLocalNetworkReceiver {
public:
    struct Environment {
        std::function<int32_t()> clock;     // empty: Application::GetRealTime
        std::function<String()> deviceName; // empty: the device's user-given name
        TWFacade* facade = nullptr;         // null: TWFacade::Get()
        CommandHandler* commands = nullptr; // null: GameCommandHandler::Get()
        SongManager* songs = nullptr;       // null: SongManager::Get()
        PeerMedium* medium = nullptr;       // null: the installed PeerMedium
        // The live session's score record of a player (empty: the current live session's slot;
        // a null answer: not kept).
        std::function<TWScore*(int32_t player)> playerScore;
        // The protocol version this device announces; below 2 it announces none.
        int32_t protocolVersion = 2;
        // Tells the player of a departure from the band: another player's (its slot and
        // device name), or this device's own when it left because the game went to the
        // background (player -1, no name). Empty: a message popup.
        std::function<void(int32_t player, const String& name)> tellDeparture;
    };

    static constexpr int32_t kLeaderLobbySceneId = 19;
    static constexpr int32_t kJoinerLobbySceneId = 20;
    static constexpr int32_t kStatePeriodMs = 500;
    static constexpr int32_t kV2WindowMs = 2000;
    static constexpr int32_t kV2PingStepMs = 50;
    static constexpr int32_t kV2StartDelayMs = 2000;
    static constexpr int32_t kV1WindowMs = 1000;
    static constexpr int32_t kV1StartDelayMs = 1000;
    static constexpr int32_t kMaxCountdownMs = 10000;
    // How long a device the leader took in may take to send its player (its device name,
    // which a joiner sends as soon as it is told its slot) before its link is dropped.
    static constexpr int32_t kMemberWaitMs = 5000;
    // How long such a device keeps its place against a newcomer that finds no other: a
    // joiner answers within a round trip of the link, well inside it. A newcomer that comes
    // earlier waits for the place (on the leader's waiting link), so neither of two devices
    // that come in turns can push the other out before it could answer.
    static constexpr int32_t kMemberAnswerMs = 1000;

    TWNetworkGameStateImpl();
    explicit TWNetworkGameStateImpl(Environment environment);
    // ClearPlayerData, then the local network goes.
    ~TWNetworkGameStateImpl() override;
    TWNetworkGameStateImpl(const TWNetworkGameStateImpl&) = delete;
    TWNetworkGameStateImpl& operator=(const TWNetworkGameStateImpl&) = delete;

    // Queries
    const TWNetworkPlayerState* GetPlayerState(int32_t player) const override;
    bool Exists(int32_t player) const override;
    // Members only: a device the leader took in counts once it has sent its player.
    int32_t GetPlayerCount() const override;
    bool IsMember(int32_t player) const override;
    int32_t GetPlayerIdLocal() const override { return mLocalPlayer; }
    bool IsLocalPlayerLeader() const override { return mLocalPlayer == 0; }
    String GetDeviceName(int32_t player) const override;
    int32_t GetInstrument(int32_t player) const override;
    int32_t GetDifficulty(int32_t player) const override;
    int32_t GetInstrumentLocal() const override;
    int32_t GetDifficultyLocal() const override;
    int32_t GetPlayerIdOfInstrument(int32_t instrument) const override;
    int32_t GetDifficultyOfInstrument(int32_t instrument) const override;
    bool IsInstrumentAssigned(int32_t instrument) const override;
    bool IsDifficultyAssigned(int32_t difficulty) const override;
    bool IsConnected(int32_t player) const override;
    bool IsNetworkFullyConnected() const override;
    bool IsUsingLatestNetworkProtocolVersion() const override;
    bool IsSongListMergedReady() const override { return mMergedSongs != nullptr; }
    const BitArray* GetMergedSongList() const { return mMergedSongs; }
    int32_t GetConnectionCount() const override;
    bool IsConnecting() const override;
    int32_t GetPeerCandidateCount() const override;
    int32_t GetPeerCandidateIds(String* ids, int32_t max) const override;
    String GetPeerCandidateDeviceName(const String& peer) const override;

    // Requests of the menus
    void InitializeServer() override;
    void StartPeerSearching(int32_t networkType, bool asLeader) override;
    void ConnectPeer(int32_t networkType, const String& peer) override;
    void ConnectStop() override;
    void CheckNetworkStatusUpdate() override;
    void PlayerRemoveDisconnected() override;
    void OnMenuInitSongListReadyLocal() override;
    void CheckSongListMerge() override;
    void OnMenuSongListUpdateLocal(int32_t sort, int32_t scroll, int32_t row) override;
    void OnMenuSongListReadyLocal(int32_t song) override;
    void OnMenuMusicianSelectUpdateLocal(int32_t instrument) override;
    void OnMenuDifficultySelectUpdateLocal(int32_t difficulty) override;
    void OnMenuCommandSynchronizedLocal(int32_t command) override;
    void Disconnect() override;
    void Terminate() override;
    void OnSuspend() override;
    void ClearSessionData() override;
    void ClearPlayerData() override;

    // The song
    void OnGameStartReadyLocal() override;
    void OnGameStartTime(int32_t elapsed) override;
    void OnLocalEvent(int32_t message, int32_t parameter) override;
    void OnTime(int32_t elapsed) override;
    void OnSongSpecUpdateLocal(int32_t baseScore, int32_t noteCount) override;
    void OnPlayerScoreUpdateLocal(const TWScore& score) override;
    int32_t GetOverdriveMultiplier() const override;
    int32_t GetPoints() const override;
    int32_t GetSongBaseScore() const override;
    int32_t GetMaxOverdriveDuration() const override { return mLongestBandOverdrive; }
    bool IsFailedAny() const override;
    bool IsFailedLocal() const override;
    bool CanBeSavedLocal() const override;
    bool CanBeSavedAny() const override;
    void ClearGameData() override;
    bool IsInGame() const { return mInGame; }
    bool IsUnisonRunning() const { return mUnisonRunning; }
    int32_t GetSynchWindow() const { return mSynchWindow; }

    TWLocalNetwork& GetLocalNetwork() { return *mNetwork; }

    // Once the band has fallen apart because its leader was lost, the next screen that
    // attaches (the list of bands the player is sent to) is told of the lost link: notice 57
    // with TWTypes::kSessionDropped, right as it attaches.
    //
    // Departures of players (devices that gave their names) are told to the player
    // (Environment::tellDeparture) on a screen that is no game scene, so a song is never
    // covered: a player who leaves while a menu shows is told at once, one who leaves during a
    // song when the next screen attaches (the band's results). A leader gone ends the band: its
    // joiners are told the connection was lost instead. A device that left its band because
    // the game went to the background (OnSuspend) is told so on the first screen that attaches
    // after it.
    void SetController(BaseController* controller) override;

    // TWLocalNetworkReceiver
    void OnNetworkError(int32_t kind) override;
    void OnPeerCandidateUpdate() override;
    void OnPeerFound(int32_t connection) override;
    void OnPeerLeft(int32_t connection) override;
    bool OnPeerWaiting() override;
    void OnPlayerLeft(int32_t sender, int32_t player) override;
    void OnPlayerFound(int32_t sender, int32_t player, const String& name) override;
    void OnPlayerFoundSelf(int32_t sender, int32_t player) override;
    void OnPlayerFoundSelfInfo(int32_t sender, int32_t player, const String& name) override;
    void OnNetworkStatusUpdate(int32_t sender, int32_t player, int32_t flags) override;
    void OnMenuInitSongListReady(int32_t sender, const BitArray& songs) override;
    void OnMenuInitSongListReadyMerged(int32_t sender, const BitArray& songs) override;
    void OnMenuSongListUpdate(int32_t sender, int32_t sort, int32_t scroll, int32_t row) override;
    void OnMenuSongListReady(int32_t sender, int32_t song) override;
    void OnMenuMusicianSelectUpdateQuery(int32_t sender, int32_t instrument) override;
    void OnMenuMusicianSelectUpdate(int32_t sender, int32_t player, int32_t instrument) override;
    void OnMenuDifficultySelectUpdate(int32_t sender, int32_t player, int32_t difficulty) override;
    void OnMenuCommandSynchronized(int32_t sender, int32_t player, int32_t scene,
                                   int32_t command) override;
    void OnSongSpecUpdate(int32_t sender, int32_t player, int32_t baseScore,
                          int32_t noteCount) override;
    void OnGameStartReady(int32_t sender) override;
    void V1OnClockSynchReady(int32_t sender) override;
    void V1OnClockSynchReadyOk(int32_t sender) override;
    void V1OnClockSynch(int32_t sender, int32_t leaderTime) override;
    void V1OnClockSynchOk(int32_t sender, int32_t leaderTime) override;
    void V1OnGameStart(int32_t sender, int32_t leaderTime) override;
    void OnGameStateUpdateRemote(int32_t sender, int32_t player,
                                 const TWNetworkPlayerGameState& state) override;
    void OnUnisonBonusStart(int32_t sender) override;
    void OnUnisonBonusFailed(int32_t sender) override;
    void OnUnisonBonusUpdate(int32_t sender, int32_t instrument) override;
    void OnUnisonBonusSucceed(int32_t sender) override;
    void OnPlayerSavior(int32_t sender) override;
    void OnPlayerScoreUpdateRemote(int32_t sender, int32_t player, const TWScore& score) override;
    void OnNetworkProtocolAvailable(int32_t sender, int32_t version) override;
    void V2OnClockSynch(int32_t sender, int32_t leaderTime) override;
    void V2OnClockSynchOk(int32_t sender, int32_t leaderTime, int32_t ownTime) override;
    void V2OnGameStart(int32_t sender, int32_t start) override;
    void OnBandFull(int32_t sender) override;

private:
    // Sets a flag for the duration of the band's own leaving, so the departures it causes
    // do not also run the navigation meant for a peer that left.
    class Leaving;

    int32_t Now() const;
    String OwnDeviceName() const;
    TWFacade* Facade() const;
    CommandHandler* Commands() const;
    SongManager* Songs() const;
    bool IsLiveSession() const;
    int32_t Notify(int32_t id, int32_t parameter);

    // One place of the band: the record of the player who holds it, and what the band keeps
    // about the place beside it.
    struct Place {
        TWNetworkPlayerState* player = nullptr; // owned; null: the place is free
        // On the leader: the device on the place was taken in but has not sent its player yet
        // (since then). It shows nowhere, counts for nothing, holds the band back in nothing,
        // gives the place up to a newcomer that needs it, and goes at the member bound.
        bool awaiting = false;
        int32_t since = 0;
        // A departure from the place not yet told to this device's player, with the device name
        // of the one who left (kept after the place is freed or taken again).
        bool departed = false;
        String departedName;

        bool IsMember() const { return player != nullptr && !awaiting; }
        // The record is released and the place is free; its untold departure stays.
        void Free();
    };

    TWNetworkPlayerState* Player(int32_t player) const;
    // The record of a member (any place on a joiner; on the leader, one whose device has sent
    // its player), null otherwise.
    TWNetworkPlayerState* Member(int32_t player) const;
    // Member (p) of every place.
    std::array<TWNetworkPlayerState*, TWTypes::kPlayerCount> Members() const;
    // The first member on the connection.
    TWNetworkPlayerState* PlayerOnConnection(int32_t connection) const;
    TWNetworkPlayerState* LocalPlayer() const { return Player(mLocalPlayer); }
    // Player 0's connection, -1 without one.
    int32_t LeaderConnection() const;
    // The message came from the leader: its loopback on the leader, its link on a joiner.
    bool IsFromLeader(int32_t sender) const;
    // The message came on the connection of the player it is about.
    bool IsAbout(int32_t sender, int32_t player) const;
    // A message for the leader only: this device leads.
    bool ForLeader() const { return mLocalPlayer == 0; }
    // The leader passes a joiner's player message on to every other joiner.
    void RelayToOthers(int32_t sender, const TWLocalMessages::Message& message);

    void PlayerAdd(int32_t player, int32_t connection, const String& name);
    void PlayerRemove(int32_t player);
    // The leader drops the links of devices it took in that have not sent their player in
    // time, then sees to a newcomer that waits for a place (PlaceWaitingPeer).
    void DropLateNewcomers();
    // The leader gives a newcomer that waits on its link a place: a free one, or the place of
    // the device that has waited longest without sending its player once kMemberAnswerMs has
    // passed for it (that device's link is dropped). With neither, it waits while such a
    // device may still answer; once every place holds a member it is told the band is full.
    void PlaceWaitingPeer();
    // Frees a place whose device never sent its player, dropping its link at once.
    void ReleaseNonMember(int32_t player);
    // The place whose device has waited longest without sending its player, -1 when none.
    int32_t OldestNonMember() const;
    int32_t FirstFreeSlot() const;
    void PlayerFoundSelf(int32_t sender, int32_t player);
    void PlayerLeft(int32_t player);
    // Tells the departures not yet told, when the attached screen is no game scene.
    void TellDepartures();
    bool IsCommandSceneCurrent(int32_t scene) const;

    void OnClockSynchReadyBand();
    int32_t SmallestProtocolVersion() const;
    // Every occupied, connected slot carries the mark (and there is one).
    bool AllAnswered(int32_t mark) const;
    void StartCountdown(int32_t notice, int32_t milliseconds);

    void SendStateNow();
    void ApplyRemoteState(int32_t player, const TWNetworkPlayerGameState& state);
    void OnGameStateUpdate(int32_t player, const TWNetworkPlayerGameState& before,
                           const TWNetworkPlayerGameState& after);
    void UnisonEndCheck();
    int32_t CountOverdriveActive() const;

    Environment mEnvironment;
    std::unique_ptr<TWLocalNetwork> mNetwork;
    Place mPlaces[4];
    int32_t mLocalPlayer = -1;
    BitArray* mMergedSongs = nullptr;
    int32_t mV1PingTime = -1;
    int32_t mSynchWindow = -1;
    bool mInGame = false;
    bool mUnisonRunning = false;
    int32_t mBandOverdriveStart = -1;
    int32_t mLongestBandOverdrive = -1;
    int32_t mStateCountdown = -1;
    int32_t mLeavingDepth = 0;
    // The leader was lost: the lost link is told to the next screen that attaches, one other
    // than the screen that was attached then (compared only while that screen is known to be
    // alive: a detachment clears it).
    bool mLeaderLostNotice = false;
    const BaseController* mLeaderLostOn = nullptr;
    // This device's own leaving when the game went to the background, not yet told.
    bool mLeftInBackground = false;
};
