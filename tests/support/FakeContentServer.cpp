/*
 * Builds the fake store server on a scripted HTTP server and the payloads tests feed it. The
 * constructor scripts a JSON reply for each API path and routes downloads through a lambda that,
 * under mLock, serves either the fixed reply set by SetDownloadReply or the pack named by the
 * "sellId" parameter; of SetPack and SetDownloadReply, whichever was called last decides. The
 * static helpers make archives with minizip through a temporary file, a catalogue grown to a byte
 * budget, archives of an exact size and song packs staged in a temporary folder.
 * ContentEventRecorder keeps only the content-server state events sent with itself as the sender.
 */
#include "tests/support/FakeContentServer.h"

#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "graphics/Messages.h"
#include "tests/support/SmfWriter.h"
#include "tests/support/SongFiles.h"

namespace test {

namespace {

// Wraps a text reply so it carries a JSON content type; the status defaults to 200.
ScriptedReply Json(const std::string& body, int status = 200) {
    ScriptedReply reply = ScriptedReply::Text(body, status);
    reply.headers = {{"Content-Type", "application/json"}};
    return reply;
}

} // namespace

// Each JSON route starts out answering resultCode 0, so a test scripts only the replies it checks;
// a later SetReply routes the same path again.
FakeContentServer::FakeContentServer() {
    SetReply(kUidPath, R"({"resultCode":0,"uid":4242})");
    SetReply(kCataloguePath, R"({"resultCode":0,"productData":[]})");
    SetReply(kPushTokenPath, R"({"resultCode":0})");
    SetReply(kLogEventPath, R"({"resultCode":0})");
    // The route runs on the server's threads while the test thread may call SetPack or
    // SetDownloadReply, hence the lock around every read of the pack state.
    mHttp.Route(kDownloadPath, [this](const ReceivedRequest& request) {
        std::lock_guard<std::mutex> lock(mLock);
        if (mFixedDownload) {
            return mDownloadReply;
        }
        // A missing or non-numeric "sellId" gives "" or text that atoi reads as 0, so such a
        // request finds a pack only if one was set for id 0; otherwise it gets the unknown-pack
        // error.
        const auto pack = mPacks.find(std::atoi(Param(request.target, "sellId").c_str()));
        if (pack == mPacks.end()) {
            return Json(R"({"resultCode":-10005})");
        }
        ScriptedReply reply;
        // An entity tag that names the archive's bytes: a range asked "If-Range" another tag
        // (the archive changed since) is answered with the whole archive, as a server does.
        const std::string tag = EntityTag(pack->second.first);
        reply.headers = {{"Content-Type", "application/zip"}, {"ETag", tag}};
        reply.body = pack->second.first;
        // Example: with ranges allowed and a request whose If-Range is a tag taken before SetPack
        // replaced the bytes, the tags differ, so the range is ignored and the whole new archive
        // goes out.
        reply.honourRange = pack->second.second &&
                            (!request.HasHeader("If-Range") || request.Header("If-Range") == tag);
        return reply;
    });
}

// Example: 300 bytes whose CRC-32 is 0x1a2b3c4d give "1a2b3c4d-12c" in quotes. The CRC is always
// eight lower-case digits and the size is hex, so 48 bytes is ample; two archives share a tag only
// if both CRC and length match.
std::string FakeContentServer::EntityTag(const std::string& bytes) {
    const uLong crc =
        crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    char tag[48];
    std::snprintf(tag, sizeof tag, "\"%08lx-%zx\"", static_cast<unsigned long>(crc), bytes.size());
    return tag;
}

// The file is truncated, so earlier settings are lost; the result is the stream state after
// writing, false if the file could not be opened or written.
bool FakeContentServer::WriteConfig(const std::string& folder, const std::string& sellId) const {
    std::ofstream file(folder + "/config.txt", std::ios::binary | std::ios::trunc);
    file << "MTServerURL " << BaseUrl() << "\nMT_SellableEntityId " << sellId << "\n";
    return static_cast<bool>(file);
}

void FakeContentServer::SetReply(const std::string& path, const std::string& json, int status) {
    mHttp.Route(path, Json(json, status));
}

// Replaces any earlier pack of the same id and turns off a fixed download reply.
void FakeContentServer::SetPack(int32_t sellId, std::string bytes, bool honourRange) {
    std::lock_guard<std::mutex> lock(mLock);
    mPacks[sellId] = {std::move(bytes), honourRange};
    mFixedDownload = false;
}

void FakeContentServer::SetDownloadReply(ScriptedReply reply) {
    std::lock_guard<std::mutex> lock(mLock);
    mDownloadReply = std::move(reply);
    mFixedDownload = true;
}

// Filters the scripted server's record by exact path, keeping arrival order.
std::vector<ReceivedRequest> FakeContentServer::RequestsOf(const std::string& path) const {
    std::vector<ReceivedRequest> out;
    for (const ReceivedRequest& request : mHttp.Requests()) {
        if (request.path == path) {
            out.push_back(request);
        }
    }
    return out;
}

// Scans the '&'-separated pairs after the first '?' and returns the value of the first pair named
// exactly `name`. Example: "/d?x=1&sellId=7" gives "7"; a pair without '=' never matches, and
// "sellId=" gives "".
std::string FakeContentServer::Param(const std::string& target, const std::string& name) {
    const size_t query = target.find('?');
    if (query == std::string::npos) {
        return "";
    }
    size_t at = query + 1;
    while (at < target.size()) {
        size_t end = target.find('&', at);
        if (end == std::string::npos) {
            end = target.size();
        }
        const std::string pair = target.substr(at, end - at);
        const size_t equals = pair.find('=');
        if (equals != std::string::npos && pair.substr(0, equals) == name) {
            return pair.substr(equals + 1);
        }
        at = end + 1;
    }
    return "";
}

std::string FakeContentServer::ZipBytes(const Entries& entries, bool stored,
                                        const std::set<std::string>& links) {
    // minizip writes to a file, so the archive is built in a mkstemp file, read back and then
    // removed; "" when no temporary file could be made.
    std::string path = (std::filesystem::temp_directory_path() / "pack.XXXXXX").string();
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        return "";
    }
    close(fd);
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    for (const auto& [name, body] : entries) {
        zip_fileinfo info{};
        const int method = stored ? 0 : Z_DEFLATED;
        const int level = stored ? 0 : Z_DEFAULT_COMPRESSION;
        if (links.count(name) > 0) {
            // The link's mode in the high half of the external attributes, made by Unix (3).
            info.external_fa = 0120777ul << 16;
            // Only this call takes the "version made by" value: host 3 in the high byte, 20 in the
            // low byte.
            zipOpenNewFileInZip4(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                 level, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr,
                                 0, (3ul << 8) | 20, 0);
        } else {
            zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                level);
        }
        // An empty body writes nothing, leaving a zero-length entry that is still opened and
        // closed.
        if (!body.empty()) {
            zipWriteInFileInZip(zip, body.data(), static_cast<unsigned>(body.size()));
        }
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    std::ifstream in(path, std::ios::binary);
    // Read only after zipClose, which has written the central directory, so the bytes are a
    // complete archive.
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    in.close();
    std::remove(path.c_str());
    return bytes;
}

