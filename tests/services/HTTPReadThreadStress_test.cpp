// The read thread and the main thread together: 1,000 requests are created, read a
// little, cancelled and destroyed while their transfers run (many of them paused on a full
// buffer), with up to 16 alive at once, and the replies that are read to their end arrive
// whole. Meant for ThreadSanitizer as much as for the address sanitizer (label "threads").
#include "services/HTTPSocket.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/HTTPTestSupport.h"
#include "tests/support/ScriptedHTTPServer.h"

namespace {

using test::ScriptedReply;

struct Live {
    std::unique_ptr<HTTPSocket> socket;
    size_t route = 0;
    std::string received;
    int steps = 0;
    bool cancelled = false;
};

TEST(HTTPReadThreadStress, RequestsCreatedCancelledAndDestroyedWhileTransfersRun) {
    test::ReadThreadScope readThread;
    ASSERT_TRUE(readThread.Started());
    test::ScriptedHTTPServer server;
    ASSERT_TRUE(server.IsRunning()) << server.Error();

    struct Route {
        const char* path;
        ScriptedReply reply;
    };
    const Route routes[] = {
        {"/small", ScriptedReply{.body = test::PatternBytes(100, 1)}},
        {"/big", ScriptedReply{.body = test::PatternBytes(250000, 2)}},
        {"/chunked", ScriptedReply{.body = test::PatternBytes(150000, 3),
                                   .framing = ScriptedReply::Framing::kChunked,
                                   .pieceSize = 7000}},
        {"/trickle",
         ScriptedReply{.body = test::PatternBytes(20000, 4), .pieceSize = 1000, .pauseMs = 1}},
        {"/stall", ScriptedReply{.body = test::PatternBytes(120000, 5), .stallAfter = 60000}},
        {"/cut", ScriptedReply{.body = test::PatternBytes(50000, 6), .closeAfter = 30000}},
    };
    constexpr size_t kRoutes = sizeof routes / sizeof routes[0];
    for (const Route& r : routes) {
        server.Route(r.path, r.reply);
    }

    constexpr int kRequests = 1000;
    constexpr size_t kWindow = 16;
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };

    int created = 0;
    int completed = 0;
    int failed = 0;
    int cancelledAfterBytes = 0;
    std::vector<Live> live;
    std::vector<signed char> buffer(40000);
    while (created < kRequests || !live.empty()) {
        while (created < kRequests && live.size() < kWindow) {
            Live l;
            l.route = next(kRoutes);
            l.socket = std::make_unique<HTTPSocket>();
            l.socket->Init(test::Latin1(server.Url(routes[l.route].path)), HTTPSocket::kGet, false);
            ASSERT_EQ(l.socket->Connect(), 1);
            // Every fourth request waits for its first bytes, so that it is surely cancelled
            // or destroyed in the middle of its transfer.
            if (created % 4 == 0 && l.route != 0) {
                ASSERT_TRUE(test::PumpUntil([&] {
                    const int n = l.socket->Recv(buffer.data(), 0, 10);
                    if (n > 0) {
                        l.received.append(reinterpret_cast<const char*>(buffer.data()), n);
                    }
                    return n != 0 || l.socket->GetState() != 2;
                }));
            }
            live.push_back(std::move(l));
            ++created;
        }
        for (size_t i = 0; i < live.size();) {
            Live& l = live[i];
            const int state = l.socket->GetState();
            const uint32_t action = next(10);
            bool drop = false;
            if (l.cancelled) {
                drop = true;
            } else if (state != 2) {
                const std::string& body = routes[l.route].reply.body;
                if (state == 0) {
                    EXPECT_EQ(l.received, body) << routes[l.route].path;
                    ++completed;
                } else {
                    ++failed;
                }
                drop = true;
            } else if (action < 6 || l.steps < 2) {
                const int want = 1 + static_cast<int>(next(static_cast<uint32_t>(buffer.size())));
                const int n = l.socket->Recv(buffer.data(), 0, want);
                if (n > 0) {
                    l.received.append(reinterpret_cast<const char*>(buffer.data()), n);
                }
            } else if (action < 8) {
                cancelledAfterBytes += l.received.empty() ? 0 : 1;
                l.socket->Disconnect(false); // cancelled; destroyed now or at the next round
                l.cancelled = true;
                drop = next(2) == 0;
            } else {
                cancelledAfterBytes += l.received.empty() ? 0 : 1;
                drop = true; // destroyed while its transfer runs
            }
            ++l.steps;
            if (drop) {
                live[i] = std::move(live.back());
                live.pop_back();
            } else {
                ++i;
            }
        }
        if (next(4) == 0) {
            std::this_thread::yield();
        }
    }
    EXPECT_EQ(created, kRequests);
    EXPECT_GT(cancelledAfterBytes, 0);
    RecordProperty("completed", completed);
    RecordProperty("failed", failed);
    RecordProperty("cancelled_after_bytes", cancelledAfterBytes);
}

} // namespace
