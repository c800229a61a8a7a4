/*
 * Runs one device's part of a band of local-network players. It keeps up to kPlayers places, each
 * holding a player record, and tracks which place is this device's (mLocalPlayer, 0 for the
 * leader). The transport below calls in when peers appear, leave or send messages, and the menus
 * and the song call in for local events. The leader admits newcomers, makes a newcomer a member
 * once it sends its name, merges the song lists, hands out instruments, synchronises clocks,
 * starts the song and relays each joiner's messages to the others. Notices reach the screen
 * through the current controller's OnMsg. mLeavingDepth keeps a departure from being announced
 * while this device is leaving on its own.
 */
#include "online/TWNetworkGameStateImpl.h"

#include <algorithm>

#include "application/Application.h"
#include "framework/Device.h"
#include "framework/EntryPoint.h"
#include "framework/ObjectManager.h"
#include "game/BaseController.h"
#include "game/BaseScene.h"
#include "game/BitArray.h"
#include "game/CommandHandler.h"
#include "game/CommandIds.h"
#include "game/GameCommandHandler.h"
#include "game/TWNetworkPlayerGameState.h"
#include "game/TWNetworkPlayerState.h"
#include "game/Utilities.h"
#include "game/popups/Popup.h"
#include "game/popups/PopupBuilder.h"
#include "online/TWLocalNetwork.h"
#include "songs/MultiplayerLiveSession.h"
#include "songs/SongManager.h"
#include "songs/TWFacade.h"
#include "songs/TWScore.h"
#include "songs/TWTypes.h"

namespace {

using C = CommandIds;
using GameState = TWNetworkPlayerGameState;

constexpr int32_t kPlayers = TWTypes::kPlayerCount;

// Gameplay messages of the local player (TWTypes) and the notices sent to the screen
// (TWNetworkGameState), by short names.
enum Message : int32_t {
    kGemHit = TWTypes::kMsgGemHit,
    // The crowd ids are treated as one per instrument in a row after kCrowdGuitar. OnLocalEvent
    // accepts kCrowdGuitar to kCrowdGuitar + 2, and ApplyRemoteState sends kCrowdGuitar +
    // instrument.
    kCrowdGuitar = TWTypes::kMsgCrowdValueGuitar,
    kCrowdVocals = TWTypes::kMsgCrowdValueVocals,
    kScore = TWTypes::kMsgScoreChanged,
    kLongestStreak = TWTypes::kMsgMaxStreakChanged,
    kOverdriveReady = TWTypes::kMsgOverdriveReady,
    kOverdriveActivated = TWTypes::kMsgOverdriveActivated,
    kOverdriveOver = TWTypes::kMsgOverdriveOver,
    kPhraseStarted = TWTypes::kMsgPhraseStarted,
    kPhraseBroken = TWTypes::kMsgPhraseBroken,
    kPhraseCompleted = TWTypes::kMsgPhraseCompleted,
    kSoloStarted = TWTypes::kMsgSoloStarted,
    kSoloOver = TWTypes::kMsgSoloOver,
    kNetworkError = TWNetworkGameState::kNoticeNetworkError,
    kPeerCandidates = TWNetworkGameState::kNoticePeerCandidatesChanged,
    kPlayerLeftNotice = TWTypes::kMsgPlayerLeft,
    kPlayerAdded = TWNetworkGameState::kNoticePlayerAdded,
    kPlayerNamed = TWNetworkGameState::kNoticePlayerNamed,
    kPlayerStatus = TWNetworkGameState::kNoticePlayerLinkChanged,
    kSongListSort = TWNetworkGameState::kNoticeSongListOrder,
    kSongListScroll = TWNetworkGameState::kNoticeSongListOffset,
    kSongListRow = TWNetworkGameState::kNoticeSongListRow,
    kInstrumentSet = TWNetworkGameState::kNoticeInstrumentAssigned,
    kDifficultySet = TWNetworkGameState::kNoticeDifficultyChanged,
    kStartV1 = TWTypes::kMsgGameStartV1,
    kUnisonStarted = TWTypes::kMsgUnisonStarted,
    kUnisonFailed = TWTypes::kMsgUnisonFailed,
    kUnisonInstrumentDone = TWTypes::kMsgUnisonInstrumentDone,
    kUnisonSucceeded = TWTypes::kMsgUnisonWon,
    kPlayerSaved = TWTypes::kMsgPlayerSaved,
    kSavior = TWTypes::kMsgSaviorActivated,
    kStartV2 = TWTypes::kMsgGameStartV2,
};

// Only the transport's peer slots pass this test. kThisDevice and any negative id fail it.
bool IsPeerConnection(int32_t connection) {
    return connection >= 0 && connection < TWLocalNetwork::kBandSlots;
}

// The popup texts of departures: another player's ("[n]" its number, 1 for the leader, and
// "[x]" its device name), and this device's own when the game went to the background.
constexpr int32_t kPlayerLeftText = 77;
constexpr int32_t kLeftInBackgroundText = 78;

// Only the first occurrence of the mark is replaced. When the mark is absent, the text stays as it
// is.
void ReplaceMark(String& text, const char16_t* mark, const String& value) {
    const String marker(mark);
    const int32_t at = text.FindSubstring(marker);
    if (at >= 0) {
        text.ReplaceStringAt(at, value, marker.GetLength());
    }
}

// The departure told as a warning popup that the select key closes.
void ShowDeparturePopup(int32_t player, const String& name) {
    // A negative player selects the text for this device leaving in the background, and no marks
    // are filled in. When the package has no such string, nothing is shown.
    const String* base = EntryPoint::GetString(
        CommandHandler::kPopupTextPackage, player < 0 ? kLeftInBackgroundText : kPlayerLeftText);
    if (base == nullptr) {
        return;
    }
    String text(*base);
    if (player >= 0) {
        // The number first: a device name is shown as given, marks and all.
        ReplaceMark(text, u"[n]", String(player + 1));
        ReplaceMark(text, u"[x]", ShownDeviceName(name));
    }
    // The builder holds a pointer to the local text, so Build has to run while the text still
    // exists.
    PopupBuilder builder;
    builder.text = &text;
    builder.type = Popup::kWarningType;
    builder.selectEnabled = true;
    builder.selectCommand = C::cmdSelectAndHidePopup;
    builder.Build();
}

} // namespace

// This is a scoped counter of leaving. While mLeavingDepth is above zero, PlayerLeft records no
// departure and tells none, and OnPeerLeft skips its live-session reactions. The counter allows
// nesting.
class TWNetworkGameStateImpl::Leaving {
public:
    explicit Leaving(TWNetworkGameStateImpl& band) : mBand(band) { ++mBand.mLeavingDepth; }
    ~Leaving() { --mBand.mLeavingDepth; }
    Leaving(const Leaving&) = delete;
    Leaving& operator=(const Leaving&) = delete;

private:
    TWNetworkGameStateImpl& mBand;
};

// With an empty Environment, every hook falls back to the application's global objects.
TWNetworkGameStateImpl::TWNetworkGameStateImpl() : TWNetworkGameStateImpl(Environment{}) {}

// The network gets this object as its listener, along with the environment's clock and medium.
TWNetworkGameStateImpl::TWNetworkGameStateImpl(Environment environment)
    : mEnvironment(std::move(environment)),
      mNetwork(std::make_unique<TWLocalNetwork>(*this, mEnvironment.clock, mEnvironment.medium)) {}

// The controller is detached first, which clears mLeaderLostOn, and TellDepartures then finds no
// screen to tell. The records are freed while the network still exists.
TWNetworkGameStateImpl::~TWNetworkGameStateImpl() {
    SetController(nullptr);
    ClearPlayerData();
    mNetwork.reset();
}

// -------------------------------------------------------------------------------------------
// The device

int32_t TWNetworkGameStateImpl::Now() const {
    // The time comes from the injected clock when one is set, otherwise from the application's
    // real time. Callers only compare these values by their differences.
    return mEnvironment.clock ? mEnvironment.clock() : Application::GetRealTime();
}

// The injected name is used when set, otherwise the device's own name.
String TWNetworkGameStateImpl::OwnDeviceName() const {
    return mEnvironment.deviceName ? mEnvironment.deviceName()
                                   : VnDeviceImplementor::GetDeviceName();
}

// Like the other accessors below, this prefers the injected object and otherwise uses the global
// instance. The result can still be null, so callers check it.
TWFacade* TWNetworkGameStateImpl::Facade() const {
    return mEnvironment.facade != nullptr ? mEnvironment.facade : TWFacade::Get();
}

CommandHandler* TWNetworkGameStateImpl::Commands() const {
    return mEnvironment.commands != nullptr ? mEnvironment.commands : GameCommandHandler::Get();
}

SongManager* TWNetworkGameStateImpl::Songs() const {
    return mEnvironment.songs != nullptr ? mEnvironment.songs : SongManager::Get();
}

// Only the multiplayer-live session type counts. Without a facade the answer is false.
bool TWNetworkGameStateImpl::IsLiveSession() const {
    const TWFacade* facade = Facade();
    return facade != nullptr && facade->GetCurrentSessionType() == TWTypes::kMultiplayerLive;
}

