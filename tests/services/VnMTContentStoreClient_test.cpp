/*
 * Tests the link between the game's TWMicroTransAPI and the shared content-server client. It
 * covers how the store waits behind the tracker's request, how server codes and transport failures
 * become game errors, cancelling, event translation, and how product records merge. StoreLinkTest
 * gives each test a fake server, a temporary data folder with its config, and the link installed
 * as the ContentStoreClient. TearDown removes the link and destroys the tracker and client
 * singletons. Store requests only progress while the shared client's Iteration is pumped, and
 * TickUntilStoreEnds pumps it until the recorder hears an end. The ProductRecords tests use the
 * client alone, without the fixture or a server.
 */
#include "services/VnMTContentStoreClient.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "application/Application.h"
#include "graphics/Messages.h"
#include "services/VnEventTrackerManager.h"
#include "services/VnMTProduct.h"
#include "services/VnMTXServer.h"
#include "songs/store/TWMicroTransAPI.h"
#include "tests/support/FakeContentServer.h"
#include "tests/support/HTTPTestSupport.h"

namespace fs = std::filesystem;

namespace {

using test::FakeContentServer;
using test::ScriptedReply;

class StoreLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Http().IsRunning());
        std::string folder = (fs::temp_directory_path() / "storelink.XXXXXX").string();
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        root = folder;
        ASSERT_TRUE(server.WriteConfig(root.string()));
        Application::SetFolders(root.c_str(), root.c_str());
        // The link is a fixture member, so TearDown uninstalls it before the member is destroyed.
        ContentStoreClient::Install(&link);
    }
    void TearDown() override {
        ContentStoreClient::Install(nullptr);
        VnEventTrackerManager::DestroyInstance();
        VnMTServer::DestroyInstance();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    // Ticks the client until the store's listener heard the end of a request.
    bool TickUntilStoreEnds() {
        return test::PumpUntil([&] {
            VnMTXServer::GetInstance()->Iteration();
            return screen.Ended();
        });
    }

    FakeContentServer server;
    test::ReadThreadScope readThread;
    fs::path root;
    VnMTContentStoreClient link;
    test::ContentEventRecorder screen;
};

TEST_F(StoreLinkTest, StoreWaitsForTheTrackersRequestAndKeepsItsCatalogue) {
    ScriptedReply heldUid = ScriptedReply::Text(R"({"resultCode":0,"uid":4242})");
    heldUid.stallAfter = 0;
    // The user-id reply stalls before its first byte, which keeps the tracker's request running
    // while the store asks for the catalogue.
    server.Http().Route(FakeContentServer::kUidPath, heldUid);
    server.SetReply(
        FakeContentServer::kCataloguePath,
        R"({"resultCode":0,"productData":[{"sellId":5,"title":"Five","size":10,"free":"TRUE","released":"20100131"}]})");
    VnEventTrackerManager* tracker = VnEventTrackerManager::GetInstance();
    tracker->ConfigureParameters(true, 8, 10, true, true, 1000);
    tracker->LogEvent(1, 1, String(u"x"), 0, String(), 1, false);
    ASSERT_TRUE(tracker->SendEvents());

    TWMicroTransAPI::Init();
    TWMicroTransAPI::SetEventListener(&screen);
    TWMicroTransAPI::DownloadProductList();
    // The store's request waits behind the tracker's, and the client's listener stays the tracker.
    EXPECT_TRUE(link.HasWaitingOperations());
    EXPECT_EQ(VnMTXServer::GetInstance()->GetListener(), tracker);

    server.Http().Release();
    ASSERT_TRUE(TickUntilStoreEnds());
    // The store hears "under way" first and "completed" last, even though its request started only
    // after the tracker's.
    EXPECT_EQ(TWMicroTransAPI::TranslateMTEvent(screen.events.front()),
              TWMicroTransAPI::kRequestUnderWay);
    EXPECT_EQ(TWMicroTransAPI::TranslateMTEvent(screen.events.back()),
              TWMicroTransAPI::kRequestCompleted);
    EXPECT_EQ(TWMicroTransAPI::GetErrorCode(), TWMicroTransAPI::kNoError);
    ASSERT_EQ(TWMicroTransAPI::GetProductCount(), 1);
    const StoreProduct five = TWMicroTransAPI::GetProductFromListWithIndex(0);
    EXPECT_EQ(five.sellId, 5);
    EXPECT_EQ(five.title, String(u"Five"));
    EXPECT_TRUE(five.isFree);
    EXPECT_EQ(five.releaseDate, 20100131);
    // An index past the end gives a product whose sellId is -1.
    EXPECT_EQ(TWMicroTransAPI::GetProductFromListWithIndex(1).sellId, -1);
    StoreProduct found;
    EXPECT_FALSE(TWMicroTransAPI::GetProductFromListWithProductId(6, found));
    // The tracker's batch went out and its events left; the store's list survived it.
    EXPECT_EQ(server.RequestsOf(FakeContentServer::kLogEventPath).size(), 1u);
    EXPECT_EQ(tracker->GetQueuedCount(), 0);
    EXPECT_TRUE(TWMicroTransAPI::GetProductFromListWithProductId(5, found));
}

