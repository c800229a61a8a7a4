/*
 * Tests the event tracker: its queue limit and drop rules, events that overwrite the queued one,
 * cut values, the "tracking" store across runs, JSON batches posted through the shared
 * content-server client, and a data folder held by another program or a disabled tracker. Each
 * test gets a FakeContentServer and a fresh temporary data folder holding the server's config.
 * SetUp points Application at that folder and takes the tracker singleton, and TearDown destroys
 * both the tracker and the client singletons before deleting the folder. A new run is mimicked by
 * DestroyInstance, GetInstance and Configure, after which the restored queue is checked. Sends
 * only progress while the client's Iteration is pumped.
 */
#include "services/VnEventTrackerManager.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "application/Application.h"
#include "framework/BlJson.h"
#include "framework/BlJsonParser.h"
#include "graphics/Messages.h"
#include "services/VnMTXServer.h"
#include "tests/support/FakeContentServer.h"
#include "tests/support/HTTPTestSupport.h"
#include "tests/support/HeldDataFolder.h"

namespace fs = std::filesystem;

namespace {

using test::FakeContentServer;
using test::ScriptedReply;

// Reads the whole file as bytes. A missing file leaves the stream failed, so the result is an
// empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The application of a test: counts the tracker's nearly-full messages.
struct CountingApp : Application {
    // Counts the kTrackerNearlyFull messages the tracker sends. The drop test expects one per
    // tracker it builds.
    int nearlyFull = 0;
    void OnLowMemoryWarning() override {}
    int32_t OnMsg(Component*, int32_t id, int32_t) override {
        // Answers 1 only for this message and 0 for every other one.
        if (id == FrameworkMsg::kTrackerNearlyFull) {
            ++nearlyFull;
            return 1;
        }
        return 0;
    }
};

// Gives null for a null element or one that is not an object, so lookups can be chained through
// missing parts and end in the sentinels of Number and Text instead of crashing.
const BlJsonElement* Member(const BlJsonElement* object, const char16_t* name) {
    return object != nullptr && object->GetType() == BlJsonElement::kObject
               ? static_cast<const BlJsonObject*>(object)->FindMember(BlString(name))
               : nullptr;
}

// Gives -1 when the member is missing or not a number. The expected values are all non-negative,
// so a missing member fails the check.
double Number(const BlJsonElement* element) {
    return element != nullptr && element->GetType() == BlJsonElement::kNumber
               ? static_cast<const BlJsonNumber*>(element)->GetValue()
               : -1.0;
}

std::u16string Text(const BlJsonElement* element) {
    if (element == nullptr || element->GetType() != BlJsonElement::kString) {
        // This sentinel never equals an expected value, so a missing or non-string member fails
        // the comparison.
        return u"<none>";
    }
    // Converted to UTF-16 so that it compares directly with the u"" literals.
    return static_cast<const BlJsonString*>(element)->GetValue().ToUtf16().GetData();
}

class TrackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Http().IsRunning());
        std::string folder = (fs::temp_directory_path() / "tracker.XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in place, so it needs the string's own writable buffer, not
        // a copy.
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        root = folder;
        // The server's config is written into the folder before Application is pointed at it.
        ASSERT_TRUE(server.WriteConfig(root.string()));
        Application::SetFolders(root.c_str(), root.c_str());
        tracker = VnEventTrackerManager::GetInstance();
    }
    void TearDown() override {
        // The tracker is destroyed before the shared client it sends through, and both go before
        // the folder is removed.
        VnEventTrackerManager::DestroyInstance();
        VnMTServer::DestroyInstance();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // Enabled, timer off (events leave only when asked).
    void Configure(int32_t limit, bool priorityMode) {
        // Only the limit and the priority mode vary between tests. The other arguments stay fixed
        // everywhere.
        tracker->ConfigureParameters(true, 8, limit, priorityMode, true, 1000);
    }
    void Log(int32_t type, int32_t priority, bool overwrite = false,
             const String& value = String(u"v")) {
        // Every event uses key type 1 and has no second key (type 0, empty value), so tests differ
        // only in type, priority, overwrite and first value.
        tracker->LogEvent(type, 1, value, 0, String(), priority, overwrite);
    }
    // Lists the queued types with the oldest first, which is the order the expected vectors use.
    // The purge event is not part of the queue and never appears here.
    std::vector<int32_t> QueuedTypes() const {
        std::vector<int32_t> types;
        for (int32_t i = 0; i < tracker->GetQueuedCount(); ++i) {
            types.push_back(tracker->GetQueuedEvent(i)->GetEventType());
        }
        return types;
    }
    // Ticks the shared client until the tracker is idle with nothing scheduled.
    bool TickUntilIdle() {
        return test::PumpUntil([&] {
            // Peek may give null, and then only the tracker's state is polled.
            if (VnMTServer* client = VnMTServer::Peek()) {
                client->Iteration();
            }
            // Idle alone is not enough: a send that is scheduled but not yet started would end the
            // pumping too early.
            return tracker->GetState() == VnEventTrackerManager::kIdle &&
                   !tracker->IsSendScheduled();
        });
    }

    FakeContentServer server;
    test::ReadThreadScope readThread;
    fs::path root;
    // Receives the tracker's nearly-full messages, which the drop test counts.
    CountingApp app;
    VnEventTrackerManager* tracker = nullptr;
};

