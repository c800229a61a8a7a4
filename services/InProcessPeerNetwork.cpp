/*
 * Simulates a peer-to-peer session service inside one process for tests. Devices create sessions,
 * and sessions on different devices that share a session id discover, link to and message each
 * other under the rules of Sees. No action reaches a delegate directly: each becomes an Event with
 * a delivery time in mQueue. Only Advance, which moves the simulated clock mNow, hands due events
 * to Deliver and from there to the delegates. Send routes an event over the link between two
 * devices with delay and jitter, while Post queues at the current time without a link. Jitter and
 * loss come from a seeded generator and from forced drop counts.
 */
#include "services/InProcessPeerNetwork.h"

#include <algorithm>
#include <string>

#include "services/PeerMedium.h"
#include "services/PeerSession.h"

namespace {

bool Contains(const std::vector<uint64_t>& list, uint64_t serial) {
    return std::find(list.begin(), list.end(), serial) != list.end();
}

// Removes the first match only. The result lets callers act only when the serial was really
// listed.
bool Remove(std::vector<uint64_t>& list, uint64_t serial) {
    auto it = std::find(list.begin(), list.end(), serial);
    if (it == list.end()) {
        return false;
    }
    list.erase(it);
    return true;
}

} // namespace

// One simulated device: its identity and whether its service takes new sessions.
class InProcessPeerNetwork::Device : public PeerMedium {
public:
    Device(InProcessPeerNetwork& network, int32_t index, const String& uniqueId,
           const String& deviceName)
        : mNetwork(network), mIndex(index), mUniqueId(uniqueId), mDeviceName(deviceName),
          mFirmware(u"3.1.3") {}

    // Always true; whether a session can be made is decided by mServiceAvailable in CreateSession.
    bool HasSessionService() const override { return true; }
    PeerSession* CreateSession(const String& sessionId, const String& displayName, int32_t mode,
                               PeerSessionDelegate& delegate) override;
    String GetUniqueDeviceId() const override { return mUniqueId; }
    String GetDeviceName() const override { return mDeviceName; }
    String GetMachineVersion() const override { return mMachine; }
    String GetFirmwareVersion() const override { return mFirmware; }

    InProcessPeerNetwork& mNetwork;
    int32_t mIndex;
    String mUniqueId;
    String mDeviceName;
    String mMachine;
    String mFirmware;
    bool mServiceAvailable = true;
};

// One session of one device.
class InProcessPeerNetwork::Session : public PeerSession {
public:
    // The peer id is built from 1000 + serial, the same value IdOf uses, so ids rebuilt by IdOf
    // match the keys of mIds that FindById searches.
    Session(InProcessPeerNetwork& network, uint64_t serial, int32_t device, const String& sessionId,
            const String& displayName, int32_t mode, PeerSessionDelegate& delegate)
        : mNetwork(network), mSerial(serial), mDevice(device), mSessionId(sessionId),
          mDisplayName(displayName), mPeerId(static_cast<int>(1000 + serial)), mMode(mode),
          mDelegate(delegate) {}
    // Destroying a session is how it leaves the network: Forget tells its linked and waiting peers
    // and updates visibility.
    ~Session() override { mNetwork.Forget(*this); }

    int32_t GetMode() const override { return mMode; }
    String GetPeerId() const override { return mPeerId; }
    String GetDisplayName() const override { return mDisplayName; }
    // A new session starts unavailable, so others learn of it only after SetAvailable(true)
    // triggers the refresh.
    void SetAvailable(bool available) override {
        mAvailable = available;
        mNetwork.RefreshVisibility();
    }
    bool IsAvailable() const override { return mAvailable; }

    // Only kAvailable and kConnected have lists; any other state gives none. Ids come back in the
    // order learnt.
    std::vector<String> GetPeersWithState(int32_t state) const override {
        std::vector<String> ids;
        const std::vector<uint64_t>* list = state == PeerSessionDelegate::kAvailable   ? &mKnown
                                            : state == PeerSessionDelegate::kConnected ? &mConnected
                                                                                       : nullptr;
        if (list != nullptr) {
            for (uint64_t serial : *list) {
                ids.push_back(mNetwork.IdOf(serial));
            }
        }
        return ids;
    }

