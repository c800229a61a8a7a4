#include "services/VnMTServer.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "application/Application.h"
#include "graphics/Component.h"
#include "graphics/Messages.h"
#include "services/VnMTNetworkClient.h"
#include "services/VnMTProduct.h"
#include "services/VnMTXRequest.h"
#include "services/VnMTXServer.h"
#include "tests/support/ContentClientTest.h"
#include "tests/support/FakeContentServer.h"
#include "tests/support/HTTPTestSupport.h"
#include "tests/support/HeldDataFolder.h"

namespace fs = std::filesystem;

namespace {

using test::FakeContentServer;
using test::ScriptedReply;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The text of an entry FakeContentServer::ZipOfSize made: letters a to z over and over, at
// least `size` of them.
bool IsLetters(const std::string& text, size_t size) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != static_cast<char>('a' + i % 26)) {
            return false;
        }
    }
    return text.size() >= size;
}

std::string Catalogue(int32_t sellId, size_t size) {
    return R"({"resultCode":0,"productData":[{"sellID":)" + std::to_string(sellId) +
           R"(,"title":"Pack","size":)" + std::to_string(size) + "}]}";
}

class ContentServerTest : public test::ContentClientTest {
protected:
    ContentServerTest() : ContentClientTest("mtserver") {}

    // Ticks the client until the request ends (event 4, 5 or 6); the last event.
    int32_t RunToEnd() {
        int32_t last = -1;
        const bool ended = test::PumpUntil([&] {
            client->Iteration();
            last = listener.events.empty() ? -1 : listener.events.back();
            return last >= VnMTServer::kCompleted;
        });
        EXPECT_TRUE(ended);
        return last;
    }
    int32_t RequestCatalogue() {
        listener.events.clear();
        client->Request(VnMTRequest::kAllProductInfo, -1, true, -1, nullptr);
        return RunToEnd();
    }
    // Lists a pack of these bytes as product 77 and starts its download.
    void StartDownload(const std::string& pack, bool resume = true) {
        server.SetReply(FakeContentServer::kCataloguePath, Catalogue(77, pack.size()));
        ASSERT_EQ(RequestCatalogue(), VnMTServer::kCompleted);
        listener.events.clear();
        client->DownloadAsset(77, -1, true, String(u"77.zip"), false, resume);
    }
    std::vector<std::string> DataFiles() const {
        std::vector<std::string> out;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const std::string name = fs::relative(entry.path(), root).string();
            if (name != "config.txt") {
                out.push_back(name);
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(ContentServerTest, UserIdStepRunsFirstThenTheCatalogueIsRead) {
    server.SetReply(FakeContentServer::kCataloguePath,
                    R"({"resultCode":0,"productData":[
        {"sellID":77,"Title":"Rock Pack","desc":"Five songs","VER":"2","gameCode":"xxTWK_rock",
         "new":"1","mainAssetDate":"2010-01-31","descriptionPack":0,"lastModifiedDate":1264978799000,
         "size":1234,"released":20100131,"free":true,"binaryPack":"AAEC/w==","type":"pack",
         "unknownMember":"ignored"},
        {"sellId":78,"title":"Info","descriptionPack":1,"free":false,"size":0}]})");
    EXPECT_EQ(RequestCatalogue(), VnMTServer::kCompleted);
    EXPECT_EQ(listener.events, (std::vector<int32_t>{1, 1, 4}));

    const auto uid = server.RequestsOf(FakeContentServer::kUidPath);
    ASSERT_EQ(uid.size(), 1u);
    EXPECT_EQ(FakeContentServer::Param(uid[0].target, "hwId"), "3685");
    EXPECT_EQ(FakeContentServer::Param(uid[0].target, "apiVer"), "1.0.0");
    EXPECT_NE(uid[0].target.find("&udid="), std::string::npos);
    const auto list = server.RequestsOf(FakeContentServer::kCataloguePath);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(FakeContentServer::Param(list[0].target, "uid"), "4242");
    EXPECT_EQ(FakeContentServer::Param(list[0].target, "masterSellId"), "9001");
    EXPECT_EQ(FakeContentServer::Param(list[0].target, "apiVer"), "1.1.3");
    EXPECT_EQ(FakeContentServer::Param(list[0].target, "typeSubstr"), "1");
    EXPECT_EQ(client->GetUserId(), String(u"4242"));

    ASSERT_EQ(client->GetProductCount(), 2);
    const VnMTProduct* rock = client->GetProductById(77);
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->GetTitle(), String(u"Rock Pack"));
    EXPECT_EQ(rock->GetDescription(), String(u"Five songs"));
    EXPECT_EQ(rock->GetVersion(), String(u"2"));
    EXPECT_EQ(rock->GetGameCode(), String(u"_rock"));
    EXPECT_TRUE(rock->IsNew());
    EXPECT_EQ(rock->GetMainAssetDate(), String(u"2010-01-31"));
    EXPECT_FALSE(rock->IsDescriptionProduct());
    EXPECT_EQ(rock->GetLastModifiedDate(), 1264978799000);
    EXPECT_EQ(rock->GetSize(0), 1234);
    EXPECT_EQ(rock->GetReleased(), String(u"20100131"));
    EXPECT_TRUE(rock->IsFree());
    ASSERT_EQ(rock->GetBinaryDataLength(), 4);
    EXPECT_EQ(static_cast<uint8_t>(rock->GetBinaryData()[3]), 0xFF);
    EXPECT_EQ(client->GetDescriptionProduct(), client->GetProductById(78));