// With a limit of 3, the priority case drops type 2 when type 4 arrives (the oldest of the two
// priority 9s) and then drops type 3 when type 5 arrives. That leaves 1, 4, 5 and 2 drops. In the
// oldest case, type 1 goes although it has the smallest value.
TEST_F(TrackerTest, FullQueueDropsByModeAndCountsEveryDropInOnePurgeEvent) {
    const struct {
        const char* name;
        bool priorityMode;
        std::vector<std::pair<int32_t, int32_t>> events; // type, priority
        std::vector<int32_t> kept;
        int32_t drops;
    } cases[] = {
        // Priority mode: the largest priority value goes (the oldest of equals).
        {"priority", true, {{1, 5}, {2, 9}, {3, 9}, {4, 1}, {5, 7}}, {1, 4, 5}, 2},
        // Otherwise the oldest goes when something queued is no more important...
        {"oldest", false, {{1, 1}, {2, 5}, {3, 5}, {4, 5}}, {2, 3, 4}, 1},
        // ...and the new one goes when everything queued matters more.
        {"new dropped", false, {{1, 1}, {2, 1}, {3, 1}, {4, 2}}, {1, 2, 3}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh tracker for each case restarts the purge count and the nearly-full report.
        VnEventTrackerManager::DestroyInstance();
        tracker = VnEventTrackerManager::GetInstance();
        Configure(3, c.priorityMode);
        for (const auto& [type, priority] : c.events) {
            Log(type, priority);
        }
        EXPECT_EQ(QueuedTypes(), c.kept);
        // The drops are kept in a separate purge event, not in the queue, and its first value
        // holds the number of drops as text.
        ASSERT_NE(tracker->GetPurgeEvent(), nullptr);
        EXPECT_EQ(tracker->GetPurgeEvent()->GetEventType(), VnEventTrackerManager::kPurgeEventType);
        EXPECT_EQ(tracker->GetPurgeEvent()->GetEventValue01(), String(c.drops));
    }
    // 80 % of the limit was reached in every run, reported once per tracker.
    EXPECT_EQ(app.nearlyFull, 3);
}

TEST_F(TrackerTest, OverwritableEventUpdatesTheQueuedOneAndTextsAreCut) {
    Configure(10, false);
    Log(7, 1, true);
    Log(8, 1);
    // A second log of type 7 with overwrite updates the queued event instead of adding one. After
    // three logs of type 7, its step is 3.
    Log(7, 1, true);
    Log(7, 1, true, String(u"a value longer than twenty characters"));
    ASSERT_EQ(QueuedTypes(), (std::vector<int32_t>{7, 8}));
    EXPECT_EQ(tracker->GetQueuedEvent(0)->GetStep(), 3);
    // This is true for type 8 although type 7 was logged after it, because the overwrites did not
    // add a new event.
    EXPECT_TRUE(tracker->IsLastEventLoggedOfType(8));
    Log(9, 1, false, String(u"a value longer than twenty characters"));
    // The value is cut to its first 20 characters: "a value longer than " ends with the space at
    // position 20.
    EXPECT_EQ(tracker->GetQueuedEvent(2)->GetEventValue01(), String(u"a value longer than "));
}

TEST_F(TrackerTest, StoreKeepsUnsentEventsAcrossRunsWithThePurgeEventFirst) {
    // With a limit of 2, the third event drops type 1, so a purge event exists when Terminate
    // writes the store.
    Configure(2, false);
    Log(1, 5);
    Log(2, 5, false, String(u"\u00e9t\u00e9 \u266b"));
    Log(3, 5);
    tracker->Terminate();
    // Terminate writes the queue to the store and leaves the queue in memory empty.
    EXPECT_EQ(tracker->GetQueuedCount(), 0);
    ASSERT_TRUE(fs::exists(root / "tracking"));

    VnEventTrackerManager::DestroyInstance();
    tracker = VnEventTrackerManager::GetInstance();
    Configure(10, false);
    // The restored purge event comes before the events, and the non-ASCII value survives the round
    // trip through the file.
    EXPECT_EQ(QueuedTypes(), (std::vector<int32_t>{VnEventTrackerManager::kPurgeEventType, 2, 3}));
    EXPECT_EQ(tracker->GetQueuedEvent(1)->GetEventValue01(), String(u"\u00e9t\u00e9 \u266b"));
}

// The stored events stay on disk until they are sent or written anew: a run killed after
// reading them, or one whose own write fails, loses none of them.
TEST_F(TrackerTest, StoredEventsStayOnDiskUntilSentOrWrittenAnew) {
    Configure(10, false);
    Log(1, 5);
    Log(2, 5);
    tracker->Terminate();
    // Killed twice after reading the store (no write at the end).
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        VnEventTrackerManager::DestroyInstance();
        tracker = VnEventTrackerManager::GetInstance();
        Configure(10, false);
        EXPECT_EQ(QueuedTypes(), (std::vector<int32_t>{1, 2}));
        EXPECT_TRUE(fs::exists(root / "tracking"));
    }
    // Written anew at the end of the run, with the event of this run.
    Log(3, 5);
    tracker->Terminate();
    VnEventTrackerManager::DestroyInstance();
    tracker = VnEventTrackerManager::GetInstance();
    Configure(10, false);
    EXPECT_EQ(QueuedTypes(), (std::vector<int32_t>{1, 2, 3}));
    // A batch that fails keeps the file; one that is delivered takes it away.
    VnMTXServer::GetInstance()->SetUID(String(u"5"));
    // A nonzero resultCode fails the batch, and the store file is kept for a later run.
    server.SetReply(FakeContentServer::kLogEventPath, R"({"resultCode":-10003})");
    ASSERT_TRUE(tracker->SendEvents());
    ASSERT_TRUE(TickUntilIdle());
    EXPECT_TRUE(fs::exists(root / "tracking"));
    server.SetReply(FakeContentServer::kLogEventPath, R"({"resultCode":0})");
    ASSERT_TRUE(tracker->SendEvents());
    ASSERT_TRUE(TickUntilIdle());
    EXPECT_EQ(tracker->GetQueuedCount(), 0);
    // A delivered batch empties the queue and removes the file, so the next run restores nothing.
    EXPECT_FALSE(fs::exists(root / "tracking"));
    VnEventTrackerManager::DestroyInstance();
    tracker = VnEventTrackerManager::GetInstance();
    Configure(10, false);
    EXPECT_EQ(tracker->GetQueuedCount(), 0) << "nothing is sent twice";
}

