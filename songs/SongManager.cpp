#include "songs/SongManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>

#include "application/Application.h"
#include "audio/MixerOggSound.h"
#include "audio/Sound.h"
#include "audio/SoundDataSource.h"
#include "framework/DataFolderLock.h"
#include "framework/FileStream.h"
#include "framework/MemoryStream.h"
#include "framework/ObjectManager.h"
#include "framework/PlainFile.h"
#include "framework/StringUtils.h"
#include "songs/CatalogueSortKeys.h"
#include "songs/FileSegmentStream.h"
#include "songs/MidiDecoder.h"
#include "songs/SongData.h"
#include "songs/SongRecord.h"
#include "songs/SongSort.h"
#include "songs/store/StoreProduct.h"

namespace fs = std::filesystem;

namespace {

// Kind word of an Ogg Vorbis sound.
constexpr uint32_t kOggSoundKind = 12;

const char16_t* const kInstrumentSuffix[TWTypes::kInstrumentCount] = {u"_gtr", u"_bass", u"_drums",
                                                                      u"_vox"};

// A whole file read into a new buffer (new[]); null when it is missing, empty, larger than
// the catalogue reads, or not a plain file: a folder, a device, or a named pipe, which is
// opened without waiting for a writer and never read. A link to a plain file is that file.
signed char* ReadWholeFile(const String& path, int32_t& size) {
    size = 0;
    char narrow[4096];
    if (!VnCBasicFileStream::NarrowPath(path, narrow, sizeof narrow)) {
        return nullptr;
    }
    int error = 0;
    struct stat st;
    const int fd = OpenPlainFileForReading(narrow, error, &st);
    if (fd < 0) {
        return nullptr;
    }
    const int64_t fileSize = st.st_size;
    if (fileSize <= 0 || fileSize > SongManager::kMaxFileBytes) {
        ::close(fd);
        return nullptr;
    }
    auto* data = new signed char[static_cast<size_t>(fileSize)];
    int32_t got = 0;
    while (got < fileSize) {
        const ssize_t n = ::pread(fd, data + got, static_cast<size_t>(fileSize - got), got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += static_cast<int32_t>(n);
    }
    ::close(fd);
    if (got <= 0) {
        delete[] data;
        return nullptr;
    }
    size = got;
    return data;
}

// A song name as the store records it: a safe file name in ASCII (the install takes no other,
// as the files of another have no name on disk that is its bytes).
bool IsRecordedSongName(const String& name) {
    if (!SongPack::IsSafeFileName(name)) {
        return false;
    }
    for (int32_t i = 0; i < name.GetLength(); ++i) {
        if (name.GetCharAt(i) >= 0x7f) {
            return false;
        }
    }
    return true;
}

// Reads a pack record file into the pack; false when it cannot be read whole: missing, empty,
// cut short, with bytes after its last field, or naming a song by a name the store never
// records. Such a record is damaged, and the names it gives (kept in the pack as far as they
// were read) are not all its pack's songs.
bool ReadRecordFile(const String& path, SongPack& pack) {
    int32_t size = 0;
    std::unique_ptr<signed char[]> bytes{ReadWholeFile(path, size)};
    if (bytes == nullptr) {
        return false;
    }
    MemoryStream stream(bytes.get(), size);
    if (!pack.ReadRecord(stream) || stream.GetPosition() != size) {
        return false;
    }
    for (int32_t i = 0; i < pack.GetSongCount(); ++i) {
        if (!IsRecordedSongName(*pack.GetSong(i))) {
            return false;
        }
    }
    return true;
}

// A file name for a message: what is not printable ASCII shows as '?'.
std::string Printable(const std::string& name) {
    std::string out;
    for (const char c : name) {
        out.push_back(c >= 0x20 && c < 0x7f ? c : '?');
    }
    return out;
}

// Writes (replaces) a pack record file; false when refused or the write failed.
bool WriteRecordFile(const String& path, const SongPack& pack) {
    if (pack.GetSongCount() > SongPack::kMaxRecordSongs) {
        return false;
    }
    FileStream stream(path, FileStream::kWrite, pack.GetRecordSize(), false);
    if (!stream.IsValid() || !pack.WriteRecord(stream)) {
        return false;
    }
    return stream.Close();
}

// A file name of a song's files: its record ("<name>.blob"), chart ("<name>_mid.dat") or one
// of its streams ("<name>_gtr_solo.dat" and the like), with a name before the suffix.
bool IsSongFileName(const std::string& file) {
    const auto endsWith = [&](const std::string& suffix) {
        return file.size() > suffix.size() &&
               file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    if (endsWith(".blob") || endsWith("_mid.dat")) {
        return true;
    }
    for (const char* instrument : {"_gtr", "_bass", "_drums", "_vox"}) {
        for (const char* layer : {"_solo.dat", "_trks.dat"}) {
            if (endsWith(std::string(instrument) + layer)) {
                return true;
            }
        }
    }
    return false;
}

// The name of a pack's download archive: the sell id in decimal, then ".zip".
bool IsDownloadArchiveName(const std::string& file) {
    const size_t digits = file.size() > 4 ? file.size() - 4 : 0;
    if (digits == 0 || file.compare(digits, 4, ".zip") != 0) {
        return false;
    }
    const size_t first = file[0] == '-' ? 1 : 0;
    if (digits == first || digits - first > 10) {
        return false;
    }
    for (size_t i = first; i < digits; ++i) {
        if (file[i] < '0' || file[i] > '9') {
            return false;
        }
    }
    return true;
}

// Packs whose songs are on the device: the built-in pack and the installed ones.
bool IsOnDevice(const SongPack* pack) {
    return pack->GetType() == TWTypes::kBuiltInPack || pack->GetType() == TWTypes::kInstalledPack;
}

// A path as the file functions narrow it (one byte per unit); false for a unit beyond a byte.
bool NarrowOf(const String& path, std::string& out) {
    char narrow[4096];
    if (!VnCBasicFileStream::NarrowPath(path, narrow, sizeof narrow)) {
        return false;
    }
    out = narrow;
    return true;
}

// What stands at a song file's path as its readers find it: they follow links, so a link to a
// plain file is that file.
enum class FileKind {
    kPlain,         // a plain file, or a link to one
    kMissing,       // nothing
    kLinkToNothing, // a link whose target is not there
    kLinkLoop,      // links that lead round in a loop
    kFolder,        // a folder, or a link to one
    kPipe,          // a named pipe, or a link to one
    kOther,         // a device or a socket, or a link to one
    kUnknown,       // the path could not be looked up (no right to, a failing disk)
};

FileKind KindAt(const String& path) {
    std::string narrow;
    if (!NarrowOf(path, narrow)) {
        return FileKind::kMissing; // no file has that name on disk
    }
    struct stat st;
    if (::stat(narrow.c_str(), &st) != 0) {
        const int error = errno;
        struct stat link;
        if (error == ELOOP) {
            return FileKind::kLinkLoop;
        }
        if (error != ENOENT && error != ENOTDIR) {
            return FileKind::kUnknown;
        }
        return ::lstat(narrow.c_str(), &link) == 0 ? FileKind::kLinkToNothing : FileKind::kMissing;
    }
    return S_ISREG(st.st_mode)    ? FileKind::kPlain
           : S_ISDIR(st.st_mode)  ? FileKind::kFolder
           : S_ISFIFO(st.st_mode) ? FileKind::kPipe
                                  : FileKind::kOther;
}

// Why a song with such a file at one of its paths cannot be played.
const char* KindText(FileKind kind) {
    switch (kind) {
    case FileKind::kMissing:
        return "missing";
    case FileKind::kLinkToNothing:
        return "a link that leads nowhere";
    case FileKind::kLinkLoop:
        return "a link loop";
    case FileKind::kFolder:
        return "a folder";
    case FileKind::kPipe:
        return "a named pipe";
    default:
        return "a device or a socket";
    }
}

// A plain file, or a link to one, is at the path: what the song's readers read.
bool IsPlainFile(const String& path) {
    return KindAt(path) == FileKind::kPlain;
}

// The String of a narrow name, one unit per byte.
String Widen(const std::string& bytes) {
    std::u16string units;
    for (const char c : bytes) {
        units.push_back(static_cast<unsigned char>(c));
    }
    return String(units.c_str());
}

} // namespace

SongManager::SongManager() : mSongPool(new SongPool(kPoolCapacity, kPoolGrowthStep)) {
    for (int32_t i = 0; i < TWTypes::kSongCount; ++i) {
        mSongs[i].SetId(i);
    }
}

SongManager::~SongManager() {
    // The application calls Unload first; a catalogue dropped without it still frees all.
    CleanMemory();
}

Song* SongManager::GetSong(TWTypes::SongId id) {
    return TWTypes::IsValidSong(id) ? &mSongs[id] : nullptr;
}

const Song* SongManager::GetSong(TWTypes::SongId id) const {
    return TWTypes::IsValidSong(id) ? &mSongs[id] : nullptr;
}

Song* SongManager::GetCatalogueSong(TWTypes::SongId id) {
    return IsSongInCatalogue(id) ? &mSongs[id] : nullptr;
}

bool SongManager::IsSongInCatalogue(TWTypes::SongId id) const {
    return TWTypes::IsValidSong(id) && mSongPool != nullptr && mSongPool->Contains(id);
}

bool SongManager::HasSongListBeenInitialized() const {
    return mSongPool != nullptr && mSongPool->Count() > 0;
}

void SongManager::UpdateSongList() {
    // Building again (a first build that found no song leaves the list uninitialised, so
    // callers come back) starts from nothing: appending would list every pack twice.
    CleanMemory();
    mSongPool = new SongPool(kPoolCapacity, kPoolGrowthStep);
    InitSongPack();
    for (int32_t i = 0; i < mSongPacks.GetCount(); ++i) {
        AddSongsFromSongPack(mSongPacks.GetAt(i));
    }
    SongSort::BubbleSort(mSongPool->GetData(), mSongPool->Count(), SongSort::kByTitle,
                         CatalogueSortKeys(*this));
}

void SongManager::InitSongPack() {
    auto* builtIn = new SongPack(0);
    builtIn->SetType(TWTypes::kBuiltInPack);
    builtIn->SetTitle(String(u"Default"));
    const String blob(u".blob");
    if (std::unique_ptr<PtrArray<String>> names{FileStream::ListAllFiles(Application::GetDir())}) {
        for (int32_t i = 0; i < names->GetCount(); ++i) {
            const String& name = *names->GetAt(i);
            if (name.FindSubstring(blob) > 0) {
                builtIn->AddSong(name.Substring(0, name.GetLength() - 5));
            }
        }
    }
    mSongPacks.Add(builtIn);

    const String pkg(u".pkg");
    if (std::unique_ptr<PtrArray<String>> names{
            FileStream::ListAllFiles(Application::GetDataDir())}) {
        for (int32_t i = 0; i < names->GetCount(); ++i) {
            const String& name = *names->GetAt(i);
            const int32_t at = name.FindSubstring(pkg);
            // Only names ending in ".pkg": a record being replaced leaves a temporary file
            // "<sell id>.pkg.XXXXXX" behind if the write is cut, which is no second pack.
            if (at <= 0 || at + pkg.GetLength() != name.GetLength()) {
                continue;
            }
            const String sellId = name.Substring(0, at);
            auto* pack = new SongPack(mSongPacks.GetCount());
            pack->SetSellId(StringUtils::StringAtoI(sellId.GetData()));
            if (!ReadPkgFile(pack)) {
                // A record that cannot be read whole counts as none: the store offers its
                // pack for download, and the install writes it anew. The start-up tidy keeps
                // every song file while it is there.
                delete pack;
                continue;
            }
            pack->SetType(pack->GetSongCount() > 0 ? TWTypes::kInstalledPack
                                                   : TWTypes::kRecordOnlyPack);
            mSongPacks.Add(pack);
        }
    }
}

void SongManager::AddSongsFromSongPack(SongPack* pack) {
    if (pack == nullptr || mSongPool == nullptr) {
        return;
    }
    const String folder = pack->GetSongPackLocation();
    for (int32_t i = 0; i < pack->GetSongCount(); ++i) {
        const String& name = *pack->GetSong(i);
        if (!SongPack::IsSafeFileName(name)) {
            continue;
        }
        int32_t size = 0;
        std::unique_ptr<signed char[]> bytes{ReadWholeFile(folder + name + u".blob", size)};
        SongRecord record;
        if (!SongRecord::Parse(bytes.get(), size, record)) {
            continue;
        }
        Song& song = mSongs[record.id];
        const SongPack* owner = song.GetSongPack();
        if (owner != nullptr && owner != pack && IsOnDevice(owner)) {
            // A downloaded song may not take the place of one that comes with the game, nor of
            // one another pack brought.
            ReportLeftOut(name, ListedSong::kIdTaken, record.id);
            continue;
        }
        if (owner == pack && mSongPool->Contains(record.id)) {
            continue; // named twice, or by two names: listed once
        }
        song.SetSongPack(pack);
        song.SetGameCode(record.id + 1);
        song.SetSongFileName(name);
        song.SetTitle(record.title);
        song.SetBandName(record.bandName);
        for (int32_t c = 0; c < Song::kCreditCount; ++c) {
            song.SetCredit(record.credits[c], static_cast<Song::CreditLanguage>(c));
        }
        song.SetDifficultyLevel(record.difficultyLevel);
        mSongPool->Add(record.id);
    }
}

SongPack* SongManager::GetSongPack(int32_t packId) const {
    return packId >= 0 && packId < mSongPacks.GetCount() ? mSongPacks.GetAt(packId) : nullptr;
}

SongPack* SongManager::GetSongPackWithSellId(int32_t sellId) const {
    for (int32_t i = 0; i < mSongPacks.GetCount(); ++i) {
        if (mSongPacks.GetAt(i)->GetSellId() == sellId) {
            return mSongPacks.GetAt(i);
        }
    }
    return nullptr;
}

SongPack* SongManager::GetSongPackWithOrderedIdx(int32_t orderedIdx) const {
    for (int32_t i = 0; i < mSongPacks.GetCount(); ++i) {
        if (mSongPacks.GetAt(i)->GetOrderedIdx() == orderedIdx) {
            return mSongPacks.GetAt(i);
        }
    }
    return nullptr;
}

std::vector<SongPack*> SongManager::GetSongPacksInStoreOrder() const {
    std::vector<SongPack*> packs(static_cast<size_t>(GetSongPackCountInStore()), nullptr);
    for (int32_t i = 0; i < mSongPacks.GetCount(); ++i) {
        SongPack* pack = mSongPacks.GetAt(i);
        const int32_t order = pack->GetOrderedIdx();
        if (order >= 0 && order < static_cast<int32_t>(packs.size()) && packs[order] == nullptr) {
            packs[order] = pack; // the first pack of each place, as the search finds it
        }
    }
    return packs;
}

// The two streams of a song's instrument while their ends are searched: the solo layer, then
// the backing track. A stream that has no file is null and stays so.
struct SongManager::SongLoad {
    TWTypes::SongId id = -1;
    int32_t instrument = 0;
    Sound* streams[2] = {nullptr, nullptr};

    SongLoad() = default;
    SongLoad(const SongLoad&) = delete;
    SongLoad& operator=(const SongLoad&) = delete;
    ~SongLoad() {
        for (Sound* sound : streams) {
            delete sound;
        }
    }
};

namespace {

// The bytes a stream's walk reads between two looks at the clock.
constexpr int64_t kStreamWalkSlice = 1 << 20;

VnSoundDataSource* SourceOf(Sound* sound) {
    auto* imp =
        sound != nullptr ? dynamic_cast<MixerOGGSoundImp*>(sound->GetImplementation()) : nullptr;
    return imp != nullptr ? imp->GetDataSource() : nullptr;
}

} // namespace

Sound* SongManager::NewStream(const String& path) {
    auto* imp = new MixerOGGSoundImp;
    imp->SetKind(kOggSoundKind);
    imp->SetFileName(path);
    imp->SetIsStreamed(true);
    imp->SetIsFromFile(true);
    imp->SetDataSource(new VnSoundDataSource(path));
    auto* sound = new Sound;
    sound->SetImplementation(imp);
    return sound;
}

Sound* SongManager::OpenNewStream(Sound* sound) {
    auto* imp =
        sound != nullptr ? dynamic_cast<MixerOGGSoundImp*>(sound->GetImplementation()) : nullptr;
    if (imp == nullptr) {
        delete sound;
        return nullptr;
    }
    imp->StreamLock();
    if (imp->GetRing() == nullptr) {
        // Missing or not a stream the mixer can play: keep nothing.
        delete sound;
        return nullptr;
    }
    imp->PreOggBuffering();
    return sound;
}

Sound* SongManager::OpenStream(const String& path) {
    return OpenNewStream(NewStream(path));
}

bool SongManager::InitSong(TWTypes::SongId id, int32_t instrument) {
    if (!BeginSongLoad(id, instrument)) {
        return false;
    }
    while (!StepSongLoad(INT32_MAX)) {
    }
    return true;
}

bool SongManager::BeginSongLoad(TWTypes::SongId id, int32_t instrument) {
    CancelSongLoad();
    Song* song = GetCatalogueSong(id);
    if (song == nullptr || !TWTypes::IsValidInstrument(instrument)) {
        return false;
    }
    const SongPack* pack = song->GetSongPack();
    if (pack == nullptr ||
        (pack->GetType() != TWTypes::kBuiltInPack && pack->GetType() != TWTypes::kInstalledPack)) {
        return false;
    }
    String path;
    if (IsSongOnDisk(id, instrument) && GetSongFilePath(id, instrument, kChartLayer, path)) {
        int32_t size = 0;
        signed char* chart = ReadWholeFile(path, size);
        if (chart != nullptr) {
            song->SetMidiBuffer(chart, size);
        }
    }
    // The layers held before are released now: the song is not ready until the new ones open.
    song->SetSoloSound(instrument, nullptr);
    song->SetTrackSound(instrument, nullptr);
    auto load = std::make_unique<SongLoad>();
    load->id = id;
    load->instrument = instrument;
    const int32_t layers[2] = {kSoloLayer, kTrackLayer};
    for (int i = 0; i < 2; ++i) {
        if (GetSongFilePath(id, instrument, layers[i], path)) {
            load->streams[i] = NewStream(path);
        }
    }
    mSongLoad = std::move(load);
    return true;
}

bool SongManager::StepSongLoad(int32_t budgetMs) {
    if (mSongLoad == nullptr) {
        return true;
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(budgetMs, 0));
    for (Sound* sound : mSongLoad->streams) {
        VnSoundDataSource* source = SourceOf(sound);
        // A search that has ended answers at once; one under way goes on a slice at a time.
        while (source != nullptr &&
               source->SearchStreamEnd(kStreamWalkSlice) == VnSoundDataSource::EndSearch::kMore) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
        }
    }
    const std::unique_ptr<SongLoad> load = std::move(mSongLoad);
    Song& song = mSongs[load->id];
    song.SetSoloSound(load->instrument, OpenNewStream(load->streams[0]));
    load->streams[0] = nullptr;
    song.SetTrackSound(load->instrument, OpenNewStream(load->streams[1]));
    load->streams[1] = nullptr;
    return true;
}

void SongManager::CancelSongLoad() {
    mSongLoad.reset();
}

bool SongManager::IsSongReady(TWTypes::SongId id, int32_t instrument) const {
    const Song* song = GetSong(id);
    return song != nullptr && song->AreTracksLoaded(instrument) && song->IsMidiFileLoaded();
}

void SongManager::ReleaseAllSongs() {
    CancelSongLoad();
    for (Song& song : mSongs) {
        song.FreeMemory();
    }
}

void SongManager::SetLocked(TWTypes::SongId id, bool locked) {
    if (Song* song = GetSong(id)) {
        song->SetLocked(locked);
    }
}

void SongManager::SetLocked(const SongPool& pool, bool locked) {
    for (int32_t i = 0; i < pool.Count(); ++i) {
        SetLocked(pool.GetSongId(i), locked);
    }
}

void SongManager::ResetAvailableMultiplayerLive() {
    if (mSongPool == nullptr) {
        return;
    }
    for (int32_t i = 0; i < mSongPool->Count(); ++i) {
        if (Song* song = GetSong(mSongPool->GetSongId(i))) {
            song->SetAvailableMultiplayerLive(true);
        }
    }
}

void SongManager::SetUnavailableMultiplayerLive(TWTypes::SongId id) {
    if (Song* song = GetSong(id)) {
        song->SetAvailableMultiplayerLive(false);
    }
}

void SongManager::Write(FileSegmentStream& segment) const {
    for (const Song& song : mSongs) {
        song.Write(segment);
    }
    segment.WriteBoolean(mHasFoundNewPack);
    segment.WriteLong(mNewestReleaseDate);
    segment.WriteTimeData(mNewPackPopupTimer);
    segment.WriteTimeData(mNewPackCheckTimer);
    segment.WriteTimeData(mReservedDate);
    segment.SetValidDataFlag(true);
}

void SongManager::Read(FileSegmentStream& segment) {
    if (!segment.HasValidData()) {
        return;
    }
    for (Song& song : mSongs) {
        song.Read(segment);
    }
    mHasFoundNewPack = segment.ReadByte() == 1;
    mNewestReleaseDate = segment.ReadLong();
    mNewPackPopupTimer = segment.ReadTimeData();
    mNewPackCheckTimer = segment.ReadTimeData();
    mReservedDate = segment.ReadTimeData();
}

void SongManager::Reset() {
    CleanMemory();
    mSongPool = new SongPool(kPoolCapacity, kPoolGrowthStep);
    for (int32_t i = 0; i < TWTypes::kSongCount; ++i) {
        mSongs[i].Reset();
        mSongs[i].SetId(i);
    }
}

void SongManager::Unload() {
    CancelSongLoad();
    CleanMemory();
    for (Song& song : mSongs) {
        song.FreeMemory();
    }
}

void SongManager::CleanMemory() {
    mStoreUpdate.reset(); // its packs go now
    for (int32_t i = 0; i < mSongPacks.GetCount(); ++i) {
        mSongPacks.GetAt(i)->OnDelete();
    }
    mSongPacks.FreeMemory();
    // The packs are gone: no song may keep pointing at one.
    for (Song& song : mSongs) {
        song.SetSongPack(nullptr);
    }
    delete mSongPool;
    mSongPool = nullptr;
}

// --- Files ---

String SongManager::GetSongFileName(TWTypes::SongId id, int32_t instrument, int32_t layer) const {
    const Song* song = GetSong(id);
    if (song == nullptr) {
        return String();
    }
    String name = song->GetSongFileName();
    if (layer == kChartLayer) {
        name += u"_mid.dat";
        return name;
    }
    if (TWTypes::IsValidInstrument(instrument)) {
        name += kInstrumentSuffix[instrument];
    }
    name += layer == kSoloLayer ? u"_solo" : u"_trks";
    name += u".dat";
    return name;
}

bool SongManager::GetSongFilePath(TWTypes::SongId id, int32_t instrument, int32_t layer,
                                  String& path) const {
    const Song* song = GetSong(id);
    if (song == nullptr || song->GetSongPack() == nullptr ||
        !SongPack::IsSafeFileName(song->GetSongFileName())) {
        return false;
    }
    path = song->GetSongLocation() + GetSongFileName(id, instrument, layer);
    return true;
}

bool SongManager::IsSongOnDisk(TWTypes::SongId id, int32_t instrument) const {
    const Song* song = GetSong(id);
    if (song == nullptr || song->GetSongPack() == nullptr) {
        return false;
    }
    const int32_t type = song->GetSongPack()->GetType();
    String path;
    return (type == TWTypes::kBuiltInPack || type == TWTypes::kInstalledPack) &&
           GetSongFilePath(id, instrument, kChartLayer, path) && FileStream::FileExists(path);
}

String SongManager::GetPkgFilePath(const SongPack* pack) const {
    return pack->GetSongPackLocation() + pack->GetSongPackFileName();
}

bool SongManager::IsPkgFileExists(const SongPack* pack) const {
    return pack != nullptr && FileStream::FileExists(GetPkgFilePath(pack));
}

bool SongManager::ReadPkgFile(SongPack* pack) {
    return pack != nullptr && ReadRecordFile(GetPkgFilePath(pack), *pack);
}

bool SongManager::WritePkgFile(const SongPack* pack) {
    if (pack == nullptr || pack->GetType() == TWTypes::kBuiltInPack) {
        return false;
    }
    return WriteRecordFile(GetPkgFilePath(pack), *pack);
}

bool SongManager::DeletePkgFile(SongPack* pack) {
    return pack != nullptr && pack->GetType() != TWTypes::kBuiltInPack &&
           FileStream::FileDelete(GetPkgFilePath(pack));
}

int32_t SongManager::GetPkgSerializationSize(const SongPack* pack) const {
    return pack != nullptr ? pack->GetRecordSize() : 0;
}

bool SongManager::AddSongsInPackFromListFile(SongPack* pack) {
    const String path = Application::GetDataDir() + u"pack.list";
    if (pack == nullptr || !FileStream::FileExists(path)) {
        return false;
    }
    FileStream stream(path, FileStream::kRead, FileStream::kLineBufferSize, false);
    if (!stream.IsValid()) {
        return false;
    }
    PtrArray<String> names;
    while (!stream.IsEndOfFile()) {
        auto* name = new String(stream.ReadLine());
        name->Trim();
        names.Add(name);
        if (pack->GetSongCount() + names.GetCount() > SongPack::kMaxRecordSongs) {
            stream.Close();
            return false;
        }
    }
    stream.Close();
    for (int32_t i = 0; i < names.GetCount(); ++i) {
        pack->AddSong(*names.GetAt(i));
    }
    return true;
}

void SongManager::DeleteUnusedUnzippedFile() {
    const String folder = Application::GetDataDir();
    FileStream::FileDelete(folder + u"pack.list");
    FileStream::FileDelete(folder + u"pack.info");
}

bool SongManager::DeleteSongOnDisk(TWTypes::SongId id) {
    const Song* song = GetSong(id);
    if (song == nullptr || !SongPack::IsSafeFileName(song->GetSongFileName()) ||
        (song->GetSongPack() != nullptr &&
         song->GetSongPack()->GetType() == TWTypes::kBuiltInPack)) {
        return false;
    }
    const String folder = Application::GetDataDir();
    for (int32_t instrument = 0; instrument < TWTypes::kInstrumentCount; ++instrument) {
        FileStream::FileDelete(folder + GetSongFileName(id, instrument, kTrackLayer));
        FileStream::FileDelete(folder + GetSongFileName(id, instrument, kSoloLayer));
    }
    FileStream::FileDelete(folder + GetSongFileName(id, 0, kChartLayer));
    FileStream::FileDelete(folder + song->GetSongFileName() + u".blob");
    if (mSongPool != nullptr) {
        mSongPool->Remove(id);
    }
    return true;
}

// --- Store ---

void SongManager::ResetSongPackOrderedIdx() {
    for (int32_t i = 0; i < mSongPacks.GetCount(); ++i) {
        mSongPacks.GetAt(i)->SetOrderedIdx(-1);
    }
}

void SongManager::UpdateStoreList(const StoreProduct* products, int32_t count) {
    mStoreUpdate.reset();
    StoreListUpdate update;
    BeginStoreMerge(update);
    for (int32_t i = 0; products != nullptr && i < count; ++i) {
        MergeStoreProduct(products[i], update);
    }
}

void SongManager::BeginStoreListUpdate(std::vector<StoreProduct> products) {
    mStoreUpdate = std::make_unique<StoreListUpdate>();
    mStoreUpdate->products = std::move(products);
    BeginStoreMerge(*mStoreUpdate);
}

bool SongManager::StepStoreListUpdate(int32_t budgetMs) {
    if (mStoreUpdate == nullptr) {
        return true;
    }
    StoreListUpdate& update = *mStoreUpdate;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(budgetMs);
    while (update.next < update.products.size()) {
        MergeStoreProduct(update.products[update.next++], update);
        if (update.next % 64 == 0 && std::chrono::steady_clock::now() >= end) {
            return false;
        }
    }
    mStoreUpdate.reset();
    return true;
}

void SongManager::BeginStoreMerge(StoreListUpdate& update) {
    ResetSongPackOrderedIdx();
    // The first pack of each sell id; the built-in pack is never a product, whatever id a
    // product list gives. Looked up by id, so that a long list is merged in linear time.
    for (int32_t p = 0; p < mSongPacks.GetCount(); ++p) {
        SongPack* each = mSongPacks.GetAt(p);
        if (each->GetType() != TWTypes::kBuiltInPack) {
            update.bySellId.emplace(each->GetSellId(), each);
        }
    }
}

std::vector<String> SongManager::SongFileNames(const String& name) {
    std::vector<String> files;
    for (const char16_t* suffix : kInstrumentSuffix) {
        files.push_back(name + suffix + u"_trks.dat");
        files.push_back(name + suffix + u"_solo.dat");
    }
    files.push_back(name + u"_mid.dat");
    files.push_back(name + u".blob");
    return files;
}

bool SongManager::IsNameOfAnotherPack(const SongPack* pack, const String& name) const {
    for (int32_t p = 0; p < mSongPacks.GetCount(); ++p) {
        const SongPack* other = mSongPacks.GetAt(p);
        if (other == pack || other->GetType() != TWTypes::kInstalledPack) {
            continue;
        }
        for (int32_t i = 0; i < other->GetSongCount(); ++i) {
            if (*other->GetSong(i) == name) {
                return true;
            }
        }
    }
    return false;
}

namespace {

// A plain file (or a link to one) that holds at least one byte.
bool IsPlainFileWithBytes(const String& path) {
    std::string narrow;
    struct stat st;
    return NarrowOf(path, narrow) && ::stat(narrow.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_size > 0;
}

// The chart file decodes whole, with notes or events after its start: what the song's loading
// screen asks of it before the song is played (the part chosen changes neither).
bool IsPlayableChart(const String& path) {
    int32_t size = 0;
    std::unique_ptr<signed char[]> bytes{ReadWholeFile(path, size)};
    if (bytes == nullptr) {
        return false;
    }
    SongData chart;
    chart.SetupSongData(TWTypes::kGuitar, TWTypes::kEasy);
    MidiDecoder::Status status = MidiDecoder::kOk;
    return MidiDecoder::BuildTargets(bytes.get(), size, chart, &status) > 0 &&
           status == MidiDecoder::kOk;
}

// A name as standard error shows it: printable ASCII, any other unit as '?'.
std::string Printable(const String& name) {
    std::string printable;
    for (int32_t u = 0; u < name.GetLength(); ++u) {
        const char16_t unit = name.GetCharAt(u);
        printable.push_back(unit >= 0x20 && unit < 0x7F ? static_cast<char>(unit) : '?');
    }
    return printable;
}

// The refusal of a pack none of whose songs installs, from what was found among them.
SongManager::PackRefusal RefusalOf(bool taken, bool unusable) {
    using R = SongManager::PackRefusal;
    return taken && unusable ? R::kTakenOrDamaged : taken ? R::kSongsTaken : R::kDamaged;
}

} // namespace

// The pieces of a song's judgement, in order: its files and record, its chart, its eight
// streams (each searched to its end a slice at a time, then opened), then the verdict.
namespace {
constexpr int32_t kJudgeFiles = 0;
constexpr int32_t kJudgeChart = 1;
constexpr int32_t kJudgeFirstStream = 2;
constexpr int32_t kJudgeStreams = 8;
constexpr int32_t kJudgeDone = kJudgeFirstStream + kJudgeStreams;
// The bytes of a stream's walk between two looks at the clock while a pack is judged: a
// slice of a few hundred microseconds.
constexpr int64_t kJudgeWalkSlice = 256 << 10;

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

struct SongManager::SongJudgement {
    String name;
    String folder;
    int32_t stage = kJudgeFiles;
    TWTypes::SongId id = -1;
    ListedSong verdict = ListedSong::kInstalls;
    // The stream whose end is being searched, and what its file was when the search began.
    std::unique_ptr<Sound> stream;
    FileIdentity streamFile;
    bool streamKnown = false;