    // Forget erases neither mIds nor mNames, so a departed peer's name is still given. An unknown
    // id gives an empty String.
    String GetDisplayNameForPeer(const String& peer) const override {
        auto it = mNetwork.mIds.find(std::u16string(peer.GetData()));
        return it != mNetwork.mIds.end() ? mNetwork.mNames.at(it->second) : String();
    }

    void Connect(const String& peer, int32_t timeoutSeconds) override {
        Session* target = mNetwork.FindById(peer);
        // The failure names the target when it exists; otherwise about stays 0, meaning no peer.
        Event failed{mNetwork.mNow, 0, Kind::kFailed, mSerial, 0, kErrorPeerNotFound, true, {}};
        if (target != nullptr) {
            failed.about = target->mSerial;
        }
        // One attempt at a time: a second Connect is refused locally until the first is accepted,
        // denied, timed out or given up.
        if (mPendingTarget != 0) {
            failed.code = kErrorAttemptInProgress;
            mNetwork.Post(failed);
            return;
        }
        // Only a peer this session was told is available can be asked.
        if (target == nullptr || !Contains(mKnown, target->mSerial)) {
            mNetwork.Post(failed);
            return;
        }
        mPendingTarget = target->mSerial;
        // Simulated milliseconds: mNow 2000 and 5 seconds give 7000.
        mPendingDeadline = mNetwork.mNow + timeoutSeconds * 1000;
        mNetwork.Send(mDevice, Event{0, 0, Kind::kRequest, target->mSerial, mSerial, 0, false, {}});
        // Queued straight at the deadline, not through Send, so no link delay applies. The
        // deadline is also carried in code so Deliver can tell this timeout from one of a later
        // attempt to the same peer. After a denied attempt ending 7000, a new one ending 12000
        // makes the event at 7000 stale.
        Event timeout{mPendingDeadline,
                      0,
                      Kind::kTimeout,
                      mSerial,
                      target->mSerial,
                      mPendingDeadline,
                      true,
                      {}};
        // Numbered here by hand, because Post would move the time to mNow.
        timeout.seq = mNetwork.mNextSeq++;
        mNetwork.mQueue.push(std::move(timeout));
    }

    bool AcceptConnection(const String& peer) override {
        Session* from = mNetwork.FindById(peer);
        // Only a request still listed, whose sender still waits on this session, can be accepted;
        // one the sender gave up returns false.
        if (from == nullptr || !Remove(mIncoming, from->mSerial) ||
            from->mPendingTarget != mSerial) {
            return false;
        }
        // Ends the requester's attempt at once, which also makes its pending timeout stale.
        from->mPendingTarget = 0;
        mConnected.push_back(from->mSerial);
        // The local event carries local because mConnected is already updated. The requester gets
        // the remote version over the link and records the link on delivery.
        mNetwork.Post(Event{
            0, 0, Kind::kState, mSerial, from->mSerial, PeerSessionDelegate::kConnected, true, {}});
        mNetwork.Send(mDevice, Event{0,
                                     0,
                                     Kind::kState,
                                     from->mSerial,
                                     mSerial,
                                     PeerSessionDelegate::kConnected,
                                     false,
                                     {}});
        return true;
    }

    void DenyConnection(const String& peer) override {
        Session* from = mNetwork.FindById(peer);
        if (from == nullptr || !Remove(mIncoming, from->mSerial)) {
            return;
        }
        // The refusal reaches the requester only while it still waits on this session; otherwise
        // the request just disappears.
        if (from->mPendingTarget == mSerial) {
            from->mPendingTarget = 0;
            mNetwork.Send(mDevice, Event{0,
                                         0,
                                         Kind::kFailed,
                                         from->mSerial,
                                         mSerial,
                                         kErrorConnectionRefused,
                                         false,
                                         {}});
        }
    }