TEST_F(StoreLinkTest, ServerCodesBecomeTheGamesErrors) {
    // The user id is set, so each case makes only the catalogue request.
    VnMTXServer::GetInstance()->SetUID(String(u"1"));
    const auto json = [](const std::string& body) {
        ScriptedReply reply = ScriptedReply::Text(body);
        // Each reply carries a JSON content type, so only the body decides between a server error
        // and unreadable data.
        reply.headers = {{"Content-Type", "application/json"}};
        return reply;
    };
    // A reply that breaks off, or trickles past the time-out (a byte every 20 ms for some 5 s,
    // the time-out cut to 500 ms), is no error the server reported: the server is unreachable.
    ScriptedReply broken = json(R"({"resultCode":0,"productData":[]})");
    broken.closeAfter = 10;
    ScriptedReply trickled = json(R"({"resultCode":0,"productData":[]})" + std::string(200, ' '));
    trickled.pieceSize = 1;
    trickled.pauseMs = 20;
    constexpr int32_t kStoreTimeout = TWMicroTransAPI::kTimeoutMs;
    const struct {
        const char* name;
        ScriptedReply reply;
        int32_t timeoutMs;
        int32_t error;
        bool unreachable;
    } cases[] = {
        {"-10005", json(R"({"resultCode":-10005})"), kStoreTimeout, TWMicroTransAPI::kError20,
         false},
        {"-30008", json(R"({"resultCode":-30008})"), kStoreTimeout, TWMicroTransAPI::kError25,
         false},
        {"-10003", json(R"({"resultCode":-10003})"), kStoreTimeout, TWMicroTransAPI::kGeneralError,
         false},
        {"no json", json("no json"), kStoreTimeout, TWMicroTransAPI::kGeneralError, false},
        {"broken off", broken, kStoreTimeout, TWMicroTransAPI::kGeneralError, true},
        {"trickled", trickled, 500, TWMicroTransAPI::kGeneralError, true},
    };
    TWMicroTransAPI::Init();
    TWMicroTransAPI::SetEventListener(&screen);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The timeout is set again for each case, which is how the trickled case alone gets 500
        // ms.
        link.Configure(String(u"TWK"), c.timeoutMs, TWMicroTransAPI::kChunkSize);
        server.Http().Route(FakeContentServer::kCataloguePath, c.reply);
        screen.events.clear();
        TWMicroTransAPI::DownloadProductList();
        ASSERT_TRUE(TickUntilStoreEnds());
        EXPECT_EQ(TWMicroTransAPI::TranslateMTEvent(screen.events.back()),
                  TWMicroTransAPI::kRequestFailed);
        EXPECT_EQ(TWMicroTransAPI::GetErrorCode(), c.error);
        // Codes -10005 and -30008 have their own errors. Other codes and non-JSON replies are
        // general errors. Only transport failures mark the server unreachable.
        EXPECT_EQ(TWMicroTransAPI::IsServerUnreachable(), c.unreachable);
    }
}

TEST_F(StoreLinkTest, CancelStopsOnlyTheStoresOwnRequest) {
    VnMTServer* client = VnMTXServer::GetInstance();
    client->SetUID(String(u"1"));
    ScriptedReply held = ScriptedReply::Text(R"({"resultCode":0})");
    held.stallAfter = 0;
    // The log-event reply is held, so the tracker's batch occupies the client while the store
    // queues its request.
    server.Http().Route(FakeContentServer::kLogEventPath, held);
    VnEventTrackerManager* tracker = VnEventTrackerManager::GetInstance();
    tracker->ConfigureParameters(true, 8, 10, true, true, 1000);
    tracker->LogEvent(1, 1, String(u"x"), 0, String(), 1, false);
    ASSERT_TRUE(tracker->SendEvents());
    TWMicroTransAPI::SetEventListener(&screen);
    TWMicroTransAPI::DownloadProductList();
    TWMicroTransAPI::Cancel();
    // Cancel removes the store's waiting request, but the tracker's running request goes on.
    EXPECT_FALSE(link.HasWaitingOperations());
    EXPECT_TRUE(client->IsRequestRunning());
    server.Http().Release();
    ASSERT_TRUE(test::PumpUntil([&] {
        client->Iteration();
        return tracker->GetState() == VnEventTrackerManager::kIdle && !client->IsBusy();
    }));
    EXPECT_EQ(tracker->GetQueuedCount(), 0);
    EXPECT_TRUE(server.RequestsOf(FakeContentServer::kCataloguePath).empty());
    // The catalogue is never requested, and the store's listener hears nothing at all.
    EXPECT_TRUE(screen.events.empty());
}

TEST(StoreTranslations, ClientEventsBecomeGameEvents) {
    // Numbers outside the table, such as 7 and -1, translate to 0.
    const std::pair<long, int32_t> events[] = {{0, 1}, {1, 2}, {2, 6}, {3, 7}, {4, 4},
                                               {5, 3}, {6, 5}, {7, 0}, {-1, 0}};
    for (const auto& [client, game] : events) {
        EXPECT_EQ(TWMicroTransAPI::TranslateMTEvent(client), game) << client;
    }
}

