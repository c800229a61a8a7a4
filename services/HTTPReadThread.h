#pragma once

#include <memory>

class IPhoneHTTPSocket;

// The one background thread that runs every HTTP transfer of the phone layer.
//
// Requests join through Register and leave through Unregister; both only append to a
// waiting list under the registration lock, and the thread applies the lists at the start
// of each pass, so the active list changes on the thread alone. The thread owns every
// transfer handle of the transfer library: they are created, added, polled, paused,
// resumed, removed and destroyed there and nowhere else. It wakes at least every 10 ms,
// and at once when a request joins or leaves or when a paused request got room again.
// The lists hold shared references, so a request whose owner let go stays valid until
// the thread has dropped it.
//
// Start returns false when the thread (or the transfer library) cannot be set up; then no
// request is ever read. Stop joins the thread and drops every listed request. Both run on
// the main thread, once at launch and once at termination (tests start and stop it around
// each case). Register, Unregister, IsRegistered and Wake may be called from any thread.
class HTTPReadThread {
public:
    static constexpr int kPollIntervalMs = 10;

    static bool Start();
    static void Stop();
    static bool IsRunning();

    // Appends the request to the list of those waiting to join.
    static void Register(const std::shared_ptr<IPhoneHTTPSocket>& socket);
    // A request in the active list is queued to leave it; one still waiting to join is
    // taken out of that list instead.
    static void Unregister(const IPhoneHTTPSocket* socket);
    // Whether the request is in the active list or waiting to join it.
    static bool IsRegistered(const IPhoneHTTPSocket* socket);
    // Makes the thread run its next pass now.
    static void Wake();
};