    bool SendData(const int8_t* data, int32_t length, const std::vector<String>* peers) override {
        std::vector<uint64_t> targets;
        // Null means every linked peer. Listed ids that are unknown or not linked are skipped.
        if (peers == nullptr) {
            targets = mConnected;
        } else {
            for (const String& id : *peers) {
                Session* target = mNetwork.FindById(id);
                if (target != nullptr && Contains(mConnected, target->mSerial)) {
                    targets.push_back(target->mSerial);
                }
            }
        }
        // False when no target is left or there is nothing to send; true even when every copy is
        // lost.
        if (targets.empty() || data == nullptr || length <= 0) {
            return false;
        }
        for (uint64_t serial : targets) {
            // Each target gets its own copy, and every copy, lost or not, is logged in mPackets
            // with the send time. Deliver still discards a surviving copy if the link is gone by
            // arrival.
            const int32_t toDevice = mNetwork.mDeviceOf.at(serial);
            std::vector<int8_t> bytes(data, data + length);
            const bool lost = mNetwork.Loses(mDevice, toDevice);
            mNetwork.mPackets.push_back(Packet{mNetwork.mNow, mDevice, toDevice, bytes, lost});
            if (!lost) {
                mNetwork.Send(
                    mDevice, Event{0, 0, Kind::kData, serial, mSerial, 0, false, std::move(bytes)});
            }
        }
        return true;
    }

    void DisconnectPeerFromAllPeers(const String& peer) override {
        // Only this session's own link to that peer is dropped; unknown peers are ignored.
        Session* other = mNetwork.FindById(peer);
        if (other != nullptr) {
            Drop(other->mSerial);
        }
    }

    void DisconnectFromAllPeers() override {
        if (Session* target = mNetwork.Find(mPendingTarget)) {
            Remove(target->mIncoming, mSerial); // an attempt under way is given up silently
        }
        mPendingTarget = 0;
        // Iterates a copy because Drop removes from mConnected.
        const std::vector<uint64_t> connected = mConnected;
        for (uint64_t serial : connected) {
            Drop(serial);
        }
        // Hiding the session last makes watchers hear it is unavailable.
        SetAvailable(false);
    }

    // Drops the link to a connected session: both sides hear of it.
    void Drop(uint64_t serial) {
        // An unlinked serial is ignored, so a second Drop sends nothing.
        if (!Remove(mConnected, serial)) {
            return;
        }
        // The local event is only reported by Deliver. The remote one removes the link on the
        // other side, and is skipped there if that side already removed it.
        mNetwork.Post(Event{
            0, 0, Kind::kState, mSerial, serial, PeerSessionDelegate::kDisconnected, true, {}});
        mNetwork.Send(mDevice, Event{0,
                                     0,
                                     Kind::kState,
                                     serial,
                                     mSerial,
                                     PeerSessionDelegate::kDisconnected,
                                     false,
                                     {}});
    }

    InProcessPeerNetwork& mNetwork;
    uint64_t mSerial;
    int32_t mDevice;
    String mSessionId;
    String mDisplayName;
    String mPeerId;
    int32_t mMode;
    PeerSessionDelegate& mDelegate;
    bool mAvailable = false;
    std::vector<uint64_t> mKnown;     // peers seen available, in the order learnt
    std::vector<uint64_t> mConnected; // linked peers
    std::vector<uint64_t> mIncoming;  // requests waiting for an answer
    uint64_t mPendingTarget = 0;      // outgoing attempt
    // Compared with a timeout event's code so that stale timeouts do nothing.
    int32_t mPendingDeadline = 0;
};

PeerSession* InProcessPeerNetwork::Device::CreateSession(const String& sessionId,
                                                         const String& displayName, int32_t mode,
                                                         PeerSessionDelegate& delegate) {
    // Null while SetServiceAvailable has turned the device's service off.
    if (!mServiceAvailable) {
        return nullptr;
    }
    return mNetwork.CreateSession(mIndex, sessionId, displayName, mode, delegate);
}

// The seed fixes jitter and random loss, so the same seed and the same calls give the same run.
InProcessPeerNetwork::InProcessPeerNetwork(uint32_t seed) : mRandom(seed) {}

InProcessPeerNetwork::~InProcessPeerNetwork() = default;

PeerMedium& InProcessPeerNetwork::AddDevice(const String& uniqueId, const String& deviceName) {
    // A device's index is its position counting from 0, the number SetLink, SetServiceAvailable
    // and the other per-device calls take.
    const auto index = static_cast<int32_t>(mDevices.size());
    mDevices.push_back(std::make_unique<Device>(*this, index, uniqueId, deviceName));
    return *mDevices.back();
}

