// Every file the game and the framework read, given something other than a good plain file at
// its path: a folder, a link to a good file, a link to nothing, a link loop, a named pipe, a
// socket and /dev/zero. Each reader runs in a child process of its own that the test stops
// when it waits past a generous bound: no reader waits, a link to a good file is that file, no
// file that was fine is deleted, and each reader says what it says of a file that is missing
// or cannot be read.

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "MoreGamesContent.h"
#include "MoreGamesWriter.h"
#include "application/Application.h"
#include "crosspromo/App/EglPlatform.h"
#include "crosspromo/Core/CoreFileIO.h"
#include "framework/FileStream.h"
#include "game/BootAppProcess.h"
#include "game/FileHandler.h"
#include "game/FileManager.h"
#include "services/TrackingEvent.h"
#include "services/VnEventTrackerManager.h"
#include "songs/GameLibrary.h"
#include "songs/SongManager.h"
#include "tests/game/ProfileTestSupport.h"
#include "tests/support/SmfWriter.h"
#include "tests/support/SongFiles.h"
#include "tests/support/TestGameLibrary.h"

namespace {

namespace fs = std::filesystem;

// A reader stopped after this long waited: far beyond what any of them takes on a loaded
// machine, far below a test's timeout.
constexpr auto kBound = std::chrono::seconds(20);

enum class Kind { kFolder, kLinkToGood, kLinkToNothing, kLinkLoop, kPipe, kSocket, kDevZero };

const char* KindName(Kind kind) {
    switch (kind) {
    case Kind::kFolder:
        return "a folder";
    case Kind::kLinkToGood:
        return "a link to a good file";
    case Kind::kLinkToNothing:
        return "a link to nothing";
    case Kind::kLinkLoop:
        return "a link loop";
    case Kind::kPipe:
        return "a named pipe";
    case Kind::kSocket:
        return "a socket";
    default:
        return "a link to /dev/zero";
    }
}

struct Outcome {
    bool ended = false; // the child ended within the bound
    std::string result; // what the reader made of the file
    std::string told;   // its standard error
};

// Reads what a descriptor holds now into `out`; false once it is closed.
bool Drain(int fd, std::string& out) {
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
        out.append(buffer, static_cast<size_t>(n));
    }
    return n > 0;
}

// Runs the reader in a child process, its standard error captured; stops it past the bound.
Outcome RunBounded(const std::function<std::string()>& reader) {
    int result[2];
    int told[2];
    Outcome outcome;
    if (::pipe(result) != 0 || ::pipe(told) != 0) {
        outcome.result = "no pipe";
        return outcome;
    }
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(result[0]);
        ::close(told[0]);
        ::dup2(told[1], 2);
        const std::string text = reader();
        std::fflush(stderr);
        ssize_t unused = ::write(result[1], text.data(), text.size());
        (void)unused;
        ::_exit(0);
    }
    ::close(result[1]);
    ::close(told[1]);
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    bool resultOpen = true;
    bool toldOpen = true;
    while ((resultOpen || toldOpen) && std::chrono::steady_clock::now() < deadline) {
        pollfd fds[2] = {{result[0], POLLIN, 0}, {told[0], POLLIN, 0}};
        if (::poll(fds, 2, 100) <= 0) {
            continue;
        }
        if (resultOpen && fds[0].revents != 0) {
            resultOpen = Drain(result[0], outcome.result);
        }
        if (toldOpen && fds[1].revents != 0) {
            toldOpen = Drain(told[0], outcome.told);
        }
    }
    outcome.ended = !resultOpen && !toldOpen;
    if (!outcome.ended) {
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    outcome.ended = outcome.ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    ::close(result[0]);
    ::close(told[0]);
    return outcome;
}