    SongJudgement(const String& songName, const String& where) : name(songName), folder(where) {}
};

bool SongManager::FileIdentity::operator<(const FileIdentity& other) const {
    return std::tie(device, inode, size, changedNs) <
           std::tie(other.device, other.inode, other.size, other.changedNs);
}

namespace {

// The identity of the plain file at a path (a link followed, as the readers do); false when
// there is none.
bool IdentityOf(const String& path, uint64_t& device, uint64_t& inode, int64_t& size,
                int64_t& changedNs) {
    std::string narrow;
    struct stat st;
    if (!NarrowOf(path, narrow) || ::stat(narrow.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    device = static_cast<uint64_t>(st.st_dev);
    inode = static_cast<uint64_t>(st.st_ino);
    size = static_cast<int64_t>(st.st_size);
    changedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

} // namespace

bool SongManager::StepJudgement(SongJudgement& j, const SongPack& pack, int64_t deadlineNs) const {
    // The file did not change while it was judged.
    const auto SameFile = [](const FileIdentity& a, const FileIdentity& b) {
        return !(a < b) && !(b < a);
    };
    const auto identity = [](const String& path, FileIdentity& file) {
        return IdentityOf(path, file.device, file.inode, file.size, file.changedNs);
    };
    const auto done = [&j](ListedSong verdict) {
        j.verdict = verdict;
        j.stage = kJudgeDone;
        j.stream.reset();
        return true;
    };
    const String& name = j.name;
    for (bool first = true; j.stage < kJudgeDone; first = false) {
        if (!first && NowNs() >= deadlineNs) {
            return false;
        }
        if (j.stage == kJudgeFiles) {
            if (!SongPack::IsSafeFileName(name)) {
                return done(ListedSong::kUnusable);
            }
            // Before anything is read: the files of that name in the data folder are the other
            // pack's.
            if (IsNameOfAnotherPack(&pack, name)) {
                return done(ListedSong::kNameTaken);
            }
            const String chart = name + u"_mid.dat";
            for (const String& file : SongFileNames(name)) {
                // An empty stream never opens: the song could not be played.
                const bool stream = file != chart && file != name + u".blob";
                if (!(stream ? IsPlainFileWithBytes(j.folder + file)
                             : IsPlainFile(j.folder + file))) {
                    return done(ListedSong::kUnusable);
                }
            }
            int32_t size = 0;
            std::unique_ptr<signed char[]> bytes{ReadWholeFile(j.folder + name + u".blob", size)};
            SongRecord record;
            if (!SongRecord::Parse(bytes.get(), size, record)) {
                return done(ListedSong::kUnusable);
            }
            j.id = record.id;
            const SongPack* owner = mSongs[record.id].GetSongPack();
            if (owner != nullptr && owner != &pack && IsOnDevice(owner)) {
                return done(ListedSong::kIdTaken);
            }
            j.stage = kJudgeChart;
            continue;
        }
        if (j.stage == kJudgeChart) {
            const String chart = j.folder + name + u"_mid.dat";
            FileIdentity before;
            const bool known = identity(chart, before);
            if (!known || mPlayableFiles.count(before) == 0) {
                if (!IsPlayableChart(chart)) {
                    return done(ListedSong::kUnusable);
                }
                FileIdentity after;
                if (known && identity(chart, after) && SameFile(before, after)) {
                    mPlayableFiles.insert(after);
                }
            }
            j.stage = kJudgeFirstStream;
            continue;
        }
        // Each stream must open as the song's loading opens it: one whole Ogg stream that the
        // decoder takes. A song that would not load is left out now rather than listed.
        const String file = SongFileNames(name)[static_cast<size_t>(j.stage - kJudgeFirstStream)];
        const String path = j.folder + file;
        if (j.stream == nullptr) {
            j.streamKnown = identity(path, j.streamFile);
            if (j.streamKnown && mPlayableFiles.count(j.streamFile) != 0) {
                ++j.stage; // found playable by the check of this very file
                continue;
            }
            j.stream.reset(NewStream(path));
        }
        VnSoundDataSource* source = SourceOf(j.stream.get());
        if (source != nullptr &&
            source->SearchStreamEnd(kJudgeWalkSlice) == VnSoundDataSource::EndSearch::kMore) {
            continue; // the search goes on at the next piece
        }
        const std::unique_ptr<Sound> opened{OpenNewStream(j.stream.release())};
        if (opened == nullptr) {
            std::fprintf(stderr,
                         "tarnwick: the downloaded song \"%s\" is left out: its stream \"%s\" "
                         "cannot be played\n",
                         Printable(name).c_str(), Printable(file).c_str());
            return done(ListedSong::kUnusable);
        }
        FileIdentity after;
        if (j.streamKnown && identity(path, after) && SameFile(j.streamFile, after)) {
            mPlayableFiles.insert(after);
        }
        ++j.stage;
    }
    return true;
}

SongManager::ListedSong SongManager::JudgeListedSong(const SongPack& pack, const String& name,
                                                     const String& folder,
                                                     TWTypes::SongId& id) const {
    SongJudgement judgement(name, folder);
    while (!StepJudgement(judgement, pack, INT64_MAX)) {
    }
    id = judgement.id;
    return judgement.verdict;
}

void SongManager::ReportLeftOut(const String& name, ListedSong verdict, TWTypes::SongId id) const {
    if (verdict != ListedSong::kNameTaken && verdict != ListedSong::kIdTaken) {
        return;
    }
    const std::string printable = Printable(name);
    if (verdict == ListedSong::kNameTaken) {
        std::fprintf(stderr,
                     "tarnwick: the downloaded song \"%s\" has the name of a song another pack "
                     "brought: it is left out\n",
                     printable.c_str());
        return;
    }
    const Song* song = GetSong(id);
    const bool builtIn = song != nullptr && song->GetSongPack() != nullptr &&
                         song->GetSongPack()->GetType() == TWTypes::kBuiltInPack;
    std::fprintf(stderr,
                 "tarnwick: the downloaded song \"%s\" uses the id %d of a song that %s: it is "
                 "left out\n",
                 printable.c_str(), static_cast<int>(id),
                 builtIn ? "comes with the game" : "another pack brought");
}

void SongManager::MergeStoreProduct(const StoreProduct& product, StoreListUpdate& update) {
    SongPack*& pack = update.bySellId[product.sellId];
    if (pack == nullptr) {
        pack = new SongPack(mSongPacks.GetCount());
        mSongPacks.Add(pack);
        pack->SetType(TWTypes::kOfferedPack);
        pack->SetSellId(product.sellId);
    }
    pack->SetOrderedIdx(update.order++);
    pack->SetSize(product.size);
    pack->SetIsFree(product.isFree);
    pack->SetReleaseDate(product.releaseDate);
    pack->SetTitle(product.title);
    // A record that cannot be read whole is left as it is: it stands for songs whose names
    // only it held, and a record rewritten from this pack (which has none) would give them up.
    // So is the record of a data folder another program holds.
    SongPack existing(0);
    if (DataFolderLock::MayWrite() && IsPkgFileExists(pack) &&
        ReadRecordFile(GetPkgFilePath(pack), existing) &&
        FileStream::IsSpaceAvailable(GetPkgSerializationSize(pack))) {
        WritePkgFile(pack);
    }
}

// A downloaded pack's install under way (BeginSongPackInstall).
struct SongManager::PackInstall {
    int32_t packId = -1;
    int32_t sellId = -1;
    std::vector<String> listed; // the list's names
    size_t next = 0;            // the next name to judge
    std::unique_ptr<SongJudgement> judging;
    // The songs that install, each name and each id once.
    std::set<std::u16string> names;
    std::set<TWTypes::SongId> ids;
    std::vector<String> accepted;
    bool taken = false;
    bool unusable = false;
};

bool SongManager::OnSongPackDownload(int32_t packId, int32_t* leftOut) {
    bool installed = false;
    if (BeginSongPackInstall(packId)) {
        while (!StepSongPackInstall(INT32_MAX, installed, leftOut)) {
        }
    } else if (leftOut != nullptr) {
        *leftOut = 0;
    }
    return installed;
}

void SongManager::CancelSongPackInstall() {
    mPackInstall.reset();
    mPlayableFiles.clear();
}

bool SongManager::BeginSongPackInstall(int32_t packId) {
    mPackInstall.reset();
    mPackRefusal = PackRefusal::kNone;
    SongPack* pack = GetSongPack(packId);
    if (pack == nullptr || pack->GetType() == TWTypes::kBuiltInPack) {
        mPlayableFiles.clear();
        return false;
    }
    SongPack listed(packId);
    if (!AddSongsInPackFromListFile(&listed) ||
        pack->GetSongCount() + listed.GetSongCount() > SongPack::kMaxRecordSongs) {
        // A pack list left behind would be read by the next installation.
        DeleteUnusedUnzippedFile();
        mPackRefusal = PackRefusal::kDamaged;
        mPlayableFiles.clear();
        return false;
    }
    auto install = std::make_unique<PackInstall>();
    install->packId = packId;
    install->sellId = pack->GetSellId();
    for (int32_t i = 0; i < listed.GetSongCount(); ++i) {
        install->listed.push_back(*listed.GetSong(i));
    }
    mPackInstall = std::move(install);
    return true;
}

bool SongManager::StepSongPackInstall(int32_t budgetMs, bool& installed, int32_t* leftOut) {
    installed = false;
    if (leftOut != nullptr) {
        *leftOut = 0;
    }
    if (mPackInstall == nullptr) {
        return true;
    }
    PackInstall& in = *mPackInstall;
    SongPack* pack = GetSongPack(in.packId);
    if (pack == nullptr || pack->GetSellId() != in.sellId ||
        pack->GetType() == TWTypes::kBuiltInPack) {
        // The song list was built anew meanwhile: the pack is no longer the one downloaded.
        CancelSongPackInstall();
        return true;
    }
    const String folder = Application::GetDataDir();
    const int64_t deadline =
        budgetMs == INT32_MAX ? INT64_MAX : NowNs() + int64_t(std::max(budgetMs, 0)) * 1000000;
    for (bool first = true;; first = false) {
        if (!first && NowNs() >= deadline) {
            return false;
        }
        if (in.judging == nullptr) {
            if (in.next >= in.listed.size()) {
                break;
            }
            const String& name = in.listed[in.next++];
            if (name.IsEmpty() || !in.names.insert(name.GetData()).second) {
                continue;
            }
            in.judging = std::make_unique<SongJudgement>(name, folder);
        }
        if (!StepJudgement(*in.judging, *pack, deadline)) {
            return false;
        }
        const std::unique_ptr<SongJudgement> judged = std::move(in.judging);
        const ListedSong verdict = judged->verdict;
        ReportLeftOut(judged->name, verdict, judged->id);
        in.taken = in.taken || verdict == ListedSong::kNameTaken || verdict == ListedSong::kIdTaken;
        in.unusable = in.unusable || verdict == ListedSong::kUnusable;
        if (verdict == ListedSong::kInstalls && in.ids.insert(judged->id).second) {
            in.accepted.push_back(judged->name);
        }
    }
    // Every song is judged: what the check of the download found playable has served.
    const std::unique_ptr<PackInstall> done = std::move(mPackInstall);
    mPlayableFiles.clear();
    const int32_t type = pack->GetType();
    pack->SetType(TWTypes::kInstalledPack);
    for (const String& name : done->accepted) {
        pack->AddSong(name);
    }
    AddSongsFromSongPack(pack);
    DeleteUnusedUnzippedFile();
    int32_t count = 0;
    for (const TWTypes::SongId id : done->ids) {
        count += mSongs[id].GetSongPack() == pack && IsSongInCatalogue(id) ? 1 : 0;
    }
    // A pack that brings no song is no installed pack; and without its record the pack would
    // be unknown at the next start while its songs stay on disk. Either way the install is
    // undone: the songs it brought leave the catalogue and the disk, and it has failed.
    if (count == 0 || !WritePkgFile(pack)) {
        if (count == 0) {
            mPackRefusal = RefusalOf(done->taken, done->unusable);
        }
        pack->SetType(type);
        for (const TWTypes::SongId id : done->ids) {
            if (mSongs[id].GetSongPack() == pack && mSongPool != nullptr) {
                mSongPool->Remove(id);
            }
        }
        for (const String& name : done->accepted) {
            for (const String& file : SongFileNames(name)) {
                FileStream::FileDelete(folder + file);
            }
        }
        pack->ReleaseSongs();
        return true;
    }
    if (leftOut != nullptr) {
        *leftOut = static_cast<int32_t>(done->names.size()) - count;
    }
    installed = true;
    return true;
}

// The check of a downloaded pack's unpacked files under way (BeginPackSelection).
struct SongManager::PackSelection {
    int32_t sellId = -1;
    std::set<std::string> files; // every file unpacked, relative to the folder
    String where;                // the folder
    std::vector<String> names;   // the list's lines
    size_t next = 0;             // the next line to judge
    std::unique_ptr<SongJudgement> judging;
    std::vector<std::string> kept;
    std::vector<String> namesTaken;
    std::set<TWTypes::SongId> ids;
    std::set<std::u16string> seen;
    bool taken = false;
    bool unusable = false;
};

bool SongManager::SelectDownloadedPackFiles(int32_t sellId, const std::string& folder,
                                            std::vector<std::string>& files) {
    if (!BeginPackSelection(sellId, folder, files)) {
        return false;
    }
    Selection step = Selection::kMore;
    while ((step = StepPackSelection(INT32_MAX, files)) == Selection::kMore) {
    }
    return step == Selection::kKept;
}

void SongManager::CancelPackSelection() {
    mPackSelection.reset();
    mPlayableFiles.clear();
}

bool SongManager::BeginPackSelection(int32_t sellId, const std::string& folder,
                                     const std::vector<std::string>& files) {
    CancelPackSelection();
    mPackRefusal = PackRefusal::kNone;
    const SongPack* pack = GetSongPackWithSellId(sellId);
    if (pack == nullptr || pack->GetType() == TWTypes::kBuiltInPack) {
        return false;
    }
    // From here on a refusal is the pack's own.
    mPackRefusal = PackRefusal::kDamaged;
    auto selection = std::make_unique<PackSelection>();
    selection->sellId = sellId;
    selection->files.insert(files.begin(), files.end());
    const auto has = [&](const std::string& name) { return selection->files.count(name) != 0; };
    std::string list;
    int error = 0;
    if (!has("pack.list") ||
        !ReadWholePlainFile((folder + "pack.list").c_str(), list, kMaxFileBytes, error)) {
        return false;
    }
    // The list's lines as the install reads them: one unit per byte up to a zero byte,
    // without a line's closing "\r", trimmed.
    for (size_t start = 0; start < list.size();) {
        size_t end = list.find('\n', start);
        const size_t next = end == std::string::npos ? list.size() : end + 1;
        end = end == std::string::npos ? list.size() : end;
        std::string line = list.substr(start, end - start);
        if (!line.empty() && line.back() == '\r' && end < list.size()) {
            line.pop_back();
        }
        line = line.substr(0, line.find('\0'));
        String name = Widen(line);
        name.Trim();
        selection->names.push_back(name);
        start = next;
    }
    if (pack->GetSongCount() + static_cast<int32_t>(selection->names.size()) >
        SongPack::kMaxRecordSongs) {
        return false;
    }
    for (const char* name : {"pack.list", "pack.info"}) {
        if (has(name)) {
            selection->kept.push_back(name);
        }
    }
    selection->where = Widen(folder);
    mPackSelection = std::move(selection);
    mPackRefusal = PackRefusal::kNone;
    return true;
}

SongManager::Selection SongManager::StepPackSelection(int32_t budgetMs,
                                                      std::vector<std::string>& files) {
    if (mPackSelection == nullptr) {
        return Selection::kRefused;
    }
    PackSelection& s = *mPackSelection;
    const SongPack* pack = GetSongPackWithSellId(s.sellId);
    if (pack == nullptr || pack->GetType() == TWTypes::kBuiltInPack) {
        // The song list was built anew meanwhile without the pack: nothing installs.
        CancelPackSelection();
        mPackRefusal = PackRefusal::kNone;
        return Selection::kRefused;
    }
    const int64_t deadline =
        budgetMs == INT32_MAX ? INT64_MAX : NowNs() + int64_t(std::max(budgetMs, 0)) * 1000000;
    for (bool first = true;; first = false) {
        if (!first && NowNs() >= deadline) {
            return Selection::kMore;
        }
        if (s.judging == nullptr) {
            if (s.next >= s.names.size()) {
                break;
            }
            const String& name = s.names[s.next++];
            // A blank line names no song (the install passes over it too).
            if (name.IsEmpty() || !s.seen.insert(name.GetData()).second) {
                continue;
            }
            // Names beyond ASCII are left out: their files' names on disk are not their bytes.
            bool ascii = true;
            for (int32_t i = 0; i < name.GetLength(); ++i) {
                ascii = ascii && name.GetCharAt(i) < 0x7f;
            }
            if (!ascii) {
                s.unusable = true;
                continue;
            }
            s.judging = std::make_unique<SongJudgement>(name, s.where);
        }
        if (!StepJudgement(*s.judging, *pack, deadline)) {
            return Selection::kMore;
        }
        const std::unique_ptr<SongJudgement> judged = std::move(s.judging);
        const String& name = judged->name;
        const ListedSong verdict = judged->verdict;
        s.taken = s.taken || verdict == ListedSong::kNameTaken || verdict == ListedSong::kIdTaken;
        s.unusable = s.unusable || verdict == ListedSong::kUnusable;
        if (verdict == ListedSong::kIdTaken) {
            // The install that follows no longer sees the song (its files stay out): it is
            // told here. A name taken the install sees, and tells, itself.
            ReportLeftOut(name, verdict, judged->id);
        } else if (verdict == ListedSong::kNameTaken) {
            s.namesTaken.push_back(name);
        }
        if (verdict != ListedSong::kInstalls || !s.ids.insert(judged->id).second) {
            continue;
        }
        for (const String& file : SongFileNames(name)) {
            std::string narrow;
            if (NarrowOf(file, narrow) && s.files.count(narrow) != 0) {
                s.kept.push_back(narrow);
            }
        }
    }
    const std::unique_ptr<PackSelection> selection = std::move(mPackSelection);
    if (selection->ids.empty()) {
        // No song installs: the pack fails and leaves nothing, and no install follows.
        for (const String& name : selection->namesTaken) {
            ReportLeftOut(name, ListedSong::kNameTaken, -1);
        }
        mPackRefusal = RefusalOf(selection->taken, selection->unusable);
        mPlayableFiles.clear();
        return Selection::kRefused;
    }
    mPackRefusal = PackRefusal::kNone;
    files = std::move(selection->kept);
    return Selection::kKept;
}

bool SongManager::DeleteSongPackOnDisk(int32_t packId) {
    SongPack* pack = GetSongPack(packId);
    // The packs of a data folder another program holds are that program's.
    if (pack == nullptr || pack->GetType() == TWTypes::kBuiltInPack ||
        !DataFolderLock::MayWrite()) {
        return false;
    }
    const bool isFree = pack->GetIsFree();
    const int32_t type = pack->GetType();
    std::vector<String> names;
    for (int32_t i = 0; i < pack->GetSongCount(); ++i) {
        names.push_back(*pack->GetSong(i));
    }
    pack->ReleaseSongs();
    pack->SetType(isFree ? TWTypes::kOfferedPack : TWTypes::kRecordOnlyPack);
    // The record first: once it names no song, no start lists one of the pack's songs,
    // whatever becomes of their files (the next start removes what is left of them).
    const bool recorded =
        isFree ? (DeletePkgFile(pack) || !IsPkgFileExists(pack)) : WritePkgFile(pack);
    if (!recorded) {
        pack->SetType(type);
        for (const String& name : names) {
            pack->AddSong(name);
        }
        return false;
    }
    for (int32_t id = 0; id < TWTypes::kSongCount; ++id) {
        if (mSongs[id].GetSongPack() == pack && mSongPool != nullptr) {
            mSongPool->Remove(id);
        }
    }
    const String folder = Application::GetDataDir();
    for (const String& name : names) {
        // A name another pack lists is that pack's (an older install may have let two packs
        // name one song): its files stay.
        if (!SongPack::IsSafeFileName(name) || IsNameOfAnotherPack(pack, name)) {
            continue;
        }
        for (const String& file : SongFileNames(name)) {
            FileStream::FileDelete(folder + file);
        }
    }
    return true;
}

int32_t SongManager::TidyDataFolder() {
    const String folder = Application::GetDataDir();
    std::string narrowFolder;
    if (folder.IsEmpty() || !NarrowOf(folder, narrowFolder)) {
        return 0;
    }
    // Every entry by name, whatever it is: an entry named as a record counts as one even when
    // it is no file (a folder, a link, a device). The files a clean-up may delete are the
    // regular files and links among them.
    std::vector<std::string> entries;
    std::set<std::string> deletable;
    bool listed = false;
    {
        std::error_code error;
        fs::directory_iterator it(narrowFolder, error);
        if (error) {
            return 0; // no folder to put in order, or none that can be read
        }
        for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
            const std::string name = it->path().filename().string();
            entries.push_back(name);
            std::error_code unknown;
            const fs::file_status status = it->symlink_status(unknown);
            if (!unknown && (fs::is_regular_file(status) || fs::is_symlink(status))) {
                deletable.insert(name);
            }
        }
        listed = !error;
    }
    int32_t changed = 0;
    // The records first: a song whose files are not all there leaves its record. A record
    // that cannot be read whole may name songs it no longer shows: while one is there no song
    // file is proven to be no one's, and none is deleted. Nor is one when the folder could not
    // be listed to its end: a record may be among the names not read.
    bool damaged = false;
    if (!listed) {
        std::fprintf(stderr,
                     "tarnwick: the data folder %s could not be read to its end: no song file "
                     "is deleted at start-up\n",
                     Printable(narrowFolder).c_str());
    }
    std::set<std::string> owned;
    // The songs dropped from their records, each with why: told once it is known whether their
    // files go.
    std::vector<std::string> dropped;
    const auto tellDropped = [&dropped](bool deleting) {
        for (const std::string& song : dropped) {
            std::fprintf(stderr, "tarnwick: %s: it leaves the song list and its pack's record%s\n",
                         song.c_str(),
                         deleting ? ", and its files are deleted"
                                  : "; its files are kept while no song file is deleted");
        }
    };
    for (const std::string& entry : entries) {
        const size_t at = entry.size() > 4 ? entry.size() - 4 : 0;
        if (at == 0 || entry.compare(at, 4, ".pkg") != 0) {
            continue;
        }
        const String path = folder + Widen(entry);
        SongPack record(0);
        // Read as the start reads it: a link to a good record is that record.
        if (!ReadRecordFile(path, record)) {
            damaged = true;
            std::fprintf(stderr,
                         "tarnwick: the pack record %s cannot be read whole: its songs are "
                         "left out of the song list, and no song file is deleted at start-up "
                         "while it is there (downloading its pack again writes it anew)\n",
                         Printable(entry).c_str());
            continue;
        }
        std::vector<String> kept;
        std::vector<std::string> droppedHere;
        for (int32_t i = 0; i < record.GetSongCount(); ++i) {
            const String& name = *record.GetSong(i);
            // The song's files as its readers find them. A song goes only when one of them
            // surely cannot be read: a path that cannot be looked up now may be read later.
            std::string why;
            bool unknown = false;
            for (const String& file : SongFileNames(name)) {
                const FileKind kind = KindAt(folder + file);
                unknown = unknown || kind == FileKind::kUnknown;
                std::string narrow;
                if (why.empty() && kind != FileKind::kPlain && kind != FileKind::kUnknown &&
                    NarrowOf(file, narrow)) {
                    why = "its file " + Printable(narrow) + " is " + KindText(kind);
                }
            }
            if (why.empty() || unknown) {
                kept.push_back(name);
            } else {
                std::string printable;
                NarrowOf(name, printable);
                droppedHere.push_back("the song \"" + Printable(printable) +
                                      "\" of the pack record " + Printable(entry) +
                                      " cannot be played (" + why + ")");
            }
        }
        if (kept.size() != static_cast<size_t>(record.GetSongCount())) {
            record.ReleaseSongs();
            for (const String& name : kept) {
                record.AddSong(name);
            }
            const bool done = kept.empty() && record.GetIsFree() ? FileStream::FileDelete(path)
                                                                 : WriteRecordFile(path, record);
            if (!done) {
                // A folder that cannot be changed is left alone.
                std::fprintf(stderr,
                             "tarnwick: the pack record %s cannot be rewritten: its songs "
                             "and their files are left as they are\n",
                             Printable(entry).c_str());
                tellDropped(false);
                return changed;
            }
            ++changed;
            dropped.insert(dropped.end(), droppedHere.begin(), droppedHere.end());
        }
        for (const String& name : kept) {
            for (const String& file : SongFileNames(name)) {
                std::string narrow;
                if (NarrowOf(file, narrow)) {
                    owned.insert(narrow);
                }
            }
        }
    }
    tellDropped(!damaged && listed);
    for (const std::string& entry : entries) {
        const bool songFile = IsSongFileName(entry) && owned.count(entry) == 0;
        if (deletable.count(entry) != 0 &&
            (entry == "pack.list" || entry == "pack.info" || IsDownloadArchiveName(entry) ||
             (songFile && !damaged && listed)) &&
            ::unlink((narrowFolder + entry).c_str()) == 0) {
            ++changed;
        }
    }
    return changed;
}

int32_t SongManager::GetSongPackCountInStore() const {
    int32_t count = 0;
    for (int32_t i = 0; i < mSongPacks.GetCount(); ++i) {
        count += mSongPacks.GetAt(i)->IsInStore() ? 1 : 0;
    }
    return count;
}

void SongManager::CheckNewSongPack() {
    int32_t newest = INT32_MIN;
    for (int32_t i = 0; i < GetSongPackCount(); ++i) {
        newest = std::max(newest, GetSongPack(i)->GetReleaseDate());
    }
    if (GetSongPackCount() > 0 && mNewestReleaseDate < newest) {
        mHasFoundNewPack = true;
        mNewestReleaseDate = newest;
    }
    // The popup is due at once while the flag holds.
    mNewPackPopupTimer = TimeData(1, 1, 0);
    mNewPackCheckTimer = TimeData();
}

bool SongManager::MustCheckNewSongPack() const {
    return !mHasFoundNewPack &&
           TimeUtils::GetElapsedDays(mNewPackCheckTimer) > kNewPackIntervalDays;
}

bool SongManager::MustShowNewPackPopup() const {
    return mHasFoundNewPack && TimeUtils::GetElapsedDays(mNewPackPopupTimer) > kNewPackIntervalDays;
}

void SongManager::OnShowNewPackPopup() {
    mNewPackPopupTimer = TimeData();
}

bool SongManager::MustShowInitSongListLoadingMenu() const {
    return !HasSongListBeenInitialized() || MustCheckNewSongPack();
}