PeerMedium& InProcessPeerNetwork::GetDevice(int32_t index) {
    // at() throws std::out_of_range for a bad index; a negative one converts to a huge size_t and
    // throws too.
    return *mDevices.at(static_cast<size_t>(index));
}

void InProcessPeerNetwork::SetLink(int32_t a, int32_t b, Link link) {
    SetLinkOneWay(a, b, link);
    SetLinkOneWay(b, a, link);
}

void InProcessPeerNetwork::SetLinkOneWay(int32_t from, int32_t to, Link link) {
    mLinks[{from, to}] = link;
}

// Counts add up: calling DropNext(0, 1, 2) twice makes the next four data packets from 0 to 1 lost
// before any random loss is drawn.
void InProcessPeerNetwork::DropNext(int32_t from, int32_t to, int32_t count) {
    mDrops[{from, to}] += count;
}

void InProcessPeerNetwork::SetServiceAvailable(int32_t device, bool available) {
    mDevices.at(static_cast<size_t>(device))->mServiceAvailable = available;
}

void InProcessPeerNetwork::SetMachine(int32_t device, const String& machine,
                                      const String& firmware) {
    Device& d = *mDevices.at(static_cast<size_t>(device));
    d.mMachine = machine;
    d.mFirmware = firmware;
}

// Posted at mNow for each session of the device; delegates hear of it at the next Advance.
void InProcessPeerNetwork::FailSession(int32_t device, int32_t code) {
    for (const auto& [serial, session] : mSessions) {
        if (session->mDevice == device) {
            Post(Event{0, 0, Kind::kSessionFailed, serial, 0, code, true, {}});
        }
    }
}

// With several sessions on the device, the one iterated last wins; an empty String when it has
// none.
String InProcessPeerNetwork::GetPeerId(int32_t device) const {
    String id;
    for (const auto& [serial, session] : mSessions) {
        if (session->mDevice == device) {
            id = session->mPeerId;
        }
    }
    return id;
}

String InProcessPeerNetwork::IdOf(uint64_t serial) const {
    return String(static_cast<int>(1000 + serial));
}

// Allocates the session, registers its serial in every lookup, then refreshes visibility so it
// learns of available peers. It leaves the network through its destructor.
InProcessPeerNetwork::Session* InProcessPeerNetwork::CreateSession(int32_t device,
                                                                   const String& sessionId,
                                                                   const String& displayName,
                                                                   int32_t mode,
                                                                   PeerSessionDelegate& delegate) {
    const uint64_t serial = mNextSerial++;
    auto* session = new Session(*this, serial, device, sessionId, displayName, mode, delegate);
    mSessions[serial] = session;
    mDeviceOf[serial] = device;
    mNames[serial] = displayName;
    // Forget erases none of mDeviceOf, mNames and mIds. RefreshVisibility relies on mDeviceOf for
    // the device of a departed session.
    mIds[std::u16string(session->mPeerId.GetData())] = serial;
    RefreshVisibility();
    return session;
}

void InProcessPeerNetwork::Forget(Session& session) {
    const uint64_t serial = session.mSerial;
    // Linked peers hear the disconnection over the link from the departing session's device.
    for (uint64_t other : session.mConnected) {
        Send(session.mDevice,
             Event{
                 0, 0, Kind::kState, other, serial, PeerSessionDelegate::kDisconnected, false, {}});
    }
    if (Session* target = Find(session.mPendingTarget)) {
        Remove(target->mIncoming, serial);
    }
    // Sessions waiting on this one fail with kErrorPeerNotFound, and any request of this one still
    // listed is withdrawn.
    for (const auto& [otherSerial, other] : mSessions) {
        if (other->mPendingTarget == serial) {
            other->mPendingTarget = 0;
            Send(session.mDevice, Event{0,
                                        0,
                                        Kind::kFailed,
                                        otherSerial,
                                        serial,
                                        PeerSession::kErrorPeerNotFound,
                                        false,
                                        {}});
        }
        Remove(other->mIncoming, serial);
    }
    // Erased before the refresh, so its watchers are told it is unavailable.
    mSessions.erase(serial);
    RefreshVisibility();
}

