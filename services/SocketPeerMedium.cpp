/*
 * Keeps the open sessions and one queue of reports for their delegates. CreateSession registers
 * the medium in the global time once a session opens, and Forget unregisters it when the last
 * session goes. Poll pumps each session, which only queues reports, then hands every queued report
 * to its session's delegate. Reports are matched to sessions by serial, so a report whose session
 * was released is dropped.
 */
#include "services/SocketPeerMedium.h"

#include <algorithm>
#include <cstdlib>

#include "framework/Device.h"
#include "services/SocketPeerSession.h"

SocketPeerMedium::SocketPeerMedium() : SocketPeerMedium(Config{}) {}

SocketPeerMedium::SocketPeerMedium(Config config) : mConfig(std::move(config)) {
    // Bounds every per-pump limit to at least one, so pumps and discovery always make progress;
    // the discovery range spans 1 to 256 ports.
    mConfig.discoveryPortCount = std::clamp(mConfig.discoveryPortCount, 1, 256);
    mConfig.discoveryDatagramsPerPump = std::max(mConfig.discoveryDatagramsPerPump, 1);
    mConfig.maxFoundPeers = std::max(mConfig.maxFoundPeers, 1);
    mConfig.maxFoundPerSource = std::max(mConfig.maxFoundPerSource, 1);
    mConfig.maxSourcesPerPeer = std::max(mConfig.maxSourcesPerPeer, 1);
    mConfig.readBytesPerPump = std::max(mConfig.readBytesPerPump, 1);
    mConfig.readFramesPerPump = std::max(mConfig.readFramesPerPump, 1);
    mConfig.maxCountedPumpMs = std::max(mConfig.maxCountedPumpMs, 1);
}

SocketPeerMedium::~SocketPeerMedium() {
    // Sessions still alive belong to their owners and must not outlive the medium.
    if (IsRegisteredInGlobalTime()) {
        UnRegisterInGlobalTime();
    }
}

SocketPeerMedium::Config SocketPeerMedium::ConfigFromEnvironment() {
    Config config;
    if (const char* realm = std::getenv("TARNWICK_PEER_REALM")) {
        config.realm = String::DecodeUTF8(realm);
    }
    if (const char* port = std::getenv("TARNWICK_PEER_PORT")) {
        const long value = std::strtol(port, nullptr, 10);
        // The whole discovery range must stay below 65536: with the default 16 ports, accepted
        // values run from 1 to 65519.
        if (value > 0 && value < 65536 - config.discoveryPortCount) {
            config.discoveryPort = static_cast<int32_t>(value);
        }
    }
    return config;
}

PeerSession* SocketPeerMedium::CreateSession(const String& sessionId, const String& displayName,
                                             int32_t mode, PeerSessionDelegate& delegate) {
    auto* session =
        new SocketPeerSession(*this, mNextSerial++, sessionId, displayName, mode, delegate);
    // Listed before Open because a failed Open deletes the session, and its destructor's Forget
    // takes it out of the list again.
    mSessions.push_back(session);
    if (!session->Open()) {
        delete session;
        return nullptr;
    }
    if (!IsRegisteredInGlobalTime()) {
        RegisterInGlobalTime();
    }
    return session;
}

String SocketPeerMedium::GetUniqueDeviceId() const {
    // An empty configured id falls back to the base medium's answer.
    return mConfig.uniqueId.IsEmpty() ? PeerMedium::GetUniqueDeviceId() : mConfig.uniqueId;
}

String SocketPeerMedium::GetDeviceName() const {
    return mConfig.deviceName.IsEmpty() ? PeerMedium::GetDeviceName() : mConfig.deviceName;
}

int32_t SocketPeerMedium::Now() const {
    // A configured clock replaces the frame clock, so tests can set the time themselves.
    return mConfig.clock ? mConfig.clock() : GetTimeMs();
}

void SocketPeerMedium::Queue(uint64_t serial, std::function<void(PeerSessionDelegate&)> report) {
    mReports.emplace_back(serial, std::move(report));
}

void SocketPeerMedium::Forget(SocketPeerSession& session) {
    mSessions.erase(std::remove(mSessions.begin(), mSessions.end(), &session), mSessions.end());
    if (mSessions.empty() && IsRegisteredInGlobalTime()) {
        UnRegisterInGlobalTime();
    }
}

SocketPeerSession* SocketPeerMedium::Find(uint64_t serial) const {
    for (SocketPeerSession* session : mSessions) {
        if (session->GetSerial() == serial) {
            return session;
        }
    }
    return nullptr;
}

void SocketPeerMedium::Poll() {
    const int32_t now = Now();
    std::vector<uint64_t> serials;
    for (SocketPeerSession* session : mSessions) {
        serials.push_back(session->GetSerial());
    }
    // Each session is looked up again by serial, so one released while an earlier one pumped is
    // skipped, and one created meanwhile waits for the next poll.
    for (uint64_t serial : serials) {
        if (SocketPeerSession* session = Find(serial)) {
            session->Pump(now);
        }
    }
    // Reports queued while these are delivered (a session's own doing) follow in this poll.
    while (!mReports.empty()) {
        // Taken off the front one at a time, because a delegate may release sessions or queue more
        // reports while this loop runs.
        auto [serial, report] = std::move(mReports.front());
        mReports.pop_front();
        if (SocketPeerSession* session = Find(serial)) {
            report(session->GetDelegate());
        }
    }
}

// The frame's time values are ignored; Poll reads the time from Now.
void SocketPeerMedium::OnTime(int32_t, int32_t) {
    Poll();
}
