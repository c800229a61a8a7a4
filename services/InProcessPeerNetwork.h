#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "framework/String.h"

class PeerMedium;
class PeerSessionDelegate;

// Devices in one process that reach each other through a simulated peer-to-peer session
// service, on a clock stepped by hand: each device is a PeerMedium (AddDevice), every link
// between two devices has its own one-way delay, jitter and loss, and Advance delivers
// whatever has become due, in time order, on the caller's thread. Tests run whole bands of
// devices on it (a fifth device included) and read back every message sent (GetPackets).
//
// What a session sees follows the real service: server and peer sessions that are
// available can be found by client and peer sessions of the same session id on other
// devices; connecting asks the other side, which accepts or denies; links are reliable and
// ordered (a delivery never overtakes an earlier one on the same link, jitter or not) except
// for the losses asked for, which drop data messages only. A new session of a device gets a
// new peer id. Every report reaches a session's delegate during Advance, never inside a
// call the delegate made; reports to a session that was released meanwhile are dropped.
//
// The network must outlive the sessions it created. Single thread.
class InProcessPeerNetwork {
public:
    struct Link {
        int32_t delayMs = 0;
        int32_t jitterMs = 0;    // each delivery is delayed by up to this much more
        int32_t lossPercent = 0; // data messages lost at random (0 to 100)
    };
    // One data message handed to the service.
    struct Packet {
        int32_t time;
        int32_t from; // device indexes
        int32_t to;
        std::vector<int8_t> bytes;
        bool lost;
    };

    explicit InProcessPeerNetwork(uint32_t seed = 1);
    ~InProcessPeerNetwork();
    InProcessPeerNetwork(const InProcessPeerNetwork&) = delete;
    InProcessPeerNetwork& operator=(const InProcessPeerNetwork&) = delete;

    // A new device (index = the number of devices before it); its medium belongs to the
    // network.
    PeerMedium& AddDevice(const String& uniqueId, const String& deviceName);
    PeerMedium& GetDevice(int32_t index);
    int32_t GetDeviceCount() const { return static_cast<int32_t>(mDevices.size()); }

    // Conditions of the links between two devices, both ways; SetDefaultLink for every
    // pair not set.
    void SetLink(int32_t a, int32_t b, Link link);
    void SetLinkOneWay(int32_t from, int32_t to, Link link);
    void SetDefaultLink(Link link) { mDefaultLink = link; }
    // The next count data messages from one device to another are lost.
    void DropNext(int32_t from, int32_t to, int32_t count);
    // A device whose service refuses new sessions (its existing ones go on).
    void SetServiceAvailable(int32_t device, bool available);
    // The device's machine identifier and OS version, as its medium reports them.
    void SetMachine(int32_t device, const String& machine, const String& firmware);
    // Every live session of the device fails with the code (delivered by the next Advance).
    void FailSession(int32_t device, int32_t code);

    // Moves the clock on, delivering everything due up to the new time.
    void Advance(int32_t ms);
    int32_t Now() const { return mNow; }

    const std::vector<Packet>& GetPackets() const { return mPackets; }
    void ClearPackets() { mPackets.clear(); }
    // The peer id of the device's newest live session, empty when it has none.
    String GetPeerId(int32_t device) const;
    int32_t GetLiveSessionCount() const { return static_cast<int32_t>(mSessions.size()); }

private:
    class Device;
    class Session;
    friend class Device;
    friend class Session;

    enum class Kind { kState, kRequest, kFailed, kSessionFailed, kData, kTimeout };
    struct Event {
        int32_t time;
        uint64_t seq;
        Kind kind;
        uint64_t target; // session serial
        uint64_t about;  // the other session's serial (0: none)
        int32_t code;
        bool local; // a report of the target's own doing
        std::vector<int8_t> data;
    };
    struct Later {
        bool operator()(const Event& a, const Event& b) const {
            return a.time != b.time ? a.time > b.time : a.seq > b.seq;
        }
    };

    Session* CreateSession(int32_t device, const String& sessionId, const String& displayName,
                           int32_t mode, PeerSessionDelegate& delegate);
    void Forget(Session& session);
    Session* Find(uint64_t serial) const;
    Session* FindById(const String& peer) const;
    Link LinkOf(int32_t from, int32_t to) const;
    // Schedules an event travelling from one device to another (FIFO per link).
    void Send(int32_t fromDevice, Event event);
    // Schedules an event for now, on the target's own device.
    void Post(Event event);
    bool Sees(const Session& watcher, const Session& target) const;
    void RefreshVisibility();
    void Deliver(Event& event);
    String IdOf(uint64_t serial) const;
    // Whether the next data message on the link is lost.
    bool Loses(int32_t from, int32_t to);

    std::vector<std::unique_ptr<Device>> mDevices;
    std::map<uint64_t, Session*> mSessions;
    // Every session ever made: its device, display name and peer id.
    std::map<uint64_t, int32_t> mDeviceOf;
    std::map<uint64_t, String> mNames;
    std::map<std::u16string, uint64_t> mIds;
    std::map<std::pair<int32_t, int32_t>, Link> mLinks;
    std::map<std::pair<int32_t, int32_t>, int32_t> mLastDelivery;
    std::map<std::pair<int32_t, int32_t>, int32_t> mDrops;
    // Which target each watcher was last told about (true: available).
    std::map<std::pair<uint64_t, uint64_t>, bool> mToldVisible;
    std::priority_queue<Event, std::vector<Event>, Later> mQueue;
    std::vector<Packet> mPackets;
    Link mDefaultLink;
    std::mt19937 mRandom;
    int32_t mNow = 0;
    uint64_t mNextSerial = 1;
    uint64_t mNextSeq = 1;
};