InProcessPeerNetwork::Session* InProcessPeerNetwork::Find(uint64_t serial) const {
    auto it = mSessions.find(serial);
    return it != mSessions.end() ? it->second : nullptr;
}

InProcessPeerNetwork::Session* InProcessPeerNetwork::FindById(const String& peer) const {
    auto it = mIds.find(std::u16string(peer.GetData()));
    return it != mIds.end() ? Find(it->second) : nullptr;
}

InProcessPeerNetwork::Link InProcessPeerNetwork::LinkOf(int32_t from, int32_t to) const {
    auto it = mLinks.find({from, to});
    // Pairs never set use mDefaultLink.
    return it != mLinks.end() ? it->second : mDefaultLink;
}

bool InProcessPeerNetwork::Loses(int32_t from, int32_t to) {
    auto drop = mDrops.find({from, to});
    // Forced drops are used first and draw no random number, leaving the random sequence
    // unchanged.
    if (drop != mDrops.end() && drop->second > 0) {
        --drop->second;
        return true;
    }
    const Link link = LinkOf(from, to);
    if (link.lossPercent <= 0) {
        return false;
    }
    // With lossPercent 30, a draw of 0 to 29 loses: 30 of the 100 values. 100 or more always
    // loses.
    return std::uniform_int_distribution<int32_t>(0, 99)(mRandom) < link.lossPercent;
}

void InProcessPeerNetwork::Send(int32_t fromDevice, Event event) {
    const int32_t toDevice = mDeviceOf.at(event.target);
    const Link link = LinkOf(fromDevice, toDevice);
    // A negative delay counts as 0.
    int32_t time = mNow + std::max(0, link.delayMs);
    if (link.jitterMs > 0) {
        time += std::uniform_int_distribution<int32_t>(0, link.jitterMs)(mRandom);
    }
    // Raising the time to the last one on the same direction keeps jitter from reordering. With
    // delay 50 and jitter 20, an event sent at 0 that draws 20 is due at 70. One sent at 5 that
    // draws 0 is raised from 55 to 70. No loss is applied here, so control events always arrive.
    int32_t& last = mLastDelivery[{fromDevice, toDevice}];
    time = std::max(time, last);
    last = time;
    event.time = time;
    event.seq = mNextSeq++;
    mQueue.push(std::move(event));
}

void InProcessPeerNetwork::Post(Event event) {
    // No link and no delay, so even Advance(0) delivers it.
    event.time = mNow;
    event.seq = mNextSeq++;
    mQueue.push(std::move(event));
}

bool InProcessPeerNetwork::Sees(const Session& watcher, const Session& target) const {
    // A watcher sees only targets on other devices with the same session id that are available. A
    // client-mode target is never seen, and a server-mode watcher sees nobody. So a client sees an
    // available server, while the server learns of the client only through its request.
    return watcher.mSerial != target.mSerial && watcher.mDevice != target.mDevice &&
           watcher.mSessionId == target.mSessionId && target.mAvailable &&
           target.mMode != PeerSession::kClient && watcher.mMode != PeerSession::kServer;
}

void InProcessPeerNetwork::RefreshVisibility() {
    // Targets that went away are reported unavailable to whoever was told otherwise.
    for (auto& [pair, visible] : mToldVisible) {
        // Pairs with a departed side are settled first. Only a watcher still present is told.
        if (visible && (Find(pair.first) == nullptr || Find(pair.second) == nullptr)) {
            visible = false;
            if (Find(pair.first) != nullptr) {
                Send(mDeviceOf.at(pair.second), Event{0,
                                                      0,
                                                      Kind::kState,
                                                      pair.first,
                                                      pair.second,
                                                      PeerSessionDelegate::kUnavailable,
                                                      false,
                                                      {}});
            }
        }
    }
    // Each ordered pair of live sessions is compared with mToldVisible, so only changes are sent;
    // repeated calls send nothing new.
    for (const auto& [watcherSerial, watcher] : mSessions) {
        for (const auto& [targetSerial, target] : mSessions) {
            if (watcherSerial == targetSerial) {
                continue;
            }
            const bool visible = Sees(*watcher, *target);
            bool& told = mToldVisible[{watcherSerial, targetSerial}];
            if (visible != told) {
                told = visible;
                Send(target->mDevice, Event{0,
                                            0,
                                            Kind::kState,
                                            watcherSerial,
                                            targetSerial,
                                            visible ? PeerSessionDelegate::kAvailable
                                                    : PeerSessionDelegate::kUnavailable,
                                            false,
                                            {}});
            }
        }
    }
}

