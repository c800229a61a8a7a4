// The kill test of the song-pack store: a child process installs and deletes packs through the
// store's real path (the content-server client against a fake content server on 127.0.0.1,
// the download, the unpacking, the song catalogue's install and deletion) until it is killed
// with SIGKILL at a random moment of an install or a deletion. After every kill a fresh start
// (the program's start-up tidying, then the song list built from the data folder) must show:
// no listed song that is broken (every listed song opens for play on every instrument, with
// the title of its pack's song), no pack's files lost or replaced (a pack installed before
// stays whole, a finished install is there, a finished deletion is gone, an interrupted one
// is all or nothing, and every file a record names holds its pack's bytes), and nothing in
// the data folder that no record names. The packs clash on purpose: one pack's song has the
// name of another's, one has the id of another's, one the id of a song of the game.
// Before some of the children, the record of an installed pack is damaged (emptied, cut to
// half, two bytes of its names flipped, or its count lowered): the child then sees the pack
// as one without a record and may download it again; a start with the record still damaged
// must delete no song file at all and list none of that pack's songs, and the record is then
// put back as it was for the starts that follow.
//
// Not run by ctest (240 kills take about half a minute); README: Commands. Usage:
//   store_kill_soak [--kills N] [--seed S]
// It prints its figures and exits with 0 when every start was sound, 1 otherwise.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "application/Application.h"
#include "framework/FileStream.h"
#include "framework/TemporaryFiles.h"
#include "services/VnMTContentStoreClient.h"
#include "services/VnMTXServer.h"
#include "songs/SongManager.h"
#include "songs/SongPack.h"
#include "songs/store/TWMicroTransAPI.h"
#include "tests/support/FakeContentServer.h"
#include "tests/support/HTTPTestSupport.h"
#include "tests/support/SmfWriter.h"
#include "tests/support/SongFiles.h"

namespace fs = std::filesystem;
using test::FakeContentServer;

namespace {

// What the child tells the parent as it goes: records of a report, the pack's index and how
// long the phase that ends took in the child, in microseconds.
constexpr char kInstallStarts = 'I';
constexpr char kUnpackStarts = 'U';      // the download ended
constexpr char kDownloadCompleted = 'C'; // the unpacking and the moving in ended
constexpr char kInstalled = 'i';         // the install in the catalogue ended
constexpr char kInstallFailed = 'f';
constexpr char kDeleteStarts = 'D';
constexpr char kDeleted = 'd';
struct Report {
    char code;
    uint8_t pack;
    uint32_t tookUs;
};

// The packs on the server.
struct PackSpec {
    int32_t sellId;
    const char* title;
    bool free;
    std::vector<FakeContentServer::PackSong> songs;
    size_t padding; // bytes of an entry that is no song file (unpacked, never installed)
};

// "<prefix><n>".
std::string Named(const char* prefix, int n) {
    std::string name = prefix;
    name += std::to_string(n);
    return name;
}

std::vector<PackSpec> Packs() {
    std::vector<PackSpec> packs;
    PackSpec alpha{21, "Alpha", true, {}, 1 << 20};
    for (int i = 0; i < 10; ++i) {
        alpha.songs.push_back({Named("a", i), 100 + i, u"Alpha song"});
    }
    PackSpec beta{22, "Beta", true, {}, 1 << 19};
    for (int i = 0; i < 8; ++i) {
        beta.songs.push_back({Named("b", i), 120 + i, u"Beta song"});
    }
    beta.songs.push_back({"a0", 130, u"Beta with an Alpha name"});
    beta.songs.push_back({"bx", 101, u"Beta with an Alpha id"});
    beta.songs.push_back({"bh", 5, u"Beta with the id of the game's song"});
    PackSpec gamma{23, "Gamma", false, {}, 1 << 19};
    for (int i = 0; i < 6; ++i) {
        gamma.songs.push_back({Named("g", i), 140 + i, u"Gamma song"});
    }
    packs.push_back(alpha);
    packs.push_back(beta);
    packs.push_back(gamma);
    return packs;
}

std::string ArchiveOf(const PackSpec& pack, std::map<std::string, size_t>& digests) {
    FakeContentServer::Entries entries = FakeContentServer::SongEntries(pack.songs);
    // Every song of the pack is told apart from the same name in another pack by its bytes.
    for (auto& [name, body] : entries) {
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dat") == 0) {
            body += pack.title;
        }
        digests[name] = std::hash<std::string>()(body);
    }
    std::string list;
    for (const auto& song : pack.songs) {
        list += song.name + "\n";
    }
    entries.emplace_back("pack.list", list);
    entries.emplace_back("pack.info", "info");
    entries.emplace_back("padding.bin", test::PatternBytes(pack.padding, pack.sellId));
    return FakeContentServer::ZipBytes(entries, true);
}

