#include "host/PushPayloads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

// Payloads arrive on one thread while another reads and drops them: the list's own lock keeps
// every payload whole, and each is read before it is dropped.
TEST(PushPayloadQueue, PayloadsAddedOnAnotherThreadAreReadWhole) {
    PushPayloadQueue queue;
    constexpr int kPayloads = 2000;
    std::thread poster([&] {
        for (int i = 0; i < kPayloads; ++i) {
            const std::string json = "{\"aps\":{\"badge\":" + std::to_string(i) + "},\"n\":\"x" +
                                     std::to_string(i) + "\"}";
            ASSERT_TRUE(queue.Append(json.c_str()));
        }
    });
    int next = 0;
    char text[32];
    while (next < kPayloads) {
        if (queue.IsEmpty()) {
            std::this_thread::yield();
            continue;
        }
        EXPECT_EQ(next, queue.FindInt("badge"));
        ASSERT_TRUE(queue.FindString("n", text, sizeof text));
        EXPECT_EQ("x" + std::to_string(next), text);
        queue.PopFirst();
        ++next;
    }
    poster.join();
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(-1, queue.FindInt("badge"));
}

} // namespace