TEST_F(TrackerTest, CorruptOrCutStoreIsDroppedWithoutHarm) {
    Configure(10, false);
    Log(1, 5);
    Log(2, 5);
    tracker->Terminate();
    std::ifstream in(root / "tracking", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    in.close();
    // More than 8 bytes are needed so that both the flipped middle byte and the 3 cut bytes fall
    // inside real content.
    ASSERT_GT(bytes.size(), 8u);
    std::string flipped = bytes;
    flipped[flipped.size() / 2] ^= 0x5A;
    // Three broken stores are tried: one byte changed, the tail cut, and empty. Each must give an
    // empty queue and a deleted file.
    for (const std::string& stored : {flipped, bytes.substr(0, bytes.size() - 3), std::string()}) {
        std::ofstream(root / "tracking", std::ios::binary | std::ios::trunc) << stored;
        VnEventTrackerManager::DestroyInstance();
        tracker = VnEventTrackerManager::GetInstance();
        Configure(10, false);
        EXPECT_EQ(tracker->GetQueuedCount(), 0);
        EXPECT_FALSE(fs::exists(root / "tracking"));
    }
}

TEST_F(TrackerTest, BatchIsPostedAsJsonAfterTheUserIdAndEmptiesTheQueue) {
    Configure(2, false);
    Log(11, 1);
    tracker->LogEvent(12, 3, String(u"Rock \"Pack\""), 4, String(u"\u266b"), 1, false);
    // All three events have priority 1, so type 11 is dropped as the oldest. The batch then
    // carries 12, 13 and the purge event last.
    Log(13, 1); // a drop: the purge event travels last
    ASSERT_TRUE(tracker->SendEvents());
    ASSERT_TRUE(TickUntilIdle());
    // No user id was set, so exactly one user-id request comes before the single POST.
    ASSERT_EQ(server.RequestsOf(FakeContentServer::kUidPath).size(), 1u);
    const auto posts = server.RequestsOf(FakeContentServer::kLogEventPath);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].method, "POST");
    EXPECT_EQ(posts[0].Header("Content-Type"), "application/json");
    EXPECT_EQ(tracker->GetQueuedCount(), 0);
    // Delivery clears the purge event along with the queue.
    EXPECT_EQ(tracker->GetPurgeEvent(), nullptr);

    // The body gets a NUL terminator because DecodeUTF8 takes a C string of signed chars.
    std::vector<signed char> body(posts[0].body.begin(), posts[0].body.end());
    body.push_back(0);
    std::unique_ptr<BlJsonElement> root(
        BlJsonParser::Parse(BlString(String::DecodeUTF8(body.data()).GetData())));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Text(Member(root.get(), u"hwId")), u"3685");
    EXPECT_EQ(Text(Member(root.get(), u"apiVer")), u"1.0.0");
    EXPECT_EQ(Number(Member(root.get(), u"uid")), 4242);
    EXPECT_EQ(Number(Member(root.get(), u"sellId")), 9001);
    // Only the timestamp's length is checked, since its value changes between runs.
    EXPECT_EQ(Text(Member(root.get(), u"now_timestamp")).size(), 15u);
    EXPECT_NE(Member(root.get(), u"buildId"), nullptr);
    EXPECT_NE(Member(root.get(), u"firmwareVer"), nullptr);
    const BlJsonElement* events = Member(root.get(), u"events");
    ASSERT_NE(events, nullptr);
    ASSERT_EQ(events->GetType(), BlJsonElement::kArray);
    const auto& list = static_cast<const BlJsonArray&>(*events);
    ASSERT_EQ(list.GetSize(), 3);
    const BlJsonElement* pack = list.GetElementAt(0);
    EXPECT_EQ(Number(Member(pack, u"eventType")), 12);
    EXPECT_EQ(Number(Member(pack, u"eventKeyType01")), 3);
    EXPECT_EQ(Text(Member(pack, u"eventValue01")), u"Rock \"Pack\"");
    EXPECT_EQ(Number(Member(pack, u"eventKeyType02")), 4);
    EXPECT_EQ(Text(Member(pack, u"eventValue02")), u"\u266b");
    EXPECT_EQ(Number(Member(pack, u"step")), 1);
    EXPECT_EQ(Text(Member(pack, u"session")), std::u16string(tracker->GetSessionId().GetData()));
    EXPECT_EQ(Text(Member(pack, u"timestamp")).size(), 15u);
    EXPECT_EQ(Number(Member(list.GetElementAt(2), u"eventType")),
              VnEventTrackerManager::kPurgeEventType);
    // The purge event has no second key, and the test expects the member to be left out rather
    // than written empty.
    EXPECT_EQ(Member(list.GetElementAt(2), u"eventKeyType02"), nullptr);
}