std::string Narrow(const String& text) {
    return test::Bytes(text);
}

size_t DigestOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::hash<std::string>()(std::string(std::istreambuf_iterator<char>(in), {}));
}

void SetFolders(const std::string& bundle, const std::string& data) {
    Application::SetFolders(bundle.c_str(), data.c_str());
    IPhoneBasicFileStream::SetDocumentsFolder(songtest::Str(data));
}

// What the program's start does to the data folder before the game reads it.
void StartUpTidy(const std::string& data) {
    TemporaryFiles::RemoveStaleBelow(data);
    VnMTContentStoreClient::TidyDataFolder();
}

// --- The child ---

struct Child {
    Child(int reportFd, unsigned seed) : report(reportFd), random(seed) {}

    int report;
    std::mt19937 random;
    SongManager manager;
    VnMTContentStoreClient link;
    test::ContentEventRecorder listener;

    uint8_t current = 0; // the pack of the operation under way
    std::chrono::steady_clock::time_point phaseStart = std::chrono::steady_clock::now();

    void Tell(char code) {
        const auto now = std::chrono::steady_clock::now();
        const Report record{
            code, current,
            static_cast<uint32_t>(
                std::chrono::duration_cast<std::chrono::microseconds>(now - phaseStart).count())};
        phaseStart = now;
        (void)!write(report, &record, sizeof record);
    }

    // Ticks the client until the request ends; the game event.
    int32_t TickToEnd(bool watchUnpack) {
        listener.events.clear();
        bool unpacking = false;
        int32_t last = 0;
        test::PumpUntil(
            [&] {
                VnMTXServer::GetInstance()->Iteration();
                if (watchUnpack && !unpacking && VnMTXServer::GetInstance()->IsUnpacking()) {
                    unpacking = true;
                    Tell(kUnpackStarts);
                }
                last = listener.events.empty()
                           ? 0
                           : TWMicroTransAPI::TranslateMTEvent(listener.events.back());
                return last == TWMicroTransAPI::kRequestCompleted ||
                       last == TWMicroTransAPI::kRequestFailed ||
                       last == TWMicroTransAPI::kRequestCancelled;
            },
            60000);
        return last;
    }

    [[noreturn]] void Run(const std::vector<PackSpec>& packs) {
        ContentStoreClient::Install(&link);
        test::ReadThreadScope readThread;
        manager.UpdateSongList();
        // The store list's catalogue.
        TWMicroTransAPI::SetEventListener(&listener);
        TWMicroTransAPI::Init();
        TWMicroTransAPI::DownloadProductList();
        if (TickToEnd(false) != TWMicroTransAPI::kRequestCompleted) {
            _exit(3);
        }
        const std::vector<StoreProduct> products = TWMicroTransAPI::GetProductList();
        manager.UpdateStoreList(products.data(), static_cast<int32_t>(products.size()));
        for (;;) {
            const uint8_t index = static_cast<uint8_t>(random() % packs.size());
            SongPack* pack = manager.GetSongPackWithSellId(packs[index].sellId);
            if (pack == nullptr) {
                _exit(4);
            }
            if (pack->GetType() == TWTypes::kInstalledPack) {
                current = index;
                Tell(kDeleteStarts);
                manager.DeleteSongPackOnDisk(pack->GetSongPackId());
                Tell(kDeleted);
                continue;
            }
            // As the download screen does.
            current = index;
            Tell(kInstallStarts);
            if (!pack->HasStartedDownload()) {
                pack->DeleteZipFile();
                pack->OnStartingDownload();
            }
            TWMicroTransAPI::DownloadPack(pack->GetSellId());
            if (TickToEnd(true) != TWMicroTransAPI::kRequestCompleted) {
                Tell(kInstallFailed);
                continue;
            }
            Tell(kDownloadCompleted);
            Tell(manager.OnSongPackDownload(pack->GetSongPackId()) ? kInstalled : kInstallFailed);
        }
    }
};

// --- The parent ---