// A leader-lost notice waits for a screen other than the one that was current when the leader was
// lost. For example, the leader is lost on lobby screen L and the game list G is pushed:
// SetController(G) finds G != L and sends kSessionDropped once. A null controller also forgets L,
// so the next screen of any kind gets the notice.
void TWNetworkGameStateImpl::SetController(BaseController* controller) {
    TWNetworkGameState::SetController(controller);
    if (controller == nullptr) {
        mLeaderLostOn = nullptr;
    } else if (mLeaderLostNotice && controller != mLeaderLostOn) {
        mLeaderLostNotice = false;
        mLeaderLostOn = nullptr;
        Notify(kNetworkError, TWTypes::kSessionDropped);
    }
    TellDepartures();
}

// Pending departures are told only while a screen is set and it is not a game scene, so a
// departure during a song waits for the next menu. Each flag is cleared before it is told, so a
// tell that calls back in does not repeat it.
void TWNetworkGameStateImpl::TellDepartures() {
    const BaseController* controller = GetController();
    const auto* scene = dynamic_cast<const BaseScene*>(controller);
    if (controller == nullptr || (scene != nullptr && scene->HasFlag(BaseScene::kGameScene))) {
        return;
    }
    // The tellDeparture hook is used when set, otherwise the popup.
    const auto& tell = mEnvironment.tellDeparture ? mEnvironment.tellDeparture : ShowDeparturePopup;
    if (mLeftInBackground) {
        mLeftInBackground = false;
        tell(-1, String());
    }
    for (int32_t p = 0; p < kPlayers; ++p) {
        Place& place = mPlaces[p];
        if (place.departed) {
            place.departed = false;
            // The name is copied before it is cleared, because it is passed on after the clear.
            const String name = place.departedName;
            place.departedName = String();
            tell(p, name);
        }
    }
}

// Returns the controller's answer, or 0 when no controller is set.
int32_t TWNetworkGameStateImpl::Notify(int32_t id, int32_t parameter) {
    BaseController* controller = GetController();
    return controller != nullptr ? controller->OnMsg(nullptr, id, parameter) : 0;
}

// -------------------------------------------------------------------------------------------
// Slots

void TWNetworkGameStateImpl::Place::Free() {
    SafeRelease(player);
    awaiting = false;
    since = 0;
}

// Returns any record, including a newcomer's. Member below returns only what Place::IsMember
// accepts.
TWNetworkPlayerState* TWNetworkGameStateImpl::Player(int32_t player) const {
    return TWTypes::IsValidPlayer(player) ? mPlaces[player].player : nullptr;
}

TWNetworkPlayerState* TWNetworkGameStateImpl::Member(int32_t player) const {
    return TWTypes::IsValidPlayer(player) && mPlaces[player].IsMember() ? mPlaces[player].player
                                                                        : nullptr;
}

// The array is indexed by player and holds null for every place that is not a member's, so callers
// skip nulls.
std::array<TWNetworkPlayerState*, TWTypes::kPlayerCount> TWNetworkGameStateImpl::Members() const {
    std::array<TWNetworkPlayerState*, kPlayers> members{};
    for (int32_t p = 0; p < kPlayers; ++p) {
        members[static_cast<size_t>(p)] = Member(p);
    }
    return members;
}

// Searches only the members and returns the first whose connection matches.
TWNetworkPlayerState* TWNetworkGameStateImpl::PlayerOnConnection(int32_t connection) const {
    for (TWNetworkPlayerState* record : Members()) {
        if (record != nullptr && record->GetConnectionId() == connection) {
            return record;
        }
    }
    return nullptr;
}

// On the leader, player 0 is this device, so this returns the leader's own connection id. Without
// a player 0 it returns -1.
int32_t TWNetworkGameStateImpl::LeaderConnection() const {
    const TWNetworkPlayerState* leader = Player(0);
    return leader != nullptr ? leader->GetConnectionId() : -1;
}

// The leader accepts only its own messages (kThisDevice) as the leader's. A joiner accepts only
// those from the connection that holds player 0. For example, a joiner whose leader is on
// connection 2 accepts sender 2 but not 3 or kThisDevice.
bool TWNetworkGameStateImpl::IsFromLeader(int32_t sender) const {
    if (sender == TWTypes::kThisDevice) {
        return mLocalPlayer == 0;
    }
    return mLocalPlayer != 0 && IsPeerConnection(sender) && LeaderConnection() == sender;
}

// A message about a player must come from that player's own connection. This device speaks only
// for its own slot, and peers only for slots other than this device's. For example, with player 2
// on connection 1, sender 1 may report player 2 but not player 3.
bool TWNetworkGameStateImpl::IsAbout(int32_t sender, int32_t player) const {
    const TWNetworkPlayerState* record = Member(player);
    if (record == nullptr || record->GetConnectionId() != sender) {
        return false;
    }
    return sender == TWTypes::kThisDevice ? player == mLocalPlayer : player != mLocalPlayer;
}

// Joiners talk only to the leader. The leader forwards a joiner's message to every other slot that
// is found and connected, never back to the sender. Messages that come from this device are not
// relayed.
void TWNetworkGameStateImpl::RelayToOthers(int32_t sender,
                                           const TWLocalMessages::Message& message) {
    if (mLocalPlayer != 0 || !IsPeerConnection(sender)) {
        return;
    }
    for (int32_t connection = 0; connection < TWLocalNetwork::kBandSlots; ++connection) {
        if (connection != sender && mNetwork->IsFound(connection) &&
            mNetwork->IsConnected(connection)) {
            mNetwork->Send(connection, message);
        }
    }
}

// Any record already in the slot is replaced. When this device is added at a slot other than the
// one it holds, say 3 while it holds 1, slot 1 is freed first, so only one record stands for this
// device.
void TWNetworkGameStateImpl::PlayerAdd(int32_t player, int32_t connection, const String& name) {
    if (!TWTypes::IsValidPlayer(player)) {
        return;
    }
    if (connection == TWTypes::kThisDevice && mLocalPlayer != player && Player(mLocalPlayer)) {
        PlayerRemove(mLocalPlayer); // one record stands for this device
    }
    mPlaces[player].Free();
    mPlaces[player].player = new TWNetworkPlayerState(player, connection, name);
    if (connection == TWTypes::kThisDevice) {
        mLocalPlayer = player;
    }
}

// Removing this device's own slot leaves it with no place (mLocalPlayer -1).
void TWNetworkGameStateImpl::PlayerRemove(int32_t player) {
    if (!TWTypes::IsValidPlayer(player)) {
        return;
    }
    mPlaces[player].Free();
    if (player == mLocalPlayer) {
        mLocalPlayer = -1;
    }
}

// Only the leader does this. A newcomer that has waited kMemberWaitMs or longer without sending
// its name is released. After that, a waiting peer may get the place that was freed.
void TWNetworkGameStateImpl::DropLateNewcomers() {
    if (mLocalPlayer != 0) {
        return;
    }
    const int32_t now = Now();
    for (int32_t p = 0; p < kPlayers; ++p) {
        if (mPlaces[p].awaiting && now - mPlaces[p].since >= kMemberWaitMs) {
            ReleaseNonMember(p);
        }
    }
    PlaceWaitingPeer();
}

// Only a place still awaiting is released. The connection is read before PlayerRemove frees the
// record.
void TWNetworkGameStateImpl::ReleaseNonMember(int32_t player) {
    const TWNetworkPlayerState* record = Player(player);
    if (record == nullptr || !mPlaces[player].awaiting) {
        return;
    }
    // Never a member: its place is freed without a word to anyone (nobody was told of it),
    // and its link goes at once, so that its connection is free for another device.
    const int32_t connection = record->GetConnectionId();
    PlayerRemove(player);
    mNetwork->Release(connection);
}

// The leader first admits into a free place. If every place holds a member, the peer is turned
// away. Otherwise it waits until the oldest newcomer has had kMemberAnswerMs to answer, then frees
// that place and admits into it. A failed admission after the release turns the peer away. A
// failed first admission falls through to the same checks.
void TWNetworkGameStateImpl::PlaceWaitingPeer() {
    if (!mNetwork->HasWaitingPeer()) {
        return;
    }
    if (mLocalPlayer != 0) {
        mNetwork->TurnAwayWaitingPeer();
        return;
    }
    if (FirstFreeSlot() >= 0 && mNetwork->AdmitWaitingPeer()) {
        return;
    }
    const int32_t oldest = OldestNonMember();
    if (oldest < 0) {
        mNetwork->TurnAwayWaitingPeer(); // every place holds a member: the band is full
        return;
    }
    if (Now() - mPlaces[oldest].since < kMemberAnswerMs) {
        return; // it may still send its player: the newcomer waits
    }
    ReleaseNonMember(oldest);
    if (!mNetwork->AdmitWaitingPeer()) {
        mNetwork->TurnAwayWaitingPeer();
    }
}