// The closing record is built first so that each product is admitted only while the text, the
// record, a comma and that record still fit. Example: record 3 gets id 1003, size 1048576 + 3 *
// 4099 = 1060873, "free" "true" (3 is a multiple of 3) and "new" "0".
std::string FakeContentServer::CatalogueOfSize(size_t bytes, int32_t* products) {
    const std::string last = std::string(R"({"sellId":1000,"title":")") + kLastRecordTitle +
                             R"(","size":)" + std::to_string(kLastRecordSize) + "}]}";
    std::string text = R"({"resultCode":0,"productData":[)";
    int32_t count = 0;
    for (;; ++count) {
        const int32_t id = 1000 + count;
        const std::string record =
            std::string(count == 0 ? "" : ",") + R"({"sellId":)" + std::to_string(id) +
            R"(,"title":"Pack )" + std::to_string(count) + R"( - Rock, Pop and More","desc":")" +
            "Five songs to play on every instrument" + R"(","ver":"1.0","gameCode":"TWK)" +
            std::to_string(id) + R"(","size":)" + std::to_string(1048576 + 4099 * count) +
            R"(,"released":)" + std::to_string(20260101 + count % 28) + R"(,"free":")" +
            (count % 3 == 0 ? "true" : "false") + R"(","new":")" + (count % 5 == 0 ? "1" : "0") +
            R"(","type":"p"})";
        // The +1 reserves the comma before the closing record, even on the first pass where none
        // is written.
        if (text.size() + record.size() + 1 + last.size() > bytes) {
            break;
        }
        text += record;
    }
    if (products != nullptr) {
        *products = count;
    }
    // With no product admitted, the closing record follows "[" directly; it reuses id 1000, so a
    // reader that keeps the last record it saw for an id shows kLastRecordTitle.
    return text + (count == 0 ? "" : ",") + last;
}

// Example: if an archive of the empty entry takes N bytes, a size of N + 100 gives a 100-letter
// body cycling through the alphabet; any size up to N gives "".
std::string FakeContentServer::ZipOfSize(const std::string& name, size_t size) {
    // Stored entries grow the archive byte for byte: measure the overhead once.
    const size_t overhead = ZipBytes({{name, ""}}, true).size();
    if (size <= overhead) {
        return "";
    }
    std::string body(size - overhead, 'x');
    for (size_t i = 0; i < body.size(); ++i) {
        body[i] = static_cast<char>('a' + i % 26);
    }
    return ZipBytes({{name, body}}, true);
}