enum Phase { kIdlePhase, kDownloadPhase, kUnpackPhase, kCataloguePhase, kDeletePhase, kPhases };
const char* const kPhaseNames[kPhases] = {"between operations", "downloading",
                                          "unpacking and moving in", "installing in the catalogue",
                                          "deleting"};

// What the child last did to a pack, as it reported since the last start.
enum class LastDone { kNothing, kUnderWay, kInstalled, kNotInstalled };
struct PackHistory {
    LastDone last = LastDone::kNothing;
};

struct Soak {
    std::string root;
    std::string bundle;
    std::string data;
    std::vector<PackSpec> packs;
    std::vector<std::map<std::string, size_t>> digests; // per pack: file -> digest
    std::string self;
    std::mt19937 random;

    // Per pack: the song names its record listed at the last start (empty: not installed).
    std::vector<std::vector<std::string>> installed;
    int kills = 0;
    int phaseKills[kPhases] = {};
    int installsEnded = 0;
    int deletesEnded = 0;
    std::vector<std::string> failures;
    // How long each phase takes, as a running mean of what the children report (a first
    // guess until one is seen).
    double estimateMs[kPhases] = {0, 20, 20, 5, 1};
    bool seen[kPhases] = {};
    void Took(Phase phase, double ms) {
        estimateMs[phase] = seen[phase] ? 0.8 * estimateMs[phase] + 0.2 * ms : ms;
        seen[phase] = true;
    }

    std::set<int> faultyStarts;
    void Fail(int kill, const char* phase, const std::string& what) {
        faultyStarts.insert(kill);
        failures.push_back("kill " + std::to_string(kill) + " (" + phase + "): " + what);
    }

