// Catalogue replies as the content-server client reads them: on its reader thread while the
// ticks go on (a request to the fake content server), or at once (ProcessReceivedData, as
// the request reads any reply). Either way the list is the one the reply's whole JSON tree
// gives, and each record is the one its member texts give.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "application/Application.h"
#include "services/VnMTProduct.h"
#include "services/VnMTServer.h"
#include "services/VnMTXRequest.h"
#include "services/VnMTXServer.h"
#include "tests/support/ContentClientTest.h"
#include "tests/support/FakeContentServer.h"
#include "tests/support/HTTPTestSupport.h"

namespace fs = std::filesystem;

namespace {

using test::FakeContentServer;

std::string Narrow(const String& text) {
    std::string out;
    for (const char16_t* p = text.GetData(); *p != 0; ++p) {
        out += *p < 128 ? static_cast<char>(*p) : '?';
    }
    return out;
}

// "id:title" of every listed product, in order.
std::string Listed(const VnMTServer& client) {
    std::string out;
    for (int32_t i = 0; i < client.GetProductCount(); ++i) {
        const VnMTProduct* product = client.GetProduct(i);
        if (!out.empty()) {
            out += ' ';
        }
        out += std::to_string(product->GetProductId());
        out += ':';
        out += Narrow(product->GetTitle());
    }
    return out;
}

class CatalogueReadingTest : public test::ContentClientTest {
protected:
    CatalogueReadingTest() : ContentClientTest("catalogue") {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ContentClientTest::SetUp());
        client->SetUID(String(u"7"));
    }

    // Requests the catalogue and ticks the client until the request ends; the last event.
    int32_t RequestCatalogue() {
        listener.events.clear();
        client->Request(VnMTRequest::kAllProductInfo, -1, true, -1, nullptr);
        EXPECT_TRUE(test::PumpUntil([&] {
            client->Iteration();
            return listener.Ended();
        }));
        return listener.events.empty() ? -1 : listener.events.back();
    }
};