// Every message is acknowledged with 1; only state messages the recorder sent to itself are
// recorded.
int32_t ContentEventRecorder::OnMsg(Component* sender, int32_t id, int32_t param) {
    if (id == FrameworkMsg::kContentServerState && sender == this) {
        events.push_back(param);
    }
    return 1;
}

// Stages the song with the songtest helpers, then packs every file of the staging folder under its
// own name, pack.list and pack.info included.
std::string FakeContentServer::OneSongPack(int32_t songId, const std::u16string& title,
                                           size_t padding) {
    songtest::TempFolder stage("stage");
    songtest::SongRecordFields record;
    record.id = songId;
    record.title = title;
    SmfWriter chart(480);
    chart.Tempo(0, 500000).Note(0, 2, 60, 480).Note(0, 2, 61, 480);
    songtest::InstallSong(stage.Path(), "dl0", record, chart.Finish(),
                          songtest::AudioFixture("short.ogg"));
    songtest::WriteText(stage.Path("pack.list"), "dl0\n");
    songtest::WriteText(stage.Path("pack.info"), "info");
    Entries entries;
    for (const std::string& name : songtest::ListFolder(stage.Path())) {
        std::ifstream in(stage.Path(name), std::ios::binary);
        entries.emplace_back(name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    // The padding bytes vary with their index; with padding the whole archive is stored, so the
    // padding adds its full length to the archive.
    if (padding > 0) {
        std::string bytes(padding, '\0');
        for (size_t i = 0; i < padding; ++i) {
            bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
        }
        entries.emplace_back("padding.bin", bytes);
    }
    return ZipBytes(entries, padding > 0);
}

// Installs each song in one staging folder, then reads back every file there; unlike OneSongPack,
// no list or information file is added.
FakeContentServer::Entries FakeContentServer::SongEntries(const std::vector<PackSong>& songs) {
    songtest::TempFolder stage("stage");
    for (const PackSong& song : songs) {
        songtest::SongRecordFields record;
        record.id = song.songId;
        record.title = song.title;
        SmfWriter chart(480);
        chart.Tempo(0, 500000).Note(0, 2, 60, 480);
        songtest::InstallSong(stage.Path(), song.name, record, chart.Finish(),
                              songtest::AudioFixture("short.ogg"));
    }
    Entries entries;
    for (const std::string& name : songtest::ListFolder(stage.Path())) {
        std::ifstream in(stage.Path(name), std::ios::binary);
        entries.emplace_back(name, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    return entries;
}

// Only names longer than ".blob" count as built-in songs; sorting makes the cycle repeatable.
// Example: with three built-ins and count 5, "rs3" copies the first and "rs4" the second.
std::string FakeContentServer::PackOfBundleSongs(const std::string& bundle, int32_t count,
                                                 int32_t firstId) {
    std::vector<std::string> builtIn;
    for (const auto& entry : std::filesystem::directory_iterator(bundle)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".blob") == 0) {
            builtIn.push_back(name.substr(0, name.size() - 5));
        }
    }
    if (builtIn.empty()) {
        return "";
    }
    std::sort(builtIn.begin(), builtIn.end());
    const auto read = [&](const std::string& name) {
        std::ifstream in(bundle + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    Entries entries;
    std::string list;
    for (int32_t i = 0; i < count; ++i) {
        const std::string& from = builtIn[static_cast<size_t>(i) % builtIn.size()];
        const std::string name = "rs" + std::to_string(i);
        songtest::SongRecordFields record;
        record.id = firstId + i;
        record.title = u"Real Stream " + songtest::U16(String(static_cast<int>(i)));
        // The record is made anew with the pack's id and title, while the chart and streams are
        // copied from the built-in song; the stream names of both songs are paired by position.
        const songtest::Bytes bytes = songtest::SongRecordBytes(record);
        entries.emplace_back(name + ".blob", std::string(bytes.begin(), bytes.end()));
        entries.emplace_back(name + "_mid.dat", read(from + "_mid.dat"));
        const std::vector<std::string> streams = songtest::StreamFileNames(name);
        const std::vector<std::string> sources = songtest::StreamFileNames(from);
        for (size_t s = 0; s < streams.size(); ++s) {
            entries.emplace_back(streams[s], read(sources[s]));
        }
        list += name + "\n";
    }
    entries.emplace_back("pack.list", list);
    entries.emplace_back("pack.info", "info");
    return ZipBytes(entries, true);
}

// The list keeps the order given, and the archive is deflated, since ZipBytes defaults to that.
std::string FakeContentServer::PackOf(const std::vector<PackSong>& songs) {
    Entries entries = SongEntries(songs);
    std::string list;
    for (const PackSong& song : songs) {
        list += song.name + "\n";
    }
    entries.emplace_back("pack.list", list);
    entries.emplace_back("pack.info", "info");
    return ZipBytes(entries);
}

} // namespace test