    // Runs one child and kills it at a random moment of a phase chosen at random (the
    // download, the unpacking and moving in, or the install in the catalogue of an install, or
    // a deletion); the phase the child was in when it died, and what it reported of each pack.
    Phase RunOnce(int kill, std::vector<PackHistory>& history) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            std::perror("pipe");
            std::exit(2);
        }
        const std::string seed = std::to_string(random());
        const pid_t pid = fork();
        if (pid == 0) {
            close(pipeFds[0]);
            // The game's own messages (songs left out) would drown the figures.
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDERR_FILENO);
            const std::string fd = std::to_string(pipeFds[1]);
            execl(self.c_str(), self.c_str(), "--child", bundle.c_str(), data.c_str(), fd.c_str(),
                  seed.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeFds[1]);
        const int report = pipeFds[0];
        const Phase targets[] = {kDownloadPhase, kUnpackPhase, kCataloguePhase, kDeletePhase};
        Phase target = targets[random() % 4];
        Phase phase = kIdlePhase;
        int operations = 0;
        bool killed = false;
        std::string pending;
        // Reads what arrived (waiting at most `waitMs`); false when the child has gone.
        const auto take = [&](int waitMs) {
            pollfd p{report, POLLIN, 0};
            if (poll(&p, 1, waitMs) <= 0) {
                return true;
            }
            char buffer[sizeof(Report) * 64];
            const ssize_t n = read(report, buffer, sizeof buffer);
            if (n <= 0) {
                return false;
            }
            pending.append(buffer, static_cast<size_t>(n));
            return true;
        };
        // Follows the reports; true when the child has just entered the target phase.
        const auto follow = [&]() {
            bool entered = false;
            while (pending.size() >= sizeof(Report)) {
                Report r;
                std::memcpy(&r, pending.data(), sizeof r);
                pending.erase(0, sizeof r);
                const double tookMs = r.tookUs / 1000.0;
                PackHistory& h = history[r.pack % history.size()];
                switch (r.code) {
                case kInstallStarts:
                case kDeleteStarts:
                    h.last = LastDone::kUnderWay;
                    phase = r.code == kInstallStarts ? kDownloadPhase : kDeletePhase;
                    ++operations;
                    break;
                case kUnpackStarts:
                    Took(kDownloadPhase, tookMs);
                    phase = kUnpackPhase;
                    break;
                case kDownloadCompleted:
                    Took(kUnpackPhase, tookMs);
                    phase = kCataloguePhase;
                    break;
                case kInstalled:
                case kInstallFailed:
                    if (phase == kCataloguePhase) {
                        Took(kCataloguePhase, tookMs);
                    }
                    h.last = r.code == kInstalled ? LastDone::kInstalled : LastDone::kNotInstalled;
                    installsEnded += r.code == kInstalled ? 1 : 0;
                    phase = kIdlePhase;
                    break;
                case kDeleted:
                    Took(kDeletePhase, tookMs);
                    h.last = LastDone::kNotInstalled;
                    ++deletesEnded;
                    phase = kIdlePhase;
                    break;
                default:
                    Fail(kill, "reports", "an unknown report from the child");
                    break;
                }
                // A child that keeps missing the target (no pack to delete, say) is cut in
                // whatever it does next.
                if (operations > 8 && phase != kIdlePhase) {
                    target = phase;
                }
                entered = phase == target;
            }
            return entered;
        };
        bool alive = true;
        const auto spawned = std::chrono::steady_clock::now();
        while (alive && !killed) {
            alive = take(1000);
            if (std::chrono::steady_clock::now() - spawned > std::chrono::minutes(1)) {
                Fail(kill, kPhaseNames[phase], "the child made no progress for a minute");
                ::kill(pid, SIGKILL);
                killed = true;
                break;
            }
            if (!follow()) {
                continue;
            }
            // A moment inside the phase, from what it takes in the child.
            const auto delay = std::chrono::duration<double, std::milli>(
                std::uniform_real_distribution<double>(0, estimateMs[target])(random));
            std::this_thread::sleep_for(delay);
            ::kill(pid, SIGKILL);
            killed = true;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // What the child reported before it died.
        while (take(0) && !pending.empty()) {
            follow();
        }
        close(report);
        if (!killed || !WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
            Fail(kill, "the child", "ended by itself (status " + std::to_string(status) + ")");
        }
        return phase;
    }

    // The damaged record: what it was and what it was made (empty when no record is damaged).
    std::string damagedPath;
    std::string wholeRecord;
    std::string damagedRecord;
    int damagedRecords = 0;
    int damagedStarts = 0;
    int damagedMended = 0;

    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void WriteAll(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    // The song files of the data folder and their digests.
    std::map<std::string, size_t> SongFiles() const {
        std::map<std::string, size_t> files;
        for (const auto& entry : fs::directory_iterator(data)) {
            const std::string name = entry.path().filename().string();
            if (name.find(".dat") != std::string::npos || name.find(".blob") != std::string::npos) {
                files[name] = DigestOf(entry.path().string());
            }
        }
        return files;
    }

    // Damages the record of the paid pack (whose song names no other pack has) when it is
    // installed, one way or another in turn.
    void DamageRecord() {
        const size_t p = packs.size() - 1;
        if (installed[p].empty() || random() % 2 != 0) {
            return;
        }
        damagedPath = data + std::to_string(packs[p].sellId) + ".pkg";
        wholeRecord = ReadAll(damagedPath);
        std::string bytes = wholeRecord;
        // The names start after the title, two dates, two reserved bytes, the free byte and
        // the count byte.
        const size_t names = 14 + 2 * std::strlen(packs[p].title);
        switch (damagedRecords++ % 4) {
        case 0:
            bytes.clear();
            break;
        case 1:
            bytes.resize(bytes.size() / 2);
            break;
        case 2: {
            // Two bytes apart, each of a name or of its length.
            const size_t first = names + random() % (bytes.size() - names - 1);
            bytes[first] ^= '\xff';
            bytes[first + 1 + random() % (bytes.size() - first - 1)] ^= '\xff';
            break;
        }
        default:
            bytes[names - 1] =
                static_cast<char>(random() % static_cast<unsigned>(installed[p].size()));
            break;
        }
        damagedRecord = bytes;
        WriteAll(damagedPath, damagedRecord);
    }

    // A start while the record is still damaged (the child did not download its pack again):
    // it deletes no song file, names the record on standard error and lists none of its
    // pack's songs. The record is then put back as it was.
    void CheckDamagedStart(int kill, Phase phase) {
        if (damagedPath.empty()) {
            return;
        }
        const char* when = kPhaseNames[phase];
        const std::string path = damagedPath;
        damagedPath.clear();
        if (ReadAll(path) != damagedRecord) {
            ++damagedMended; // written anew by the pack's install
            return;
        }
        ++damagedStarts;
        const std::map<std::string, size_t> before = SongFiles();
        // What the start tells, caught in a file.
        const std::string told = root + "told.txt";
        std::fflush(stderr);
        const int saved = dup(STDERR_FILENO);
        const int out = open(told.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, STDERR_FILENO);
        close(out);
        SongManager manager;
        StartUpTidy(data);
        manager.UpdateSongList();
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
        const std::string record = fs::path(path).filename().string();
        if (ReadAll(told).find("pack record " + record + " cannot be read whole") ==
            std::string::npos) {
            Fail(kill, when, "the start did not name the damaged record " + record);
        }
        const std::map<std::string, size_t> after = SongFiles();
        for (const auto& [name, digest] : before) {
            const auto found = after.find(name);
            if (found == after.end()) {
                Fail(kill, when, "a start with a damaged record deleted " + name);
            } else if (found->second != digest) {
                Fail(kill, when, "a start with a damaged record changed " + name);
            }
        }
        const PackSpec& damaged = packs.back();
        if (manager.GetSongPackWithSellId(damaged.sellId) != nullptr) {
            Fail(kill, when, "the pack of a damaged record is listed");
        }
        for (const auto& song : damaged.songs) {
            if (manager.IsSongInCatalogue(song.songId)) {
                Fail(kill, when, song.name + " of a damaged record is listed");
            }
        }
        WriteAll(path, wholeRecord);
    }

    // What the kills left for the start to tidy, counted before it does.
    int leftUnpacking = 0;
    int leftArchive = 0;
    int leftPackList = 0;
    int leftSongFiles = 0;
    int leftBrokenSongs = 0;
    void Survey(SongManager& manager) {
        std::set<std::string> named;
        bool broken = false;
        for (const PackSpec& pack : packs) {
            SongPack record(1);
            record.SetSellId(pack.sellId);
            manager.ReadPkgFile(&record);
            for (int32_t i = 0; i < record.GetSongCount(); ++i) {
                for (const String& file : SongManager::SongFileNames(*record.GetSong(i))) {
                    named.insert(Narrow(file));
                    broken = broken || !fs::exists(data + Narrow(file));
                }
            }
        }
        bool archive = false;
        bool songFiles = false;
        for (const auto& entry : fs::directory_iterator(data)) {
            const std::string name = entry.path().filename().string();
            archive = archive || name.find(".zip") != std::string::npos;
            songFiles = songFiles || ((name.find(".dat") != std::string::npos ||
                                       name.find(".blob") != std::string::npos) &&
                                      named.count(name) == 0);
        }
        leftUnpacking += fs::exists(data + VnMTServerUnpackFolder()) ? 1 : 0;
        leftArchive += archive ? 1 : 0;
        leftPackList += fs::exists(data + "pack.list") ? 1 : 0;
        leftSongFiles += songFiles ? 1 : 0;
        leftBrokenSongs += broken ? 1 : 0;
    }
    static std::string VnMTServerUnpackFolder() {
        return Narrow(String(VnMTServer::kUnpackFolder));
    }

    // A fresh start: the program's tidying, the song list from the folders; then every check.
    void CheckFreshStart(int kill, Phase phase, const std::vector<PackHistory>& history) {
        const char* when = kPhaseNames[phase];
        SongManager manager;
        Survey(manager);
        StartUpTidy(data);
        manager.UpdateSongList();

        // What each record names, and the files that makes the records' own.
        std::set<std::string> owned;
        std::vector<std::vector<std::string>> now(packs.size());
        for (size_t p = 0; p < packs.size(); ++p) {
            const std::string path = data + std::to_string(packs[p].sellId) + ".pkg";
            if (!fs::exists(path)) {
                continue;
            }
            owned.insert(std::to_string(packs[p].sellId) + ".pkg");
            SongPack record(1);
            record.SetSellId(packs[p].sellId);
            if (!manager.ReadPkgFile(&record)) {
                Fail(kill, when, "the record of " + std::string(packs[p].title) + " is cut short");
                continue;
            }
            if (record.GetSongCount() == 0 && packs[p].free) {
                Fail(kill, when, "a free pack's record names no song");
            }
            for (int32_t i = 0; i < record.GetSongCount(); ++i) {
                const std::string name = Narrow(*record.GetSong(i));
                now[p].push_back(name);
                for (const String& file : SongManager::SongFileNames(songtest::Str(name))) {
                    const std::string narrow = Narrow(file);
                    owned.insert(narrow);
                    const auto expected = digests[p].find(narrow);
                    if (expected == digests[p].end()) {
                        Fail(kill, when,
                             std::string(packs[p].title) + "'s record names " + narrow +
                                 ", which is not of its pack");
                    } else if (!fs::exists(data + narrow)) {
                        Fail(kill, when, narrow + " of " + packs[p].title + " is missing");
                    } else if (DigestOf(data + narrow) != expected->second) {
                        Fail(kill, when,
                             narrow + " does not hold the bytes of " + packs[p].title + "'s song");
                    }
                }
            }
        }
        // Nothing that no record names.
        std::error_code error;
        for (fs::recursive_directory_iterator it(data, error), end; !error && it != end;
             it.increment(error)) {
            const std::string name = fs::relative(it->path(), data).string();
            if (owned.count(name) == 0) {
                Fail(kill, when, "left in the data folder: " + name);
            }
        }
        // Every listed song is its pack's and plays; every song a record names is listed.
        std::set<int32_t> listed;
        SongPool* pool = manager.GetSongPool();
        for (int32_t i = 0; pool != nullptr && i < pool->Count(); ++i) {
            const int32_t id = pool->GetSongId(i);
            if (!listed.insert(id).second) {
                Fail(kill, when, "song " + std::to_string(id) + " is listed twice");
            }
            const Song* song = manager.GetSong(id);
            const SongPack* pack = song->GetSongPack();
            if (pack == nullptr || pack->GetType() == TWTypes::kBuiltInPack) {
                continue;
            }
            const auto spec = std::find_if(packs.begin(), packs.end(), [&](const PackSpec& s) {
                return s.sellId == pack->GetSellId();
            });
            const std::string name = Narrow(song->GetSongFileName());
            bool ours = false;
            for (const auto& each :
                 spec != packs.end() ? spec->songs : std::vector<FakeContentServer::PackSong>{}) {
                ours = ours || (each.name == name && each.songId == id &&
                                std::u16string(song->GetTitle().GetData()) == each.title);
            }
            if (!ours) {
                Fail(kill, when,
                     "song " + std::to_string(id) + " (" + name + ") is not its pack's");
            }
            for (int32_t instrument = 0; instrument < TWTypes::kInstrumentCount; ++instrument) {
                if (!manager.InitSong(id, instrument) || !manager.IsSongReady(id, instrument)) {
                    Fail(kill, when,
                         "song " + std::to_string(id) + " (" + name +
                             ") is listed and cannot be loaded");
                    break;
                }
            }
            manager.ReleaseAllSongs();
        }
        for (size_t p = 0; p < packs.size(); ++p) {
            for (const std::string& name : now[p]) {
                const auto song = std::find_if(packs[p].songs.begin(), packs[p].songs.end(),
                                               [&](const auto& s) { return s.name == name; });
                if (song != packs[p].songs.end() && listed.count(song->songId) == 0) {
                    Fail(kill, when, name + " of " + packs[p].title + " is not listed");
                }
            }
        }
        // Against what the child did: a pack it did not touch is as it was, its last finished
        // install is there, its last finished deletion (or failed install) left nothing; an
        // operation cut short left all of the pack or nothing (the checks above).
        for (size_t p = 0; p < packs.size(); ++p) {
            const bool after = !now[p].empty();
            const std::string title = packs[p].title;
            switch (history[p].last) {
            case LastDone::kNothing:
                if (installed[p] != now[p]) {
                    Fail(kill, when, title + " changed though nothing touched it");
                }
                break;
            case LastDone::kInstalled:
                if (!after) {
                    Fail(kill, when, title + " was installed and is gone");
                }
                break;
            case LastDone::kNotInstalled:
                if (after) {
                    Fail(kill, when, title + " was deleted, or not installed, and is there");
                }
                break;
            case LastDone::kUnderWay:
                break;
            }
            installed[p] = now[p];
        }
    }

    int Run(int killCount) {
        const auto began = std::chrono::steady_clock::now();
        installed.assign(packs.size(), {});
        for (kills = 0; kills < killCount; ++kills) {
            std::vector<PackHistory> history(packs.size());
            DamageRecord();
            const Phase phase = RunOnce(kills, history);
            ++phaseKills[phase];
            CheckDamagedStart(kills, phase);
            CheckFreshStart(kills, phase, history);
            if ((kills + 1) % 50 == 0) {
                std::printf("%d kills, %zu fresh starts with a fault\n", kills + 1,
                            faultyStarts.size());
                std::fflush(stdout);
            }
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        std::printf("\nstore kill test: %d kills in %.1f s (%.0f ms a kill)\n", kills, seconds,
                    1000 * seconds / std::max(kills, 1));
        for (int p = 0; p < kPhases; ++p) {
            std::printf("  killed while %-28s %4d\n", kPhaseNames[p], phaseKills[p]);
        }
        std::printf("  installs the children finished %4d, deletions %d\n", installsEnded,
                    deletesEnded);
        std::printf("  starts that found, and removed: an unpacking folder %d, a download "
                    "archive %d, a pack list %d, song files no record names %d; a record naming "
                    "a song whose files were not all there %d\n",
                    leftUnpacking, leftArchive, leftPackList, leftSongFiles, leftBrokenSongs);
        std::printf("  records damaged before a child %d: still damaged at the next start %d "
                    "(no song file deleted), written anew by the child's install %d\n",
                    damagedRecords, damagedStarts, damagedMended);
        int packsInstalled = 0;
        for (const auto& songs : installed) {
            packsInstalled += songs.empty() ? 0 : 1;
        }
        std::printf("  packs installed at the end %d of %zu\n", packsInstalled, packs.size());
        std::printf("  fresh starts with a fault %zu of %d\n", faultyStarts.size(), kills);
        // The first faults, enough to see what went wrong.
        for (size_t i = 0; i < failures.size() && i < 40; ++i) {
            std::printf("    %s\n", failures[i].c_str());
        }
        if (failures.size() > 40) {
            std::printf("    ... and %zu more\n", failures.size() - 40);
        }
        return failures.empty() ? 0 : 1;
    }
};

std::string MakeFolder(const char* under) {
    std::string folder = std::string(under) + "/storekill.XXXXXX";
    return mkdtemp(folder.data()) != nullptr ? folder + "/" : std::string();
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--child") == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const std::string bundle = argv[2];
        const std::string data = argv[3];
        SetFolders(bundle, data);
        StartUpTidy(data);
        Child child(std::atoi(argv[4]), static_cast<unsigned>(std::strtoul(argv[5], nullptr, 10)));
        child.Run(Packs());
    }
    int killCount = 240;
    unsigned seed = static_cast<unsigned>(std::random_device()());
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--kills" && i + 1 < argc) {
            killCount = std::atoi(argv[++i]);
        } else if (arg == "--seed" && i + 1 < argc) {
            seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else {
            std::fprintf(stderr, "usage: %s [--kills N] [--seed S]\n", argv[0]);
            return 2;
        }
    }
    std::printf("store kill test: seed %u, %d kills\n", seed, killCount);
    // A memory file system where there is one: a killed process leaves what the kernel holds,
    // and the disk's flushes would only slow the test down.
    const std::string root = MakeFolder(fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp");
    if (root.empty()) {
        std::perror("mkdtemp");
        return 2;
    }
    Soak soak;
    soak.root = root;
    soak.bundle = root + "bundle/";
    soak.data = root + "data/";
    fs::create_directories(soak.bundle);
    fs::create_directories(soak.data);
    soak.self = fs::read_symlink("/proc/self/exe").string();
    soak.random.seed(seed);
    soak.packs = Packs();

    FakeContentServer server;
    if (!server.WriteConfig(soak.bundle)) {
        return 2;
    }
    // A song that comes with the game, whose id one pack's song takes.
    songtest::SongRecordFields home;
    home.id = 5;
    home.title = u"Home";
    SmfWriter chart(480);
    chart.Tempo(0, 500000).Note(0, 2, 60, 480);
    songtest::InstallSong(soak.bundle, "home", home, chart.Finish(),
                          songtest::AudioFixture("short.ogg"));
    std::string catalogue = R"({"resultCode":0,"productData":[)";
    for (const PackSpec& pack : soak.packs) {
        soak.digests.emplace_back();
        const std::string archive = ArchiveOf(pack, soak.digests.back());
        server.SetPack(pack.sellId, archive);
        catalogue += std::string(pack.sellId == soak.packs.front().sellId ? "" : ",") +
                     R"({"sellId":)" + std::to_string(pack.sellId) + R"(,"title":")" + pack.title +
                     R"(","size":)" + std::to_string(archive.size()) + R"(,"free":")" +
                     (pack.free ? "true" : "false") + R"(","released":20261216})";
    }
    server.SetReply(FakeContentServer::kCataloguePath, catalogue + "]}");
    SetFolders(soak.bundle, soak.data);

    const int result = soak.Run(killCount);
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return result;
}