TEST(ProductRecords, MergesKeepWhatTheNewRecordLacksAndRaisedFlags) {
    VnMTServer* client = VnMTXServer::GetInstance();
    client->Init(String(u"TWK"), 1000, 1000);
    // Field names are matched case-insensitively: "SELLID" and "sellid", "title" and "Title" merge
    // into one record with id 5.
    const String first[][2] = {
        {u"SELLID", u"5"}, {u"title", u"Old"},        {u"new", u"1"},
        {u"size", u"100"}, {u"gamecode", u"TWKrock"}, {u"binaryPack", u"QUJD"}};
    const String second[][2] = {{u"sellid", u"5"}, {u"Title", u"New"},
                                {u"new", u"0"},    {u"free", u"TrUe"},
                                {u"size", u"12x"}, {u"lastModifiedDate", u"-1"}};
    auto record = [](const String(*pairs)[2], int count) {
        std::vector<String> names;
        std::vector<String> values;
        for (int i = 0; i < count; ++i) {
            names.push_back(pairs[i][0]);
            values.push_back(pairs[i][1]);
        }
        return VnMTProduct(names.data(), values.data(), count);
    };
    const VnMTProduct a = record(first, 6);
    const VnMTProduct b = record(second, 6);
    EXPECT_EQ(client->AddProduct(&a), 0);
    EXPECT_EQ(client->AddProduct(&b), 0);
    ASSERT_EQ(client->GetProductCount(), 1);
    const VnMTProduct* merged = client->GetProduct(0);
    EXPECT_EQ(merged->GetTitle(), String(u"New"));
    // The new flag stays raised because the later "0" does not clear it. "TrUe" is read without
    // regard to case.
    EXPECT_TRUE(merged->IsNew());
    EXPECT_TRUE(merged->IsFree());
    EXPECT_EQ(merged->GetSize(0), 100); // "12x" is no number: the size stays
    // The game code loses the "TWK" prefix given to Init.
    EXPECT_EQ(merged->GetGameCode(), String(u"rock"));
    EXPECT_EQ(merged->GetBinaryDataLength(), 3);

    const struct {
        const char16_t* text;
        int32_t bytes;
    } base64[] = {{u"QUJD", 3}, {u"QUI=", 2}, {u"QQ==", 1}, {u"AAEC/w==", 4}, {u"", 0}};
    for (const auto& c : base64) {
        const String names[] = {String(u"binarypack")};
        const String values[] = {String(c.text)};
        const VnMTProduct product(names, values, 1);
        // On failure, the message shows the input's length.
        EXPECT_EQ(product.GetBinaryDataLength(), c.bytes) << std::u16string(c.text).size();
    }
    VnMTServer::DestroyInstance();
}

TEST(ProductRecords, ALargeCatalogueMergesByIdInFirstSeenOrder) {
    // Records of 3000 packs, each sent twice (the second time with a new title), in an
    // order where repeats come long after their first record.
    VnMTServer* client = VnMTXServer::GetInstance();
    client->Init(String(u"TWK"), 1000, 1000);
    constexpr int kPacks = 3000;
    auto add = [client](int id, const char16_t* title) {
        const String names[] = {String(u"sellid"), String(u"title")};
        const String values[] = {String(static_cast<long long>(id)), String(title)};
        const VnMTProduct record(names, values, 2);
        return client->AddProduct(&record);
    };
    for (int i = 0; i < kPacks; ++i) {
        // 7 and 3000 share no factor, so (i*7)%3000 visits every id from 5000 to 7999 once.
        // AddProduct returns the first-seen index: for example, i=1 gives 5007 at index 1.
        EXPECT_EQ(add(5000 + (i * 7) % kPacks, u"first"), i);
    }
    for (int i = kPacks - 1; i >= 0; --i) {
        // Repeats arrive in reverse order and still return their original index, with the title
        // replaced.
        EXPECT_EQ(add(5000 + (i * 7) % kPacks, u"second"), i);
    }
    ASSERT_EQ(client->GetProductCount(), kPacks);
    for (int i = 0; i < kPacks; ++i) {
        const int id = 5000 + (i * 7) % kPacks;
        EXPECT_EQ(client->GetProduct(i)->GetProductId(), id);
        // The lookup by id must give the same object as the lookup by index, not a copy.
        ASSERT_EQ(client->GetProductById(id), client->GetProduct(i)) << id;
        EXPECT_EQ(client->GetProduct(i)->GetTitle(), String(u"second"));
    }
    EXPECT_EQ(client->GetProductById(4999), nullptr);
    // A new list forgets the old one: the same id is a new product at the front.
    client->Reset();
    EXPECT_EQ(client->GetProductById(5000), nullptr);
    EXPECT_EQ(add(5007, u"again"), 0);
    EXPECT_EQ(client->GetProductById(5007), client->GetProduct(0));
    VnMTServer::DestroyInstance();
}

} // namespace