// Compares by the difference of the times. For example, since values of 1000 and 900 give 900 -
// 1000 < 0, so the place from 900 is older. On a tie the lower index wins.
int32_t TWNetworkGameStateImpl::OldestNonMember() const {
    int32_t oldest = -1;
    for (int32_t p = 0; p < kPlayers; ++p) {
        if (mPlaces[p].awaiting && (oldest < 0 || mPlaces[p].since - mPlaces[oldest].since < 0)) {
            oldest = p;
        }
    }
    return oldest;
}

// Any record takes up a slot, including a newcomer's and one kept through a song after its player
// left.
int32_t TWNetworkGameStateImpl::FirstFreeSlot() const {
    for (int32_t p = 0; p < kPlayers; ++p) {
        if (mPlaces[p].player == nullptr) {
            return p;
        }
    }
    return -1;
}

// -------------------------------------------------------------------------------------------
// Queries

const TWNetworkPlayerState* TWNetworkGameStateImpl::GetPlayerState(int32_t player) const {
    return Player(player);
}

bool TWNetworkGameStateImpl::Exists(int32_t player) const {
    return Player(player) != nullptr;
}

// Counts members only, so newcomers that have not sent their name do not count.
int32_t TWNetworkGameStateImpl::GetPlayerCount() const {
    int32_t count = 0;
    for (int32_t p = 0; p < kPlayers; ++p) {
        count += IsMember(p) ? 1 : 0;
    }
    return count;
}

bool TWNetworkGameStateImpl::IsMember(int32_t player) const {
    return Member(player) != nullptr;
}

// Reads any record. A newcomer's record was created with an empty name until its name arrives.
String TWNetworkGameStateImpl::GetDeviceName(int32_t player) const {
    const TWNetworkPlayerState* record = Player(player);
    return record != nullptr ? record->GetDeviceName() : String();
}

// Returns -1 when the slot has no record.
int32_t TWNetworkGameStateImpl::GetInstrument(int32_t player) const {
    const TWNetworkPlayerState* record = Player(player);
    return record != nullptr ? record->GetInstrument() : -1;
}

int32_t TWNetworkGameStateImpl::GetDifficulty(int32_t player) const {
    const TWNetworkPlayerState* record = Player(player);
    return record != nullptr ? record->GetDifficulty() : -1;
}

int32_t TWNetworkGameStateImpl::GetInstrumentLocal() const {
    return GetInstrument(mLocalPlayer);
}

int32_t TWNetworkGameStateImpl::GetDifficultyLocal() const {
    return GetDifficulty(mLocalPlayer);
}

int32_t TWNetworkGameStateImpl::GetPlayerIdOfInstrument(int32_t instrument) const {
    for (int32_t p = 0; p < kPlayers; ++p) {
        const TWNetworkPlayerState* member = Member(p);
        if (member != nullptr && member->GetInstrument() == instrument) {
            return p;
        }
    }
    return -1;
}

// Returns 0 when no member plays the instrument.
int32_t TWNetworkGameStateImpl::GetDifficultyOfInstrument(int32_t instrument) const {
    const int32_t player = GetPlayerIdOfInstrument(instrument);
    return player >= 0 ? Member(player)->GetDifficulty() : 0;
}

bool TWNetworkGameStateImpl::IsInstrumentAssigned(int32_t instrument) const {
    return GetPlayerIdOfInstrument(instrument) >= 0;
}

bool TWNetworkGameStateImpl::IsDifficultyAssigned(int32_t difficulty) const {
    const auto members = Members();
    return std::any_of(members.begin(), members.end(), [difficulty](const auto* p) {
        return p != nullptr && p->GetDifficulty() == difficulty;
    });
}

// Needs a record with a connection id of 0 or more that the transport reports as connected. A
// negative id always reads as disconnected.
bool TWNetworkGameStateImpl::IsConnected(int32_t player) const {
    const TWNetworkPlayerState* record = Player(player);
    return record != nullptr && record->GetConnectionId() >= 0 &&
           mNetwork->IsConnected(record->GetConnectionId());
}

// Each member reports which slots it sees connected as a bit mask, as CheckNetworkStatusUpdate
// builds it. The band counts as fully connected when it has two or more members, this device
// reports a non-zero mask, and every member reports the same mask as this device. For example,
// with members 0, 1 and 2, this device reports 0b111; a member reporting 0b011 does not see player
// 2, and the answer is false.
bool TWNetworkGameStateImpl::IsNetworkFullyConnected() const {
    const TWNetworkPlayerState* local = Member(mLocalPlayer);
    if (GetPlayerCount() < 2 || local == nullptr || local->GetNetworkStatus() == 0) {
        return false;
    }
    // A device that has not sent its player yet is no member: it holds nothing back.
    for (const TWNetworkPlayerState* member : Members()) {
        if (member != nullptr && member->GetNetworkStatus() != local->GetNetworkStatus()) {
            return false;
        }
    }
    return true;
}

// Starts from this device's version and takes the minimum over all members.
int32_t TWNetworkGameStateImpl::SmallestProtocolVersion() const {
    int32_t version = TWLocalNetwork::GetNetworkProtocolVersion();
    for (const TWNetworkPlayerState* p : Members()) {
        if (p != nullptr) {
            version = std::min(version, p->GetNetworkProtocolVersion());
        }
    }
    return version;
}

bool TWNetworkGameStateImpl::IsUsingLatestNetworkProtocolVersion() const {
    return SmallestProtocolVersion() == TWLocalNetwork::GetNetworkProtocolVersion();
}

int32_t TWNetworkGameStateImpl::GetConnectionCount() const {
    return mNetwork->GetConnectionCount();
}

bool TWNetworkGameStateImpl::IsConnecting() const {
    return mNetwork->IsConnecting();
}

int32_t TWNetworkGameStateImpl::GetPeerCandidateCount() const {
    return mNetwork->GetPeerCandidateCount();
}

int32_t TWNetworkGameStateImpl::GetPeerCandidateIds(String* ids, int32_t max) const {
    return mNetwork->GetPeerCandidateIds(ids, max);
}

String TWNetworkGameStateImpl::GetPeerCandidateDeviceName(const String& peer) const {
    return mNetwork->GetPeerCandidateDeviceName(peer);
}

// -------------------------------------------------------------------------------------------
// Requests of the menus

void TWNetworkGameStateImpl::InitializeServer() {
    // Makes this device player 0 (the leader) without sending anything, because the sender is this
    // device.
    PlayerFoundSelf(TWTypes::kThisDevice, 0);
}

void TWNetworkGameStateImpl::StartPeerSearching(int32_t networkType, bool asLeader) {
    mNetwork->StartPeerSearching(networkType, asLeader);
}

void TWNetworkGameStateImpl::ConnectPeer(int32_t networkType, const String& peer) {
    mNetwork->ConnectPeer(networkType, 0, peer);
}

void TWNetworkGameStateImpl::ConnectStop() {
    mNetwork->ConnectStop();
}

void TWNetworkGameStateImpl::CheckNetworkStatusUpdate() {
    // Joiners and the leader alike report to the leader's connection. Without a slot of its own,
    // this device sends nothing.
    if (LocalPlayer() == nullptr) {
        return;
    }
    int32_t flags = 0;
    for (int32_t p = 0; p < kPlayers; ++p) {
        if (IsMember(p) && IsConnected(p)) {
            // Bit p is set for each member p seen connected. For example, members 0 and 2
            // connected give flags 0b101 = 5.
            flags |= 1 << p;
        }
    }
    mNetwork->WriteNetworkStatusUpdate(LeaderConnection(), mLocalPlayer, flags);
    // Protocol availability is sent only when the configured protocol version is at least the
    // current one.
    if (mEnvironment.protocolVersion >= TWLocalNetwork::GetNetworkProtocolVersion()) {
        mNetwork->V2WriteNetworkProtocolAvailable(LeaderConnection());
    }
}

// Runs the periodic housekeeping. It drops late newcomers and sends a keep-alive to every peer. A
// record with a negative connection goes through PlayerLeft again; that removes it outside a song
// and tells nothing, because PlayerLeft tells only records with a connection. A record whose link
// is down gets its connection disconnected.
void TWNetworkGameStateImpl::PlayerRemoveDisconnected() {
    DropLateNewcomers();
    mNetwork->WriteKeepAlive(TWTypes::kAllPeers);
    for (int32_t p = 0; p < kPlayers; ++p) {
        const TWNetworkPlayerState* record = Player(p);
        if (record == nullptr) {
            continue;
        }
        const int32_t connection = record->GetConnectionId();
        if (connection < 0) {
            PlayerLeft(p);
        } else if (!mNetwork->IsConnected(connection)) {
            mNetwork->Disconnect(connection);
        }
    }
}

void TWNetworkGameStateImpl::OnMenuInitSongListReadyLocal() {
    // Sets one bit per unlocked song of the pool, at the song's game code, and sends the set to
    // the leader.
    BitArray songs(TWLocalMessages::kSongSetBits);
    if (SongManager* manager = Songs()) {
        if (const SongPool* pool = manager->GetSongPool()) {
            for (int32_t i = 0; i < pool->Count(); ++i) {
                const Song* song = manager->GetSong(pool->GetSongId(i));
                if (song != nullptr && !song->IsLocked()) {
                    songs.Set(song->GetGameCode(), true);
                }
            }
        }
    }
    mNetwork->WriteMenuInitSongListReady(LeaderConnection(), songs);
}