// The list is the last "productData" of the top-level object when that is an array, read up
// to its first faulty product; a reply that fails (no whole top level, a result code that is
// not 0) lists nothing, wherever its products stand in the text.
TEST_F(CatalogueReadingTest, RepliesListWhatTheirWholeTreeSays) {
    const struct {
        const char* reply;
        int32_t error;
        const char* listed;
    } cases[] = {
        {R"({"resultCode":0,"productData":[{"sellId":1,"title":"a"},{"sellId":2,"title":"b"}]})", 0,
         "1:a 2:b"},
        {R"({"resultCode":0,"productData":[{"sellId":1,"title":"a"},{"sellId":2,"title":null},)"
         R"({"sellId":3,"title":"c"}]})",
         5, "1:a"},
        {R"({"resultCode":0,"productData":[{"sellId":1,"size":1e300}]})", 5, ""},
        {R"({"resultCode":0,"productData":[{"sellId":1}],"productData":[{"sellId":2}]})", 0, "2:"},
        {R"({"resultCode":0,"productData":[{"sellId":1}],"productData":"none"})", 5, ""},
        {R"({"productData":[{"sellId":1,"title":"a"}],"resultCode":0})", 0, "1:a"},
        {R"({"productData":[{"sellId":1,"title":"a"}],"resultCode":-10004})", 19, ""},
        {R"({"resultCode":0,"productData":[{"sellId":1,"title":"a"}])", 5, ""},
        {R"({"resultCode":0,"x":{"productData":[{"sellId":9}]},"productData":[]})", 0, ""},
        {R"({"resultCode":0,"productData":[1,"x",[{"sellId":5}],{"sellId":4,"title":"d"}]})", 0,
         "4:d"},
        {R"({"resultCode":0,"productData":[{"sellId":1,"title":"a","size":5},)"
         R"({"SELLID":1,"title":"b"},{"sellId":2,"title":"c"}]})",
         0, "1:b 2:c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // Over ticks, from the fake server.
        client->Init(String(u"TWK"), 20000, 256);
        server.SetReply(FakeContentServer::kCataloguePath, c.reply);
        EXPECT_EQ(RequestCatalogue(), c.error == 0 ? VnMTServer::kCompleted : VnMTServer::kFailed);
        EXPECT_EQ(client->GetError(), c.error);
        EXPECT_EQ(Listed(*client), c.listed);
        // At once, as the request reads a reply.
        client->Init(String(u"TWK"), 20000, 256);
        VnMTXRequest request(client);
        request.Init(VnMTRequest::kAllProductInfo, -1, 0, true, nullptr);
        const std::string reply = c.reply;
        const std::vector<signed char> bytes(reply.begin(), reply.end());
        EXPECT_EQ(request.ProcessReceivedData(bytes.data(), static_cast<int>(bytes.size())),
                  c.error);
        EXPECT_EQ(Listed(*client), c.listed);
    }
    // A merged record keeps what the later one leaves unset.
    EXPECT_EQ(client->GetProductById(1)->GetSize(0), 5);
}

// A record read from a catalogue object is the one its member texts make (a number as its
// whole part in decimal, a boolean as "True" or "False").
TEST_F(CatalogueReadingTest, RecordsAreWhatTheirMemberTextsMake) {
    struct Member {
        const char* json; // the member as the reply writes it
        const char16_t* name;
        const char16_t* text; // its value text
    };
    const std::vector<std::vector<Member>> objects = {
        {{R"("SellID":"12a")", u"SellID", u"12a"}, {R"("size":"-5")", u"size", u"-5"}},
        {{R"("sellId":5)", u"sellId", u"5"},
         {R"("sellid":"x")", u"sellid", u"x"},
         {R"("size":-5.5)", u"size", u"-5"}},
        {{R"("sellId":6)", u"sellId", u"6"},
         {R"("gameCode":"TWK0042")", u"gameCode", u"TWK0042"},
         {R"("new":"true")", u"new", u"true"},
         {R"("free":"TRUE")", u"free", u"TRUE"}},
        {{R"("sellId":7)", u"sellId", u"7"},
         {R"("gamecode":"abTWKxTWKy")", u"gamecode", u"abTWKxTWKy"},
         {R"("new":1)", u"new", u"1"},
         {R"("free":1)", u"free", u"1"},
         {R"("descriptionPack":true)", u"descriptionPack", u"True"}},
        {{R"("sellId":8)", u"sellId", u"8"},
         {R"("new":true)", u"new", u"True"},
         {R"("free":true)", u"free", u"True"},
         {R"("lastModifiedDate":"123")", u"lastModifiedDate", u"123"},
         {R"("binaryPack":"AAEC/w==")", u"binaryPack", u"AAEC/w=="}},
        {{R"("sellId":9)", u"sellId", u"9"},
         {R"("binaryPack":"")", u"binaryPack", u""},
         {R"("title":12)", u"title", u"12"},
         {R"("TITLE":-2.5)", u"TITLE", u"-2"},
         {R"("released":20100131)", u"released", u"20100131"},
         {R"("desc":"\"x\"")", u"desc", u"\"x\""},
         {R"("ver":"")", u"ver", u""},
         {R"("mainAssetDate":"d")", u"mainAssetDate", u"d"}},
        {{R"("sellId":2147483648)", u"sellId", u"2147483648"},
         {R"("lastModifiedDate":-9223372036854775808)", u"lastModifiedDate",
          u"-9223372036854775808"},
         {R"("size":"00012")", u"size", u"00012"},
         {R"("type":"p")", u"type", u"p"}},
    };
    for (const auto& members : objects) {
        std::string object;
        std::vector<String> names, texts;
        for (const Member& m : members) {
            object += object.empty() ? '{' : ',';
            object += m.json;
            names.emplace_back(m.name);
            texts.emplace_back(m.text);
        }
        object += "}";
        SCOPED_TRACE(object);
        const std::string reply = R"({"resultCode":0,"productData":[)" + object + "]}";
        client->Init(String(u"TWK"), 20000, 256);
        VnMTXRequest request(client);
        request.Init(VnMTRequest::kAllProductInfo, -1, 0, true, nullptr);
        const std::vector<signed char> bytes(reply.begin(), reply.end());
        ASSERT_EQ(request.ProcessReceivedData(bytes.data(), static_cast<int>(bytes.size())), 0);
        ASSERT_EQ(client->GetProductCount(), 1);
        const VnMTProduct& read = *client->GetProduct(0);
        const VnMTProduct made(names.data(), texts.data(), static_cast<int>(names.size()));
        EXPECT_EQ(read.GetProductId(), made.GetProductId());
        EXPECT_EQ(Narrow(read.GetTitle()), Narrow(made.GetTitle()));
        EXPECT_EQ(Narrow(read.GetDescription()), Narrow(made.GetDescription()));
        EXPECT_EQ(Narrow(read.GetVersion()), Narrow(made.GetVersion()));
        EXPECT_EQ(Narrow(read.GetGameCode()), Narrow(made.GetGameCode()));
        EXPECT_EQ(read.IsNew(), made.IsNew());
        EXPECT_EQ(Narrow(read.GetMainAssetDate()), Narrow(made.GetMainAssetDate()));
        EXPECT_EQ(read.IsDescriptionProduct(), made.IsDescriptionProduct());
        EXPECT_EQ(read.GetLastModifiedDate(), made.GetLastModifiedDate());
        EXPECT_EQ(read.GetSize(0), made.GetSize(0));
        EXPECT_EQ(Narrow(read.GetReleased()), Narrow(made.GetReleased()));
        EXPECT_EQ(read.IsFree(), made.IsFree());
        ASSERT_EQ(read.GetBinaryDataLength(), made.GetBinaryDataLength());
        EXPECT_EQ(
            std::string(read.GetBinaryData(), read.GetBinaryData() + read.GetBinaryDataLength()),
            std::string(made.GetBinaryData(), made.GetBinaryData() + made.GetBinaryDataLength()));
    }
}