std::string Text(const songtest::Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A save file of the game's layout with no record in it, at that write counter.
std::string SaveFile(uint32_t counter) {
    profiletest::Bytes file(8672, 0);
    profiletest::PutLe32(file, 4, 0x952ff000u);
    profiletest::PutLe32(file, 8, counter);
    profiletest::Reseal(file);
    return std::string(file.begin(), file.end());
}

// The event store holding one event.
std::string TrackingStore(const std::string& path) {
    const TrackingEvent event(7, 1, String(u"v"), 0, String(), String(u"2024-01-01 10:00:00"),
                              String(u"s"), 1, 1, false);
    FileStream store(songtest::Str(path), FileStream::kWrite, event.GetStoredSize(), true);
    event.Write(store);
    store.Close();
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Chart() {
    SmfWriter w(480);
    w.Tempo(0, 500000).Note(0, 2, 60, 480).Note(0, 2, 61, 480);
    const SmfWriter::Bytes bytes = w.Finish();
    return std::string(bytes.begin(), bytes.end());
}

// The regular files under a folder (links and what they lead to left out), by path, with
// their bytes.
std::map<std::string, std::string> Files(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        if (it->is_symlink() || !it->is_regular_file()) {
            continue;
        }
        std::ifstream in(it->path(), std::ios::binary);
        files[fs::relative(it->path(), root).string()] =
            std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// The game's folders for one case: the bundle, the data folder, and a folder elsewhere that
// holds what links lead to.
class FileKindsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root.Path() / "bundle");
        fs::create_directories(root.Path() / "data");
        fs::create_directories(root.Path() / "elsewhere");
        bundle = (root.Path() / "bundle").string() + "/";
        data = (root.Path() / "data").string() + "/";
    }

    // Puts the kind at the path; `good` is what a good file there holds.
    void Make(Kind kind, const std::string& path, const std::string& good) {
        fs::remove_all(path);
        const fs::path target = root.Path() / "elsewhere" / fs::path(path).filename();
        switch (kind) {
        case Kind::kFolder:
            fs::create_directories(fs::path(path) / "inside");
            break;
        case Kind::kLinkToGood:
            ASSERT_TRUE(songtest::WriteText(target.string(), good));
            fs::create_symlink(target, path);
            break;
        case Kind::kLinkToNothing:
            fs::create_symlink(root.Path() / "elsewhere" / "gone", path);
            break;
        case Kind::kLinkLoop:
            fs::create_symlink(fs::path(path).filename(), path);
            break;
        case Kind::kPipe:
            ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
            break;
        case Kind::kSocket: {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            ASSERT_LT(path.size(), sizeof address.sun_path);
            std::strcpy(address.sun_path, path.c_str());
            ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
            ::close(fd);
            break;
        }
        case Kind::kDevZero:
            fs::create_symlink("/dev/zero", path);
            break;
        }
    }

    // An installed pack, sell id 23: the songs "one" (id 80) and "two" (id 81) in the data
    // folder.
    void InstallPack() {
        const std::string ogg = songtest::AudioFixture("short.ogg");
        const std::string chart = Chart();
        for (const auto& [name, id] : {std::pair<std::string, int32_t>{"one", 80}, {"two", 81}}) {
            songtest::SongRecordFields fields;
            fields.id = id;
            songtest::InstallSong(data, name, fields, songtest::Bytes(chart.begin(), chart.end()),
                                  ogg);
        }
        songtest::PackRecordFields record;
        record.songs = {u"one", u"two"};
        songtest::WriteFile(data + "23.pkg", songtest::PackRecordBytes(record));
    }

    profiletest::TempFolder root;
    std::string bundle;
    std::string data;
};

struct Reader {
    const char* path; // the file read, in the bundle ("b/") or the data folder ("d/")
    std::string good; // a good file's bytes ("" for the pack's own files)
    bool pack;        // the installed pack is in the data folder
    // What the reader makes of it, run in the child with the folders set.
    std::function<std::string(const std::string& bundle, const std::string& data)> read;
    // The result for a good file (or a link to one) and for anything else, but for the kinds
    // that give another.
    std::string readsGood;
    std::string readsNothing;
    std::map<Kind, std::string> readsOtherwise;
    // What standard error says, by kind ("" for nothing in particular).
    std::map<Kind, std::string> told;
    // Files of the data folder that may go or change where the kind is not a good link.
    std::set<std::string> mayGo;
};

std::string SongListed(SongManager& manager) {
    return std::to_string(manager.GetSongPool()->Count());
}

// Song "one" on guitar as the song's loading screen asks for it (the screen says "This song
// could not be loaded." when it is not ready), then the start's tidy and the song list.
std::string PlaySongOneThenRestart() {
    SongManager manager;
    manager.UpdateSongList();
    const bool ready =
        manager.InitSong(80, TWTypes::kGuitar) && manager.IsSongReady(80, TWTypes::kGuitar);
    manager.Unload();
    SongManager::TidyDataFolder();
    SongManager restarted;
    restarted.UpdateSongList();
    const bool listed = restarted.IsSongInCatalogue(80);
    const bool readyAgain = listed && restarted.InitSong(80, TWTypes::kGuitar) &&
                            restarted.IsSongReady(80, TWTypes::kGuitar);
    const std::string result = std::string(ready ? "plays" : "not loaded") + ", then " +
                               SongListed(restarted) + " listed, " +
                               (readyAgain ? "plays" : "not loaded");
    restarted.Unload();
    return result;
}

std::set<std::string> SongFiles(const std::string& name) {
    std::set<std::string> files = {"data/" + name + ".blob", "data/" + name + "_mid.dat"};
    for (const char* instrument : {"_gtr", "_bass", "_drums", "_vox"}) {
        for (const char* layer : {"_solo.dat", "_trks.dat"}) {
            files.insert("data/" + name + instrument + layer);
        }
    }
    return files;
}