// Only the leader merges, and only once: after the merge is sent to every device, this one
// included, mMergedSongs is set. The merge waits until every member has sent its list. The result
// is the intersection; for example, a leader with {1,2,3} and a member with {2,3,4} give {2,3}.
void TWNetworkGameStateImpl::CheckSongListMerge() {
    DropLateNewcomers();
    const TWNetworkPlayerState* leader = LocalPlayer();
    if (mLocalPlayer != 0 || mMergedSongs != nullptr || leader->GetSongList() == nullptr) {
        return;
    }
    const auto members = Members();
    for (const TWNetworkPlayerState* p : members) {
        if (p != nullptr && p->GetSongList() == nullptr) {
            return;
        }
    }
    BitArray merged(TWLocalMessages::kSongSetBits);
    merged.Assign(*leader->GetSongList());
    for (const TWNetworkPlayerState* p : members) {
        if (p != nullptr && p != leader) {
            BitArray::Intersect(merged, *p->GetSongList(), merged);
        }
    }
    mNetwork->WriteMenuInitSongListReadyMerged(TWTypes::kAllPeersAndThisDevice, merged);
}

void TWNetworkGameStateImpl::OnMenuSongListUpdateLocal(int32_t sort, int32_t scroll, int32_t row) {
    mNetwork->WriteMenuSongListUpdate(TWTypes::kAllPeers, sort, scroll, row);
}

void TWNetworkGameStateImpl::OnMenuSongListReadyLocal(int32_t song) {
    mNetwork->WriteMenuSongListReady(TWTypes::kAllPeers, song);
}

// The instrument choice goes to the leader as a query. Only the leader's answer sets it.
void TWNetworkGameStateImpl::OnMenuMusicianSelectUpdateLocal(int32_t instrument) {
    mNetwork->WriteMenuMusicianSelectUpdateQuery(LeaderConnection(), instrument);
}

void TWNetworkGameStateImpl::OnMenuDifficultySelectUpdateLocal(int32_t difficulty) {
    // The difficulty is not checked by the leader: it goes straight to every device, this one
    // included, for its own slot.
    if (LocalPlayer() != nullptr) {
        mNetwork->WriteMenuDifficultySelectUpdate(TWTypes::kAllPeersAndThisDevice, mLocalPlayer,
                                                  difficulty);
    }
}

void TWNetworkGameStateImpl::OnMenuCommandSynchronizedLocal(int32_t command) {
    if (LocalPlayer() == nullptr) {
        return;
    }
    const CommandHandler* commands = Commands();
    const int32_t scene = commands != nullptr ? commands->GetCurrentSceneId() : -1;
    // The current scene id travels along so the leader can drop a command chosen on a screen it no
    // longer shows.
    mNetwork->WriteMenuCommandSynchronized(LeaderConnection(), mLocalPlayer, scene, command);
}

void TWNetworkGameStateImpl::Disconnect() {
    // Links dropped while this device disconnects are not announced as departures.
    Leaving leaving(*this);
    mNetwork->Disconnect();
    ClearPlayerData();
}

void TWNetworkGameStateImpl::Terminate() {
    // Pending departure notices are forgotten, the current session is cleared, and only then are
    // the links and records dropped and the transport ended.
    Leaving leaving(*this);
    for (Place& place : mPlaces) {
        place.departed = false;
        place.departedName = String();
    }
    mLeftInBackground = false;
    if (TWFacade* facade = Facade()) {
        facade->SetCurrentSession(-1);
    }
    mNetwork->Disconnect();
    ClearPlayerData();
    mNetwork->Terminate();
}

void TWNetworkGameStateImpl::OnSuspend() {
    // A member leaves its band when the game goes to the background, and is told so when it
    // comes back.
    if (mLocalPlayer >= 0 && IsLiveSession()) {
        // The flag is set before the guard, so this device's own popup is told later, while the
        // departures that suspending causes are not.
        mLeftInBackground = true;
    }
    Leaving leaving(*this);
    mNetwork->OnSuspend();
}

// Keeps the records but clears their game and session data and the merged song list.
void TWNetworkGameStateImpl::ClearSessionData() {
    ClearGameData();
    for (Place& place : mPlaces) {
        if (place.player != nullptr) {
            place.player->ClearSessionData();
        }
    }
    SafeRelease(mMergedSongs);
}

// Frees every place and leaves this device with no slot. The departure flags survive (see
// Place::Free).
void TWNetworkGameStateImpl::ClearPlayerData() {
    ClearSessionData();
    for (Place& place : mPlaces) {
        place.Free();
    }
    mLocalPlayer = -1;
}

// -------------------------------------------------------------------------------------------
// Joining and leaving

void TWNetworkGameStateImpl::OnNetworkError(int32_t kind) {
    Notify(kNetworkError, kind);
}

void TWNetworkGameStateImpl::OnPeerCandidateUpdate() {
    Notify(kPeerCandidates, 0);
}

// On the first link, this device takes a place of its own when it has none. Only the leader places
// the newcomer. The leader's introduction (player 0 and its name) goes before the record is made,
// and the newcomer's slot number goes after it; the newcomer is expected to answer with its name.
void TWNetworkGameStateImpl::OnPeerFound(int32_t connection) {
    if (mLocalPlayer < 0) {
        const int32_t self = FirstFreeSlot();
        if (self < 0) {
            return;
        }
        PlayerAdd(self, TWTypes::kThisDevice, OwnDeviceName());
        Notify(kPlayerAdded, self);
    }
    if (mLocalPlayer != 0) {
        return;
    }
    int32_t slot = FirstFreeSlot();
    if (slot < 0) {
        // Every place is held (departed players keep theirs during a song): the newcomer takes
        // the place of a device that had its time to send its player and did not; else it is
        // not taken, told the band is full, and its link is dropped so it stops waiting.
        const int32_t late = OldestNonMember();
        if (late < 0 || Now() - mPlaces[late].since < kMemberAnswerMs) {
            mNetwork->TurnAway(connection);
            return;
        }
        ReleaseNonMember(late);
        slot = late;
    }
    mNetwork->WritePlayerFound(connection, 0, OwnDeviceName());
    // The record has no name yet. OnPlayerFoundSelfInfo fills it in.
    PlayerAdd(slot, connection, String());
    // A member once it sends its player (its name); until then it shows nowhere, counts for
    // nothing and holds nothing back, a newcomer may take its place, and its link goes when it
    // takes too long.
    mPlaces[slot].awaiting = true;
    mPlaces[slot].since = Now();
    Notify(kPlayerAdded, slot);
    mNetwork->WritePlayerFoundSelf(connection, slot);
}

// Returns false on a joiner, which does not place peers; the leader returns true after trying to
// place one.
bool TWNetworkGameStateImpl::OnPeerWaiting() {
    if (mLocalPlayer != 0) {
        return false;
    }
    PlaceWaitingPeer();
    return true;
}

// Runs on joiners only and ignores news of this device's own slot.
void TWNetworkGameStateImpl::OnPlayerFound(int32_t sender, int32_t player, const String& name) {
    if (mLocalPlayer == 0 || !IsPeerConnection(sender) || player == mLocalPlayer) {
        return;
    }
    // The first word of a leader names player 0; after that only the leader speaks.
    const bool firstContact = player == 0 && Player(0) == nullptr;
    if (!firstContact && !IsFromLeader(sender)) {
        return;
    }
    PlayerAdd(player, sender, name);
    Notify(kPlayerAdded, player);
}

void TWNetworkGameStateImpl::OnPlayerFoundSelf(int32_t sender, int32_t player) {
    // A peer never assigns slot 0, which is the leader's own.
    if (sender == TWTypes::kThisDevice || player == 0 || !IsFromLeader(sender)) {
        return;
    }
    PlayerFoundSelf(sender, player);
}

// Records this device in its slot and announces it. When a leader assigned the slot, its name goes
// back to the leader. When the device named itself through InitializeServer, nothing is sent.
void TWNetworkGameStateImpl::PlayerFoundSelf(int32_t sender, int32_t player) {
    const String name = OwnDeviceName();
    PlayerAdd(player, TWTypes::kThisDevice, name);
    Notify(kPlayerAdded, player);
    if (sender != TWTypes::kThisDevice) {
        mNetwork->WritePlayerFoundSelfInfo(sender, player, name);
    }
}

void TWNetworkGameStateImpl::OnPlayerFoundSelfInfo(int32_t sender, int32_t player,
                                                   const String& name) {
    TWNetworkPlayerState* newcomer = Player(player);
    // The name is accepted only for a record that sits on the sender's own connection while that
    // connection is still up.
    if (!ForLeader() || !IsPeerConnection(sender) || newcomer == nullptr ||
        newcomer->GetConnectionId() != sender || !IsConnected(player)) {
        return;
    }
    newcomer->SetDeviceName(name);
    mPlaces[player].awaiting = false;
    Notify(kPlayerNamed, player);
    // Introduces both ways: the newcomer learns of each connected member, and each of those learns
    // of the newcomer. This device and the newcomer itself are skipped.
    for (int32_t i = 0; i < kPlayers; ++i) {
        const TWNetworkPlayerState* other = Player(i);
        // Those that have not sent their player are introduced when they do.
        if (other == nullptr || i == mLocalPlayer || i == player || !IsConnected(i) ||
            !IsMember(i)) {
            continue;
        }
        mNetwork->WritePlayerFound(sender, i, other->GetDeviceName());
        mNetwork->WritePlayerFound(other->GetConnectionId(), player, name);
    }
    PlaceWaitingPeer(); // with every place now a member's, a waiting newcomer is told at once
}