// A catalogue at the size cap of a reply is read off the main thread and merged over ticks,
// the client busy meanwhile; a cancel then lists nothing and leaves the client free, and the
// next request lists the catalogue whole (the last record's title on the first product). The
// client destroyed while it reads waits for the reader.
TEST_F(CatalogueReadingTest, ACatalogueAtTheCapIsReadOverTicksAndCanBeCancelled) {
    int32_t products = 0;
    server.SetReply(
        FakeContentServer::kCataloguePath,
        FakeContentServer::CatalogueOfSize(VnMTNetworkClient::kMaxMemoryReplyBytes, &products));
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "completed");
        listener.events.clear();
        client->Request(VnMTRequest::kAllProductInfo, -1, true, -1, nullptr);
        ASSERT_TRUE(test::PumpUntil([&] {
            client->Iteration();
            return client->IsReadingCatalogue() || listener.Ended();
        }));
        ASSERT_TRUE(client->IsReadingCatalogue());
        EXPECT_FALSE(listener.Ended());
        EXPECT_TRUE(client->IsBusy());
        if (cancel) {
            client->CancelRequest();
        }
        EXPECT_TRUE(test::PumpUntil([&] {
            client->Iteration();
            return listener.Ended();
        }));
        EXPECT_EQ(listener.events.back(), cancel ? VnMTServer::kCancelled : VnMTServer::kCompleted);
        EXPECT_FALSE(client->IsReadingCatalogue());
        EXPECT_FALSE(client->IsBusy());
        EXPECT_EQ(client->GetProductCount(), cancel ? 0 : products);
    }
    const VnMTProduct* first = client->GetProduct(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetProductId(), 1000);
    EXPECT_EQ(Narrow(first->GetTitle()), FakeContentServer::kLastRecordTitle);
    EXPECT_EQ(first->GetSize(0), FakeContentServer::kLastRecordSize);
    EXPECT_EQ(client->GetProductById(999 + products)->GetProductId(), 999 + products);

    listener.events.clear();
    client->Request(VnMTRequest::kAllProductInfo, -1, true, -1, nullptr);
    ASSERT_TRUE(test::PumpUntil([&] {
        client->Iteration();
        return client->IsReadingCatalogue();
    }));
    VnMTServer::DestroyInstance();
    client = VnMTXServer::GetInstance();
    EXPECT_EQ(client->GetProductCount(), 0);
}

} // namespace