    // A second catalogue merges into the list; the user id is not asked again.
    EXPECT_EQ(RequestCatalogue(), VnMTServer::kCompleted);
    EXPECT_EQ(listener.events, (std::vector<int32_t>{1, 4}));
    EXPECT_EQ(client->GetProductCount(), 2);
    EXPECT_EQ(server.RequestsOf(FakeContentServer::kUidPath).size(), 1u);
}

TEST_F(ContentServerTest, RefusedAndBrokenRepliesEndInTheirErrors) {
    const struct {
        const char* reply;
        int status;
        int32_t error;
    } cases[] = {
        {R"({"resultCode":-10004})", 200, 19},
        {R"({"resultCode":-30008})", 200, 25},
        {R"({"resultCode":-1})", 200, 5},
        {R"({"resultCode":"0","productData":[]})", 200, 5},
        {R"({"resultCode":0,"productData":{}})", 200, 5},
        {R"({"resultCode":0,"productData":[{"sellId":1,"title":null}]})", 200, 5},
        {"<html>busy</html>", 503, 5},
        {"", 200, 5},
    };
    client->SetUID(String(u"7"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        server.SetReply(FakeContentServer::kCataloguePath, c.reply, c.status);
        EXPECT_EQ(RequestCatalogue(), VnMTServer::kFailed);
        EXPECT_EQ(client->GetError(), c.error);
    }
    // Nothing listens on a closed port: the connection fails.
    std::string config = "MTServerURL http://127.0.0.1:1\nMT_SellableEntityId 1\n";
    WriteFile(root / "config.txt", config);
    VnMTServer::DestroyInstance();
    client = VnMTXServer::GetInstance();
    client->SetListener(&listener);
    EXPECT_EQ(RequestCatalogue(), VnMTServer::kFailed);
    EXPECT_EQ(client->GetError(), VnMTRequest::kConnectionFailed);
}

TEST_F(ContentServerTest, ParametersArePercentEncoded) {
    WriteFile(root / "config.txt",
              "MTServerURL " + server.BaseUrl() + "\nMT_SellableEntityId 9&uid=1 #\n");
    VnMTServer::DestroyInstance();
    client = VnMTXServer::GetInstance();
    client->SetListener(&listener);
    client->SetUID(String(u"5"));
    EXPECT_EQ(RequestCatalogue(), VnMTServer::kCompleted);
    const auto list = server.RequestsOf(FakeContentServer::kCataloguePath);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(FakeContentServer::Param(list[0].target, "masterSellId"), "9%26uid%3d1%20%23");
    EXPECT_EQ(FakeContentServer::Param(list[0].target, "uid"), "5");
}

TEST_F(ContentServerTest, RequestWhileBusyIsRefusedAndTheFirstCompletes) {
    client->SetUID(String(u"5"));
    listener.events.clear();
    client->Request(VnMTRequest::kAllProductInfo, -1, true, -1, nullptr);
    client->Request(VnMTRequest::kAllProductInfo, -1, true, -1, nullptr);
    client->Iteration();
    ASSERT_GE(listener.events.size(), 2u);
    EXPECT_EQ(listener.events[1], VnMTServer::kFailed);
    EXPECT_EQ(client->GetError(), VnMTRequest::kBusy);
    listener.events.clear();
    EXPECT_EQ(RunToEnd(), VnMTServer::kCompleted);
    EXPECT_EQ(server.RequestsOf(FakeContentServer::kCataloguePath).size(), 1u);
}

TEST_F(ContentServerTest, CancelWithNothingRunningChangesNothing) {
    client->SetUID(String(u"5"));
    client->CancelRequest();
    EXPECT_FALSE(client->IsBusy());
    EXPECT_EQ(RequestCatalogue(), VnMTServer::kCompleted);
}

TEST_F(ContentServerTest, DownloadIsUnpackedIntoTheDataFolderAndTheArchiveDeleted) {
    const std::string song = test::PatternBytes(3000);
    const std::string pack =
        FakeContentServer::ZipBytes({{"packs/77/song.ogg", song}, {"packs/77/info.txt", "hi"}});
    server.SetPack(77, pack);
    StartDownload(pack, false);
    EXPECT_EQ(RunToEnd(), VnMTServer::kCompleted);
    // Chunks of 256 bytes are announced (2) and written (3) between the sent step and the end.
    EXPECT_EQ(listener.events.front(), VnMTServer::kRequestSent);
    EXPECT_GT(std::count(listener.events.begin(), listener.events.end(), 3), 1);
    EXPECT_EQ(std::count(listener.events.begin(), listener.events.end(), 2),
              std::count(listener.events.begin(), listener.events.end(), 3));
    EXPECT_EQ(client->GetDownloadPct(), 100);
    EXPECT_EQ(DataFiles(), (std::vector<std::string>{"packs", "packs/77", "packs/77/info.txt",
                                                     "packs/77/song.ogg"}));
    EXPECT_EQ(ReadFile(root / "packs/77/song.ogg"), song);
    const auto download = server.RequestsOf(FakeContentServer::kDownloadPath);
    ASSERT_EQ(download.size(), 1u);
    EXPECT_EQ(FakeContentServer::Param(download[0].target, "sellId"), "77");
    EXPECT_FALSE(download[0].HasHeader("Range"));
}

// The data folder of another program: a pack download fails as one that cannot be written,
// before it asks the server for a byte, and leaves the folder as it was.
TEST_F(ContentServerTest, ADownloadIntoAFolderAnotherProgramHoldsFailsWithNothingWritten) {
    const std::string pack = FakeContentServer::ZipBytes({{"packs/77/info.txt", "hi"}});
    server.SetPack(77, pack);
    WriteFile(root / "77.zip", "the other program's partial download");
    test::HeldDataFolder other(root);
    ASSERT_TRUE(other.Held());
    const std::vector<std::string> before = DataFiles();
    StartDownload(pack, false);
    EXPECT_EQ(RunToEnd(), VnMTServer::kFailed);
    EXPECT_EQ(client->GetError(), VnMTRequest::kFileError);
    EXPECT_TRUE(server.RequestsOf(FakeContentServer::kDownloadPath).empty());
    EXPECT_EQ(DataFiles(), before);
    EXPECT_EQ(ReadFile(root / "77.zip"), "the other program's partial download");
    EXPECT_FALSE(client->IsBusy());
}

// A named pipe where the partial download would be: the download waits on no reader (it
// would hold the game for good) and fails as one that cannot be written.
TEST_F(ContentServerTest, ANamedPipeAtThePartialDownloadsPathFailsTheDownloadAtOnce) {
    const std::string pack = FakeContentServer::ZipBytes({{"packs/77/info.txt", "hi"}});
    server.SetPack(77, pack);
    ASSERT_EQ(::mkfifo((root / "77.zip").c_str(), 0644), 0);
    StartDownload(pack);
    EXPECT_EQ(RunToEnd(), VnMTServer::kFailed);
    EXPECT_EQ(client->GetError(), VnMTRequest::kFileError);
    EXPECT_FALSE(fs::exists(root / "packs/77/info.txt"));
    EXPECT_FALSE(client->IsBusy());
}

TEST_F(ContentServerTest, ResumedDownloadAsksForTheRestAndCompletes) {
    const std::string pack = FakeContentServer::ZipOfSize("packs/r/a.txt", 1000);
    ASSERT_EQ(pack.size(), 1000u);
    server.SetPack(77, pack);
    WriteFile(root / "77.zip", pack.substr(0, 400));
    StartDownload(pack);
    EXPECT_EQ(client->GetDownloadPct(), 40);
    EXPECT_EQ(RunToEnd(), VnMTServer::kCompleted);
    const auto download = server.RequestsOf(FakeContentServer::kDownloadPath);
    ASSERT_EQ(download.size(), 1u);
    EXPECT_EQ(download[0].Header("Range"), "bytes=400-999");
    EXPECT_EQ(client->GetDownloadPct(), 100);
    EXPECT_TRUE(fs::exists(root / "packs/r/a.txt"));
    EXPECT_FALSE(fs::exists(root / "77.zip"));
}

TEST_F(ContentServerTest, BrokenDownloadKeepsItsPartialFileForTheNextAttempt) {
    const std::string pack = FakeContentServer::ZipBytes({{"p/s.bin", test::PatternBytes(4000)}});
    ScriptedReply cut;
    cut.body = pack;
    cut.stallAfter = 1000;
    cut.closeAfter = 1500;
    server.SetDownloadReply(cut);
    StartDownload(pack);
    // The first 1000 bytes reach the file in whole chunks of 256, then the server breaks
    // the connection.
    ASSERT_TRUE(test::PumpUntil([&] {
        client->Iteration();
        return fs::exists(root / "77.zip") && fs::file_size(root / "77.zip") > 1000 - 256;
    }));
    server.Http().Release();
    EXPECT_EQ(RunToEnd(), VnMTServer::kFailed);
    const std::string partial = ReadFile(root / "77.zip");
    ASSERT_GT(partial.size(), 1000u - 256);
    ASSERT_LE(partial.size(), 1500u);
    EXPECT_EQ(partial, pack.substr(0, partial.size()));

    server.SetPack(77, pack);
    listener.events.clear();
    client->DownloadAsset(77, -1, true, String(u"77.zip"), false, true);
    EXPECT_EQ(RunToEnd(), VnMTServer::kCompleted);
    EXPECT_EQ(server.RequestsOf(FakeContentServer::kDownloadPath).back().Header("Range"),
              "bytes=" + std::to_string(partial.size()) + "-" + std::to_string(pack.size() - 1));
    EXPECT_EQ(ReadFile(root / "p/s.bin"), test::PatternBytes(4000));
}

// Every request ends within a total bound from its start: the time-out (here 1 s), plus the
// time the bytes received take at the least rate. A reply that trickles, never silent long
// enough for the no-data time-outs, ends with error 2 once the time-out has passed, a pack's
// download keeping what reached its file; a reply that takes longer than the time-out but
// comes faster than that rate completes.
TEST_F(ContentServerTest, ARequestEndsWithinItsTotalBound) {
    constexpr int32_t kTimeoutMs = 1000;
    static_assert(VnMTNetworkClient::kMinimumBytesPerSecond < 40 * 1024);
    const std::string pack = FakeContentServer::ZipOfSize("p/a.txt", 20000);
    // Pieces every 20 ms: of 1 byte (50 bytes a second), or of 64 (3,200 bytes a second).
    const auto trickle = [](std::string body, size_t piece) {
        return ScriptedReply{.body = std::move(body), .pieceSize = piece, .pauseMs = 20};
    };
    // 48 KiB in pieces of 4 KiB every 100 ms: 40 KiB a second, for some 1.2 s.
    ScriptedReply steady{
        .body = FakeContentServer::CatalogueOfSize(48 * 1024), .pieceSize = 4096, .pauseMs = 100};
    const struct {
        const char* name;
        const char* path;
        ScriptedReply reply;
        int32_t event;
        int32_t error;
    } cases[] = {
        {"user id trickled", FakeContentServer::kUidPath,
         trickle(R"({"resultCode":0,"uid":4242)" + std::string(500, ' ') + "}", 1),
         VnMTServer::kFailed, VnMTRequest::kTimeout},
        {"download trickled", FakeContentServer::kDownloadPath, trickle(pack, 64),
         VnMTServer::kFailed, VnMTRequest::kTimeout},
        {"catalogue steady", FakeContentServer::kCataloguePath, steady, VnMTServer::kCompleted, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        client->Configure(String(u"TWK"), kTimeoutMs, 256);
        const bool download = std::string(c.path) == FakeContentServer::kDownloadPath;
        if (download) {
            server.SetDownloadReply(c.reply);
            ASSERT_NO_FATAL_FAILURE(StartDownload(pack));
        } else {
            server.Http().Route(c.path, c.reply);
            listener.events.clear();
            client->Request(VnMTRequest::kAllProductInfo, -1, true, -1, nullptr);
        }
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(RunToEnd(), c.event);
        const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - started)
                                .count();
        EXPECT_EQ(client->GetError(), c.error);
        EXPECT_GE(tookMs, kTimeoutMs) << "the reply's pauses are that long at least";
        // The trickles would last some 10 s and 6 s.
        EXPECT_LT(tookMs, 4 * kTimeoutMs);
        if (download) {
            const std::string partial = ReadFile(root / "77.zip");
            EXPECT_GE(partial.size(), 256u) << "the chunks written are kept for a resume";
            EXPECT_EQ(partial, pack.substr(0, partial.size()));
        }
        server.SetReply(FakeContentServer::kUidPath, R"({"resultCode":0,"uid":4242})");
    }
}

// A download that ends at its bound keeps every byte it received for the resume, however few
// (here less than a chunk): a link slower than the bound's rate, whose attempts each end at
// the bound, brings the archive whole by resuming, each attempt asking for the rest only and
// counting as one that took the download on. A trickle keeps its few bytes too, but never
// counts as having taken the download on. With the store's time-out of 20 s, one attempt at
// 6,000 bytes a second ends after some 75 s and 448 KB; here, with 1 s, after some 3.7 s and
// 22 KB, so an archive of 36,000 bytes needs two attempts.
TEST_F(ContentServerTest, ADownloadCutAtItsBoundKeepsWhatArrivedAndTheResumeCompletesIt) {
    constexpr int32_t kTimeoutMs = 1000;
    const std::string pack = FakeContentServer::ZipOfSize("p/slow.txt", 36000);
    const auto paced = [](const std::string& body, size_t piece, int pauseMs) {
        return ScriptedReply{.headers = {{"ETag", FakeContentServer::EntityTag(body)}},
                             .body = body,
                             .pieceSize = piece,
                             .pauseMs = pauseMs,
                             .honourRange = true};
    };
    // 600 bytes every 100 ms: 6,000 bytes a second.
    server.SetDownloadReply(paced(pack, 600, 100));
    client->Configure(String(u"TWK"), kTimeoutMs, 750000);
    StartDownload(pack);
    int attempts = 1;
    std::vector<size_t> kept;
    for (int32_t event = RunToEnd(); event == VnMTServer::kFailed && attempts < 6;
         event = RunToEnd(), ++attempts) {
        EXPECT_EQ(client->GetError(), VnMTRequest::kTimeout);
        const std::string partial = ReadFile(root / "77.zip");
        ASSERT_GT(partial.size(), kept.empty() ? 0 : kept.back()) << "nothing was kept";
        EXPECT_EQ(partial, pack.substr(0, partial.size()));
        EXPECT_TRUE(client->HasDownloadAdvanced()) << partial.size() << " bytes kept";
        kept.push_back(partial.size());
        listener.events.clear();
        client->DownloadAsset(77, -1, true, String(u"77.zip"), false, true);
    }
    EXPECT_EQ(client->GetEvent(), VnMTServer::kCompleted);
    ASSERT_GE(kept.size(), 1u) << "the first attempt did not end at its bound";
    const auto asked = server.RequestsOf(FakeContentServer::kDownloadPath);
    ASSERT_EQ(asked.size(), kept.size() + 1);
    for (size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(asked[i + 1].Header("Range"),
                  "bytes=" + std::to_string(kept[i]) + "-" + std::to_string(pack.size() - 1));
        EXPECT_EQ(asked[i + 1].Header("If-Range"), FakeContentServer::EntityTag(pack));
    }
    EXPECT_TRUE(IsLetters(ReadFile(root / "p/slow.txt"), 35000));
    EXPECT_FALSE(fs::exists(root / "77.zip"));

    // A trickle (a byte every 100 ms) ends at its bound all the same, keeping its few bytes,
    // and has not taken the download on.
    fs::remove_all(root / "p");
    server.SetDownloadReply(paced(pack, 1, 100));
    StartDownload(pack, false);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(RunToEnd(), VnMTServer::kFailed);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
    EXPECT_EQ(client->GetError(), VnMTRequest::kTimeout);
    const std::string trickled = ReadFile(root / "77.zip");
    EXPECT_GE(trickled.size(), 1u);
    EXPECT_LT(trickled.size(), 100u);
    EXPECT_EQ(trickled, pack.substr(0, trickled.size()));
    EXPECT_FALSE(client->HasDownloadAdvanced());
}

// The rest of a partial file is asked for only while the archive is the one the file began:
// the resume names the bytes it holds (If-Range with the tag their reply gave), and a server
// whose archive changed sends the new one whole, which starts the file again. A 206 that is a
// slice of a whole of another size is refused, and the partial file goes, so that the next
// request starts afresh; a server that ignores the range starts the file again too.
TEST_F(ContentServerTest, AResumeNeverJoinsTwoArchives) {
    // Two archives of one size: the letters, and as many w.
    const std::string before = FakeContentServer::ZipOfSize("p/v.txt", 4000);
    const size_t text = 4000 - FakeContentServer::ZipBytes({{"p/v.txt", ""}}, true).size();
    const std::string after =
        FakeContentServer::ZipBytes({{"p/v.txt", std::string(text, 'w')}}, true);
    ASSERT_EQ(after.size(), before.size());
    // The first attempt stops after 1,000 bytes (less than a chunk) and ends at its bound:
    // they are kept.
    const auto cut = [&](const std::string& body, bool tagged) {
        ScriptedReply reply{.body = body, .stallAfter = 1000};
        if (tagged) {
            reply.headers = {{"ETag", FakeContentServer::EntityTag(body)}};
        }
        return reply;
    };
    client->Configure(String(u"TWK"), 500, 750000);
    server.SetDownloadReply(cut(before, true));
    StartDownload(before);
    EXPECT_EQ(RunToEnd(), VnMTServer::kFailed);
    EXPECT_EQ(client->GetError(), VnMTRequest::kTimeout);
    ASSERT_EQ(ReadFile(root / "77.zip"), before.substr(0, 1000));

    server.SetPack(77, after);
    listener.events.clear();
    client->DownloadAsset(77, -1, true, String(u"77.zip"), false, true);
    EXPECT_EQ(RunToEnd(), VnMTServer::kCompleted);
    const test::ReceivedRequest resumed =
        server.RequestsOf(FakeContentServer::kDownloadPath).back();
    EXPECT_EQ(resumed.Header("Range"), "bytes=1000-3999");
    EXPECT_EQ(resumed.Header("If-Range"), FakeContentServer::EntityTag(before));
    EXPECT_EQ(ReadFile(root / "p/v.txt"), std::string(text, 'w'));

    // No tag this time; the server's archive has grown since: its 206 is a slice of a whole
    // of another size.
    fs::remove_all(root / "p");
    server.SetDownloadReply(cut(before, false));
    StartDownload(before, false);
    EXPECT_EQ(RunToEnd(), VnMTServer::kFailed);
    ASSERT_EQ(ReadFile(root / "77.zip"), before.substr(0, 1000));
    server.SetPack(77, before + "more");
    listener.events.clear();
    client->DownloadAsset(77, -1, true, String(u"77.zip"), false, true);
    EXPECT_EQ(RunToEnd(), VnMTServer::kFailed);
    EXPECT_EQ(client->GetError(), VnMTRequest::kBadReply);
    EXPECT_EQ(server.RequestsOf(FakeContentServer::kDownloadPath).back().Header("If-Range"), "");
    EXPECT_FALSE(fs::exists(root / "77.zip")) << "the partial file of another archive stays";

    // A server that ignores the range sends the whole archive: the file starts again.
    server.SetDownloadReply(cut(before, false));
    StartDownload(before, false);
    EXPECT_EQ(RunToEnd(), VnMTServer::kFailed);
    server.SetPack(77, before, false);
    listener.events.clear();
    client->DownloadAsset(77, -1, true, String(u"77.zip"), false, true);
    EXPECT_EQ(RunToEnd(), VnMTServer::kCompleted);
    EXPECT_EQ(server.RequestsOf(FakeContentServer::kDownloadPath).back().Header("Range"),
              "bytes=1000-3999");
    EXPECT_TRUE(IsLetters(ReadFile(root / "p/v.txt"), text));
}

TEST_F(ContentServerTest, UnexpectedDownloadRepliesNeverReachThePartialFile) {
    const std::string pack = FakeContentServer::ZipOfSize("p/a.txt", 1000);
    ScriptedReply notFound = ScriptedReply::Text(std::string(600, 'e'), 404);
    ScriptedReply jsonError = ScriptedReply::Text(R"({"resultCode":-10005})");
    const struct {
        const char* name;
        ScriptedReply reply;
        int32_t error;
    } cases[] = {
        {"404", notFound, 5},
        {"json error", jsonError, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(root / "77.zip", pack.substr(0, 400));
        server.SetDownloadReply(c.reply);
        StartDownload(pack);
        EXPECT_EQ(RunToEnd(), VnMTServer::kFailed);
        EXPECT_EQ(client->GetError(), c.error);
        EXPECT_EQ(ReadFile(root / "77.zip"), pack.substr(0, 400));
    }
    // Without resume a refused reply leaves no file at all.
    server.SetDownloadReply(notFound);
    StartDownload(pack, false);
    EXPECT_EQ(RunToEnd(), VnMTServer::kFailed);
    EXPECT_FALSE(fs::exists(root / "77.zip"));
}

// Every reply has a cap that fits what it carries: a catalogue kept in memory, a download
// no larger than the archive the catalogue announced. A reply whose header announces more is
// refused before its body (the server holds the rest back and is never released), one without
// a length as soon as it passes the cap; both end as a refused reply, and a refused download
// leaves the partial file as it was.
TEST_F(ContentServerTest, RepliesBeyondTheirCapAreRefusedAtOnce) {
    const int32_t cap = VnMTNetworkClient::kMaxMemoryReplyBytes;
    const std::string big = "{\"resultCode\":0,\"productData\":[" + std::string(cap, ' ');
    const struct {
        const char* name;
        ScriptedReply reply;
    } catalogues[] = {
        {"announced", ScriptedReply{.body = big, .stallAfter = 1000}},
        {"chunked", ScriptedReply{.body = big,
                                  .framing = ScriptedReply::Framing::kChunked,
                                  .stallAfter = size_t(cap) + 4096}},
    };
    client->SetUID(String(u"7"));
    for (const auto& c : catalogues) {
        SCOPED_TRACE(c.name);
        server.Http().Route(FakeContentServer::kCataloguePath, c.reply);
        EXPECT_EQ(RequestCatalogue(), VnMTServer::kFailed);
        EXPECT_EQ(client->GetError(), VnMTRequest::kBadReply);
        EXPECT_EQ(client->GetProductCount(), 0);
    }

    const std::string pack = FakeContentServer::ZipOfSize("p/a.txt", 1000);
    const std::string larger = FakeContentServer::ZipOfSize("p/a.txt", 5000);
    const struct {
        const char* name;
        ScriptedReply reply;
    } downloads[] = {
        {"announced", ScriptedReply{.status = 206, .body = larger, .stallAfter = 100}},
        {"chunked", ScriptedReply{.status = 206,
                                  .body = larger,
                                  .framing = ScriptedReply::Framing::kChunked,
                                  .pieceSize = 512,
                                  .stallAfter = 2000}},
    };
    for (const auto& c : downloads) {
        SCOPED_TRACE(c.name);
        WriteFile(root / "77.zip", pack.substr(0, 400));
        server.SetDownloadReply(c.reply);
        StartDownload(pack);
        EXPECT_EQ(RunToEnd(), VnMTServer::kFailed);
        EXPECT_EQ(client->GetError(), VnMTRequest::kBadReply);
        EXPECT_EQ(ReadFile(root / "77.zip"), pack.substr(0, 400));
        EXPECT_EQ(DataFiles(), std::vector<std::string>{"77.zip"});
    }
    // The same client then takes a reply that fits.
    server.SetReply(FakeContentServer::kCataloguePath, Catalogue(78, 10));
    EXPECT_EQ(RequestCatalogue(), VnMTServer::kCompleted);
    EXPECT_NE(client->GetProductById(78), nullptr);
    server.Http().Release();
}

TEST_F(ContentServerTest, AResumedDownloadAnsweredWithTheWholeArchiveStartsTheFileAgain) {
    const std::string pack = FakeContentServer::ZipOfSize("p/a.txt", 1000);
    // The partial file of an earlier attempt, and a server that ignores the range: 200 with
    // the whole archive.
    WriteFile(root / "77.zip", std::string(400, 'x'));
    ScriptedReply ignoresRange;
    ignoresRange.body = pack;
    server.SetDownloadReply(ignoresRange);
    StartDownload(pack);
    EXPECT_EQ(RunToEnd(), VnMTServer::kCompleted);
    EXPECT_EQ(server.RequestsOf(FakeContentServer::kDownloadPath).back().Header("Range"),
              "bytes=400-999");
    EXPECT_EQ(client->GetDownloadPct(), 100);
    EXPECT_TRUE(fs::exists(root / "p/a.txt"));
    EXPECT_FALSE(fs::exists(root / "77.zip"));
}

// An archive the install refuses for what it holds fails as one that cannot be installed
// (error 7: downloaded again, it would be refused alike), standard error naming the cause; a
// damaged one fails as a file error, which another download may mend. Neither leaves anything.
TEST_F(ContentServerTest, HostileArchivesAreRefusedAndLeaveNothing) {
    WriteFile(root / "a1", "save one");
    const std::string fine = FakeContentServer::ZipBytes({{"ok.txt", "fine"}}, true);
    std::string badChecksum = fine;
    badChecksum[badChecksum.find("fine")] = 'F';
    const struct {
        const char* name;
        std::string pack;
        int32_t error;
        const char* cause;
    } cases[] = {
        {"parent folder",
         FakeContentServer::ZipBytes({{"ok.txt", "fine"}, {"../escape.txt", "out"}}),
         VnMTRequest::kArchiveRefused, "cannot be installed: its archive names a file outside"},
        {"absolute path",
         FakeContentServer::ZipBytes({{"ok.txt", "fine"}, {"/tmp/abs.txt", "out"}}),
         VnMTRequest::kArchiveRefused, "cannot be installed: its archive names a file outside"},
        {"save file", FakeContentServer::ZipBytes({{"ok.txt", "fine"}, {"a1", "replaced"}}),
         VnMTRequest::kArchiveRefused, "cannot be installed: its entry a1 may not be moved"},
        {"event store", FakeContentServer::ZipBytes({{"ok.txt", "fine"}, {"tracking", "x"}}),
         VnMTRequest::kArchiveRefused, "cannot be installed: its entry tracking may not be moved"},
        // 64 KiB of one byte deflate to a few hundred bytes: far past twice the archive.
        {"past the unpacking cap",
         FakeContentServer::ZipBytes({{"z.bin", std::string(65536, 'z')}}),
         VnMTRequest::kArchiveRefused, "cannot be installed: it unpacks to more than"},
        {"bad checksum", badChecksum, VnMTRequest::kFileError, "is not a whole zip archive"},
        {"cut short", fine.substr(0, fine.size() / 2), VnMTRequest::kFileError,
         "is not a whole zip archive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.SetPack(77, c.pack);
        StartDownload(c.pack, false);
        testing::internal::CaptureStderr();
        const int32_t event = RunToEnd();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(event, VnMTServer::kFailed);
        EXPECT_EQ(client->GetError(), c.error);
        EXPECT_NE(said.find("tarnwick: the downloaded pack 77.zip "), std::string::npos) << said;
        EXPECT_NE(said.find(c.cause), std::string::npos) << said;
        EXPECT_EQ(DataFiles(), std::vector<std::string>{"a1"});
        EXPECT_EQ(ReadFile(root / "a1"), "save one");
        EXPECT_FALSE(fs::exists(root.parent_path() / "escape.txt"));
    }
}

// An archive of more entries than a pack holds is refused before anything is unpacked.
TEST_F(ContentServerTest, AnArchiveOfTooManyEntriesIsRefusedBeforeUnpacking) {
    FakeContentServer::Entries entries;
    for (int32_t i = 0; i <= VnMTServer::kMaxPackEntries; ++i) {
        entries.emplace_back("e/" + std::to_string(i), "");
    }
    const std::string pack = FakeContentServer::ZipBytes(entries, true);
    server.SetPack(77, pack);
    StartDownload(pack, false);
    EXPECT_EQ(RunToEnd(), VnMTServer::kFailed);
    EXPECT_EQ(client->GetError(), VnMTRequest::kArchiveRefused);
    EXPECT_TRUE(DataFiles().empty());
}

// A completed download is unpacked over the ticks after the one that received its last
// bytes, the client busy meanwhile; a cancel then ends it with event 6 and leaves nothing of
// the pack, and the client takes the next request.
TEST_F(ContentServerTest, UnpackingRunsOverTicksAndCanBeCancelled) {
    const std::string pack = FakeContentServer::ZipBytes({{"p/a.txt", "a"}, {"p/b.txt", "b"}});
    server.SetPack(77, pack);
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "completed");
        StartDownload(pack, false);
        ASSERT_TRUE(test::PumpUntil([&] {
            client->Iteration();
            return client->IsUnpacking() || listener.Ended();
        }));
        ASSERT_TRUE(client->IsUnpacking());
        EXPECT_FALSE(listener.Ended());
        EXPECT_TRUE(client->IsBusy());
        EXPECT_TRUE(fs::exists(root / ".pack-unpack"));
        if (cancel) {
            client->CancelRequest();
        }
        EXPECT_EQ(RunToEnd(), cancel ? VnMTServer::kCancelled : VnMTServer::kCompleted);
        EXPECT_FALSE(client->IsUnpacking());
        EXPECT_EQ(DataFiles(), cancel ? std::vector<std::string>{}
                                      : (std::vector<std::string>{"p", "p/a.txt", "p/b.txt"}));
        std::error_code ignored;
        fs::remove_all(root / "p", ignored);
    }
    server.SetReply(FakeContentServer::kCataloguePath, Catalogue(78, 10));
    EXPECT_EQ(RequestCatalogue(), VnMTServer::kCompleted);
}

TEST_F(ContentServerTest, CancelledDownloadEndsAndTheClientTakesTheNextRequest) {
    const std::string pack = FakeContentServer::ZipBytes({{"p/s.bin", test::PatternBytes(4000)}});
    ScriptedReply held;
    held.body = pack;
    held.stallAfter = 1000;
    server.SetDownloadReply(held);
    StartDownload(pack, false);
    ASSERT_TRUE(test::PumpUntil([&] {
        client->Iteration();
        return std::count(listener.events.begin(), listener.events.end(), 3) > 0;
    }));
    client->CancelRequest();
    EXPECT_EQ(RunToEnd(), VnMTServer::kCancelled);
    EXPECT_FALSE(fs::exists(root / "77.zip"));
    EXPECT_FALSE(client->IsBusy());
    server.Http().Release();
    EXPECT_EQ(RequestCatalogue(), VnMTServer::kCompleted);
}

TEST_F(ContentServerTest, ProgressOfAPackBeyondTwoGigabytesIsComputedIn64Bits) {
    // A sparse partial file of 1.5 GB of a 2 GB pack: 75 %, not an overflowed product.
    const int32_t size = 2000000000;
    server.SetReply(FakeContentServer::kCataloguePath, Catalogue(77, size));
    ASSERT_EQ(RequestCatalogue(), VnMTServer::kCompleted);
    { std::ofstream touch(root / "77.zip"); }
    fs::resize_file(root / "77.zip", 1500000000);
    ScriptedReply never;
    never.neverAnswer = true;
    server.SetDownloadReply(never);
    listener.events.clear();
    client->DownloadAsset(77, -1, true, String(u"77.zip"), false, true);
    EXPECT_EQ(client->GetResumeOffset(), 1500000000);
    EXPECT_EQ(client->GetDownloadPct(), 75);
    client->CancelRequest();
    EXPECT_EQ(RunToEnd(), VnMTServer::kCancelled);
    EXPECT_EQ(fs::file_size(root / "77.zip"), 1500000000u);
    server.Http().Release();
}

TEST(ContentRangeTest, AValueIsReadAsItsFormSays) {
    const struct {
        const char* value;
        bool read;
        int64_t first, last, whole;
    } cases[] = {
        {"bytes 400-999/1000", true, 400, 999, 1000},
        {"bytes 0-0/*", true, 0, 0, -1},
        {"bytes 400-999/999", false, -1, -1, -1},
        {"bytes 500-400/1000", false, -1, -1, -1},
        {"bytes 400-999/1000 ", false, -1, -1, -1},
        {"bytes */1000", false, -1, -1, -1},
        {"items 0-1/2", false, -1, -1, -1},
        {"bytes -1-5/10", false, -1, -1, -1},
        {"bytes 0-99999999999999999999/*", false, -1, -1, -1},
        {"", false, -1, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        int64_t first = 7;
        int64_t last = 7;
        int64_t whole = 7;
        EXPECT_EQ(VnMTNetworkClient::ReadContentRange(test::Latin1(c.value), first, last, whole),
                  c.read);
        if (c.read) {
            EXPECT_EQ(first, c.first);
            EXPECT_EQ(last, c.last);
            EXPECT_EQ(whole, c.whole);
        }
    }
}

TEST(ContentServerResultCodes, ServerCodesTranslate) {
    const std::pair<int32_t, int32_t> codes[] = {
        {0, 0},       {-10003, 17}, {-10006, 18}, {-10004, 19}, {-10005, 20}, {-10007, 21},
        {-30004, 22}, {-30005, 23}, {-30006, 24}, {-30008, 25}, {-30007, 5},  {1, 5},
    };
    for (const auto& [server, error] : codes) {
        EXPECT_EQ(VnMTXRequest::TranslateResultCode(server), error) << server;
    }
}

} // namespace