void TWNetworkGameStateImpl::OnPlayerLeft(int32_t sender, int32_t player) {
    // Joiners accept a departure only from the leader. The leader learns of departures from its
    // own links in OnPeerLeft.
    if (mLocalPlayer != 0 && IsFromLeader(sender)) {
        PlayerLeft(player);
    }
}

void TWNetworkGameStateImpl::PlayerLeft(int32_t player) {
    TWNetworkPlayerState* record = Player(player);
    if (record == nullptr) {
        return;
    }
    // A departure is told to this device's player, unless this device is leaving itself (its
    // links go down with it), it is about this device's own slot or the leader's (a leader gone
    // ends the band, and its joiners are told the connection was lost), the player had left
    // already (a slot kept through a song is freed after it), or the slot's device never
    // became a player (it never gave its name).
    if (mLeavingDepth == 0 && mLocalPlayer >= 0 && player != mLocalPlayer && player != 0 &&
        record->GetConnectionId() >= 0 && !record->GetDeviceName().IsEmpty()) {
        mPlaces[player].departed = true;
        mPlaces[player].departedName = record->GetDeviceName();
    }
    // Only the leader tells the other peers.
    if (mLocalPlayer == 0) {
        mNetwork->WritePlayerLeft(TWTypes::kAllPeers, player);
    }
    record->SetConnectionId(TWNetworkPlayerState::kLeftDuringSong);
    // Overdrive, phrase and solo are ended in a copy of the state, and the copy goes through
    // ApplyRemoteState so the screen, the band's overdrive timing and the unison check see them
    // end. For example, an active overdrive gives a kOverdriveOver notice.
    GameState calm(record->GetGameState());
    calm.SetOverdriveState(GameState::kOverdriveNone);
    calm.SetEnergyPhraseState(GameState::kPhraseNone);
    calm.SetIsInSolo(false);
    ApplyRemoteState(player, calm);
    // During a song the slot and its points are kept, marked with kLeftDuringSong. Otherwise the
    // slot is freed now.
    if (!mInGame) {
        PlayerRemove(player);
    }
    Notify(kPlayerLeftNotice, player);
    if (mLeavingDepth == 0) {
        TellDepartures();
    }
}

// A newcomer that never became a member is removed quietly. A member's departure goes through
// PlayerLeft. In a live session that is not being left, the rest depends on whether the leader's
// link is still up.
void TWNetworkGameStateImpl::OnPeerLeft(int32_t connection) {
    for (int32_t p = 0; p < kPlayers; ++p) {
        const TWNetworkPlayerState* record = Player(p);
        if (record != nullptr && mPlaces[p].awaiting && record->GetConnectionId() == connection) {
            // Never a member: nobody was told of it, and no screen of the band moves for it.
            PlayerRemove(p);
            return;
        }
    }
    if (const TWNetworkPlayerState* record = PlayerOnConnection(connection)) {
        PlayerLeft(record->GetPlayerId());
    }
    if (!IsLiveSession() || mLeavingDepth > 0) {
        return;
    }
    const TWNetworkPlayerState* leader = Player(0);
    if (leader != nullptr && leader->GetConnectionId() >= 0 &&
        mNetwork->IsConnected(leader->GetConnectionId())) {
        const CommandHandler* commands = Commands();
        const int32_t scene = commands != nullptr ? commands->GetCurrentSceneId() : -1;
        const bool inLobby = (scene == kLeaderLobbySceneId || scene == kJoinerLobbySceneId) &&
                             commands != nullptr && commands->IsCurrentSceneReady();
        // When the song is running, a ready lobby is already on screen, or this device has no
        // slot, nothing moves. Otherwise everyone is sent back to the lobby through the leader.
        if (mInGame || inLobby || mLocalPlayer < 0) {
            return;
        }
        mNetwork->WriteMenuCommandSynchronized(LeaderConnection(), mLocalPlayer, scene,
                                               C::cmdPopAllAndPushToLaunchMenuMultiplayerLiveLobby);
        return;
    }
    // The leader is gone: the band falls apart and this device goes back to the game list,
    // which is told of the lost link when it comes.
    {
        Leaving leaving(*this);
        mNetwork->Disconnect();
        ClearPlayerData();
    }
    mLeaderLostNotice = true;
    // Remembers the screen being left, so that only the next different screen, such as the game
    // list, gets the notice.
    mLeaderLostOn = GetController();
    if (CommandHandler* commands = Commands()) {
        commands->Execute(C::cmdPopAllAndPushToLaunchMenuMultiplayerLiveGameList);
    }
}

// -------------------------------------------------------------------------------------------
// Status, song lists, musicians and menu commands

void TWNetworkGameStateImpl::OnNetworkStatusUpdate(int32_t sender, int32_t player, int32_t flags) {
    // Only the player's own connection may report its status.
    if (!IsAbout(sender, player)) {
        return;
    }
    // The mask is stored in 8 bits.
    Player(player)->SetNetworkStatus(static_cast<int8_t>(flags));
    Notify(kPlayerStatus, player);
}

void TWNetworkGameStateImpl::OnNetworkProtocolAvailable(int32_t sender, int32_t version) {
    // Only the leader records the versions, by the sender's connection.
    if (!ForLeader()) {
        return;
    }
    if (TWNetworkPlayerState* record = PlayerOnConnection(sender)) {
        record->SetNetworkProtocolVersion(version);
    }
}

void TWNetworkGameStateImpl::OnMenuInitSongListReady(int32_t sender, const BitArray& songs) {
    if (!ForLeader()) {
        return;
    }
    if (TWNetworkPlayerState* record = PlayerOnConnection(sender)) {
        record->SetSongList(songs);
    }
}

// Joiners accept the merged list only from the leader. The leader accepts its own broadcast, which
// also ends its merging in CheckSongListMerge.
void TWNetworkGameStateImpl::OnMenuInitSongListReadyMerged(int32_t sender, const BitArray& songs) {
    if (!IsFromLeader(sender)) {
        return;
    }
    SafeRelease(mMergedSongs);
    mMergedSongs = new BitArray(TWLocalMessages::kSongSetBits);
    mMergedSongs->Assign(songs);
    SongManager* manager = Songs();
    const SongPool* pool = manager != nullptr ? manager->GetSongPool() : nullptr;
    if (pool == nullptr) {
        return;
    }
    // The marks of an earlier band go first, so only this band's list decides.
    manager->ResetAvailableMultiplayerLive();
    for (int32_t i = 0; i < pool->Count(); ++i) {
        const TWTypes::SongId id = pool->GetSongId(i);
        const Song* song = manager->GetSong(id);
        // Every pool song whose game-code bit is clear becomes unavailable in multiplayer live.
        if (song != nullptr && !mMergedSongs->Get(song->GetGameCode())) {
            manager->SetUnavailableMultiplayerLive(id);
        }
    }
}

void TWNetworkGameStateImpl::OnMenuSongListUpdate(int32_t sender, int32_t sort, int32_t scroll,
                                                  int32_t row) {
    if (!IsFromLeader(sender)) {
        return;
    }
    // The three notices go in this order: sort, then scroll, then row.
    Notify(kSongListSort, sort);
    Notify(kSongListScroll, scroll);
    Notify(kSongListRow, row);
}

void TWNetworkGameStateImpl::OnMenuSongListReady(int32_t sender, int32_t song) {
    if (!IsFromLeader(sender) || mMergedSongs == nullptr || !TWTypes::IsValidSong(song)) {
        return;
    }
    const SongManager* manager = Songs();
    const Song* record = manager != nullptr ? manager->GetSong(song) : nullptr;
    // The game code comes from the song record, with song + 1 when the manager has no record.
    const int32_t gameCode = record != nullptr ? record->GetGameCode() : song + 1;
    if (!mMergedSongs->Get(gameCode)) {
        return; // not a song every device of the band can play
    }
    if (CommandHandler* commands = Commands()) {
        // Song indexes map onto a run of commands. For example, song 5 runs cmdFirstSongCommand +
        // 5.
        commands->Execute(C::cmdFirstSongCommand + song);
    }
}

// The leader arbitrates. -1 (no instrument) is always granted. A taken instrument gets no answer,
// including one the requester already holds. The player comes from the sender's connection, not
// from the message, and a grant goes to every device, the leader included.
void TWNetworkGameStateImpl::OnMenuMusicianSelectUpdateQuery(int32_t sender, int32_t instrument) {
    if (!ForLeader()) {
        return;
    }
    if (instrument != -1 && IsInstrumentAssigned(instrument)) {
        return; // taken: refused without an answer
    }
    if (const TWNetworkPlayerState* record = PlayerOnConnection(sender)) {
        mNetwork->WriteMenuMusicianSelectUpdate(TWTypes::kAllPeersAndThisDevice,
                                                record->GetPlayerId(), instrument);
    }
}