std::vector<Reader> Readers() {
    const std::string notPlain = "not a plain file";
    const std::string loop = "Too many levels of symbolic links";
    const std::string socket = "No such device or address";
    std::set<std::string> songOne = SongFiles("one");
    songOne.insert("data/23.pkg"); // rewritten without the song
    const auto songTold = [&](const std::string& file) {
        const std::string head = "the song \"one\" of the pack record 23.pkg cannot be played "
                                 "(its file " +
                                 file + " is ";
        return std::map<Kind, std::string>{
            {Kind::kFolder, head + "a folder)"},
            {Kind::kLinkToNothing, head + "a link that leads nowhere)"},
            {Kind::kLinkLoop, head + "a link loop)"},
            {Kind::kPipe, head + "a named pipe)"},
            {Kind::kSocket, head + "a device or a socket)"},
            {Kind::kDevZero, head + "a device or a socket)"}};
    };
    const std::string unreadableRecord = "the pack record 23.pkg cannot be read whole";
    return {
        {"d/a1",
         SaveFile(5),
         false,
         [](const std::string&, const std::string& data) {
             // Beside it, "a2" saved before it.
             FileManager files(songtest::Str(data));
             files.OnLoad();
             return files.AreSavesWithheld()
                        ? std::string("no save this run")
                        : "read " + std::to_string(files.GetGameFile()->GetWriteCounter());
         },
         "read 5",
         "read 1",
         {{Kind::kLinkToNothing, "no save this run"}, {Kind::kLinkLoop, "no save this run"}},
         {{Kind::kLinkToNothing, "a1 cannot be read: it is a link that leads nowhere"},
          {Kind::kLinkLoop, "a1 cannot be read: " + loop}},
         {}},
        {"d/tracking",
         "",
         false,
         [](const std::string&, const std::string&) {
             VnEventTrackerManager* tracker = VnEventTrackerManager::GetInstance();
             tracker->ConfigureParameters(true, 8, 10, false, true, 1000);
             return std::to_string(tracker->GetQueuedCount()) + " queued";
         },
         "1 queued",
         "0 queued",
         {},
         {},
         {}},
        {"b/config.txt",
         "Force-Locale en\nKIND_TEST_KEY found\n",
         false,
         [](const std::string&, const std::string&) {
             return profiletest::ToStd(Application::GetPropertyValue(String(u"KIND_TEST_KEY")));
         },
         "found",
         "NULL",
         {},
         {{Kind::kFolder, "config.txt cannot be read: " + notPlain},
          {Kind::kLinkLoop, "config.txt cannot be read: " + loop},
          {Kind::kPipe, "config.txt cannot be read: " + notPlain},
          {Kind::kSocket, "config.txt cannot be read: " + socket},
          {Kind::kDevZero, "config.txt cannot be read: " + notPlain}},
         {}},
        {"b/gamelib.rlb",
         "",
         false,
         [](const std::string&, const std::string&) {
             GameLibrary library;
             if (library.IsLibraryAvailable()) {
                 return std::string("available");
             }
             // As the program ends on it: the message, then exit status 1.
             BootAppProcess boot;
             boot.OnTime();
             std::fprintf(stderr, "tarnwick: %s\n", boot.GetFailure().c_str());
             return std::string(boot.HasFailed() ? "fails" : "goes on");
         },
         "available",
         "fails",
         {},
         {{Kind::kFolder, "gamelib.rlb: " + notPlain},
          {Kind::kLinkToNothing, "gamelib.rlb: No such file or directory"},
          {Kind::kLinkLoop, "gamelib.rlb: " + loop},
          {Kind::kPipe, "gamelib.rlb: " + notPlain},
          {Kind::kSocket, "gamelib.rlb: " + socket},
          {Kind::kDevZero, "gamelib.rlb: " + notPlain}},
         {}},
        {"b/mgtoc.dat",
         Text(moregames_data::WriteCatalogue(moregames_data::ContentGames())),
         false,
         [](const std::string& bundle, const std::string&) {
             moregames::EglPlatform platform;
             platform.SetBundleFolder(bundle);
             moregames::SetPlatform(&platform);
             static moregames::Core_FileIOResult loaded = moregames::Core_FileIO_Failure;
             uint8_t header[6] = {};
             moregames::Core_FileIO_LoadFile(
                 "mgtoc.dat", header, sizeof header,
                 [](moregames::Core_FileIOResult result) { loaded = result; }, 0);
             moregames::SetPlatform(nullptr);
             return std::string(loaded == moregames::Core_FileIO_Success ? "read" : "failed");
         },
         "read",
         "failed",
         {},
         {},
         {}},
        {"d/23.pkg",
         "",
         true,
         [](const std::string&, const std::string&) {
             SongManager::TidyDataFolder();
             SongManager manager;
             manager.UpdateSongList();
             const std::string listed = SongListed(manager);
             manager.Unload();
             return listed + " listed";
         },
         "2 listed",
         "0 listed",
         {},
         {{Kind::kFolder, unreadableRecord},
          {Kind::kLinkToNothing, unreadableRecord},
          {Kind::kLinkLoop, unreadableRecord},
          {Kind::kPipe, unreadableRecord},
          {Kind::kSocket, unreadableRecord},
          {Kind::kDevZero, unreadableRecord}},
         {}},
        {"d/one_mid.dat",
         "",
         true,
         [](const std::string&, const std::string&) { return PlaySongOneThenRestart(); },
         "plays, then 2 listed, plays",
         "not loaded, then 1 listed, not loaded",
         {},
         songTold("one_mid.dat"),
         songOne},
        {"d/one_gtr_trks.dat",
         "",
         true,
         [](const std::string&, const std::string&) { return PlaySongOneThenRestart(); },
         "plays, then 2 listed, plays",
         "not loaded, then 1 listed, not loaded",
         {},
         songTold("one_gtr_trks.dat"),
         songOne},
    };
}