TEST_F(TrackerTest, FailedBatchKeepsItsEventsAndOnlyItsOwnCompletionCounts) {
    Configure(10, false);
    VnMTXServer::GetInstance()->SetUID(String(u"5"));
    server.SetReply(FakeContentServer::kLogEventPath, R"({"resultCode":-10003})");
    Log(1, 1);
    ASSERT_TRUE(tracker->SendEvents());
    // An event logged while a batch is out waits as pending. After the failed batch it is queued
    // behind the returned event 1.
    Log(2, 1); // logged while the batch is out: waits, then joins the queue
    EXPECT_EQ(tracker->GetPendingCount(), 1);
    ASSERT_TRUE(TickUntilIdle());
    EXPECT_EQ(QueuedTypes(), (std::vector<int32_t>{1, 2}));
    // A completion the tracker did not ask for changes nothing.
    EXPECT_EQ(tracker->OnMsg(nullptr, FrameworkMsg::kContentServerState, VnMTServer::kCompleted),
              0);
    EXPECT_EQ(tracker->GetQueuedCount(), 2);
}

TEST_F(TrackerTest, StoreDownloadBesideTheTrackerLosesNoEventsAndNoCompletion) {
    VnMTServer* client = VnMTXServer::GetInstance();
    client->SetUID(String(u"5"));
    const std::string pack = FakeContentServer::ZipBytes({{"p/s.bin", test::PatternBytes(3000)}});
    server.SetReply(FakeContentServer::kCataloguePath,
                    R"({"resultCode":0,"productData":[{"sellId":77,"size":)" +
                        std::to_string(pack.size()) + "}]}");
    test::ContentEventRecorder store;
    client->Init(String(u"TWK"), 20000, 512);
    client->SetListener(&store);
    client->Request(VnMTRequest::kAllProductInfo, -1, true, -1, nullptr);
    ASSERT_TRUE(test::PumpUntil([&] {
        client->Iteration();
        return !store.events.empty() && store.events.back() == VnMTServer::kCompleted;
    }));
    ScriptedReply held;
    held.body = pack;
    // The download reply stops after 1000 of the 3000 bytes, so the store's download holds the
    // client while the tracker asks to send.
    held.stallAfter = 1000;
    server.SetDownloadReply(held);
    store.events.clear();
    client->DownloadAsset(77, -1, true, String(u"77.zip"), false, true);

    Configure(10, false);
    Log(1, 1);
    Log(2, 1);
    ASSERT_TRUE(tracker->SendEvents());
    // The client is busy, so the send is only scheduled, and the listener stays the store's.
    EXPECT_TRUE(tracker->IsSendScheduled());
    EXPECT_EQ(client->GetListener(), &store);
    server.SetPack(77, pack);
    // Releasing the stalled reply lets the download finish, and then the scheduled batch goes out.
    server.Http().Release();
    ASSERT_TRUE(test::PumpUntil([&] {
        client->Iteration();
        return server.RequestsOf(FakeContentServer::kLogEventPath).size() == 1 &&
               tracker->GetState() == VnEventTrackerManager::kIdle;
    }));
    // The store heard its own completion once, the catalogue survived, the events left.
    EXPECT_EQ(std::count(store.events.begin(), store.events.end(), VnMTServer::kCompleted), 1);
    EXPECT_EQ(store.events.back(), VnMTServer::kCompleted);
    EXPECT_EQ(client->GetProductCount(), 1);
    EXPECT_TRUE(fs::exists(root / "p/s.bin"));
    EXPECT_EQ(tracker->GetQueuedCount(), 0);
    const std::string batch = server.RequestsOf(FakeContentServer::kLogEventPath)[0].body;
    // Event 2 reaching the server shows the batch was built from the queue as it stood when the
    // send finally ran.
    EXPECT_NE(batch.find("\"eventType\" : 2"), std::string::npos) << batch;
}