void TWNetworkGameStateImpl::OnMenuMusicianSelectUpdate(int32_t sender, int32_t player,
                                                        int32_t instrument) {
    // Joiners take instruments only from the leader. The leader takes its own grant back, since it
    // sends the grant to itself too.
    if (!IsFromLeader(sender) || Player(player) == nullptr) {
        return;
    }
    Player(player)->SetInstrument(instrument);
    Notify(kInstrumentSet, player);
}

void TWNetworkGameStateImpl::OnMenuDifficultySelectUpdate(int32_t sender, int32_t player,
                                                          int32_t difficulty) {
    if (!IsAbout(sender, player)) {
        return;
    }
    Player(player)->SetDifficulty(difficulty);
    Notify(kDifficultySet, player);
    // The difficulty is relayed after it is stored.
    RelayToOthers(sender, TWLocalMessages::MenuDifficultySelectUpdate(player, difficulty));
}

bool TWNetworkGameStateImpl::IsCommandSceneCurrent(int32_t scene) const {
    const CommandHandler* commands = Commands();
    // The scene id travels as one byte: compare its low 8 bits.
    return commands != nullptr && (commands->GetCurrentSceneId() & 0xff) == (scene & 0xff) &&
           commands->IsCurrentSceneReady();
}

void TWNetworkGameStateImpl::OnMenuCommandSynchronized(int32_t sender, int32_t player,
                                                       int32_t scene, int32_t command) {
    CommandHandler* commands = Commands();
    // Only synchronizable commands pass, on every device.
    if (commands == nullptr || !CommandHandler::IsSynchronizableCommand(command)) {
        return;
    }
    if (mLocalPlayer == 0) {
        const TWNetworkPlayerState* record = Player(player);
        if (record == nullptr || record->GetConnectionId() != sender) {
            return; // the player field must be the sender's own slot
        }
        // The return to the lobby passes on any screen, and every other command only on the scene
        // it was chosen for. After the checks the leader sends the command to every peer, then
        // runs it itself.
        if (command != C::cmdPopAllAndPushToLaunchMenuMultiplayerLiveLobby &&
            !IsCommandSceneCurrent(scene)) {
            return; // chosen on a screen the leader no longer shows
        }
        mNetwork->WriteMenuCommandSynchronized(TWTypes::kAllPeers, player, scene, command);
        commands->ExecutePeerCommand(player, player, command);
        return;
    }
    if (IsFromLeader(sender)) {
        commands->ExecutePeerCommand(player, player, command);
    }
}

// -------------------------------------------------------------------------------------------
// Song start

void TWNetworkGameStateImpl::OnGameStartReadyLocal() {
    mNetwork->WriteGameStartReady(LeaderConnection());
}

// True when every connected member carries the mark. False when there is none. For example,
// connected members with marks 0, 0 and 1 checked for mark 0 give false.
bool TWNetworkGameStateImpl::AllAnswered(int32_t mark) const {
    bool any = false;
    for (int32_t p = 0; p < kPlayers; ++p) {
        const TWNetworkPlayerState* member = Member(p);
        if (member != nullptr && IsConnected(p)) {
            if (member->GetClockSynchMark() != mark) {
                return false;
            }
            any = true;
        }
    }
    return any;
}

void TWNetworkGameStateImpl::OnGameStartReady(int32_t sender) {
    // Ready reports are ignored while a synchronisation window is open or a song is running.
    if (!ForLeader() || mSynchWindow > 0 || mInGame) {
        return;
    }
    TWNetworkPlayerState* record = PlayerOnConnection(sender);
    if (record == nullptr) {
        return;
    }
    record->SetClockSynchMark(0);
    if (AllAnswered(0)) {
        OnClockSynchReadyBand();
    }
}

// Every mark is reset and any version-1 ping is forgotten. A band where every member has the
// latest protocol runs the version-2 window, which OnGameStartTime drives. Otherwise the version-1
// handshake starts with a ready message to every device, and the window stays closed (-1) until
// every device has answered.
void TWNetworkGameStateImpl::OnClockSynchReadyBand() {
    for (TWNetworkPlayerState* p : Members()) {
        if (p != nullptr) {
            p->SetClockSynchMark(0);
        }
    }
    mV1PingTime = -1;
    if (SmallestProtocolVersion() >= TWLocalNetwork::GetNetworkProtocolVersion()) {
        mSynchWindow = kV2WindowMs;
        return;
    }
    mSynchWindow = -1;
    mNetwork->V1WriteClockSynchReady(TWTypes::kAllPeersAndThisDevice);
}

// Called with the time elapsed. Only the leader runs it, and only while a window is open.
void TWNetworkGameStateImpl::OnGameStartTime(int32_t elapsed) {
    DropLateNewcomers();
    if (mSynchWindow <= 0 || mLocalPlayer != 0) {
        return;
    }
    const int32_t before = mSynchWindow;
    mSynchWindow -= elapsed;
    const bool versionTwo = mV1PingTime == -1 && SmallestProtocolVersion() >=
                                                     TWLocalNetwork::GetNetworkProtocolVersion();
    if (!versionTwo) {
        // The version-1 ping (or a band that fell back) waits out its window, then starts
        // the synchronisation over.
        if (mSynchWindow <= 0) {
            mSynchWindow = -1;
            OnClockSynchReadyBand();
        }
        return;
    }
    if (mSynchWindow > 0) {
        // A ping goes out each time the remaining window drops into a lower multiple of
        // kV2PingStepMs. For example, with 950 left and a step of 100, an elapsed 80 leaves 870:
        // 950 / 100 = 9 and 870 / 100 = 8, so one ping goes out.
        if (mSynchWindow / kV2PingStepMs != before / kV2PingStepMs) {
            mNetwork->V2WriteClockSynch(TWTypes::kAllPeersAndThisDevice, Now());
        }
        return;
    }
    mSynchWindow = -1;
    // Each member gets the start moment in its own clock: the leader's start plus that member's
    // offset.
    const int32_t start = Now() + kV2StartDelayMs;
    for (int32_t p = 0; p < kPlayers; ++p) {
        if (const TWNetworkPlayerState* record = Member(p)) {
            mNetwork->V2WriteGameStart(record->GetConnectionId(), start + record->GetClockOffset());
        }
    }
}

// The joiner echoes the leader's time together with its own current time.
void TWNetworkGameStateImpl::V2OnClockSynch(int32_t sender, int32_t leaderTime) {
    if (IsFromLeader(sender) && LocalPlayer() != nullptr) {
        mNetwork->V2WriteClockSynchOk(LeaderConnection(), leaderTime, Now());
    }
}

void TWNetworkGameStateImpl::V2OnClockSynchOk(int32_t sender, int32_t leaderTime, int32_t ownTime) {
    TWNetworkPlayerState* record = ForLeader() ? PlayerOnConnection(sender) : nullptr;
    if (record == nullptr) {
        return;
    }
    // Only a round trip shorter than the best so far is kept. For example, leaderTime 1000
    // answered at 1040 gives a round trip of 40; with ownTime 5020 the offset is 5020 - 20 - 1000
    // = 4000, so a start at leader time 2000 is sent as 6000. Negative round trips are dropped.
    const int32_t roundTrip = Now() - leaderTime;
    if (roundTrip < 0 || roundTrip >= record->GetShortestRoundTrip()) {
        return;
    }
    record->SetShortestRoundTrip(roundTrip);
    record->SetClockOffset(ownTime - roundTrip / 2 - leaderTime);
    if (mSynchWindow > 0) {
        // Each better measurement extends the window by one step, so more pings follow.
        mSynchWindow += kV2PingStepMs;
    }
}

void TWNetworkGameStateImpl::StartCountdown(int32_t notice, int32_t milliseconds) {
    // Outside a song the countdown is kept between 0 and kMaxCountdownMs, so a start that is
    // already past gives 0. mInGame is set before the cleanup, so slots of departed players are
    // kept through the song.
    Notify(notice, std::clamp(milliseconds, 0, kMaxCountdownMs));
    mInGame = true;
    PlayerRemoveDisconnected();
}

void TWNetworkGameStateImpl::OnBandFull(int32_t sender) {
    // Only the band this device asked to join can turn it away, before it has a slot.
    if (mLocalPlayer >= 0 || !IsPeerConnection(sender) || Player(0) != nullptr) {
        return;
    }
    {
        Leaving leaving(*this);
        mNetwork->Disconnect();
        ClearPlayerData();
    }
    Notify(kNetworkError, TWTypes::kBandFull);
}

// start is in this device's clock, so start - Now() is the wait in milliseconds.
void TWNetworkGameStateImpl::V2OnGameStart(int32_t sender, int32_t start) {
    if (IsFromLeader(sender)) {
        StartCountdown(kStartV2, start - Now());
    }
}

void TWNetworkGameStateImpl::V1OnClockSynchReady(int32_t sender) {
    if (IsFromLeader(sender)) {
        mNetwork->V1WriteClockSynchReadyOk(sender);
    }
}