TEST_F(FileKindsTest, NoReaderWaitsALinkToAGoodFileIsThatFileAndNothingFineIsDeleted) {
    const Kind kinds[] = {Kind::kFolder, Kind::kLinkToGood, Kind::kLinkToNothing, Kind::kLinkLoop,
                          Kind::kPipe,   Kind::kSocket,     Kind::kDevZero};
    for (const Reader& reader : Readers()) {
        for (const Kind kind : kinds) {
            SCOPED_TRACE(std::string(reader.path) + " is " + KindName(kind));
            // A fresh start for each case.
            for (const char* folder : {"bundle", "data", "elsewhere"}) {
                fs::remove_all(root.Path() / folder);
                fs::create_directories(root.Path() / folder);
            }
            ASSERT_TRUE(songtest::WriteText(data + "a2", SaveFile(1)));
            if (reader.pack) {
                InstallPack();
            }
            const std::string name = std::string(reader.path).substr(2);
            const std::string path = (reader.path[0] == 'b' ? bundle : data) + name;
            std::string good = reader.good;
            if (name == "tracking") {
                good = TrackingStore(path);
            } else if (name == "gamelib.rlb") {
                ASSERT_TRUE(testlib::WriteGameLibrary(root.Path() / "bundle"));
                std::ifstream in(path, std::ios::binary);
                good = std::string(std::istreambuf_iterator<char>(in), {});
            } else if (reader.pack) {
                std::ifstream in(path, std::ios::binary);
                good = std::string(std::istreambuf_iterator<char>(in), {});
            }
            Make(kind, path, good);
            const std::map<std::string, std::string> before = Files(root.Path());

            const std::string bundleFolder = bundle;
            const std::string dataFolder = data;
            const Outcome outcome = RunBounded([&] {
                Application::SetFolders(bundleFolder.c_str(), dataFolder.c_str());
                IPhoneBasicFileStream::SetDocumentsFolder(songtest::Str(dataFolder));
                return reader.read(bundleFolder, dataFolder);
            });
            ASSERT_TRUE(outcome.ended)
                << "the reader waited past the bound; it said: " << outcome.told;
            const auto otherwise = reader.readsOtherwise.find(kind);
            EXPECT_EQ(outcome.result, kind == Kind::kLinkToGood ? reader.readsGood
                                      : otherwise != reader.readsOtherwise.end()
                                          ? otherwise->second
                                          : reader.readsNothing)
                << outcome.told;
            const auto told = reader.told.find(kind);
            if (told != reader.told.end()) {
                EXPECT_NE(outcome.told.find(told->second), std::string::npos) << outcome.told;
            }
            // Every file that was fine is still there as it was, but for the files of a song
            // that cannot be played, which the start's tidy deletes.
            const std::map<std::string, std::string> after = Files(root.Path());
            for (const auto& [file, bytes] : before) {
                if (kind != Kind::kLinkToGood && reader.mayGo.count(file) != 0) {
                    continue;
                }
                const auto kept = after.find(file);
                ASSERT_NE(kept, after.end()) << file << " was deleted; " << outcome.told;
                EXPECT_EQ(kept->second, bytes) << file << " changed";
            }
            if (!reader.mayGo.empty() && kind != Kind::kLinkToGood) {
                // The other song keeps every file.
                for (const std::string& file : SongFiles("two")) {
                    EXPECT_EQ(after.count(file), 1u) << file;
                }
            }
        }
    }
}

} // namespace