// The store of a data folder another program holds is that program's: this one neither takes
// its events (they would be sent twice) nor deletes it, turned off or not, sends its own, and
// keeps those unsent in memory alone.
TEST_F(TrackerTest, TheStoreOfAFolderAnotherProgramHoldsIsLeftAsItIs) {
    Configure(10, false);
    Log(1, 5);
    Log(2, 5);
    tracker->Terminate();
    // These bytes are the holder's store. The file must match them byte for byte after this run.
    const std::string stored = ReadFile(root / "tracking");
    ASSERT_FALSE(stored.empty());
    VnEventTrackerManager::DestroyInstance();
    {
        test::HeldDataFolder other(root);
        ASSERT_TRUE(other.Held());
        tracker = VnEventTrackerManager::GetInstance();
        Configure(10, false);
        // The tracker takes none of the held store's events, so they cannot be sent twice.
        EXPECT_EQ(tracker->GetQueuedCount(), 0) << "the other program's events were taken";
        Log(3, 5);
        VnMTXServer::GetInstance()->SetUID(String(u"5"));
        server.SetReply(FakeContentServer::kLogEventPath, R"({"resultCode":0})");
        ASSERT_TRUE(tracker->SendEvents());
        ASSERT_TRUE(TickUntilIdle());
        EXPECT_EQ(tracker->GetQueuedCount(), 0);
        Log(4, 5);
        // Event 4 is unsent at Terminate, yet the file stays unchanged, so that event exists in
        // memory alone.
        tracker->Terminate();
        // Turning the tracker off, which otherwise deletes the store, leaves the held file alone
        // too.
        tracker->ConfigureParameters(false, 8, 10, false, true, 1000);
        EXPECT_EQ(ReadFile(root / "tracking"), stored);
        VnEventTrackerManager::DestroyInstance();
    }
    tracker = VnEventTrackerManager::GetInstance();
    Configure(10, false);
    // Once the folder is released, the next run restores the holder's events 1 and 2. Event 4 is
    // gone.
    EXPECT_EQ(QueuedTypes(), (std::vector<int32_t>{1, 2})) << "the holder's events are kept";
}

TEST_F(TrackerTest, DisabledTrackerKeepsNothingAndDeletesTheStore) {
    Configure(10, false);
    Log(1, 1);
    tracker->Terminate();
    // The store written with event 1 just above is deleted once the tracker is turned off.
    tracker->ConfigureParameters(false, 8, 10, false, true, 1000);
    Log(2, 1);
    EXPECT_EQ(tracker->GetQueuedCount(), 0);
    // A disabled tracker refuses to send, and it ignored event 2 as well.
    EXPECT_FALSE(tracker->SendEvents());
    EXPECT_FALSE(fs::exists(root / "tracking"));
}

} // namespace