void TWNetworkGameStateImpl::V1OnClockSynchReadyOk(int32_t sender) {
    TWNetworkPlayerState* record = ForLeader() ? PlayerOnConnection(sender) : nullptr;
    if (record == nullptr) {
        return;
    }
    // Mark 1 means the joiner answered the ready message. When every member has answered, the
    // leader pings once with its current time, and opens the window.
    record->SetClockSynchMark(1);
    if (mV1PingTime == -1 && AllAnswered(1)) {
        mSynchWindow = kV1WindowMs;
        mV1PingTime = Now();
        mNetwork->V1WriteClockSynch(3, mV1PingTime);
    }
}

void TWNetworkGameStateImpl::V1OnClockSynch(int32_t sender, int32_t leaderTime) {
    TWNetworkPlayerState* local = LocalPlayer();
    if (!IsFromLeader(sender) || local == nullptr) {
        return;
    }
    // The ping's arrival time becomes the base of this joiner's countdown.
    local->SetV1PingArrivalTime(Now());
    mNetwork->V1WriteClockSynchOk(LeaderConnection(), leaderTime);
}

void TWNetworkGameStateImpl::V1OnClockSynchOk(int32_t sender, int32_t leaderTime) {
    TWNetworkPlayerState* record = ForLeader() ? PlayerOnConnection(sender) : nullptr;
    if (record == nullptr || mV1PingTime == -1 || leaderTime != mV1PingTime) {
        return; // a late answer to an older ping
    }
    // The mark becomes the ping time, so AllAnswered can check every answer belongs to this ping.
    // When all have answered, the start goes to every device.
    record->SetClockSynchMark(leaderTime);
    if (AllAnswered(leaderTime)) {
        mV1PingTime = -1;
        mSynchWindow = -1;
        mNetwork->V1WriteGameStart(TWTypes::kAllPeersAndThisDevice, Now());
    }
}

void TWNetworkGameStateImpl::V1OnGameStart(int32_t sender, int32_t) {
    const TWNetworkPlayerState* local = LocalPlayer();
    if (!IsFromLeader(sender) || local == nullptr) {
        return;
    }
    // The countdown runs from the ping's arrival. For example, a ping that arrived at 5000, with
    // kV1StartDelayMs of 3000 and now 5200, leaves 2800.
    StartCountdown(kStartV1, local->GetV1PingArrivalTime() + kV1StartDelayMs - Now());
}

// -------------------------------------------------------------------------------------------
// The song: local events, periodic states and remote states

void TWNetworkGameStateImpl::SendStateNow() {
    // Only callers that have checked the local player exist call this. Clearing the dirty flag
    // stops OnTime from sending the same state again.
    GameState& state = LocalPlayer()->GetGameStateInternal();
    state.SetDirty(false);
    mNetwork->WriteGameStateUpdate(TWTypes::kAllPeers, mLocalPlayer, state);
}

void TWNetworkGameStateImpl::OnLocalEvent(int32_t message, int32_t parameter) {
    TWNetworkPlayerState* local = LocalPlayer();
    if (local == nullptr) {
        return;
    }
    GameState& state = local->GetGameStateInternal();
    const GameState before(state);
    // Most changes wait for the next period in OnTime. Overdrive, phrase and solo changes go at
    // once, and crowd values go at once only when the player has failed. Unknown messages return
    // before anything is sent or compared.
    bool sendNow = false;
    switch (message) {
    case kGemHit:
        state.OnNoteHit();
        break;
    case kCrowdGuitar:
    case kCrowdGuitar + 1:
    case kCrowdGuitar + 2:
    case kCrowdVocals:
        local->SetCrowdValue(parameter);
        sendNow = local->IsFailed();
        break;
    case kScore: {
        // The instrument part of the merged value is split off and not used.
        int32_t instrument = 0;
        state.SetPoints(Utilities::InstrumentUnmerge(parameter, instrument));
        break;
    }
    case kLongestStreak:
        state.SetNoteStreakMax(parameter);
        break;
    case kOverdriveReady:
        state.SetOverdriveState(GameState::kOverdriveReady);
        break;
    case kOverdriveActivated:
        state.SetOverdriveState(GameState::kOverdriveActive);
        sendNow = true;
        break;
    case kOverdriveOver:
        state.SetOverdriveState(GameState::kOverdriveNone);
        sendNow = true;
        break;
    case kPhraseStarted:
        state.SetEnergyPhraseState(GameState::kPhraseRunning);
        sendNow = true;
        break;
    case kPhraseBroken:
        state.SetEnergyPhraseState(GameState::kPhraseNone);
        sendNow = true;
        break;
    case kPhraseCompleted:
        state.SetEnergyPhraseState(GameState::kPhraseCompleted);
        sendNow = true;
        break;
    case kSoloStarted:
        state.SetIsInSolo(true);
        sendNow = true;
        break;
    case kSoloOver:
        state.SetIsInSolo(false);
        sendNow = true;
        break;
    case kSavior:
        // The local state counts one rescue for each connected member that can be saved. Then
        // every peer is told.
        for (int32_t p = 0; p < kPlayers; ++p) {
            if (Member(p) != nullptr && Member(p)->CanBeSaved() && IsConnected(p)) {
                state.OnSavedRemote();
            }
        }
        mNetwork->WritePlayerSavior(TWTypes::kAllPeers);
        break;
    default:
        return;
    }
    if (sendNow) {
        SendStateNow();
    }
    // The before and after copies feed the unison and band-overdrive checks, just as remote
    // changes do.
    const GameState after(state);
    OnGameStateUpdate(mLocalPlayer, before, after);
}

void TWNetworkGameStateImpl::OnTime(int32_t elapsed) {
    if (LocalPlayer() == nullptr) {
        return;
    }
    DropLateNewcomers();
    // A negative elapsed time counts as zero. The loop makes up any missed periods but sends only
    // once. For example, with period P, a countdown of 10 and an elapsed 2P + 30 leaves -2P - 20;
    // three additions bring it to P - 20, and one send goes out.
    mStateCountdown -= std::max(elapsed, 0);
    if (mStateCountdown >= 0) {
        return;
    }
    while (mStateCountdown < 0) {
        mStateCountdown += kStatePeriodMs;
    }
    if (LocalPlayer()->GetGameState().IsDirty()) {
        SendStateNow();
    }
}

void TWNetworkGameStateImpl::OnSongSpecUpdateLocal(int32_t baseScore, int32_t noteCount) {
    // Sent to every device, this one included, which stores it through OnSongSpecUpdate.
    if (LocalPlayer() != nullptr) {
        mNetwork->WriteSongSpecUpdate(TWTypes::kAllPeersAndThisDevice, mLocalPlayer, baseScore,
                                      noteCount);
    }
}

void TWNetworkGameStateImpl::OnSongSpecUpdate(int32_t sender, int32_t player, int32_t baseScore,
                                              int32_t noteCount) {
    if (!IsAbout(sender, player)) {
        return;
    }
    Player(player)->SetSongBaseScore(baseScore);
    Player(player)->SetSongNoteCount(noteCount);
    RelayToOthers(sender, TWLocalMessages::SongSpecUpdate(player, baseScore, noteCount));
}

void TWNetworkGameStateImpl::OnPlayerScoreUpdateLocal(const TWScore& score) {
    if (LocalPlayer() == nullptr) {
        return;
    }
    // A countdown of 0 makes the next positive elapsed time in OnTime send any pending state.
    mStateCountdown = 0;
    mNetwork->WritePlayerScore(TWTypes::kAllPeers, mLocalPlayer, score);
}

void TWNetworkGameStateImpl::OnPlayerScoreUpdateRemote(int32_t sender, int32_t player,
                                                       const TWScore& score) {
    if (!IsAbout(sender, player)) {
        return;
    }
    TWScore* record = nullptr;
    // The playerScore hook is used when set. Otherwise the score goes to the live session's slot
    // when the current session is a multiplayer-live one, and is dropped otherwise.
    if (mEnvironment.playerScore) {
        record = mEnvironment.playerScore(player);
    } else if (const TWFacade* facade = Facade()) {
        // Without a record of its own the band keeps the score in the live session's slot,
        // where the band's game over and its results read it.
        TWSession* session = facade->GetCurrentSession();
        if (session != nullptr && session->IsMultiplayerLiveSession()) {
            record = static_cast<MultiplayerLiveSession*>(session)->GetScore(player);
        }
    }
    if (record != nullptr) {
        record->Assign(score);
    }
    RelayToOthers(sender, TWLocalMessages::PlayerScore(player, score));
}

void TWNetworkGameStateImpl::OnGameStateUpdateRemote(int32_t sender, int32_t player,
                                                     const TWNetworkPlayerGameState& state) {
    // This device's own state was applied when it changed locally.
    if (!IsAbout(sender, player) || sender == TWTypes::kThisDevice) {
        return;
    }
    ApplyRemoteState(player, state);
    RelayToOthers(sender, TWLocalMessages::GameStateUpdate(player, state));
}

