#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "graphics/Component.h"
#include "tests/support/ScriptedHTTPServer.h"

namespace test {

// A fake content server on 127.0.0.1 speaking the store's HTTP API: the user id
// ("/user/api/iphone/getUid"), the catalogue ("/product/api/core/getAvailableItems"), pack
// downloads ("/product/api/core/downloadBinaryItem", the pack of the "sellId" parameter,
// honouring a single byte range with 206 unless "If-Range" names another archive), the push token
// ("/m2u/api/iphone/storePushToken") and the usage-event batch ("/tracking/api/core/logEvent", a
// POST of JSON). Every reply is JSON with "resultCode" 0 unless a test scripts another; a download
// of an unknown pack answers {"resultCode":-10005}. Requests are recorded by the scripted server
// underneath.
class FakeContentServer {
public:
    using Entries = std::vector<std::pair<std::string, std::string>>;

    static constexpr const char* kUidPath = "/user/api/iphone/getUid";
    static constexpr const char* kCataloguePath = "/product/api/core/getAvailableItems";
    static constexpr const char* kDownloadPath = "/product/api/core/downloadBinaryItem";
    static constexpr const char* kPushTokenPath = "/m2u/api/iphone/storePushToken";
    static constexpr const char* kLogEventPath = "/tracking/api/core/logEvent";

    FakeContentServer();

    ScriptedHTTPServer& Http() { return mHttp; }
    // "http://127.0.0.1:port", the configured "MTServerURL".
    std::string BaseUrl() const { return mHttp.Url(""); }
    // Writes config.txt into the folder: the server's address and the sell id.
    bool WriteConfig(const std::string& folder, const std::string& sellId = "9001") const;

    // The reply body of a path (JSON text) with a status.
    void SetReply(const std::string& path, const std::string& json, int status = 200);
    // The archive served for a product id, with its entity tag (EntityTag); honourRange false
    // serves it whole with 200 even when a range was asked for, and so is a range asked
    // "If-Range" another tag.
    void SetPack(int32_t sellId, std::string bytes, bool honourRange = true);
    // The entity tag the server gives an archive of these bytes.
    static std::string EntityTag(const std::string& bytes);
    // The download route replaced by a fixed reply (an error page, a JSON error).
    void SetDownloadReply(ScriptedReply reply);

    // The requests of one path, in order.
    std::vector<ReceivedRequest> RequestsOf(const std::string& path) const;
    // The value of a query parameter of a target ("" when absent; not decoded).
    static std::string Param(const std::string& target, const std::string& name);

    // A catalogue reply of at most `bytes` bytes, as full of products as it can be: products
    // 1000, 1001, ... with the members the server writes (mixed-case names, numbers and
    // texts), then one last record that gives product 1000 the title kLastRecordTitle and the
    // size kLastRecordSize (what a reader shows only when it read the reply to its end).
    // `products` receives the number of products.
    static constexpr const char* kLastRecordTitle =
        "Whole Catalogue Pack - Read To Its Very Last Record";
    static constexpr int32_t kLastRecordSize = 99 << 20;
    static std::string CatalogueOfSize(size_t bytes, int32_t* products = nullptr);

    // A zip archive of the entries (minizip, deflated or stored) as bytes. Those named in
    // `links` are symbolic links, as a Unix archiver stores them (the entry's bytes being the
    // link's target).
    static std::string ZipBytes(const Entries& entries, bool stored = false,
                                const std::set<std::string>& links = {});
    // A stored archive of one entry whose bytes total exactly `size` (the entry's text is
    // padded to fit); empty when the size is too small for the entry's headers.
    static std::string ZipOfSize(const std::string& name, size_t size);
    // A pack as the server keeps it: one song of that id and title (record, a two-note chart,
    // the eight streams of a short Ogg fixture) named "dl0", its pack list and information
    // file at the top of the archive; with padding, a stored entry of that many bytes more
    // (and every entry stored).
    static std::string OneSongPack(int32_t songId, const std::u16string& title, size_t padding = 0);
    // A song of a pack: its file name, id and title.
    struct PackSong {
        std::string name;
        int32_t songId;
        std::u16string title;
    };
    // The ten files of each song (its record, a two-note chart, the eight streams of a short
    // Ogg fixture) as the server's archive holds them.
    static Entries SongEntries(const std::vector<PackSong>& songs);
    // A pack of those songs, its list naming them all in order, and its information file.
    static std::string PackOf(const std::vector<PackSong>& songs);
    // A pack of `count` songs made of the built-in songs of a built bundle folder, taken in
    // turn: each song's chart and its eight real Ogg streams (some 2.5 MB a song), under the
    // names "rs0", "rs1", ... and the ids firstId, firstId + 1, ...; its list names them all.
    // The archive is stored (Ogg streams do not deflate). Empty when the bundle has no song.
    static std::string PackOfBundleSongs(const std::string& bundle, int32_t count,
                                         int32_t firstId = 100);

private:
    mutable std::mutex mLock;
    std::map<int32_t, std::pair<std::string, bool>> mPacks;
    bool mFixedDownload = false;
    ScriptedReply mDownloadReply;
    // Last, so that it is stopped (its threads joined) before the packs its download route
    // reads go.
    ScriptedHTTPServer mHttp;
};

// A listener of the content-server client: the request events of message -96 in order
// (the client sends them with the listener as the sender).
struct ContentEventRecorder : Component {
    std::vector<int32_t> events;
    int32_t OnMsg(Component*, int32_t id, int32_t param) override;
    void OnDraw(DisplayContext&) const override {}
    // The last event heard ended a request (completed, failed or cancelled).
    bool Ended() const { return !events.empty() && events.back() >= 4; }
};

} // namespace test