void InProcessPeerNetwork::Advance(int32_t ms) {
    // Events due by mNow + ms are delivered one by one, the clock jumping to each one's time.
    // Events that callbacks queue inside the window are delivered in the same call. A negative ms
    // counts as 0, and the clock ends at the window's end even when the queue empties early.
    const int32_t end = mNow + std::max(0, ms);
    while (!mQueue.empty() && mQueue.top().time <= end) {
        Event event = mQueue.top();
        mQueue.pop();
        mNow = std::max(mNow, event.time);
        Deliver(event);
    }
    mNow = end;
}

void InProcessPeerNetwork::Deliver(Event& event) {
    Session* target = Find(event.target);
    // Events for a departed target are dropped; the peer id is still built for a departed sender.
    if (target == nullptr) {
        return;
    }
    Session* about = Find(event.about);
    const String peer = event.about != 0 ? IdOf(event.about) : String();
    PeerSessionDelegate& delegate = target->mDelegate;
    switch (event.kind) {
    case Kind::kState:
        switch (event.code) {
        case PeerSessionDelegate::kAvailable:
            // Availability news is deduplicated in mKnown and ignored when its sender left
            // meanwhile.
            if (about == nullptr || Contains(target->mKnown, event.about)) {
                return;
            }
            target->mKnown.push_back(event.about);
            break;
        case PeerSessionDelegate::kUnavailable:
            // Unavailability is reported only for a peer that was known.
            if (!Remove(target->mKnown, event.about)) {
                return;
            }
            break;
        case PeerSessionDelegate::kConnected:
            // A local kConnected is only reported, because AcceptConnection already recorded the
            // link.
            if (!event.local) {
                // Delivered even when the other side dropped the link meanwhile: its
                // departure follows on the same link, so this side hears both, as it would
                // from the real service.
                if (about == nullptr || Contains(target->mConnected, event.about)) {
                    return;
                }
                target->mConnected.push_back(event.about);
            }
            break;
        case PeerSessionDelegate::kDisconnected:
            // A remote disconnection is reported only while the link is recorded, so a double drop
            // is heard once.
            if (!event.local && !Remove(target->mConnected, event.about)) {
                return;
            }
            break;
        default:
            return;
        }
        delegate.OnPeerStateChanged(peer, event.code);
        return;
    case Kind::kRequest:
        // A request the sender gave up or replaced is dropped. A repeated one is listed once but
        // reported again.
        if (about == nullptr || about->mPendingTarget != target->mSerial) {
            return;
        }
        if (!Contains(target->mIncoming, event.about)) {
            target->mIncoming.push_back(event.about);
        }
        delegate.OnConnectionRequest(peer);
        return;
    case Kind::kFailed:
        // Failures are always reported, whether posted locally or sent over the link.
        delegate.OnConnectionFailed(peer, event.code);
        return;
    case Kind::kTimeout:
        // Fires only for the attempt still pending with the same deadline, and withdraws that
        // request from the target's list.
        if (target->mPendingTarget != event.about || target->mPendingDeadline != event.code) {
            return;
        }
        target->mPendingTarget = 0;
        if (about != nullptr) {
            Remove(about->mIncoming, target->mSerial);
        }
        delegate.OnConnectionFailed(peer, PeerSession::kErrorTimedOut);
        return;
    case Kind::kSessionFailed:
        delegate.OnSessionFailed(event.code);
        return;
    case Kind::kData:
        // Data arriving after the link was dropped is discarded. The pointer lives in the event
        // held by Advance, so it is valid only during the callback.
        if (!Contains(target->mConnected, event.about)) {
            return;
        }
        delegate.OnDataReceived(peer, event.data.data(), static_cast<int32_t>(event.data.size()));
        return;
    }
}