// Translates a remote player's changes into the same notices as local events, so the screen reacts
// alike. Without a valid instrument the state is stored but nothing is told.
void TWNetworkGameStateImpl::ApplyRemoteState(int32_t player,
                                              const TWNetworkPlayerGameState& state) {
    TWNetworkPlayerState* record = Player(player);
    if (record == nullptr) {
        return;
    }
    const GameState before(record->GetGameState());
    record->SetGameState(state);
    const int32_t instrument = record->GetInstrument();
    if (!TWTypes::IsValidInstrument(instrument)) {
        return;
    }
    const GameState& after = record->GetGameState();
    if (after.GetPoints() != before.GetPoints()) {
        // A score notice carries the whole band's points merged with the instrument, not the
        // player's own points.
        Notify(kScore, Utilities::InstrumentMerge(GetPoints(), instrument));
    }
    if (after.GetCrowdValue() != before.GetCrowdValue()) {
        Notify(kCrowdGuitar + instrument, after.GetCrowdValue());
        const int32_t difficulty = record->GetDifficulty();
        // A crowd change that ends a player's failure is told as that player being saved.
        if (before.IsFailed(instrument, difficulty) && !after.IsFailed(instrument, difficulty)) {
            Notify(kPlayerSaved, 0);
        }
    }
    const bool wasActive = before.GetOverdriveState() == GameState::kOverdriveActive;
    const bool isActive = after.GetOverdriveState() == GameState::kOverdriveActive;
    if (isActive != wasActive) {
        isActive ? Notify(kOverdriveActivated, instrument)
                 : Notify(kOverdriveOver, Utilities::InstrumentMerge(0, instrument));
    }
    if (after.IsInSolo() != before.IsInSolo()) {
        Notify(after.IsInSolo() ? kSoloStarted : kSoloOver,
               Utilities::InstrumentMerge(0, instrument));
    }
    const GameState now(after);
    OnGameStateUpdate(player, before, now);
}

int32_t TWNetworkGameStateImpl::CountOverdriveActive() const {
    const auto members = Members();
    return static_cast<int32_t>(std::count_if(members.begin(), members.end(), [](const auto* p) {
        return p != nullptr && p->GetGameState().GetOverdriveState() == GameState::kOverdriveActive;
    }));
}

// The leader starts the unison bonus once every member is running a phrase, and reports each
// completion while the bonus runs. Any other phrase change makes it check for the end. Band
// overdrive runs from the first member to activate until the last one stops, and the longest such
// span is kept.
void TWNetworkGameStateImpl::OnGameStateUpdate(int32_t player,
                                               const TWNetworkPlayerGameState& before,
                                               const TWNetworkPlayerGameState& after) {
    if (after.GetEnergyPhraseState() != before.GetEnergyPhraseState()) {
        switch (after.GetEnergyPhraseState()) {
        case GameState::kPhraseRunning: {
            const auto members = Members();
            const bool everyone = std::all_of(members.begin(), members.end(), [](const auto* p) {
                return p == nullptr ||
                       p->GetGameState().GetEnergyPhraseState() == GameState::kPhraseRunning;
            });
            if (!mUnisonRunning && mLocalPlayer == 0 && everyone) {
                mNetwork->WriteUnisonBonusStart(TWTypes::kAllPeersAndThisDevice);
            }
            break;
        }
        case GameState::kPhraseCompleted:
            if (mUnisonRunning && mLocalPlayer == 0) {
                const int32_t instrument = GetInstrument(player);
                // Without a valid instrument the update carries kNoUnisonInstrument.
                mNetwork->WriteUnisonBonusUpdate(TWTypes::kAllPeersAndThisDevice,
                                                 TWTypes::IsValidInstrument(instrument)
                                                     ? instrument
                                                     : TWLocalMessages::kNoUnisonInstrument);
            }
            break;
        default:
            UnisonEndCheck();
            break;
        }
    }
    const bool wasActive = before.GetOverdriveState() == GameState::kOverdriveActive;
    const bool isActive = after.GetOverdriveState() == GameState::kOverdriveActive;
    if (isActive && !wasActive) {
        if (CountOverdriveActive() == 1) {
            mBandOverdriveStart = Now();
        }
    } else if (wasActive && !isActive) {
        if (CountOverdriveActive() == 0 && mBandOverdriveStart != -1) {
            const int32_t duration = Now() - mBandOverdriveStart;
            mLongestBandOverdrive = std::max(mLongestBandOverdrive, duration);
            mBandOverdriveStart = -1;
        }
    }
}

// Runs on the leader while a bonus runs. When every member has completed, the bonus succeeds. When
// not all have completed and none is still running, it fails. Otherwise it waits.
void TWNetworkGameStateImpl::UnisonEndCheck() {
    if (mLocalPlayer != 0 || !mUnisonRunning) {
        return;
    }
    bool allDone = true;
    bool anyRunning = false;
    for (const TWNetworkPlayerState* p : Members()) {
        if (p != nullptr) {
            const int32_t phrase = p->GetGameState().GetEnergyPhraseState();
            allDone = allDone && phrase == GameState::kPhraseCompleted;
            anyRunning = anyRunning || phrase == GameState::kPhraseRunning;
        }
    }
    if (allDone) {
        mNetwork->WriteUnisonBonusSucceed(TWTypes::kAllPeersAndThisDevice);
    } else if (!anyRunning) {
        mNetwork->WriteUnisonBonusFailed(TWTypes::kAllPeersAndThisDevice);
    }
}

void TWNetworkGameStateImpl::OnUnisonBonusStart(int32_t sender) {
    if (IsFromLeader(sender)) {
        mUnisonRunning = true;
        Notify(kUnisonStarted, 0);
    }
}

void TWNetworkGameStateImpl::OnUnisonBonusFailed(int32_t sender) {
    if (IsFromLeader(sender)) {
        mUnisonRunning = false;
        Notify(kUnisonFailed, 0);
    }
}

void TWNetworkGameStateImpl::OnUnisonBonusUpdate(int32_t sender, int32_t instrument) {
    if (IsFromLeader(sender)) {
        Notify(kUnisonInstrumentDone, instrument);
        UnisonEndCheck();
    }
}

void TWNetworkGameStateImpl::OnUnisonBonusSucceed(int32_t sender) {
    if (IsFromLeader(sender)) {
        mUnisonRunning = false;
        Notify(kUnisonSucceeded, 0);
    }
}

void TWNetworkGameStateImpl::OnPlayerSavior(int32_t sender) {
    // The leader accepts a rescue from any member's connection. A joiner accepts one only from the
    // leader. The relay acts only on the leader.
    const bool fromJoiner =
        mLocalPlayer == 0 && IsPeerConnection(sender) && PlayerOnConnection(sender) != nullptr;
    if (!fromJoiner && !(mLocalPlayer != 0 && IsFromLeader(sender))) {
        return;
    }
    Notify(kSavior, 0);
    RelayToOthers(sender, TWLocalMessages::PlayerSavior());
}

// -------------------------------------------------------------------------------------------
// Band figures

int32_t TWNetworkGameStateImpl::GetOverdriveMultiplier() const {
    // The multiplier is twice the number of active players: none gives 1, one gives 2, two give 4.
    const int32_t active = CountOverdriveActive();
    return active > 0 ? 2 * active : 1;
}

// This is the band's total: the sum over members only.
int32_t TWNetworkGameStateImpl::GetPoints() const {
    int32_t points = 0;
    for (const TWNetworkPlayerState* p : Members()) {
        points += p != nullptr ? p->GetGameState().GetPoints() : 0;
    }
    return points;
}

int32_t TWNetworkGameStateImpl::GetSongBaseScore() const {
    int32_t score = 0;
    for (const TWNetworkPlayerState* p : Members()) {
        score += p != nullptr ? p->GetSongBaseScore() : 0;
    }
    return score;
}

bool TWNetworkGameStateImpl::IsFailedAny() const {
    const auto members = Members();
    return std::any_of(members.begin(), members.end(),
                       [](const auto* p) { return p != nullptr && p->IsFailed(); });
}

bool TWNetworkGameStateImpl::IsFailedLocal() const {
    return LocalPlayer() != nullptr && LocalPlayer()->IsFailed();
}

bool TWNetworkGameStateImpl::CanBeSavedLocal() const {
    return LocalPlayer() != nullptr && LocalPlayer()->CanBeSaved();
}

// Uses the same test as the rescue count in OnLocalEvent.
bool TWNetworkGameStateImpl::CanBeSavedAny() const {
    for (int32_t p = 0; p < kPlayers; ++p) {
        if (Member(p) != nullptr && Member(p)->CanBeSaved() && IsConnected(p)) {
            return true;
        }
    }
    return false;
}

// -1 marks "none" for every counter and time. Records stay, each with a fresh game state.
void TWNetworkGameStateImpl::ClearGameData() {
    mV1PingTime = -1;
    mSynchWindow = -1;
    mBandOverdriveStart = -1;
    mLongestBandOverdrive = -1;
    mStateCountdown = -1;
    mInGame = false;
    mUnisonRunning = false;
    for (Place& place : mPlaces) {
        if (place.player != nullptr) {
            place.player->SetGameState(GameState());
        }
    }
}
